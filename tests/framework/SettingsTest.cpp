/*
 * Tests how MngUserSettings with gaLoad, gaSave or gaDefault moves values between the global
 * Settings object and the [Main] section of General.ini. A host interface supplies what only the
 * main window knows. Each fixture test points HOME at a temporary folder and creates a fresh
 * Settings, so files made by one test never reach another. The omit-word parser and joiner, and
 * the folder helpers for an unusable home or relative paths, are checked on their own.
 */
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands in for the main window.
class TestHost : public IUserSettingsHost
{
public:
    // Each answer comes from a plain field the test sets, so a save picks up whatever the main
    // window would show.
    bool IsMainWindowMaximized() const override { return Maximized; }
    QRect MainWindowPlacement() const override { return Placement; }
    int ActiveNavigationGroupIndex() const override { return ActiveGroup; }
    QString OpenDatabaseFolder() const override { return DatabaseFolder; }
    // Counting the calls lets tests check which actions apply the skin: only a successful save
    // does.
    void ApplySkin() override { ++SkinApplied; }

    bool Maximized = false;
    QRect Placement;
    int ActiveGroup = 0;
    // Load and defaults take the database and backup folders from here when the file stores none.
    QString DatabaseFolder = QStringLiteral("/srv/stamps/");
    int SkinApplied = 0;
};

// Every test gets its own home folder and a fresh Settings object.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FHome.isValid());
        // The old HOME is kept so TearDown can restore it for later tests.
        FOldHome = qgetenv("HOME");
        // The documents and user folders follow HOME, so every settings file lands in the
        // temporary folder.
        qputenv("HOME", QFile::encodeName(FHome.path()));
        // Settings is the global the code under test uses; it is replaced for each test and
        // deleted in TearDown.
        Settings = new TSettings;
    }

    void TearDown() override
    {
        delete Settings;
        Settings = nullptr;
        qputenv("HOME", FOldHome);
    }

    // The paths kept in Settings end with a separator, so this one does too for direct comparison.
    QString UserFolder() const { return FHome.path() + QStringLiteral("/Documents/Velora/"); }
    QString GeneralIni() const { return UserFolder() + QStringLiteral("General.ini"); }

    void WriteGeneralIni(const QByteArray& AText)
    {
        // The user folder may not exist before a load has made it, so it is created first.
        ASSERT_TRUE(QDir().mkpath(UserFolder()));
        QFile file(GeneralIni());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AText);
    }

    QByteArray ReadGeneralIni() const
    {
        QFile file(GeneralIni());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString Stored(const char* AKey) const
    {
        return TIniFile(GeneralIni()).ReadString(QStringLiteral("Main"), QLatin1String(AKey), QStringLiteral("<none>"));
    }

    QTemporaryDir FHome;
    QByteArray FOldHome;
    TestHost FHost;
};

