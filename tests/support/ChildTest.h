#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the current test again in a child process of the same test binary, with
// AEnvironment added to this process's environment and AArguments after the test's
// filter (the child's QApplication takes "-platform xcb", say). True when the child ran
// exactly this test and it passed; its output goes to AOutput.
bool RunCurrentTestInChildProcess(
    const QProcessEnvironment& AEnvironment, const QStringList& AArguments, QString* AOutput);
