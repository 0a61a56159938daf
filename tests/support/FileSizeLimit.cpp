/*
 * Helpers for tests of failing writes: a marker variable tells the child process from its parent,
 * TFileSizeLimit lowers the soft file-size limit while it lives, and OpenFilesUnder lists
 * descriptors still open below a folder.
 */
#include "FileSizeLimit.h"

#include "ChildTest.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const char* const ChildMarker = "VELORA_FILE_SIZE_LIMIT_CHILD";

} // namespace

bool InFileSizeLimitedChild()
{
    return qEnvironmentVariableIsSet(ChildMarker);
}

bool RunCurrentTestInChild(QString* AOutput)
{
    QProcessEnvironment marker;
    marker.insert(QString::fromLatin1(ChildMarker), QStringLiteral("1"));
    return RunCurrentTestInChildProcess(marker, {}, AOutput);
}

TFileSizeLimit::TFileSizeLimit(long long ABytes)
{
    // Ignored, the signal a write past the limit raises leaves the write to fail with EFBIG.
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit changes and the hard limit stays, so the destructor can raise the soft
    // limit back.
    FOldSoft = (long long)limit.rlim_cur;
    limit.rlim_cur = rlim_t(ABytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

TFileSizeLimit::~TFileSizeLimit()
{
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(FOldSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, FOldHandler);
}

QStringList OpenFilesUnder(const QString& AFolder)
{
    // The trailing slash keeps a sibling such as "/tmp/ab" from matching the folder "/tmp/a"; the
    // canonical path is used because the links in /proc name resolved paths.
    const QByteArray folder = QFile::encodeName(QFileInfo(AFolder).canonicalFilePath()) + '/';
    QStringList open;
    DIR* handles = opendir("/proc/self/fd");
    if (!handles)
        return { QStringLiteral("<no /proc/self/fd>") };
    while (const dirent* entry = readdir(handles)) {
        char target[4096];
        // One byte is held back, and readlinkat does not terminate the text, so size alone bounds
        // it.
        const ssize_t size = readlinkat(dirfd(handles), entry->d_name, target, sizeof target - 1);
        if (size > 0 && QByteArray(target, size).startsWith(folder))
            open << QFile::decodeName(QByteArray(target, size));
    }
    closedir(handles);
    return open;
}
