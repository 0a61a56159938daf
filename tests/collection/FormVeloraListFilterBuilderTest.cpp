/*
 * Tests the filter builder's items, the SQL they produce and its dialog, against a small
 * collection database and live dialogs. The database tests turn a condition tree into text with
 * FilterConditionsSql and put it behind a status clause with BuildMainFilter. They then run the
 * page and count queries built from that clause and compare the record IDs. The dialog tests go
 * through TfrmVeloraListFilterBuilder: they keep and reload its conditions, check OK's refusal of
 * bad values and typed dates, and check that nested groups and two-value lines fit the fixed-size
 * window.
 */
#include "collection/FormVeloraListFilterBuilder.h"

#include "SettleLayouts.h"
#include "SuiteDatabase.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "browse/CollectionQueryBuilder.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDatabaseSchema.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/FilterConditionEditor.h"
#include "platform/ui/NullableDateEdit.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

// The filter builder's items and its text on a real collection: every item is valid SQL
// of the right kind, and conditions built on them narrow the records the other filters
// leave, whatever their values hold.

namespace {

using O = TFilterOperator;

// Status IDs of a new database.
constexpr int Have = 2;
constexpr int Wish = 3;

// The second value is only set in these tests for two-value operators such as Between; every other
// operator leaves it an invalid QVariant.
TFilterCondition Condition(const QString& AField, TFilterOperator AOperator, const QVariant& AValue = QVariant(),
    const QVariant& AValue2 = QVariant())
{
    return { AField, AOperator, AValue, AValue2 };
}

// AMatchAny joins the group's conditions and subgroups with OR instead of AND, and ANot puts NOT
// before the whole group. The dialog test's expected text shows both: an OR of a condition and a
// NOT (... AND ...) subgroup.
TFilterConditions Group(QList<TFilterCondition> AConditions, bool AMatchAny = false, bool ANot = false,
    std::vector<TFilterConditions> AGroups = {})
{
    TFilterConditions group;
    group.MatchAny = AMatchAny;
    group.Not = ANot;
    group.Conditions = std::move(AConditions);
    group.Groups = std::move(AGroups);
    return group;
}

// An unknown caption is a non-fatal failure that returns an empty field, so the test goes on and
// fails in its later checks instead of stopping here.
QString FieldOf(const QString& ACaption)
{
    for (const TFilterItem& item : FilterBuilderItems(0))
        if (item.Caption == ACaption)
            return item.FieldName;
    ADD_FAILURE() << "no item " << ACaption.toStdString();
    return QString();
}

// The file made in SetUpTestSuite is shared by every test of the suite, and each test queries it
// through FConnection.
class FilterBuilderDatabase : public SuiteDatabaseTest<FilterBuilderDatabase>
{
protected:
    // The suite builds the database once from the empty template and fills it with six records,
    // each with a part to play. 201 has a quote in its name and a 10:30 timestamp. 202 has
    // overprint 0 and a midnight timestamp on the same day. 203 has a five-digit year. 204 has a
    // negative year and is the only record of status Wish. 205 has no year and no overprint. 206
    // has a name that looks like SQL.
    static void SetUpTestSuite()
    {
        TFbConnection connection;
        MakeSuiteFile(TTestDatabase::tdEmpty, QStringLiteral("Builder.fdb"), connection);
        connection.ExecuteScript(QStringLiteral(
            "INSERT INTO STM_COLLECTION (ID, NAME, ISSUED_YEAR, OVERPRINT, ISSUED_DATE, QUANTITY, PURCHASE_VALUE,"
            "  RECORD_ADDED) VALUES (201, 'King''s Head', 1900, 1, '1900-05-01', 3, 1.5, '2020-03-04 10:30:00');"
            "INSERT INTO STM_COLLECTION (ID, NAME, ISSUED_YEAR, OVERPRINT, ISSUED_DATE, QUANTITY, PURCHASE_VALUE,"
            "  RECORD_ADDED) VALUES (202, 'Queen', 1925, 0, '1925-01-01', 10, 12.25, '2020-03-04 00:00:00');"
            "INSERT INTO STM_COLLECTION (ID, NAME, ISSUED_YEAR) VALUES (203, 'Future', 20250);"
            "INSERT INTO STM_COLLECTION (ID, NAME, ISSUED_YEAR, OVERPRINT) VALUES (204, 'Ancient', -1000, 1);"
            "INSERT INTO STM_COLLECTION (ID, NAME, RECORD_ADDED) VALUES (205, 'Dove', '2020-03-05 08:00:00');"
            "INSERT INTO STM_COLLECTION (ID, NAME, ISSUED_YEAR, OVERPRINT) VALUES (206, 'x'' OR 1=1 --', 1950, 1);"
            "INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (201, 2);"
            "INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (202, 2);"
            "INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (203, 2);"
            "INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (204, 3);"
            "INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (205, 2);"
            "INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (206, 2);"));
        connection.Close();
    }

