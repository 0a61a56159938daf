/*
 * Tests for the Collection window's stored state: view options in General.ini, column layouts in
 * the grid ini files, the fallback for out-of-range stored values, and which actions are enabled
 * or checked in each view. They also cover picture sizes, the footer, Restore Defaults, the
 * currency display format and the ribbon actions the window drives. Each test starts with no user
 * ini files and builds windows through NewWindow. A test destroys a window before it reads the
 * files or builds the next window. OptionsOf gathers the visible state into a TOptions, and
 * ExpectSame compares it slot by slot.
 */
#include "TestDatabase.h"
#include "collection/FormVeloraCollection.h"
#include "framework/TesFolders.h"
#include "framework/TesMainWindow.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"

#include <QAction>
#include <QFile>
#include <QStackedWidget>

#include <gtest/gtest.h>
#include <memory>

// The window's options in General.ini and its column layouts in GridCustom.ini and
// GridDefault.ini, on real files in the test's home folder. No database is needed: the
// window stores and restores these whether or not a collection is open.

namespace {

// Section of General.ini that holds VIEW, PICTURE1_SIZE to PICTURE3_SIZE and
// MAIN_DATASET_SORT_FIELDS.
const QString Section = QStringLiteral("Collection");

class CollectionLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT ends the test at once if the user folders cannot be made. Removing the three
        // files leaves each test with a first-start window; removing an absent file does no harm.
        ASSERT_TRUE(PrepareUserFolders(*Settings));
        for (const QString& file :
            { Settings->IniGeneralUserSettings, Settings->IniGridUserSettings, Settings->IniGridUserSettingsDefault })
            QFile::remove(file);
    }

    // Held in a unique_ptr so a test can end the window at a chosen point, by leaving a scope or
    // by reset(), and then read what it stored.
    static std::unique_ptr<TfrmVeloraCollection> NewWindow() { return std::make_unique<TfrmVeloraCollection>(); }

    TTestVelora FVelora;
};

// What a window shows of its stored options.
struct TOptions
{
    int View;
    bool Details;
    // [0] is Card Detail and [1] is Card Picture.
    bool CardAutoWidth[2];
    // [0] and [1] are the grid lines of Detail and Detail & Picture; [2] and [3] are the card
    // borders of Card Detail and Card Picture, which the same Show Grid Lines action switches.
    bool GridLines[4];
    // [0] is Detail and [1] is Detail & Picture; the card views have no indicator.
    bool Indicator[2];
    int PictureSize[3]; // Detail & Picture, Card Detail, Card Picture
    // Sort keeps every sort field in order; Asc and Desc split the same fields by direction.
    QStringList Sort, Asc, Desc;
    // Same order as the buttons array in OptionsOf: Detail, Detail & Picture, Card Detail, Card
    // Picture.
    bool ViewButtons[4];
};

TOptions OptionsOf(const TfrmVeloraCollection& AWindow)
{
    TOptions options;
    options.View = AWindow.ActiveView();
    // isHidden, not isVisible: the window is never shown, so isVisible would be false for every
    // child.
    options.Details = !AWindow.panRightDetail->isHidden();
    options.CardAutoWidth[0] = AWindow.tvListCardDetails->CardAutoWidth();
    options.CardAutoWidth[1] = AWindow.tvListCardPicture->CardAutoWidth();
    options.GridLines[0] = AWindow.tvListDetails->ShowGridLines();
    options.GridLines[1] = AWindow.tvListDetailsPicture->ShowGridLines();
    options.GridLines[2] = AWindow.tvListCardDetails->CardBorder();
    options.GridLines[3] = AWindow.tvListCardPicture->CardBorder();
    options.Indicator[0] = AWindow.tvListDetails->ShowIndicator();
    options.Indicator[1] = AWindow.tvListDetailsPicture->ShowIndicator();
    // The array has three slots, so this loop relies on the three picture views being numbered
    // consecutively from 1; index view - 1 maps them to 0..2.
    for (int view = cvDetailPicture; view <= cvCardPicture; ++view)
        options.PictureSize[view - 1] = AWindow.PictureSize(view);
    options.Sort = AWindow.FSortFields;
    options.Asc = AWindow.FSortAscFields;
    options.Desc = AWindow.FSortDescFields;
    const QAction* buttons[] = { AWindow.acnGridViewDetail, AWindow.acnGridViewDetailPicture,
        AWindow.acnGridViewCardDetailPicture, AWindow.acnGridViewCardPicture };
    for (int view = 0; view < 4; ++view)
        options.ViewButtons[view] = buttons[view]->isChecked();
    return options;
}

