#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Held writes go out in pieces of this size: QXmlStreamWriter and the picture writers
// write a few bytes at a time.
constexpr qsizetype HeldMax = 1 << 16;

// A temporary name is ".<target name>.velora-" and six letters or digits, beside the
// target; nothing else is ever taken for one of ours.
const QByteArray TempMarker(".velora-");
constexpr int TempLetters = 6;
const char NameLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// A temporary file of ours that nobody has touched for this long is a leftover of a
// writer that was killed. Age decides, not a lock: the pictures of an export wait closed
// (thousands cannot stay open) until the last one is written, and a lock dies with its
// handle. Files of this process are known by name and never taken; another running
// copy of the program writes its files and puts them in place well within the hour.
constexpr qint64 LeftoverAgeSeconds = 60 * 60;
// A folder is looked through at most this often: an export writes thousands of pictures
// into one folder.
constexpr qint64 SweepIntervalMs = 10 * 60 * 1000;

// The temporary files and folders this process has under way, and when each folder
// was last looked through for leftovers.
struct TTempRegistry
{
    QMutex Lock;
    QSet<QByteArray> Live;
    QHash<QByteArray, qint64> Swept;
};

TTempRegistry& Registry()
{
    static TTempRegistry registry;
    return registry;
}

void Forget(const QByteArray& APath)
{
    if (APath.isEmpty())
        return;
    TTempRegistry& registry = Registry();
    const QMutexLocker lock(&registry.Lock);
    registry.Live.remove(APath);
}

bool IsTemporaryName(const QByteArray& AName)
{
    const qsizetype marker = AName.size() - TempLetters - TempMarker.size();
    if (marker < 2 || !AName.startsWith('.') || AName.mid(marker, TempMarker.size()) != TempMarker)
        return false;
    for (qsizetype i = marker + TempMarker.size(); i < AName.size(); ++i)
        if (!std::strchr(NameLetters, AName.at(i)) || AName.at(i) == 0)
            return false;
    return true;
}

// Removes the leftovers of killed writers from AFolder (the caller holds the registry's
// lock): our names only, the user's own files, old, and none this process writes.
// A leftover folder goes only when empty.
void RemoveLeftovers(TTempRegistry& ARegistry, const QByteArray& AFolder)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto swept = ARegistry.Swept.constFind(AFolder);
    if (swept != ARegistry.Swept.constEnd() && now - swept.value() < SweepIntervalMs)
        return;
    ARegistry.Swept.insert(AFolder, now);
    DIR* folder = opendir(AFolder.constData());
    if (!folder)
        return;
    const uid_t user = geteuid();
    while (const dirent* entry = readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (!IsTemporaryName(name) || ARegistry.Live.contains(AFolder + '/' + name))
            continue;
        struct stat info
        {
        };
        if (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != user
            || info.st_mtime > now / 1000 - LeftoverAgeSeconds)
            continue;
        if (S_ISREG(info.st_mode))
            unlinkat(dirfd(folder), entry->d_name, 0);
        else if (S_ISDIR(info.st_mode))
            unlinkat(dirfd(folder), entry->d_name, AT_REMOVEDIR);
    }
    closedir(folder);
}

QByteArray FolderOf(const QByteArray& APath)
{
    const qsizetype slash = APath.lastIndexOf('/');
    if (slash < 0)
        return QByteArray(".");
    return slash == 0 ? QByteArray("/") : APath.left(slash);
}

// The file that writing to APath writes: a link is followed to the file it names, also
// one that does not exist yet, so the link stays a link. Empty with AErrno on a loop.
QByteArray RealTarget(QByteArray APath, int& AErrno)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info
        {
        };
        if (::lstat(APath.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return APath;
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(APath.constData(), link.data(), size_t(link.size()));
        if (size < 0 || size >= link.size()) {
            AErrno = size < 0 ? errno : ENAMETOOLONG;
            return QByteArray();
        }
        link.truncate(size);
        APath = link.startsWith('/') ? link : FolderOf(APath) + '/' + link;
    }
    AErrno = ELOOP;
    return QByteArray();
}

// A new temporary name beside ATarget, made by AMake (which returns false with errno
// EEXIST when the name is taken) and registered as under way; empty with errno set.
QByteArray MakeTemporary(const QByteArray& ATarget, const std::function<bool(const QByteArray&)>& AMake)
{
    const qsizetype slash = ATarget.lastIndexOf('/');
    const QByteArray folder = FolderOf(ATarget);
    const QByteArray stem = folder + "/." + ATarget.mid(slash + 1) + TempMarker;
    TTempRegistry& registry = Registry();
    const QMutexLocker lock(&registry.Lock);
    RemoveLeftovers(registry, folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = stem;
        for (int i = 0; i < TempLetters; ++i)
            name += NameLetters[QRandomGenerator::system()->bounded(int(sizeof NameLetters) - 1)];
        if (AMake(name)) {
            registry.Live.insert(name);
            return name;
        }
        if (errno != EEXIST)
            return QByteArray();
    }
    errno = EEXIST;
    return QByteArray();
}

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
    int error = 0;
    QByteArray path = QFile::encodeName(FFileName);
    if (!path.startsWith('/'))
        path = QFile::encodeName(QDir::currentPath()) + '/' + path;
    FTargetPath = RealTarget(path, error);
    if (FTargetPath.isEmpty()) {
        Fail(error);
        return false;
    }
    // Created as any new file is, 0666 less the umask (and the folder's default ACL); a
    // replaced file keeps its permissions.
    const QByteArray temp = MakeTemporary(FTargetPath, [this](const QByteArray& AName) {
        FHandle = ::open(AName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return FHandle >= 0;
    });
    if (temp.isEmpty()) {
        Fail(errno);
        return false;
    }
    FTempPath = temp;
    struct stat old
    {
    };
    if (::stat(FTargetPath.constData(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(FHandle, old.st_mode & 07777);
    return QIODevice::open(WriteOnly | Unbuffered);
}

QString TAtomicFile::MakeScratchFolder()
{
    if (!FScratchPath.isEmpty())
        return QFile::decodeName(FScratchPath);
    if (FTargetPath.isEmpty()) {
        Fail(EBADF);
        return QString();
    }
    FScratchPath
        = MakeTemporary(FTargetPath, [](const QByteArray& AName) { return ::mkdir(AName.constData(), 0700) == 0; });
    if (FScratchPath.isEmpty()) {
        Fail(errno);
        return QString();
    }
    return QFile::decodeName(FScratchPath);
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
    if (FTempPath.isEmpty())
        return FErrno == 0 ? Fail(EBADF) : false;
    if (!Finish()) {
        Discard();
        return false;
    }
    if (::rename(FTempPath.constData(), FTargetPath.constData()) != 0) {
        Fail(errno);
        Discard();
        return false;
    }
    Forget(FTempPath);
    FTempPath.clear();
    RemoveScratchFolder();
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
    if (!FTempPath.isEmpty()) {
        ::unlink(FTempPath.constData());
        Forget(FTempPath);
        FTempPath.clear();
    }
    RemoveScratchFolder();
    FHeld.clear();
    FFinished = true;
    if (isOpen())
        QIODevice::close();
}

void TAtomicFile::RemoveScratchFolder()
{
    if (FScratchPath.isEmpty())
        return;
    QDir(QFile::decodeName(FScratchPath)).removeRecursively();
    Forget(FScratchPath);
    FScratchPath.clear();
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
