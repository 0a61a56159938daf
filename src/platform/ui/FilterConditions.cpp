/*
 * Turns a tree of filter conditions into SQL filter text, a readable caption and the first
 * validation error, and reads and writes that tree as bytes. Each output walks a group
 * recursively: its own conditions first, then its nested groups. Conditions that Usability does
 * not find usable against the given items are skipped, so the SQL, the caption and the error all
 * rest on the same test. Values are turned into SQL literals and caption text by the item's editor
 * kind, through the same number and date parsing that FilterNumberValue uses. The bytes are a
 * magic and version header followed by the groups written depth-first, and loading rejects counts,
 * depths, operators or trailing bytes outside the limits below.
 */
#include "platform/ui/FilterConditions.h"

#include "platform/QuotedStr.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// LoadFilterConditions rejects any byte array that does not start with this value.
const quint32 StreamMagic = 0x56464331; // "VFC1"
// Written after the magic. A stream with a higher version is reported as coming from a newer
// program, and a stream with any lower version is reported as damaged.
const qint32 StreamVersion = 2;
// Far beyond what anybody builds by hand; a stream claiming more is damaged.
const qint32 MaxStreamCount = 10000;
// The outer group is read at depth 0 and ReadGroup fails only above this limit, so 65 levels of
// groups load.
const int MaxStreamDepth = 64;

// Numbers are written without exponent; beyond these the engine's literals overflow.
const qlonglong MaxInteger = 999999999999999999LL;
// Compared with ">=", so a float whose magnitude is 1e15 or more is refused, while
// 999999999999999.5 passes.
const double MaxFloat = 1e15;

// Combo, Lookup and every editor kind not named in ValueKindOf fall to Text.
enum class TValueKind { Text, Integer, Float, Date, Check };

TValueKind ValueKindOf(const TFilterItem& AItem)
{
    switch (AItem.EditorKind) {
    case TGridEditorKind::Integer:
        return TValueKind::Integer;
    case TGridEditorKind::Float:
        return TValueKind::Float;
    case TGridEditorKind::Date:
        return TValueKind::Date;
    case TGridEditorKind::CheckBox:
        return TValueKind::Check;
    default:
        return TValueKind::Text;
    }
}

bool IsNumberKind(TValueKind AKind)
{
    return AKind == TValueKind::Integer || AKind == TValueKind::Float;
}

// The first item with the field name wins when names repeat. The returned pointer points into
// AItems and is only valid while that list is unchanged.
const TFilterItem* FindItem(const QList<TFilterItem>& AItems, const QString& AFieldName)
{
    for (const TFilterItem& item : AItems) {
        if (item.FieldName == AFieldName)
            return &item;
    }
    return nullptr;
}

// Blank and NonBlank are the only operators without a value, so a checkbox condition still needs
// its Value.
bool NeedsValue(TFilterOperator AOperator)
{
    return AOperator != TFilterOperator::Blank && AOperator != TFilterOperator::NonBlank;
}

bool NeedsSecondValue(TFilterOperator AOperator)
{
    return AOperator == TFilterOperator::Between || AOperator == TFilterOperator::NotBetween;
}

bool IsListOperator(TFilterOperator AOperator)
{
    return AOperator == TFilterOperator::InList || AOperator == TFilterOperator::NotInList;
}

// Zero, false and non-empty text count as present, so an unchecked box is a value. Whitespace-only
// text and an empty list count as missing.
bool Missing(const QVariant& AValue)
{
    if (!AValue.isValid() || AValue.isNull())
        return true;
    if (AValue.typeId() == QMetaType::QString)
        return AValue.toString().trimmed().isEmpty();
    if (AValue.typeId() == QMetaType::QStringList || AValue.typeId() == QMetaType::QVariantList)
        return AValue.toList().isEmpty();
    return false;
}

