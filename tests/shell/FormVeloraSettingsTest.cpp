/*
 * Drives the settings window end to end against a copied collection database and its General.ini,
 * checking what OK, Apply, Cancel and Restore defaults write to the in-memory TSettings, to the
 * ini file and to the NAME_SORT column of STM_COLLECTION. SetUp opens the copy, points the host at
 * its folder and loads user settings before any window is built, so each window starts from stored
 * values. TSettingsHost stands in for the main window and counts previews, update checks and
 * currency notices, which shows which actions reached it. The helpers read single keys back from
 * the file, insert rows and read their sort text, and work the omitted-word list through its own
 * buttons.
 */
#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "shell/FormVeloraSettingsMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// The settings window on a real collection file and a real General.ini in the test's
// home folder. The main window is played by a small host that records what it is asked.

namespace {

// One object serves both host interfaces, so UserSettingsHost returns itself. The placement
// queries return fixed values and ApplySkin does nothing, so only the public fields change during
// a test.
class TSettingsHost : public IVeloraSettingsHost, public IUserSettingsHost
{
public:
    // Returned by OpenDatabaseFolder; SetUp sets it to the copy's path, which Restore defaults is
    // expected to put in the database folder box.
    QString FDatabaseFolder;
    QStringList FPreviews; // "scheme/style" of each preview
    // Raised once per btnCheckUpdate click that reaches CheckForUpdate.
    int FUpdateChecks = 0;
    // Tests expect 1 after OK with a changed currency, and 0 after Apply followed by Cancel or
    // after OK with the currency untouched.
    int FCurrencyChanges = 0;

    IUserSettingsHost& UserSettingsHost() override { return *this; }
    void PreviewSkin(const QString& AColorSchemeName, const QString& ARibbonStyleName) override
    {
        // The pair is joined into one string so a test compares scheme and style at once, e.g.
        // "Office2010Silver/2010".
        FPreviews.append(AColorSchemeName + QLatin1Char('/') + ARibbonStyleName);
    }
    void CheckForUpdate() override { ++FUpdateChecks; }
    void CurrencyChanged() override { ++FCurrencyChanges; }

    bool IsMainWindowMaximized() const override { return false; }
    QRect MainWindowPlacement() const override { return QRect(10, 20, 800, 600); }
    int ActiveNavigationGroupIndex() const override { return 0; }
    QString OpenDatabaseFolder() const override { return FDatabaseFolder; }
    void ApplySkin() override { }
};

class FormVeloraSettings : public ::testing::Test
{
protected:
    TTestVelora FVelora;
    TSettingsHost FHost;
    // Borrowed from the data module and not owned here; it is null until SetUp has opened the
    // copy.
    TFbConnection* FConnection = nullptr;

    void SetUp() override
    {
        // The copy must be open before its connection and path are read, and settings are loaded
        // last so they come from this copy's ini file.
        FVelora.OpenCopy();
        FConnection = FVelora.DM().ADConnection1;
        FHost.FDatabaseFolder = FVelora.DM().FDatabasePath;
        MngUserSettings(gaLoad, FHost);
    }

    QString Stored(const char* AKey) const
    {
        // A fresh TIniFile on each call sees whatever the window has written so far; "<missing>"
        // lets a test tell a key never written from an empty value.
        return TIniFile(FVelora.Settings().IniGeneralUserSettings)
            .ReadString(QStringLiteral("Main"), QLatin1String(AKey), QStringLiteral("<missing>"));
    }

    int AddRecord(const QString& AName)
    {
        // NAME_SORT starts equal to NAME, so any later difference comes from a rebuild; the row is
        // committed so the window's own work sees it.
        std::unique_ptr<TFbTransaction> transaction = FConnection->StartTransaction();
        // RETURNING ID yields one row with one column, read through Rows.first().first().
        const int id = FConnection
                           ->Select(QStringLiteral("INSERT INTO STM_COLLECTION (NAME, NAME_SORT) VALUES (?, ?) "
                                                   "RETURNING ID"),
                               { AName, AName }, transaction.get())
                           .Rows.first()
                           .first()
                           .toInt();
        transaction->Commit();
        return id;
    }

    QString NameSort(int AId)
    {
        // Reads the row's current sort text by id, after whatever the window has committed.
        return FConnection->SelectValue(QStringLiteral("SELECT NAME_SORT FROM STM_COLLECTION WHERE ID = ?"), { AId })
            .toString();
    }

