/*
 * Exercises the ribbon bar and its backstage view inside real, shown windows. The RibbonWindow
 * fixture stacks a ribbon above a host widget that holds a line editor, lays a backstage view over
 * that host, and gives the ribbon an application button with key tip E. It adds four tabs with
 * tips H, C, S and D, each holding one group with one large button, then focuses the editor so key
 * presses arrive as a user's would. Inner widgets are found by object name, so names such as
 * RibbonTabBar, RibbonTabPages and RibbonKeyTip, and the derived grp and btn names, are part of
 * what is checked. The last three tests build their own windows to check the layout of the
 * backstage and the tab row.
 */
#include "platform/ui/Ribbon.h"

#include "platform/ui/Backstage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <memory>

namespace {

// A window laid out as the program's main window: the ribbon on top, a client area with
// an editor below it, the backstage view lying over that client area. Four tabs with a
// group each, one large button per group.
class RibbonWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only Window is owned here. Every other widget and action is parented to it, so the raw
        // pointer fields below are deleted with it.
        Window = std::make_unique<QWidget>();
        Window->setObjectName(QStringLiteral("frmRibbonTest"));
        Window->resize(900, 600);
        // The ribbon keeps its own height, and the host gets stretch 1 so it takes the rest of the
        // 600 pixels.
        auto* LLayout = new QVBoxLayout(Window.get());
        Ribbon = new TRibbon(Window.get());
        Host = new QWidget(Window.get());
        Host->setObjectName(QStringLiteral("Host"));
        Editor = new QLineEdit(Host);
        Editor->setObjectName(QStringLiteral("Editor"));
        LLayout->addWidget(Ribbon);
        LLayout->addWidget(Host, 1);

        // The backstage is a child of Host, so the open view can be placed over exactly the client
        // area. The geometry checks compare it with Host->rect().
        Backstage = new TBackstageView(Host);
        Ribbon->SetApplicationButton(QStringLiteral("Edit"), QStringLiteral("E"));
        Ribbon->SetBackstageView(Backstage);

        // Home is added first and is the active tab at start, as the first test expects.
        Home = AddTab("rtModulHome", "Home", "H", "acnAbout", "About");
        Collection = AddTab("rtModulCollections", "Collection", "C", "acnEditStamp", "Edit Stamp");
        Statistics = AddTab("rtModulStatistics", "Statistics", "S", "acnBarDiagram", "Bar Diagram");
        Data = AddTab("rtData", "Data", "D", "acnDataCountry", "Country");

        Window->show();
        Window->activateWindow();
        // The window must be exposed and active before the editor takes focus. The key-tip tests
        // send their keys to the editor and rely on them reaching this window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Editor->setFocus();
    }

    // Each tab gets one group captioned like the tab and named after it, for example
    // "rtModulHomeGroup", with a single large button.
    TRibbonTab* AddTab(
        const char* AName, const char* ACaption, const char* AKeyTip, const char* AAction, const char* AActionCaption)
    {
        TRibbonTab* LTab = Ribbon->AddTab(QLatin1String(AName), QLatin1String(ACaption), QLatin1String(AKeyTip));
        TRibbonGroup* LGroup = LTab->AddGroup(QLatin1String(ACaption), QLatin1String(AName) + QStringLiteral("Group"));
        LGroup->AddLargeButton(NewAction(AAction, AActionCaption));
        return LTab;
    }

    QAction* NewAction(const char* AName, const char* ACaption)
    {
        // The object name matters: the ribbon derives button names from it, for example
        // acnViewDetail becomes btnViewDetail, unless a name is given.
        auto* LAction = new QAction(QLatin1String(ACaption), Window.get());
        LAction->setObjectName(QLatin1String(AName));
        return LAction;
    }

    // Find searches all descendants of the window by object name and returns nullptr when nothing
    // matches.
    template <typename T> T* Find(const char* AName) const { return Window->findChild<T*>(QLatin1String(AName)); }

    // A tab with no groups counts as not shown, so checks that groups are hidden cannot pass
    // merely because a tab is empty.
    static bool GroupsShown(const TRibbonTab* ATab)
    {
        for (const TRibbonGroup* LGroup : ATab->Groups())
            if (!LGroup->isVisible())
                return false;
        return !ATab->Groups().isEmpty();
    }

    QStringList KeyTipTexts() const
    {
        QStringList LTexts;
        // Sorting makes the comparison independent of the order in which the tips are created.
        // When no tips are open, the list is empty.
        for (QLabel* LTip : Ribbon->findChildren<QLabel*>(QStringLiteral("RibbonKeyTip")))
            LTexts << LTip->text();
        LTexts.sort();
        return LTexts;
    }

    // A press and release of Alt alone, with no other key between, is the tap that opens key tips.
    void PressAndReleaseAlt() { QTest::keyClick(Editor, Qt::Key_Alt); }

    std::unique_ptr<QWidget> Window;
    TRibbon* Ribbon = nullptr;
    QWidget* Host = nullptr;
    QLineEdit* Editor = nullptr;
    TBackstageView* Backstage = nullptr;
    TRibbonTab* Home = nullptr;
    TRibbonTab* Collection = nullptr;
    TRibbonTab* Statistics = nullptr;
    TRibbonTab* Data = nullptr;
};