// A number value as the engine's literal, or nothing when it is not a number of the
// kind. Typed text is read in the C locale and in the user's own.
std::optional<QString> NumberLiteral(const QVariant& AValue, TValueKind AKind)
{
    double number = 0;
    bool ok = false;
    // Integer-typed variants keep their exact whole number: 123 gives "123" even for a Float item.
    // A whole number beyond MaxInteger in magnitude is refused instead of being rounded through
    // double.
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        number = AValue.toDouble(&ok);
        if (AValue.typeId() != QMetaType::Double && AValue.typeId() != QMetaType::Float) {
            const qlonglong whole = AValue.toLongLong(&ok);
            if (ok && std::llabs(whole) <= MaxInteger)
                return QString::number(whole);
            if (ok)
                return std::nullopt;
        }
        break;
    // The C locale is tried first, so "1.5" reads as 1.5 for every user. Only when that fails is
    // the user's locale tried, so "1,5" is also read where the comma is the decimal separator.
    case QMetaType::QString: {
        const QString text = AValue.toString().trimmed();
        number = QLocale::c().toDouble(text, &ok);
        if (!ok)
            number = QLocale().toDouble(text, &ok);
        break;
    }
    default:
        return std::nullopt;
    }
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    // For an Integer item, "12.0" passes as 12 and "12.5" is refused. The range check is done in
    // double.
    if (AKind == TValueKind::Integer) {
        if (number != std::floor(number) || std::fabs(number) > double(MaxInteger))
            return std::nullopt;
        return QString::number(qlonglong(number));
    }
    if (std::fabs(number) >= MaxFloat)
        return std::nullopt;
    // Gives the shortest digits that read back to the same double, without an exponent. For
    // example, 0.1 gives "0.1" and 1e-7 gives "0.0000001".
    return QString::number(number, 'f', QLocale::FloatingPointShortest);
}

// Text is read only in ISO yyyy-MM-dd form. Any other text gives an invalid date, which makes the
// condition Invalid.
QDate DateValue(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::QDate:
        return AValue.toDate();
    case QMetaType::QDateTime:
        return AValue.toDateTime().date();
    case QMetaType::QString:
        return QDate::fromString(AValue.toString().trimmed(), Qt::ISODate);
    default:
        return QDate();
    }
}

// One value of a condition: its SQL literal and its text in a caption. Invalid when
// the value does not fit the item's kind.
struct TLiteral
{
    bool Valid = false;
    // Stays empty for Check values, because ConditionSql writes checkbox comparisons itself.
    QString Sql;
    QString Caption;
};

// Text and Check values are always valid. A text caption is quoted like its SQL, while a date
// caption is bare yyyy-MM-dd and only its SQL is quoted.
TLiteral Literal(const QVariant& AValue, TValueKind AKind)
{
    TLiteral literal;
    switch (AKind) {
    case TValueKind::Integer:
    case TValueKind::Float:
        if (const auto number = NumberLiteral(AValue, AKind)) {
            literal.Valid = true;
            literal.Sql = literal.Caption = *number;
        }
        break;
    case TValueKind::Date: {
        const QDate date = DateValue(AValue);
        if (date.isValid()) {
            literal.Valid = true;
            literal.Caption = date.toString(QStringLiteral("yyyy-MM-dd"));
            literal.Sql = QuotedStr(literal.Caption);
        }
        break;
    }
    case TValueKind::Check:
        literal.Valid = true;
        literal.Caption = AValue.toBool() ? QStringLiteral("checked") : QStringLiteral("unchecked");
        break;
    case TValueKind::Text:
        literal.Valid = true;
        literal.Sql = literal.Caption = QuotedStr(AValue.toString());
        break;
    }
    return literal;
}

// Used only in error messages, so the value is shown as the user gave it and not as a literal.
QString ValueText(const QVariant& AValue)
{
    return AValue.typeId() == QMetaType::QDate ? AValue.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                               : AValue.toString();
}

// Usable conditions go into the SQL and the caption. Incomplete and Invalid ones are both left
// out, but only Invalid ones are reported by GroupError, so only they block a dialog.
enum class TUsability { Usable, Incomplete, Invalid };