TEST_F(SettingsTest, FirstLoadWithoutGeneralIniGivesTheDefaults)
{
    // A load with no General.ini leaves the defaults and creates the Reports and Exports folders.
    MngUserSettings(gaLoad, FHost);
    const TSettings& s = *Settings;

    EXPECT_EQ(s.UserStuffPath, UserFolder());
    EXPECT_EQ(s.UserReporsPath, UserFolder() + QStringLiteral("Reports/"));
    EXPECT_EQ(s.UserExportsPath, UserFolder() + QStringLiteral("Exports/"));
    EXPECT_TRUE(QFileInfo(s.UserReporsPath).isDir());
    EXPECT_TRUE(QFileInfo(s.UserExportsPath).isDir());
    EXPECT_EQ(s.IniGeneralUserSettings, GeneralIni());
    EXPECT_EQ(s.IniGridUserSettings, UserFolder() + QStringLiteral("GridCustom.ini"));
    EXPECT_EQ(s.IniGridUserSettingsDefault, UserFolder() + QStringLiteral("GridDefault.ini"));
    EXPECT_EQ(s.IniExportTXTUserSettings, UserFolder() + QStringLiteral("ExportTXT.ini"));
    EXPECT_EQ(s.IniExportHTMLUserSettings, UserFolder() + QStringLiteral("ExportHTML.ini"));
    EXPECT_TRUE(s.IniDatabaseUserSettings.isEmpty()); // the database list sets its own path

    EXPECT_EQ(s.ApplicationLanguage, QStringLiteral("en"));
    EXPECT_EQ(s.NimboLanguage, QStringLiteral("en"));
    EXPECT_EQ(s.Currency, QStringLiteral("$"));
    EXPECT_TRUE(s.FirstRun);
    EXPECT_EQ(s.ColorScheme, 1);
    EXPECT_EQ(s.ColorSchemeName, QStringLiteral("Office2010Blue"));
    EXPECT_EQ(s.RibbonStyle, 2);
    EXPECT_EQ(s.RibbonStyleName, QStringLiteral("2010"));
    EXPECT_EQ(s.CheckUpdate, 1);
    EXPECT_TRUE(s.LastCheckUpdate.isEmpty());
    EXPECT_FALSE(s.SortName);
    EXPECT_FALSE(s.SortSeries);
    EXPECT_TRUE(s.SortCatalogNoAsInteger);
    // The default omit list is the parsed form of DefaultSortOmitWords.
    EXPECT_EQ(s.SortOmitWord, ParseSortOmitWords(DefaultSortOmitWords()));
    // Without stored folders, both follow the database folder the host reports.
    EXPECT_EQ(s.DatabaseFolder, FHost.DatabaseFolder);
    EXPECT_EQ(s.BackupFolder, FHost.DatabaseFolder);
    EXPECT_TRUE(s.StartHomeModule);
    EXPECT_EQ(s.StartModule, 0);
    EXPECT_TRUE(s.ConformationDelete);
    EXPECT_FALSE(s.ConformationCloseApplication);
    EXPECT_TRUE(s.ConformationEditingOneByOne);
    EXPECT_TRUE(s.MainDataStatusEdit);
    EXPECT_TRUE(s.MainDataSetDblClickTableEdit);
    EXPECT_FALSE(s.AppPositionMaximized);
    EXPECT_EQ(s.AppPositionWidth, 0);
    EXPECT_EQ(s.PageSize, 1000);

    // Loading writes nothing.
    EXPECT_FALSE(QFile::exists(GeneralIni()));
    // A load never applies the skin.
    EXPECT_EQ(FHost.SkinApplied, 0);
}