TEST_F(RibbonWindow, OnlyTheActiveTabShowsItsGroupsAndHiddenTabsCannotBeActivated)
{
    EXPECT_EQ(Ribbon->ActiveTab(), Home);
    EXPECT_TRUE(GroupsShown(Home));
    EXPECT_FALSE(GroupsShown(Collection));

    QSignalSpy LChanged(Ribbon, &TRibbon::ActiveTabChanged);
    Ribbon->SetTabVisible(Collection, false);
    EXPECT_FALSE(Collection->IsTabVisible());
    // Activating a hidden tab fails: it returns false, keeps Home and emits no ActiveTabChanged.
    EXPECT_FALSE(Ribbon->SetActiveTab(Collection));
    EXPECT_EQ(Ribbon->ActiveTab(), Home);
    EXPECT_EQ(LChanged.count(), 0);

    Ribbon->SetTabVisible(Collection, true);
    ASSERT_TRUE(Ribbon->SetActiveTab(Collection));
    EXPECT_TRUE(Collection->IsActive());
    EXPECT_TRUE(GroupsShown(Collection));
    EXPECT_FALSE(GroupsShown(Home));
    ASSERT_EQ(LChanged.count(), 1);
    // The signal argument is read back as a tab pointer, so the comparison is by identity.
    EXPECT_EQ(LChanged.at(0).at(0).value<TRibbonTab*>(), Collection);

    // Hiding the active tab moves on to a visible tab and hides the groups with it.
    Ribbon->SetTabVisible(Collection, false);
    // Which visible tab takes over is not pinned down here, only that it is visible and shows its
    // groups.
    ASSERT_NE(Ribbon->ActiveTab(), nullptr);
    EXPECT_NE(Ribbon->ActiveTab(), Collection);
    EXPECT_TRUE(Ribbon->ActiveTab()->IsTabVisible());
    EXPECT_FALSE(GroupsShown(Collection));
    EXPECT_TRUE(GroupsShown(Ribbon->ActiveTab()));
}

TEST_F(RibbonWindow, WithEveryTabHiddenNoGroupShowsUntilATabReturns)
{
    for (TRibbonTab* LTab : Ribbon->Tabs())
        Ribbon->SetTabVisible(LTab, false);
    // With no visible tab left there is no active tab at all, rather than a hidden one.
    EXPECT_EQ(Ribbon->ActiveTab(), nullptr);
    for (TRibbonTab* LTab : Ribbon->Tabs())
        EXPECT_FALSE(GroupsShown(LTab)) << LTab->objectName().toStdString();

    // The main window shows the tab of the active group after hiding the others.
    Ribbon->SetTabVisible(Statistics, true);
    // Showing a tab again while none is active makes it active without any SetActiveTab call.
    EXPECT_EQ(Ribbon->ActiveTab(), Statistics);
    EXPECT_TRUE(GroupsShown(Statistics));
}

TEST_F(RibbonWindow, ButtonsFollowTheirActions)
{
    QAction* LView = NewAction("acnViewDetail", "Detail");
    LView->setCheckable(true);
    QAction* LDelete = NewAction("acnDeleteStamps", "Delete Stamps");
    LDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    TRibbonGroup* LGroup = Collection->AddGroup(QStringLiteral("View"));
    // Given only a caption, a group is named "grp" plus that caption.
    EXPECT_EQ(Find<TRibbonGroup>("grpView"), LGroup);
    TRibbonButton* LViewButton = LGroup->AddSmallButton(LView);
    TRibbonButton* LDeleteButton = LGroup->AddLargeButton(LDelete, QStringLiteral("btnDelete"));
    Ribbon->SetActiveTab(Collection);

    EXPECT_EQ(LViewButton->objectName(), QStringLiteral("btnViewDetail"));
    EXPECT_EQ(Find<TRibbonButton>("btnDelete"), LDeleteButton);
    EXPECT_EQ(LDeleteButton->ButtonSize(), TRibbonButtonSize::rbsLarge);
    // A large button draws a 32 by 32 icon and a small one 16 by 16.
    EXPECT_EQ(LDeleteButton->iconSize(), QSize(32, 32));
    EXPECT_EQ(LViewButton->iconSize(), QSize(16, 16));

    QSignalSpy LTriggered(LDelete, &QAction::triggered);
    QTest::mouseClick(LDeleteButton, Qt::LeftButton);
    // Clicking an enabled button triggers its action once. Clicking it while disabled leaves the
    // count at 1.
    EXPECT_EQ(LTriggered.count(), 1);

    LDelete->setEnabled(false);
    EXPECT_FALSE(LDeleteButton->isEnabled());
    QTest::mouseClick(LDeleteButton, Qt::LeftButton);
    EXPECT_EQ(LTriggered.count(), 1);
    LDelete->setEnabled(true);
    EXPECT_TRUE(LDeleteButton->isEnabled());

    LDelete->setText(QStringLiteral("Delete"));
    EXPECT_EQ(LDeleteButton->text(), QStringLiteral("Delete"));
    // The shortcut is compared in its native text form, which differs between platforms, so the
    // expected string is built the same way.
    EXPECT_TRUE(
        LDeleteButton->toolTip().contains(QKeySequence(Qt::CTRL | Qt::Key_Delete).toString(QKeySequence::NativeText)))
        << LDeleteButton->toolTip().toStdString();

    // A view button is shown pressed while its action is checked, whichever side changes it.
    LView->setChecked(true);
    EXPECT_TRUE(LViewButton->isChecked());
    // The checked state runs both ways: setting the action presses the button, and clicking the
    // button unchecks the action.
    QTest::mouseClick(LViewButton, Qt::LeftButton);
    EXPECT_FALSE(LView->isChecked());
    EXPECT_FALSE(LViewButton->isChecked());
}

