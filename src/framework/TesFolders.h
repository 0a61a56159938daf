#pragma once

#include <QString>

class TSettings;

// The user's documents folder as the system reports it, without a trailing "/";
// empty when the system knows no absolute one.
QString GetMyDocumentsFolder();

// APath with a trailing "/" (an empty path stays empty).
QString IncludeTrailingPathDelimiter(const QString& APath);

// Creates AFolder with its missing parents. Returns AFolder with a trailing "/",
// or an empty text when it is not an absolute path or cannot be made, so that
// nothing is ever created relative to the current folder.
QString ForceFolder(const QString& AFolder);

// Makes sure ASettings.UserStuffPath names an existing user folder: when it is
// empty it becomes the documents folder followed by "Velora/", created when
// missing, and stays empty when that cannot be made. Returns whether a user
// folder is known. Settings and the database list share it.
bool ForceUserStuffPath(TSettings& ASettings);
