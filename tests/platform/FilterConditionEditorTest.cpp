#include "platform/ui/FilterConditionEditor.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The program hands its one quoting helper to the editor; this stands in for it.
QString Quote(const QString& AText)
{
    return QLatin1Char('\'') + QString(AText).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

const QList<TFilterItem> Items = {
    { QStringLiteral("COL.NAME"), QStringLiteral("Name"), TGridEditorKind::Text },
    { QStringLiteral("COL.ISSUED_YEAR"), QStringLiteral("Year of Issue"), TGridEditorKind::Text },
    { QStringLiteral("COL.OVERPRINT"), QStringLiteral("Overprint"), TGridEditorKind::CheckBox },
    { QStringLiteral("COL.ISSUED_DATE"), QStringLiteral("Date of Issue"), TGridEditorKind::Date },
    { QStringLiteral("COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.ISSUED_YEAR AS VARCHAR(4)), '') || ')'"),
        QStringLiteral("Name & Year"), TGridEditorKind::Text },
};

TFilterCondition Condition(const char* AField, TFilterOperator AOperator, const QVariant& AValue = QVariant(),
    const QVariant& AValue2 = QVariant())
{
    return { QString::fromLatin1(AField), AOperator, AValue, AValue2 };
}

TEST(FilterConditions, SqlTextQuotesEveryValue)
{
    using O = TFilterOperator;
    struct TCase
    {
        TFilterCondition Condition;
        const char* Sql;
        const char* Caption;
    };
    const TCase cases[] = {
        { Condition("COL.NAME", O::Contains, QStringLiteral("King's Head")), "COL.NAME LIKE '%King''s Head%'",
            "Name contains 'King''s Head'" },
        { Condition("COL.NAME", O::BeginsWith, QStringLiteral("O'")), "COL.NAME LIKE 'O''%'", nullptr },
        { Condition("COL.NAME", O::Like, QStringLiteral("P%y")), "COL.NAME LIKE 'P%y'", nullptr },
        { Condition("COL.NAME", O::Equal, QStringLiteral("x' OR 1=1 --")), "COL.NAME = 'x'' OR 1=1 --'", nullptr },
        { Condition("COL.ISSUED_YEAR", O::Between, 1900, 1950), "COL.ISSUED_YEAR BETWEEN '1900' AND '1950'",
            "Year of Issue is between '1900' and '1950'" },
        { Condition("COL.ISSUED_DATE", O::Less, QDate(1990, 5, 17)), "COL.ISSUED_DATE < '1990-05-17'", nullptr },
        { Condition("COL.OVERPRINT", O::Equal, true), "COL.OVERPRINT = 1", "Overprint equals checked" },
        { Condition("COL.OVERPRINT", O::Equal, false), "(COL.OVERPRINT = 0 OR COL.OVERPRINT IS NULL)", nullptr },
        { Condition("COL.ISSUED_DATE", O::Blank), "COL.ISSUED_DATE IS NULL", "Date of Issue is blank" },
    };
    for (const TCase& c : cases) {
        TFilterConditions conditions;
        conditions.Conditions << c.Condition;
        EXPECT_EQ(FilterConditionsSql(conditions, Items, Quote), QString::fromUtf8(c.Sql));
        if (c.Caption)
            EXPECT_EQ(FilterConditionsCaption(conditions, Items, Quote), QString::fromUtf8(c.Caption));
    }
}

TEST(FilterConditions, SeveralConditionsStayTogetherAfterAnAnd)
{
    TFilterConditions conditions;
    conditions.MatchAny = true;
    conditions.Conditions << Condition("COL.NAME", TFilterOperator::EndsWith, QStringLiteral("Dove"))
                          // An item the list does not know and a condition without its value are left out.
                          << Condition("COL.GONE", TFilterOperator::Equal, 1)
                          << Condition("COL.NAME", TFilterOperator::Equal)
                          << Condition(Items[4].FieldName.toLatin1().constData(), TFilterOperator::NotEqual,
                                 QStringLiteral("Jenny  (1918)"));
    const QString sql = FilterConditionsSql(conditions, Items, Quote);
    EXPECT_EQ(sql,
        "((COL.NAME LIKE '%Dove') OR (COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.ISSUED_YEAR AS "
        "VARCHAR(4)), '') || ')' <> 'Jenny  (1918)'))");
    EXPECT_EQ(FilterConditionsCaption(conditions, Items, Quote),
        "Name ends with 'Dove' or Name & Year does not equal 'Jenny  (1918)'");

    EXPECT_TRUE(FilterConditionsSql(TFilterConditions(), Items, Quote).isEmpty());
}

TEST(FilterConditions, StreamRoundTripAndBadStreams)
{
    TFilterConditions conditions;
    conditions.MatchAny = true;
    conditions.Conditions << Condition("COL.NAME", TFilterOperator::Contains, QStringLiteral("O'Hara"))
                          << Condition(
                                 "COL.ISSUED_DATE", TFilterOperator::Between, QDate(2000, 1, 1), QDate(2001, 2, 3))
                          << Condition("COL.OVERPRINT", TFilterOperator::Equal, true);
    const QByteArray bytes = SaveFilterConditions(conditions);
    TFilterConditions loaded;
    ASSERT_TRUE(LoadFilterConditions(bytes, loaded));
    EXPECT_EQ(FilterConditionsSql(loaded, Items, Quote), FilterConditionsSql(conditions, Items, Quote));
    EXPECT_TRUE(loaded.MatchAny);
    ASSERT_EQ(loaded.Conditions.size(), 3);
    EXPECT_EQ(loaded.Conditions[1].Value2, QVariant(QDate(2001, 2, 3)));

    for (const QByteArray& bad : { QByteArray(), QByteArray("rubbish"), bytes.left(bytes.size() - 5) }) {
        TFilterConditions result = conditions;
        EXPECT_FALSE(LoadFilterConditions(bad, result));
        EXPECT_TRUE(result.Conditions.isEmpty());
    }
}

// The editor as a user drives it: add lines, choose item, operator and value; its
// text, caption and byte form follow; the bytes bring the same lines back.
TEST(FilterConditionEditor, LinesYieldTextAndComeBackFromBytes)
{
    TFilterConditionEditor editor(Quote);
    editor.SetItems(Items + QList<TFilterItem> { { QString(), QStringLiteral("No field") } });
    EXPECT_EQ(editor.Items().size(), Items.size());
    editor.resize(600, 300);
    editor.show();
    QSignalSpy changed(&editor, &TFilterConditionEditor::Changed);

    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnAddCondition")), Qt::LeftButton);
    ASSERT_EQ(editor.ConditionCount(), 1);
    QWidget* line = editor.findChild<QWidget*>(QStringLiteral("pnlCondition1"));
    ASSERT_NE(line, nullptr);
    auto op = line->findChild<QComboBox*>(QStringLiteral("cbConditionOperator"));
    op->setCurrentIndex(op->findData(int(TFilterOperator::Contains)));
    auto value = line->findChild<QLineEdit*>(QStringLiteral("edtGridValue"));
    ASSERT_NE(value, nullptr);
    QTest::keyClicks(value, "Queen's");
    EXPECT_EQ(editor.FilterText(), "COL.NAME LIKE '%Queen''s%'");

    const int second = editor.AddCondition(QStringLiteral("COL.OVERPRINT"));
    TFilterConditions conditions = editor.Conditions();
    conditions.Conditions[second].Value = true;
    editor.SetConditions(conditions);
    EXPECT_EQ(editor.FilterText(), "((COL.NAME LIKE '%Queen''s%') AND (COL.OVERPRINT = 1))");
    EXPECT_EQ(editor.FilterCaption(), "Name contains 'Queen''s' and Overprint equals checked");
    EXPECT_GT(changed.count(), 0);

    const QByteArray bytes = editor.SaveToBytes();
    TFilterConditionEditor reopened(Quote);
    reopened.SetItems(Items);
    ASSERT_TRUE(reopened.LoadFromBytes(bytes));
    EXPECT_EQ(reopened.ConditionCount(), 2);
    EXPECT_EQ(reopened.FilterText(), editor.FilterText());

    // The line's remove button takes it away; Clear takes all.
    line = editor.findChild<QWidget*>(QStringLiteral("pnlCondition1"));
    ASSERT_NE(line, nullptr);
    QTest::mouseClick(line->findChild<QToolButton*>(QStringLiteral("btnRemoveCondition")), Qt::LeftButton);
    EXPECT_EQ(editor.ConditionCount(), 1);
    EXPECT_EQ(editor.FilterText(), "COL.OVERPRINT = 1");
    reopened.Clear();
    EXPECT_EQ(reopened.ConditionCount(), 0);
    EXPECT_TRUE(reopened.FilterText().isEmpty());
}

} // namespace