// LargeButtonCaption drops leading, trailing and repeated blanks and breaks a caption at one blank
// into two lines, choosing the blank that makes the wider line narrowest. A single word stays on
// one line. "Add Stamps Automatically" gives "Add Stamps" over "Automatically", because "Stamps
// Automatically" as a second line would be wider.
TEST(RibbonButtonCaption, LargeCaptionsBreakAtTheBlankGivingTheNarrowestLines)
{
    // The expected breaks are computed with the application font, which is also what the buttons
    // use by default.
    const QFontMetrics LMetrics(QApplication::font());
    const struct
    {
        const char* Caption;
        const char* Drawn;
    } LCases[] = {
        { "Delete", "Delete" },
        { "Print Preview", "Print\nPreview" },
        { "Add Stamps Automatically", "Add Stamps\nAutomatically" },
        { "Go to Nimbo", "Go to\nNimbo" },
        { "  Edit   Stamp ", "Edit\nStamp" },
    };
    for (const auto& c : LCases)
        EXPECT_EQ(LargeButtonCaption(QLatin1String(c.Caption), LMetrics), QLatin1String(c.Drawn)) << c.Caption;
}

TEST_F(RibbonWindow, ARowOfLargeButtonsKeepsEveryCaptionWhole)
{
    // Seven long captions on one line would need more than the window's 900 pixels; the
    // buttons used to be squeezed until their captions were elided in the middle.
    TRibbonGroup* LGroup = Collection->AddGroup(QStringLiteral("Edit"), QStringLiteral("rgEdit"));
    const char* LCaptions[] = { "Add Stamps Automatically", "Add Stamp Manually", "Edit Multi Stamps",
        "Delete Selected Stamps", "Print Current Preview", "Advanced Filter Builder", "Customize Table Columns" };
    QList<TRibbonButton*> LButtons;
    for (const char* LCaption : LCaptions)
        LButtons << LGroup->AddLargeButton(NewAction("acnLong", LCaption), QStringLiteral("btnLong"));
    Ribbon->SetActiveTab(Collection);
    // Events are processed so the group's layout has run before button widths and positions are
    // read.
    QApplication::processEvents();

    for (TRibbonButton* LButton : LButtons) {
        // Each caption is split with the button's own font, the same way the button draws it,
        // before its width is measured.
        const QString LDrawn = LargeButtonCaption(LButton->text(), LButton->fontMetrics());
        EXPECT_TRUE(LDrawn.contains(QLatin1Char('\n'))) << LButton->text().toStdString();
        // The measurement covers both drawn lines, handling '&' as a mnemonic, so a button
        // narrower than the text would cut the caption.
        EXPECT_GE(LButton->width(), LButton->fontMetrics().size(Qt::TextShowMnemonic, LDrawn).width())
            << LButton->text().toStdString();
        // The button's right edge, mapped into window coordinates, must lie within the 900-pixel
        // window.
        EXPECT_LE(LButton->mapTo(Window.get(), QPoint(LButton->width(), 0)).x(), Window->width())
            << LButton->text().toStdString();
    }
}

