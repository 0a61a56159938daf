#include "platform/DesktopOpen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {

// How long an opener has to say that it found no program: xdg-open ends at once then.
constexpr qint64 OpenerVerdictMs = 10000;

// Platforms without a desktop (tests, servers) open nothing, as Qt's own services there.
bool HasDesktop()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

bool OpenWithDesktop(const QUrl& AUrl, const std::function<void()>& AOnFailure)
{
    if (!HasDesktop())
        return QDesktopServices::openUrl(AUrl);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(AUrl);

    // Owned by the application until it ends; an opener still waiting on its program when
    // the program ends is stopped then, and the program it started stays.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({ AUrl.isLocalFile() ? AUrl.toLocalFile() : AUrl.toString(QUrl::FullyEncoded) });
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    QElapsedTimer started;
    started.start();
    QObject::connect(process, &QProcess::finished, process,
        [process, started, AOnFailure](int AExitCode, QProcess::ExitStatus AStatus) {
            process->deleteLater();
            const bool failed = AStatus != QProcess::NormalExit || AExitCode != 0;
            if (failed && started.elapsed() <= OpenerVerdictMs && AOnFailure)
                AOnFailure();
        });
    return true;
}