    // The records of the page and of the count for a status and a builder condition.
    QSet<int> Ids(int AStatus, const TFilterConditions& AConditions, qint64* ACount = nullptr)
    {
        // Only one status is checked and the builder is enabled, so the WHERE clause is the status
        // clause and the builder text together.
        TCollectionFilterState state;
        state.CheckedStatusIds = { AStatus };
        state.FilterBuilderEnabled = true;
        state.FilterBuilderText = FilterConditionsSql(AConditions, FilterBuilderItems(0));
        // An empty text would let the builder clause drop out and return every record of the
        // status, hiding a failed conversion.
        EXPECT_FALSE(state.FilterBuilderText.isEmpty());
        const QString where = BuildMainFilter(state);
        if (ACount)
            *ACount = FConnection.SelectValue(BuildCountSql(where)).toLongLong();
        QSet<int> ids;
        // The page runs with the same WHERE clause as the count, and its first 1000 rows are more
        // than the six records, so the page holds every match. Its first column is read as the
        // record ID.
        const TFbResult page = FConnection.Select(
            BuildPageSql(BuildPagingText(0, 1000), where, BuildPageOrderBy(QString(), QStringList(), QStringList())));
        for (const QVector<QVariant>& row : page.Rows)
            ids << row.at(0).toInt();
        return ids;
    }
};

// Every item's expression runs on a collection, and its value kind follows the column's
// type: numbers and dates typed and checked, flags as a check box, texts compared as text.
TEST_F(FilterBuilderDatabase, EveryItemIsValidSqlOfItsColumnsKind)
{
    // The column definitions give each COL. item its expected editor kind.
    const TVeloraTableDef* table = FindVeloraTable(QStringLiteral("STM_COLLECTION"));
    ASSERT_NE(table, nullptr);
    QSet<QString> captions;
    for (const TFilterItem& item : FilterBuilderItems(0)) {
        SCOPED_TRACE(item.Caption.toStdString());
        // Captions must be unique, because FieldOf and the dialog's combo box find items by
        // caption.
        EXPECT_FALSE(captions.contains(item.Caption));
        captions << item.Caption;
        // Selecting the expression against the COL alias proves that it parses and runs, including
        // items that are not a plain column.
        EXPECT_NO_THROW(FConnection.Select(
            QStringLiteral("SELECT FIRST 1 ") + item.FieldName + QStringLiteral(" FROM STM_COLLECTION COL")));
        // Only items on a plain COL. column can be matched to a column definition; computed
        // expressions are checked just for running.
        if (!item.FieldName.startsWith(QLatin1String("COL.")))
            continue;
        const QString column = item.FieldName.mid(4);
        const auto def = std::find_if(table->Columns.begin(), table->Columns.end(),
            [&column](const TVeloraColumnDef& ADef) { return ADef.Name == column; });
        ASSERT_NE(def, table->Columns.end());
        // Only the first word of the SQL type counts. Any type not listed below, for example a
        // VARCHAR(...), expects a text editor.
        const QString type = def->SqlType.section(QLatin1Char(' '), 0, 0);
        TGridEditorKind expected = TGridEditorKind::Text;
        if (type == QLatin1String("INTEGER") || type == QLatin1String("BIGINT"))
            expected = TGridEditorKind::Integer;
        else if (type == QLatin1String("FLOAT"))
            expected = TGridEditorKind::Float;
        else if (type == QLatin1String("DATE") || type == QLatin1String("TIMESTAMP"))
            expected = TGridEditorKind::Date;
        else if (type == QLatin1String("SMALLINT"))
            expected = TGridEditorKind::CheckBox;
        // A combo box is an accepted editor for a text column, so it is compared as Text.
        const TGridEditorKind kind
            = item.EditorKind == TGridEditorKind::Combo ? TGridEditorKind::Text : item.EditorKind;
        EXPECT_EQ(int(kind), int(expected)) << def->SqlType.toStdString();
    }
    // Index 1 yields no items at all; only index 0 is populated.
    EXPECT_TRUE(FilterBuilderItems(1).isEmpty());
}

// Conditions behind the status clause: each narrows the records of the status and
// nothing else, the page and the count alike.
TEST_F(FilterBuilderDatabase, ConditionsNarrowTheStatusRecords)
{
    const QString name = FieldOf(QStringLiteral("Name"));
    const QString nameYear = FieldOf(QStringLiteral("Name & Year"));
    const QString year = FieldOf(QStringLiteral("Year of Issue"));
    const QString issued = FieldOf(QStringLiteral("Date of Issue"));
    const QString added = FieldOf(QStringLiteral("Record Added"));
    const QString overprint = FieldOf(QStringLiteral("Overprint"));
    const QString value = FieldOf(QStringLiteral("Purchase Value"));
    struct TCase
    {
        const char* What;
        int Status;
        TFilterConditions Conditions;
        QSet<int> Expected;
    };
    // Each case gives the records of its status that must remain. 204 is the only Wish record, so
    // any Have result that contains it would show the status clause leaking.
    const TCase cases[] = {
        { "text with a quote", Have, Group({ Condition(name, O::Equal, QStringLiteral("King's Head")) }), { 201 } },
        { "a quote cannot end the text", Have, Group({ Condition(name, O::Equal, QStringLiteral("x' OR 1=1 --")) }),
            { 206 } },
        { "number between", Have, Group({ Condition(year, O::Between, 1900, QStringLiteral("1925")) }), { 201, 202 } },
        { "typed decimal", Have, Group({ Condition(value, O::Greater, QStringLiteral("1.5")) }), { 202 } },
        { "date", Have, Group({ Condition(issued, O::LessOrEqual, QDate(1900, 5, 1)) }), { 201 } },
        { "every moment of a day", Have, Group({ Condition(added, O::Equal, QDate(2020, 3, 4)) }), { 201, 202 } },
        { "unchecked including never set", Have, Group({ Condition(overprint, O::Equal, false) }), { 202, 203, 205 } },
        // Without the parentheses the second alternative would bring in record 204 of
        // another status.
        { "OR group", Have,
            Group({ Condition(name, O::Equal, QStringLiteral("Ancient")),
                      Condition(name, O::Equal, QStringLiteral("Queen")) },
                true),
            { 202 } },
        { "NOT", Have, Group({ Condition(year, O::Less, 1920) }, false, true), { 202, 203, 206 } },
        { "NOT of an OR group inside an AND", Have,
            Group({ Condition(name, O::NonBlank) }, false, false,
                { Group({ Condition(overprint, O::Equal, true), Condition(year, O::Greater, 2000) }, true, true) }),
            // 205 has neither value: "not unknown" is unknown, as in SQL.
            { 202 } },
        // A year of five digits, or below -999, is as good as any other.
        { "name and a year of five digits", Have,
            Group({ Condition(nameYear, O::Contains, QStringLiteral("(20250)")) }), { 203 } },
        { "name and a year below -999", Wish,
            Group({ Condition(nameYear, O::Equal, QStringLiteral("Ancient  (-1000)")) }), { 204 } },
    };
    // Each case also checks the count query, which must agree with the page because both share one
    // WHERE clause.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        qint64 count = -1;
        EXPECT_EQ(Ids(c.Status, c.Conditions, &count), c.Expected);
        EXPECT_EQ(count, c.Expected.size());
    }
}

