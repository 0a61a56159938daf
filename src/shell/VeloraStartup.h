#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class TSettings;
class QWidget;

// The decisions and steps of the program's start, kept apart from main() so that each
// can be tried on its own. User-interface thread only.

// What the start does once the main data module has tried the database of Database.ini.
enum class TStartDecision {
    sdMainWindow, // the database is open
    sdFirstStart, // no database named, or the named file is gone: the first-start dialog decides
    sdMainWindowWithoutDatabase // the file is there but could not be opened (the error was shown)
};

// ANamedDatabase: DatabaseName of section DatabaseMain (may be blank); AFileExists: whether
// that file exists; AConnected: whether the open succeeded.
TStartDecision DecideStart(const QString& ANamedDatabase, bool AFileExists, bool AConnected);

// Opens the database named in Database.ini through the global DMVelora and decides.
TStartDecision OpenStartDatabase();

// Runs the first-start dialog modally. True when the user created or opened a database;
// the interface and catalogue languages are set to "en" either way.
bool RunFirstStart();

// The fixed version texts of this build, written into ASettings at start.
void SetVersionTexts(TSettings& ASettings);

// Where the main window goes at start.
struct TWindowLayout
{
    QSize ClientSize;
    QPoint Position; // top left; ignored when Centred
    bool Centred = true;
    bool Maximized = false;
};

// AScreen: the size of the screen the window opens on. ASaved: the saved left, top, width
// and height; ASavedMaximized: the saved maximized state.
TWindowLayout DecideWindowLayout(const QSize& AScreen, bool ASavedMaximized, const QRect& ASaved);

// The name the single-instance guard uses for this user and home folder: a fixed
// identifier of ours with a digest of the home folder, so instances in two home folders
// do not see each other.
QString VeloraInstanceName();

// Brings the program's current top window to the front: a modal dialog when one is open,
// else the main window, else any visible top-level window. A minimized window is restored.
void ActivateTopWindow();

// Ends the program as "Exit" does, without asking, when the system asks it to end (a
// logout, a shutdown, `kill`): an open dialog is cancelled first, long work is waited
// for, then the main window closes and saves its settings.
// Running requests to the web services are aborted at once.
void CloseProgramOnRequest();
// Whether CloseProgramOnRequest ran: a start that is still on its way ends instead of
// going on to the main window.
bool ProgramEndRequested();
// Tests that ran CloseProgramOnRequest give later ones in the process a fresh start.
void ForgetProgramEndRequest();
