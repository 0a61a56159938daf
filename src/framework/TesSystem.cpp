/*
 * Disables and re-enables the direct child controls of windows with a nesting count on each
 * control, keeps the focus and gives it back around such stretches, and wraps small system
 * queries: keyboard modifiers, the tracer in /proc, skin colour, file size and kernel version.
 * DisableControls and EnableControls keep their state in two dynamic properties on each control,
 * so every disable must be matched by an enable on the same window. ShellExecuteAndWait starts
 * programs through QProcess, optionally through pkexec; when it waits, it runs a local event loop
 * while a TUserInputBlock drops user input.
 */
#include "framework/TesSystem.h"

#include "framework/DataModuleTessel.h"
#include "framework/TesSettings.h"
#include "framework/TesUserInput.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QWidget>

namespace {
// Dynamic properties kept on each control between DisableFormControls and EnableFormControls.
constexpr char DisableDepthProperty[] = "_velora_disable_depth";
constexpr char WasEnabledProperty[] = "_velora_was_enabled";

template <typename TAction> void ForEachControl(QWidget* AForm, TAction AAction)
{
    if (!AForm)
        return;
    // Direct children only, because a disabled widget also disables everything inside it. Windows
    // among them, such as dialogs parented to the form, are skipped so that they stay usable.
    const QList<QWidget*> Children = AForm->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* Child : Children)
        if (!Child->isWindow())
            AAction(Child);
}

void DisableControls(QWidget* AForm)
{
    ForEachControl(AForm, [](QWidget* AControl) {
        const int Depth = AControl->property(DisableDepthProperty).toInt();
        // Only the outermost disable records the earlier state; inner ones just count.
        if (Depth == 0)
            // The control's own flag: isEnabled() and WA_Disabled also reflect a disabled
            // parent (the main window's controls are disabled first, and they hold this one).
            AControl->setProperty(WasEnabledProperty, !AControl->testAttribute(Qt::WA_ForceDisabled));
        AControl->setProperty(DisableDepthProperty, Depth + 1);
        AControl->setEnabled(false);
    });
}

void EnableControls(QWidget* AForm)
{
    ForEachControl(AForm, [](QWidget* AControl) {
        const int Depth = AControl->property(DisableDepthProperty).toInt();
        if (Depth <= 0)
            return; // never disabled here: not ours to change
        // Example: for a control disabled twice, the first enable lowers the depth to 1, and the
        // second restores the recorded state and clears both properties.
        if (Depth > 1) {
            AControl->setProperty(DisableDepthProperty, Depth - 1);
            return;
        }
        const bool WasEnabled = AControl->property(WasEnabledProperty).toBool();
        AControl->setProperty(DisableDepthProperty, QVariant());
        AControl->setProperty(WasEnabledProperty, QVariant());
        AControl->setEnabled(WasEnabled);
    });
}
} // namespace

void DisableFormControls(QWidget* AForm1, QWidget* AForm2)
{
    DisableControls(AForm1);
    // The same window given twice is disabled only once, as in EnableFormControls, so one pair of
    // calls changes its depth by one.
    if (AForm2 != AForm1)
        DisableControls(AForm2);
}

void EnableFormControls(QWidget* AForm1, QWidget* AForm2)
{
    EnableControls(AForm1);
    if (AForm2 != AForm1)
        EnableControls(AForm2);
}

namespace {
// The control of AForm's window that has the focus there, when it is one of AForm's.
QWidget* FocusWithin(QWidget* AForm)
{
    if (!AForm)
        return nullptr;
    QWidget* focus = AForm->window()->focusWidget();
    // Null when the focus lies in another part of the window, so Restore leaves that part alone.
    return focus && (focus == AForm || AForm->isAncestorOf(focus)) ? focus : nullptr;
}

void GiveFocusBack(QWidget* AControl)
{
    // Does nothing when the window already has a focus widget, so a control that took the focus
    // meanwhile keeps it.
    if (!AControl || !AControl->isEnabled() || !AControl->isVisible() || AControl->window()->focusWidget())
        return;
    AControl->setFocus(Qt::OtherFocusReason);
}
} // namespace

// When the same window is given twice, only the first record is kept, so Restore does not focus
// one control twice.
TFocusKeeper::TFocusKeeper(QWidget* AForm1, QWidget* AForm2)
    : FFocus1(FocusWithin(AForm1))
    , FFocus2(AForm2 != AForm1 ? FocusWithin(AForm2) : nullptr)
{ }

void TFocusKeeper::Restore() const
{
    // A control that has been destroyed reaches GiveFocusBack as null through its QPointer.
    GiveFocusBack(FFocus1);
    GiveFocusBack(FFocus2);
}