// The dialog keeps what the user built: its bytes bring back the same conditions, text
// and caption; OK refuses a value that does not fit its column; Clear empties it.
TEST(FilterBuilderDialog, KeepsItsConditionsAndRefusesBadValues)
{
    // Clearing the captured messages first makes LastText below come from this test only.
    TestMessages::Reset();
    const TFilterConditions conditions
        = Group({ Condition(FieldOf(QStringLiteral("Name")), O::Contains, QStringLiteral("O'Hara")) }, true, false,
            { Group({ Condition(FieldOf(QStringLiteral("Quantity")), O::Between, qlonglong(3), qlonglong(7)),
                        Condition(FieldOf(QStringLiteral("Date of Issue")), O::Less, QDate(2001, 2, 3)) },
                false, true) });
    QByteArray kept;
    QString text;
    QString caption;
    {
        // The first dialog is destroyed before the second one loads the bytes, so the saved bytes
        // alone bring the conditions back.
        TfrmVeloraListFilterBuilder dialog(0);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Filter Builder"));
        dialog.FilterControl->SetConditions(conditions);
        // With valid values OK is accepted and sets mrOK; the text and caption are read after
        // that.
        dialog.btnOK->click();
        EXPECT_EQ(dialog.result(), TfrmVeloraListFilterBuilder::mrOK);
        kept = dialog.SaveConditions();
        text = dialog.FilterText();
        caption = dialog.FilterCaption();
    }
    // Contains becomes LIKE with % on both sides, the quote is doubled, and each condition and
    // group is parenthesised. This keeps OR and NOT bound to their own group.
    EXPECT_EQ(text,
        QStringLiteral("((COL.NAME LIKE '%O''Hara%') OR (NOT ((COL.QUANTITY BETWEEN 3 AND 7) AND (COL.ISSUED_DATE < "
                       "'2001-02-03'))))"));
    EXPECT_EQ(caption,
        QStringLiteral("Name contains 'O''Hara' or not (Quantity is between 3 and 7 and Date of Issue is less than "
                       "2001-02-03)"));

    // CreateType returns a pointer-like owner, so the dialog's lifetime ends with this scope.
    auto again = TfrmVeloraListFilterBuilder::CreateType(0);
    ASSERT_TRUE(again->LoadConditions(kept));
    EXPECT_TRUE(again->FilterControl->Conditions() == conditions);
    EXPECT_EQ(again->FilterText(), text);
    EXPECT_EQ(again->FilterCaption(), caption);

    // A quantity that is not a number is named and the dialog stays.
    TFilterConditions bad = conditions;
    // Groups[0].Conditions[0] is the Quantity between condition; its from value is replaced with
    // text that is no number.
    bad.Groups[0].Conditions[0].Value = QStringLiteral("3 OR 1=1");
    again->FilterControl->SetConditions(bad);
    // Setting the result to 0 first means that an unchanged 0 after the click proves OK refused to
    // accept.
    again->setResult(0);
    again->btnOK->click();
    EXPECT_EQ(again->result(), 0);
    // The refusal names the item's caption and quotes the value as typed.
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("Quantity: '3 OR 1=1' is not a number."));

    // Clear empties both the conditions and the text, and Cancel then gives mrCancel.
    again->btnClear->click();
    EXPECT_TRUE(again->FilterControl->Conditions().IsEmpty());
    EXPECT_TRUE(again->FilterText().isEmpty());
    again->btnCancel->click();
    EXPECT_EQ(again->result(), TfrmVeloraListFilterBuilder::mrCancel);
}

