/*
 * Checks the single-instance guard between separate processes. Each fixture test starts copies of
 * the current binary, filtered down to the disabled child test. Each child builds a
 * TSingleInstanceGuard, calls Acquire and reports the outcome as one word on stdout. The fixture
 * gives every child the shared runtime folder and a home of the test's choosing, collects each
 * child's stdout per process and waits for exact lines, so handover and activation are seen only
 * through those words. Children that acquire stay in an event loop until TearDown kills them or
 * their one-minute timer quits.
 */
#include "shell/SingleInstanceGuard.h"

#include "shell/VeloraStartup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// The single-instance guard between real processes: this test binary runs itself as the
// instances. Each instance takes its home folder from VELORA_GUARD_HOME and shares the
// runtime folder VELORA_GUARD_FOLDER, as two starts of one user do.

// Not a test of its own: one instance of the program's guard, run by the tests below.
TEST(SingleInstanceChild, DISABLED_Run)
{
    const QByteArray home = qgetenv("VELORA_GUARD_HOME");
    // HOME is replaced only when a home was passed in; otherwise the child keeps the home it
    // inherited.
    if (!home.isEmpty())
        qputenv("HOME", home);
    // HOME is set before the guard is built, so anything the guard or VeloraInstanceName take from
    // the home sees the test's folder; the two-home test expects different homes not to block each
    // other.
    TSingleInstanceGuard guard(VeloraInstanceName(), QString::fromLocal8Bit(qgetenv("VELORA_GUARD_FOLDER")));
    switch (guard.Acquire()) {
    case TSingleInstanceGuard::sgUnavailable:
        std::printf("unavailable\n");
        break;
    case TSingleInstanceGuard::sgAnotherRunning:
        // The child asks the holder to come forward and prints whether that was confirmed. It then
        // reaches the final flush and ends, which the parent sees as exit code 0.
        std::printf(guard.ActivateRunningInstance() ? "handed-over\n" : "not-confirmed\n");
        break;
    case TSingleInstanceGuard::sgAcquired: {
        std::printf("acquired\n");
        // Flushed at once because the parent waits for this line while the child sits in exec;
        // buffered output would reach the pipe only at exit.
        std::fflush(stdout);
        // Printed for every activation request the guard signals; the parent looks for it in the
        // first instance after a later start hands over.
        QObject::connect(&guard, &TSingleInstanceGuard::ActivateRequested, [] {
            std::printf("activated\n");
            std::fflush(stdout);
        });
        // Runs until the test ends it.
        QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
        // The event loop keeps this instance holding the guard and lets ActivateRequested be
        // delivered; without it the child would end at once.
        QCoreApplication::exec();
        break;
    }
    }
    std::fflush(stdout);
}

namespace {

class SingleInstanceGuardProcesses : public ::testing::Test
{
protected:
    // Every test needs the shared runtime folder, so a temporary directory that could not be
    // created stops the test here.
    void SetUp() override { ASSERT_TRUE(FRuntime.isValid()); }

