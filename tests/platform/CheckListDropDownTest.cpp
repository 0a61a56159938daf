/*
 * Tests a drop-down whose list items carry check boxes. SetUp fills it with three statuses, each
 * with a description, an optional short description and an integer tag, then shows it so its popup
 * can be opened. The first test checks the shown text, the tooltip, the CheckedChanged signal and
 * the checked descriptions and tags, all in list order. The second test toggles items inside the
 * open popup by mouse and by keyboard.
 */
#include "platform/ui/CheckListDropDown.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The status list of a filter panel: statuses with their ids as tags.
class CheckListDropDownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The short description is empty for the first two items, so they are shown by their full
        // description. Only the third shows its short form.
        box.AddItem(QStringLiteral("Have"), QString(), 1);
        box.AddItem(QStringLiteral("Want to trade"), QString(), 2);
        box.AddItem(QStringLiteral("A very long status description"), QStringLiteral("A very lon..."), 3);
        box.resize(200, 24);
        box.show();
        // The popup and the mouse clicks in the second test need a window that is actually on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    TCheckListDropDown box;
};

TEST_F(CheckListDropDownTest, ShowsShortDescriptionsOfTheCheckedItems)
{
    QSignalSpy changed(&box, &TCheckListDropDown::CheckedChanged);
    // Nothing checked shows a single blank.
    EXPECT_EQ(box.DisplayText(), " ");
    // Arguments are list positions, not tags: position 2 carries tag 3. Checking it before
    // position 0 still yields "Have" first, because text and tags follow list order.
    box.SetChecked(2, true);
    box.SetChecked(0, true);
    box.SetChecked(0, true); // no change, no signal
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(box.DisplayText(), "Have, A very lon...");
    EXPECT_EQ(box.toolTip(), box.DisplayText());
    EXPECT_EQ(box.CheckedDescriptions(), QStringList({ "Have", "A very long status description" }));
    EXPECT_EQ(box.CheckedTags(), QVariantList({ 1, 3 }));
    box.ClearChecks();
    // One signal for the whole clear, not one per item that was checked.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(box.DisplayText(), " ");
    EXPECT_TRUE(box.CheckedTags().isEmpty());
}

TEST_F(CheckListDropDownTest, ClicksInTheOpenListToggleAndKeepItOpen)
{
    box.showPopup();
    QAbstractItemView* list = box.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // Middle of row 1, the item tagged 2; reused so the second click hits the same row.
    const QPoint second = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    // A click toggles the item without closing the popup.
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(box.CheckedTags(), QVariantList({ 2 }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_TRUE(box.CheckedTags().isEmpty());

    list->setCurrentIndex(list->model()->index(0, 0));
    // Space toggles the current row, here row 0 with tag 1.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(box.CheckedTags(), QVariantList({ 1 }));
    box.hidePopup();
}

} // namespace
