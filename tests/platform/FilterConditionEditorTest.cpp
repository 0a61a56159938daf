/*
 * Tests the filter conditions and their editor widget. FilterConditionsSql,
 * FilterConditionsCaption and FilterConditionsError turn a TFilterConditions tree into a WHERE
 * text, a readable caption or a value error message, using a TFilterItem list for each field's
 * caption and editor kind. Exact-text tables pin the output, and a database fixture runs the same
 * texts against a small table to show which rows they pick. A stream test checks
 * SaveFilterConditions and LoadFilterConditions both ways and on damaged bytes. The last two tests
 * drive TFilterConditionEditor through child widgets found by object name and compare its text,
 * caption and bytes with the free functions.
 */
#include "platform/ui/FilterConditionEditor.h"

#include "FbTestDatabase.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/CheckListDropDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <set>

namespace {

using O = TFilterOperator;

// Conditions name their item by FieldName. ISSUED_YEAR has the Text kind here, which is why its
// numbers appear quoted in the expected SQL and captions. The fifth item's field is a whole
// expression, and the SQL test shows it is written out as given.
const QList<TFilterItem> Items = {
    { QStringLiteral("COL.NAME"), QStringLiteral("Name"), TGridEditorKind::Text },
    { QStringLiteral("COL.ISSUED_YEAR"), QStringLiteral("Year of Issue"), TGridEditorKind::Text },
    { QStringLiteral("COL.OVERPRINT"), QStringLiteral("Overprint"), TGridEditorKind::CheckBox },
    { QStringLiteral("COL.ISSUED_DATE"), QStringLiteral("Date of Issue"), TGridEditorKind::Date },
    { QStringLiteral("COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.ISSUED_YEAR AS VARCHAR(11)), '') || ')'"),
        QStringLiteral("Name & Year"), TGridEditorKind::Text },
    { QStringLiteral("COL.QUANTITY"), QStringLiteral("Quantity"), TGridEditorKind::Integer },
    { QStringLiteral("COL.VALUE"), QStringLiteral("Value"), TGridEditorKind::Float },
    { QStringLiteral("COL.COLOR"), QStringLiteral("Color"), TGridEditorKind::Combo,
        { QStringLiteral("red"), QStringLiteral("blue"), QStringLiteral("green") } },
};

// In these tests AValue2 carries the upper bound for Between and NotBetween. An empty AValue
// stands for a value not filled in yet.
TFilterCondition Condition(const QString& AField, TFilterOperator AOperator, const QVariant& AValue = QVariant(),
    const QVariant& AValue2 = QVariant())
{
    return { AField, AOperator, AValue, AValue2 };
}

// Conditions and nested groups are joined with AND, or with OR when AMatchAny is set, and ANot
// negates the whole group, as the expected SQL and captions below show.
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

const QString Name = QStringLiteral("COL.NAME");
const QString Year = QStringLiteral("COL.ISSUED_YEAR");
const QString Overprint = QStringLiteral("COL.OVERPRINT");
const QString Issued = QStringLiteral("COL.ISSUED_DATE");
const QString Quantity = QStringLiteral("COL.QUANTITY");
const QString Value = QStringLiteral("COL.VALUE");
const QString Color = QStringLiteral("COL.COLOR");

// The SQL text to the letter: every value written by its kind, every text quoted,
// the whole text and each group enclosed.
TEST(FilterConditions, SqlTextWritesEveryValueByItsKind)
{
    struct TCase
    {
        TFilterConditions Conditions;
        const char* Sql;
    };
    const TCase cases[] = {
        { Group({ Condition(Name, O::Contains, QStringLiteral("King's Head")) }), "(COL.NAME LIKE '%King''s Head%')" },
        { Group({ Condition(Name, O::BeginsWith, QStringLiteral("O'")) }), "(COL.NAME LIKE 'O''%')" },
        { Group({ Condition(Name, O::Like, QStringLiteral("P%y")) }), "(COL.NAME LIKE 'P%y')" },
        // Wildcards typed into "contains" are found literally.
        { Group({ Condition(Name, O::Contains, QStringLiteral("5%_\\")) }),
            "(COL.NAME LIKE '%5\\%\\_\\\\%' ESCAPE '\\')" },
        { Group({ Condition(Name, O::Equal, QStringLiteral("x' OR 1=1 --")) }), "(COL.NAME = 'x'' OR 1=1 --')" },
        { Group({ Condition(Year, O::Between, 1900, 1950) }), "(COL.ISSUED_YEAR BETWEEN '1900' AND '1950')" },
        { Group({ Condition(Quantity, O::Between, 1900, QStringLiteral(" 1950 ")) }),
            "(COL.QUANTITY BETWEEN 1900 AND 1950)" },
        { Group({ Condition(Value, O::Less, QStringLiteral("2.5")) }), "(COL.VALUE < 2.5)" },
        { Group({ Condition(Issued, O::Less, QDate(1990, 5, 17)) }), "(COL.ISSUED_DATE < '1990-05-17')" },
        { Group({ Condition(Issued, O::Equal, QDate(1990, 5, 17)) }),
            "(COL.ISSUED_DATE >= '1990-05-17' AND COL.ISSUED_DATE < '1990-05-18')" },
        { Group({ Condition(Overprint, O::Equal, true) }), "(COL.OVERPRINT = 1)" },
        { Group({ Condition(Overprint, O::Equal, false) }), "(COL.OVERPRINT = 0 OR COL.OVERPRINT IS NULL)" },
        { Group({ Condition(Issued, O::Blank) }), "(COL.ISSUED_DATE IS NULL)" },
        { Group({ Condition(Color, O::InList, QStringList { QStringLiteral("red"), QStringLiteral("o'range") }) }),
            "(COL.COLOR IN ('red', 'o''range'))" },
        { Group({ Condition(Name, O::EndsWith, QStringLiteral("Dove")),
                    // An item the list does not know, a condition without its value and a
                    // number that is none are left out.
                    Condition(QStringLiteral("COL.GONE"), O::Equal, 1), Condition(Name, O::Equal),
                    Condition(Quantity, O::Equal, QStringLiteral("12 OR 1=1")),
                    // An operator the item does not offer (saved with other items).
                    Condition(Issued, O::Contains, QStringLiteral("2001")),
                    Condition(Items[4].FieldName, O::NotEqual, QStringLiteral("Jenny  (1918)")) },
              true),
            "((COL.NAME LIKE '%Dove') OR (COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.ISSUED_YEAR AS "
            "VARCHAR(11)), '') || ')' <> 'Jenny  (1918)'))" },
        { Group({ Condition(Name, O::NonBlank) }, false, true,
              { Group({ Condition(Overprint, O::Equal, true), Condition(Quantity, O::Greater, 2) }, true),
                  Group({ Condition(Name, O::Equal) }) }),
            "(NOT ((COL.NAME IS NOT NULL) AND ((COL.OVERPRINT = 1) OR (COL.QUANTITY > 2))))" },
        { TFilterConditions(), "" },
        { Group({}, false, true, { Group({ Condition(Name, O::Equal) }) }), "" },
    };
    // The long OR case keeps only two of its six conditions. The unknown field, the empty value,
    // '12 OR 1=1' on an Integer item and Contains on a Date item are dropped, with nothing of them
    // left in the text. A nested group left empty disappears, and when nothing is left at all the
    // result is an empty string, even under NOT.
    for (const TCase& c : cases)
        EXPECT_EQ(FilterConditionsSql(c.Conditions, Items), QString::fromUtf8(c.Sql));
}

// Captions use item captions and operator words. Texts are quoted with doubled quotes as in the
// SQL, numbers and dates are not, and a checkbox reads checked or unchecked. A NOT group of two
// conditions reads not ( … or … ), even nested inside an outer and, while a single negated
// condition reads not without brackets.
TEST(FilterConditions, CaptionsReadAsWords)
{
    struct TCase
    {
        TFilterConditions Conditions;
        const char* Caption;
    };
    const TCase cases[] = {
        { Group({ Condition(Name, O::Contains, QStringLiteral("King's Head")) }), "Name contains 'King''s Head'" },
        { Group({ Condition(Year, O::Between, 1900, 1950) }), "Year of Issue is between '1900' and '1950'" },
        { Group({ Condition(Quantity, O::NotBetween, 3, 7) }), "Quantity is not between 3 and 7" },
        { Group({ Condition(Issued, O::GreaterOrEqual, QDate(2001, 2, 3)) }),
            "Date of Issue is greater than or equal to 2001-02-03" },
        { Group({ Condition(Overprint, O::Equal, true) }), "Overprint equals checked" },
        { Group({ Condition(Overprint, O::NotEqual, false) }), "Overprint does not equal unchecked" },
        { Group({ Condition(Issued, O::Blank) }), "Date of Issue is blank" },
        { Group({ Condition(Color, O::NotInList, QStringList { QStringLiteral("red"), QStringLiteral("blue") }) }),
            "Color is none of 'red', 'blue'" },
        { Group({ Condition(Name, O::EndsWith, QStringLiteral("Dove")), Condition(Value, O::Less, 0.5) }, true),
            "Name ends with 'Dove' or Value is less than 0.5" },
        { Group({ Condition(Name, O::NonBlank) }, false, false,
              { Group({ Condition(Overprint, O::Equal, true), Condition(Quantity, O::Greater, 2) }, true, true) }),
            "Name is not blank and not (Overprint equals checked or Quantity is greater than 2)" },
        { Group({ Condition(Name, O::Equal, QStringLiteral("A")), Condition(Name, O::Equal, QStringLiteral("B")) },
              true, true),
            "not (Name equals 'A' or Name equals 'B')" },
        { Group({ Condition(Name, O::Equal, QStringLiteral("A")) }, false, true), "not Name equals 'A'" },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FilterConditionsCaption(c.Conditions, Items), QString::fromUtf8(c.Caption));
}

// The message names the item caption and the text as typed. Letters in a number, a decimal on the
// Integer item, 1e400 on the Float item and 30 February are refused. 2.5 on the Float item and an
// empty value give no error.
TEST(FilterConditions, ValuesThatDoNotFitTheirItemAreNamed)
{
    struct TCase
    {
        TFilterCondition Condition;
        const char* Error;
    };
    const TCase cases[] = {
        { Condition(Quantity, O::Equal, QStringLiteral("19x0")), "Quantity: '19x0' is not a number." },
        { Condition(Quantity, O::Equal, QStringLiteral("2.5")), "Quantity: '2.5' is not a number." },
        { Condition(Value, O::Between, 1, QStringLiteral("1e400")), "Value: '1e400' is not a number." },
        { Condition(Issued, O::Equal, QStringLiteral("2001-02-30")), "Date of Issue: '2001-02-30' is not a date." },
        { Condition(Value, O::Equal, QStringLiteral("2.5")), "" },
        { Condition(Quantity, O::Equal), "" }, // not filled in yet: left out, no error
    };
    for (const TCase& c : cases) {
        // Found also inside a nested group.
        const TFilterConditions conditions = Group({}, false, false, { Group({ c.Condition }) });
        EXPECT_EQ(FilterConditionsError(conditions, Items), QString::fromUtf8(c.Error));
    }
}

// A table of our own with the values the conditions test, and the engine's answer
// for each filter text, alone and behind another clause that it must not change.
class FilterConditionsDatabaseTest : public ::testing::Test
{
protected:
    // The file at the fixed path is removed before CreateDatabase, so each run starts from a new
    // database. The rows hold a quoted name, a name that looks like injected SQL, a name with %
    // and _, NULLs in the tested columns, and time stamps on both sides of midnight on 4 March.
    void SetUp() override
    {
        TFbConnectionParams params;
        params.Database = FbTestPath(QStringLiteral("filter"));
        QFile::remove(params.Database);
        TFbConnection::CreateDatabase(params);
        conn.SetParams(params);
        conn.Open();
        conn.ExecuteScript(QStringLiteral(
            "CREATE TABLE COL (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(50), ISSUED_YEAR INTEGER,"
            "  VAL NUMERIC(9,2), ISSUED_DATE DATE, ADDED TIMESTAMP, OVERPRINT SMALLINT, COLOR VARCHAR(20));"
            "INSERT INTO COL VALUES (1, 'King''s Head', 1900, 1.50, '1900-05-01', '2020-03-04 10:30:00', 1, 'red');"
            "INSERT INTO COL VALUES (2, 'Queen', 1925, 10.00, '1925-01-01', '2020-03-04 00:00:00', 0, 'blue');"
            "INSERT INTO COL VALUES (3, '50% off_', 1950, NULL, NULL, '2020-03-05 08:00:00', NULL, 'red');"
            "INSERT INTO COL VALUES (4, 'Basel Dove', 1845, 2.25, '1845-07-01', NULL, 1, NULL);"
            "INSERT INTO COL VALUES (5, 'x'' OR 1=1 --', NULL, 0.10, '2001-02-03', '2020-03-03 23:59:59', 0,"
            "  'green');"));
    }