// A date value is what the user types into it: a whole date, a short form, or a text
// that is no date, which the value refuses in words instead of standing for another day.
TEST(FilterBuilderDialog, TypedDateValuesAreTheDatesFiltered)
{
    // Each case gives the keys typed, the text expected after OK, and whether a message refuses
    // the value.
    const struct
    {
        const char* Keys;
        const char* Text;
        bool Refused;
    } cases[] = {
        { "2005-01-01", "(COL.ISSUED_DATE >= '2005-01-01' AND COL.ISSUED_DATE < '2005-01-02')", false },
        { "1999-3-5", "(COL.ISSUED_DATE >= '1999-03-05' AND COL.ISSUED_DATE < '1999-03-06')", false },
        { "20200517", "(COL.ISSUED_DATE >= '2020-05-17' AND COL.ISSUED_DATE < '2020-05-18')", false },
        { "2005-02-30", "(COL.ISSUED_DATE >= '2020-05-17' AND COL.ISSUED_DATE < '2020-05-18')", true },
    };
    TfrmVeloraListFilterBuilder dialog(0);
    // Every case shows and activates the dialog again, so the clicks and keys of each case reach
    // it after the previous OK.
    const auto open = [&dialog] {
        dialog.show();
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    };
    ASSERT_TRUE(open());
    // One added condition gives line pnlCondition1, whose item and operator are set below to Date
    // of Issue and Equal.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnAddCondition")), Qt::LeftButton);
    QWidget* line = dialog.findChild<QWidget*>(QStringLiteral("pnlCondition1"));
    ASSERT_NE(line, nullptr);
    auto* item = line->findChild<QComboBox*>(QStringLiteral("cbConditionItem"));
    item->setCurrentIndex(item->findText(QStringLiteral("Date of Issue")));
    auto* op = line->findChild<QComboBox*>(QStringLiteral("cbConditionOperator"));
    op->setCurrentIndex(op->findData(int(O::Equal)));
    // Choosing a date item makes the value editor a nullable date edit; the test checks that the
    // control is there and visible.
    auto* value = line->findChild<TNullableDateEdit*>(QStringLiteral("edtGridValue"));
    ASSERT_NE(value, nullptr);
    ASSERT_TRUE(value->isVisible());
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Keys);
        ASSERT_TRUE(open());
        TestMessages::Reset();
        QTest::mouseClick(value->lineEdit(), Qt::LeftButton);
        // Ctrl+A selects what the previous case left in the editor, so the new keys replace it
        // instead of adding to it.
        QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(value, QString::fromLatin1(each.Keys));
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        EXPECT_EQ(dialog.FilterText(), QString::fromLatin1(each.Text));
        // A refused value shows exactly one message and an accepted one shows none. The last text
        // is printed to help a failing case.
        EXPECT_EQ(TestMessages::Shown().size(), each.Refused ? 1 : 0) << TestMessages::LastText().toStdString();
        if (each.Refused) {
            EXPECT_EQ(TestMessages::LastText(),
                QStringLiteral("'%1' is not a date. Type a date as year-month-day, for example 1999-03-15.")
                    .arg(QString::fromLatin1(each.Keys)));
        }
    }
}

