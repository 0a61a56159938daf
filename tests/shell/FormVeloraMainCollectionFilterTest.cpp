#include "MainWindowTestHome.h"
#include "SettleLayouts.h"
#include "TestDatabase.h"
#include "browse/FilterPanel.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/DataModuleTessel.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "output/FormVeloraStatistics.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/NavigationPaneSplitter.h"
#include "shell/FormVeloraMain.h"
#include "shell/VeloraStartup.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

// The main window on a copy of the sample collection, the web catalogue out of reach.
class MainWindowCollectionFilter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DMTessel = &FTessel;
        qputenv("VELORA_SERVICE_URL", "http://127.0.0.1:1");
        ASSERT_TRUE(PrepareQuietMainWindowStart(FVelora.OpenCopy(TTestDatabase::tdSample)));
    }
    void TearDown() override
    {
        FWindow.reset();
        DMTessel = nullptr;
        frmVeloraMain = nullptr;
    }
    TfrmVeloraMain* NewMainWindow()
    {
        FWindow = std::make_unique<TfrmVeloraMain>();
        frmVeloraMain = FWindow.get();
        return FWindow.get();
    }

    TTestVelora FVelora;
    TDMTessel FTessel;
    std::unique_ptr<TfrmVeloraMain> FWindow;
};

// The Collection window inside the main window, on a copy of the sample collection whose
// records use seven countries: a filter on all of them makes a caption far wider than
// the row it sits in.
TEST_F(MainWindowCollectionFilter, ALongFilterCaptionLeavesTheWindowAndThePaneTheirWidths)
{
    TFbConnection* connection = DMVelora->ADConnection1;
    for (const char* country : { "Spain", "Italy" })
        connection->Execute(
            QStringLiteral("UPDATE STM_COLLECTION SET COU_ID = (SELECT ID FROM STM_COUNTRY WHERE NAME = "
                           "?), COU_NAME = ? WHERE ID = (SELECT MIN(ID) FROM STM_COLLECTION WHERE "
                           "COU_NAME = 'Germany')"),
            { QString::fromLatin1(country), QString::fromLatin1(country) });

    TfrmVeloraMain* window = NewMainWindow();
    window->show();
    window->resize(1300, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->NavBar->SetActiveGroupIndex(TfrmVeloraMain::giCollection);
    auto* collection = qobject_cast<TfrmVeloraCollection*>(window->GroupWindow(TfrmVeloraMain::giCollection));
    ASSERT_NE(collection, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([collection] { return collection->FormShown(); }, 30000));
    window->resize(1300, 800);
    window->splNavBar->setSizes({ 220, window->splNavBar->width() - 220 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == 1300; }, 30000));
    SettleLayouts();
    const int windowWidth = window->width();
    const int paneWidth = window->NavBar->width();
    const int searchWidth = collection->dbeFilterString->width();
    ASSERT_GT(paneWidth, 100) << windowWidth << " " << collection->minimumSizeHint().width() << " "
                              << collection->width() << " " << window->minimumSizeHint().width();

    QAbstractItemModel* list = collection->dsViewByChecks;
    int checked = 0;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QString text = list->index(row, 0).data().toString();
        if (!text.startsWith(QLatin1Char('(')) && text.contains(QStringLiteral("  (")))
            checked += list->setData(list->index(row, 0), Qt::Checked, Qt::CheckStateRole) ? 1 : 0;
    }
    ASSERT_EQ(checked, 7);
    QLabel* caption = collection->labFilterCaption;
    ASSERT_TRUE(QTest::qWaitFor([caption] { return !caption->isHidden(); }, 30000));
    SettleLayouts();

    EXPECT_EQ(window->width(), windowWidth);
    EXPECT_EQ(window->NavBar->width(), paneWidth);
    EXPECT_EQ(collection->dbeFilterString->width(), searchWidth);
    // The pane can still be dragged wider and back while the filter is on.
    window->splNavBar->setSizes({ paneWidth + 60, window->splNavBar->width() - paneWidth - 60 });
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->NavBar->width() == paneWidth + 60; }, 5000))
        << window->NavBar->width();
    window->splNavBar->setSizes({ paneWidth, window->splNavBar->width() - paneWidth });
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->NavBar->width() == paneWidth; }, 5000)) << window->NavBar->width();
    SettleLayouts();
    EXPECT_EQ(window->width(), windowWidth);

    FWindow.reset();
    frmVeloraMain = nullptr;
}

