/*
 * Fetches a URL with a blocking HTTP or HTTPS GET through libcurl, driving one easy handle inside
 * its own multi handle in a loop of short polls. Between polls the loop checks the process-wide
 * abort flag, the caller's flag and an overall deadline. The progress callback checks the same
 * flags, and the write callback collects the body against a size cap. After the loop, the outcome
 * is judged in a fixed order: oversize, abort, deadline, transport error, then HTTP status.
 */
#include "platform/net/HttpClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// The program's framework keeps the user texts; this layer sits below it and
// keeps the one text it raises itself.
const char* const SCannotOpenUrl = "Cannot open URL %1";
const char* const SReplyTooLarge = "The reply from %1 is larger than the %2 KB allowed and was refused.";

// These start from the defaults of THttpTimeouts and are atomic, so SetHttpTimeouts may run on any
// thread while requests read them.
std::atomic_int GConnectMs { THttpTimeouts().ConnectMs };
std::atomic_int GLowSpeedSeconds { THttpTimeouts().LowSpeedSeconds };
std::atomic_int GTotalSeconds { THttpTimeouts().TotalSeconds };
std::atomic_bool GAbortAll { false };

// How long one wait for the socket may last before the abort flag is looked at again.
constexpr int CAbortPollMs = 100;

void EnsureCurlInitialized()
{
    // curl_global_init is not thread-safe itself, and requests start on several threads.
    static std::once_flag LOnce;
    // Every request calls this, but only the first call runs curl_global_init; concurrent callers
    // wait until it has finished.
    std::call_once(LOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QByteArray UserAgent()
{
    // This is the executable's file name, so "/usr/bin/tool" sends "tool". Without an application
    // object, or with an empty name, a fixed name is sent.
    if (QCoreApplication::instance() != nullptr) {
        const QString LName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (!LName.isEmpty())
            return LName.toUtf8();
    }
    return QByteArrayLiteral("velora");
}

// Loopback addresses never go through a proxy that the environment names, so
// a local service stays reachable behind a corporate proxy setting.
QByteArray NoProxyList()
{
    QByteArray LList = qgetenv("no_proxy");
    if (LList.isEmpty())
        LList = qgetenv("NO_PROXY");
    // A lone "*" already exempts every host, so it is returned alone rather than extended.
    if (LList.trimmed() == "*")
        return LList.trimmed();
    if (!LList.isEmpty())
        LList += ',';
    return LList + "localhost,127.0.0.1,::1";
}

struct TBodyData
{
    QByteArray Body;
    qint64 MaxBytes = 0;
    // Set when a chunk was refused, so that the write error curl then reports is raised as
    // hekTooLarge instead.
    bool TooLarge = false;
};

// Returning less than ASize * ACount makes curl stop the transfer with a write error. With a cap
// of 1000 bytes and 900 held, a 100-byte chunk is accepted (exactly 1000), while a 101-byte chunk
// is refused.
size_t WriteBody(char* AData, size_t ASize, size_t ACount, void* ABody)
{
    auto* LData = static_cast<TBodyData*>(ABody);
    const qint64 LSize = static_cast<qint64>(ASize * ACount);
    // Refused as it arrives, so a huge reply never grows the process.
    if (LData->MaxBytes > 0 && LData->Body.size() + LSize > LData->MaxBytes) {
        LData->TooLarge = true;
        return 0;
    }
    LData->Body.append(AData, static_cast<qsizetype>(LSize));
    return ASize * ACount;
}

bool Aborted(const std::atomic_bool* AAbort)
{
    return GAbortAll.load() || (AAbort != nullptr && AAbort->load());
}

struct TProgressData
{
    const std::atomic_bool* Abort = nullptr;
    const THttpProgress* Report = nullptr;
};

// Returning 1 makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK. The upload counters are
// ignored, and an empty progress function is skipped.
int Progress(void* AData, curl_off_t ADownloadTotal, curl_off_t ADownloadNow, curl_off_t, curl_off_t)
{
    const auto* LData = static_cast<const TProgressData*>(AData);
    if (Aborted(LData->Abort))
        return 1;
    if (LData->Report != nullptr && *LData->Report)
        (*LData->Report)(static_cast<qint64>(ADownloadNow), static_cast<qint64>(ADownloadTotal));
    return 0;
}

struct TEasyDeleter
{
    void operator()(CURL* AHandle) const { curl_easy_cleanup(AHandle); }
};
struct TMultiDeleter
{
    void operator()(CURLM* AHandle) const { curl_multi_cleanup(AHandle); }
};
struct TSlistDeleter
{
    void operator()(curl_slist* AList) const { curl_slist_free_all(AList); }
};

} // namespace

// The user message depends on the kind. For hekTooLarge, ADetail is the allowed size in KB and
// fills the second placeholder; every other kind shows only the URL.
EHttpError::EHttpError(THttpErrorKind AKind, const QString& AUrl, int AHttpStatus, const QString& ADetail)
    : std::runtime_error((AKind == THttpErrorKind::hekTooLarge ? QString::fromLatin1(SReplyTooLarge).arg(AUrl, ADetail)
                                                               : QString::fromLatin1(SCannotOpenUrl).arg(AUrl))
                             .toStdString())
    , FKind(AKind)
    , FUrl(AUrl)
    , FHttpStatus(AHttpStatus)
    , FDetail(ADetail)
{ }

// Requests started afterwards use the new values; a running request keeps those it read when it
// set up its handle.
void SetHttpTimeouts(const THttpTimeouts& ATimeouts)
{
    GConnectMs = ATimeouts.ConnectMs;
    GLowSpeedSeconds = ATimeouts.LowSpeedSeconds;
    GTotalSeconds = ATimeouts.TotalSeconds;
}

THttpTimeouts HttpTimeouts()
{
    THttpTimeouts LResult;
    LResult.ConnectMs = GConnectMs;
    LResult.LowSpeedSeconds = GLowSpeedSeconds;
    LResult.TotalSeconds = GTotalSeconds;
    return LResult;
}

void AbortAllHttpRequests()
{
    GAbortAll = true;
}

void AllowHttpRequests()
{
    GAbortAll = false;
}

bool HttpRequestsAborted()
{
    return GAbortAll.load();
}

QByteArray HttpGetText(const QString& AUrl, const std::atomic_bool* AAbort)
{
    return HttpGetText(AUrl, AAbort, THttpProgress(), THttpLimits());
}

QByteArray HttpGetText(const QString& AUrl, const std::atomic_bool* AAbort, const THttpLimits& ALimits)
{
    return HttpGetText(AUrl, AAbort, THttpProgress(), ALimits);
}

QByteArray HttpGetText(
    const QString& AUrl, const std::atomic_bool* AAbort, const THttpProgress& AProgress, const THttpLimits& ALimits)
{
    EnsureCurlInitialized();
    const auto LFail = [&AUrl](THttpErrorKind AKind, int AStatus, const QString& ADetail) {
        return EHttpError(AKind, AUrl, AStatus, ADetail);
    };
    // This is checked before any handle exists, so after AbortAllHttpRequests no connection is
    // even attempted.
    if (Aborted(AAbort))
        throw LFail(THttpErrorKind::hekAborted, 0, QStringLiteral("aborted"));
    // A limit of 0 falls back to the process-wide value. With the defaults that is 120 s, a
    // deadline 120000 ms from here that also covers connecting and redirects.
    const int LTotalSeconds = ALimits.TotalSeconds > 0 ? ALimits.TotalSeconds : GTotalSeconds.load();
    const QDeadlineTimer LDeadline(qint64(LTotalSeconds) * 1000);

    std::unique_ptr<CURL, TEasyDeleter> LEasy(curl_easy_init());
    std::unique_ptr<CURLM, TMultiDeleter> LMulti(curl_multi_init());
    if (!LEasy || !LMulti)
        throw LFail(THttpErrorKind::hekConnection, 0, QStringLiteral("cannot create a transfer handle"));

    TBodyData LBody;
    LBody.MaxBytes = ALimits.MaxBytes;
    // curl writes its detailed error text here. The buffer is zeroed so that an empty first
    // character means curl wrote nothing.
    char LErrorText[CURL_ERROR_SIZE] = {};
    const QByteArray LUrl = AUrl.toUtf8();
    const QByteArray LAgent = UserAgent();
    const QByteArray LNoProxy = NoProxyList();
    std::unique_ptr<curl_slist, TSlistDeleter> LHeaders;
    // curl keeps a pointer to the header list rather than a copy, so LHeaders must live until the
    // transfer ends. release hands the old head to curl_slist_append, which returns the head of
    // the longer list.
    LHeaders.reset(curl_slist_append(LHeaders.release(), "Cache-Control: no-cache"));
    LHeaders.reset(curl_slist_append(LHeaders.release(), "Pragma: no-cache"));

    CURL* const LHandle = LEasy.get();
    curl_easy_setopt(LHandle, CURLOPT_URL, LUrl.constData());
    curl_easy_setopt(LHandle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(LHandle, CURLOPT_USERAGENT, LAgent.constData());
    curl_easy_setopt(LHandle, CURLOPT_HTTPHEADER, LHeaders.get());
    curl_easy_setopt(LHandle, CURLOPT_NOPROXY, LNoProxy.constData());
    curl_easy_setopt(LHandle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(LHandle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(LHandle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(LHandle, CURLOPT_MAXREDIRS, 10L);
    // Signals cannot be used for time-outs when requests run on several threads.
    curl_easy_setopt(LHandle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(LHandle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(GConnectMs.load()));
    curl_easy_setopt(LHandle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(LHandle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(GLowSpeedSeconds.load()));
    curl_easy_setopt(LHandle, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(LHandle, CURLOPT_WRITEDATA, &LBody);
    // Progress callbacks run only while the progress meter is switched on.
    curl_easy_setopt(LHandle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(LHandle, CURLOPT_XFERINFOFUNCTION, &Progress);
    TProgressData LProgressData { AAbort, &AProgress };
    curl_easy_setopt(LHandle, CURLOPT_XFERINFODATA, &LProgressData);
    curl_easy_setopt(LHandle, CURLOPT_ERRORBUFFER, LErrorText);

    // The transfer is driven here rather than by curl_easy_perform so that the
    // abort flag is seen within a fraction of a second even while the server is silent.
    curl_multi_add_handle(LMulti.get(), LHandle);
    CURLcode LResult = CURLE_OK;
    bool LAborted = false;
    bool LExpired = false;
    for (;;) {
        int LRunning = 0;
        // Does whatever work is ready without blocking. LRunning drops to 0 once the transfer has
        // ended, whether with success or failure.
        const CURLMcode LMultiResult = curl_multi_perform(LMulti.get(), &LRunning);
        if (LMultiResult != CURLM_OK) {
            curl_multi_remove_handle(LMulti.get(), LHandle);
            throw LFail(THttpErrorKind::hekConnection, 0, QString::fromUtf8(curl_multi_strerror(LMultiResult)));
        }
        if (LRunning == 0)
            break;
        // The flags are checked here as well as in Progress, so an abort is noticed within one
        // poll.
        if (Aborted(AAbort)) {
            LAborted = true;
            break;
        }
        if (LDeadline.hasExpired()) {
            LExpired = true;
            break;
        }
        // Waits at most 100 ms for socket activity, so an abort or the deadline is noticed within
        // about that time.
        curl_multi_poll(LMulti.get(), nullptr, 0, CAbortPollMs, nullptr);
    }
    // Only a transfer that ended by itself has a result. After an abort or expiry, LResult stays
    // CURLE_OK and the flags decide the outcome.
    if (!LAborted && !LExpired) {
        int LLeft = 0;
        while (CURLMsg* LMessage = curl_multi_info_read(LMulti.get(), &LLeft)) {
            if (LMessage->msg == CURLMSG_DONE && LMessage->easy_handle == LHandle)
                LResult = LMessage->data.result;
        }
    }
    // The handle is detached before any throw below; the response code stays readable from the
    // easy handle afterwards.
    curl_multi_remove_handle(LMulti.get(), LHandle);

    // This is tested first because a refused chunk makes curl report a write error that would
    // otherwise read as a connection error. The cap is shown in KB, rounded up: 1500 bytes gives
    // (1500 + 1023) / 1024 = 2, and the default 64 MiB gives 65536.
    if (LBody.TooLarge)
        throw LFail(THttpErrorKind::hekTooLarge, 0, QString::number((ALimits.MaxBytes + 1023) / 1024));
    if (LAborted || LResult == CURLE_ABORTED_BY_CALLBACK)
        throw LFail(THttpErrorKind::hekAborted, 0, QStringLiteral("aborted"));
    if (LExpired)
        throw LFail(
            THttpErrorKind::hekConnection, 0, QStringLiteral("no complete reply within %1 s").arg(LTotalSeconds));
    // The error buffer's text is preferred because it is specific to this transfer, whereas
    // curl_easy_strerror only names the code.
    if (LResult != CURLE_OK) {
        const QString LDetail
            = LErrorText[0] != '\0' ? QString::fromUtf8(LErrorText) : QString::fromUtf8(curl_easy_strerror(LResult));
        throw LFail(THttpErrorKind::hekConnection, 0, LDetail);
    }
    long LStatus = 0;
    // This is the status of the last response after any redirects. Every status below 400 returns
    // the body as it came, even an empty one.
    curl_easy_getinfo(LHandle, CURLINFO_RESPONSE_CODE, &LStatus);
    if (LStatus >= 400)
        throw LFail(
            THttpErrorKind::hekHttpStatus, static_cast<int>(LStatus), QStringLiteral("HTTP status %1").arg(LStatus));
    return LBody.Body;
}
