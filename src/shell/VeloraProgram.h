#pragma once

#include "platform/TerminationSignals.h"

// The program's run between the application object and its event loop: makes the
// program-wide objects (Settings, DMTessel, DMVelora, DMVeloraList, DMVeloraTemp and the
// main window) in the order the start needs them, turns the system's requests to end
// into "Exit", and frees the objects in the reverse order when it goes, so the main
// window saves General.ini while Settings and the data modules still exist.
//
// main() makes one on its stack; the whole-program tests make one per test, so they run
// the start the user gets. User-interface thread only; one instance at a time.
class TVeloraProgram
{
public:
    TVeloraProgram();
    ~TVeloraProgram();
    TVeloraProgram(const TVeloraProgram&) = delete;
    TVeloraProgram& operator=(const TVeloraProgram&) = delete;

    // Runs the start up to the shown main window. True when the event loop should run;
    // false when the program ends here, with AExitCode (a first start left without a
    // collection, a request to end during the start, or an error that was reported).
    bool Start(int& AExitCode);

    TTerminationSignals& TerminationSignals() { return FTerminationSignals; }

private:
    void FreeGlobals();

    TTerminationSignals FTerminationSignals;
};
