#pragma once

#include <QString>
#include <QStringList>

// A full disk, for tests of what the program does when a file cannot be written whole.
//
// A test that needs one runs twice: as usual, where it only starts a child process of
// the same test binary that runs the same test again (RunCurrentTestInChild), and in
// that child (InFileSizeLimitedChild), where it does the real work. Around the writing
// step the child calls TFileSizeLimit, after which no file of the process may grow
// past the given size: a write beyond it fails with EFBIG ("File too large") instead of
// the signal that would end the process. The limit covers the whole process, so it is
// never engaged in the test binary itself, whose database and other tests would feel it.
bool InFileSizeLimitedChild();

// Runs the current test in a child process with the marker set; true when it passed.
// Its output goes to the test's failure message.
bool RunCurrentTestInChild(QString* AOutput);

// While it lives, no file of this process may grow past ABytes.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(long long ABytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    long long FOldSoft = 0;
    void (*FOldHandler)(int) = nullptr;
};

// The files under AFolder that this process holds open, deleted ones too ("... (deleted)"):
// a write that failed must have let go of all of them, or a full disk stays full.
QStringList OpenFilesUnder(const QString& AFolder);
