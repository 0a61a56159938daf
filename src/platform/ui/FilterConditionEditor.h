#pragma once

#include "platform/ui/GridColumn.h"

#include <QList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QComboBox;
class QVBoxLayout;

// One thing a filter can test: an SQL expression used verbatim in the filter text,
// the caption the user sees, and the editor kind of its value.
struct TFilterItem
{
    QString FieldName;
    QString Caption;
    TGridEditorKind EditorKind = TGridEditorKind::Text;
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
    NonBlank
};

struct TFilterCondition
{
    QString FieldName; // of a TFilterItem
    TFilterOperator Operator = TFilterOperator::Equal;
    QVariant Value;
    QVariant Value2; // upper bound of Between and NotBetween
};

// Conditions joined all by AND or all by OR.
struct TFilterConditions
{
    bool MatchAny = false; // OR instead of AND
    QList<TFilterCondition> Conditions;
};

// Turns a value into an SQL string literal; the program passes its one quoting helper.
using TSqlQuoteFunction = std::function<QString(const QString&)>;

// The conditions as SQL that may follow " WHERE " or " AND ": several conditions are
// put in parentheses as a whole, so an OR never leaks into the caller's AND. Text
// values are compared with LIKE and "%"; every value goes through AQuote. Conditions
// on items the list lacks, or without the value their operator needs, are left out.
// Empty when nothing is left.
QString FilterConditionsSql(
    const TFilterConditions& AConditions, const QList<TFilterItem>& AItems, const TSqlQuoteFunction& AQuote);
// The same conditions in words, with the items' captions.
QString FilterConditionsCaption(
    const TFilterConditions& AConditions, const QList<TFilterItem>& AItems, const TSqlQuoteFunction& AQuote);
// Byte form for keeping conditions between two runs of the editor.
QByteArray SaveFilterConditions(const TFilterConditions& AConditions);
// False (and no conditions) for bytes that are not a stream of this form.
bool LoadFilterConditions(const QByteArray& ABytes, TFilterConditions& AConditions);

// An editor of filter conditions: one line per condition (item, operator, value), the
// choice of matching all or any, "Add Condition" and a remove button per line. Yields
// the SQL filter text and a readable caption, and keeps its conditions as bytes.
// A widget; owns its lines. User-interface thread only.
class TFilterConditionEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TFilterConditionEditor(TSqlQuoteFunction AQuote, QWidget* AParent = nullptr);

    void SetItems(const QList<TFilterItem>& AItems);
    const QList<TFilterItem>& Items() const { return FItems; }

    TFilterConditions Conditions() const;
    void SetConditions(const TFilterConditions& AConditions);
    // Adds a line for the first item (or the given one) and returns its index.
    int AddCondition(const QString& AFieldName = QString());
    int ConditionCount() const;
    void Clear();

    QString FilterText() const;
    QString FilterCaption() const;
    QByteArray SaveToBytes() const;
    // False for bytes that are not a saved condition list; the editor is then empty.
    bool LoadFromBytes(const QByteArray& ABytes);

signals:
    void Changed();

private:
    class TLine;
    TLine* Line(int AIndex) const;
    void RemoveLine(TLine* ALine);

    TSqlQuoteFunction FQuote;
    QList<TFilterItem> FItems;
    QComboBox* FMatch;
    QVBoxLayout* FLines;
};

// Operators offered for an editor kind, in the order shown.
QList<TFilterOperator> FilterOperatorsFor(TGridEditorKind AKind);
// "equals", "contains", ...
QString FilterOperatorText(TFilterOperator AOperator);
