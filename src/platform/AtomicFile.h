#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <memory>
#include <vector>

// A file written whole under a temporary name beside its target and renamed over the
// target only once every write, the flush, the sync to disk and the close succeeded. Any
// failure keeps the older file untouched and leaves no temporary file behind.
//
// The target of a link is the file the link names (followed to the end, also when that
// file does not exist yet): the temporary file goes beside it, the rename replaces it,
// and the link stays a link. A new file gets 0666 less the umask, as any new file does;
// a replaced one keeps its permissions. Opening looks through the folder for temporary
// files that a killed writer left and removes them (see RemoveLeftovers in the source).
//
// Unlike QSaveFile it checks the last flush (a small file on a full disk fails only
// there) and reports the reason the system gives ("No space left on device", "File too
// large"), never "Unknown error". It is a QIODevice, so QImageWriter, QPdfWriter and
// QXmlStreamWriter write into it directly. A writer that needs a path of its own
// (libxlsxwriter) writes into TempFileName() after Finish(), and commit() then only
// renames.
//
// One object belongs to one thread at a time; the destructor drops an uncommitted file.
class TAtomicFile : public QIODevice
{
public:
    explicit TAtomicFile(const QString& AFileName);
    ~TAtomicFile() override;

    QString fileName() const { return FFileName; }
    QString TempFileName() const { return QFile::decodeName(FTempPath); }

    // Creates the temporary file; only write modes are accepted.
    bool open(OpenMode AMode = WriteOnly) override;
    // A private folder beside the target for a writer's own scratch files, named as our
    // temporary files are and removed with everything in it when this object commits or
    // drops its file; empty on failure. Only after open().
    QString MakeScratchFolder();
    // Writes what is held, syncs and closes the temporary file, which stays under its
    // temporary name; false when any of it failed.
    bool Finish();
    // Finish() when still open, then the rename over the target. On failure the
    // temporary file is removed and the target is as it was.
    bool commit();
    // Drops the temporary file; the target is as it was.
    void cancelWriting();
    // Writes what is held into the temporary file, which stays open: a writer that reads
    // its own scratch file back (TempFileName()) then sees every byte written so far.
    // False on failure.
    bool WriteHeld();

    // The reason of the first failure, as the system words it.
    bool Failed() const { return FErrno != 0; }
    int ErrorNumber() const { return FErrno; }

    bool isSequential() const override { return false; }
    bool seek(qint64 APos) override;
    void close() override;

protected:
    qint64 readData(char* AData, qint64 AMaxSize) override;
    qint64 writeData(const char* AData, qint64 ASize) override;

private:
    bool Fail(int AErrno);
    bool FlushHeld();
    void Discard();
    void RemoveScratchFolder();

    QString FFileName;
    QByteArray FTargetPath; // the real target, links followed
    QByteArray FTempPath;
    QByteArray FScratchPath;
    QByteArray FHeld;
    int FHandle = -1;
    int FErrno = 0;
    bool FFinished = false;
};

// Several files put in place together: an HTML page with its pictures, a report's pages
// as pictures. Each is finished (its handle closed) as soon as it is written, so a long
// run never holds thousands of open files; Commit() renames them all only when every
// one of them was written whole. Until then, and after any failure, none of the targets
// is touched.
class TAtomicFileSet
{
public:
    TAtomicFileSet() = default;
    ~TAtomicFileSet();
    TAtomicFileSet(const TAtomicFileSet&) = delete;
    TAtomicFileSet& operator=(const TAtomicFileSet&) = delete;

    // A new open file for AFileName; nullptr when it cannot be created (see ErrorString).
    TAtomicFile* Add(const QString& AFileName);
    // Writes ABytes whole as AFileName's next content and finishes it; false on failure.
    bool AddWhole(const QString& AFileName, const QByteArray& ABytes);
    // Finishes the file added last; false on failure.
    bool FinishLast();
    // Finishes what is still open and renames every file over its target.
    bool Commit();
    // Drops every file not yet renamed.
    void Cancel();

    int Count() const { return int(FFiles.size()); }
    QString ErrorString() const { return FError; }
    // The target whose writing failed.
    QString FailedFile() const { return FFailedFile; }

private:
    bool Failed(const TAtomicFile& AFile);

    std::vector<std::unique_ptr<TAtomicFile>> FFiles;
    QString FError;
    QString FFailedFile;
};

// The system's words for an error number ("No space left on device").
QString SystemErrorText(int AErrno);

// ABytes written whole into AFileName through TAtomicFile; an empty text on success,
// else the reason.
QString WriteWholeFile(const QString& AFileName, const QByteArray& ABytes);
