/*
 * Checks how the exception guard turns thrown errors into shown messages and, for fatal kinds,
 * into crash report files. TGuardFixture points the guard's static crash report folder at a new
 * temporary directory for each case and clears it afterwards, so every case sees only its own
 * reports. TestMessages collects the messages the guard shows, and the cases read them back.
 * Wrappers from Guarded are driven through a Qt signal, a zero-delay timer and a direct member
 * call, and a death test checks the installed terminate handler.
 */
#include "framework/TesExceptionGuard.h"

#include "TestMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

struct TGuardFixture
{
    QTemporaryDir Folder;
    // The report folder is a subdirectory that does not exist yet, so the guard has to create it;
    // the destructor resets the folder before the QTemporaryDir member is destroyed.
    TGuardFixture() { TExceptionGuard::SetCrashReportFolder(Folder.filePath(QStringLiteral("Velora"))); }
    ~TGuardFixture() { TExceptionGuard::SetCrashReportFolder(QString()); }

    QStringList Reports() const
    {
        return QDir(Folder.filePath(QStringLiteral("Velora"))).entryList({ QStringLiteral("*.txt") }, QDir::Files);
    }
    // Reads the first report only, and returns an empty string when it cannot be opened, so a
    // missing report fails the contains checks instead of throwing.
    QString ReportText() const
    {
        QFile File(QDir(Folder.filePath(QStringLiteral("Velora"))).filePath(Reports().value(0)));
        return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
    }
};

struct TGuardCase
{
    const char* Name;
    std::function<void()> Throw;
    const char* MessagePart;
    bool Fatal;
};

TEST(TesExceptionGuard, OrdinaryErrorsAreShownFatalOnesAlsoReported)
{
    // Only the runtime_error case is non-fatal; a logic error, bad_alloc (shown as "Out of
    // memory") and a thrown int (shown as "unknown error") must each also leave a report.
    const TGuardCase Cases[] = {
        { "runtime error", [] { throw std::runtime_error("Disk full"); }, "Disk full", false },
        { "logic error", [] { throw std::out_of_range("index 7 out of range"); }, "index 7 out of range", true },
        { "out of memory", [] { throw std::bad_alloc(); }, "Out of memory", true },
        { "not an exception class", [] { throw 42; }, "unknown error", true },
    };
    for (const TGuardCase& Case : Cases) {
        TGuardFixture F;
        TestMessages::Reset();
        RunGuarded(Case.Throw, QStringLiteral("test %1").arg(QString::fromLatin1(Case.Name)));
        ASSERT_EQ(TestMessages::Shown().size(), 1) << Case.Name;
        EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError) << Case.Name;
        const QString Message = TestMessages::LastText();
        EXPECT_TRUE(Message.contains(QString::fromUtf8(Case.MessagePart))) << Message.toStdString();
        if (!Case.Fatal) {
            // A non-fatal message is exactly the exception text, with nothing added.
            EXPECT_EQ(Message, QString::fromUtf8(Case.MessagePart));
            EXPECT_TRUE(F.Reports().isEmpty()) << Case.Name;
            continue;
        }
        ASSERT_EQ(F.Reports().size(), 1) << Case.Name;
        // The message names the file in the user folder; the file holds the error and the place.
        EXPECT_TRUE(Message.contains(QStringLiteral("'%1'").arg(
            QDir(F.Folder.filePath(QStringLiteral("Velora"))).filePath(F.Reports().first()))))
            << Message.toStdString();
        EXPECT_TRUE(F.ReportText().contains(QString::fromUtf8(Case.MessagePart))) << Case.Name;
        EXPECT_TRUE(F.ReportText().contains(QStringLiteral("Where: test %1").arg(QString::fromLatin1(Case.Name))));
    }
}

TEST(TesExceptionGuard, GuardedSlotsAndTimersKeepExceptionsInside)
{
    TGuardFixture F;
    QObject Sender;
    QString Received;
    // Sender is both sender and context in one thread, so the connection is direct and
    // setObjectName runs the guarded lambda before returning.
    QObject::connect(&Sender, &QObject::objectNameChanged, &Sender, Guarded([&Received](const QString& AName) {
        Received = AName;
        throw std::runtime_error("Cannot rename");
    }));
    Sender.setObjectName(QStringLiteral("dsMain")); // would end the test binary if it escaped
    EXPECT_EQ(Received, QStringLiteral("dsMain"));
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("Cannot rename"));

    // A zero-delay timer fires only when events are processed, so the next line is what runs the
    // guarded callback.
    QTimer::singleShot(0, Guarded([] { throw std::runtime_error("Timer failed"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("Timer failed"));
}

struct TWindowFixture
{
    int Calls = 0;
    void acnRefreshExecute(int AValue)
    {
        Calls += AValue;
        throw std::runtime_error("Refresh failed");
    }
};

TEST(TesExceptionGuard, GuardedMemberFunction)
{
    TWindowFixture Window;
    // Calls is raised before the throw, so the value 3 proves the member function ran with the
    // forwarded argument.
    auto Slot = Guarded(&Window, &TWindowFixture::acnRefreshExecute);
    Slot(3);
    EXPECT_EQ(Window.Calls, 3);
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("Refresh failed"));
}

TEST(TesExceptionGuard, CrashReportFallsBackWhenTheFolderCannotBeMade)
{
    QTemporaryDir Dir;
    QFile Blocker(Dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    // No folder can be created under a regular file, so WriteCrashReport has to write elsewhere
    // and still return an existing path, which the test then removes.
    TExceptionGuard::SetCrashReportFolder(Dir.filePath(QStringLiteral("file/Velora"))); // below a file
    const QString Path = TExceptionGuard::WriteCrashReport(QStringLiteral("boom"), QStringLiteral("here"));
    TExceptionGuard::SetCrashReportFolder(QString());
    ASSERT_FALSE(Path.isEmpty());
    EXPECT_TRUE(QFile::exists(Path));
    QFile::remove(Path);
}

TEST(TesExceptionGuardDeathTest, UncaughtExceptionWritesACrashReportBeforeTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::terminate is called while the exception is still being handled, so the installed
    // handler can write its text; the child's output must name the report it wrote.
    EXPECT_DEATH(
        {
            TExceptionGuard::SetCrashReportFolder(QDir::homePath() + QStringLiteral("/Velora"));
            TExceptionGuard::InstallTerminateHandler();
            try {
                throw std::runtime_error("Nobody catches this");
            } catch (...) {
                std::terminate();
            }
        },
        "Nobody catches this.*A crash report was written to '.*Velora crash report");
}

} // namespace