// Groups nested two deep in the fixed-size dialog: every button of every group stays in
// sight, and the innermost group takes a condition from its own button.
TEST(FilterBuilderDialog, NestedGroupsKeepEveryButtonInSight)
{
    TfrmVeloraListFilterBuilder dialog(0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* area = dialog.FilterControl->findChild<QScrollArea*>(QStringLiteral("sbxConditions"));
    ASSERT_NE(area, nullptr);
    // The last "Add Group" button is always the innermost group's.
    const auto buttons = [&dialog](const char* AName) {
        return dialog.FilterControl->findChildren<QPushButton*>(QString::fromLatin1(AName));
    };
    // Two clicks nest the groups two deep. After a click at depth d there must be d + 2 Add Group
    // buttons: the root's and one for each added group.
    for (int depth = 0; depth < 2; ++depth) {
        QPushButton* addGroup = buttons("btnAddGroup").last();
        QTest::mouseClick(addGroup, Qt::LeftButton, {}, addGroup->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&buttons, depth] { return buttons("btnAddGroup").size() == depth + 2; }, 5000));
    }
    // The layouts settle before any geometry is read; otherwise the positions could be those of
    // before the groups were added.
    SettleLayouts();
    const QList<QAbstractButton*> all = dialog.FilterControl->findChildren<QAbstractButton*>();
    // At least 8 buttons must be found, so the checks below cover the buttons of all three levels
    // and not an empty list.
    ASSERT_GE(all.size(), 8);
    for (QAbstractButton* button : all) {
        if (!button->isVisible())
            continue;
        SCOPED_TRACE(button->objectName().toStdString());
        // Each visible button must lie inside the viewport width. childAt at its centre must
        // return the button itself, which shows that no other widget covers it.
        const QRect shown(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
        EXPECT_GE(shown.left(), 0);
        EXPECT_LE(shown.right(), area->viewport()->width());
        EXPECT_EQ(dialog.childAt(button->mapTo(&dialog, button->rect().center())), button);
    }
    // The last Add Condition button is the innermost group's, so the new condition must land in
    // Groups[0].Groups[0] and nowhere else.
    QPushButton* addCondition = buttons("btnAddCondition").last();
    QTest::mouseClick(addCondition, Qt::LeftButton, {}, addCondition->rect().center());
    ASSERT_EQ(dialog.FilterControl->Conditions().Groups.size(), 1u);
    ASSERT_EQ(dialog.FilterControl->Conditions().Groups[0].Groups.size(), 1u);
    EXPECT_EQ(dialog.FilterControl->Conditions().Groups[0].Groups[0].Conditions.size(), 1);
    dialog.btnCancel->click();
}

