#include "platform/ui/NavigationPane.h"

#include "platform/ui/NavigationPaneSplitter.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <memory>

namespace {

// The pane with the three groups of the main window beside a client area, in a shown
// window, and one navigation panel per group, each owned by a "child window".
class NavigationPaneWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Window = std::make_unique<QWidget>();
        Window->resize(800, 500);
        auto* LLayout = new QVBoxLayout(Window.get());
        LLayout->setContentsMargins(0, 0, 0, 0);
        Pane = new TNavigationPane;
        Pane->setObjectName(QStringLiteral("NavBar"));
        Client = new QWidget;
        Client->setObjectName(QStringLiteral("pcForms"));
        Splitter = new TNavigationPaneSplitter(Pane, Client, Window.get());
        Splitter->setObjectName(QStringLiteral("splNavBar"));
        LLayout->addWidget(Splitter);

        Home = Pane->AddGroup(QStringLiteral("nbgHome"), QStringLiteral("Home"));
        Collection = Pane->AddGroup(QStringLiteral("nbgCollections"), QStringLiteral("Collection"));
        Statistics = Pane->AddGroup(QStringLiteral("nbgStatistics"), QStringLiteral("Statistics"));
        for (int I = 0; I < 3; ++I) {
            Children[I] = std::make_unique<QWidget>();
            Panels[I] = new QLabel(QStringLiteral("panel %1").arg(I), Children[I].get());
            Panels[I]->setObjectName(QStringLiteral("pnlNavBar"));
            Panels[I]->setMinimumHeight(120 + I * 40);
        }
        Splitter->setSizes({ 200, 600 });
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }

    void TearDown() override
    {
        // The pane owns the panels once given; the children must go after it.
        Window.reset();
        for (auto& LChild : Children)
            LChild.reset();
    }

    // Drags the splitter handle to the x position (in splitter coordinates) with real mouse events.
    void DragHandleTo(int AX)
    {
        QSplitterHandle* LHandle = Splitter->handle(1);
        const QPoint LStart = LHandle->rect().center();
        const QPoint LStartGlobal = LHandle->mapToGlobal(LStart);
        const QPoint LTargetGlobal = Splitter->mapToGlobal(QPoint(AX, LHandle->y() + LStart.y()));
        QMouseEvent LPress(QEvent::MouseButtonPress, LStart, LStartGlobal, Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(LHandle, &LPress);
        QMouseEvent LMove(
            QEvent::MouseMove, LHandle->mapFromGlobal(LTargetGlobal), LTargetGlobal, Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(LHandle, &LMove);
        QMouseEvent LRelease(QEvent::MouseButtonRelease, LHandle->mapFromGlobal(LTargetGlobal), LTargetGlobal,
            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(LHandle, &LRelease);
    }

    std::unique_ptr<QWidget> Window;
    TNavigationPane* Pane = nullptr;
    QWidget* Client = nullptr;
    TNavigationPaneSplitter* Splitter = nullptr;
    TNavigationGroup* Home = nullptr;
    TNavigationGroup* Collection = nullptr;
    TNavigationGroup* Statistics = nullptr;
    std::unique_ptr<QWidget> Children[3];
    QLabel* Panels[3] = {};
};

TEST_F(NavigationPaneWindow, ChangingTheActiveGroupEmitsOnceAndShowsItsPanel)
{
    EXPECT_EQ(Pane->ActiveGroup(), Home);
    EXPECT_EQ(Window->findChild<QWidget*>(QStringLiteral("nbgCollectionsControl")), Collection->Control());
    for (int I = 0; I < 3; ++I)
        Pane->Groups().at(I)->SetPanel(Panels[I]);

    QSignalSpy LChanged(Pane, &TNavigationPane::ActiveGroupChanged);
    // From the code, then by the user's click on the group's button.
    Pane->SetActiveGroup(Collection);
    ASSERT_EQ(LChanged.count(), 1);
    EXPECT_EQ(LChanged.at(0).at(0).value<TNavigationGroup*>(), Collection);
    EXPECT_TRUE(Collection->Control()->isVisible());
    EXPECT_FALSE(Home->Control()->isVisible());
    EXPECT_EQ(Panels[1]->parentWidget(), Collection->Control());
    EXPECT_TRUE(Panels[1]->isVisible());
    EXPECT_GE(Collection->Control()->height(), Panels[1]->minimumHeight());
    EXPECT_EQ(Panels[1]->width(), Collection->Control()->width()) << "the panel fills its control";

    QTest::mouseClick(Statistics->Button(), Qt::LeftButton);
    ASSERT_EQ(LChanged.count(), 2);
    EXPECT_EQ(Pane->ActiveGroupIndex(), 2);
    EXPECT_TRUE(Panels[2]->isVisible());
    EXPECT_FALSE(Panels[1]->isVisible());
    EXPECT_TRUE(Statistics->Button()->isChecked());
    EXPECT_FALSE(Collection->Button()->isChecked());

    // The same group again, or an index out of range, is no change.
    Pane->SetActiveGroup(Statistics);
    QTest::mouseClick(Statistics->Button(), Qt::LeftButton);
    EXPECT_FALSE(Pane->SetActiveGroupIndex(3));
    EXPECT_FALSE(Pane->SetActiveGroupIndex(-1));
    EXPECT_EQ(LChanged.count(), 2);
    EXPECT_EQ(Pane->ActiveGroup(), Statistics);
    EXPECT_TRUE(Statistics->Button()->isChecked());
}

TEST_F(NavigationPaneWindow, ANewPanelReplacesTheOneShownBefore)
{
    Home->SetPanel(Panels[0]);
    Home->SetPanel(Panels[2]);
    EXPECT_EQ(Home->Panel(), Panels[2]);
    EXPECT_TRUE(Panels[2]->isVisible());
    EXPECT_FALSE(Panels[0]->isVisible());
    EXPECT_GE(Home->Control()->minimumHeight(), Panels[2]->minimumHeight());

    // Giving the same panel again keeps it shown once, not twice in the layout.
    Home->SetPanel(Panels[2]);
    EXPECT_EQ(Home->Control()->layout()->count(), 1);
    EXPECT_TRUE(Panels[2]->isVisible());
}

TEST_F(NavigationPaneWindow, TheSplitterCannotCollapseThePane)
{
    DragHandleTo(0);
    EXPECT_EQ(Pane->width(), 50);
    EXPECT_TRUE(Pane->isVisible());

    DragHandleTo(260);
    EXPECT_NEAR(Pane->width(), 260, 2);

    Splitter->setSizes({ 0, 800 });
    EXPECT_GE(Pane->width(), 50);
    EXPECT_GE(Splitter->sizes().at(0), 50);

    // A larger minimum holds as well.
    Splitter->SetMinimumSize(120);
    DragHandleTo(10);
    EXPECT_EQ(Pane->width(), 120);
}

TEST_F(NavigationPaneWindow, CollapsedPaneIsANarrowBarOfGroupButtons)
{
    Home->SetPanel(Panels[0]);
    QSignalSpy LCollapsed(Pane, &TNavigationPane::CollapsedChanged);
    QTest::mouseClick(Window->findChild<QToolButton*>(QStringLiteral("NavigationPaneCollapseButton")), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(Pane->IsCollapsed());
    EXPECT_EQ(Pane->width(), 50);
    EXPECT_FALSE(Panels[0]->isVisible());
    EXPECT_TRUE(Collection->Button()->isVisible());

    // Folded, the bar cannot be dragged wider.
    DragHandleTo(300);
    EXPECT_EQ(Pane->width(), 50);

    // The group buttons still work while folded.
    QTest::mouseClick(Collection->Button(), Qt::LeftButton);
    EXPECT_EQ(Pane->ActiveGroup(), Collection);

    Pane->SetCollapsed(false);
    QApplication::processEvents();
    EXPECT_NEAR(Pane->width(), 200, 2) << "unfolding gives back the width it had";
    EXPECT_EQ(LCollapsed.count(), 2);
}

} // namespace

namespace {

// The main window's order: the pane is laid out with the narrow Home panel, the
// Collection panel with its status tree arrives later. The splitter sized the pane once,
// so the tree must fit the width it got then.
TEST(NavigationPaneWidth, APanelShownAfterTheFirstLayoutIsNotClipped)
{
    QWidget LWindow;
    LWindow.resize(1200, 700);
    auto* LLayout = new QVBoxLayout(&LWindow);
    auto* LPane = new TNavigationPane;
    LPane->setObjectName(QStringLiteral("NavBar"));
    auto* LClient = new QWidget;
    LClient->setObjectName(QStringLiteral("pcForms"));
    LLayout->addWidget(new TNavigationPaneSplitter(LPane, LClient, &LWindow));
    TNavigationGroup* LHome = LPane->AddGroup(QStringLiteral("nbgHome"), QStringLiteral("Home"));
    TNavigationGroup* LCollection = LPane->AddGroup(QStringLiteral("nbgCollections"), QStringLiteral("Collection"));
    auto* LHomePanel = new QLabel(QStringLiteral("Home"));
    LHomePanel->setObjectName(QStringLiteral("pnlNavBar"));
    LHome->SetPanel(LHomePanel);
    LWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&LWindow));

    auto* LTree = new QTreeWidget;
    LTree->setObjectName(QStringLiteral("tvStatus"));
    LTree->setHeaderHidden(true);
    auto* LGroup = new QTreeWidgetItem(LTree, { QStringLiteral("Custom Tags") });
    new QTreeWidgetItem(LGroup, { QStringLiteral("For replace") });
    LCollection->SetPanel(LTree);
    LPane->SetActiveGroup(LCollection);
    QApplication::processEvents();

    const QRect LText = LTree->visualItemRect(LGroup);
    EXPECT_GE(LTree->viewport()->width(),
        LText.left() + LTree->fontMetrics().horizontalAdvance(LGroup->text(0)) + 4 + LTree->iconSize().width());
}

} // namespace
