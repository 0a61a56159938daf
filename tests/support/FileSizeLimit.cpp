#include "FileSizeLimit.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return false;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildMarker), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=%1.%2")
                .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name())) });
    const bool finished = child.waitForStarted(60000) && child.waitForFinished(300000);
    if (!finished)
        child.kill();
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (AOutput)
        *AOutput = output;
    // A filter that matched nothing passes too: the child must have run this one test.
    const bool ran = output.contains(QStringLiteral("[  PASSED  ] 1 test."));
    return finished && ran && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

TFileSizeLimit::TFileSizeLimit(long long ABytes)
{
    // Ignored, the signal a write past the limit raises leaves the write to fail with EFBIG.
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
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
    const QByteArray folder = QFile::encodeName(QFileInfo(AFolder).canonicalFilePath()) + '/';
    QStringList open;
    DIR* handles = opendir("/proc/self/fd");
    if (!handles)
        return { QStringLiteral("<no /proc/self/fd>") };
    while (const dirent* entry = readdir(handles)) {
        char target[4096];
        const ssize_t size = readlinkat(dirfd(handles), entry->d_name, target, sizeof target - 1);
        if (size > 0 && QByteArray(target, size).startsWith(folder))
            open << QFile::decodeName(QByteArray(target, size));
    }
    closedir(handles);
    return open;
}
