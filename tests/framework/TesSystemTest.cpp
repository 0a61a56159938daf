/*
 * Tests system helpers of TesSystem. These disable the controls of one or two windows and later
 * restore their earlier states, nesting across calls, and also cover file sizes, the OS version
 * text, skin names, debugger detection through Settings and /proc, and running programs through
 * ShellExecuteAndWait. Tests that set the globals Settings or DMTessel point them at local objects
 * and reset them to null before returning. The tracing and shell tests start real processes
 * through sleep and /bin/sh.
 */
#include "framework/TesSystem.h"

#include "framework/DataModuleTessel.h"
#include "framework/TesSettings.h"

#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/ptrace.h>

namespace {

// A window with an ordinary control, one disabled on purpose, a group box with a
// control inside it, and a modeless box owned by the window.
struct TFormFixture
{
    QWidget Form;
    // Each control is a child of Form, so the QWidget deletes them all when the fixture goes.
    QPushButton* btnOk = new QPushButton(&Form);
    QPushButton* btnLocked = new QPushButton(&Form);
    QGroupBox* grpBox = new QGroupBox(&Form);
    QLineEdit* edtInner = new QLineEdit(grpBox);
    QDialog* dlgBusy = new QDialog(&Form);
    QPushButton* btnStop = new QPushButton(dlgBusy);

    TFormFixture() { btnLocked->setEnabled(false); }
};

TEST(TesSystem, FormControlsComeBackInTheirEarlierState)
{
    TFormFixture F;
    DisableFormControls(&F.Form);
    EXPECT_FALSE(F.btnOk->isEnabled());
    EXPECT_FALSE(F.grpBox->isEnabled());
    EXPECT_FALSE(F.edtInner->isEnabled());
    EXPECT_TRUE(F.dlgBusy->isEnabled()); // the busy box and its Stop button stay usable
    EXPECT_TRUE(F.btnStop->isEnabled());

    // Enabling restores each control's state from before the disable rather than enabling
    // everything.
    EnableFormControls(&F.Form);
    EXPECT_TRUE(F.btnOk->isEnabled());
    EXPECT_TRUE(F.edtInner->isEnabled());
    EXPECT_FALSE(F.btnLocked->isEnabled()); // disabled on purpose before: stays so
}

TEST(TesSystem, FormControlsNestAcrossTwoWindows)
{
    TFormFixture Main;
    TFormFixture Child;
    // Disables nest per window: the main window is disabled twice here and needs two enables
    // before its controls come back.
    DisableFormControls(&Main.Form, &Child.Form);
    DisableFormControls(&Main.Form, nullptr); // an inner long operation on the main window only
    EnableFormControls(&Main.Form, nullptr);
    EXPECT_FALSE(Main.btnOk->isEnabled()); // the outer operation is still running
    EXPECT_FALSE(Child.btnOk->isEnabled());

    EnableFormControls(&Main.Form, &Child.Form);
    for (TFormFixture* F : { &Main, &Child }) {
        EXPECT_TRUE(F->btnOk->isEnabled());
        EXPECT_FALSE(F->btnLocked->isEnabled());
    }

    // An enable without a disable changes nothing; the same window twice counts once.
    EnableFormControls(&Main.Form);
    EXPECT_FALSE(Main.btnLocked->isEnabled());
    // Passing the same window as both arguments counts as one disable, so one matching enable
    // restores it.
    DisableFormControls(&Main.Form, &Main.Form);
    EnableFormControls(&Main.Form, &Main.Form);
    EXPECT_TRUE(Main.btnOk->isEnabled());
    // Null windows are accepted and ignored.
    DisableFormControls(nullptr, nullptr);
    EnableFormControls(nullptr, nullptr);
}

TEST(TesSystem, FileSizeByName)
{
    QTemporaryDir Dir;
    const QString Five = Dir.filePath(QStringLiteral("five.bin"));
    QFile File(Five);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("12345");
    File.close();
    const QString Empty = Dir.filePath(QStringLiteral("empty.bin"));
    // The temporary QFile creates an empty file and closes it when it goes out of scope.
    QFile(Empty).open(QIODevice::WriteOnly);

    EXPECT_EQ(GetFileSizeByName(Five), 5);
    EXPECT_EQ(GetFileSizeByName(Empty), 0);
    // A missing file and an empty name both give -1, unlike the 0 of an empty file.
    EXPECT_EQ(GetFileSizeByName(Dir.filePath(QStringLiteral("missing.bin"))), -1);
    EXPECT_EQ(GetFileSizeByName(QString()), -1);
}

TEST(TesSystem, OSVersionTextShape)
{
    const QString Text = GetOSVersionText();
    // The text is three dot-separated numbers, then "x" and an optional 32 or 64.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+x(32|64)?$")).match(Text).hasMatch())
        << Text.toStdString();
    if (QSysInfo::currentCpuArchitecture() == QLatin1String("x86_64")) {
        EXPECT_TRUE(Text.endsWith(QLatin1String("x64")));
    }
}

TEST(TesSystem, BlackSkins)
{
    EXPECT_TRUE(IsBlackSkinName(QStringLiteral("Office2010Black")));
    EXPECT_TRUE(IsBlackSkinName(QStringLiteral("Office2007Black")));
    EXPECT_FALSE(IsBlackSkinName(QStringLiteral("Office2010Blue")));
    // The name match is case-sensitive.
    EXPECT_FALSE(IsBlackSkinName(QStringLiteral("office2010black")));

    EXPECT_FALSE(IsBlackSkin()); // no data module yet
    TDMTessel Module;
    DMTessel = &Module;
    // A new module's default skin does not count as black.
    EXPECT_FALSE(IsBlackSkin());
    Module.SetSkinName(QStringLiteral("Office2007Black"));
    EXPECT_TRUE(IsBlackSkin());
    // DMTessel goes back to null because Module ends with this test.
    DMTessel = nullptr;
}

TEST(TesSystem, DebuggerFlagGoesToSettings)
{
    TSettings Local;
    Settings = &Local;
    for (const bool Preset : { false, true }) {
        Local.IsDebugged = Preset;
        const bool Debugged = IsRunningUnderDebugger();
        // Each preset is overwritten, so IsRunningUnderDebugger stores its finding in
        // Settings->IsDebugged rather than reading it.
        EXPECT_EQ(Local.IsDebugged, Debugged);
    }
    Settings = nullptr;
}

// A debugger shows in the status file of the process it traces. The file under /proc is
// read as it is: it reports no size, so a reader that asks for its end first reads nothing.
TEST(TesSystem, ATracedProcessIsSeenAsDebugged)
{
    QProcess child;
    child.start(QStringLiteral("sleep"), { QStringLiteral("60") });
    ASSERT_TRUE(child.waitForStarted(30000));
    // The guard kills and reaps the child on every way out of the test, including a skip or a
    // failed assertion.
    const auto stop = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished(30000);
    });
    const QString status = QStringLiteral("/proc/%1/status").arg(child.processId());
    EXPECT_FALSE(ReadTracedFlag(status));
    // PTRACE_SEIZE attaches without stopping the child, and the attachment shows in its status
    // file. Some systems forbid tracing, hence a skip rather than a failure.
    if (ptrace(PTRACE_SEIZE, pid_t(child.processId()), nullptr, nullptr) != 0)
        GTEST_SKIP() << "this system lets no process trace another: " << std::strerror(errno);
    EXPECT_TRUE(ReadTracedFlag(status));
    // A status file that cannot be opened reads as not traced.
    EXPECT_FALSE(ReadTracedFlag(QStringLiteral("/proc/no-such-process/status")));
}

