#include "WholeProgramTest.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/NavigationPaneSplitter.h"
#include "shell/FormVeloraMain.h"
#include "shell/VeloraStartup.h"

#include <QStackedWidget>
#include <QToolButton>

// The navigation pane folded with the pin in a group's panel, as the user does it: the
// room it gives up goes to the window beside it.

namespace {

struct TPinCase
{
    const char* Name;
    int Group;
};

void PrintTo(const TPinCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

class ProgramNavigationPin : public WholeProgramTest, public ::testing::WithParamInterface<TPinCase>
{
};

// The pane and the pages share the splitter with nothing between them but its handle.
::testing::AssertionResult PagesFillTheRest(TfrmVeloraMain* AMain)
{
    const int handle = AMain->splNavBar->handleWidth();
    const int paneRight = AMain->NavBar->geometry().right();
    const QRect pages = AMain->pcForms->geometry();
    if (pages.left() != paneRight + 1 + handle || pages.right() != AMain->splNavBar->width() - 1)
        return ::testing::AssertionFailure()
            << "pane " << AMain->NavBar->width() << " px up to " << paneRight << ", pages from " << pages.left()
            << " to " << pages.right() << " in a splitter of " << AMain->splNavBar->width() << " px";
    return ::testing::AssertionSuccess();
}

TEST_P(ProgramNavigationPin, FoldingThePaneGivesItsRoomToTheWindow)
{
    ASSERT_TRUE(StartProgram());
    TfrmVeloraMain* main = MainWindow();
    // The offscreen screen is 800 px square, where the Collection page alone needs more
    // than the window has and squeezes the pane to its minimum: the window gets the size
    // it opens at on a common desktop.
    main->resize(DecideWindowLayout(QSize(1600, 1000), false, QRect()).ClientSize);
    TNavigationGroup* group = main->NavBar->Group(GetParam().Group);
    ASSERT_NE(group, nullptr);
    if (main->NavBar->ActiveGroup() != group) {
        ASSERT_TRUE(Click(group->Button()));
    }
    QWidget* pin = group->Control()->findChild<QWidget*>(QStringLiteral("imgbtnNavBar"));
    ASSERT_NE(pin, nullptr);
    ASSERT_TRUE(WaitFor([pin] { return pin->isVisible(); }));
    ASSERT_TRUE(WaitFor([main] { return PagesFillTheRest(main); }));
    const int expandedWidth = main->NavBar->width();
    const int pagesWidth = main->pcForms->width();
    ASSERT_GT(expandedWidth, main->NavBar->MinimumPaneWidth());

    ASSERT_TRUE(Click(pin));
    ASSERT_TRUE(WaitFor([main] { return main->NavBar->IsCollapsed(); }));
    EXPECT_TRUE(WaitFor([main] { return PagesFillTheRest(main); }, 5000)) << PagesFillTheRest(main).message();
    EXPECT_EQ(main->NavBar->width(), main->NavBar->MinimumPaneWidth());
    EXPECT_EQ(main->pcForms->width(), pagesWidth + expandedWidth - main->NavBar->MinimumPaneWidth());

    // The pin went with the folded panel; the pane's own button opens it again.
    auto* expand = main->NavBar->findChild<QToolButton*>(QStringLiteral("NavigationPaneCollapseButton"));
    ASSERT_TRUE(Click(expand));
    ASSERT_TRUE(WaitFor([main] { return !main->NavBar->IsCollapsed(); }));
    EXPECT_TRUE(WaitFor([main, expandedWidth] { return main->NavBar->width() == expandedWidth; }, 5000))
        << main->NavBar->width();
    EXPECT_TRUE(WaitFor([main] { return PagesFillTheRest(main); }, 5000)) << PagesFillTheRest(main).message();
    EXPECT_EQ(main->pcForms->width(), pagesWidth);
}

INSTANTIATE_TEST_SUITE_P(Groups, ProgramNavigationPin,
    ::testing::Values(TPinCase { "Home", TfrmVeloraMain::giHome },
        TPinCase { "Collection", TfrmVeloraMain::giCollection },
        TPinCase { "Statistics", TfrmVeloraMain::giStatistics }),
    [](const ::testing::TestParamInfo<TPinCase>& AInfo) { return std::string(AInfo.param.Name); });

} // namespace
