/*
 * Puts a shell script named xdg-open in a temporary folder at the front of PATH; the script
 * appends its first argument to opened.log there, and Opened reads that log back.
 */
#include "FakeDesktopOpener.h"

#include <QFile>

TFakeDesktopOpener::TFakeDesktopOpener(int AExitCode)
    : FOldPath(qgetenv("PATH"))
{
    // Without the folder or the script, FValid stays false and PATH is left as it was.
    if (!FFolder.isValid())
        return;
    QFile script(FFolder.filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly))
        return;
    const QByteArray log = QFile::encodeName(FFolder.filePath(QStringLiteral("opened.log")));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\nexit " + QByteArray::number(AExitCode) + "\n");
    script.close();
    FValid = script.error() == QFileDevice::NoError
        && script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(FFolder.path()) + ':' + FOldPath);
}

TFakeDesktopOpener::~TFakeDesktopOpener()
{
    // Sets PATH back to its value at construction, whatever changed it since.
    qputenv("PATH", FOldPath);
}

QStringList TFakeDesktopOpener::Opened() const
{
    QFile log(FFolder.filePath(QStringLiteral("opened.log")));
    // No log yet means nothing was opened.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
