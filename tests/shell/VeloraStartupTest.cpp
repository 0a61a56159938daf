/*
 * Covers the decisions the program makes at start. These are the path OpenStartDatabase takes for
 * each state of Database.ini, the removal of leftover work files, the window-placement rule
 * DecideWindowLayout, which window ActivateTopWindow brings forward, and a first start ended by a
 * termination signal. The database cases write real files under the test's home, with TTestVelora
 * providing the data module. They compare the returned TStartDecision, the connection state and
 * the errors recorded by TestMessages. The signal case runs the real first-start dialog in a child
 * copy of this binary, drives it from a timer, and has the parent send SIGTERM once the
 * sample-data question appears.
 */
#include "shell/VeloraStartup.h"

#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDatabaseOpen.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "platform/TerminationSignals.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "shell/FormVeloraDlgStartSelectDatabase.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

// What the start does with the Database.ini it finds: real files in the test's home.

namespace {

// The Database.ini a case leaves before the start: none, one naming a file that does not exist,
// one naming a file of non-database bytes, or one naming a copy of the empty test database.
enum class TIniState { isNone, isMissingFile, isGarbageFile, isGoodFile };

// Expected is the decision OpenStartDatabase must return. ErrorShown says whether an error box
// starting with the open-database text must appear.
struct TStartCase
{
    const char* Name;
    TIniState State;
    TStartDecision Expected;
    bool ErrorShown;
};

// Lets gtest print a case by its name instead of a dump of the struct's bytes.
void PrintTo(const TStartCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

class StartDecision : public ::testing::TestWithParam<TStartCase>
{
};

// Writes DatabaseName in section DatabaseMain of Database.ini under Documents/Velora in the
// current home. The folder is created first so the ini file can be written there.
void WriteDatabaseIni(const QString& APath)
{
    const QString folder = QDir::homePath() + QStringLiteral("/Documents/Velora");
    QDir().mkpath(folder);
    TIniFile(folder + QStringLiteral("/Database.ini"))
        .WriteString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName"), APath);
}

} // namespace

TEST_P(StartDecision, FollowsTheDatabaseIniFound)
{
    const TStartCase& c = GetParam();
    TTestVelora velora;
    const QString folder = TTestDatabase::DefaultFolder();
    QDir().mkpath(folder);
    switch (c.State) {
    case TIniState::isNone:
        break;
    case TIniState::isMissingFile:
        WriteDatabaseIni(folder + QStringLiteral("/Gone.fdb"));
        break;
    case TIniState::isGarbageFile: {
        QFile garbage(folder + QStringLiteral("/Garbage.fdb"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        // 20000 bytes of 'x' make a file that exists but holds no database, so the start gets as
        // far as trying to open it.
        garbage.write(QByteArray(20000, 'x'));
        garbage.close();
        WriteDatabaseIni(garbage.fileName());
        break;
    }
    case TIniState::isGoodFile:
        WriteDatabaseIni(TTestDatabase::Copy(TTestDatabase::tdEmpty));
        break;
    }

    EXPECT_EQ(OpenStartDatabase(), c.Expected);
    // Only the main-window decision leaves the connection open; first start and the start without
    // a database both leave it closed.
    EXPECT_EQ(velora.DM().ADConnection1->Connected(), c.Expected == TStartDecision::sdMainWindow);
    bool errorShown = false;
    // An error counts only if it is of type mtError and its text starts with the open-database
    // message followed by a newline, with the detail after it. Any one such message is enough.
    for (const TestMessages::TShown& shown : TestMessages::Shown())
        errorShown = errorShown
            || (shown.Type == TMsgDlgType::mtError
                && shown.Text.startsWith(TesResourceString::ErrorAtOpeningDatabase() + QLatin1Char('\n')));
    EXPECT_EQ(errorShown, c.ErrorShown);
}

// A backup and a restore were killed half-way: their work files go when the program
// starts again, the database and its real backup stay.
TEST(StartLeftovers, WorkFilesOfAKilledBackupAndRestoreGoAtStart)
{
    // The start must delete the restore part beside the database and the backup part in the backup
    // folder. The finished Velora.fbk and the database must stay, and the start must still reach
    // the main window.
    TTestVelora velora;
    const QString database = TTestDatabase::Copy(TTestDatabase::tdEmpty);
    WriteDatabaseIni(database);
    // The trailing slash matters because the file names below are appended directly to this
    // folder.
    velora.Settings().BackupFolder = QDir::homePath() + QStringLiteral("/Backups/");
    QDir().mkpath(velora.Settings().BackupFolder);
    const QStringList removed = { database + QStringLiteral(".restore.part"),
        velora.Settings().BackupFolder + QStringLiteral("Velora.fbk.part") };
    const QString backup = velora.Settings().BackupFolder + QStringLiteral("Velora.fbk");
    for (const QString& file : removed + QStringList { backup }) {
        QFile leftover(file);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("left behind");
    }

    EXPECT_EQ(OpenStartDatabase(), TStartDecision::sdMainWindow);
    for (const QString& file : removed)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_TRUE(QFile::exists(database));
}

// A missing file leads to first start without any error, while a file that is present but
// unreadable leads to the main window without a database and an error box.
INSTANTIATE_TEST_SUITE_P(Cases, StartDecision,
    ::testing::Values(TStartCase { "NoDatabaseIni", TIniState::isNone, TStartDecision::sdFirstStart, false },
        TStartCase { "MissingFile", TIniState::isMissingFile, TStartDecision::sdFirstStart, false },
        TStartCase { "GarbageFile", TIniState::isGarbageFile, TStartDecision::sdMainWindowWithoutDatabase, true },
        TStartCase { "GoodFile", TIniState::isGoodFile, TStartDecision::sdMainWindow, false }),
    [](const ::testing::TestParamInfo<TStartCase>& AInfo) { return std::string(AInfo.param.Name); });

// ---- Where the main window opens --------------------------------------------------

namespace {

struct TLayoutCase
{
    const char* Name;
    QSize Screen;
    bool SavedMaximized;
    QRect Saved;
    QSize Size;
    bool Centred;
    QPoint Position;
    bool Maximized;
};

void PrintTo(const TLayoutCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

class WindowLayout : public ::testing::TestWithParam<TLayoutCase>
{
};

} // namespace

TEST_P(WindowLayout, Decision)
{
    const TLayoutCase& c = GetParam();
    // DecideWindowLayout takes the screen size, the saved maximised flag and the saved geometry
    // and returns a TWindowLayout. Position is compared only for layouts that are not centred.
    const TWindowLayout layout = DecideWindowLayout(c.Screen, c.SavedMaximized, c.Saved);
    EXPECT_EQ(layout.ClientSize, c.Size);
    EXPECT_EQ(layout.Centred, c.Centred);
    if (!c.Centred) {
        EXPECT_EQ(layout.Position, c.Position);
    }
    EXPECT_EQ(layout.Maximized, c.Maximized);
}

// Worked numbers: on a 1920 by 1080 screen an unusable saved geometry gives 1400 by 880, centred.
// A saved rectangle at 900 with width 1300 reaches 2200, past 1920, so it is ignored. On 1280 by
// 1024 and 1600 by 800 the size is the screen less 15 each way (1265 by 1009, 1585 by 785), and
// the window is maximised. A saved maximised flag wins over a usable saved rectangle.
INSTANTIATE_TEST_SUITE_P(Cases, WindowLayout,
    ::testing::Values(
        // A saved size of 600 or less in height, or 1000 or less in width, is ignored.
        TLayoutCase {
            "SmallSavedSizeIgnored", { 1920, 1080 }, false, { 10, 10, 900, 500 }, { 1400, 880 }, true, {}, false },
        TLayoutCase {
            "SavedHeightAtLimitIgnored", { 1920, 1080 }, false, { 10, 10, 1100, 600 }, { 1400, 880 }, true, {}, false },
        TLayoutCase { "SavedPlacementUsed", { 1920, 1080 }, false, { 100, 50, 1300, 800 }, { 1300, 800 }, false,
            { 100, 50 }, false },
        // 0, 0 means "never placed": centred, not in the corner.
        TLayoutCase {
            "SavedAtOriginCentred", { 1920, 1080 }, false, { 0, 0, 1300, 800 }, { 1300, 800 }, true, {}, false },
        TLayoutCase { "SavedBeyondScreenIgnored", { 1920, 1080 }, false, { 900, 100, 1300, 800 }, { 1400, 880 }, true,
            {}, false },
        TLayoutCase { "MediumScreenDefault", { 1600, 900 }, false, {}, { 1200, 770 }, true, {}, false },
        TLayoutCase { "NarrowScreenMaximized", { 1280, 1024 }, false, {}, { 1265, 1009 }, true, {}, true },
        TLayoutCase { "LowScreenMaximized", { 1600, 800 }, false, {}, { 1585, 785 }, true, {}, true },
        TLayoutCase { "SavedMaximized", { 1920, 1080 }, true, { 100, 50, 1300, 800 }, { 1400, 880 }, true, {}, true }),
    [](const ::testing::TestParamInfo<TLayoutCase>& AInfo) { return std::string(AInfo.param.Name); });

// ---- A second start brings the running instance forward ------------------------------

TEST(ActivateTopWindow, RestoresTheMinimizedMainWindowOrTheOpenDialog)
{
    QWidget other;
    other.setObjectName(QStringLiteral("frmSomethingElse"));
    other.show();
    // With another top-level window also visible, the minimised widget named frmVeloraMain is the
    // one that must be restored.
    QWidget main;
    main.setObjectName(QStringLiteral("frmVeloraMain"));
    main.showMinimized();
    ActivateTopWindow();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());

    // While a modal dialog runs (the first-start dialog), the dialog is the one to show.
    QDialog dialog;
    // The modal dialog is shown and then minimised together with the main window.
    // ActivateTopWindow must restore only the dialog and leave the main window minimised.
    dialog.setModal(true);
    dialog.show();
    dialog.showMinimized();
    main.showMinimized();
    ActivateTopWindow();
    EXPECT_FALSE(dialog.isMinimized());
    EXPECT_TRUE(main.isMinimized());
}

// Not a test of its own: the first start of the program, run in a process of its own by
// the test below, with the real question boxes and the real signal handling of main().
TEST(FirstStartChild, DISABLED_Run)
{
    TTestVelora velora;
    // SetConnection with an empty name must fail, so the data module starts with no database, as
    // on a real first start.
    ASSERT_FALSE(velora.DM().SetConnection(QString()));
    // Without an answerer, questions come up as real modal boxes, which the timer below detects as
    // QMessageBox.
    TMessageService::SetAnswerer(nullptr);
    TTerminationSignals termination;
    ASSERT_TRUE(termination.Install());
    // SIGTERM leads to CloseProgramOnRequest, as in main(); the parent expects RunFirstStart then
    // to return without creating anything.
    QObject::connect(&termination, &TTerminationSignals::TerminationRequested, [] { CloseProgramOnRequest(); });

    // Click "OK" on the dialog (create the proposed database), then tell the parent once
    // the question about the sample records is up.
    bool clicked = false;
    bool told = false;
    QTimer driver;
    // The flags make each action happen once. The OK click is queued so this slot returns before
    // the dialog's handler starts its nested work, and the question text is printed once for the
    // parent to match.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<TfrmVeloraDlgStartSelectDatabase*>(modal); dialog && !clicked) {
            clicked = true;
            QMetaObject::invokeMethod(dialog->btnOK, &QPushButton::click, Qt::QueuedConnection);
        } else if (qobject_cast<QMessageBox*>(modal) && !told) {
            told = true;
            std::printf("question: %s\n", qPrintable(qobject_cast<QMessageBox*>(modal)->text()));
            std::fflush(stdout);
        }
    });
    driver.start(20);
    const bool created = RunFirstStart();
    driver.stop();
    // database is 1 if either the default database file exists or the connection is open; after
    // SIGTERM the parent expects 0 for both numbers.
    std::printf("first-start=%d database=%d\n", created ? 1 : 0,
        QFile::exists(VeloraDefaultDatabaseFile()) || velora.DM().ADConnection1->Connected() ? 1 : 0);
    std::fflush(stdout);
}

// A logout while the first start asks "Add sample data?": the program ends; it neither
// creates a database nor goes on to the main window.
TEST(FirstStart, ASignalAtTheSampleDataQuestionEndsTheStart)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=FirstStartChild.DISABLED_Run"),
            QStringLiteral("--gtest_also_run_disabled_tests") });
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray output;
    QDeadlineTimer deadline(120000);
    // Reads until the question line appears, the two-minute deadline passes or the child ends; the
    // assertion below tells which happened.
    while (!output.contains("question: ") && !deadline.hasExpired() && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("question: " + TesResourceString::AddSampleDataQuestion().toUtf8()))
        << output.toStdString();

    // POSIX kill on the child's pid delivers SIGTERM while the question box is still open.
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGTERM), 0);
    EXPECT_TRUE(child.waitForFinished(60000));
    output += child.readAllStandardOutput();
    EXPECT_TRUE(output.contains("first-start=0 database=0")) << output.toStdString();
    // A normal exit with code 0 means the handler ran and the child returned from its test; a
    // process ended by the signal itself would show a crash exit.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}
