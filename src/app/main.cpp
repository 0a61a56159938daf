// The program block: the one place that makes the program-wide objects, in the order the
// start needs them, and frees them in the reverse order at exit.
#include "browse/CountsStore.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "framework/DataModuleTessel.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesFolders.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "platform/TerminationSignals.h"
#include "platform/ui/UiFont.h"
#include "shell/FormVeloraMain.h"
#include "shell/FormVeloraSplash.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/VeloraStartup.h"

#include <QApplication>

#include <memory>

namespace {

// Frees the globals in the reverse order of their making, on every way out of main():
// the main window first (it saves General.ini and its windows their sections while
// Settings and the data modules still exist), Settings last.
struct TGlobals
{
    ~TGlobals()
    {
        delete frmVeloraMain;
        frmVeloraMain = nullptr;
        delete DMVeloraTemp;
        DMVeloraTemp = nullptr;
        delete DMVeloraList;
        DMVeloraList = nullptr;
        delete DMVelora;
        DMVelora = nullptr;
        delete DMTessel;
        DMTessel = nullptr;
        delete Settings;
        Settings = nullptr;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    TGuardedApplication app(argc, argv);
    InstallUiFont();
    TExceptionGuard::InstallTerminateHandler();
    // One instance per user and home folder: a second start brings the first to the front.
    // Made before the globals, so that it is held until the main window has saved its
    // settings at exit.
    TSingleInstanceGuard guard(VeloraInstanceName(), TSingleInstanceGuard::DefaultFolder());
    switch (guard.Acquire()) {
    case TSingleInstanceGuard::sgAnotherRunning:
        guard.ActivateRunningInstance();
        return 0;
    case TSingleInstanceGuard::sgUnavailable:
        // Without a lock folder the program still runs, only unguarded.
        break;
    case TSingleInstanceGuard::sgAcquired:
        QObject::connect(&guard, &TSingleInstanceGuard::ActivateRequested, &app, &ActivateTopWindow);
        break;
    }

    // A logout or `kill` closes the program as "Exit" does; left to the database
    // library, these signals would stop the engine under the running program.
    TTerminationSignals terminationSignals;
    QObject::connect(
        &terminationSignals, &TTerminationSignals::TerminationRequested, &app, [] { CloseProgramOnRequest(); });
    terminationSignals.Install();

    TGlobals globals;
    try {
        Settings = new TSettings;
        Settings->AppGroup = TesResourceString::ProductGroup();
        QApplication::setApplicationName(TesResourceString::ProductName());
        QApplication::setDesktopFileName(QStringLiteral("velora"));
        if (ForceUserStuffPath(*Settings))
            TExceptionGuard::SetCrashReportFolder(Settings->UserStuffPath);

        DMTessel = new TDMTessel;
        SetVersionTexts(*Settings);

        DMVelora = new TDMVelora;
        // Counts of an unchanged collection are taken from the last run, not counted again.
        new TCountsStore(DMVelora->ADConnection1, Settings->UserStuffPath + QStringLiteral("Counts/"), DMVelora);
        const TStartDecision start = OpenStartDatabase();
        // The engine started with the first attach and put its own handlers on the signals.
        terminationSignals.Install();
        if (start == TStartDecision::sdFirstStart) {
            const bool created = RunFirstStart();
            terminationSignals.Install();
            if (!created || ProgramEndRequested())
                return 0;
        }

        {
            TfrmVeloraDlgStartApplication splash;
            splash.ShowAndPaint();
            DMVeloraList = new TDMVeloraList(DMVelora);
            DMVeloraList->SetDataSetApplicationStart();
            splash.repaint();
            DMVeloraTemp = new TDMVeloraTemp;
            frmVeloraMain = new TfrmVeloraMain;
        }
        frmVeloraMain->show();
    } catch (...) {
        TExceptionGuard::HandleCurrentException(QStringLiteral("ProgramMain"));
        return 1;
    }
    return app.exec();
}
