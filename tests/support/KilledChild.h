#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

// A process killed at a chosen moment, as a crash or `kill -9` ends the program: this test
// binary started again on one of its DISABLED_ tests (the child), which tells how far it is
// one line at a time (SayToParent) and waits for its end. The test kills it with SIGKILL
// once the line it waits for comes: nothing of the child is closed, rolled back or flushed.
//
// One per child; the test's thread only.
class TKilledChild
{
public:
    // Starts AChildTest ("Suite.DISABLED_Name") with AEnvironment added to this process's.
    TKilledChild(const QString& AChildTest, const QMap<QString, QString>& AEnvironment);
    // Kills the child if it still runs and removes the home folder its main() made.
    ~TKilledChild();
    TKilledChild(const TKilledChild&) = delete;
    TKilledChild& operator=(const TKilledChild&) = delete;

    // Waits for the line ALine and kills the child as soon as it comes, then waits for its
    // end. Fails when the child ends first or the line does not come within ATimeoutMs.
    ::testing::AssertionResult KillAt(const QByteArray& ALine, int ATimeoutMs = 120000);

private:
    QProcess FProcess;
    QString FHome;
};

// A line of the child's progress for its parent (standard output, flushed at once); the
// first one of the process tells the child's home folder before it.
void SayToParent(const QByteArray& ALine);