TEST_F(RibbonWindow, SplitAndDropDownButtonsRunTheActionsOfTheirMenus)
{
    QAction* LAdd = NewAction("acnAddStampManually", "Add Stamp Manually");
    QAction* LClone = NewAction("acnCloneStamp", "Clone Existing Stamp");
    QAction* LSmall = NewAction("acnImageSmall", "Small");
    QMenu LAddMenu;
    LAddMenu.addAction(LAdd);
    LAddMenu.addAction(LClone);
    QMenu LSizeMenu;
    LSizeMenu.addSection(QStringLiteral("Image Size"));
    LSizeMenu.addAction(LSmall);

    TRibbonGroup* LGroup = Collection->AddGroup(QStringLiteral("Edit"));
    TRibbonButton* LSplit = LGroup->AddSplitButton(LAdd, &LAddMenu);
    TRibbonButton* LDropDown = LGroup->AddDropDownButton(
        QStringLiteral("Image Size"), QIcon(), &LSizeMenu, TRibbonButtonSize::rbsSmall, QStringLiteral("btnImageSize"));
    Ribbon->SetActiveTab(Collection);

    QSignalSpy LAddSpy(LAdd, &QAction::triggered);
    QSignalSpy LCloneSpy(LClone, &QAction::triggered);
    // A point near the left edge, at half the height, hits the action part of the split button,
    // which triggers its default action LAdd.
    QTest::mouseClick(LSplit, Qt::LeftButton, {}, QPoint(4, LSplit->height() / 2));
    EXPECT_EQ(LAddSpy.count(), 1);

    // The menu is opened directly below the button rather than through the arrow part, then an
    // item is clicked by its geometry.
    LAddMenu.popup(LSplit->mapToGlobal(QPoint(0, LSplit->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&LAddMenu));
    QTest::mouseClick(&LAddMenu, Qt::LeftButton, {}, LAddMenu.actionGeometry(LClone).center());
    EXPECT_EQ(LCloneSpy.count(), 1);
    // Choosing Clone triggers only Clone. The split button's own action count stays at 1.
    EXPECT_EQ(LAddSpy.count(), 1);

    // The header of a drop-down has no action: a click only opens the menu.
    bool LMenuOpened = false;
    // The click on a drop-down can stay inside the menu until the menu closes. A zero timer queued
    // beforehand runs while the menu is up, records that it is showing and closes it so the click
    // returns.
    QTimer::singleShot(0, &LSizeMenu, [&] {
        LMenuOpened = LSizeMenu.isVisible();
        LSizeMenu.close();
    });
    QTest::mouseClick(LDropDown, Qt::LeftButton);
    EXPECT_TRUE(LMenuOpened);
    EXPECT_EQ(LDropDown->defaultAction(), nullptr);
    EXPECT_EQ(LDropDown->text(), QStringLiteral("Image Size"));
}

TEST_F(RibbonWindow, ComboBoxCarriesItsLabel)
{
    TRibbonGroup* LGroup = Data->AddGroup(QStringLiteral("Database"));
    // The combo box takes the given name, and its caption label is named after it with "Label"
    // appended and has the combo as its buddy.
    QComboBox* LCombo = LGroup->AddComboBox(QStringLiteral("Current:"), QStringLiteral("cbDatabaseList"));
    EXPECT_EQ(Find<QComboBox>("cbDatabaseList"), LCombo);
    QLabel* LLabel = Find<QLabel>("cbDatabaseListLabel");
    ASSERT_NE(LLabel, nullptr);
    EXPECT_EQ(LLabel->text(), QStringLiteral("Current:"));
    EXPECT_EQ(LLabel->buddy(), LCombo);
}

TEST_F(RibbonWindow, AltShowsKeyTipsAndTheLetterActivatesThatTab)
{
    Ribbon->SetTabVisible(Statistics, false);
    PressAndReleaseAlt();
    ASSERT_TRUE(Ribbon->IsKeyTipsVisible());
    // Hidden tabs have no tip; the application button has its own.
    EXPECT_EQ(KeyTipTexts(), (QStringList { "C", "D", "E", "H" }));

    QTest::keyClick(Editor, Qt::Key_C);
    EXPECT_EQ(Ribbon->ActiveTab(), Collection);
    EXPECT_FALSE(Ribbon->IsKeyTipsVisible());
    EXPECT_TRUE(KeyTipTexts().isEmpty());
    // The letter that picks a tab is consumed; it must not also be typed into the focused editor.
    EXPECT_TRUE(Editor->text().isEmpty()) << "the letter went into the editor";

    // The letter of a hidden tab does nothing but close the tips.
    PressAndReleaseAlt();
    // S belongs to a hidden tab, so it closes the tips and leaves Collection active.
    QTest::keyClick(Editor, Qt::Key_S);
    EXPECT_EQ(Ribbon->ActiveTab(), Collection);
    EXPECT_FALSE(Ribbon->IsKeyTipsVisible());

    // Escape closes them; afterwards letters reach the editor again.
    PressAndReleaseAlt();
    QTest::keyClick(Editor, Qt::Key_Escape);
    EXPECT_FALSE(Ribbon->IsKeyTipsVisible());
    QTest::keyClick(Editor, Qt::Key_H);
    // Once the tips are closed, H is an ordinary key and is typed as "h" instead of switching to
    // Home.
    EXPECT_EQ(Editor->text(), QStringLiteral("h"));
    EXPECT_EQ(Ribbon->ActiveTab(), Collection);
}

TEST_F(RibbonWindow, AltUsedAsAModifierShowsNoKeyTips)
{
    // Alt held while D is pressed acts as a modifier, so releasing it opens no tips and D does not
    // switch to the Data tab.
    QTest::keyPress(Editor, Qt::Key_Alt);
    QTest::keyClick(Editor, Qt::Key_D, Qt::AltModifier);
    QTest::keyRelease(Editor, Qt::Key_Alt);
    EXPECT_FALSE(Ribbon->IsKeyTipsVisible());
    EXPECT_EQ(Ribbon->ActiveTab(), Home);

    // Alt pressed and released twice shows the tips and takes them away again.
    PressAndReleaseAlt();
    // The second tap closes the tips that the first one opened.
    PressAndReleaseAlt();
    EXPECT_FALSE(Ribbon->IsKeyTipsVisible());
}

TEST_F(RibbonWindow, KeyTipsBelongToTheirOwnWindow)
{
    QLineEdit LOther;
    LOther.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&LOther));
    // The Alt tap happens in another top-level window, so this ribbon shows no tips and the
    // following C is typed into that window.
    QTest::keyClick(&LOther, Qt::Key_Alt);
    EXPECT_FALSE(Ribbon->IsKeyTipsVisible());
    QTest::keyClick(&LOther, Qt::Key_C);
    EXPECT_EQ(LOther.text(), QStringLiteral("c"));
}

