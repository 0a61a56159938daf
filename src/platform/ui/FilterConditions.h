#pragma once

#include "platform/ui/GridColumn.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// One thing a filter can test: an SQL expression used verbatim in the filter text,
// the caption the user sees, and the editor kind of its value. The kind decides how a
// value is written: Integer and Float as validated numbers, Date as 'yyyy-MM-dd',
// CheckBox as checked or unchecked, Combo and Lookup as texts offered from Values
// (several of them for "is any of"), every other kind as quoted text.
struct TFilterItem
{
    TFilterItem() = default;
    TFilterItem(QString AFieldName, QString ACaption, TGridEditorKind AEditorKind = TGridEditorKind::Text,
        QStringList AValues = {})
        : FieldName(std::move(AFieldName))
        , Caption(std::move(ACaption))
        , EditorKind(AEditorKind)
        , Values(std::move(AValues))
    { }

    QString FieldName;
    QString Caption;
    TGridEditorKind EditorKind = TGridEditorKind::Text;
    QStringList Values; // Combo and Lookup: the values the user picks from
};

enum class TFilterOperator {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Like, // the value is a LIKE pattern with "%" as wildcard
    NotLike,
    Contains,
    NotContains,
    BeginsWith,
    EndsWith,
    Between,
    NotBetween,
    Blank,
    NonBlank,
    InList, // Value is a QStringList (or a list of numbers)
    NotInList
};

struct TFilterCondition
{
    QString FieldName; // of a TFilterItem
    TFilterOperator Operator = TFilterOperator::Equal;
    QVariant Value;
    QVariant Value2; // upper bound of Between and NotBetween

    bool operator==(const TFilterCondition& AOther) const;
    bool operator!=(const TFilterCondition& AOther) const { return !(*this == AOther); }
};

// A group: its conditions, then its nested groups, joined all by AND or all by OR,
// the whole group negated when Not is set. The editor shows a group's conditions
// before its nested groups, so this order is also the order on screen.
struct TFilterConditions
{
    bool MatchAny = false; // OR instead of AND
    bool Not = false;
    QList<TFilterCondition> Conditions;
    std::vector<TFilterConditions> Groups;

    bool IsEmpty() const { return Conditions.isEmpty() && Groups.empty(); }
    bool operator==(const TFilterConditions& AOther) const;
    bool operator!=(const TFilterConditions& AOther) const { return !(*this == AOther); }
};

// The conditions as SQL that may follow " WHERE " or " AND ": the whole text, each
// group and each condition are enclosed in parentheses, so neither an OR nor a NOT
// leaks into the caller's clause. Text values are compared with LIKE and "%" and go
// through QuotedStr; numbers are written only when they are numbers, dates as
// 'yyyy-MM-dd'. A condition on an item the list lacks, or whose values are missing or
// invalid, is left out (FilterConditionsError names it); a group left without
// conditions is left out. Empty when nothing is left.
QString FilterConditionsSql(const TFilterConditions& AConditions, const QList<TFilterItem>& AItems);
// The same conditions in words, with the items' captions.
QString FilterConditionsCaption(const TFilterConditions& AConditions, const QList<TFilterItem>& AItems);
// Why a condition that has its values cannot be used (a number that is not one, a
// date that is not a date), in words for the user; empty when every value is usable.
QString FilterConditionsError(const TFilterConditions& AConditions, const QList<TFilterItem>& AItems);

// Byte form for keeping conditions between two runs of the editor.
QByteArray SaveFilterConditions(const TFilterConditions& AConditions);
// False (no conditions, and the reason in AError) for bytes that are not a complete
// stream of this form.
bool LoadFilterConditions(const QByteArray& ABytes, TFilterConditions& AConditions, QString* AError = nullptr);

// Operators offered for an item, in the order shown.
QList<TFilterOperator> FilterOperatorsFor(const TFilterItem& AItem);
// "equals", "contains", ...
QString FilterOperatorText(TFilterOperator AOperator);

// Helpers the editor shares with the text builders.
const TFilterItem* FindFilterItem(const QList<TFilterItem>& AItems, const QString& AFieldName);
bool FilterOperatorNeedsValue(TFilterOperator AOperator);
bool FilterOperatorNeedsSecondValue(TFilterOperator AOperator); // Between, NotBetween
bool FilterOperatorTakesList(TFilterOperator AOperator); // InList, NotInList
bool FilterItemIsNumber(const TFilterItem& AItem); // Integer and Float items
// AValue as a number of the item's kind (qlonglong or double); invalid when it is none.
QVariant FilterNumberValue(const TFilterItem& AItem, const QVariant& AValue);