    static void SetWords(TfrmVeloraSettings& AWindow, const QStringList& AWords)
    {
        // Fills the list directly, bypassing the add button and its trimming and duplicate check.
        AWindow.lsSortOmitWords->clear();
        AWindow.lsSortOmitWords->addItems(AWords);
    }

    static void AddWord(TfrmVeloraSettings& AWindow, const QString& AWord)
    {
        // Typing and clicking runs the same trimming, duplicate check and selection as a user's
        // entry.
        AWindow.dbeSortOmitWords->setText(AWord);
        AWindow.btnSortOmitWordAdd->click();
    }

    static void RemoveWord(TfrmVeloraSettings& AWindow, const QString& AWord)
    {
        const QList<QListWidgetItem*> found = AWindow.lsSortOmitWords->findItems(AWord, Qt::MatchExactly);
        // An ASSERT in a void helper only leaves the helper; the calling test goes on after the
        // failure is recorded.
        ASSERT_FALSE(found.isEmpty());
        // Removal works on the current item, so the word is made current first.
        AWindow.lsSortOmitWords->setCurrentItem(found.first());
        AWindow.btnSortOmitWordRemove->click();
    }
};

} // namespace

TEST_F(FormVeloraSettings, EveryControlIsSavedToGeneralIniAndLoadedBack)
{
    // Ends with a slash, as the stored DATABASE_FOLDER is expected to; the chosen backup folder
    // comes back without one and is stored with "Backups/".
    const QString folder = QDir::homePath() + QStringLiteral("/Elsewhere/");
    {
        // The inner block destroys the window before the ini keys are read.
        TfrmVeloraSettings window(&FHost);
        EXPECT_EQ(window.pcSettings->currentIndex(), 0);
        EXPECT_EQ(window.pcSettings->tabText(0), QStringLiteral("General"));
        // Combos are set by item data, not by row, so the stored number matches the data: 3 here
        // is stored as COLOR_SCHEME "3" with name "Office2007Black".
        window.cbColorSheme->setCurrentIndex(window.cbColorSheme->findData(3));
        window.dbeCurrency->setText(QStringLiteral("EUR"));
        window.cbRibbonStyle->setCurrentIndex(window.cbRibbonStyle->findData(1));
        window.cbCheckUpdate->setCurrentIndex(window.cbCheckUpdate->findData(4));
        window.chkSortName->setChecked(true);
        window.chkSortSeries->setChecked(true);
        SetWords(window, { QStringLiteral("the"), QStringLiteral("der") });
        window.chkSortCatalog->setChecked(false);
        window.dbeDatabaseFolder->setText(folder);
        // Replaces the folder dialog; the start folder offered is the home-based default, not the
        // text typed into the database box a line earlier.
        window.OnChooseFolder = [&folder](const QString& AStart) {
            EXPECT_EQ(AStart, QDir::homePath() + QStringLiteral("/Velora Database/"));
            return folder + QStringLiteral("Backups");
        };
        window.btnBackupFolder->click();
        window.chkConformationDelete->setChecked(false);
        window.chkConformationCloseApplication->setChecked(true);
        window.chkConformationEditingOneByOne->setChecked(false);
        window.chkStartHomeModule->setChecked(false);
        window.chkEnableStatusEdit->setChecked(false);
        window.chkEnableColumnEdit->setChecked(false);
        window.btnOK->click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }

    // Booleans are stored as "1"/"0", each combo as its data plus a name key, and the omitted
    // words in list order joined by ';'.
    const struct
    {
        const char* Key;
        QString Value;
    } stored[] = {
        { "APPLICATION_LANGUAGE", QStringLiteral("en") },
        { "APPLICATION_NIMBO", QStringLiteral("en") },
        { "COLOR_SCHEME", QStringLiteral("3") },
        { "COLOR_SCHEME_NAME", QStringLiteral("Office2007Black") },
        { "CURRENCY", QStringLiteral("EUR") },
        { "RIBBON_STYLE", QStringLiteral("1") },
        { "RIBBON_STYLE_NAME", QStringLiteral("2007") },
        { "CHECK_UPDATE", QStringLiteral("4") },
        { "SORT_NAME", QStringLiteral("1") },
        { "SORT_SERIES", QStringLiteral("1") },
        { "SORT_OMIT_WORDS", QStringLiteral("the;der") },
        { "SORT_CATALOG", QStringLiteral("0") },
        { "DATABASE_FOLDER", folder },
        { "BACKUP_FOLDER", folder + QStringLiteral("Backups/") },
        { "CONFORMATION_DELETE", QStringLiteral("0") },
        { "CONFORMATION_CLOSE_APPLICATION", QStringLiteral("1") },
        { "CONFORMATION_EDITING_ONE_BY_ONE", QStringLiteral("0") },
        { "START_HOME", QStringLiteral("0") },
        { "MAIN_DATASET_STATUS_EDIT", QStringLiteral("0") },
        { "MAIN_DATASET_DBLCLICK_TABLE_EDIT", QStringLiteral("0") },
    };
    for (const auto& s : stored) {
        // Names the failing key in the report, since all keys share one loop.
        SCOPED_TRACE(s.Key);
        EXPECT_EQ(Stored(s.Key), s.Value);
    }
    // The currency moved away from the loaded value, so OK notifies the host exactly once.
    EXPECT_EQ(FHost.FCurrencyChanges, 1);

    // A new run loads the file; the window shows what was stored.
    FVelora.Settings() = TSettings();
    // Settings were just reset to a default TSettings, so anything the new window shows must have
    // come back from the file.
    MngUserSettings(gaLoad, FHost);
    // Cleared so the final check sees only previews caused by building the new window.
    FHost.FPreviews.clear();
    TfrmVeloraSettings window(&FHost);
    EXPECT_EQ(window.cbColorSheme->currentData().toInt(), 3);
    EXPECT_EQ(window.dbeCurrency->text(), QStringLiteral("EUR"));
    EXPECT_EQ(window.cbRibbonStyle->currentData().toInt(), 1);
    EXPECT_EQ(window.cbCheckUpdate->currentData().toInt(), 4);
    EXPECT_TRUE(window.chkSortName->isChecked());
    EXPECT_TRUE(window.chkSortSeries->isChecked());
    EXPECT_EQ(window.OmitWords(), (QStringList { QStringLiteral("the"), QStringLiteral("der") }));
    EXPECT_FALSE(window.chkSortCatalog->isChecked());
    EXPECT_EQ(window.dbeDatabaseFolder->text(), folder);
    EXPECT_EQ(window.dbeBackupFolder->text(), folder + QStringLiteral("Backups/"));
    // The user stuff path is shown from Settings and cannot be edited.
    EXPECT_EQ(window.dbeUserStuffPath->text(), FVelora.Settings().UserStuffPath);
    EXPECT_TRUE(window.dbeUserStuffPath->isReadOnly());
    EXPECT_FALSE(window.chkConformationDelete->isChecked());
    EXPECT_TRUE(window.chkConformationCloseApplication->isChecked());
    EXPECT_FALSE(window.chkConformationEditingOneByOne->isChecked());
    EXPECT_FALSE(window.chkStartHomeModule->isChecked());
    EXPECT_FALSE(window.chkEnableStatusEdit->isChecked());
    EXPECT_FALSE(window.chkEnableColumnEdit->isChecked());
    // Loading the window previews nothing.
    EXPECT_TRUE(FHost.FPreviews.isEmpty());
}