// EXPECT rather than ASSERT, so every differing slot is reported; the streamed label names the
// slot.
void ExpectSame(const TOptions& AActual, const TOptions& AExpected)
{
    EXPECT_EQ(AActual.View, AExpected.View);
    EXPECT_EQ(AActual.Details, AExpected.Details);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(AActual.CardAutoWidth[i], AExpected.CardAutoWidth[i]) << "card " << i;
        EXPECT_EQ(AActual.Indicator[i], AExpected.Indicator[i]) << "indicator " << i;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(AActual.GridLines[i], AExpected.GridLines[i]) << "grid lines " << i;
        EXPECT_EQ(AActual.ViewButtons[i], AExpected.ViewButtons[i]) << "view button " << i;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AActual.PictureSize[i], AExpected.PictureSize[i]) << "picture size " << i;
    EXPECT_EQ(AActual.Sort, AExpected.Sort);
    EXPECT_EQ(AActual.Asc, AExpected.Asc);
    EXPECT_EQ(AActual.Desc, AExpected.Desc);
}

// First start: Detail & Picture view with the detail panel shown, lines and borders on, no auto
// width or indicator, every picture size 0 (small), sorted ascending by NAME, and only the Detail
// & Picture button down.
const TOptions FirstStart { cvDetailPicture, true, { false, false }, { true, true, true, true }, { false, false },
    { 0, 0, 0 }, { QStringLiteral("NAME") }, { QStringLiteral("NAME") }, {}, { false, true, false, false } };

TEST_F(CollectionLayout, WithoutGeneralIniTheWindowStartsWithTheDefaults)
{
    auto window = NewWindow();
    ExpectSame(OptionsOf(*window), FirstStart);
    EXPECT_TRUE(window->acnShowDetail->isChecked());
    EXPECT_TRUE(window->acnGridPictureSmall->isChecked());
    // The stacked widget shows the page of the default view.
    EXPECT_EQ(window->dbgList->currentWidget(), window->tvListDetailsPicture);
}

TEST_F(CollectionLayout, OptionsSurviveTheNextRun)
{
    // Each trigger below toggles or sets the option of the view that is active at that moment.
    TOptions changed;
    {
        auto window = NewWindow();
        window->SetActiveView(cvDetail);
        window->acnShowGridLines->trigger(); // Detail: lines off
        window->acnShowIndicator->trigger(); // Detail: indicator on
        window->SetActiveView(cvCardDetail);
        window->acnAutoWidth->trigger();
        window->acnGridPictureLarge->trigger();
        window->SetActiveView(cvCardPicture);
        window->acnShowGridLines->trigger(); // card border off
        window->acnGridPictureMedium->trigger();
        window->SetActiveView(cvDetailPicture);
        window->acnGridPictureLarge->trigger();
        window->SetActiveView(cvCardPicture);
        window->acnShowDetail->trigger();
        window->FSortFields = { QStringLiteral("COU_NAME"), QStringLiteral("ISSUED_YEAR") };
        window->FSortAscFields = { QStringLiteral("COU_NAME") };
        window->FSortDescFields = { QStringLiteral("ISSUED_YEAR") };
        // Taken before the scope ends, while the first window still exists.
        changed = OptionsOf(*window);
    }
    // Traced from the steps above: lines are off in Detail and the border is off in Card Picture,
    // giving {false, true, true, false}. Sizes are Detail & Picture large = 2, Card Detail large =
    // 2 and Card Picture medium = 1, so small, medium and large store as 0, 1 and 2.
    const TOptions expected { cvCardPicture, false, { true, false }, { false, true, true, false }, { true, false },
        { 2, 2, 1 }, { QStringLiteral("COU_NAME"), QStringLiteral("ISSUED_YEAR") }, { QStringLiteral("COU_NAME") },
        { QStringLiteral("ISSUED_YEAR") }, { false, false, false, true } };
    ExpectSame(changed, expected);

    TIniFile ini(Settings->IniGeneralUserSettings);
    // The view is stored as its number; cvCardPicture is the slot-3 view.
    EXPECT_EQ(ini.ReadString(Section, QStringLiteral("VIEW"), QString()), QStringLiteral("3"));
    // Sort fields are stored joined by ';'.
    EXPECT_EQ(ini.ReadString(Section, QStringLiteral("MAIN_DATASET_SORT_FIELDS"), QString()),
        QStringLiteral("COU_NAME;ISSUED_YEAR"));
    // PICTURE3 is the Card Picture slot, set to medium (1) above.
    EXPECT_EQ(ini.ReadString(Section, QStringLiteral("PICTURE3_SIZE"), QString()), QStringLiteral("1"));

    // A new window must read back everything the destroyed one stored.
    auto again = NewWindow();
    ExpectSame(OptionsOf(*again), expected);
    EXPECT_FALSE(again->acnShowDetail->isChecked());
    EXPECT_TRUE(again->acnGridPictureMedium->isChecked());
}

