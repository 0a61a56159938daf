#include "VeloraProgram.h"

#include "FormVeloraMain.h"
#include "FormVeloraSplash.h"
#include "VeloraStartup.h"
#include "browse/CountsStore.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "framework/DataModuleTessel.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesFolders.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"

#include <QApplication>

TVeloraProgram::TVeloraProgram()
{
    // A logout or `kill` closes the program as "Exit" does; left to the database
    // library, these signals would stop the engine under the running program.
    QObject::connect(
        &FTerminationSignals, &TTerminationSignals::TerminationRequested, qApp, [] { CloseProgramOnRequest(); });
    FTerminationSignals.Install();
}

TVeloraProgram::~TVeloraProgram()
{
    FreeGlobals();
}

// The main window first (it saves General.ini and its windows their sections while
// Settings and the data modules still exist), Settings last.
void TVeloraProgram::FreeGlobals()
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

bool TVeloraProgram::Start(int& AExitCode)
{
    AExitCode = 0;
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
        FTerminationSignals.Install();
        if (start == TStartDecision::sdFirstStart) {
            const bool created = RunFirstStart();
            FTerminationSignals.Install();
            if (!created || ProgramEndRequested())
                return false;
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
        AExitCode = 1;
        return false;
    }
    return true;
}