    void TearDown() override
    {
        // Every child is killed and waited for, so no instance from one test still holds the guard
        // when the next test starts.
        for (auto& process : FProcesses) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    // Starts one guard instance with the given home and the shared runtime folder. The process
    // stays owned by FProcesses, so the returned raw pointer is valid until the fixture ends.
    QProcess* Start(const QString& AHome)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELORA_GUARD_HOME"), AHome);
        env.insert(QStringLiteral("VELORA_GUARD_FOLDER"), FRuntime.path());
        process->setProcessEnvironment(env);
        // Keeps stderr out of the stream that is read. Stdout still carries the test runner's own
        // lines, which is why WaitForLine matches whole lines.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        // The filter picks only the child test, and the second flag is needed because gtest skips
        // tests whose name starts with DISABLED_.
        process->start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=SingleInstanceChild.DISABLED_Run"),
                QStringLiteral("--gtest_also_run_disabled_tests") });
        EXPECT_TRUE(process->waitForStarted(10000));
        FProcesses.push_back(std::move(process));
        return FProcesses.back().get();
    }

    // Waits until the process has written ALine; false after the time-out.
    bool WaitForLine(QProcess* AProcess, const QByteArray& ALine, int ATimeoutMs = 20000)
    {
        // Output is kept per process across calls, so a line read while waiting for another one is
        // still found later. Because a whole line must match, "activated" does not match inside a
        // longer line.
        QByteArray& seen = FOutput[AProcess];
        QDeadlineTimer deadline(ATimeoutMs);
        while (!seen.split('\n').contains(ALine)) {
            if (deadline.hasExpired())
                return false;
            // When no data arrived within 200 ms and the process has ended, one last read takes
            // what remained in the pipe and that answer is final; a running process just loops
            // until the deadline.
            if (!AProcess->waitForReadyRead(200) && AProcess->state() == QProcess::NotRunning) {
                seen += AProcess->readAllStandardOutput();
                return seen.split('\n').contains(ALine);
            }
            seen += AProcess->readAllStandardOutput();
        }
        return true;
    }

    // Stands in for one user's runtime folder and is shared by all instances of a test.
    QTemporaryDir FRuntime;
    // Two distinct homes let a test start instances as the same user or as two users.
    QTemporaryDir FHome1;
    QTemporaryDir FHome2;
    std::vector<std::unique_ptr<QProcess>> FProcesses;
    // Everything read so far from each child's stdout, keyed by the process pointer Start
    // returned.
    std::map<QProcess*, QByteArray> FOutput;
};

} // namespace

// The second start must end on its own with code 0 after handing over, and the first must report
// the activation and keep running.
TEST_F(SingleInstanceGuardProcesses, SecondStartInTheSameHomeActivatesTheFirstAndEnds)
{
    QProcess* first = Start(FHome1.path());
    ASSERT_TRUE(WaitForLine(first, "acquired"));
    QProcess* second = Start(FHome1.path());
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(WaitForLine(second, "handed-over"));
    EXPECT_TRUE(WaitForLine(first, "activated"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(SingleInstanceGuardProcesses, StartsInTwoHomesBothRun)
{
    QProcess* first = Start(FHome1.path());
    ASSERT_TRUE(WaitForLine(first, "acquired"));
    QProcess* second = Start(FHome2.path());
    EXPECT_TRUE(WaitForLine(second, "acquired"));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(second->state(), QProcess::Running);
}

// After SIGKILL the stale lock and socket remain in the runtime folder, and the next start must
// still acquire.
TEST_F(SingleInstanceGuardProcesses, LockOfAKilledInstanceDoesNotBlock)
{
    QProcess* first = Start(FHome1.path());
    ASSERT_TRUE(WaitForLine(first, "acquired"));
    first->kill(); // SIGKILL: no clean-up of the lock or the socket
    ASSERT_TRUE(first->waitForFinished(10000));
    QProcess* second = Start(FHome1.path());
    EXPECT_TRUE(WaitForLine(second, "acquired"));
    // The newcomer's socket works: a third start hands over to it.
    QProcess* third = Start(FHome1.path());
    ASSERT_TRUE(third->waitForFinished(20000));
    EXPECT_TRUE(WaitForLine(third, "handed-over"));
    EXPECT_TRUE(WaitForLine(second, "activated"));
}

TEST(SingleInstanceGuard, WithoutAUsableFolderTheProgramRunsUnguarded)
{
    // With a folder that does not exist, Acquire must report sgUnavailable instead of blocking the
    // start.
    TSingleInstanceGuard guard(QStringLiteral("velora-test"), QDir::homePath() + QStringLiteral("/no/such/folder"));
    EXPECT_EQ(guard.Acquire(), TSingleInstanceGuard::sgUnavailable);
}
