#include "platform/AtomicFile.h"

#include "platform/ini/IniFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The atomic writer on real folders: where a write through a link lands, which
// permissions a new file gets, and what becomes of the temporary files of a writer that
// was killed.

namespace {

QByteArray ReadAll(const QString& APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& APath, const QByteArray& ABytes)
{
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
}

QStringList Entries(const QString& AFolder)
{
    return QDir(AFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool IsLink(const QString& APath)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(APath).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

mode_t ModeOf(const QString& APath)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(APath).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(0);
}

// Runs AWork in a forked child and gives its exit code (-1 when it did not end by itself).
int InChild(const std::function<int()>& AWork)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(AWork());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A write through a link writes the file the link names, beside which its temporary
// file goes (a rename cannot cross file systems); every link stays a link. Each case
// makes its links in "exp" and returns the file they lead to.
TEST(AtomicFile, WritingThroughALinkWritesTheFileItNames)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/velora-test-XXXXXX"));
    struct stat home
    {
    }, other {};
    const bool otherFileSystem = shm.isValid() && ::stat(QFile::encodeName(QDir::tempPath()).constData(), &home) == 0
        && ::stat(QFile::encodeName(shm.path()).constData(), &other) == 0 && home.st_dev != other.st_dev;

    struct TCase
    {
        const char* Name;
        std::function<QString(const QString& AFolder)> MakeLinks; // gives the real target
    };
    const TCase cases[] = {
        { "relative link into a subfolder",
            [](const QString& AFolder) {
                QDir(AFolder).mkpath(QStringLiteral("exp/real"));
                WriteFile(AFolder + QStringLiteral("/exp/real/target.txt"), "older");
                QFile::link(QStringLiteral("real/target.txt"), AFolder + QStringLiteral("/exp/link.txt"));
                return AFolder + QStringLiteral("/exp/real/target.txt");
            } },
        { "absolute link into another folder",
            [](const QString& AFolder) {
                QDir(AFolder).mkpath(QStringLiteral("dotfiles"));
                WriteFile(AFolder + QStringLiteral("/dotfiles/General.ini"), "older");
                QFile::link(
                    AFolder + QStringLiteral("/dotfiles/General.ini"), AFolder + QStringLiteral("/exp/link.txt"));
                return AFolder + QStringLiteral("/dotfiles/General.ini");
            } },
        { "a link to a link",
            [](const QString& AFolder) {
                QDir(AFolder).mkpath(QStringLiteral("dotfiles"));
                WriteFile(AFolder + QStringLiteral("/dotfiles/target.txt"), "older");
                ::symlink("../dotfiles/target.txt", QFile::encodeName(AFolder + QStringLiteral("/exp/hop.txt")));
                ::symlink("hop.txt", QFile::encodeName(AFolder + QStringLiteral("/exp/link.txt")));
                return AFolder + QStringLiteral("/dotfiles/target.txt");
            } },
        { "a dangling link whose folder exists",
            [](const QString& AFolder) {
                QDir(AFolder).mkpath(QStringLiteral("dotfiles"));
                ::symlink("../dotfiles/new.txt", QFile::encodeName(AFolder + QStringLiteral("/exp/link.txt")));
                return AFolder + QStringLiteral("/dotfiles/new.txt");
            } },
        { "a link to another file system",
            [&shm](const QString& AFolder) {
                WriteFile(shm.filePath(QStringLiteral("target.txt")), "older");
                QFile::link(shm.filePath(QStringLiteral("target.txt")), AFolder + QStringLiteral("/exp/link.txt"));
                return shm.filePath(QStringLiteral("target.txt"));
            } },
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        if (QByteArray(test.Name) == "a link to another file system" && !otherFileSystem) {
            std::printf("No second file system in /dev/shm: a link across file systems is not tried.\n");
            continue;
        }
        QTemporaryDir folder;
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("exp")));
        const QString target = test.MakeLinks(folder.path());
        const QString link = folder.filePath(QStringLiteral("exp/link.txt"));
        const QString linkText = QFile::symLinkTarget(link);
        const QStringList linkFolder = Entries(folder.filePath(QStringLiteral("exp")));
        if (QFile::exists(target)) {
            ASSERT_TRUE(QFile::setPermissions(
                target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        }

        EXPECT_EQ(WriteWholeFile(link, "written through the link"), QString());
        EXPECT_TRUE(IsLink(link));
        EXPECT_EQ(QFile::symLinkTarget(link), linkText);
        EXPECT_EQ(ReadAll(target), QByteArray("written through the link"));
        EXPECT_EQ(ReadAll(link), QByteArray("written through the link"));
        EXPECT_EQ(Entries(folder.filePath(QStringLiteral("exp"))), linkFolder);
        EXPECT_EQ(Entries(QFileInfo(target).absolutePath()), QStringList { QFileInfo(target).fileName() });
        if (QByteArray(test.Name) != "a dangling link whose folder exists") {
            EXPECT_EQ(ModeOf(target), mode_t(0640)) << "a replaced file keeps its permissions";
        }
    }
}

// A link that names a file in a folder that is not there: nothing is written anywhere,
// and the system says why.
TEST(AtomicFile, ALinkIntoAMissingFolderWritesNothing)
{
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("link.txt"));
    ASSERT_EQ(::symlink("gone/new.txt", QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(WriteWholeFile(link, "text"), SystemErrorText(ENOENT));
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(Entries(folder.path()), QStringList { QStringLiteral("link.txt") });
}

// A new file takes 0666 less the umask, as any program's new file does: a user who keeps
// his files private keeps these private too. A replaced file keeps its own permissions.
// Each umask is set in a child process, so no other test sees it.
TEST(AtomicFile, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode)
{
    const mode_t umasks[] = { 077, 022, 002, 027 };
    for (const mode_t mask : umasks) {
        SCOPED_TRACE(QStringLiteral("umask %1").arg(mask, 3, 8, QLatin1Char('0')).toStdString());
        QTemporaryDir folder;
        const QString replaced = folder.filePath(QStringLiteral("replaced.txt"));
        WriteFile(replaced, "older");
        ASSERT_EQ(::chmod(QFile::encodeName(replaced).constData(), 0604), 0);
        const int exitCode = InChild([&] {
            ::umask(mask);
            bool ok = WriteWholeFile(folder.filePath(QStringLiteral("new.txt")), "new").isEmpty();
            ok = ok && WriteWholeFile(replaced, "newer").isEmpty();
            TAtomicFileSet set;
            ok = ok && set.AddWhole(folder.filePath(QStringLiteral("0000001.jpg")), "picture") && set.Commit();
            try {
                TIniFile(folder.filePath(QStringLiteral("General.ini")))
                    .WriteString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("1"));
            } catch (const EIniError&) {
                ok = false;
            }
            return ok ? 0 : 1;
        });
        ASSERT_EQ(exitCode, 0);
        for (const char* name : { "new.txt", "0000001.jpg", "General.ini" })
            EXPECT_EQ(ModeOf(folder.filePath(QLatin1String(name))), mode_t(0666 & ~mask)) << name;
        EXPECT_EQ(ModeOf(replaced), mode_t(0604));
        EXPECT_EQ(ReadAll(replaced), QByteArray("newer"));
    }
}

// The temporary files of a writer killed with SIGKILL (a page being written, pictures
// waiting to be put in place) are removed by the next write into their folders, once
// they are old enough that no running writer can own them. Names that only look like
// ours and a recent temporary file of another writer stay.
TEST(AtomicFile, AKilledWritersFilesAreRemovedWhereTheProgramWritesAgain)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Images")));
    const QString page = folder.filePath(QStringLiteral("index.html"));
    const QString pictures = folder.filePath(QStringLiteral("Images"));
    WriteFile(page, "older page");

