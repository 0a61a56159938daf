/*
 * Stores and restores a grid's column layout in the user or default layout files held by Settings,
 * under a wait cursor; a std::exception from either leaves the grid untouched.
 */
#include "framework/TesGridLayouts.h"

#include "framework/TesSettings.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/WaitCursor.h"

#include <exception>

void LoadSaveGridLayout(TGridTableView& AView, const QString& ASection, int AAction)
{
    if (!Settings)
        return;
    const TWaitCursor wait;
    try {
        switch (AAction) {
        case 0:
            SaveGridLayout(AView, Settings->IniGridUserSettings, ASection);
            break;
        case 1:
            // The default is taken from the grid as it was built, before the user's layout
            // replaces it.
            SaveGridLayout(AView, Settings->IniGridUserSettingsDefault, ASection);
            RestoreGridLayout(AView, Settings->IniGridUserSettings, ASection);
            break;
        case 2:
            RestoreGridLayout(AView, Settings->IniGridUserSettingsDefault, ASection);
            break;
        default:
            break;
        }
    } catch (const std::exception&) { }
}