// Home's "Search Records" switches to the Collection window with its filter panel open,
// and the ribbon's Advanced Filter pressed.
TEST_F(MainWindowCollectionFilter, SearchRecordsOnHomeOpensTheFilterPanel)
{
    TfrmVeloraMain* window = NewMainWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QWidget* home = window->GroupWindow(TfrmVeloraMain::giHome);
    ASSERT_NE(home, nullptr);
    auto* link = home->findChild<QLabel*>(QStringLiteral("lnkSearchRecords"));
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    auto* collection = qobject_cast<TfrmVeloraCollection*>(window->GroupWindow(TfrmVeloraMain::giCollection));
    ASSERT_NE(collection, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([collection] { return collection->FormShown(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([collection] { return collection->panFilter->IsOpen(); }, 30000));
    auto* ribbonAction = window->findChild<QAction*>(QStringLiteral("acnCollectionAdvancedFilter"));
    ASSERT_NE(ribbonAction, nullptr);
    EXPECT_TRUE(ribbonAction->isEnabled());
    EXPECT_TRUE(ribbonAction->isChecked());
    // The ribbon's button closes it again.
    ribbonAction->trigger();
    EXPECT_FALSE(collection->panFilter->IsOpen());
    EXPECT_FALSE(ribbonAction->isChecked());
    FWindow.reset();
}

namespace {

// Each shown control of the open panel's rows lies, or can be scrolled to lie, whole
// inside the panel; never past its edge where nobody can reach it.
void ExpectEveryParameterControlReachable(TFilterPanel* APanel)
{
    for (QWidget* child : APanel->panFilterParams->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        SCOPED_TRACE(child->objectName().toStdString());
        QWidget* area = child->parentWidget();
        while (area && area != APanel && !qobject_cast<QScrollArea*>(area))
            area = area->parentWidget();
        if (auto* scroll = qobject_cast<QScrollArea*>(area))
            scroll->ensureWidgetVisible(child, 0, 0);
        SettleLayouts();
        const QRect shown(child->mapTo(APanel, QPoint(0, 0)), child->size());
        EXPECT_TRUE(APanel->rect().contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                                    << shown.height() << " in " << APanel->width();
        EXPECT_EQ(child->visibleRegion().boundingRect(), child->rect());
    }
}

} // namespace

// The main window at the size it opens with on a 1600x1000 screen: the ribbon's Advanced
// Filter opens the panel's parameter rows of the Collection and of the Statistics window,
// and the navigation pane beside them keeps its width, the window its size.
TEST_F(MainWindowCollectionFilter, OpeningTheParameterRowsLeavesTheNavigationPaneItsWidth)
{
    TfrmVeloraMain* window = NewMainWindow();
    const QSize opening = DecideWindowLayout(QSize(1600, 1000), false, QRect()).ClientSize;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The test screen is smaller than the user's: the window takes that size afterwards.
    window->showNormal();
    window->resize(opening);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == opening; }, 30000))
        << window->width() << "x" << window->height();

    const struct
    {
        TfrmVeloraMain::TGroupIndex Group;
        const char* Action;
    } cases[] = {
        { TfrmVeloraMain::giCollection, "acnCollectionAdvancedFilter" },
        { TfrmVeloraMain::giStatistics, "acnStatisticsAdvancedFilter" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Action);
        window->NavBar->SetActiveGroupIndex(each.Group);
        QWidget* group = window->GroupWindow(each.Group);
        ASSERT_NE(group, nullptr);
        if (auto* collection = qobject_cast<TfrmVeloraCollection*>(group)) {
            ASSERT_TRUE(QTest::qWaitFor([collection] { return collection->FormShown(); }, 30000));
        } else if (auto* statistics = qobject_cast<TfrmVeloraStatistics*>(group)) {
            ASSERT_TRUE(QTest::qWaitFor([statistics] { return statistics->FormShown(); }, 30000));
        }
        auto* panel = group->findChild<TFilterPanel*>();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->isVisible(); }, 30000));
        SettleLayouts();
        ASSERT_FALSE(panel->IsOpen());
        const QSize windowSize = window->size();
        const int paneWidth = window->NavBar->width();
        ASSERT_EQ(windowSize, opening);
        ASSERT_GE(paneWidth, 150);

        auto* action = window->findChild<QAction*>(QString::fromLatin1(each.Action));
        ASSERT_NE(action, nullptr);
        QToolButton* button = nullptr;
        for (QToolButton* candidate : window->findChildren<QToolButton*>())
            if (candidate->defaultAction() == action && candidate->isVisible())
                button = candidate;
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->panFilterParams->isVisible(); }, 5000));
        SettleLayouts();

        EXPECT_EQ(window->NavBar->width(), paneWidth);
        EXPECT_EQ(window->size(), windowSize);
        ExpectEveryParameterControlReachable(panel);

        // Closed again, the rows leave the pane as it was.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([panel] { return !panel->IsOpen(); }, 5000));
        SettleLayouts();
        EXPECT_EQ(window->NavBar->width(), paneWidth);
        EXPECT_EQ(window->size(), windowSize);
    }
    FWindow.reset();
}
