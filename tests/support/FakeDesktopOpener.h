#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// An "xdg-open" of the test's own, first on PATH while the object lives: it writes each
// address it is given to a log and ends with AExitCode, as the real one ends with 3 when
// the desktop has no program for the address. Nothing real is ever opened.
class TFakeDesktopOpener
{
public:
    explicit TFakeDesktopOpener(int AExitCode);
    ~TFakeDesktopOpener();
    TFakeDesktopOpener(const TFakeDesktopOpener&) = delete;
    TFakeDesktopOpener& operator=(const TFakeDesktopOpener&) = delete;

    bool IsValid() const { return FValid; }
    // The addresses it was given, oldest first.
    QStringList Opened() const;

private:
    QTemporaryDir FFolder;
    QByteArray FOldPath;
    bool FValid = false;
};