TEST_F(FormVeloraSettings, RestoreDefaultsFillsTheControlsAndCancelLeavesEverythingAsItWas)
{
    TSettings& settings = FVelora.Settings();
    settings.ColorScheme = 3;
    settings.RibbonStyle = 1;
    settings.Currency = QStringLiteral("CHF");
    settings.SortOmitWord = QStringList { QStringLiteral("the") };
    settings.ConformationCloseApplication = true;
    settings.DatabaseFolder = QStringLiteral("/somewhere/");
    // The file holds schedule 3 while memory holds 1; Restore defaults is expected to take the
    // file's value, as the check below shows.
    TIniFile(settings.IniGeneralUserSettings).WriteString(QStringLiteral("Main"), QStringLiteral("CHECK_UPDATE"), "3");
    settings.CheckUpdate = 1;
    // The row's sort text must survive Cancel, proving no rebuild ran.
    const int penny = AddRecord(QStringLiteral("The Penny Black"));
    // The file's bytes are captured before the window opens so the final comparison proves Cancel
    // wrote nothing.
    const QString iniBefore = [&] {
        QFile file(settings.IniGeneralUserSettings);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }();

    TfrmVeloraSettings window(&FHost);
    // Calls the handler itself rather than clicking the button.
    window.btnRestoreDefaultsClick();
    // The defaults: scheme 1, ribbon style 2, currency "$", 42 omitted words, catalogue sorting
    // on, close confirmation off, and the host's database folder.
    EXPECT_EQ(window.cbColorSheme->currentData().toInt(), 1);
    EXPECT_EQ(window.cbRibbonStyle->currentData().toInt(), 2);
    EXPECT_EQ(window.dbeCurrency->text(), QStringLiteral("$"));
    EXPECT_EQ(window.cbCheckUpdate->currentData().toInt(), 3); // the schedule stored in the file
    EXPECT_EQ(window.OmitWords().size(), 42);
    EXPECT_TRUE(window.chkSortCatalog->isChecked());
    EXPECT_FALSE(window.chkConformationCloseApplication->isChecked());
    EXPECT_EQ(window.dbeDatabaseFolder->text(), FVelora.DM().FDatabasePath);
    // Filling the defaults previews the default skin exactly once.
    EXPECT_EQ(FHost.FPreviews, QStringList { QStringLiteral("Office2010Blue/2010") });

    // Nothing was taken yet: Settings, the file and the sort texts are untouched.
    EXPECT_EQ(settings.ColorScheme, 3);
    EXPECT_EQ(settings.Currency, QStringLiteral("CHF"));
    EXPECT_EQ(settings.SortOmitWord, QStringList { QStringLiteral("the") });

    window.btnCancel->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    // Cancel previews the stored skin again (scheme 3, style 1), taking back the defaults preview.
    EXPECT_EQ(FHost.FPreviews.last(), QStringLiteral("Office2007Black/2007"));
    EXPECT_EQ(settings.ColorScheme, 3);
    EXPECT_EQ(settings.RibbonStyle, 1);
    EXPECT_EQ(settings.Currency, QStringLiteral("CHF"));
    EXPECT_EQ(settings.SortOmitWord, QStringList { QStringLiteral("the") });
    EXPECT_EQ(settings.DatabaseFolder, QStringLiteral("/somewhere/"));
    EXPECT_EQ(NameSort(penny), QStringLiteral("The Penny Black"));
    QFile file(settings.IniGeneralUserSettings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte with the text read before the window opened.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), iniBefore);
}

