// The program block: the application, its font and guards, one instance per user, then
// the program's own run (TVeloraProgram), which makes and frees the program-wide objects.
#include "framework/TesExceptionGuard.h"
#include "platform/ui/UiFont.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/VeloraProgram.h"
#include "shell/VeloraStartup.h"

#include <QApplication>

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

    TVeloraProgram program;
    int exitCode = 0;
    if (!program.Start(exitCode))
        return exitCode;
    return app.exec();
}
