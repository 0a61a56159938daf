#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Held writes go out in pieces of this size: QXmlStreamWriter and the picture writers
// write a few bytes at a time.
constexpr qsizetype HeldMax = 1 << 16;

} // namespace

QString SystemErrorText(int AErrno)
{
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which may not be the buffer.
    const char* text = strerror_r(AErrno, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text ? text : buffer);
}

TAtomicFile::TAtomicFile(const QString& AFileName)
    : FFileName(AFileName)
{ }

TAtomicFile::~TAtomicFile()
{
    Discard();
}

bool TAtomicFile::Fail(int AErrno)
{
    if (FErrno == 0) {
        // A write that took nothing without an error number is a full disk in all but name.
        FErrno = AErrno != 0 ? AErrno : ENOSPC;
        setErrorString(SystemErrorText(FErrno));
    }
    return false;
}

bool TAtomicFile::open(OpenMode AMode)
{
    if (isOpen() || FHandle >= 0 || !(AMode & WriteOnly) || (AMode & ReadOnly)) {
        setErrorString(QStringLiteral("The file can only be opened once, for writing."));
        return false;
    }
    FErrno = 0;
    FFinished = false;
    const QFileInfo target(FFileName);
    QByteArray pattern = QFile::encodeName(
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".velora-XXXXXX"));
    FHandle = mkostemp(pattern.data(), O_CLOEXEC);
    if (FHandle < 0) {
        Fail(errno);
        return false;
    }
    FTempName = QFile::decodeName(pattern);
    // A replaced file keeps its permissions; a new one gets the usual ones, not the
    // private ones of a temporary file.
    struct stat old
    {
    };
    const mode_t mode
        = ::stat(QFile::encodeName(FFileName).constData(), &old) == 0 ? (old.st_mode & 07777) : mode_t(0644);
    fchmod(FHandle, mode);
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 TAtomicFile::readData(char*, qint64)
{
    return -1;
}

bool TAtomicFile::FlushHeld()
{
    const char* data = FHeld.constData();
    qsizetype left = FHeld.size();
    while (left > 0) {
        const ssize_t written = ::write(FHandle, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            FHeld.clear();
            return Fail(written < 0 ? errno : 0);
        }
        data += written;
        left -= written;
    }
    FHeld.clear();
    return true;
}

qint64 TAtomicFile::writeData(const char* AData, qint64 ASize)
{
    if (FHandle < 0 || FErrno != 0)
        return -1;
    FHeld.append(AData, qsizetype(ASize));
    if (FHeld.size() >= HeldMax && !FlushHeld())
        return -1;
    return ASize;
}

bool TAtomicFile::seek(qint64 APos)
{
    if (FHandle < 0 || FErrno != 0 || !FlushHeld())
        return false;
    if (::lseek(FHandle, off_t(APos), SEEK_SET) < 0)
        return Fail(errno);
    return QIODevice::seek(APos);
}

bool TAtomicFile::WriteHeld()
{
    return FHandle >= 0 && FErrno == 0 && FlushHeld();
}

bool TAtomicFile::Finish()
{
    if (FFinished)
        return FErrno == 0;
    if (FHandle < 0)
        return FErrno == 0 ? Fail(EBADF) : false;
    bool ok = FErrno == 0 && FlushHeld();
    if (ok && ::fsync(FHandle) != 0 && errno != EINVAL)
        ok = Fail(errno);
    if (::close(FHandle) != 0 && ok)
        ok = Fail(errno);
    FHandle = -1;
    FFinished = true;
    QIODevice::close();
    return ok;
}

bool TAtomicFile::commit()
{
    if (FTempName.isEmpty())
        return FErrno == 0 ? Fail(EBADF) : false;
    if (!Finish()) {
        Discard();
        return false;
    }
    if (::rename(QFile::encodeName(FTempName).constData(), QFile::encodeName(FFileName).constData()) != 0) {
        Fail(errno);
        Discard();
        return false;
    }
    FTempName.clear();
    return true;
}

void TAtomicFile::cancelWriting()
{
    Discard();
}

void TAtomicFile::close()
{
    // Closing without commit() keeps nothing: a writer that closes its device must not
    // put a file in place by accident.
    if (isOpen() && !FFinished)
        Discard();
}

void TAtomicFile::Discard()
{
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
    if (!FTempName.isEmpty()) {
        ::unlink(QFile::encodeName(FTempName).constData());
        FTempName.clear();
    }
    FHeld.clear();
    FFinished = true;
    if (isOpen())
        QIODevice::close();
}

TAtomicFileSet::~TAtomicFileSet()
{
    Cancel();
}

bool TAtomicFileSet::Failed(const TAtomicFile& AFile)
{
    FError = AFile.errorString();
    FFailedFile = AFile.fileName();
    Cancel();
    return false;
}

TAtomicFile* TAtomicFileSet::Add(const QString& AFileName)
{
    auto file = std::make_unique<TAtomicFile>(AFileName);
    if (!file->open(QIODevice::WriteOnly)) {
        Failed(*file);
        return nullptr;
    }
    FFiles.push_back(std::move(file));
    return FFiles.back().get();
}

bool TAtomicFileSet::AddWhole(const QString& AFileName, const QByteArray& ABytes)
{
    TAtomicFile* file = Add(AFileName);
    if (!file)
        return false;
    file->write(ABytes);
    return FinishLast();
}

bool TAtomicFileSet::FinishLast()
{
    if (FFiles.empty())
        return true;
    TAtomicFile& file = *FFiles.back();
    return file.Finish() || Failed(file);
}

bool TAtomicFileSet::Commit()
{
    for (auto& file : FFiles)
        if (!file->Finish())
            return Failed(*file);
    for (auto& file : FFiles)
        if (!file->commit())
            return Failed(*file);
    FFiles.clear();
    return true;
}

void TAtomicFileSet::Cancel()
{
    FFiles.clear();
}

QString WriteWholeFile(const QString& AFileName, const QByteArray& ABytes)
{
    TAtomicFile file(AFileName);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(ABytes);
        if (file.commit())
            return QString();
    }
    return file.errorString();
}
