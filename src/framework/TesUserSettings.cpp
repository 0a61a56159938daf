/*
 * Loads, saves and resets the user's general settings held in the global Settings against
 * General.ini in the user folder, all under section Main. MngUserSettings first rebuilds the user
 * folder and settings file paths through PrepareUserFolders and stops when there is no user
 * folder. It then hands the TIniFile and the IUserSettingsHost to one of three file-local helpers.
 * The host supplies what lives in the main window: its placement, the active navigation group and
 * the open database folder. Load and reset both end in ValidateChoices, so out-of-range indexes
 * fall back to defaults and the scheme and style names are rebuilt from the indexes.
 * LoadSortOmitWords reuses the folder step to read only the sort words.
 */
#include "framework/TesUserSettings.h"

#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "platform/ini/IniFile.h"

namespace {

// Built from the shared key constant, so other windows reading General.ini use the same section
// name.
const QString Main = QLatin1String(TesUserSettingsKeys::MainSection);

// Both bounds are inclusive: InRange(3, 0, 3, 1) gives 3, while InRange(4, 0, 3, 1) and
// InRange(-1, 0, 3, 1) both give 1.
int InRange(int AValue, int AFirst, int ALast, int ADefault)
{
    return AValue >= AFirst && AValue <= ALast ? AValue : ADefault;
}

// The colour scheme and ribbon style names always follow their indexes, so the skin
// applied and the choice shown in the settings window cannot disagree.
void ValidateChoices(TSettings& S)
{
    using namespace TesSettingsRange;
    S.ColorScheme = InRange(S.ColorScheme, ColorSchemeFirst, ColorSchemeLast, ColorSchemeDefault);
    S.RibbonStyle = InRange(S.RibbonStyle, RibbonStyle2007, RibbonStyle2010, RibbonStyleDefault);
    // The names are derived only after both indexes are validated, so a name stored in the file
    // never survives a load or a reset.
    S.ColorSchemeName = ColorSchemeNameOf(S.RibbonStyle, S.ColorScheme);
    S.RibbonStyleName = RibbonStyleNameOf(S.RibbonStyle);
    // An out-of-range start module falls back to the first module rather than to a separate
    // default.
    S.StartModule = InRange(S.StartModule, StartModuleFirst, StartModuleLast, StartModuleFirst);
}

// The schedule kept in the file; the defaults button keeps it too.
int StoredCheckUpdate(const TIniFile& AIni, int ADefault)
{
    using namespace TesSettingsRange;
    // ADefault covers both a missing key and a stored value outside
    // CheckUpdateFirst..CheckUpdateLast, so callers get an in-range schedule either way.
    return InRange(
        AIni.ReadInteger(Main, QStringLiteral("CHECK_UPDATE"), ADefault), CheckUpdateFirst, CheckUpdateLast, ADefault);
}

QStringList StoredSortOmitWords(const TIniFile& AIni)
{
    // A missing key yields the parsed default words, which is the same list a reset produces.
    return ParseSortOmitWords(AIni.ReadString(Main, QStringLiteral("SORT_OMIT_WORDS"), DefaultSortOmitWords()));
}

void LoadUserSettings(TSettings& S, const TIniFile& AIni, const IUserSettingsHost& AHost)
{
    using namespace TesSettingsRange;
    // Asked once and used as the fallback for both the database and backup folders; when no
    // database is open it is empty, and so are those folders.
    const QString databaseFolder = AHost.OpenDatabaseFolder();
    S.ApplicationLanguage = AIni.ReadString(Main, QStringLiteral("APPLICATION_LANGUAGE"), QStringLiteral("en"));
    S.NimboLanguage = AIni.ReadString(Main, QStringLiteral("APPLICATION_NIMBO"), QStringLiteral("en"));
    // The key must match the one SaveUserSettings writes; a file without it reads as a first run.
    S.FirstRun = AIni.ReadBool(Main, QStringLiteral("FIRTS_RUN"), true);
    S.Currency = AIni.ReadString(Main, QStringLiteral("CURRENCY"), QStringLiteral("$"));
    S.ColorScheme = AIni.ReadInteger(Main, QStringLiteral("COLOR_SCHEME"), ColorSchemeDefault);
    // The stored names read here are replaced by ValidateChoices at the end of the load.
    S.ColorSchemeName = AIni.ReadString(Main, QStringLiteral("COLOR_SCHEME_NAME"), QStringLiteral("Office2010Blue"));
    S.RibbonStyle = AIni.ReadInteger(Main, QStringLiteral("RIBBON_STYLE"), RibbonStyleDefault);
    S.RibbonStyleName = AIni.ReadString(Main, QStringLiteral("RIBBON_STYLE_NAME"), QStringLiteral("2010"));
    S.CheckUpdate = StoredCheckUpdate(AIni, 1);
    // The key comes from the shared constant because the update check writes it; a missing key
    // gives an empty text.
    S.LastCheckUpdate = AIni.ReadString(Main, QLatin1String(TesUserSettingsKeys::CheckUpdateLast), QString());
    S.SortName = AIni.ReadBool(Main, QStringLiteral("SORT_NAME"), false);
    S.SortSeries = AIni.ReadBool(Main, QStringLiteral("SORT_SERIES"), false);
    S.SortCatalogNoAsInteger = AIni.ReadBool(Main, QStringLiteral("SORT_CATALOG"), true);
    S.SortOmitWord = StoredSortOmitWords(AIni);
    S.DatabaseFolder = AIni.ReadString(Main, QStringLiteral("DATABASE_FOLDER"), databaseFolder);
    S.BackupFolder = AIni.ReadString(Main, QStringLiteral("BACKUP_FOLDER"), databaseFolder);
    S.StartHomeModule = AIni.ReadBool(Main, QStringLiteral("START_HOME"), true);
    // On save this key is written from the host's active navigation group, not from S.StartModule.
    S.StartModule = AIni.ReadInteger(Main, QStringLiteral("START_MODULE"), StartModuleFirst);
    S.ConformationDelete = AIni.ReadBool(Main, QStringLiteral("CONFORMATION_DELETE"), true);
    S.ConformationCloseApplication = AIni.ReadBool(Main, QStringLiteral("CONFORMATION_CLOSE_APPLICATION"), false);
    S.ConformationEditingOneByOne = AIni.ReadBool(Main, QStringLiteral("CONFORMATION_EDITING_ONE_BY_ONE"), true);
    S.MainDataStatusEdit = AIni.ReadBool(Main, QStringLiteral("MAIN_DATASET_STATUS_EDIT"), true);
    S.MainDataSetDblClickTableEdit = AIni.ReadBool(Main, QStringLiteral("MAIN_DATASET_DBLCLICK_TABLE_EDIT"), true);
    S.AppPositionMaximized = AIni.ReadBool(Main, QStringLiteral("APP_POSITION_MAXIMIZED"), false);
    // Window positions are taken as stored, without a range check; a missing key gives 0.
    S.AppPositionLeft = AIni.ReadInteger(Main, QStringLiteral("APP_POSITION_LEFT"), 0);
    S.AppPositionTop = AIni.ReadInteger(Main, QStringLiteral("APP_POSITION_TOP"), 0);
    S.AppPositionHeight = AIni.ReadInteger(Main, QStringLiteral("APP_POSITION_HEIGHT"), 0);
    S.AppPositionWidth = AIni.ReadInteger(Main, QStringLiteral("APP_POSITION_WIDTH"), 0);
    S.PictureDialogPositionLeft = AIni.ReadInteger(Main, QStringLiteral("PIC_DLG_POSITION_LEFT"), 0);
    S.PictureDialogPositionTop = AIni.ReadInteger(Main, QStringLiteral("PIC_DLG_POSITION_TOP"), 0);
    S.PictureDialogPositionHeight = AIni.ReadInteger(Main, QStringLiteral("PIC_DLG_POSITION_HEIGHT"), 0);
    S.PictureDialogPositionWidth = AIni.ReadInteger(Main, QStringLiteral("PIC_DLG_POSITION_WIDTH"), 0);
    // Runs last, so every index read above is clamped before the names are derived from it.
    ValidateChoices(S);
}

// One batch: the file gets all of the keys or, when it cannot be written, none.
// CHECK_UPDATE_LAST belongs to the update check and is left as it is.
void SaveUserSettings(const TSettings& S, TIniFile& AIni, const IUserSettingsHost& AHost)
{
    // Fetched once before the batch, so the four position keys all come from the same rectangle.
    const QRect placement = AHost.MainWindowPlacement();
    AIni.BeginUpdate();
    AIni.WriteString(Main, QStringLiteral("APPLICATION_LANGUAGE"), S.ApplicationLanguage);
    AIni.WriteString(Main, QStringLiteral("APPLICATION_NIMBO"), S.NimboLanguage);
    // The welcome dialog is shown once: any run that got as far as saving has shown it.
    AIni.WriteBool(Main, QStringLiteral("FIRTS_RUN"), false);
    AIni.WriteString(Main, QStringLiteral("CURRENCY"), S.Currency);
    AIni.WriteInteger(Main, QStringLiteral("COLOR_SCHEME"), S.ColorScheme);
    AIni.WriteString(Main, QStringLiteral("COLOR_SCHEME_NAME"), S.ColorSchemeName);
    AIni.WriteInteger(Main, QStringLiteral("RIBBON_STYLE"), S.RibbonStyle);
    AIni.WriteString(Main, QStringLiteral("RIBBON_STYLE_NAME"), S.RibbonStyleName);
    AIni.WriteInteger(Main, QStringLiteral("CHECK_UPDATE"), S.CheckUpdate);
    AIni.WriteBool(Main, QStringLiteral("SORT_NAME"), S.SortName);
    AIni.WriteBool(Main, QStringLiteral("SORT_SERIES"), S.SortSeries);
    AIni.WriteBool(Main, QStringLiteral("SORT_CATALOG"), S.SortCatalogNoAsInteger);
    // Joined into one text that ParseSortOmitWords splits back apart on load.
    AIni.WriteString(Main, QStringLiteral("SORT_OMIT_WORDS"), JoinSortOmitWords(S.SortOmitWord));
    AIni.WriteString(Main, QStringLiteral("DATABASE_FOLDER"), S.DatabaseFolder);
    AIni.WriteString(Main, QStringLiteral("BACKUP_FOLDER"), S.BackupFolder);
    AIni.WriteBool(Main, QStringLiteral("START_HOME"), S.StartHomeModule);
    // The group that is open at save becomes the start module of the next run.
    AIni.WriteInteger(Main, QStringLiteral("START_MODULE"), AHost.ActiveNavigationGroupIndex());
    AIni.WriteBool(Main, QStringLiteral("CONFORMATION_DELETE"), S.ConformationDelete);
    AIni.WriteBool(Main, QStringLiteral("CONFORMATION_CLOSE_APPLICATION"), S.ConformationCloseApplication);
    AIni.WriteBool(Main, QStringLiteral("CONFORMATION_EDITING_ONE_BY_ONE"), S.ConformationEditingOneByOne);
    AIni.WriteBool(Main, QStringLiteral("MAIN_DATASET_STATUS_EDIT"), S.MainDataStatusEdit);
    AIni.WriteBool(Main, QStringLiteral("MAIN_DATASET_DBLCLICK_TABLE_EDIT"), S.MainDataSetDblClickTableEdit);
    // The maximized state and the placement come from the live window, so S.AppPosition* values
    // are never written back as they stand.
    AIni.WriteBool(Main, QStringLiteral("APP_POSITION_MAXIMIZED"), AHost.IsMainWindowMaximized());
    AIni.WriteInteger(Main, QStringLiteral("APP_POSITION_LEFT"), placement.left());
    AIni.WriteInteger(Main, QStringLiteral("APP_POSITION_TOP"), placement.top());
    AIni.WriteInteger(Main, QStringLiteral("APP_POSITION_HEIGHT"), placement.height());
    AIni.WriteInteger(Main, QStringLiteral("APP_POSITION_WIDTH"), placement.width());
    AIni.WriteInteger(Main, QStringLiteral("PIC_DLG_POSITION_LEFT"), S.PictureDialogPositionLeft);
    AIni.WriteInteger(Main, QStringLiteral("PIC_DLG_POSITION_TOP"), S.PictureDialogPositionTop);
    AIni.WriteInteger(Main, QStringLiteral("PIC_DLG_POSITION_HEIGHT"), S.PictureDialogPositionHeight);
    AIni.WriteInteger(Main, QStringLiteral("PIC_DLG_POSITION_WIDTH"), S.PictureDialogPositionWidth);
    AIni.EndUpdate();
}

// In memory only. FirstRun, LastCheckUpdate and the window position keep their values;
// the update schedule is the one stored in the file.
void ResetUserSettings(TSettings& S, const TIniFile& AIni, const IUserSettingsHost& AHost)
{
    using namespace TesSettingsRange;
    // The same fallback as on load, so a reset with no open database gives empty database and
    // backup folders.
    const QString databaseFolder = AHost.OpenDatabaseFolder();
    S.ApplicationLanguage = QStringLiteral("en");
    S.NimboLanguage = QStringLiteral("en");
    S.Currency = QStringLiteral("$");
    S.ColorScheme = ColorSchemeDefault;
    S.RibbonStyle = RibbonStyleDefault;
    // The schedule stays as stored in the file; 2 is used only when that value is missing or out
    // of range.
    S.CheckUpdate = StoredCheckUpdate(AIni, 2);
    S.SortName = false;
    S.SortSeries = false;
    S.SortCatalogNoAsInteger = true;
    S.SortOmitWord = ParseSortOmitWords(DefaultSortOmitWords());
    S.DatabaseFolder = databaseFolder;
    S.BackupFolder = databaseFolder;
    S.StartHomeModule = true;
    S.StartModule = StartModuleFirst;
    S.ConformationDelete = true;
    S.ConformationCloseApplication = false;
    S.ConformationEditingOneByOne = true;
    S.MainDataStatusEdit = true;
    S.MainDataSetDblClickTableEdit = true;
    // Only the picture dialog's placement goes back to zeros; the AppPosition fields are not
    // touched.
    S.PictureDialogPositionLeft = 0;
    S.PictureDialogPositionTop = 0;
    S.PictureDialogPositionHeight = 0;
    S.PictureDialogPositionWidth = 0;
    // The reset sets no names itself, so this call is what makes the names match the default
    // indexes.
    ValidateChoices(S);
}

} // namespace