TEST_F(SettingsTest, SaveThenLoadGivesBackEveryStoredValue)
{
    MngUserSettings(gaLoad, FHost);
    TSettings& s = *Settings;
    s.ApplicationLanguage = QStringLiteral("de");
    s.NimboLanguage = QStringLiteral("fr");
    // The currency holds a semicolon, comma, quotes and a non-ASCII sign, so the round trip covers
    // separators and escaping.
    s.Currency = QStringLiteral("EUR;€, \"net\"");
    s.ColorScheme = 3;
    s.RibbonStyle = 1;
    // The names are built from the indexes; scheme 3 with ribbon 1 reads back as Office2007Black.
    s.ColorSchemeName = ColorSchemeNameOf(1, 3);
    s.RibbonStyleName = RibbonStyleNameOf(1);
    s.CheckUpdate = 3;
    s.SortName = true;
    s.SortSeries = true;
    s.SortCatalogNoAsInteger = false;
    // Words holding a blank or a quote must survive joining and parsing.
    s.SortOmitWord = QStringList { QStringLiteral("the"), QStringLiteral("de la"), QStringLiteral("o\"k") };
    s.DatabaseFolder = QStringLiteral("/data/my stamps/");
    s.BackupFolder = QStringLiteral("/backup/");
    s.StartHomeModule = false;
    s.ConformationDelete = false;
    s.ConformationCloseApplication = true;
    s.ConformationEditingOneByOne = false;
    s.MainDataStatusEdit = false;
    s.MainDataSetDblClickTableEdit = false;
    s.PictureDialogPositionLeft = 11;
    s.PictureDialogPositionTop = 12;
    s.PictureDialogPositionHeight = 13;
    s.PictureDialogPositionWidth = 14;
    // What the main window shows at the moment of saving.
    FHost.Maximized = true;
    // The main window's placement is taken from the host when saving, not from Settings, and comes
    // back in the AppPosition fields.
    FHost.Placement = QRect(-8, -8, 1936, 1056);
    // The active navigation group is saved and comes back as StartModule.
    FHost.ActiveGroup = 2;

    MngUserSettings(gaSave, FHost);
    // A successful save applies the skin exactly once.
    EXPECT_EQ(FHost.SkinApplied, 1);

    // A copy is kept because the original Settings is deleted before reloading.
    const TSettings saved = s;
    delete Settings;
    Settings = new TSettings;
    MngUserSettings(gaLoad, FHost);
    const TSettings& l = *Settings;
    EXPECT_EQ(l.ApplicationLanguage, saved.ApplicationLanguage);
    EXPECT_EQ(l.NimboLanguage, saved.NimboLanguage);
    EXPECT_EQ(l.Currency, saved.Currency);
    EXPECT_EQ(l.ColorScheme, 3);
    EXPECT_EQ(l.ColorSchemeName, QStringLiteral("Office2007Black"));
    EXPECT_EQ(l.RibbonStyle, 1);
    EXPECT_EQ(l.RibbonStyleName, QStringLiteral("2007"));
    EXPECT_EQ(l.CheckUpdate, 3);
    EXPECT_TRUE(l.SortName);
    EXPECT_TRUE(l.SortSeries);
    EXPECT_FALSE(l.SortCatalogNoAsInteger);
    EXPECT_EQ(l.SortOmitWord, saved.SortOmitWord);
    EXPECT_EQ(l.DatabaseFolder, saved.DatabaseFolder);
    EXPECT_EQ(l.BackupFolder, saved.BackupFolder);
    EXPECT_FALSE(l.StartHomeModule);
    // StartModule is the host's active group 2, not a field set above.
    EXPECT_EQ(l.StartModule, 2);
    EXPECT_FALSE(l.ConformationDelete);
    EXPECT_TRUE(l.ConformationCloseApplication);
    EXPECT_FALSE(l.ConformationEditingOneByOne);
    EXPECT_FALSE(l.MainDataStatusEdit);
    EXPECT_FALSE(l.MainDataSetDblClickTableEdit);
    EXPECT_TRUE(l.AppPositionMaximized);
    EXPECT_EQ(l.AppPositionLeft, -8);
    EXPECT_EQ(l.AppPositionTop, -8);
    EXPECT_EQ(l.AppPositionWidth, 1936);
    EXPECT_EQ(l.AppPositionHeight, 1056);
    EXPECT_EQ(l.PictureDialogPositionLeft, 11);
    EXPECT_EQ(l.PictureDialogPositionTop, 12);
    EXPECT_EQ(l.PictureDialogPositionHeight, 13);
    EXPECT_EQ(l.PictureDialogPositionWidth, 14);
    // Saved once, the welcome dialog is not shown again.
    EXPECT_FALSE(l.FirstRun);
}

