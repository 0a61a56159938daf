/*
 * Turns the system's documents folder into an absolute path without a trailing "/", creates
 * folders with ForceFolder, which adds the "/", and joins both to fill an empty UserStuffPath in
 * the settings.
 */
#include "framework/TesFolders.h"

#include "framework/TesSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString GetMyDocumentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return QString();
    folder = QDir::cleanPath(folder);
    // The root folder keeps its only "/".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString IncludeTrailingPathDelimiter(const QString& APath)
{
    if (APath.isEmpty() || APath.endsWith(QLatin1Char('/')))
        return APath;
    return APath + QLatin1Char('/');
}

QString ForceFolder(const QString& AFolder)
{
    if (AFolder.trimmed().isEmpty() || QDir::isRelativePath(AFolder))
        return QString();
    // mkpath also succeeds for a folder that already exists; the isDir test makes sure the path
    // ends up being a folder.
    if (!QDir().mkpath(AFolder) || !QFileInfo(AFolder).isDir())
        return QString();
    return IncludeTrailingPathDelimiter(AFolder);
}

bool ForceUserStuffPath(TSettings& ASettings)
{
    // A path that is already set is kept as it is; only an empty one is derived.
    if (ASettings.UserStuffPath.isEmpty()) {
        const QString documents = GetMyDocumentsFolder();
        if (!documents.isEmpty())
            ASettings.UserStuffPath = ForceFolder(IncludeTrailingPathDelimiter(documents) + QStringLiteral("Velora/"));
    }
    return !ASettings.UserStuffPath.isEmpty();
}