TEST_F(FormVeloraSettings, RestoreDefaultsTakenWithApplyRebuildsTheSortTexts)
{
    TSettings& settings = FVelora.Settings();
    // "xyz" matches no name, so any stripping below comes only from the defaults.
    settings.SortOmitWord = QStringList { QStringLiteral("xyz") };
    const int penny = AddRecord(QStringLiteral("The Penny Black"));
    const int der = AddRecord(QStringLiteral("der Blaue Mauritius"));

    TfrmVeloraSettings window(&FHost);
    window.btnRestoreDefaults->click();
    window.btnApply->click();
    // Settings hold the parsed default list, while the file holds the default text unparsed.
    EXPECT_EQ(settings.SortOmitWord, ParseSortOmitWords(DefaultSortOmitWords()));
    // Leading "The " and lower-case "der " are both dropped from the sort text.
    EXPECT_EQ(NameSort(penny), QStringLiteral("Penny Black"));
    EXPECT_EQ(NameSort(der), QStringLiteral("Blaue Mauritius"));
    EXPECT_EQ(Stored("SORT_OMIT_WORDS"), DefaultSortOmitWords());
}

TEST_F(FormVeloraSettings, AddingAndRemovingAnOmittedWordRebuildsTheSortTexts)
{
    FVelora.Settings().SortOmitWord = QStringList { QStringLiteral("a") };
    const int penny = AddRecord(QStringLiteral("The Penny Black"));
    const int twins = AddRecord(QStringLiteral("the twins"));
    const int theatre = AddRecord(QStringLiteral("Theatre Royal"));
    {
        TfrmVeloraSettings window(&FHost);
        // The padded entry is trimmed to "The" and becomes the current item.
        AddWord(window, QStringLiteral("  The "));
        EXPECT_EQ(window.lsSortOmitWords->currentItem()->text(), QStringLiteral("The"));
        window.btnOK->click();
    }
    // Matching ignores case and the word must stand alone: "the twins" becomes "Twins" with its
    // first letter raised, while "Theatre Royal" keeps its sort text.
    EXPECT_EQ(NameSort(penny), QStringLiteral("Penny Black"));
    EXPECT_EQ(NameSort(twins), QStringLiteral("Twins"));
    EXPECT_EQ(NameSort(theatre), QStringLiteral("Theatre Royal"));
    EXPECT_EQ(Stored("SORT_OMIT_WORDS"), QStringLiteral("a;The"));
    // The currency was not touched, so OK sends no notice.
    EXPECT_EQ(FHost.FCurrencyChanges, 0);

    TfrmVeloraSettings window(&FHost);
    RemoveWord(window, QStringLiteral("The"));
    window.btnApply->click();
    EXPECT_EQ(window.result(), 0); // Apply does not end the window
    // Removing the word and applying brings the full names back as sort texts.
    EXPECT_EQ(NameSort(penny), QStringLiteral("The Penny Black"));
    EXPECT_EQ(NameSort(twins), QStringLiteral("The twins"));
    EXPECT_EQ(Stored("SORT_OMIT_WORDS"), QStringLiteral("a"));

    // Added and removed again before applying: nothing to rebuild, nothing changes.
    AddWord(window, QStringLiteral("the"));
    // The list ends as it began, so Apply has nothing to rebuild and the sort text stays as it
    // was.
    RemoveWord(window, QStringLiteral("the"));
    window.btnApply->click();
    EXPECT_EQ(NameSort(penny), QStringLiteral("The Penny Black"));
}