// A save touches only its own keys: the update check's date, the sections of the
// other windows and keys it does not know stay as they were.
TEST_F(SettingsTest, SaveKeepsWhatItDoesNotOwn)
{
    WriteGeneralIni("[Collection]\n"
                    "ViewStyle=3\n"
                    "\n"
                    "[Main]\n"
                    "FIRTS_RUN=1\n"
                    "CHECK_UPDATE_LAST=02.01.2026\n"
                    "SOMETHING_NEWER=kept\n");
    MngUserSettings(gaLoad, FHost);
    ASSERT_TRUE(Settings->FirstRun);
    Settings->LastCheckUpdate = QStringLiteral("31.12.1999"); // never written by a save
    MngUserSettings(gaSave, FHost);

    // Saving turns the first-run flag off under the file's own key spelling, FIRTS_RUN.
    EXPECT_EQ(Stored("FIRTS_RUN"), QStringLiteral("0"));
    // The stored last-check date survives even though LastCheckUpdate was changed in memory.
    EXPECT_EQ(Stored("CHECK_UPDATE_LAST"), QStringLiteral("02.01.2026"));
    EXPECT_EQ(Stored("SOMETHING_NEWER"), QStringLiteral("kept"));
    // The layout stays: [Collection] keeps its place before [Main], and FIRTS_RUN stays the first
    // key of [Main].
    EXPECT_TRUE(ReadGeneralIni().startsWith("[Collection]\nViewStyle=3\n\n[Main]\nFIRTS_RUN=0\n"));
    // The file's spellings of the keys.
    EXPECT_EQ(Stored("CONFORMATION_EDITING_ONE_BY_ONE"), QStringLiteral("1"));
    EXPECT_EQ(Stored("MAIN_DATASET_DBLCLICK_TABLE_EDIT"), QStringLiteral("1"));
    // The default omit words are written as the same text DefaultSortOmitWords gives.
    EXPECT_EQ(Stored("SORT_OMIT_WORDS"), DefaultSortOmitWords());
}

// The defaults button resets in memory only; the window position, FirstRun, the date
// of the last update check and the schedule kept in the file stay.
TEST_F(SettingsTest, DefaultsKeepPositionFirstRunAndStoredUpdateSchedule)
{
    const QByteArray file = "[Main]\n"
                            "FIRTS_RUN=0\n"
                            "CURRENCY=CHF\n"
                            "COLOR_SCHEME=2\n"
                            "RIBBON_STYLE=1\n"
                            "CHECK_UPDATE=3\n"
                            "CHECK_UPDATE_LAST=05.05.2026\n"
                            "SORT_CATALOG=0\n"
                            "SORT_OMIT_WORDS=der;die\n"
                            "START_HOME=0\n"
                            "START_MODULE=1\n"
                            "DATABASE_FOLDER=/old/\n"
                            "CONFORMATION_CLOSE_APPLICATION=1\n"
                            "APP_POSITION_LEFT=40\n"
                            "APP_POSITION_TOP=30\n"
                            "APP_POSITION_WIDTH=1200\n"
                            "APP_POSITION_HEIGHT=700\n"
                            "PIC_DLG_POSITION_LEFT=5\n";
    WriteGeneralIni(file);
    MngUserSettings(gaLoad, FHost);
    Settings->CheckUpdate = 4; // changed in the settings window, not saved
    // Defaults take the folders from what the host shows now, not from the file.
    FHost.DatabaseFolder = QStringLiteral("/now/open/");

    // Resetting touches only memory; after it the file is byte for byte what was written.
    MngUserSettings(gaDefault, FHost);
    const TSettings& s = *Settings;
    EXPECT_EQ(s.Currency, QStringLiteral("$"));
    EXPECT_EQ(s.ColorScheme, 1);
    EXPECT_EQ(s.RibbonStyle, 2);
    EXPECT_EQ(s.ColorSchemeName, QStringLiteral("Office2010Blue"));
    EXPECT_EQ(s.RibbonStyleName, QStringLiteral("2010"));
    EXPECT_TRUE(s.SortCatalogNoAsInteger);
    // 42 is the size of the default omit list, as ParsingTable also checks.
    EXPECT_EQ(s.SortOmitWord.size(), 42);
    EXPECT_TRUE(s.StartHomeModule);
    EXPECT_EQ(s.StartModule, 0);
    EXPECT_FALSE(s.ConformationCloseApplication);
    EXPECT_EQ(s.DatabaseFolder, QStringLiteral("/now/open/"));
    EXPECT_EQ(s.BackupFolder, QStringLiteral("/now/open/"));
    // The picture dialog's position is reset, unlike the main window's.
    EXPECT_EQ(s.PictureDialogPositionLeft, 0);

    // CheckUpdate returns to the value stored in the file, 3, dropping the unsaved 4.
    EXPECT_EQ(s.CheckUpdate, 3);
    EXPECT_FALSE(s.FirstRun);
    EXPECT_EQ(s.LastCheckUpdate, QStringLiteral("05.05.2026"));
    EXPECT_EQ(s.AppPositionLeft, 40);
    EXPECT_EQ(s.AppPositionTop, 30);
    EXPECT_EQ(s.AppPositionWidth, 1200);
    EXPECT_EQ(s.AppPositionHeight, 700);

    EXPECT_EQ(ReadGeneralIni(), file);
    // Resetting to defaults never applies the skin.
    EXPECT_EQ(FHost.SkinApplied, 0);
}