bool PrepareUserFolders(TSettings& S)
{
    // Without a user folder the report and export folders stay empty: nothing is
    // ever created relative to the current folder.
    const bool hasUserFolder = ForceUserStuffPath(S);
    // The delimiter is added before any path is built on the folder, so "Reports/" and the ini
    // file names join onto it correctly.
    S.UserStuffPath = IncludeTrailingPathDelimiter(S.UserStuffPath);
    S.UserReporsPath = hasUserFolder ? ForceFolder(S.UserStuffPath + QStringLiteral("Reports/")) : QString();
    S.UserExportsPath = hasUserFolder ? ForceFolder(S.UserStuffPath + QStringLiteral("Exports/")) : QString();
    // On failure the ini file paths keep whatever values they had before.
    if (!hasUserFolder)
        return false;

    // All five settings files live side by side in the user folder.
    S.IniGeneralUserSettings = S.UserStuffPath + QStringLiteral("General.ini");
    S.IniGridUserSettings = S.UserStuffPath + QStringLiteral("GridCustom.ini");
    S.IniGridUserSettingsDefault = S.UserStuffPath + QStringLiteral("GridDefault.ini");
    S.IniExportTXTUserSettings = S.UserStuffPath + QStringLiteral("ExportTXT.ini");
    S.IniExportHTMLUserSettings = S.UserStuffPath + QStringLiteral("ExportHTML.ini");
    return true;
}