bool IsCtrlDown()
{
    // Asks the system for the keys held now, not those of the last event handled.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool IsShiftDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool ReadTracedFlag(const QString& AStatusFile)
{
    QFile Status(AStatusFile);
    if (!Status.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Files under /proc report a size of 0, so atEnd() holds before the first read: the
    // whole text is read at once.
    const QList<QByteArray> Lines = Status.readAll().split('\n');
    for (const QByteArray& Line : Lines) {
        // Example: "TracerPid:\t1234" leaves "1234" after the ten-character key. A value of 0, an
        // unreadable number or no such line means no tracer.
        if (Line.startsWith("TracerPid:"))
            return Line.mid(10).trimmed().toLongLong() != 0;
    }
    return false;
}

bool IsRunningUnderDebugger()
{
    const bool Debugged = ReadTracedFlag(QStringLiteral("/proc/self/status"));
    // Settings may not exist yet; the result is returned either way.
    if (Settings)
        Settings->IsDebugged = Debugged;
    return Debugged;
}

bool IsBlackSkinName(const QString& ASkinName)
{
    return ASkinName == QLatin1String("Office2010Black") || ASkinName == QLatin1String("Office2007Black");
}

bool IsBlackSkin()
{
    return DMTessel && IsBlackSkinName(DMTessel->SkinName());
}

qint64 GetFileSizeByName(const QString& AFileName)
{
    const QFileInfo Info(AFileName);
    // An existing directory or other entry that is not a file gives 0, not -1.
    if (AFileName.isEmpty() || !Info.exists())
        return -1;
    return Info.isFile() ? Info.size() : 0;
}

QString GetOSVersionText()
{
    // The kernel release, such as "6.1.0-18-amd64": its first three numbers.
    const QRegularExpressionMatch Match
        = QRegularExpression(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?")).match(QSysInfo::kernelVersion());
    // Missing parts count as 0: "5.15" gives "5.15.0x", and a text without leading digits gives
    // "0.0.0x".
    auto Number = [&Match](int AGroup) {
        return Match.captured(AGroup).isEmpty() ? QStringLiteral("0") : Match.captured(AGroup);
    };
    QString Text = Number(1) + QLatin1Char('.') + Number(2) + QLatin1Char('.') + Number(3) + QLatin1Char('x');
    const QString Architecture = QSysInfo::currentCpuArchitecture();
    if (Architecture == QLatin1String("x86_64"))
        Text += QLatin1String("64");
    else if (Architecture == QLatin1String("i386"))
        Text += QLatin1String("32");
    return Text;
}

int ShellExecuteAndWait(QWidget* AParent, const QString& AProgram, const QString& AParameters, int AFlags)
{
    Q_UNUSED(AParent)
    QString Program = AProgram;
    QStringList Arguments = AParameters.isEmpty() ? QStringList() : QProcess::splitCommand(AParameters);
    if (AFlags & sefElevated) {
        const QString Elevator = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        if (Elevator.isEmpty())
            return -1;
        // pkexec runs the program named in its first argument, so the program moves to the front
        // of the arguments.
        Arguments.prepend(Program);
        Program = Elevator;
    }

    if (!(AFlags & sefWait)) {
        QProcess Process;
        Process.setProgram(Program);
        Process.setArguments(Arguments);
        if (AFlags & sefHidden) {
            Process.setStandardOutputFile(QProcess::nullDevice());
            Process.setStandardErrorFile(QProcess::nullDevice());
        }
        // Without sefWait the program runs on its own, and only whether it started is reported.
        return Process.startDetached() ? 0 : -1;
    }

    // Owned here until it ends; left running (not killed) when the application quits first.
    auto* Process = new QProcess;
    Process->setProgram(Program);
    Process->setArguments(Arguments);
    // Forwarded channels pass the program's output to this program's own stdout and stderr; hidden
    // mode sends both to the null device instead.
    Process->setProcessChannelMode(AFlags & sefHidden ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
    if (AFlags & sefHidden) {
        Process->setStandardOutputFile(QProcess::nullDevice());
        Process->setStandardErrorFile(QProcess::nullDevice());
    }
    Process->start();
    // Waits without a time limit, but only for the start itself.
    if (!Process->waitForStarted(-1)) {
        delete Process;
        return -1;
    }
    // The wait is skipped when the program has already ended or the application is closing down.
    if (Process->state() == QProcess::Running && !QCoreApplication::closingDown()) {
        QEventLoop Loop;
        QObject::connect(Process, &QProcess::finished, &Loop, &QEventLoop::quit);
        // Quitting also ends the wait, so the application is not held up by the program.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &Loop, &QEventLoop::quit);
        // Clicks made meanwhile are dropped, not kept for after the wait.
        const TUserInputBlock Block;
        Loop.exec();
    }
    if (Process->state() != QProcess::NotRunning) {
        // The application is quitting: report the program as still running and let it go on.
        Process->disconnect();
        // The process object is not deleted, because the QProcess destructor would end the running
        // program.
        return StillActiveExitCode;
    }
    // A crashed program gives 128 plus the value that exitCode reports.
    const int Result = Process->exitStatus() == QProcess::NormalExit ? Process->exitCode() : 128 + Process->exitCode();
    delete Process;
    return Result;
}