    // Appends AWhere verbatim to SELECT ID and returns the IDs as a set, so row order plays no
    // part in the comparisons.
    std::set<int> Ids(const QString& AWhere)
    {
        std::set<int> ids;
        for (const auto& row : conn.Select(QStringLiteral("SELECT ID FROM COL WHERE ") + AWhere).Rows)
            ids.insert(row.at(0).toInt());
        return ids;
    }

    TFbConnection conn;
};

TEST_F(FilterConditionsDatabaseTest, ConditionsFindTheExpectedRecords)
{
    // Unlike the shared Items, ISSUED_YEAR is Integer here and ADDED, a TIMESTAMP, is edited as a
    // Date. Date conditions on ADDED must therefore cover whole days.
    const QList<TFilterItem> items = {
        { QStringLiteral("COL.NAME"), QStringLiteral("Name") },
        { QStringLiteral("COL.ISSUED_YEAR"), QStringLiteral("Year"), TGridEditorKind::Integer },
        { QStringLiteral("COL.VAL"), QStringLiteral("Value"), TGridEditorKind::Float },
        { QStringLiteral("COL.ISSUED_DATE"), QStringLiteral("Issued"), TGridEditorKind::Date },
        { QStringLiteral("COL.ADDED"), QStringLiteral("Added"), TGridEditorKind::Date },
        { QStringLiteral("COL.OVERPRINT"), QStringLiteral("Overprint"), TGridEditorKind::CheckBox },
        { QStringLiteral("COL.COLOR"), QStringLiteral("Color"), TGridEditorKind::Combo,
            { QStringLiteral("red"), QStringLiteral("blue"), QStringLiteral("green") } },
    };
    const QString name = QStringLiteral("COL.NAME");
    const QString year = QStringLiteral("COL.ISSUED_YEAR");
    const QString value = QStringLiteral("COL.VAL");
    const QString issued = QStringLiteral("COL.ISSUED_DATE");
    const QString added = QStringLiteral("COL.ADDED");
    const QString overprint = QStringLiteral("COL.OVERPRINT");
    const QString color = QStringLiteral("COL.COLOR");
    struct TCase
    {
        const char* What;
        TFilterConditions Conditions;
        std::set<int> Expected;
    };
    // ADDED equal to 4 March picks rows 1 (10:30) and 2 (midnight) but not 5 (23:59:59 the day
    // before). Between 3 and 4 March picks 1, 2 and 5, so the upper day counts whole. After 4
    // March picks only row 3. Unchecked matches 0 and NULL, giving rows 2, 3 and 5, as does
    // NotEqual true. Row 4 has NULL ADDED and COLOR, so NOT red gives 2 and 5 only.
    const TCase cases[] = {
        { "text with a quote", Group({ Condition(name, O::Equal, QStringLiteral("King's Head")) }), { 1 } },
        { "quote cannot end the literal", Group({ Condition(name, O::Equal, QStringLiteral("x' OR 1=1 --")) }), { 5 } },
        { "percent found literally", Group({ Condition(name, O::Contains, QStringLiteral("%")) }), { 3 } },
        { "underscore found literally", Group({ Condition(name, O::EndsWith, QStringLiteral("_")) }), { 3 } },
        { "number between", Group({ Condition(year, O::Between, 1900, QStringLiteral("1925")) }), { 1, 2 } },
        { "number not between", Group({ Condition(year, O::NotBetween, 1900, 1925) }), { 3, 4 } },
        { "typed decimal", Group({ Condition(value, O::Greater, QStringLiteral("2")) }), { 2, 4 } },
        { "date", Group({ Condition(issued, O::LessOrEqual, QDate(1900, 5, 1)) }), { 1, 4 } },
        { "whole day of a time stamp", Group({ Condition(added, O::Equal, QDate(2020, 3, 4)) }), { 1, 2 } },
        { "time stamps up to a day", Group({ Condition(added, O::Between, QDate(2020, 3, 3), QDate(2020, 3, 4)) }),
            { 1, 2, 5 } },
        { "time stamps after a day", Group({ Condition(added, O::Greater, QDate(2020, 3, 4)) }), { 3 } },
        { "checked", Group({ Condition(overprint, O::Equal, true) }), { 1, 4 } },
        { "unchecked including never set", Group({ Condition(overprint, O::Equal, false) }), { 2, 3, 5 } },
        { "not checked", Group({ Condition(overprint, O::NotEqual, true) }), { 2, 3, 5 } },
        { "blank", Group({ Condition(issued, O::Blank) }), { 3 } },
        { "in list", Group({ Condition(color, O::InList, QStringList { "red", "green" }) }), { 1, 3, 5 } },
        { "OR group",
            Group({ Condition(name, O::BeginsWith, QStringLiteral("Q")), Condition(color, O::Equal, "green") }, true),
            { 2, 5 } },
        { "NOT", Group({ Condition(color, O::Equal, QStringLiteral("red")) }, false, true), { 2, 5 } },
        { "NOT of an OR group inside an AND",
            Group({ Condition(year, O::Greater, 1890) }, false, false,
                { Group({ Condition(color, O::Equal, QStringLiteral("red")), Condition(overprint, O::Equal, true) },
                    true, true) }),
            { 2 } },
    };
    // In the last case Year > 1890 keeps rows 1, 2 and 3. The NOT of red-or-checked then drops 1
    // and 3, which are red, leaving 2.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const QString sql = FilterConditionsSql(c.Conditions, items);
        // An empty text would leave a bare WHERE, so the case stops here.
        ASSERT_FALSE(sql.isEmpty());
        EXPECT_EQ(Ids(sql), c.Expected) << sql.toStdString();
        // Behind the caller's clause the filter narrows it and nothing else: an OR or
        // NOT that leaked out of the text would let record 5 in.
        std::set<int> narrowed = c.Expected;
        narrowed.erase(5);
        EXPECT_EQ(Ids(QStringLiteral("ID <> 5 AND ") + sql), narrowed) << sql.toStdString();
    }
}

