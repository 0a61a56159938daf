#pragma once

#include <QProcess>
#include <QString>

// An X server of the test's own (Xvfb) on a display it picks itself, for what only a
// program on a real display does: the offscreen platform has no desktop, so, for one,
// nothing is ever handed to the desktop's programs there. The server ends with the object.
class TVirtualDisplay
{
public:
    TVirtualDisplay() = default;
    ~TVirtualDisplay();
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    // False, with the reason in AWhyNot, when there is no Xvfb or it does not come up.
    bool Start(QString* AWhyNot = nullptr);
    // ":N" once started.
    QString Display() const { return FDisplay; }

private:
    QProcess FServer;
    QString FDisplay;
};

// Runs the current test again in a child process on ADisplay (platform xcb); true when
// it passed there. The test tells the two runs apart with OnVirtualDisplay().
bool RunCurrentTestOnDisplay(const TVirtualDisplay& ADisplay, QString* AOutput);
// True in the child that RunCurrentTestOnDisplay started.
bool OnVirtualDisplay();
// The steps of a test that needs a real display: in the child, true (go on); else the
// test runs again on an X server of its own (skipped where none starts) and the result
// is false (the caller returns).
bool GoOnOnVirtualDisplay();