TEST_F(CollectionLayout, StoredValuesOutsideTheirRangeLeaveTheDesign)
{
    TIniFile ini(Settings->IniGeneralUserSettings);
    // VIEW 7 lies past the last view. Size 3 lies past large (2), -1 lies below small (0), and
    // "big" is not a number.
    ini.WriteInteger(Section, QStringLiteral("VIEW"), 7);
    ini.WriteInteger(Section, QStringLiteral("PICTURE1_SIZE"), 3);
    ini.WriteInteger(Section, QStringLiteral("PICTURE2_SIZE"), -1);
    ini.WriteString(Section, QStringLiteral("PICTURE3_SIZE"), QStringLiteral("big"));
    auto window = NewWindow();
    // Every bad value falls back to the design. The only difference from a first start is the view
    // button.
    TOptions expected = FirstStart;
    // The designed view shows, and no view button is down.
    expected.ViewButtons[cvDetailPicture] = false;
    ExpectSame(OptionsOf(*window), expected);
    EXPECT_EQ(window->dbgList->currentWidget(), window->tvListDetailsPicture);
}

TEST_F(CollectionLayout, ButtonsFollowTheActiveView)
{
    auto window = NewWindow();
    struct TCase
    {
        int View;
        bool Sizes, AutoWidth, Indicator;
    };
    // Size actions apply only to the picture views, auto width only to the card views, and the
    // indicator only to the two table views.
    const TCase cases[] = {
        { cvDetail, false, false, true },
        { cvDetailPicture, true, false, true },
        { cvCardDetail, true, true, false },
        { cvCardPicture, true, true, false },
    };
    for (const TCase& each : cases) {
        SCOPED_TRACE(each.View);
        window->SetActiveView(each.View);
        EXPECT_EQ(window->dbgList->currentWidget(), window->ViewWidget(each.View));
        EXPECT_EQ(window->acnGridPictureSmall->isEnabled(), each.Sizes);
        EXPECT_EQ(window->acnAutoWidth->isEnabled(), each.AutoWidth);
        EXPECT_EQ(window->acnShowIndicator->isEnabled(), each.Indicator);
        // A new window has lines and borders on in all four views, so the action shows checked in
        // each.
        EXPECT_TRUE(window->acnShowGridLines->isChecked());
        // Where auto width cannot be used, its action must not show checked either.
        if (!each.AutoWidth) {
            EXPECT_FALSE(window->acnAutoWidth->isChecked());
        }
    }
}

TEST_F(CollectionLayout, PictureSizesActOnTheActiveViewOnly)
{
    auto window = NewWindow();
    window->SetActiveView(cvCardPicture);
    // Card width at the default small size, read so the check below does not depend on the font.
    const int small = window->tvListCardPicture->CardWidth();
    window->acnGridPictureLarge->trigger();
    // Twice the small card, as designed (150 and 300); both grow alike with the font.
    EXPECT_NEAR(window->tvListCardPicture->CardWidth(), 2 * small, 1);
    EXPECT_EQ(window->PictureSize(cvCardPicture), 2);
    // The other picture views keep size 0.
    EXPECT_EQ(window->PictureSize(cvCardDetail), 0);
    EXPECT_EQ(window->PictureSize(cvDetailPicture), 0);
    window->SetActiveView(cvDetailPicture);
    // The buttons show the size of the view that is active now.
    EXPECT_TRUE(window->acnGridPictureSmall->isChecked());
    EXPECT_FALSE(window->acnGridPictureLarge->isChecked());
    window->acnGridPictureMedium->trigger();
    // Medium in Detail & Picture gives rows 100 high and an IMAGE column 130 wide.
    EXPECT_EQ(window->tvListDetailsPicture->DataRowHeight(), 100);
    EXPECT_EQ(
        window->tvListDetailsPicture->Column(window->tvListDetailsPicture->ColumnIndex(QStringLiteral("IMAGE"))).Width,
        130);
}

