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