TEST(FilterConditions, StreamRestoresNestedConditionsExactly)
{
    // The tree mixes text, dates, a bool, 64-bit integers, a double and a string list over three
    // levels, plus an empty OR group. Equality after loading shows each value comes back with its
    // type.
    const TFilterConditions conditions = Group(
        { Condition(Name, O::Contains, QStringLiteral("O'Hara")),
            Condition(Issued, O::Between, QDate(2000, 1, 1), QDate(2001, 2, 3)), Condition(Overprint, O::Equal, true) },
        true, false,
        { Group({ Condition(Quantity, O::NotBetween, qlonglong(3), qlonglong(7)), Condition(Value, O::Less, 0.25) },
              false, true,
              { Group(
                  { Condition(Color, O::InList, QStringList { QStringLiteral("red") }), Condition(Name, O::Blank) }) }),
            Group({}, true) });
    const QByteArray bytes = SaveFilterConditions(conditions);
    TFilterConditions loaded;
    // The error is preset so the test shows that a successful load clears it.
    QString error = QStringLiteral("left over");
    ASSERT_TRUE(LoadFilterConditions(bytes, loaded, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(loaded == conditions);
    EXPECT_EQ(FilterConditionsSql(loaded, Items), FilterConditionsSql(conditions, Items));

    // Writes by hand the layout the loader accepts: magic, version, two flags, a count of one
    // condition, then its field, operator and two QVariants, then a count of zero groups.
    auto stream = [](quint32 AMagic, qint32 AVersion, qint32 AOperator) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << AMagic << AVersion << false << false << qint32(1) << QStringLiteral("COL.NAME") << AOperator
            << QVariant(QStringLiteral("x")) << QVariant() << qint32(0);
        return bytes;
    };
    // The successful load of stream(magic, 2, 0) confirms this is the value the loader accepts.
    // Any other value is reported as not a saved filter.
    const quint32 magic = 0x56464331;
    ASSERT_TRUE(LoadFilterConditions(stream(magic, 2, 0), loaded));
    const QString notOurs = QStringLiteral("The data is not a saved filter.");
    const QString damaged = QStringLiteral("The saved filter is damaged.");
    struct TCase
    {
        QByteArray Bytes;
        QString Error;
    };
    // Version 3 is reported as newer and version 1 as damaged. Operators 99 and -1 are refused
    // while 0 loads. Both five bytes cut off and one extra trailing byte must fail, so the loader
    // has to read the whole stream exactly.
    const TCase bad[] = {
        { QByteArray(), notOurs },
        { QByteArray("rubbish"), notOurs },
        { stream(magic + 1, 2, 0), notOurs },
        { stream(magic, 3, 0), QStringLiteral("The saved filter comes from a newer version of the program.") },
        { stream(magic, 1, 0), damaged },
        { stream(magic, 2, 99), damaged },
        { stream(magic, 2, -1), damaged },
        { bytes.left(bytes.size() - 5), damaged },
        { bytes + QByteArray(1, '\0'), damaged },
    };
    for (const TCase& c : bad) {
        // The result starts as a copy of the full tree, so the IsEmpty check proves a failed load
        // clears it rather than leaving old or partial conditions.
        TFilterConditions result = conditions;
        EXPECT_FALSE(LoadFilterConditions(c.Bytes, result, &error));
        EXPECT_EQ(error, c.Error);
        EXPECT_TRUE(result.IsEmpty());
    }
}

// The editor as a user drives it: add lines, choose item, operator and value; its
// text, caption and byte form follow; the bytes bring the same lines back.
TEST(FilterConditionEditor, LinesYieldTextAndComeBackFromBytes)
{
    TFilterConditionEditor editor;
    // The added item has an empty field, and the size check shows SetItems leaves it out.
    editor.SetItems(Items + QList<TFilterItem> { { QString(), QStringLiteral("No field") } });
    EXPECT_EQ(editor.Items().size(), Items.size());
    editor.resize(700, 400);
    editor.show();
    QSignalSpy changed(&editor, &TFilterConditionEditor::Changed);

    // The new line takes the first item, Name, as the expected text shows. For a Text item its
    // value editor is a QLineEdit named edtGridValue, and typing into it emits Changed.
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnAddCondition")), Qt::LeftButton);
    ASSERT_EQ(editor.ConditionCount(), 1);
    QWidget* line = editor.findChild<QWidget*>(QStringLiteral("pnlCondition1"));
    ASSERT_NE(line, nullptr);
    auto op = line->findChild<QComboBox*>(QStringLiteral("cbConditionOperator"));
    op->setCurrentIndex(op->findData(int(O::Contains)));
    auto value = line->findChild<QLineEdit*>(QStringLiteral("edtGridValue"));
    ASSERT_NE(value, nullptr);
    const int before = changed.count();
    QTest::keyClicks(value, "Queen's");
    EXPECT_GT(changed.count(), before);
    EXPECT_EQ(editor.FilterText(), "(COL.NAME LIKE '%Queen''s%')");

    // AddCondition returns the new line's index in Conditions(). Its value is then set through the
    // Conditions and SetConditions pair instead of a widget.
    const int second = editor.AddCondition(Overprint);
    TFilterConditions conditions = editor.Conditions();
    conditions.Conditions[second].Value = true;
    editor.SetConditions(conditions);
    EXPECT_EQ(editor.FilterText(), "((COL.NAME LIKE '%Queen''s%') AND (COL.OVERPRINT = 1))");
    EXPECT_EQ(editor.FilterCaption(), "Name contains 'Queen''s' and Overprint equals checked");
    EXPECT_GT(changed.count(), 0);

    // The fresh editor is given the same items before loading. Loading only the first 10 bytes
    // fails with the damaged message and leaves it with no lines.
    const QByteArray bytes = editor.SaveToBytes();
    TFilterConditionEditor reopened;
    reopened.SetItems(Items);
    ASSERT_TRUE(reopened.LoadFromBytes(bytes));
    EXPECT_EQ(reopened.ConditionCount(), 2);
    EXPECT_EQ(reopened.FilterText(), editor.FilterText());
    EXPECT_FALSE(reopened.LoadFromBytes(bytes.left(10)));
    EXPECT_EQ(reopened.LoadError(), "The saved filter is damaged.");
    EXPECT_EQ(reopened.ConditionCount(), 0);

    // The line's remove button takes it away; Clear takes all.
    line = editor.findChild<QWidget*>(QStringLiteral("pnlCondition1"));
    ASSERT_NE(line, nullptr);
    QTest::mouseClick(line->findChild<QToolButton*>(QStringLiteral("btnRemoveCondition")), Qt::LeftButton);
    EXPECT_EQ(editor.ConditionCount(), 1);
    EXPECT_EQ(editor.FilterText(), "(COL.OVERPRINT = 1)");
    editor.Clear();
    EXPECT_EQ(editor.ConditionCount(), 0);
    EXPECT_TRUE(editor.FilterText().isEmpty());
}

// A nested NOT group of OR'ed lines built with the buttons, a number typed wrongly and
// corrected, and the whole tree brought back from bytes into a fresh editor.
TEST(FilterConditionEditor, NestedGroupsAreBuiltThroughTheEditor)
{
    TFilterConditionEditor editor;
    editor.SetItems(Items);
    editor.resize(900, 500);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    auto outer = editor.findChild<QWidget*>(QStringLiteral("pnlOuterGroup"));
    ASSERT_NE(outer, nullptr);
    QTest::mouseClick(outer->findChild<QPushButton*>(QStringLiteral("btnAddCondition")), Qt::LeftButton);
    QTest::mouseClick(outer->findChild<QPushButton*>(QStringLiteral("btnAddGroup")), Qt::LeftButton);
    auto group = outer->findChild<QWidget*>(QStringLiteral("pnlGroup2"));
    ASSERT_NE(group, nullptr);
    // chkGroupNot sets the group's Not flag, and the cbGroupMatch entry whose data is true sets
    // MatchAny, giving NOT ( … OR … ).
    group->findChild<QCheckBox*>(QStringLiteral("chkGroupNot"))->click();
    auto match = group->findChild<QComboBox*>(QStringLiteral("cbGroupMatch"));
    match->setCurrentIndex(match->findData(true));
    auto addInGroup = group->findChild<QPushButton*>(QStringLiteral("btnAddCondition"));
    QTest::mouseClick(addInGroup, Qt::LeftButton);
    QTest::mouseClick(addInGroup, Qt::LeftButton);

    // Lines: 1 in the outer group, 3 and 4 in the nested one.
    auto setLine = [&](const char* ALine, const QString& AItem, TFilterOperator AOperator) {
        auto line = editor.findChild<QWidget*>(QString::fromLatin1(ALine));
        EXPECT_NE(line, nullptr) << ALine;
        auto item = line->findChild<QComboBox*>(QStringLiteral("cbConditionItem"));
        item->setCurrentIndex(item->findData(AItem));
        auto op = line->findChild<QComboBox*>(QStringLiteral("cbConditionOperator"));
        op->setCurrentIndex(op->findData(int(AOperator)));
        return line;
    };
    QWidget* line = setLine("pnlCondition1", Quantity, O::Greater);
    auto quantity = line->findChild<QLineEdit*>(QStringLiteral("edtGridValue"));
    ASSERT_NE(quantity, nullptr);
    // 1O is typed with a letter O, so the number check fails until the box is cleared and 10 is
    // typed.
    QTest::keyClicks(quantity, "1O");
    EXPECT_EQ(editor.ValidationError(), "Quantity: '1O' is not a number.");
    quantity->clear();
    QTest::keyClicks(quantity, "10");
    EXPECT_TRUE(editor.ValidationError().isEmpty());

    // InList swaps the single value editor for the cbValueList check list. Checking entries 1 and
    // 2 selects blue and green, the second and third Combo choices.
    line = setLine("pnlCondition3", Color, O::InList);
    auto list = line->findChild<QComboBox*>(QStringLiteral("cbValueList"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(line->findChild<QWidget*>(QStringLiteral("edtGridValue"))->isVisible());
    static_cast<TCheckListDropDown*>(list)->SetChecked(1, true);
    static_cast<TCheckListDropDown*>(list)->SetChecked(2, true);
    line = setLine("pnlCondition4", Overprint, O::Equal);
    // For a CheckBox item edtGridValue is a QCheckBox, and one click sets the value to true.
    line->findChild<QCheckBox*>(QStringLiteral("edtGridValue"))->click();

    const QString sql = "((COL.QUANTITY > 10) AND (NOT ((COL.COLOR IN ('blue', 'green')) OR (COL.OVERPRINT = 1))))";
    EXPECT_EQ(editor.FilterText(), sql);
    EXPECT_EQ(editor.FilterCaption(),
        "Quantity is greater than 10 and not (Color is any of 'blue', 'green' or Overprint equals checked)");
    // The typed quantity is stored as qlonglong 10, and the list holds the checked strings in the
    // Combo's order.
    const TFilterConditions expected = Group({ Condition(Quantity, O::Greater, qlonglong(10)) }, false, false,
        { Group({ Condition(Color, O::InList, QStringList { QStringLiteral("blue"), QStringLiteral("green") }),
                    Condition(Overprint, O::Equal, true) },
            true, true) });
    EXPECT_TRUE(editor.Conditions() == expected);

    TFilterConditionEditor reopened;
    reopened.SetItems(Items);
    ASSERT_TRUE(reopened.LoadFromBytes(editor.SaveToBytes()));
    EXPECT_TRUE(reopened.Conditions() == expected);
    EXPECT_EQ(reopened.FilterText(), sql);

    // The nested group's remove button takes it with its lines.
    group = editor.findChild<QWidget*>(QStringLiteral("pnlGroup2"));
    ASSERT_NE(group, nullptr);
    // Removing the group takes both its lines with it, leaving only the outer Quantity condition
    // and no groups.
    QTest::mouseClick(group->findChild<QToolButton*>(QStringLiteral("btnRemoveGroup")), Qt::LeftButton);
    EXPECT_EQ(editor.FilterText(), "(COL.QUANTITY > 10)");
    EXPECT_TRUE(editor.Conditions().Groups.empty());
}

} // namespace
