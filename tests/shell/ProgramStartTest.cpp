#include "TestDatabase.h"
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

#include <gtest/gtest.h>

// The real program, started under a virtual X server, reaches its main window on a
// database that the first-start dialog created.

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
    xwininfo.waitForFinished(10000);
    return QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
}

} // namespace

TEST(ProgramStart, AfterTheFirstStartTheRealProgramReachesItsMainWindow)
{
    const QString xvfbProgram = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xwininfoProgram = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    if (xvfbProgram.isEmpty() || xwininfoProgram.isEmpty())
        GTEST_SKIP() << "Xvfb and xwininfo are needed (scripts/install-deps.sh installs them)";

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

    QProcess xvfb;
    const TProcessEnd endXvfb { xvfb };
    // -displayfd 1: the server picks a free display and prints its number.
    xvfb.start(xvfbProgram,
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    ASSERT_TRUE(xvfb.waitForStarted(10000));
    QByteArray number;
    QDeadlineTimer serverDeadline(20000);
    while (!number.contains('\n') && !serverDeadline.hasExpired() && xvfb.waitForReadyRead(500))
        number += xvfb.readAllStandardOutput();
    ASSERT_TRUE(number.contains('\n')) << "the X server gave no display number";
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    QProcess program;
    const TProcessEnd endProgram { program };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(VELORA_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The main window's title is the application title; the welcome dialog's is longer.
    const QString mainWindow = QStringLiteral("\"Velora 2014\": (\"velora\"");
    QString tree;
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        tree = WindowTree(xwininfoProgram, display);
        if (tree.contains(mainWindow))
            break;
        QThread::msleep(250);
    }
    EXPECT_TRUE(tree.contains(mainWindow)) << tree.toStdString() << program.readAll().toStdString();
    EXPECT_FALSE(tree.contains(QStringLiteral("Welcome to Velora 2014")));
    EXPECT_EQ(program.state(), QProcess::Running);
    // A database that failed to open would hold the start in an error box before the main
    // window; the one it opened is the one the first start recorded.
    EXPECT_EQ(TIniFile(QDir::homePath() + QStringLiteral("/Documents/Velora/Database.ini"))
                  .ReadString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName"), QString()),
        created);
}