// Whether a condition goes into the text; AWhy says what is wrong with an invalid one.
TUsability Usability(const TFilterCondition& ACondition, const QList<TFilterItem>& AItems, QString* AWhy = nullptr)
{
    // An unknown field name is Incomplete rather than Invalid, so it is dropped silently.
    const TFilterItem* item = FindItem(AItems, ACondition.FieldName);
    // An operator the item does not offer (a stream saved with other items) is not used.
    if (!item || !FilterOperatorsFor(*item).contains(ACondition.Operator))
        return TUsability::Incomplete;
    if (!NeedsValue(ACondition.Operator))
        return TUsability::Usable;
    // Between and NotBetween need both values. Otherwise the condition is treated as unfinished
    // and not as wrong.
    if (Missing(ACondition.Value) || (NeedsSecondValue(ACondition.Operator) && Missing(ACondition.Value2)))
        return TUsability::Incomplete;
    const TValueKind kind = ValueKindOf(*item);
    QVariantList values;
    // For a list operator every element is checked. Value2 joins the values only for the two
    // Between operators.
    if (IsListOperator(ACondition.Operator))
        values = ACondition.Value.toList();
    else
        values << ACondition.Value;
    if (NeedsSecondValue(ACondition.Operator))
        values << ACondition.Value2;
    // Only the first bad value is reported. Only number and date kinds can fail here, because Text
    // and Check literals are always valid.
    for (const QVariant& value : values) {
        if (Literal(value, kind).Valid)
            continue;
        if (AWhy) {
            const QString what = kind == TValueKind::Date ? QStringLiteral("a date") : QStringLiteral("a number");
            *AWhy = QStringLiteral("%1: %2 is not %3.").arg(item->Caption, QuotedStr(ValueText(value)), what);
        }
        return TUsability::Invalid;
    }
    return TUsability::Usable;
}

