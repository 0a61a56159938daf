#include "platform/ui/NullableDateEdit.h"

#include "TestMessages.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The editor in a window with a second control to move the focus to.
class NullableDateEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&edit);
        layout->addWidget(&other);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        edit.setFocus();
    }

    QString Text() const { return edit.findChild<QLineEdit*>()->text(); }
    void SelectAllAndType(const QString& AKeys)
    {
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&edit, AKeys);
    }

    QWidget window;
    TNullableDateEdit edit { &window };
    QLineEdit other { &window };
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
    other.setFocus();
    EXPECT_TRUE(edit.IsNull());
    EXPECT_TRUE(Text().isEmpty());
}

// What is typed, with the whole old text selected first, is what the editor holds once
// the user moves on; a text that is no date is refused in words and the old date stays.
TEST_F(NullableDateEditTest, TypedTextGivesTheTypedDateOrARefusal)
{
    const QDate before(2001, 2, 3);
    const struct
    {
        const char* Name;
        QDate Start;
        const char* Keys;
        QDate Expected;
        const char* Shown;
        bool Refused;
    } cases[] = {
        { "a whole date into an empty editor", QDate(), "1999-03-15", QDate(1999, 3, 15), "1999-03-15", false },
        { "a whole date over another", before, "2020-05-17", QDate(2020, 5, 17), "2020-05-17", false },
        { "a date of the first century", before, "0005-01-01", QDate(5, 1, 1), "0005-01-01", false },
        { "single-digit month and day", before, "1999-3-5", QDate(1999, 3, 5), "1999-03-05", false },
        { "slashes", QDate(), "1999/12/31", QDate(1999, 12, 31), "1999-12-31", false },
        { "digits only", before, "19990315", QDate(1999, 3, 15), "1999-03-15", false },
        { "a year alone", before, "1999", before, "2001-02-03", true },
        { "a year and a month", QDate(), "1999-03", QDate(), "", true },
        { "a day the month lacks", before, "2021-02-30", before, "2001-02-03", true },
        { "a thirteenth month", before, "2021-13-01", before, "2001-02-03", true },
        { "the year nought", before, "0000-01-01", before, "2001-02-03", true },
        { "letters are not taken", before, "1999-0a3-1x5", QDate(1999, 3, 15), "1999-03-15", false },
    };
    for (const auto& each : cases) {
        for (const bool byEnter : { false, true }) {
            SCOPED_TRACE(std::string(each.Name) + (byEnter ? ", Enter" : ", focus moves on"));
            edit.SetDate(each.Start);
            edit.setFocus();
            TestMessages::Reset();
            SelectAllAndType(QString::fromLatin1(each.Keys));
            if (byEnter)
                QTest::keyClick(&edit, Qt::Key_Return);
            else
                other.setFocus(Qt::TabFocusReason);
            EXPECT_EQ(edit.Date(), each.Expected);
            EXPECT_EQ(edit.IsNull(), !each.Expected.isValid());
            EXPECT_EQ(Text(), QString::fromLatin1(each.Shown));
            if (each.Refused) {
                ASSERT_EQ(TestMessages::Shown().size(), 1);
                EXPECT_EQ(TestMessages::LastText(),
                    QStringLiteral("'%1' is not a date. Type a date as year-month-day, for example 1999-03-15.")
                        .arg(QString::fromLatin1(each.Keys)));
            } else {
                EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
            }
        }
    }
}

// A whole date is taken as soon as it is typed, so a save started before the focus
// moves (a shortcut, a toolbar button) stores it; a partial one is only marked.
TEST_F(NullableDateEditTest, AWholeDateCountsAsItIsTypedAndAPartialOneIsMarked)
{
    edit.SetDate(QDate(2001, 2, 3));
    QSignalSpy changed(&edit, &TNullableDateEdit::DateChanged);
    SelectAllAndType(QStringLiteral("1999-03"));
    EXPECT_EQ(edit.Date(), QDate(2001, 2, 3));
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_FALSE(edit.HasAcceptableInput());
    EXPECT_FALSE(edit.lineEdit()->toolTip().isEmpty());
    QTest::keyClicks(&edit, QStringLiteral("-15"));
    EXPECT_EQ(edit.Date(), QDate(1999, 3, 15));
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).toDate(), QDate(1999, 3, 15));
    EXPECT_TRUE(edit.HasAcceptableInput());
    EXPECT_TRUE(edit.lineEdit()->toolTip().isEmpty());
}

TEST_F(NullableDateEditTest, KeysEmptyStepAndFillIt)
{
    QSignalSpy changed(&edit, &TNullableDateEdit::DateChanged);
    edit.SetDate(QDate(2001, 2, 3));
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_TRUE(edit.IsNull());
    EXPECT_TRUE(Text().isEmpty());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(changed.last().at(0).toDate().isValid());
    other.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(edit.IsNull());
    EXPECT_TRUE(TestMessages::Shown().isEmpty());

    // The arrow keys start from today on an empty edit and step a day.
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.Date(), QDate::currentDate());
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.Date(), QDate::currentDate().addDays(-1));
    // Backspace after select-all empties it too.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_TRUE(edit.IsNull());
}

} // namespace