TEST_F(RibbonWindow, DoubleClickOnATabFoldsTheRibbonAndUnfoldsIt)
{
    auto* LTabBar = Find<QTabBar>("RibbonTabBar");
    auto* LPages = Find<QStackedWidget>("RibbonTabPages");
    ASSERT_NE(LTabBar, nullptr);
    QSignalSpy LMinimized(Ribbon, &TRibbon::MinimizedChanged);
    // The height is taken before folding, so the folded ribbon can be shown to ask for less.
    const int LHeight = Ribbon->sizeHint().height();

    // Tab index 1 is Collection. A double click there folds the ribbon: the page stack hides and
    // the active tab's groups go with it.
    QTest::mouseDClick(LTabBar, Qt::LeftButton, {}, LTabBar->tabRect(1).center());
    EXPECT_TRUE(Ribbon->IsMinimized());
    EXPECT_FALSE(LPages->isVisible());
    EXPECT_FALSE(GroupsShown(Ribbon->ActiveTab()));
    EXPECT_LT(Ribbon->sizeHint().height(), LHeight);

    QTest::mouseDClick(LTabBar, Qt::LeftButton, {}, LTabBar->tabRect(1).center());
    EXPECT_FALSE(Ribbon->IsMinimized());
    EXPECT_TRUE(GroupsShown(Ribbon->ActiveTab()));
    // Folding and unfolding each emit MinimizedChanged once, first with true and then with false.
    ASSERT_EQ(LMinimized.count(), 2);
    EXPECT_TRUE(LMinimized.at(0).at(0).toBool());
    EXPECT_FALSE(LMinimized.at(1).at(0).toBool());
}

TEST_F(RibbonWindow, AClickOnATabOfTheFoldedRibbonShowsItsGroupsUntilTheNextClickElsewhere)
{
    auto* LTabBar = Find<QTabBar>("RibbonTabBar");
    Ribbon->SetMinimized(true);

    // Index 2 is Statistics. On a folded ribbon one click activates it and shows its groups while
    // the ribbon stays minimized.
    QTest::mouseClick(LTabBar, Qt::LeftButton, {}, LTabBar->tabRect(2).center());
    EXPECT_EQ(Ribbon->ActiveTab(), Statistics);
    EXPECT_TRUE(GroupsShown(Statistics));
    EXPECT_TRUE(Ribbon->IsMinimized());

    // Clicks inside the ribbon keep the groups up; a click in the client area folds them.
    QApplication::processEvents(); // lay the window out again, as a user's pause would
    QTest::mouseClick(Statistics->Groups().first(), Qt::LeftButton);
    EXPECT_TRUE(GroupsShown(Statistics));
    // A click in the client area hides the shown groups again, but does not unfold the ribbon.
    QTest::mouseClick(Editor, Qt::LeftButton);
    EXPECT_FALSE(GroupsShown(Statistics));
    EXPECT_TRUE(Ribbon->IsMinimized());
}