TEST_F(SettingsTest, DefaultsWithoutStoredScheduleCheckWeekly)
{
    WriteGeneralIni("[Main]\nCURRENCY=CHF\n");
    MngUserSettings(gaLoad, FHost);
    // With no CHECK_UPDATE key a load gives 1, but resetting gives 2, which the test's name calls
    // weekly.
    ASSERT_EQ(Settings->CheckUpdate, 1);
    MngUserSettings(gaDefault, FHost);
    EXPECT_EQ(Settings->CheckUpdate, 2);
}

// Values out of their range (a hand-edited or damaged file) fall back to their
// defaults, and the scheme names always follow the indexes.
TEST_F(SettingsTest, ValuesOutOfRangeFallBack)
{
    struct TCase
    {
        const char* Lines;
        int StartModule;
        int ColorScheme;
        int RibbonStyle;
        int CheckUpdate;
        const char* ColorSchemeName;
        const char* RibbonStyleName;
    };
    // Accepted ranges, as the cases show: START_MODULE 0 to 2, COLOR_SCHEME 1 to 3, RIBBON_STYLE 1
    // to 2 and CHECK_UPDATE 1 to 4. Values outside these, or not numbers, give 0, 1, 2 and 1.
    // Stored names are ignored, so scheme 2 with ribbon 2 always yields Office2010Silver and 2010.
    const TCase cases[] = {
        { "START_MODULE=2\nCOLOR_SCHEME=3\nRIBBON_STYLE=1\nCHECK_UPDATE=4\n", 2, 3, 1, 4, "Office2007Black", "2007" },
        { "START_MODULE=3\nCOLOR_SCHEME=0\nRIBBON_STYLE=3\nCHECK_UPDATE=0\n", 0, 1, 2, 1, "Office2010Blue", "2010" },
        { "START_MODULE=-1\nCOLOR_SCHEME=4\nRIBBON_STYLE=0\nCHECK_UPDATE=5\n", 0, 1, 2, 1, "Office2010Blue", "2010" },
        { "START_MODULE=x\nCOLOR_SCHEME=\nRIBBON_STYLE=2010\nCHECK_UPDATE=weekly\n", 0, 1, 2, 1, "Office2010Blue",
            "2010" },
        // Names that disagree with the indexes are rebuilt from them.
        { "COLOR_SCHEME=2\nCOLOR_SCHEME_NAME=Office2010Black\nRIBBON_STYLE=2\nRIBBON_STYLE_NAME=2007\n", 0, 2, 2, 1,
            "Office2010Silver", "2010" },
        { "COLOR_SCHEME_NAME=Nonsense\nRIBBON_STYLE_NAME=\n", 0, 1, 2, 1, "Office2010Blue", "2010" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines);
        // Each case overwrites the file, and each load reads it afresh into the same Settings.
        WriteGeneralIni(QByteArray("[Main]\n") + c.Lines);
        MngUserSettings(gaLoad, FHost);
        EXPECT_EQ(Settings->StartModule, c.StartModule);
        EXPECT_EQ(Settings->ColorScheme, c.ColorScheme);
        EXPECT_EQ(Settings->RibbonStyle, c.RibbonStyle);
        EXPECT_EQ(Settings->CheckUpdate, c.CheckUpdate);
        EXPECT_EQ(Settings->ColorSchemeName, QLatin1String(c.ColorSchemeName));
        EXPECT_EQ(Settings->RibbonStyleName, QLatin1String(c.RibbonStyleName));
    }
}

