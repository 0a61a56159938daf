/*
 * Tests the keyword picker: first the click cycle of NextKeywordSelection, then the dialog on four
 * keywords written in mixed case. A selection is 1 (set), 0 (not set) or -1 ("leave as is", shown
 * grey). List type 0 is one record and shows two states; type 1 is many records, starts grey and
 * cycles through all three. Keywords() gives every row with its state, and Chosen() gives only the
 * rows the result uses.
 */
#include "collection/FormVeloraMultiSelectKeywords.h"

#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "platform/db/FbConnection.h"

#include <QCheckBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

// The keyword picker on a copy of the empty collection with keywords of our own.

TEST(KeywordPickerSelection, ClicksCycleAsTheListTypeAllows)
{
    struct TCase
    {
        int ListType;
        int Before;
        int After;
    };
    // Type 0 turns a grey -1 into 1 and then toggles between 1 and 0. Type 1 cycles -1 → 1 → 0 →
    // -1.
    const TCase cases[] = {
        { 0, 0, 1 },
        { 0, 1, 0 },
        { 0, -1, 1 },
        { 1, -1, 1 },
        { 1, 1, 0 },
        { 1, 0, -1 },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(NextKeywordSelection(c.Before, c.ListType), c.After) << c.ListType << " " << c.Before;
}

namespace {

class KeywordPicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FVelora.OpenCopy(TTestDatabase::tdEmpty);
        // Only these four keywords remain, so the expected lists are exact. The expected order
        // Alpha, Bravo, charlie, delta ignores case.
        Connection()->Execute(QStringLiteral("DELETE FROM STM_KEYWORDS"));
        for (const char* name : { "delta", "Alpha", "charlie", "Bravo" }) {
            const QString text = QString::fromLatin1(name);
            Connection()->Execute(QStringLiteral("INSERT INTO STM_KEYWORDS (NAME, SYS) VALUES (?, 0)"), { text });
            FIds[text] = Connection()
                             ->SelectValue(QStringLiteral("SELECT ID FROM STM_KEYWORDS WHERE NAME = ?"), { text })
                             .toLongLong();
        }
    }
    TFbConnection* Connection() const { return DMVelora->ADConnection1; }
    static QStringList Names(const QVector<TKeywordPick>& APicks)
    {
        QStringList names;
        for (const TKeywordPick& pick : APicks)
            names << pick.Name + QLatin1Char('=') + QString::number(pick.Selected);
        return names;
    }

    TTestVelora FVelora;
    QHash<QString, qint64> FIds;
};

} // namespace

TEST_F(KeywordPicker, OneRecordShowsItsKeywordsFirstInTheGivenOrderThenTheOthersByName)
{
    // Bravo's id comes with blanks around it and is still matched. The given keywords come first
    // in the given order, delta before Bravo.
    const QStringList given { QString::number(FIds["delta"]), QStringLiteral(" %1 ").arg(FIds["Bravo"]) };
    TfrmVeloraMultiSelectKeywords picker(Connection(), &given, 0);
    EXPECT_FALSE(picker.panMultiItems->isVisibleTo(&picker));
    EXPECT_EQ(Names(picker.Keywords()), QStringList({ "delta=1", "Bravo=1", "Alpha=0", "charlie=0" }));
    // The check shows two states only.
    EXPECT_EQ(picker.tvKeywords->topLevelItem(2)->checkState(0), Qt::Unchecked);

    // delta goes from 1 to 0 and charlie from 0 to 1. In one-record mode Chosen lists only the
    // keywords set to 1, so delta drops out.
    picker.ClickCheck(FIds["delta"]);
    picker.ClickCheck(FIds["charlie"]);
    EXPECT_EQ(picker.FOldStatus, 0);
    EXPECT_EQ(Names(picker.Chosen()), QStringList({ "Bravo=1", "charlie=1" }));
    EXPECT_FALSE(picker.RemoveExisting());

    // A double click on a name does what a click on its check does.
    QTreeWidgetItem* alpha = picker.tvKeywords->topLevelItem(2);
    // Column 1 is the name column, and the double click there sets Alpha.
    emit picker.tvKeywords->itemDoubleClicked(alpha, 1);
    EXPECT_EQ(picker.Selected(FIds["Alpha"]), 1);
}

TEST_F(KeywordPicker, ManyRecordsStartGreyAndGiveOnlyTheKeywordsSetOrTaken)
{
    TfrmVeloraMultiSelectKeywords picker(Connection(), nullptr, 1);
    EXPECT_TRUE(picker.panMultiItems->isVisibleTo(&picker));
    EXPECT_EQ(Names(picker.Keywords()), QStringList({ "Alpha=-1", "Bravo=-1", "charlie=-1", "delta=-1" }));
    EXPECT_EQ(picker.tvKeywords->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
    EXPECT_TRUE(picker.Chosen().isEmpty());

    // Alpha: -1 → 1. charlie: -1 → 1 → 0. delta: -1 → 1 → 0 → -1. Chosen keeps 1 and 0 and leaves
    // out -1.
    picker.ClickCheck(FIds["Alpha"]); // give
    picker.ClickCheck(FIds["charlie"]);
    picker.ClickCheck(FIds["charlie"]); // take
    picker.ClickCheck(FIds["delta"]);
    picker.ClickCheck(FIds["delta"]);
    picker.ClickCheck(FIds["delta"]); // back to "leave as is"
    EXPECT_EQ(Names(picker.Chosen()), QStringList({ "Alpha=1", "charlie=0" }));
    EXPECT_EQ(picker.tvKeywords->topLevelItem(2)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(picker.RemoveExisting());
    // RemoveExisting follows chkRemoveKeywords.
    picker.chkRemoveKeywords->setChecked(true);
    EXPECT_TRUE(picker.RemoveExisting());
}

TEST_F(KeywordPicker, SpaceTogglesTheCurrentRowAndTypingFindsAName)
{
    TfrmVeloraMultiSelectKeywords picker(Connection(), nullptr, 0);
    // Key events need the window shown and exposed; the wait is up to 30000 ms.
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker, 30000));
    picker.tvKeywords->setFocus();
    // Typing "ch" moves the current row to charlie, and Space sets it from 0 to 1.
    QTest::keyClicks(picker.tvKeywords, QStringLiteral("ch"));
    ASSERT_TRUE(picker.tvKeywords->currentItem());
    EXPECT_EQ(picker.tvKeywords->currentItem()->text(1), QStringLiteral("charlie"));
    QTest::keyClick(picker.tvKeywords, Qt::Key_Space);
    EXPECT_EQ(picker.Selected(FIds["charlie"]), 1);
}
