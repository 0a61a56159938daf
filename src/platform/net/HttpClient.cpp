#include "platform/net/HttpClient.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// The program's framework keeps the user texts; this layer sits below it and
// keeps the one text it raises itself.
const char* const SCannotOpenUrl = "Cannot open URL %1";

std::atomic_int GConnectMs { THttpTimeouts().ConnectMs };
std::atomic_int GLowSpeedSeconds { THttpTimeouts().LowSpeedSeconds };

// How long one wait for the socket may last before the abort flag is looked at again.
constexpr int CAbortPollMs = 100;

void EnsureCurlInitialized()
{
    // curl_global_init is not thread-safe itself, and requests start on several threads.
    static std::once_flag LOnce;
    std::call_once(LOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QByteArray UserAgent()
{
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
    if (LList.trimmed() == "*")
        return LList.trimmed();
    if (!LList.isEmpty())
        LList += ',';
    return LList + "localhost,127.0.0.1,::1";
}

size_t WriteBody(char* AData, size_t ASize, size_t ACount, void* ABody)
{
    static_cast<QByteArray*>(ABody)->append(AData, static_cast<qsizetype>(ASize * ACount));
    return ASize * ACount;
}

struct TProgressData
{
    const std::atomic_bool* Abort = nullptr;
    const THttpProgress* Report = nullptr;
};

int Progress(void* AData, curl_off_t ADownloadTotal, curl_off_t ADownloadNow, curl_off_t, curl_off_t)
{
    const auto* LData = static_cast<const TProgressData*>(AData);
    if (LData->Abort != nullptr && LData->Abort->load())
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

EHttpError::EHttpError(THttpErrorKind AKind, const QString& AUrl, int AHttpStatus, const QString& ADetail)
    : std::runtime_error(QString::fromLatin1(SCannotOpenUrl).arg(AUrl).toStdString())
    , FKind(AKind)
    , FUrl(AUrl)
    , FHttpStatus(AHttpStatus)
    , FDetail(ADetail)
{ }

void SetHttpTimeouts(const THttpTimeouts& ATimeouts)
{
    GConnectMs = ATimeouts.ConnectMs;
    GLowSpeedSeconds = ATimeouts.LowSpeedSeconds;
}

THttpTimeouts HttpTimeouts()
{
    THttpTimeouts LResult;
    LResult.ConnectMs = GConnectMs;
    LResult.LowSpeedSeconds = GLowSpeedSeconds;
    return LResult;
}

QByteArray HttpGetText(const QString& AUrl, const std::atomic_bool* AAbort)
{
    return HttpGetText(AUrl, AAbort, THttpProgress());
}

QByteArray HttpGetText(const QString& AUrl, const std::atomic_bool* AAbort, const THttpProgress& AProgress)
{
    EnsureCurlInitialized();
    const auto LFail = [&AUrl](THttpErrorKind AKind, int AStatus, const QString& ADetail) {
        return EHttpError(AKind, AUrl, AStatus, ADetail);
    };

    std::unique_ptr<CURL, TEasyDeleter> LEasy(curl_easy_init());
    std::unique_ptr<CURLM, TMultiDeleter> LMulti(curl_multi_init());
    if (!LEasy || !LMulti)
        throw LFail(THttpErrorKind::hekConnection, 0, QStringLiteral("cannot create a transfer handle"));

    QByteArray LBody;
    char LErrorText[CURL_ERROR_SIZE] = {};
    const QByteArray LUrl = AUrl.toUtf8();
    const QByteArray LAgent = UserAgent();
    const QByteArray LNoProxy = NoProxyList();
    std::unique_ptr<curl_slist, TSlistDeleter> LHeaders;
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
    for (;;) {
        int LRunning = 0;
        const CURLMcode LMultiResult = curl_multi_perform(LMulti.get(), &LRunning);
        if (LMultiResult != CURLM_OK) {
            curl_multi_remove_handle(LMulti.get(), LHandle);
            throw LFail(THttpErrorKind::hekConnection, 0, QString::fromUtf8(curl_multi_strerror(LMultiResult)));
        }
        if (LRunning == 0)
            break;
        if (AAbort != nullptr && AAbort->load()) {
            LAborted = true;
            break;
        }
        curl_multi_poll(LMulti.get(), nullptr, 0, CAbortPollMs, nullptr);
    }
    if (!LAborted) {
        int LLeft = 0;
        while (CURLMsg* LMessage = curl_multi_info_read(LMulti.get(), &LLeft)) {
            if (LMessage->msg == CURLMSG_DONE && LMessage->easy_handle == LHandle)
                LResult = LMessage->data.result;
        }
    }
    curl_multi_remove_handle(LMulti.get(), LHandle);

    if (LAborted || LResult == CURLE_ABORTED_BY_CALLBACK)
        throw LFail(THttpErrorKind::hekAborted, 0, QStringLiteral("aborted"));
    if (LResult != CURLE_OK) {
        const QString LDetail
            = LErrorText[0] != '\0' ? QString::fromUtf8(LErrorText) : QString::fromUtf8(curl_easy_strerror(LResult));
        throw LFail(THttpErrorKind::hekConnection, 0, LDetail);
    }
    long LStatus = 0;
    curl_easy_getinfo(LHandle, CURLINFO_RESPONSE_CODE, &LStatus);
    if (LStatus >= 400)
        throw LFail(
            THttpErrorKind::hekHttpStatus, static_cast<int>(LStatus), QStringLiteral("HTTP status %1").arg(LStatus));
    return LBody;
}