TEST_F(SettingsTest, StoredOmitWordsReplaceTheList)
{
    struct TCase
    {
        const char* Lines;
        int Count;
    };
    const TCase cases[] = {
        { "SORT_OMIT_WORDS=der;die\n", 2 },
        { "SORT_OMIT_WORDS=\n", 0 }, // an empty value is an empty list, not the default one
        { "CURRENCY=$\n", 42 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines);
        // This value is set before each load to check that the stored list replaces it rather than
        // merging with it.
        Settings->SortOmitWord = QStringList { QStringLiteral("before") };
        WriteGeneralIni(QByteArray("[Main]\n") + c.Lines);
        MngUserSettings(gaLoad, FHost);
        // A missing key gives the 42 default words, while an empty value gives none.
        EXPECT_EQ(Settings->SortOmitWord.size(), c.Count);
        EXPECT_FALSE(Settings->SortOmitWord.contains(QStringLiteral("before")));
    }
}

TEST(SettingsOmitWords, ParsingTable)
{
    struct TCase
    {
        const char* Text;
        QStringList Words;
    };
    // Semicolons and blanks both separate words, and quotes group a word that holds either. A
    // doubled quote inside quotes is one quote, and an unclosed quote runs to the end. Empty words
    // are dropped and duplicates are kept.
    const TCase cases[] = {
        { "", {} }, { "   ", {} }, { "the;a", { "the", "a" } },
        { "the a", { "the", "a" } }, // blanks separate words too
        { "  the ;  a  ", { "the", "a" } }, { "\"de la\";el", { "de la", "el" } }, { "\"x;y\" z", { "x;y", "z" } },
        { "\"o\"\"k\"", { "o\"k" } }, { "\"open", { "open" } }, { "a;;b;", { "a", "b" } }, // no empty words
        { "la;la", { "la", "la" } }, // duplicates stay
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseSortOmitWords(QString::fromUtf8(c.Text)), c.Words);
    }

    // The default list begins with "the", ends with "gli" and holds "las" twice, so its duplicates
    // survive parsing.
    const QStringList defaults = ParseSortOmitWords(DefaultSortOmitWords());
    EXPECT_EQ(defaults.size(), 42);
    EXPECT_EQ(defaults.first(), QStringLiteral("the"));
    EXPECT_EQ(defaults.last(), QStringLiteral("gli"));
    EXPECT_EQ(defaults.count(QStringLiteral("las")), 2);
}

TEST(SettingsOmitWords, JoinedWordsParseBackUnchanged)
{
    const QStringList words = { QStringLiteral("the"), QStringLiteral("de la"), QStringLiteral("x;y"),
        QStringLiteral("o\"k"), QStringLiteral("l'"), QStringLiteral("der") };
    const QString joined = JoinSortOmitWords(words);
    // Only words holding a blank, semicolon or quote are quoted, with their quotes doubled; an
    // apostrophe needs no quoting.
    EXPECT_EQ(joined, QStringLiteral("the;\"de la\";\"x;y\";\"o\"\"k\";l';der"));
    EXPECT_EQ(ParseSortOmitWords(joined), words);
    // Joining the parsed defaults gives the default text back, so saving an unchanged list writes
    // the same value.
    EXPECT_EQ(JoinSortOmitWords(ParseSortOmitWords(DefaultSortOmitWords())), DefaultSortOmitWords());
}

