/*
 * Holds a database file open from a child process: the hold-database helper runs with a temporary
 * home of its own, and the constructor waits until the helper prints "open" on a line. Release
 * ends the child by closing its standard input. On failure the constructor calls Release before
 * throwing, so no child is left running.
 */
#include "HeldDatabase.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTest>

#include <stdexcept>

THeldDatabase::THeldDatabase(const QString& ADatabase)
    : FHome(QDir::tempPath() + QStringLiteral("/velora-holder-XXXXXX"))
{
    // Another home means another lock folder for the engine: only the file lock is shared.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), FHome.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FHome.path() + QStringLiteral("/.runtime"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), FHome.path() + QStringLiteral("/.cache"));
    // The runtime folder is created and limited to its owner, as XDG runtime folders must be.
    QDir(FHome.path()).mkpath(QStringLiteral(".runtime"));
    QFile::setPermissions(FHome.path() + QStringLiteral("/.runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    FProcess.setProcessEnvironment(env);
    // The helper's errors go straight to the test's stderr; only its stdout is read for the
    // answer.
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(QStringLiteral(VELORA_HOLD_DATABASE_PROGRAM), { ADatabase });
    QByteArray output;
    // Polls for up to 60 s until a full line came or the child ended. The read after the wait
    // catches output from the last moment.
    const bool answered = QTest::qWaitFor(
        [&] {
            output += FProcess.readAllStandardOutput();
            return output.contains('\n') || FProcess.state() == QProcess::NotRunning;
        },
        60000);
    output += FProcess.readAllStandardOutput();
    if (!answered || !output.startsWith("open\n")) {
        Release();
        throw std::runtime_error("the holder could not open the database: " + output.toStdString());
    }
}

THeldDatabase::~THeldDatabase()
{
    Release();
}

void THeldDatabase::Release()
{
    // Returns at once for a child that is not running, so a Release followed by the destructor
    // does nothing the second time.
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.closeWriteChannel();
    // Closing stdin ends the helper's read loop. A helper that still runs after 60 s is killed.
    if (!FProcess.waitForFinished(60000)) {
        FProcess.kill();
        FProcess.waitForFinished(10000);
    }
}
