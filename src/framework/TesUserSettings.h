#pragma once

#include "framework/TesTypes.h"

#include <QRect>
#include <QString>

class TSettings;

// What MngUserSettings needs of the main window. The main window implements it;
// tests use a small stand-in, so the settings file can be tested without a window.
class IUserSettingsHost
{
public:
    virtual ~IUserSettingsHost() = default;
    virtual bool IsMainWindowMaximized() const = 0;
    // Left and top of the main window, width and height of its client area.
    virtual QRect MainWindowPlacement() const = 0;
    // Index of the active navigation group (0 Home, 1 Collection, 2 Statistics).
    virtual int ActiveNavigationGroupIndex() const = 0;
    // Folder of the open database with a trailing "/", empty when none was named.
    virtual QString OpenDatabaseFolder() const = 0;
    // Applies the colour scheme and ribbon style held in Settings.
    virtual void ApplySkin() = 0;
};

// Section and key names of General.ini that other windows share.
namespace TesUserSettingsKeys {
inline const char* const MainSection = "Main";
inline const char* const CheckUpdateLast = "CHECK_UPDATE_LAST";
} // namespace TesUserSettingsKeys

// Rebuilds the user folder, its Reports/ and Exports/ folders and the paths of the
// settings files in the global Settings, then loads Settings from General.ini
// (section Main), saves them there, or resets them in memory to their defaults.
// With no usable user folder nothing is created, loaded, saved or reset.
// User-interface thread. A save that cannot be written raises EIniError.
void MngUserSettings(TUserSettingsAction AAction, IUserSettingsHost& AHost);

// The first steps of every MngUserSettings run: the user folder with its Reports/ and
// Exports/ folders, and the paths of the settings files in it. False, with nothing
// created, when there is no usable user folder.
bool PrepareUserFolders(TSettings& ASettings);

// Loads only the words dropped from the start of names for their sort texts: those of
// General.ini, or the default words when it names none (or there is no user folder).
// For records written before the main window loads the settings: the sample records
// of the first start get the sort texts a record added later would get.
void LoadSortOmitWords(TSettings& ASettings);