// A LIKE pattern that finds AText literally: the wildcards and the escape character
// of the text are escaped, and the ESCAPE clause is added only when needed.
QString LikeSql(
    const QString& AExpression, bool ANot, const QString& APrefix, const QString& AText, const QString& ASuffix)
{
    QString text = AText;
    bool escaped = false;
    if (text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_')) || text.contains(QLatin1Char('\\'))) {
        // Backslashes are doubled first, so the backslashes added for "%" and "_" afterwards are
        // not doubled again. For example, Contains "50%_off" becomes the pattern %50\%\_off% with
        // an ESCAPE clause for the backslash.
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        escaped = true;
    }
    QString sql = AExpression + (ANot ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE "))
        + QuotedStr(APrefix + text + ASuffix);
    // Without escaping, the pattern stays a plain LIKE with no ESCAPE clause.
    if (escaped)
        sql += QStringLiteral(" ESCAPE ") + QuotedStr(QStringLiteral("\\"));
    return sql;
}

// Dates compare by whole days, so that a date item over a time-stamp column finds
// every moment of the day (a plain "=" would find only midnight).
QString DateSql(const QString& AExpression, TFilterOperator AOperator, const QDate& ADate, const QDate& ADate2)
{
    const QString& e = AExpression;
    auto day = [](const QDate& ADay) { return QuotedStr(ADay.toString(QStringLiteral("yyyy-MM-dd"))); };
    const QString from = day(ADate);
    const QString next = day(ADate.addDays(1));
    // For day D, Equal gives "e >= D AND e < D+1". LessOrEqual becomes "< D+1" and Greater becomes
    // ">= D+1", so every moment of D counts as D. Any other operator returns empty, and
    // ConditionSql then uses its generic switch.
    switch (AOperator) {
    case TFilterOperator::Equal:
        return QStringLiteral("%1 >= %2 AND %1 < %3").arg(e, from, next);
    case TFilterOperator::NotEqual:
        // These OR forms depend on GroupSql putting each condition in parentheses, so that they
        // cannot mix with a neighbouring AND.
        return QStringLiteral("%1 < %2 OR %1 >= %3").arg(e, from, next);
    case TFilterOperator::Less:
        return QStringLiteral("%1 < %2").arg(e, from);
    case TFilterOperator::LessOrEqual:
        return QStringLiteral("%1 < %2").arg(e, next);
    case TFilterOperator::Greater:
        return QStringLiteral("%1 >= %2").arg(e, next);
    case TFilterOperator::GreaterOrEqual:
        return QStringLiteral("%1 >= %2").arg(e, from);
    case TFilterOperator::Between:
        return QStringLiteral("%1 >= %2 AND %1 < %3").arg(e, from, day(ADate2.addDays(1)));
    case TFilterOperator::NotBetween:
        return QStringLiteral("%1 < %2 OR %1 >= %3").arg(e, from, day(ADate2.addDays(1)));
    default:
        return QString();
    }
}

// The condition's SQL without the parentheses around it; only for usable conditions.
QString ConditionSql(const TFilterCondition& ACondition, const TFilterItem& AItem)
{
    // The field name is written into the SQL as it is, as the column expression.
    const QString& e = AItem.FieldName;
    const TValueKind kind = ValueKindOf(AItem);
    const TFilterOperator op = ACondition.Operator;
    if (op == TFilterOperator::Blank)
        return e + QStringLiteral(" IS NULL");
    if (op == TFilterOperator::NonBlank)
        return e + QStringLiteral(" IS NOT NULL");
    // Equal-unchecked and NotEqual-checked both give "e = 0 OR e IS NULL". Equal-checked and
    // NotEqual-unchecked both give "e = 1".
    if (kind == TValueKind::Check) {
        // An unchecked box also stands for a value never set.
        const bool checked = ACondition.Value.toBool();
        const bool equal = op != TFilterOperator::NotEqual;
        if (checked == equal)
            return e + QStringLiteral(" = 1");
        return QStringLiteral("%1 = 0 OR %1 IS NULL").arg(e);
    }
    // Usability has already checked every list element, so each Sql here is a valid literal.
    if (IsListOperator(op)) {
        QStringList literals;
        for (const QVariant& value : ACondition.Value.toList())
            literals << Literal(value, kind).Sql;
        return e + (op == TFilterOperator::NotInList ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
            + literals.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (kind == TValueKind::Date) {
        const QString sql = DateSql(e, op, DateValue(ACondition.Value), DateValue(ACondition.Value2));
        if (!sql.isEmpty())
            return sql;
    }
    // v is the quoted literal for Text items. Like and NotLike use the raw text instead, so the
    // user's own wildcards take effect. Contains and the other text-search operators escape the
    // text.
    const QString v = Literal(ACondition.Value, kind).Sql;
    const QString text = ACondition.Value.toString();
    const bool textKind = kind == TValueKind::Text;
    switch (op) {
    case TFilterOperator::Equal:
        return e + QStringLiteral(" = ") + v;
    case TFilterOperator::NotEqual:
        return e + QStringLiteral(" <> ") + v;
    case TFilterOperator::Less:
        return e + QStringLiteral(" < ") + v;
    case TFilterOperator::LessOrEqual:
        return e + QStringLiteral(" <= ") + v;
    case TFilterOperator::Greater:
        return e + QStringLiteral(" > ") + v;
    case TFilterOperator::GreaterOrEqual:
        return e + QStringLiteral(" >= ") + v;
    case TFilterOperator::Like:
        // For a number item, the number's literal is searched as text, for example "%12%" for
        // Contains 12.
        return e + QStringLiteral(" LIKE ") + QuotedStr(text);
    case TFilterOperator::NotLike:
        return e + QStringLiteral(" NOT LIKE ") + QuotedStr(text);
    case TFilterOperator::Contains:
    case TFilterOperator::NotContains:
        return LikeSql(
            e, op == TFilterOperator::NotContains, QStringLiteral("%"), textKind ? text : v, QStringLiteral("%"));
    case TFilterOperator::BeginsWith:
        return LikeSql(e, false, QString(), textKind ? text : v, QStringLiteral("%"));
    case TFilterOperator::EndsWith:
        return LikeSql(e, false, QStringLiteral("%"), textKind ? text : v, QString());
    case TFilterOperator::Between:
    case TFilterOperator::NotBetween:
        // BETWEEN includes both ends. Date items never reach this, because DateSql has already
        // handled them.
        return e + (op == TFilterOperator::NotBetween ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN "))
            + v + QStringLiteral(" AND ") + Literal(ACondition.Value2, kind).Sql;
    default:
        return QString();
    }
}

QString ConditionCaption(const TFilterCondition& ACondition, const TFilterItem& AItem)
{
    // For example, "Amount is between 5 and 10" or "Done equals checked". Text values appear
    // quoted, the same as in the SQL.
    QString text = AItem.Caption + QLatin1Char(' ') + FilterOperatorText(ACondition.Operator);
    if (!NeedsValue(ACondition.Operator))
        return text;
    const TValueKind kind = ValueKindOf(AItem);
    if (IsListOperator(ACondition.Operator)) {
        QStringList values;
        for (const QVariant& value : ACondition.Value.toList())
            values << Literal(value, kind).Caption;
        return text + QLatin1Char(' ') + values.join(QStringLiteral(", "));
    }
    text += QLatin1Char(' ') + Literal(ACondition.Value, kind).Caption;
    if (NeedsSecondValue(ACondition.Operator))
        text += QStringLiteral(" and ") + Literal(ACondition.Value2, kind).Caption;
    return text;
}

// SQL of a group: "(a)" for one part, "((a) OR (b))" for several, "(NOT ...)" negated.
QString GroupSql(const TFilterConditions& AGroup, const QList<TFilterItem>& AItems)
{
    // For example, an AND group with conditions a and b and a nested OR group of c and d gives
    // "((a) AND (b) AND ((c) OR (d)))".
    QStringList parts;
    for (const TFilterCondition& condition : AGroup.Conditions) {
        if (Usability(condition, AItems) == TUsability::Usable)
            parts << QLatin1Char('(') + ConditionSql(condition, *FindItem(AItems, condition.FieldName))
                    + QLatin1Char(')');
    }
    for (const TFilterConditions& group : AGroup.Groups) {
        const QString sql = GroupSql(group, AItems);
        if (!sql.isEmpty())
            parts << sql;
    }
    // A group with nothing usable vanishes together with its Not, so negating an empty group
    // filters nothing.
    if (parts.isEmpty())
        return QString();
    // A single part is not wrapped again, so a negated single condition gives "(NOT (a))".
    QString body = parts.size() == 1 ? parts.first()
                                     : QLatin1Char('(')
            + parts.join(AGroup.MatchAny ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + QLatin1Char(')');
    if (AGroup.Not)
        body = QStringLiteral("(NOT ") + body + QLatin1Char(')');
    return body;
}

// AOuter leaves the outer group's parts unparenthesised unless it is negated, for example "A
// equals 1 and (B equals 2 or C equals 3)". A nested group with several parts is always
// parenthesised.
QString GroupCaption(const TFilterConditions& AGroup, const QList<TFilterItem>& AItems, bool AOuter)
{
    QStringList parts;
    for (const TFilterCondition& condition : AGroup.Conditions) {
        if (Usability(condition, AItems) == TUsability::Usable)
            parts << ConditionCaption(condition, *FindItem(AItems, condition.FieldName));
    }
    for (const TFilterConditions& group : AGroup.Groups) {
        const QString caption = GroupCaption(group, AItems, false);
        if (!caption.isEmpty())
            parts << caption;
    }
    if (parts.isEmpty())
        return QString();
    QString body = parts.join(AGroup.MatchAny ? QStringLiteral(" or ") : QStringLiteral(" and "));
    if (parts.size() > 1 && (AGroup.Not || !AOuter))
        body = QLatin1Char('(') + body + QLatin1Char(')');
    return AGroup.Not ? QStringLiteral("not ") + body : body;
}

// Searches depth-first: a group's own conditions come before its nested groups. Empty means that
// no condition is Invalid. It does not mean that any condition is usable.
QString GroupError(const TFilterConditions& AGroup, const QList<TFilterItem>& AItems)
{
    QString why;
    for (const TFilterCondition& condition : AGroup.Conditions) {
        if (Usability(condition, AItems, &why) == TUsability::Invalid)
            return why;
    }
    for (const TFilterConditions& group : AGroup.Groups) {
        why = GroupError(group, AItems);
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

// The field order is MatchAny, Not, the condition count and the conditions, then the group count
// and the groups. ReadGroup must read them in exactly this order. Operators are stored as their
// enum numbers, so reordering the enum changes the meaning of saved bytes.
void WriteGroup(QDataStream& AStream, const TFilterConditions& AGroup)
{
    AStream << AGroup.MatchAny << AGroup.Not << qint32(AGroup.Conditions.size());
    for (const TFilterCondition& condition : AGroup.Conditions)
        AStream << condition.FieldName << qint32(condition.Operator) << condition.Value << condition.Value2;
    AStream << qint32(AGroup.Groups.size());
    for (const TFilterConditions& group : AGroup.Groups)
        WriteGroup(AStream, group);
}

// On failure AGroup is left partly filled. LoadFilterConditions reads into a local and discards
// it.
bool ReadGroup(QDataStream& AStream, TFilterConditions& AGroup, int ADepth)
{
    if (ADepth > MaxStreamDepth)
        return false;
    qint32 count = 0;
    AStream >> AGroup.MatchAny >> AGroup.Not >> count;
    // The status is checked after each batch of reads, because a read past the end only sets the
    // status. The count limit stops a damaged count from driving a huge loop.
    if (AStream.status() != QDataStream::Ok || count < 0 || count > MaxStreamCount)
        return false;
    for (qint32 i = 0; i < count; ++i) {
        TFilterCondition condition;
        qint32 op = 0;
        AStream >> condition.FieldName >> op >> condition.Value >> condition.Value2;
        // Only operator numbers from Equal through NotInList are accepted.
        if (AStream.status() != QDataStream::Ok || op < int(TFilterOperator::Equal)
            || op > int(TFilterOperator::NotInList))
            return false;
        condition.Operator = TFilterOperator(op);
        AGroup.Conditions << condition;
    }
    AStream >> count;
    if (AStream.status() != QDataStream::Ok || count < 0 || count > MaxStreamCount)
        return false;
    for (qint32 i = 0; i < count; ++i) {
        // The group is appended first so that the recursive call fills it in place.
        AGroup.Groups.emplace_back();
        if (!ReadGroup(AStream, AGroup.Groups.back(), ADepth + 1))
            return false;
    }
    return true;
}

} // namespace

bool TFilterCondition::operator==(const TFilterCondition& AOther) const
{
    return FieldName == AOther.FieldName && Operator == AOther.Operator && Value == AOther.Value
        && Value2 == AOther.Value2;
}

bool TFilterConditions::operator==(const TFilterConditions& AOther) const
{
    // The lists are compared in order, so the same conditions in a different order are not equal.
    return MatchAny == AOther.MatchAny && Not == AOther.Not && Conditions == AOther.Conditions
        && Groups == AOther.Groups;
}

// Usability also uses this list, so removing an operator here makes saved conditions that use it
// Incomplete.
QList<TFilterOperator> FilterOperatorsFor(const TFilterItem& AItem)
{
    using O = TFilterOperator;
    switch (AItem.EditorKind) {
    case TGridEditorKind::CheckBox:
        return { O::Equal, O::NotEqual };
    case TGridEditorKind::Integer:
    case TGridEditorKind::Float:
    case TGridEditorKind::Date:
        return { O::Equal, O::NotEqual, O::Less, O::LessOrEqual, O::Greater, O::GreaterOrEqual, O::Between,
            O::NotBetween, O::Blank, O::NonBlank };
    case TGridEditorKind::Combo:
    case TGridEditorKind::Lookup:
        // A Combo or Lookup item without values falls through to the full text list.
        if (!AItem.Values.isEmpty())
            return { O::Equal, O::NotEqual, O::InList, O::NotInList, O::Contains, O::NotContains, O::BeginsWith,
                O::EndsWith, O::Blank, O::NonBlank };
        [[fallthrough]];
    default:
        return { O::Equal, O::NotEqual, O::Less, O::LessOrEqual, O::Greater, O::GreaterOrEqual, O::Like, O::NotLike,
            O::Contains, O::NotContains, O::BeginsWith, O::EndsWith, O::Between, O::NotBetween, O::Blank, O::NonBlank };
    }
}

QString FilterOperatorText(TFilterOperator AOperator)
{
    switch (AOperator) {
    case TFilterOperator::Equal:
        return QStringLiteral("equals");
    case TFilterOperator::NotEqual:
        return QStringLiteral("does not equal");
    case TFilterOperator::Less:
        return QStringLiteral("is less than");
    case TFilterOperator::LessOrEqual:
        return QStringLiteral("is less than or equal to");
    case TFilterOperator::Greater:
        return QStringLiteral("is greater than");
    case TFilterOperator::GreaterOrEqual:
        return QStringLiteral("is greater than or equal to");
    case TFilterOperator::Like:
        return QStringLiteral("is like");
    case TFilterOperator::NotLike:
        return QStringLiteral("is not like");
    case TFilterOperator::Contains:
        return QStringLiteral("contains");
    case TFilterOperator::NotContains:
        return QStringLiteral("does not contain");
    case TFilterOperator::BeginsWith:
        return QStringLiteral("begins with");
    case TFilterOperator::EndsWith:
        return QStringLiteral("ends with");
    case TFilterOperator::Between:
        return QStringLiteral("is between");
    case TFilterOperator::NotBetween:
        return QStringLiteral("is not between");
    case TFilterOperator::Blank:
        return QStringLiteral("is blank");
    case TFilterOperator::NonBlank:
        return QStringLiteral("is not blank");
    case TFilterOperator::InList:
        return QStringLiteral("is any of");
    case TFilterOperator::NotInList:
        return QStringLiteral("is none of");
    }
    // Reached only for a value outside the enum.
    return QString();
}

QString FilterConditionsSql(const TFilterConditions& AConditions, const QList<TFilterItem>& AItems)
{
    return GroupSql(AConditions, AItems);
}

QString FilterConditionsCaption(const TFilterConditions& AConditions, const QList<TFilterItem>& AItems)
{
    // The outer group's parts are not parenthesised unless the group is negated.
    return GroupCaption(AConditions, AItems, true);
}

QString FilterConditionsError(const TFilterConditions& AConditions, const QList<TFilterItem>& AItems)
{
    return GroupError(AConditions, AItems);
}

QByteArray SaveFilterConditions(const TFilterConditions& AConditions)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The stream format is fixed to Qt_6_0 on both write and read, so the bytes do not depend on
    // the running Qt version.
    stream.setVersion(QDataStream::Qt_6_0);
    stream << StreamMagic << StreamVersion;
    WriteGroup(stream, AConditions);
    return bytes;
}

bool LoadFilterConditions(const QByteArray& ABytes, TFilterConditions& AConditions, QString* AError)
{
    // Cleared first, so every failure leaves the caller with an empty condition tree.
    AConditions = TFilterConditions();
    auto fail = [AError](const QString& AWhy) {
        if (AError)
            *AError = AWhy;
        return false;
    };
    QDataStream stream(ABytes);
    stream.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 version = 0;
    stream >> magic >> version;
    if (stream.status() != QDataStream::Ok || magic != StreamMagic)
        return fail(QStringLiteral("The data is not a saved filter."));
    if (version > StreamVersion)
        return fail(QStringLiteral("The saved filter comes from a newer version of the program."));
    TFilterConditions loaded;
    // Any trailing bytes after the groups also count as damage.
    if (version != StreamVersion || !ReadGroup(stream, loaded, 0) || !stream.atEnd())
        return fail(QStringLiteral("The saved filter is damaged."));
    AConditions = std::move(loaded);
    // Cleared on success, so a stale message from an earlier failure does not remain.
    if (AError)
        AError->clear();
    return true;
}

const TFilterItem* FindFilterItem(const QList<TFilterItem>& AItems, const QString& AFieldName)
{
    return FindItem(AItems, AFieldName);
}

bool FilterOperatorNeedsValue(TFilterOperator AOperator)
{
    return NeedsValue(AOperator);
}

bool FilterOperatorNeedsSecondValue(TFilterOperator AOperator)
{
    return NeedsSecondValue(AOperator);
}

bool FilterOperatorTakesList(TFilterOperator AOperator)
{
    return IsListOperator(AOperator);
}

bool FilterItemIsNumber(const TFilterItem& AItem)
{
    return IsNumberKind(ValueKindOf(AItem));
}

// Returns the normalised number as a qlonglong or a double. It returns an invalid QVariant for a
// non-number item, for a missing value, or for a value NumberLiteral refuses. For example, "12.0"
// gives 12 for an Integer item, and "1,5" gives 1.5 for a Float item under a comma locale.
QVariant FilterNumberValue(const TFilterItem& AItem, const QVariant& AValue)
{
    const TValueKind kind = ValueKindOf(AItem);
    if (!IsNumberKind(kind) || Missing(AValue))
        return QVariant();
    const auto number = NumberLiteral(AValue, kind);
    if (!number)
        return QVariant();
    return kind == TValueKind::Integer ? QVariant(number->toLongLong()) : QVariant(number->toDouble());
}