TEST_F(CollectionLayout, TheFooterShowsWhileAValueColumnDoes)
{
    auto window = NewWindow();
    window->SetActiveView(cvDetail);
    TGridTableView* detail = window->tvListDetails;
    // SetButtons(0) is called after each visibility change below, and the footer is checked after
    // that call.
    EXPECT_FALSE(detail->FooterVisible()); // the value columns start hidden
    detail->SetColumnVisible(QStringLiteral("SELL_VALUE2"), true);
    window->SetButtons(0);
    EXPECT_TRUE(detail->FooterVisible());
    detail->SetColumnVisible(QStringLiteral("SELL_VALUE2"), false);
    window->SetButtons(0);
    EXPECT_FALSE(detail->FooterVisible());
}

TEST_F(CollectionLayout, ColumnLayoutsSurviveAndRestoreDefaultsBringsBackTheDesign)
{
    {
        // The first window's changes are stored when it is destroyed at the end of this scope and
        // read by the next window.
        auto window = NewWindow();
        window->tvListDetails->SetColumnVisible(QStringLiteral("SERIES"), false);
        window->tvListDetails->SetColumnWidth(QStringLiteral("NAME"), 333);
        window->tvListCardPicture->SetRowVisible(QStringLiteral("STATUS_NAME"), false);
    }
    auto window = NewWindow();
    EXPECT_FALSE(window->tvListDetails->ColumnVisible(QStringLiteral("SERIES")));
    EXPECT_EQ(window->tvListDetails->Column(window->tvListDetails->ColumnIndex(QStringLiteral("NAME"))).Width, 333);
    EXPECT_FALSE(window->tvListCardPicture->RowVisible(QStringLiteral("STATUS_NAME")));

    // Only the active view goes back to its design.
    window->SetActiveView(cvCardPicture);
    window->acnGridRestoreDefaults->trigger();
    EXPECT_TRUE(window->tvListCardPicture->RowVisible(QStringLiteral("STATUS_NAME")));
    EXPECT_FALSE(window->tvListDetails->ColumnVisible(QStringLiteral("SERIES")));
    window->SetActiveView(cvDetail);
    window->acnGridRestoreDefaults->trigger();
    EXPECT_TRUE(window->tvListDetails->ColumnVisible(QStringLiteral("SERIES")));
    // 200 is the designed width of NAME.
    EXPECT_EQ(window->tvListDetails->Column(window->tvListDetails->ColumnIndex(QStringLiteral("NAME"))).Width, 200);
}

TEST_F(CollectionLayout, RestoreDefaultsKeepsTheStoredOptions)
{
    auto window = NewWindow();
    window->SetActiveView(cvCardPicture);
    window->acnGridPictureLarge->trigger();
    window->acnShowGridLines->trigger();
    // Restore Defaults resets only the column layout, so the border switched off and the large
    // size set just before both remain.
    window->acnGridRestoreDefaults->trigger();
    EXPECT_FALSE(window->tvListCardPicture->CardBorder());
    EXPECT_EQ(window->PictureSize(cvCardPicture), 2);
}

