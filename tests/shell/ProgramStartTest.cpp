#include "CatalogTestServer.h"
#include "TestDatabase.h"
#include "VirtualDisplay.h"
#include "data/DataModuleVelora.h"
#include "framework/TesSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "shell/FormVeloraDlgStartSelectDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>

// The real program, started under a virtual X server: in a fresh home it shows the
// first-start dialog; once that dialog has created a database, it reaches its main window,
// and a second start only hands over to it.

namespace {

// Ends a process on every way out of the test.
struct TProcessEnd
{
    QProcess& Process;
    ~TProcessEnd()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.terminate();
            if (!Process.waitForFinished(5000)) {
                Process.kill();
                Process.waitForFinished(5000);
            }
        }
    }
};

// The top-level windows of the display as "title": ("instance" "class") lines.
QString WindowTree(const QString& AXWinInfo, const QString& ADisplay)
{
    QProcess xwininfo;
    xwininfo.start(
        AXWinInfo, { QStringLiteral("-root"), QStringLiteral("-tree"), QStringLiteral("-display"), ADisplay });
    xwininfo.waitForFinished(30000);
    return QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
}

// The main window's title is the application title; the first-start dialog's is longer
// (the welcome dialog that follows the main window on a first run has the same one).
const QString MainWindowTitle = QStringLiteral("\"Velora 2014\": (\"velora\"");
const QString WelcomeWindow = QStringLiteral("\"Welcome to Velora 2014\"");

void StartProgram(QProcess& AProcess, const QString& ADisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), ADisplay);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The update check and the catalogue refresh may only reach 127.0.0.1.
    env.insert(QStringLiteral("VELORA_SERVICE_URL"), QStringLiteral("http://127.0.0.1:1"));
    AProcess.setProcessEnvironment(env);
    AProcess.setProcessChannelMode(QProcess::MergedChannels);
    AProcess.start(QStringLiteral(VELORA_PROGRAM), {});
    ASSERT_TRUE(AProcess.waitForStarted(30000));
}

// Waits until a window whose line holds AWindow shows up; returns the last window tree.
QString WaitForWindow(QProcess& AProcess, const QString& AXWinInfo, const QString& ADisplay, const QString& AWindow)
{
    QString tree;
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && AProcess.state() == QProcess::Running) {
        tree = WindowTree(AXWinInfo, ADisplay);
        if (tree.contains(AWindow))
            break;
        // Waiting on the program also takes in what it writes, so a full pipe never
        // holds it up.
        AProcess.waitForFinished(250);
    }
    return tree;
}

} // namespace

TEST(ProgramStart, FirstStartDialogThenTheMainWindowOnTheDatabaseItCreated)
{
    const QString xvfbProgram = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xwininfoProgram = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    if (xvfbProgram.isEmpty() || xwininfoProgram.isEmpty())
        GTEST_SKIP() << "Xvfb and xwininfo are needed (scripts/install-deps.sh installs them)";

    TVirtualDisplay virtualDisplay;
    QString whyNot;
    ASSERT_TRUE(virtualDisplay.Start(&whyNot)) << whyNot.toStdString();
    const QString display = virtualDisplay.Display();

    // A fresh home: the first-start dialog comes up, not the main window.
    {
        QProcess firstRun;
        const TProcessEnd endFirstRun { firstRun };
        StartProgram(firstRun, display);
        const QString tree = WaitForWindow(firstRun, xwininfoProgram, display, WelcomeWindow);
        EXPECT_TRUE(tree.contains(WelcomeWindow))
            << tree.toStdString() << "running: " << (firstRun.state() == QProcess::Running) << "\n"
            << firstRun.readAll().toStdString();
        EXPECT_FALSE(tree.contains(MainWindowTitle));
    }

    QString created;
    {
        TTestVelora velora;
        ASSERT_FALSE(velora.DM().SetConnection(QString()));
        TfrmVeloraDlgStartSelectDatabase dialog;
        dialog.show();
        dialog.btnOK->click(); // the proposed file, with the sample records (the answerer says Yes)
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        created = velora.DM().ADConnection1->Params().Database;
        // The embedded engine lets one process at a time have the file: ours lets go here.
    }

    QProcess program;
    const TProcessEnd endProgram { program };
    StartProgram(program, display);
    const QString tree = WaitForWindow(program, xwininfoProgram, display, MainWindowTitle);
    EXPECT_TRUE(tree.contains(MainWindowTitle)) << tree.toStdString() << program.readAll().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);

    // A second start hands over to the running program and ends without a window.
    QProcess second;
    const TProcessEnd endSecond { second };
    StartProgram(second, display);
    EXPECT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(WindowTree(xwininfoProgram, display).count(MainWindowTitle), 1);
    EXPECT_EQ(program.state(), QProcess::Running);
    // A database that failed to open would hold the start in an error box before the main
    // window; the one it opened is the one the first start recorded.
    EXPECT_EQ(TIniFile(QDir::homePath() + QStringLiteral("/Documents/Velora/Database.ini"))
                  .ReadString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName"), QString()),
        created);
}

// A service that trickles one byte every half second beats any low-speed limit. While
// the start-up update check waits on it, a request to end (a logout's SIGTERM, a
// terminal's SIGINT) must end the program within a few seconds, as "Exit" does: the
// request aborted, the settings saved, the collection closed on a working engine.
TEST(ProgramEnd, ASignalEndsTheProgramWhileAServiceTrickles)
{
    TCatalogTestServer server;
    ASSERT_TRUE(server.Start());
    server.SetFault(CatalogPath::LatestVersion, TCatalogFault::cfTrickle);
    const QString userFolder = QDir::homePath() + QStringLiteral("/Documents/Velora");
    ASSERT_TRUE(QDir().mkpath(userFolder));
    const QString generalIni = userFolder + QStringLiteral("/General.ini");
    TIniFile(userFolder + QStringLiteral("/Database.ini"))
        .WriteString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName"), TTestDatabase::Copy());

    for (const int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal);
        server.ClearRequests();
        // Not the first run (no welcome box) and an update check that is due.
        QFile::remove(generalIni);
        TIniFile(generalIni).WriteBool(QStringLiteral("Main"), QStringLiteral("FIRTS_RUN"), false);

        QProcess program;
        const TProcessEnd endProgram { program };
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELORA_SERVICE_URL"), server.BaseUrl());
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(VELORA_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(30000));

        // The main window is up once its update check asks for the latest version.
        QDeadlineTimer started(120000);
        while (server.RequestTargets(CatalogPath::LatestVersion).isEmpty() && !started.hasExpired()
            && program.state() == QProcess::Running)
            program.waitForFinished(100);
        ASSERT_FALSE(server.RequestTargets(CatalogPath::LatestVersion).isEmpty()) << program.readAll().toStdString();
        ASSERT_EQ(program.state(), QProcess::Running);

        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        // The trickle alone would hold it for good; a few seconds, roomy for a loaded machine.
        ASSERT_TRUE(program.waitForFinished(30000)) << "still running after the signal";
        const QString output = QString::fromLocal8Bit(program.readAll());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("shutdown"), Qt::CaseInsensitive)) << output.toStdString();
        // The main window saved its settings as on "Exit".
        EXPECT_FALSE(TIniFile(generalIni)
                         .ReadString(QStringLiteral("Main"), QStringLiteral("APP_POSITION_WIDTH"), QString())
                         .isEmpty());
    }
}