void LoadSortOmitWords(TSettings& ASettings)
{
    // With no user folder the default words are used, so sort texts match those a fresh install
    // produces.
    if (!PrepareUserFolders(ASettings)) {
        ASettings.SortOmitWord = ParseSortOmitWords(DefaultSortOmitWords());
        return;
    }
    // A temporary file object reads one key, without the BeginUpdate batch that a full load uses.
    ASettings.SortOmitWord = StoredSortOmitWords(TIniFile(ASettings.IniGeneralUserSettings));
}

void MngUserSettings(TUserSettingsAction AAction, IUserSettingsHost& AHost)
{
    // The global Settings must exist before any action is run.
    Q_ASSERT(Settings);
    TSettings& S = *Settings;
    // Returns silently: a load leaves Settings as they were, a save writes nothing and the skin is
    // not reapplied.
    if (!PrepareUserFolders(S))
        return;

    TIniFile ini(S.IniGeneralUserSettings);
    switch (AAction) {
    case gaLoad:
        // One read of the file for all the keys; nothing is written.
        ini.BeginUpdate();
        LoadUserSettings(S, ini, AHost);
        ini.EndUpdate();
        break;
    case gaSave:
        // The skin is applied only once the write has succeeded; if the save raises, ApplySkin is
        // not reached.
        SaveUserSettings(S, ini, AHost);
        AHost.ApplySkin();
        break;
    case gaDefault:
        // Nothing is written here; the file is passed only so the stored update schedule can be
        // kept, and a later gaSave persists the reset.
        ResetUserSettings(S, ini, AHost);
        break;
    }
}