TEST_F(CollectionLayout, LayoutFilesWithUnknownAndMissingColumnsStillRestore)
{
    // The section name comes from the window, so the entries below land where it reads the Detail
    // layout.
    const QString section = TfrmVeloraCollection::GridLayoutSection(cvDetail);
    {
        TIniFile custom(Settings->IniGridUserSettings);
        // A column an older version had, a broken value, and nothing for most fields.
        custom.WriteString(section, QStringLiteral("Column.OLD_FIELD"), QStringLiteral("0,120,1"));
        custom.WriteString(section, QStringLiteral("Column.NAME"), QStringLiteral("x,y"));
        custom.WriteString(section, QStringLiteral("Column.SERIES"), QStringLiteral("1,150,0"));
        // A section of another window, which must be left alone when this window writes the shared
        // file.
        custom.WriteString(QStringLiteral("frmOther.tvView"), QStringLiteral("Column.NAME"), QStringLiteral("0,1,0"));
    }
    auto window = NewWindow();
    TGridTableView* detail = window->tvListDetails;
    EXPECT_FALSE(detail->ColumnVisible(QStringLiteral("SERIES")));
    EXPECT_TRUE(detail->ColumnVisible(QStringLiteral("NAME")));
    EXPECT_TRUE(detail->ColumnVisible(QStringLiteral("COU_NAME")));
    // An unknown column is not added to the view.
    EXPECT_EQ(detail->ColumnIndex(QStringLiteral("OLD_FIELD")), -1);
    // Ending the window writes GridCustom.ini; the check below runs after that write.
    window.reset();
    // Other windows' sections stay in the shared file.
    EXPECT_EQ(TIniFile(Settings->IniGridUserSettings)
                  .ReadString(QStringLiteral("frmOther.tvView"), QStringLiteral("Column.NAME"), QString()),
        QStringLiteral("0,1,0"));
}

TEST_F(CollectionLayout, AnUnusableUserFolderCostsTheLayoutsButNotTheWindow)
{
    // A file stands where the folder of the layout files should be.
    const QString blocker = Settings->UserStuffPath + QStringLiteral("blocked");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Every path lies under a plain file, so none of the three files can be read or created.
    Settings->IniGridUserSettings = blocker + QStringLiteral("/GridCustom.ini");
    Settings->IniGridUserSettingsDefault = blocker + QStringLiteral("/GridDefault.ini");
    Settings->IniGeneralUserSettings = blocker + QStringLiteral("/General.ini");
    auto window = NewWindow();
    window->tvListDetails->SetColumnVisible(QStringLiteral("SERIES"), false);
    window->SetActiveView(cvDetail);
    window->acnGridRestoreDefaults->trigger();
    // With GridDefault.ini out of reach, Restore Defaults leaves the column hidden.
    EXPECT_FALSE(window->tvListDetails->ColumnVisible(QStringLiteral("SERIES")));
    window.reset();
    // Ending the window creates no layout file.
    EXPECT_FALSE(QFile::exists(Settings->IniGridUserSettings));

    // Without any path the window does not touch a file.
    Settings->IniGridUserSettings.clear();
    Settings->IniGridUserSettingsDefault.clear();
    Settings->IniGeneralUserSettings.clear();
    auto bare = NewWindow();
    ExpectSame(OptionsOf(*bare), FirstStart);
}

} // namespace

namespace {

TEST(CollectionCurrency, TheSymbolFollowsTheNumberAsItIsWritten)
{
    // The format used when no currency symbol is set.
    const QString plain = QString::fromLatin1(CollectionValueFormat);
    // Symbols holding the pattern's own characters (".", ",", "0", "#", ";") and quotes.
    for (const QString& currency : { QStringLiteral("€"), QStringLiteral("Rs."), QStringLiteral("0,- Kč"),
             QStringLiteral("#1;x"), QStringLiteral("a\"b'c"), QStringLiteral("\"") }) {
        SCOPED_TRACE(currency.toStdString());
        const QString format = CurrencyDisplayFormat(currency);
        // The symbol must appear exactly as given, after the plain number and one space, for both
        // a positive and a negative value.
        EXPECT_EQ(GridFormatFloat(format, 1234.5), GridFormatFloat(plain, 1234.5) + QLatin1Char(' ') + currency);
        EXPECT_EQ(GridFormatFloat(format, -7.25), GridFormatFloat(plain, -7.25) + QLatin1Char(' ') + currency);
    }
    // An empty symbol leaves the plain format unchanged.
    EXPECT_EQ(CurrencyDisplayFormat(QString()), plain);
}

TEST_F(CollectionLayout, ValueColumnsAndTheirSumsShowTheCurrency)
{
    // Set before the window is built.
    Settings->Currency = QStringLiteral("Rs.");
    auto window = NewWindow();
    // Both table views show each value field as a column with a sum footer. Card Detail holds the
    // same fields as rows, found by RowIndex.
    for (const QString& field : CollectionValueFields()) {
        for (TGridTableView* table : { window->tvListDetails, window->tvListDetailsPicture }) {
            const TGridColumn column = table->Column(table->ColumnIndex(field));
            EXPECT_EQ(column.DisplayFormat, CurrencyDisplayFormat(QStringLiteral("Rs.")));
            EXPECT_EQ(column.FooterKind, TGridFooterKind::Sum);
        }
        const TGridColumn row = window->tvListCardDetails->Column(window->tvListCardDetails->RowIndex(field));
        EXPECT_EQ(row.DisplayFormat, CurrencyDisplayFormat(QStringLiteral("Rs.")));
    }
}

} // namespace

