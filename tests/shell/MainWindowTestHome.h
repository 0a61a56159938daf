#pragma once

#include "data/VeloraDataBaseManagment.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "platform/ini/IniFile.h"

#include <QString>

// The user folder of a test's home, made so that the main window starts quietly: no
// welcome dialog, no scheduled update check, and ADatabasePath as the main database of
// the list. False when the user folder cannot be made.
inline bool PrepareQuietMainWindowStart(const QString& ADatabasePath)
{
    if (!ForceUserStuffPath(*Settings))
        return false;
    TIniFile general(Settings->UserStuffPath + QStringLiteral("General.ini"));
    general.WriteBool(QStringLiteral("Main"), QStringLiteral("FIRTS_RUN"), false);
    general.WriteInteger(QStringLiteral("Main"), QStringLiteral("CHECK_UPDATE"), 4);
    Settings->IniDatabaseUserSettings = Settings->UserStuffPath + QStringLiteral("Database.ini");
    AddDatabaseToList(ADatabasePath, true);
    return true;
}
