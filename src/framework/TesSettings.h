#pragma once

#include <QString>
#include <QStringList>

// Every program-wide setting and path. One object, reached through the global
// Settings: main creates it before anything else and frees it after the main
// window is gone; tests create their own. The user-interface thread writes it;
// MngUserSettings loads, saves and resets the stored part (General.ini, section
// Main). Worker threads only read values that do not change while they run.
// Starts with empty texts, false and 0, and PageSize 1000.
class TSettings
{
public:
    bool IsDebugged = false;
    // Records per page of the Collection window; never stored.
    int PageSize = 1000;
    QString IniGeneralUserSettings;
    QString IniGridUserSettings;
    QString IniGridUserSettingsDefault;
    QString IniDatabaseUserSettings;
    QString IniExportTXTUserSettings;
    QString IniExportHTMLUserSettings;
    // Folders end with "/".
    QString ApplicationPath;
    QString UserStuffPath;
    QString UserReporsPath;
    QString UserExportsPath;
    QString OSVersion;
    QString ApplicationID;
    QString AppVersion;
    QString AppGroup;
    QString AppVersionShow;
    QString ApplicationLanguage;
    QString NimboLanguage;
    QString Currency;
    bool FirstRun = false;
    // Colour of the scheme (1 blue, 2 silver, 3 black); the name combines it with the ribbon style.
    int ColorScheme = 0;
    QString ColorSchemeName;
    // 1 the 2007 ribbon, 2 the 2010 ribbon.
    int RibbonStyle = 0;
    QString RibbonStyleName;
    // 1 daily, 2 weekly, 3 monthly, 4 never.
    int CheckUpdate = 0;
    QString LastCheckUpdate;
    bool SortName = false;
    bool SortSeries = false;
    bool SortCatalogNoAsInteger = false;
    QStringList SortOmitWord;
    QString DatabaseFolder;
    QString BackupFolder;
    bool StartHomeModule = false;
    // Navigation group opened at start: 0 Home, 1 Collection, 2 Statistics.
    int StartModule = 0;
    bool ConformationDelete = false;
    bool ConformationCloseApplication = false;
    bool ConformationEditingOneByOne = false;
    bool MainDataStatusEdit = false;
    bool MainDataSetDblClickTableEdit = false;
    bool AppPositionMaximized = false;
    int AppPositionLeft = 0;
    int AppPositionTop = 0;
    int AppPositionHeight = 0;
    int AppPositionWidth = 0;
    int PictureDialogPositionLeft = 0;
    int PictureDialogPositionTop = 0;
    int PictureDialogPositionHeight = 0;
    int PictureDialogPositionWidth = 0;

    // The picture viewer reaches the same four values under these names too.
    int& PictureDialogDoublePositionLeft() { return PictureDialogPositionLeft; }
    int& PictureDialogDoublePositionTop() { return PictureDialogPositionTop; }
    int& PictureDialogDoublePositionHeight() { return PictureDialogPositionHeight; }
    int& PictureDialogDoublePositionWidth() { return PictureDialogPositionWidth; }
};

extern TSettings* Settings;

// Ranges and defaults of the stored choices; a value read outside its range falls back.
namespace TesSettingsRange {
constexpr int ColorSchemeFirst = 1; // blue
constexpr int ColorSchemeLast = 3; // black
constexpr int ColorSchemeDefault = 1;
constexpr int RibbonStyle2007 = 1;
constexpr int RibbonStyle2010 = 2;
constexpr int RibbonStyleDefault = RibbonStyle2010;
constexpr int CheckUpdateFirst = 1;
constexpr int CheckUpdateLast = 4;
constexpr int StartModuleFirst = 0; // Home
constexpr int StartModuleLast = 2; // Statistics
} // namespace TesSettingsRange

// The skin name of a ribbon style and colour: "Office2007Blue" ... "Office2010Black".
// Values out of range count as their defaults.
QString ColorSchemeNameOf(int ARibbonStyle, int AColorScheme);
// "2007" or "2010".
QString RibbonStyleNameOf(int ARibbonStyle);

// The leading words dropped from names and series for their sort texts, as one text.
QString DefaultSortOmitWords();

// Splits a stored word list: ";" and blanks separate words, a word in double quotes
// may hold blanks and ";" (a doubled quote inside stands for one quote). Empty words
// are dropped.
QStringList ParseSortOmitWords(const QString& AText);
// The inverse: words joined by ";", quoted where a word holds a blank, ";" or a quote.
QString JoinSortOmitWords(const QStringList& AWords);