TEST_F(FormVeloraSettings, AFailedRebuildTakesNeitherTheWordsNorTheOtherSettings)
{
    TSettings& settings = FVelora.Settings();
    settings.SortOmitWord = QStringList { QStringLiteral("a") };
    settings.Currency = QStringLiteral("$");
    const int penny = AddRecord(QStringLiteral("The Penny Black"));
    // The trigger makes every UPDATE on STM_COLLECTION raise an exception whose text is "refused";
    // SET TERM lets the trigger body hold its own semicolons.
    FConnection->ExecuteScript(QStringLiteral("CREATE EXCEPTION TST_REFUSAL 'refused';\n"
                                              "SET TERM ^ ;\n"
                                              "CREATE TRIGGER TST_REFUSE FOR STM_COLLECTION BEFORE UPDATE AS\n"
                                              "BEGIN EXCEPTION TST_REFUSAL; END^\n"
                                              "SET TERM ; ^\n"));

    TfrmVeloraSettings window(&FHost);
    window.dbeCurrency->setText(QStringLiteral("EUR"));
    AddWord(window, QStringLiteral("the"));
    // OK carries a currency change and a new word, and the rebuild the word needs is refused.
    window.btnOK->click();

    // Only "not accepted" is checked: the window must stay open after the failure.
    EXPECT_NE(window.result(), QDialog::Accepted);
    // Exactly one message, an error carrying the database's text.
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("refused")));
    EXPECT_EQ(settings.SortOmitWord, QStringList { QStringLiteral("a") });
    EXPECT_EQ(settings.Currency, QStringLiteral("$"));
    // The key was never written, so the failure held back the whole save, not just the words.
    EXPECT_EQ(Stored("SORT_OMIT_WORDS"), QStringLiteral("<missing>"));
    EXPECT_EQ(NameSort(penny), QStringLiteral("The Penny Black"));
    // The window still holds the user's choices, ready for another try.
    EXPECT_EQ(window.OmitWords(), (QStringList { QStringLiteral("a"), QStringLiteral("the") }));
}

TEST_F(FormVeloraSettings, TheWordBoxAddsOnlyNewWords)
{
    FVelora.Settings().SortOmitWord = QStringList { QStringLiteral("the"), QStringLiteral("a") };
    TfrmVeloraSettings window(&FHost);

    // Cases run in order on one window: empty and blank entries are ignored silently, "THE" and "
    // a " are duplicates once trimmed and compared without case and are reported, and "le" is new
    // and raises the count to 3.
    const struct
    {
        const char* Typed;
        int Count;
        bool Told;
    } cases[] = {
        { "", 2, false },
        { "   ", 2, false },
        { "THE", 2, true },
        { " a ", 2, true },
        { "le", 3, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        TestMessages::Reset();
        AddWord(window, QLatin1String(c.Typed));
        EXPECT_EQ(window.lsSortOmitWords->count(), c.Count);
        EXPECT_EQ(TestMessages::Shown().size(), c.Told ? 1 : 0);
        if (c.Told) {
            EXPECT_EQ(TestMessages::LastText(), QStringLiteral("This word already exists."));
            EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtInformation);
        }
        // After every attempt, ignored, refused or added, the last row is expected to be current.
        EXPECT_EQ(window.lsSortOmitWords->currentRow(), window.lsSortOmitWords->count() - 1);
    }

    // Remove without a selection does nothing.
    window.lsSortOmitWords->clearSelection();
    // Remove acts on the current item, so the current row is cleared as well as the selection.
    window.lsSortOmitWords->setCurrentRow(-1);
    window.btnSortOmitWordRemove->click();
    // The three words left by the table remain.
    EXPECT_EQ(window.lsSortOmitWords->count(), 3);
}