namespace {

// A main window as far as the Collection window reaches it: a widget that carries the
// stand-in actions of the ribbon's Collection tab, disabled, as the shell makes them.
class TRibbonHost : public ITesMainWindow
{
public:
    // Six actions are created as children of FWidget, named as the window looks them up and
    // disabled at first. The host registers itself as VeloraMainWindow, so it must exist before
    // the window is built; the destructor clears the registration for later tests.
    TRibbonHost()
    {
        for (const char* name :
            { "acnCollectionGridViewDetail", "acnCollectionGridViewCardPicture", "acnCollectionShowGridLines",
                "acnCollectionAutoWidth", "acnCollectionImageLarge", "acnCollectionShowDetail" }) {
            // Owned through the Qt parent, so the action is deleted with FWidget.
            auto* action = new QAction(&FWidget);
            action->setObjectName(QString::fromLatin1(name));
            action->setEnabled(false);
        }
        VeloraMainWindow = this;
    }
    ~TRibbonHost() override { VeloraMainWindow = nullptr; }
    // Finds an action by object name, or returns null when none has that name.
    QAction* Stand(const char* AName) { return FWidget.findChild<QAction*>(QString::fromLatin1(AName)); }
    // The other host calls do nothing here; they are not part of what the window is tested on.
    void SetStatusBarText(int, const QString&) override { }
    void SetDatabaseLabel(const QString&) override { }
    void RefreshActiveForm() override { }
    bool Downloading(bool) override { return false; }
    QWidget* ResidentEditor() const override { return nullptr; }
    QWidget* MainWidget() override { return &FWidget; }

    QWidget FWidget;
};

TEST_F(CollectionLayout, RibbonButtonsRunTheWindowsActionsAndShowTheirState)
{
    TRibbonHost host;
    auto window = NewWindow();
    // Detail & Picture at start: auto width belongs to the card views.
    EXPECT_FALSE(host.Stand("acnCollectionAutoWidth")->isEnabled());
    EXPECT_TRUE(host.Stand("acnCollectionShowGridLines")->isEnabled());
    EXPECT_TRUE(host.Stand("acnCollectionShowGridLines")->isChecked());
    EXPECT_TRUE(host.Stand("acnCollectionShowDetail")->isChecked());

    // Triggering a ribbon action must switch the window and update its own checked state.
    host.Stand("acnCollectionGridViewCardPicture")->trigger();
    EXPECT_EQ(window->ActiveView(), cvCardPicture);
    EXPECT_TRUE(host.Stand("acnCollectionGridViewCardPicture")->isChecked());
    EXPECT_TRUE(host.Stand("acnCollectionAutoWidth")->isEnabled());

    host.Stand("acnCollectionImageLarge")->trigger();
    EXPECT_EQ(window->PictureSize(cvCardPicture), 2);
    EXPECT_TRUE(host.Stand("acnCollectionImageLarge")->isChecked());

    host.Stand("acnCollectionShowGridLines")->trigger();
    EXPECT_FALSE(window->tvListCardPicture->CardBorder());
    EXPECT_FALSE(host.Stand("acnCollectionShowGridLines")->isChecked());

    host.Stand("acnCollectionShowDetail")->trigger();
    EXPECT_TRUE(window->panRightDetail->isHidden());
    EXPECT_FALSE(host.Stand("acnCollectionShowDetail")->isChecked());

    host.Stand("acnCollectionGridViewDetail")->trigger();
    EXPECT_EQ(window->ActiveView(), cvDetail);
    EXPECT_FALSE(host.Stand("acnCollectionGridViewCardPicture")->isChecked());
    // Picture sizes do not apply to the Detail view, so the size action is disabled there.
    EXPECT_FALSE(host.Stand("acnCollectionImageLarge")->isEnabled());
}

} // namespace
