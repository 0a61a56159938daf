#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// Window and system routines. User-interface thread only, except GetFileSizeByName,
// GetOSVersionText and IsRunningUnderDebugger, which any thread may call.

// Disable the direct child controls of up to two windows (either may be null) during long
// work, and give each its earlier state back afterwards: a control that was disabled on
// purpose stays disabled. Calls nest: a control comes back only when every disable that
// touched it has been matched by an enable. Child windows are not controls and are left
// alone; a busy box stays usable even when it belongs to a window inside a disabled one.
// Prefer TBusyScope, which pairs the two calls even when an exception passes.
void DisableFormControls(QWidget* AForm1, QWidget* AForm2 = nullptr);
void EnableFormControls(QWidget* AForm1, QWidget* AForm2 = nullptr);

// The control of up to two windows that had the focus when it was taken, given the focus
// back by Restore. A disabled control loses the focus and gets nothing back when it is
// enabled again, so keys went to no control after every busy stretch (Backspace in a
// box just chosen did nothing until Tab). Restore gives the focus back only while the
// window has none (nothing else took it meanwhile) and the control is still there, shown
// and enabled. User-interface thread only.
class TFocusKeeper
{
public:
    TFocusKeeper(QWidget* AForm1, QWidget* AForm2 = nullptr);
    void Restore() const;

private:
    QPointer<QWidget> FFocus1;
    QPointer<QWidget> FFocus2;
};

// The two calls above for the lifetime of a scope, also when an exception passes, the
// focus given back at the end (TFocusKeeper): for a wait that shows a box of its own
// (with a TWaitCursor) where TBusyScope would add the loading box. Lives on the stack of
// the user-interface thread.
class TDisabledFormControls
{
public:
    explicit TDisabledFormControls(QWidget* AForm1, QWidget* AForm2 = nullptr)
        : FForm1(AForm1)
        , FForm2(AForm2)
        , FFocus(AForm1, AForm2)
    {
        DisableFormControls(FForm1, FForm2);
    }
    ~TDisabledFormControls()
    {
        EnableFormControls(FForm1, FForm2);
        FFocus.Restore();
    }
    TDisabledFormControls(const TDisabledFormControls&) = delete;
    TDisabledFormControls& operator=(const TDisabledFormControls&) = delete;

private:
    QPointer<QWidget> FForm1;
    QPointer<QWidget> FForm2;
    TFocusKeeper FFocus;
};

bool IsCtrlDown();
bool IsShiftDown();

// Whether a debugger is attached to the program (TracerPid in /proc/self/status); also
// written to Settings.IsDebugged, which shows the developer's extras. The program calls
// it once at start.
bool IsRunningUnderDebugger();
// Whether the process of a status file (/proc/<pid>/status) has a tracer.
bool ReadTracedFlag(const QString& AStatusFile);

// Whether a skin name is one of the two black skins, on which texts are drawn white.
bool IsBlackSkinName(const QString& ASkinName);
// The same for the skin of the framework data module; false while there is none.
bool IsBlackSkin();

// The file's size in bytes, or -1 when it does not exist or cannot be read.
qint64 GetFileSizeByName(const QString& AFileName);

// "major.minor.buildx64" of the running kernel; "x32" on 32-bit x86, a bare "x" elsewhere.
QString GetOSVersionText();

// Flags of ShellExecuteAndWait.
enum TShellExecuteFlag : int { sefHidden = 1, sefWait = 2, sefElevated = 4 };
// Exit code reported for a program that was still running when the program quit.
constexpr int StillActiveExitCode = 259;

// Starts AProgram with the parameter text AParameters (split like a shell command line).
// Returns -1 when it cannot be started, 0 at once without sefWait, else its exit code
// (128 plus the signal for a program that was killed), or StillActiveExitCode when the
// application quits first. The wait runs an event loop, so windows keep painting.
// sefElevated runs it through pkexec; without pkexec the start fails (-1). sefHidden
// discards its console output; programs started from a desktop have no console window.
int ShellExecuteAndWait(QWidget* AParent, const QString& AProgram, const QString& AParameters, int AFlags);