TEST_F(RibbonWindow, ShortcutsWorkWhateverTabIsShowing)
{
    QAction* LExit = NewAction("acnExit", "Exit");
    LExit->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    Home->AddGroup(QStringLiteral("Exit"))->AddLargeButton(LExit);
    // Window shortcuts fire only while their window is active, so the test waits for that before
    // pressing the keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Ribbon->SetActiveTab(Data);

    QSignalSpy LTriggered(LExit, &QAction::triggered);
    // The action's button lies on Home while Data is showing, yet Ctrl+Alt+E still triggers it.
    // Using Alt in a chord opens no key tips.
    QTest::keyClick(Editor, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(LTriggered.count(), 1);
    EXPECT_FALSE(Ribbon->IsKeyTipsVisible());
}

TEST_F(RibbonWindow, QuickAccessButtonsRunTheirActions)
{
    QAction* LSettings = NewAction("acnSettings", "Settings");
    Ribbon->AddQuickAccessAction(LSettings);
    // A quick-access button is named from its action, as acnSettings gives btnSettings, and lives
    // on the ribbon's quick access toolbar.
    auto* LButton = Find<QToolButton>("btnSettings");
    ASSERT_NE(LButton, nullptr);
    EXPECT_EQ(LButton->parentWidget(), Ribbon->QuickAccessToolBar());
    QSignalSpy LTriggered(LSettings, &QAction::triggered);
    QTest::mouseClick(LButton, Qt::LeftButton);
    EXPECT_EQ(LTriggered.count(), 1);
}

TEST(RibbonStyle, OnlyTheExactName2010GivesThe2010Look)
{
    const struct
    {
        const char* Name;
        TRibbonStyle Style;
    } LCases[] = {
        { "2010", TRibbonStyle::rs2010 },
        { "2007", TRibbonStyle::rs2007 },
        { "", TRibbonStyle::rs2007 },
        { " 2010", TRibbonStyle::rs2007 },
        { "Office 2010", TRibbonStyle::rs2007 },
    };
    // Only the exact string "2010" selects rs2010. Every other name, including empty, a leading
    // blank or a longer name, gives rs2007.
    for (const auto& LCase : LCases)
        EXPECT_EQ(RibbonStyleFromName(QLatin1String(LCase.Name)), LCase.Style) << LCase.Name;
}

TEST_F(RibbonWindow, The2007And2010LooksDifferVisibly)
{
    Ribbon->SetRibbonStyle(QStringLiteral("2010"));
    QApplication::processEvents();
    const QImage L2010 = Ribbon->grab().toImage();
    const QSize LButton2010 = Ribbon->ApplicationButton()->size();

    Ribbon->SetRibbonStyle(QStringLiteral("2007"));
    // The layout is activated and events processed after the switch, so the grabbed image and the
    // button size belong to the 2007 look.
    Window->layout()->activate();
    QApplication::processEvents();
    EXPECT_EQ(Ribbon->RibbonStyle(), TRibbonStyle::rs2007);
    const QImage L2007 = Ribbon->grab().toImage();
    const QSize LButton2007 = Ribbon->ApplicationButton()->size();

    EXPECT_NE(L2007, L2010);
    // The orb is round (square box); the 2010 button is a tab wider than it is high.
    EXPECT_EQ(LButton2007.width(), LButton2007.height());
    EXPECT_GT(LButton2010.width(), LButton2010.height());
}

TEST_F(RibbonWindow, ApplicationButtonOpensTheBackstageAndEscapeClosesIt)
{
    QSignalSpy LOpened(Backstage, &TBackstageView::Opened);
    QSignalSpy LClosed(Backstage, &TBackstageView::Closed);

    QTest::mouseClick(Ribbon->ApplicationButton(), Qt::LeftButton);
    ASSERT_TRUE(Backstage->IsOpen());
    EXPECT_TRUE(Backstage->isVisible());
    // The open view covers exactly the host's rectangle, which is the client area below the
    // ribbon.
    EXPECT_EQ(Backstage->geometry(), Host->rect());
    EXPECT_EQ(LOpened.count(), 1);

    QTest::keyClick(Backstage, Qt::Key_Escape);
    EXPECT_FALSE(Backstage->IsOpen());
    EXPECT_FALSE(Backstage->isVisible());
    EXPECT_EQ(LClosed.count(), 1);

    // The application button toggles, and its key tip opens the view as well.
    PressAndReleaseAlt();
    // Key tip E opens the backstage like a click. The next click on the button closes it again,
    // making two openings and two closings in total.
    QTest::keyClick(Editor, Qt::Key_E);
    EXPECT_TRUE(Backstage->IsOpen());
    QTest::mouseClick(Ribbon->ApplicationButton(), Qt::LeftButton);
    EXPECT_FALSE(Backstage->IsOpen());
    EXPECT_EQ(LOpened.count(), 2);
    EXPECT_EQ(LClosed.count(), 2);
}

TEST_F(RibbonWindow, EscapeInsideABackstagePageClosesTheView)
{
    TBackstagePage* LPage = Backstage->AddPage(QStringLiteral("Database"), QStringLiteral("bsDatabase"));
    auto* LPageEditor = new QLineEdit(LPage);
    Backstage->Popup();
    LPageEditor->setFocus();
    // Escape pressed in an editor inside a page reaches the view and closes it.
    QTest::keyClick(LPageEditor, Qt::Key_Escape);
    EXPECT_FALSE(Backstage->IsOpen());
}

TEST_F(RibbonWindow, BackstageFollowsTheSizeOfItsHost)
{
    Backstage->Popup();
    Window->resize(1000, 700);
    // After the window grows, processed events let the view follow the host's new size.
    QApplication::processEvents();
    EXPECT_EQ(Backstage->geometry(), Host->rect());
}

TEST_F(RibbonWindow, BackstageButtonsComeAfterThePagesAndCloseTheViewBeforeTheirAction)
{
    TBackstagePage* LDatabase = Backstage->AddPage(QStringLiteral("Database"), QStringLiteral("bsDatabase"));
    QAction* LSettings = NewAction("acnSettings", "Settings");
    QToolButton* LSettingsButton = Backstage->AddButton(LSettings);
    TBackstagePage* LHelp = Backstage->AddPage(QStringLiteral("Help"), QStringLiteral("bsHelp"));
    QAction* LExit = NewAction("acnExit", "Exit");
    QToolButton* LExitButton = Backstage->AddButton(LExit);

    // Each page gets a button named after the page plus "Button".
    auto* LHelpButton = Find<QToolButton>("bsHelpButton");
    ASSERT_NE(LHelpButton, nullptr);
    Backstage->Popup();
    QApplication::processEvents();
    // The pages were added as Database, Settings, Help, Exit, but the page buttons sit above the
    // action buttons: Database, Help, Settings, Exit from top to bottom.
    EXPECT_LT(Find<QToolButton>("bsDatabaseButton")->y(), LHelpButton->y());
    EXPECT_LT(LHelpButton->y(), LSettingsButton->y());
    EXPECT_LT(LSettingsButton->y(), LExitButton->y());

    // The first page added is active when the view opens, and clicking another page's button
    // switches pages.
    EXPECT_EQ(Backstage->ActivePage(), LDatabase);
    QTest::mouseClick(LHelpButton, Qt::LeftButton);
    EXPECT_EQ(Backstage->ActivePage(), LHelp);
    EXPECT_TRUE(LHelp->isVisible());
    EXPECT_FALSE(LDatabase->isVisible());

    // Starting at true makes the check fail if the slot never runs, as well as if the view is
    // still open when the action fires.
    bool LOpenWhileTriggered = true;
    QObject::connect(LSettings, &QAction::triggered, [&] { LOpenWhileTriggered = Backstage->IsOpen(); });
    QTest::mouseClick(LSettingsButton, Qt::LeftButton);
    EXPECT_FALSE(LOpenWhileTriggered);
    EXPECT_FALSE(Backstage->IsOpen());

    LExit->setEnabled(false);
    // Action buttons in the backstage follow their action's enabled state and text.
    EXPECT_FALSE(LExitButton->isEnabled());
    LExit->setText(QStringLiteral("Quit"));
    EXPECT_EQ(LExitButton->text(), QStringLiteral("Quit"));
}

} // namespace

