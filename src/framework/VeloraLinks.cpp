#include "framework/VeloraLinks.h"

#include "framework/TesResourceString.h"
#include "framework/TesWeb.h"
#include "platform/ui/MessageService.h"

#include <QDesktopServices>

bool IsOpenableWebLink(const QUrl& AUrl)
{
    if (!AUrl.isValid())
        return false;
    const QString scheme = AUrl.scheme().toLower();
    if (scheme == QStringLiteral("mailto"))
        return !AUrl.path().isEmpty();
    return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !AUrl.host().isEmpty();
}

QUrl RecordLinkUrl(const QString& AText)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return QUrl();
    QUrl url(text, QUrl::TolerantMode);
    // "www.example.com" and "example.com/page" are web addresses typed without a scheme.
    if (url.scheme().isEmpty())
        url = QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    if (!IsOpenableWebLink(url))
        return QUrl();
    return url;
}

bool OpenRecordLink(const QString& AText, QWidget* AParent, const std::function<bool(const QUrl&)>& AOpen)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return false;
    // Only web and mail links leave the program: a file or a program named in a record is
    // never started from here.
    const QUrl url = RecordLinkUrl(text);
    if (url.isEmpty()) {
        TMessageService::Error(TesResourceString::CannotOpenUrl(text), AParent);
        return false;
    }
    return AOpen ? AOpen(url) : OpenLinkOrTell(url, AParent);
}

bool OpenWebLink(const QUrl& AUrl)
{
    return IsOpenableWebLink(AUrl) && QDesktopServices::openUrl(AUrl);
}

bool OpenLinkOrTell(const QUrl& AUrl, QWidget* AParent)
{
    const bool LOpened = AUrl.isLocalFile() ? QDesktopServices::openUrl(AUrl) : OpenWebLink(AUrl);
    if (!LOpened)
        TMessageService::Error(TesResourceString::CannotOpenUrl(AUrl.toDisplayString(QUrl::PreferLocalFile)), AParent);
    return LOpened;
}

bool OpenWrittenFile(const QString& AFileName, QWidget* AParent)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(AFileName)))
        return true;
    TMessageService::Information(TesResourceString::WrittenFileNotOpened(AFileName), AParent);
    return false;
}

QUrl HomepageUrl()
{
    return QUrl(ServiceUrl(QStringLiteral("/")));
}

QUrl OnlineSupportUrl()
{
    return QUrl(ServiceUrl(QStringLiteral("/Support/")));
}

QUrl ContactUsUrl()
{
    const QString host = QUrl(ServiceBaseUrl()).host();
    return QUrl(QStringLiteral("mailto:support@") + (host.isEmpty() ? QStringLiteral("localhost") : host));
}

QString HelpFileName(const QString& AApplicationPath)
{
    return AApplicationPath + QStringLiteral("Help/Velora.html");
}
