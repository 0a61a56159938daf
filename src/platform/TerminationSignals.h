#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the requests to end the program that arrive as signals (SIGTERM from a logout,
// a shutdown or `kill`, SIGINT from a terminal, SIGHUP when the terminal goes) into a Qt
// signal on the user-interface thread, so the program can close as on "Exit": settings
// saved, databases closed.
//
// The Firebird client library puts handlers of its own on SIGTERM and SIGINT when the
// engine starts (at the first attach of the process); they shut the engine down and leave
// the program running on dead attachments. Install() takes the signals back each time it
// is called: once early, so a request during the start is caught, and again once the
// engine has started. Scanner backends do the same at any time of a run (the reader
// thread of a scan sets SIGTERM back to its default, which kills the process on the
// spot); the scanner layer calls Reclaim() after each call into its library.
//
// Ownership: one instance, made by the program's entry and kept for the whole run; its
// destructor gives the signals their default handling back. Install() and the Qt signal
// belong to the user-interface thread, Reclaim() may run on any thread; the signal handler
// itself only writes one byte into a socket pair.
class TTerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TTerminationSignals(QObject* AParent = nullptr);
    ~TTerminationSignals() override;

    // Catches SIGTERM, SIGINT and SIGHUP from now on, replacing whatever handler another
    // library put there since the last call. False when the socket pair could not be made;
    // the signals then keep the handling they had.
    bool Install();

    // Puts the program's handler back on each of the signals whose handler another library
    // replaced, while an instance has them installed; does nothing otherwise. Any thread.
    static void Reclaim();

signals:
    void TerminationRequested(int ASignal);

private:
    void ReadSignal();

    QSocketNotifier* FNotifier = nullptr;
    bool FInstalled = false;
};