namespace {

// The main window's layout: the backstage view lies over the client widget that holds
// the ribbon as well. The application button and the tabs must stay visible and
// clickable above the open view, or the user has no way back but Escape.
TEST(RibbonBackstageInItsWindow, TheTabRowStaysUncoveredAndLeadsBack)
{
    QWidget LWindow;
    LWindow.resize(900, 600);
    // With zero margins the ribbon starts at the window's top edge.
    auto* LLayout = new QVBoxLayout(&LWindow);
    LLayout->setContentsMargins(0, 0, 0, 0);
    auto* LRibbon = new TRibbon(&LWindow);
    LRibbon->setObjectName(QStringLiteral("Ribbon"));
    LLayout->addWidget(LRibbon);
    auto* LClient = new QLineEdit(&LWindow);
    LClient->setObjectName(QStringLiteral("Client"));
    LLayout->addWidget(LClient, 1);
    // Here the backstage is a direct child of the window rather than of a client host, so its
    // geometry is in window coordinates and it must keep itself below the tab row.
    auto* LBackstage = new TBackstageView(&LWindow);
    LBackstage->AddPage(QStringLiteral("Database"), QStringLiteral("bspDatabase"));
    LRibbon->SetApplicationButton(QStringLiteral("Edit"), QStringLiteral("E"));
    LRibbon->SetBackstageView(LBackstage);
    TRibbonTab* LHome = LRibbon->AddTab(QStringLiteral("rtHome"), QStringLiteral("Home"), QStringLiteral("H"));
    TRibbonTab* LData = LRibbon->AddTab(QStringLiteral("rtData"), QStringLiteral("Data"), QStringLiteral("D"));
    auto* LAction = new QAction(QStringLiteral("About"), &LWindow);
    LAction->setObjectName(QStringLiteral("acnAbout"));
    LHome->AddGroup(QStringLiteral("About"))->AddLargeButton(LAction);
    LRibbon->SetActiveTab(LHome);
    LWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&LWindow));

    QWidget* LAppButton = LRibbon->ApplicationButton();
    QTabBar* LTabBar = LRibbon->findChild<QTabBar*>(QStringLiteral("RibbonTabBar"));
    ASSERT_TRUE(LTabBar);
    // The widget's rectangle is mapped into window coordinates and tested against the backstage
    // geometry; any overlap counts as covered.
    auto LUncovered = [&](QWidget* AWidget) {
        const QRect LInWindow(AWidget->mapTo(&LWindow, QPoint(0, 0)), AWidget->size());
        return !LBackstage->geometry().intersects(LInWindow);
    };

    QTest::mouseClick(LAppButton, Qt::LeftButton);
    ASSERT_TRUE(LBackstage->IsOpen());
    EXPECT_TRUE(LUncovered(LAppButton));
    EXPECT_TRUE(LUncovered(LTabBar));
    // The view still reaches the window's bottom and contains the client editor, so it is lowered
    // rather than shrunk away from the client area.
    EXPECT_EQ(LBackstage->geometry().bottom(), LWindow.rect().bottom()) << "it still covers the client area";
    EXPECT_TRUE(LBackstage->geometry().contains(LClient->geometry()));

    // The application button closes it again, and so does a click on a tab.
    QTest::mouseClick(LAppButton, Qt::LeftButton);
    EXPECT_FALSE(LBackstage->IsOpen());
    QTest::mouseClick(LAppButton, Qt::LeftButton);
    ASSERT_TRUE(LBackstage->IsOpen());
    // Index 1 is Data, the second of the two tabs. Clicking it closes the view and activates that
    // tab.
    const int LDataIndex = 1;
    QTest::mouseClick(LTabBar, Qt::LeftButton, {}, LTabBar->tabRect(LDataIndex).center());
    EXPECT_FALSE(LBackstage->IsOpen());
    EXPECT_EQ(LRibbon->ActiveTab(), LData);
}

} // namespace