// A line of two values ("is between") in a group nested two deep: the fixed-size dialog
// shows the whole line, the remove button at its end included, without scrolling
// sideways. The dialog is the same alone as in the program: it is fixed in size and
// takes its width from nothing around it.
TEST(FilterBuilderDialog, ABetweenLineInADoublyNestedGroupFitsTheDialog)
{
    struct TCase
    {
        const char* Item;
        QVariant From, To;
    };
    // The cases are one integer, one date and one decimal item, so each kind of between editor is
    // measured.
    const TCase cases[] = {
        { "Year of Issue", 1900, 1950 },
        { "Date of Issue", QDate(1900, 1, 1), QDate(1950, 12, 31) },
        { "Purchase Value", 1.5, 20.25 },
    };
    for (const TCase& each : cases) {
        SCOPED_TRACE(each.Item);
        TfrmVeloraListFilterBuilder dialog(0);
        const TFilterCondition between
            = Condition(FieldOf(QString::fromLatin1(each.Item)), O::Between, each.From, each.To);
        // The root group and the middle group hold no conditions, so the only line is the between
        // line two groups deep.
        dialog.FilterControl->SetConditions(
            Group({}, false, false, { Group({}, false, false, { Group({ between }) }) }));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        SettleLayouts();
        auto* area = dialog.FilterControl->findChild<QScrollArea*>(QStringLiteral("sbxConditions"));
        ASSERT_NE(area, nullptr);
        // A horizontal scroll bar maximum of 0 means that the content is no wider than the
        // viewport, so nothing needs sideways scrolling.
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        QList<QWidget*> line;
        // The line's widgets are those whose parent is a condition panel. pnlConditions shares the
        // pnlCondition prefix but is the container of all lines, so it is excluded by name.
        for (QWidget* widget : dialog.FilterControl->findChildren<QWidget*>())
            if (widget->isVisible() && widget->parentWidget()->objectName().startsWith(QLatin1String("pnlCondition"))
                && widget->parentWidget()->objectName() != QLatin1String("pnlConditions"))
                line << widget;
        // Item, operator, two values, "and", the remove button.
        ASSERT_EQ(line.size(), 6);
        for (QWidget* widget : line) {
            SCOPED_TRACE(widget->objectName().toStdString());
            const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
            EXPECT_GE(shown.left(), 0);
            EXPECT_LE(shown.right(), area->viewport()->width());
        }
        dialog.btnCancel->click();
    }
}

} // namespace
