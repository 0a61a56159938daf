#include "VirtualDisplay.h"

#include "ChildTest.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const char* const ChildMarker = "VELORA_VIRTUAL_DISPLAY_CHILD";

} // namespace

TVirtualDisplay::~TVirtualDisplay()
{
    if (FServer.state() != QProcess::NotRunning) {
        FServer.terminate();
        if (!FServer.waitForFinished(5000)) {
            FServer.kill();
            FServer.waitForFinished(5000);
        }
    }
}

bool TVirtualDisplay::Start(QString* AWhyNot)
{
    const auto fail = [AWhyNot](const QString& AReason) {
        if (AWhyNot)
            *AWhyNot = AReason;
        return false;
    };
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return fail(QStringLiteral("Xvfb is needed (scripts/install-deps.sh installs it)"));
    // -displayfd 1: the server picks a free display and prints its number.
    FServer.start(program,
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    if (!FServer.waitForStarted(30000))
        return fail(QStringLiteral("Xvfb does not start"));
    // A loaded machine may take many seconds to bring the server up: one quiet read
    // says nothing, only the deadline or the server's end stops the wait.
    QByteArray number;
    QDeadlineTimer deadline(60000);
    while (!number.contains('\n') && !deadline.hasExpired() && FServer.state() == QProcess::Running) {
        FServer.waitForReadyRead(250);
        number += FServer.readAllStandardOutput();
    }
    number += FServer.readAllStandardOutput();
    if (!number.contains('\n'))
        return fail(QStringLiteral("the X server gave no display number"));
    FDisplay = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

bool RunCurrentTestOnDisplay(const TVirtualDisplay& ADisplay, QString* AOutput)
{
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(ChildMarker), QStringLiteral("1"));
    environment.insert(QStringLiteral("DISPLAY"), ADisplay.Display());
    // The test binaries set the offscreen platform for themselves; the argument wins.
    return RunCurrentTestInChildProcess(environment, { QStringLiteral("-platform"), QStringLiteral("xcb") }, AOutput);
}

bool OnVirtualDisplay()
{
    return qEnvironmentVariableIsSet(ChildMarker);
}

bool GoOnOnVirtualDisplay()
{
    if (OnVirtualDisplay())
        return true;
    TVirtualDisplay display;
    QString whyNot;
    if (!display.Start(&whyNot)) {
        // The skip marks the running test; it returns from this lambda only.
        [&whyNot] { GTEST_SKIP() << whyNot.toStdString(); }();
        return false;
    }
    QString output;
    EXPECT_TRUE(RunCurrentTestOnDisplay(display, &output)) << output.toStdString();
    return false;
}