    int ready[2] = { -1, -1 };
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TAtomicFile file(page);
        TAtomicFileSet set;
        bool ok = file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'p')) == 4096 && file.WriteHeld();
        for (int i = 1; i <= 3 && ok; ++i)
            ok = set.AddWhole(pictures + QStringLiteral("/%1.jpg").arg(i, 7, 10, QLatin1Char('0')), "jpeg");
        if (ok && ::write(ready[1], "x", 1) == 1)
            for (;;)
                pause();
        _exit(1);
    }
    ::close(ready[1]);
    pollfd wait { ready[0], POLLIN, 0 };
    const bool midWrite = poll(&wait, 1, 60000) == 1 && (wait.revents & POLLIN);
    char byte = 0;
    const bool wrote = midWrite && ::read(ready[0], &byte, 1) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ::close(ready[0]);
    ASSERT_TRUE(wrote) << "the child never got to the middle of its write";

    const QRegularExpression ours(QStringLiteral("^\\..+\\.velora-[A-Za-z0-9]{6}$"));
    const QStringList pageLeftovers = Entries(folder.path()).filter(ours);
    const QStringList pictureLeftovers = Entries(pictures).filter(ours);
    ASSERT_EQ(pageLeftovers.size(), 1) << Entries(folder.path()).join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(pictureLeftovers.size(), 3) << Entries(pictures).join(QLatin1Char(' ')).toStdString();

    // A later write: the leftovers have aged meanwhile.
    const timespec dayBefore[2] = { { time(nullptr) - 86400, 0 }, { time(nullptr) - 86400, 0 } };
    for (const QString& name : pageLeftovers)
        utimensat(AT_FDCWD, QFile::encodeName(folder.filePath(name)).constData(), dayBefore, 0);
    for (const QString& name : pictureLeftovers)
        utimensat(AT_FDCWD, QFile::encodeName(pictures + QLatin1Char('/') + name).constData(), dayBefore, 0);
    // Names that are not ours, old as well, and a temporary file another writer works on now.
    const QStringList notOurs = { QStringLiteral("index.html.velora-Ab12Cd"),
        QStringLiteral(".index.html.velora-Ab12C"), QStringLiteral(".index.html.velora-Ab12Cd.bak"),
        QStringLiteral(".velora-Ab12Cd"), QStringLiteral(".notes.velora-Ab_2Cd") };
    for (const QString& name : notOurs) {
        WriteFile(folder.filePath(name), "the user's");
        utimensat(AT_FDCWD, QFile::encodeName(folder.filePath(name)).constData(), dayBefore, 0);
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral(".folder.velora-Ab12Cd")));
    WriteFile(folder.filePath(QStringLiteral(".folder.velora-Ab12Cd/kept.txt")), "the user's");
    utimensat(AT_FDCWD, QFile::encodeName(folder.filePath(QStringLiteral(".folder.velora-Ab12Cd"))).constData(),
        dayBefore, 0);
    WriteFile(pictures + QStringLiteral("/.0000009.jpg.velora-Zz99Zz"), "another writer's");

    EXPECT_EQ(WriteWholeFile(page, "new page"), QString());
    TAtomicFileSet set;
    ASSERT_TRUE(set.AddWhole(pictures + QStringLiteral("/0000001.jpg"), "new jpeg"));
    ASSERT_TRUE(set.Commit());

    QStringList expected = notOurs;
    expected << QStringLiteral(".folder.velora-Ab12Cd") << QStringLiteral("Images") << QStringLiteral("index.html");
    expected.sort();
    EXPECT_EQ(Entries(folder.path()), expected);
    EXPECT_EQ(Entries(pictures),
        QStringList({ QStringLiteral(".0000009.jpg.velora-Zz99Zz"), QStringLiteral("0000001.jpg") }));
    EXPECT_EQ(ReadAll(page), QByteArray("new page"));
}

} // namespace
