#include "platform/ui/NullableDateEdit.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class NullableDateEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
    }

    QString Text() const { return edit.findChild<QLineEdit*>()->text(); }

    TNullableDateEdit edit;
};

TEST_F(NullableDateEditTest, StartsEmptyAndTakesAndDropsDates)
{
    EXPECT_TRUE(edit.IsNull());
    EXPECT_FALSE(edit.Date().isValid());
    EXPECT_TRUE(Text().isEmpty());
    QSignalSpy changed(&edit, &TNullableDateEdit::DateChanged);

    edit.SetDate(QDate(1990, 5, 17));
    EXPECT_EQ(edit.Date(), QDate(1990, 5, 17));
    EXPECT_EQ(Text(), "1990-05-17");
    edit.SetDate(QDate());
    EXPECT_TRUE(edit.IsNull());
    EXPECT_TRUE(Text().isEmpty());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(changed.last().at(0).toDate().isValid());
    edit.Clear(); // already empty: no signal
    EXPECT_EQ(changed.count(), 2);

    // A date picked in the calendar fills the empty edit.
    QCalendarWidget* calendar = edit.calendarWidget();
    calendar->setSelectedDate(QDate(1975, 12, 24));
    QTest::keyClick(calendar->findChild<QAbstractItemView*>(), Qt::Key_Return);
    EXPECT_EQ(edit.Date(), QDate(1975, 12, 24));
    EXPECT_EQ(Text(), "1975-12-24");
    edit.Clear();

    // Focus leaving an empty edit does not bring a date back.
    edit.clearFocus();
    EXPECT_TRUE(edit.IsNull());
    EXPECT_TRUE(Text().isEmpty());
}

TEST_F(NullableDateEditTest, KeysEmptyAndFillIt)
{
    edit.SetDate(QDate(2001, 2, 3));
    edit.findChild<QLineEdit*>()->selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_TRUE(edit.IsNull());
    EXPECT_TRUE(Text().isEmpty());

    // The arrow key on an empty edit starts from today.
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_FALSE(edit.IsNull());
    EXPECT_TRUE(edit.Date().isValid());
    QTest::keyClick(&edit, Qt::Key_Backspace);
    edit.findChild<QLineEdit*>()->selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_TRUE(edit.IsNull());
}

} // namespace
