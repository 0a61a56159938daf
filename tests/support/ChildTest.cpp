/*
 * Reruns the running gtest test in a fresh copy of this binary, filtered to that one test, and
 * judges the child by its output and exit.
 */
#include "ChildTest.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

bool RunCurrentTestInChildProcess(
    const QProcessEnvironment& AEnvironment, const QStringList& AArguments, QString* AOutput)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no name to filter on.
    if (!test)
        return false;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Entries of AEnvironment override system variables of the same name.
    environment.insert(AEnvironment);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        QStringList { QStringLiteral("--gtest_filter=%1.%2")
                          .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name())) }
            + AArguments);
    // The child gets a minute to start and five minutes to finish; past that it is killed and
    // counts as failed.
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