struct TShellCase
{
    const char* Name;
    QString Program;
    QString Parameters;
    int Flags;
    int Expected;
};

TEST(TesSystem, ShellExecuteAndWaitExitCodes)
{
    const QString Shell = QStringLiteral("/bin/sh");
    // With sefWait the call returns the exit code; without it, it returns 0 once started, not the
    // later 7. A shell killed by SIGTERM reports 128 + 15 = 143, and a program that cannot start
    // gives -1 with or without waiting.
    const TShellCase Cases[] = {
        { "exit code", Shell, QStringLiteral("-c \"exit 3\""), sefWait, 3 },
        { "hidden", Shell, QStringLiteral("-c \"echo hidden; exit 0\""), sefWait | sefHidden, 0 },
        { "no wait", Shell, QStringLiteral("-c \"sleep 0.2; exit 7\""), 0, 0 },
        { "killed", Shell, QStringLiteral("-c \"kill -TERM $$\""), sefWait, 128 + 15 },
        { "missing program", QStringLiteral("/nonexistent/velora-tool"), QString(), sefWait, -1 },
        { "missing, no wait", QStringLiteral("/nonexistent/velora-tool"), QString(), 0, -1 },
    };
    for (const TShellCase& Case : Cases)
        EXPECT_EQ(ShellExecuteAndWait(nullptr, Case.Program, Case.Parameters, Case.Flags), Case.Expected) << Case.Name;
}

TEST(TesSystem, ShellExecuteQuotedParametersAndElevation)
{
    QTemporaryDir Dir;
    const QString Target = Dir.filePath(QStringLiteral("out.txt"));
    const QString Script = Dir.filePath(QStringLiteral("args.sh"));
    QFile ScriptFile(Script);
    ASSERT_TRUE(ScriptFile.open(QIODevice::WriteOnly));
    // The script writes its argument count and its first two arguments, joined by "|", to out.txt
    // beside itself.
    ScriptFile.write("printf '%s|%s|%s' \"$#\" \"$1\" \"$2\" > \"$(dirname \"$0\")/out.txt\"\n");
    ScriptFile.close();
    // Parameters are one text, split like a command line: double quotes keep blanks.
    const QString Parameters = QStringLiteral("\"%1\" \"a b\" c").arg(Script);
    ASSERT_EQ(ShellExecuteAndWait(nullptr, QStringLiteral("/bin/sh"), Parameters, sefWait), 0);
    QFile Out(Target);
    ASSERT_TRUE(Out.open(QIODevice::ReadOnly));
    // "2|a b|c" shows that the quoted "a b" stayed one argument and that the script path went to
    // $0, not into the count.
    EXPECT_EQ(Out.readAll(), QByteArray("2|a b|c"));

    // Where pkexec cannot be found, an elevated request gives -1.
    if (QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty()) {
        EXPECT_EQ(ShellExecuteAndWait(nullptr, QStringLiteral("/bin/true"), QString(), sefWait | sefElevated), -1);
    }
}

} // namespace
