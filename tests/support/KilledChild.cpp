/*
 * Starts this test binary again as a child that runs only one disabled test, reads the child's
 * standard output line by line, and kills it with SIGKILL when the awaited line arrives. The child
 * talks through SayToParent, whose first call also sends "home <path>", so the parent learns the
 * temporary home folder that the destructor removes. The folder is only known once KillAt has read
 * that line.
 */
#include "KilledChild.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>

#include <cstdio>

TKilledChild::TKilledChild(const QString& AChildTest, const QMap<QString, QString>& AEnvironment)
{
    // The child inherits the whole system environment; an AEnvironment entry replaces a variable
    // of the same name.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = AEnvironment.constBegin(); it != AEnvironment.constEnd(); ++it)
        environment.insert(it.key(), it.value());
    FProcess.setProcessEnvironment(environment);
    // Only standard output carries progress lines; standard error is read only for the failure
    // message.
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    // The filter names a DISABLED_ test, which GoogleTest skips even when it matches unless
    // disabled tests are also run.
    FProcess.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=") + AChildTest, QStringLiteral("--gtest_also_run_disabled_tests") });
}

TKilledChild::~TKilledChild()
{
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(30000);
    }
    // Only the folder the child's main() made for itself.
    if (FHome.startsWith(QDir::tempPath() + QStringLiteral("/velora-test-")))
        QDir(FHome).removeRecursively();
}

::testing::AssertionResult TKilledChild::KillAt(const QByteArray& ALine, int ATimeoutMs)
{
    if (!FProcess.waitForStarted(30000))
        return ::testing::AssertionFailure() << "the child did not start";
    // Holds the bytes after the last newline, since a read may end mid-line: "hom" then "e
    // /t\nstep\n" still yields "home /t" and "step".
    QByteArray pending;
    QDeadlineTimer deadline(ATimeoutMs);
    while (!deadline.hasExpired() && FProcess.state() != QProcess::NotRunning) {
        // The 100 ms wait only bounds each poll; the deadline or the child's end stops the loop.
        FProcess.waitForReadyRead(100);
        pending += FProcess.readAllStandardOutput();
        while (pending.contains('\n')) {
            const int end = int(pending.indexOf('\n'));
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            // mid(5) drops the five characters of "home ".
            if (line.startsWith("home "))
                FHome = QString::fromLocal8Bit(line.mid(5));
            if (line == ALine) {
                FProcess.kill(); // SIGKILL
                if (!FProcess.waitForFinished(30000))
                    return ::testing::AssertionFailure() << "the killed child did not end";
                return ::testing::AssertionSuccess();
            }
        }
    }
    // Reached when the deadline passed or the child ended without the line.
    return ::testing::AssertionFailure() << "the child never said \"" << ALine.constData()
                                         << "\": " << FProcess.readAllStandardError().toStdString();
}

void SayToParent(const QByteArray& ALine)
{
    // The parent removes the child's home folder, which it cannot know otherwise.
    static bool homeTold = false;
    // Static, so only the first line of the process is preceded by the home line; the inner call
    // finds the flag already set and does not recurse again.
    if (!homeTold) {
        homeTold = true;
        SayToParent("home " + qgetenv("HOME"));
    }
    std::fwrite(ALine.constData(), 1, size_t(ALine.size()), stdout);
    std::fputc('\n', stdout);
    // The parent may kill the child right after this line, and SIGKILL would lose anything left in
    // the buffer.
    std::fflush(stdout);
}