// HOME below a plain file: no documents folder can be made there, whoever runs the test.
// Nothing may then be created relative to the current folder, and nothing is loaded,
// saved or reset: the program runs on the values in memory.
TEST_F(SettingsTest, UnusableUserFolderCreatesLoadsAndSavesNothing)
{
    // A plain file in the path makes every folder below it impossible to create.
    QFile blocker(FHome.path() + QStringLiteral("/plain-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("HOME", QFile::encodeName(blocker.fileName() + QStringLiteral("/home")));

    QTemporaryDir workDir;
    const QString oldCurrent = QDir::currentPath();
    // The current folder is moved to an empty temporary one so anything created relative to it
    // would show.
    ASSERT_TRUE(QDir::setCurrent(workDir.path()));

    Settings->Currency = QStringLiteral("in memory");
    // Each action must leave the paths empty and the currency held in memory untouched.
    for (const TUserSettingsAction action : { gaLoad, gaSave, gaDefault }) {
        SCOPED_TRACE(int(action));
        MngUserSettings(action, FHost);
        EXPECT_TRUE(Settings->UserStuffPath.isEmpty());
        EXPECT_TRUE(Settings->UserReporsPath.isEmpty());
        EXPECT_TRUE(Settings->UserExportsPath.isEmpty());
        EXPECT_TRUE(Settings->IniGeneralUserSettings.isEmpty());
        EXPECT_EQ(Settings->Currency, QStringLiteral("in memory"));
    }
    QDir::setCurrent(oldCurrent);

    // Nothing was made in the current folder, hidden entries included.
    EXPECT_TRUE(QDir(workDir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(FHost.SkinApplied, 0);
}

// A save that cannot be written says so instead of passing for a success.
TEST_F(SettingsTest, SaveThatCannotBeWrittenRaises)
{
    // A folder named General.ini makes the file impossible to open for writing.
    ASSERT_TRUE(QDir().mkpath(GeneralIni())); // a folder where the file should be
    // The failed write raises EIniError, and the skin is not applied.
    EXPECT_THROW(MngUserSettings(gaSave, FHost), EIniError);
    EXPECT_EQ(FHost.SkinApplied, 0);
}

TEST_F(SettingsTest, UserFolderFollowsTheDocumentsFolder)
{
    // The documents folder is HOME followed by /Documents.
    EXPECT_EQ(GetMyDocumentsFolder(), FHome.path() + QStringLiteral("/Documents"));
    // ForceUserStuffPath sets UserStuffPath to the Velora folder under it and creates that folder.
    ASSERT_TRUE(ForceUserStuffPath(*Settings));
    EXPECT_EQ(Settings->UserStuffPath, UserFolder());
    EXPECT_TRUE(QFileInfo(UserFolder()).isDir());

    // A folder already chosen is kept.
    Settings->UserStuffPath = QStringLiteral("/somewhere/else/");
    // A path already set is kept, and the call still returns true.
    EXPECT_TRUE(ForceUserStuffPath(*Settings));
    EXPECT_EQ(Settings->UserStuffPath, QStringLiteral("/somewhere/else/"));

    // Relative folders are never made.
    const QString oldCurrent = QDir::currentPath();
    QTemporaryDir workDir;
    ASSERT_TRUE(QDir::setCurrent(workDir.path()));
    // ForceFolder returns an empty string for a relative path and creates nothing.
    EXPECT_TRUE(ForceFolder(QStringLiteral("Reports/")).isEmpty());
    QDir::setCurrent(oldCurrent);
    EXPECT_FALSE(QFileInfo::exists(workDir.path() + QStringLiteral("/Reports")));
}

} // namespace