TEST_F(FormVeloraSettings, TheSkinCombosPreviewOnTheMainWindow)
{
    TfrmVeloraSettings window(&FHost);
    // Each combo change previews once, paired with the other combo's current value: scheme 2 with
    // the starting style gives "Office2010Silver/2010", style 1 then gives
    // "Office2007Silver/2007", and scheme 3 gives "Office2007Black/2007".
    window.cbColorSheme->setCurrentIndex(window.cbColorSheme->findData(2));
    window.cbRibbonStyle->setCurrentIndex(window.cbRibbonStyle->findData(1));
    window.cbColorSheme->setCurrentIndex(window.cbColorSheme->findData(3));
    EXPECT_EQ(FHost.FPreviews,
        (QStringList { QStringLiteral("Office2010Silver/2010"), QStringLiteral("Office2007Silver/2007"),
            QStringLiteral("Office2007Black/2007") }));
    // Nothing is taken by a preview.
    EXPECT_EQ(FVelora.Settings().ColorScheme, 1);

    // The check button goes straight to the host.
    window.btnCheckUpdate->click();
    EXPECT_EQ(FHost.FUpdateChecks, 1);
}

TEST_F(FormVeloraSettings, ApplyThenCancelKeepsWhatWasApplied)
{
    TfrmVeloraSettings window(&FHost);
    window.dbeCurrency->setText(QStringLiteral("GBP"));
    // Apply writes GBP to Settings and to the file; the Cancel after it does not take that back.
    window.btnApply->click();
    window.btnCancel->click();
    EXPECT_EQ(FVelora.Settings().Currency, QStringLiteral("GBP"));
    EXPECT_EQ(Stored("CURRENCY"), QStringLiteral("GBP"));
    // Windows showing prices are told only by OK.
    EXPECT_EQ(FHost.FCurrencyChanges, 0);
}

// A long folder shows where it starts (the disk and the first folders), not its tail,
// and the whole path is in the tool tip; an ordinary path fits whole.
TEST_F(FormVeloraSettings, FolderBoxesShowTheStartOfLongPathsAndTheWholeInTheirTip)
{
    const QString ordinary = QStringLiteral("/home/collector/Documents/Velora Database/");
    // Too long for the folder box, so the box must choose which end to show.
    const QString longPath = QStringLiteral("/media/collector/Archive disk/Stamps/Europe and the colonies/"
                                            "Scans of the second album/Velora Backup/");
    FVelora.Settings().DatabaseFolder = longPath;
    FVelora.Settings().BackupFolder = ordinary;
    TfrmVeloraSettings window(&FHost);
    // The chosen path has no trailing slash; the box is expected to show it with one.
    window.OnChooseFolder = [&longPath](const QString&) { return longPath.chopped(1); };
    // Text positions can only be measured once the directories tab is current and the window is on
    // screen.
    window.pcSettings->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("tsDirectories")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The character drawn at the box's left edge is the first one.
    auto firstShown = [](QLineEdit* AEdit) {
        // Probes 4 pixels inside the left edge at mid-height; position 0 there means the text is
        // not scrolled.
        const QRect inside = AEdit->contentsRect();
        return AEdit->cursorPositionAt(QPoint(inside.left() + 4, inside.center().y()));
    };
    EXPECT_EQ(firstShown(window.dbeDatabaseFolder), 0);
    EXPECT_EQ(window.dbeDatabaseFolder->toolTip(), longPath);
    // For the ordinary path a probe near the right edge lands on its length, so the whole path
    // fits in the box.
    const QRect inside = window.dbeBackupFolder->contentsRect();
    EXPECT_EQ(
        window.dbeBackupFolder->cursorPositionAt(QPoint(inside.right() - 4, inside.center().y())), ordinary.size())
        << "an ordinary path is shown whole";
    EXPECT_EQ(window.dbeBackupFolder->toolTip(), ordinary);

    // A folder chosen with the browse button, too.
    window.btnBackupFolder->click();
    // The slash dropped by the chooser is back in the box text.
    EXPECT_EQ(window.dbeBackupFolder->text(), longPath);
    EXPECT_EQ(firstShown(window.dbeBackupFolder), 0);
    EXPECT_EQ(window.dbeBackupFolder->toolTip(), longPath);
}
