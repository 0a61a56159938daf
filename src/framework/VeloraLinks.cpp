#include "framework/VeloraLinks.h"

#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "framework/TesWeb.h"
#include "platform/DesktopOpen.h"
#include "platform/ui/MessageService.h"

#include <QPointer>
#include <QWidget>

namespace {

// Opens AUrl with the desktop's program and runs ATell when nothing took it: at once when
// nothing could be handed on, or later when the desktop's opener found no program for it.
// The one way out to the desktop for links and written files alike.
bool OpenOrTell(const QUrl& AUrl, const std::function<void()>& ATell)
{
    if (OpenWithDesktop(AUrl, [ATell] { RunGuarded(ATell, QStringLiteral("OpenOrTell")); }))
        return true;
    ATell();
    return false;
}

} // namespace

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
    return IsOpenableWebLink(AUrl) && OpenWithDesktop(AUrl, {});
}

bool OpenLinkOrTell(const QUrl& AUrl, QWidget* AParent)
{
    // The window may be gone by the time the desktop says that nothing opened the link.
    const QPointer<QWidget> parent(AParent);
    const QString shown = AUrl.toDisplayString(QUrl::PreferLocalFile);
    const auto tell = [parent, shown] { TMessageService::Error(TesResourceString::CannotOpenUrl(shown), parent); };
    if (!AUrl.isLocalFile() && !IsOpenableWebLink(AUrl)) {
        tell();
        return false;
    }
    return OpenOrTell(AUrl, tell);
}

bool OpenWrittenFile(const QString& AFileName, QWidget* AParent)
{
    const QPointer<QWidget> parent(AParent);
    return OpenOrTell(QUrl::fromLocalFile(AFileName), [parent, AFileName] {
        TMessageService::Information(TesResourceString::WrittenFileNotOpened(AFileName), parent);
    });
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
