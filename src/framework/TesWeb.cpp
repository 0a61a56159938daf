/*
 * Builds the web services' addresses and query texts, sets the size cap and deadline for each kind
 * of reply, probes the service, and splits its bracketed list replies. ServiceUrl adds a path to
 * ServiceBaseUrl. CheckInternetConnection fetches the probe path with the wrkMessage limits
 * through RunInBackground while the wait cursor shows.
 */
#include "framework/TesWeb.h"

#include "framework/TesBusyScope.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WaitCursor.h"

#include <QUrl>

namespace {

// The environment variable whose value, when set and not blank, replaces the built-in base
// address.
const char* const CServiceUrlVariable = "VELORA_SERVICE_URL";
const char* const CDefaultServiceUrl = "http://catalog.velora.invalid";
const char* const CProbePath = "/Common/IsInternetConnection.php";

// An empty text gives an empty list, not one empty entry; otherwise empty parts are kept, so
// "a,,b" gives three entries.
QStringList SplitExactly(const QString& AText, QChar ADelimiter)
{
    if (AText.isEmpty())
        return {};
    return AText.split(ADelimiter, Qt::KeepEmptyParts);
}

} // namespace

QString ServiceBaseUrl()
{
    // Trimmed, so a value of only spaces counts as unset.
    QString LUrl = qEnvironmentVariable(CServiceUrlVariable).trimmed();
    if (LUrl.isEmpty())
        LUrl = QString::fromLatin1(CDefaultServiceUrl);
    while (LUrl.endsWith(QLatin1Char('/')))
        LUrl.chop(1);
    return LUrl;
}

THttpLimits WebReplyLimits(TWebReplyKind AKind)
{
    THttpLimits LLimits;
    switch (AKind) {
    case TWebReplyKind::wrkMessage:
        LLimits.MaxBytes = 64 * 1024;
        LLimits.TotalSeconds = 30;
        break;
    case TWebReplyKind::wrkLookupList:
        LLimits.MaxBytes = qint64(16) * 1024 * 1024;
        LLimits.TotalSeconds = 120;
        break;
    case TWebReplyKind::wrkPacket:
        LLimits.MaxBytes = qint64(32) * 1024 * 1024;
        LLimits.TotalSeconds = 120;
        break;
    case TWebReplyKind::wrkSetup:
        // A large file on a slow line; the download has its own stop button.
        LLimits.MaxBytes = qint64(512) * 1024 * 1024;
        LLimits.TotalSeconds = 3600;
        break;
    }
    return LLimits;
}

QString ServiceUrl(const QString& APathAndQuery)
{
    return ServiceBaseUrl() + APathAndQuery;
}

TWebQuery::TWebQuery(const QString& APath, bool ALeadingAmpersand)
    : FPath(APath)
    , FLeadingAmpersand(ALeadingAmpersand)
{ }

TWebQuery& TWebQuery::AddValue(const QString& AName, const QString& AValue)
{
    // Commas are excluded from encoding, while "&", "=" and spaces are encoded: " 1990,1991 "
    // becomes "1990,1991" and "a&b" becomes "a%26b".
    FParams.append(AName + QLatin1Char('=')
        + QString::fromLatin1(QUrl::toPercentEncoding(AValue.trimmed(), QByteArrayLiteral(","))));
    return *this;
}

TWebQuery& TWebQuery::AddOptional(const QString& AName, const QString& AValue)
{
    // A value of only spaces counts as empty and gives the bare name.
    return AValue.trimmed().isEmpty() ? AddBare(AName) : AddValue(AName, AValue);
}

TWebQuery& TWebQuery::AddBare(const QString& AName)
{
    FParams.append(AName);
    return *this;
}

QString TWebQuery::Text() const
{
    if (FLeadingAmpersand)
        return FPath + QLatin1Char('?')
            + (FParams.isEmpty() ? QString() : QLatin1Char('&') + FParams.join(QLatin1Char('&')));
    // With no parameters both forms give "path?"; otherwise this gives "path?a=1&b".
    return FPath + QLatin1Char('?') + FParams.join(QLatin1Char('&'));
}

int CheckInternetConnection()
{
    TWaitCursor LCursor;
    QString LReply;
    try {
        const QString LUrl = ServiceUrl(QString::fromLatin1(CProbePath));
        RunInBackground([&LReply, &LUrl](const std::atomic_bool& AAbort) {
            LReply = QString::fromUtf8(HttpGetText(LUrl, &AAbort, WebReplyLimits(TWebReplyKind::wrkMessage)));
        });
    } catch (const std::exception&) {
        // Any std::exception from building the address or from the request ends here, with nothing
        // shown.
        return icNoAnswer;
    }
    // Any reply without "Msg", an empty one included, counts as reachable.
    if (!LReply.contains(QLatin1String("Msg")))
        return icReachable;
    // The notice follows a four-character marker.
    TMessageService::Information(LReply.mid(4));
    return icServiceMessage;
}

void SplitBracketList(const QString& AText, QStringList& AList, bool AClear)
{
    QString LText = AText;
    // The "];[" between records becomes the ";" separator, then the outer markers are stripped.
    // "[[a,b];[c,d]]" becomes "a,b;c,d", which splits into "a,b" and "c,d". "|[[" and "];]|" are
    // removed before "[[" and "]]" so that the pipe goes with them.
    LText.replace(QLatin1String("];["), QLatin1String(";"));
    LText.remove(QLatin1String("|[["));
    LText.remove(QLatin1String("];]|"));
    LText.remove(QLatin1String("[["));
    LText.remove(QLatin1String("]]"));
    if (AClear)
        AList.clear();
    AList.append(SplitExactly(LText.trimmed(), QLatin1Char(';')));
}

void SplitCommaList(const QString& ARecord, QStringList& AList)
{
    // Assigns the result, so AList is replaced, never appended to.
    AList = SplitExactly(ARecord.trimmed(), QLatin1Char(','));
}