namespace {

// The main window shows only the tab of the active group: switching from "Home" to
// "Collection" swaps a short tab for a longer one. The tab row must grow with it, in
// either look, instead of keeping the old width and hiding tabs behind scroll buttons.
TEST(RibbonTabRow, GrowsWhenALongerTabIsShown)
{
    // Both looks are checked. Each pass builds its own window on the stack, destroyed at the end
    // of the pass.
    for (const char* LStyle : { "2007", "2010" }) {
        QWidget LWindow;
        LWindow.resize(900, 300);
        auto* LLayout = new QVBoxLayout(&LWindow);
        auto* LRibbon = new TRibbon(&LWindow);
        LLayout->addWidget(LRibbon);
        LLayout->addStretch(1);
        LRibbon->SetApplicationButton(QStringLiteral("Edit"), QStringLiteral("E"));
        LRibbon->SetRibbonStyle(QLatin1String(LStyle));
        TRibbonTab* LHome = LRibbon->AddTab(QStringLiteral("rtHome"), QStringLiteral("Home"), QStringLiteral("H"));
        TRibbonTab* LCollection = LRibbon->AddTab(
            QStringLiteral("rtCollections"), QStringLiteral("Collection of Stamps"), QStringLiteral("C"));
        LRibbon->AddTab(QStringLiteral("rtData"), QStringLiteral("Data"), QStringLiteral("D"));
        // The long tab is hidden before the first show, so the tab row is first laid out for the
        // shorter captions.
        LRibbon->SetTabVisible(LCollection, false);
        LWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&LWindow));

        LRibbon->SetTabVisible(LCollection, true);
        // Showing the long tab and hiding Home swaps a short caption for a longer one.
        LRibbon->SetTabVisible(LHome, false);
        LRibbon->SetActiveTab(LCollection);
        // Events are processed so the tab row has been resized before its width is read.
        QApplication::processEvents();

        auto* LTabBar = LRibbon->findChild<QTabBar*>(QStringLiteral("RibbonTabBar"));
        ASSERT_TRUE(LTabBar);
        // A width at least as large as the size hint means every visible tab fits without
        // scrolling.
        EXPECT_GE(LTabBar->width(), LTabBar->sizeHint().width()) << LStyle;
        // The tab bar's scroll arrows are tool buttons among its children, and none of them may be
        // visible.
        for (QToolButton* LScroll : LTabBar->findChildren<QToolButton*>())
            EXPECT_FALSE(LScroll->isVisible()) << LStyle << ": scroll buttons shown";
    }
}

} // namespace
