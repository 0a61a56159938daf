#include "platform/ui/FilterConditionEditor.h"

#include "platform/QuotedStr.h"
#include "platform/ui/CheckListDropDown.h"
#include "platform/ui/GridEditors.h"
#include "platform/ui/NullableDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

const quint32 StreamMagic = 0x56464331; // "VFC1"
const qint32 StreamVersion = 2;
// Far beyond what anybody builds by hand; a stream claiming more is damaged.
const qint32 MaxStreamCount = 10000;
const int MaxStreamDepth = 64;

// Numbers are written without exponent; beyond these the engine's literals overflow.
const qlonglong MaxInteger = 999999999999999999LL;
const double MaxFloat = 1e15;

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

const TFilterItem* FindItem(const QList<TFilterItem>& AItems, const QString& AFieldName)
{
    for (const TFilterItem& item : AItems) {
        if (item.FieldName == AFieldName)
            return &item;
    }
    return nullptr;
}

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
    if (AKind == TValueKind::Integer) {
        if (number != std::floor(number) || std::fabs(number) > double(MaxInteger))
            return std::nullopt;
        return QString::number(qlonglong(number));
    }
    if (std::fabs(number) >= MaxFloat)
        return std::nullopt;
    return QString::number(number, 'f', QLocale::FloatingPointShortest);
}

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

QStringList ListValues(const QVariant& AValue)
{
    QStringList values;
    for (const QVariant& value : AValue.toList())
        values << value.toString();
    return values;
}

// One value of a condition: its SQL literal and its text in a caption. Invalid when
// the value does not fit the item's kind.
struct TLiteral
{
    bool Valid = false;
    QString Sql;
    QString Caption;
};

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

QString ValueText(const QVariant& AValue)
{
    return AValue.typeId() == QMetaType::QDate ? AValue.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                               : AValue.toString();
}

enum class TUsability { Usable, Incomplete, Invalid };

// Whether a condition goes into the text; AWhy says what is wrong with an invalid one.
TUsability Usability(const TFilterCondition& ACondition, const QList<TFilterItem>& AItems, QString* AWhy = nullptr)
{
    const TFilterItem* item = FindItem(AItems, ACondition.FieldName);
    // An operator the item does not offer (a stream saved with other items) is not used.
    if (!item || !FilterOperatorsFor(*item).contains(ACondition.Operator))
        return TUsability::Incomplete;
    if (!NeedsValue(ACondition.Operator))
        return TUsability::Usable;
    if (Missing(ACondition.Value) || (NeedsSecondValue(ACondition.Operator) && Missing(ACondition.Value2)))
        return TUsability::Incomplete;
    const TValueKind kind = ValueKindOf(*item);
    QVariantList values;
    if (IsListOperator(ACondition.Operator))
        values = ACondition.Value.toList();
    else
        values << ACondition.Value;
    if (NeedsSecondValue(ACondition.Operator))
        values << ACondition.Value2;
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
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        escaped = true;
    }
    QString sql = AExpression + (ANot ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE "))
        + QuotedStr(APrefix + text + ASuffix);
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
    switch (AOperator) {
    case TFilterOperator::Equal:
        return QStringLiteral("%1 >= %2 AND %1 < %3").arg(e, from, next);
    case TFilterOperator::NotEqual:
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
    const QString& e = AItem.FieldName;
    const TValueKind kind = ValueKindOf(AItem);
    const TFilterOperator op = ACondition.Operator;
    if (op == TFilterOperator::Blank)
        return e + QStringLiteral(" IS NULL");
    if (op == TFilterOperator::NonBlank)
        return e + QStringLiteral(" IS NOT NULL");
    if (kind == TValueKind::Check) {
        // An unchecked box also stands for a value never set.
        const bool checked = ACondition.Value.toBool();
        const bool equal = op != TFilterOperator::NotEqual;
        if (checked == equal)
            return e + QStringLiteral(" = 1");
        return QStringLiteral("%1 = 0 OR %1 IS NULL").arg(e);
    }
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
        return e + (op == TFilterOperator::NotBetween ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN "))
            + v + QStringLiteral(" AND ") + Literal(ACondition.Value2, kind).Sql;
    default:
        return QString();
    }
}

QString ConditionCaption(const TFilterCondition& ACondition, const TFilterItem& AItem)
{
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
    if (parts.isEmpty())
        return QString();
    QString body = parts.size() == 1 ? parts.first()
                                     : QLatin1Char('(')
            + parts.join(AGroup.MatchAny ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + QLatin1Char(')');
    if (AGroup.Not)
        body = QStringLiteral("(NOT ") + body + QLatin1Char(')');
    return body;
}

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

void WriteGroup(QDataStream& AStream, const TFilterConditions& AGroup)
{
    AStream << AGroup.MatchAny << AGroup.Not << qint32(AGroup.Conditions.size());
    for (const TFilterCondition& condition : AGroup.Conditions)
        AStream << condition.FieldName << qint32(condition.Operator) << condition.Value << condition.Value2;
    AStream << qint32(AGroup.Groups.size());
    for (const TFilterConditions& group : AGroup.Groups)
        WriteGroup(AStream, group);
}

bool ReadGroup(QDataStream& AStream, TFilterConditions& AGroup, int ADepth)
{
    if (ADepth > MaxStreamDepth)
        return false;
    qint32 count = 0;
    AStream >> AGroup.MatchAny >> AGroup.Not >> count;
    if (AStream.status() != QDataStream::Ok || count < 0 || count > MaxStreamCount)
        return false;
    for (qint32 i = 0; i < count; ++i) {
        TFilterCondition condition;
        qint32 op = 0;
        AStream >> condition.FieldName >> op >> condition.Value >> condition.Value2;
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
        AGroup.Groups.emplace_back();
        if (!ReadGroup(AStream, AGroup.Groups.back(), ADepth + 1))
            return false;
    }
    return true;
}

// Combo boxes that may shrink below their longest entry, so that a line fits the
// dialog's width however long the captions are.
void LetShrink(QComboBox* ACombo)
{
    ACombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ACombo->setMinimumContentsLength(9);
}

} // namespace

bool TFilterCondition::operator==(const TFilterCondition& AOther) const
{
    return FieldName == AOther.FieldName && Operator == AOther.Operator && Value == AOther.Value
        && Value2 == AOther.Value2;
}

bool TFilterConditions::operator==(const TFilterConditions& AOther) const
{
    return MatchAny == AOther.MatchAny && Not == AOther.Not && Conditions == AOther.Conditions
        && Groups == AOther.Groups;
}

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
    return QString();
}

QString FilterConditionsSql(const TFilterConditions& AConditions, const QList<TFilterItem>& AItems)
{
    return GroupSql(AConditions, AItems);
}

QString FilterConditionsCaption(const TFilterConditions& AConditions, const QList<TFilterItem>& AItems)
{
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
    stream.setVersion(QDataStream::Qt_6_0);
    stream << StreamMagic << StreamVersion;
    WriteGroup(stream, AConditions);
    return bytes;
}

bool LoadFilterConditions(const QByteArray& ABytes, TFilterConditions& AConditions, QString* AError)
{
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
    if (version != StreamVersion || !ReadGroup(stream, loaded, 0) || !stream.atEnd())
        return fail(QStringLiteral("The saved filter is damaged."));
    AConditions = std::move(loaded);
    if (AError)
        AError->clear();
    return true;
}

// --- The editor.

// One condition: item, operator, one or two values (or a check list of values), and
// a remove button.
class TFilterConditionEditor::TLine : public QWidget
{
public:
    TLine(TFilterConditionEditor* AEditor, QWidget* AParent)
        : QWidget(AParent)
        , FEditor(AEditor)
    {
        setObjectName(AEditor->NextName(QStringLiteral("pnlCondition")));
        FLayout = new QHBoxLayout(this);
        FLayout->setContentsMargins(0, 0, 0, 0);
        FItem = new QComboBox(this);
        FItem->setObjectName(QStringLiteral("cbConditionItem"));
        for (const TFilterItem& item : AEditor->Items())
            FItem->addItem(item.Caption, item.FieldName);
        FOperator = new QComboBox(this);
        FOperator->setObjectName(QStringLiteral("cbConditionOperator"));
        LetShrink(FItem);
        LetShrink(FOperator);
        FRemove = new QToolButton(this);
        FRemove->setObjectName(QStringLiteral("btnRemoveCondition"));
        FRemove->setText(QStringLiteral("X"));
        FRemove->setToolTip(QStringLiteral("Remove Condition"));
        FAnd = new QLabel(QStringLiteral("and"), this);
        FAnd->setObjectName(QStringLiteral("labBetweenAnd"));
        FLayout->addWidget(FItem, 2);
        FLayout->addWidget(FOperator, 2);
        FLayout->addStretch(1);
        FLayout->addWidget(FRemove);
        connect(FItem, &QComboBox::currentIndexChanged, this, [this] {
            RebuildOperators();
            RebuildValues();
            emit FEditor->Changed();
        });
        connect(FOperator, &QComboBox::currentIndexChanged, this, [this] {
            UpdateValueVisibility();
            emit FEditor->Changed();
        });
        RebuildOperators();
        RebuildValues();
    }

    QToolButton* RemoveButton() const { return FRemove; }

    TFilterCondition Condition() const
    {
        TFilterCondition condition;
        condition.FieldName = FItem->currentData().toString();
        condition.Operator = TFilterOperator(FOperator->currentData().toInt());
        if (!NeedsValue(condition.Operator))
            return condition;
        if (IsListOperator(condition.Operator)) {
            if (FList && !FList->CheckedDescriptions().isEmpty())
                condition.Value = FList->CheckedDescriptions();
            return condition;
        }
        condition.Value = EditorValue(FValue);
        if (NeedsSecondValue(condition.Operator))
            condition.Value2 = EditorValue(FValue2);
        return condition;
    }

    void SetCondition(const TFilterCondition& ACondition)
    {
        SelectItem(ACondition.FieldName);
        const int op = FOperator->findData(int(ACondition.Operator));
        if (op >= 0)
            FOperator->setCurrentIndex(op);
        if (FList && IsListOperator(ACondition.Operator)) {
            const QStringList checked = ListValues(ACondition.Value);
            for (int i = 0; i < FList->ItemCount(); ++i)
                FList->SetChecked(i, checked.contains(FList->Description(i)));
        } else {
            SetEditorValue(FValue, ACondition.Value);
            SetEditorValue(FValue2, ACondition.Value2);
        }
    }

    void SelectItem(const QString& AFieldName)
    {
        const int item = FItem->findData(AFieldName);
        if (item >= 0)
            FItem->setCurrentIndex(item);
    }

private:
    const TFilterItem* CurrentItem() const { return FindItem(FEditor->Items(), FItem->currentData().toString()); }

    bool NumberEditors() const
    {
        const TFilterItem* item = CurrentItem();
        return item && IsNumberKind(ValueKindOf(*item));
    }

    // Numbers are typed as text, so that what the user typed is what gets checked.
    QVariant EditorValue(QWidget* AEditor) const
    {
        if (!AEditor)
            return QVariant();
        const QVariant value = GridEditorValue(AEditor);
        const TFilterItem* item = CurrentItem();
        if (!item || value.isNull())
            return value;
        const TValueKind kind = ValueKindOf(*item);
        if (kind == TValueKind::Check)
            return value.toInt() != 0;
        if (IsNumberKind(kind)) {
            if (const auto number = NumberLiteral(value, kind))
                return kind == TValueKind::Integer ? QVariant(number->toLongLong()) : QVariant(number->toDouble());
        }
        return value;
    }

    void SetEditorValue(QWidget* AEditor, const QVariant& AValue)
    {
        if (!AEditor)
            return;
        if (NumberEditors() && !Missing(AValue)) {
            const TFilterItem* item = CurrentItem();
            const auto number = NumberLiteral(AValue, ValueKindOf(*item));
            GridSetEditorValue(AEditor, number ? *number : AValue.toString());
            return;
        }
        GridSetEditorValue(AEditor, AValue);
    }

    void RebuildOperators()
    {
        const QSignalBlocker blocker(FOperator);
        const QVariant previous = FOperator->currentData();
        FOperator->clear();
        const TFilterItem* item = CurrentItem();
        for (TFilterOperator op : FilterOperatorsFor(item ? *item : TFilterItem()))
            FOperator->addItem(FilterOperatorText(op), int(op));
        const int keep = FOperator->findData(previous);
        FOperator->setCurrentIndex(keep >= 0 ? keep : 0);
    }

    void RebuildValues()
    {
        delete FValue;
        delete FValue2;
        delete FList;
        FValue = FValue2 = nullptr;
        FList = nullptr;
        FLayout->removeWidget(FAnd);
        const TFilterItem* item = CurrentItem();
        if (!item)
            return;
        TGridColumn column;
        column.EditorKind = item->EditorKind;
        // Number values are typed and checked here; lookups offer the item's values.
        if (IsNumberKind(ValueKindOf(*item)))
            column.EditorKind = TGridEditorKind::Text;
        if (column.EditorKind == TGridEditorKind::Lookup)
            column.EditorKind = TGridEditorKind::Combo;
        column.PickItems = item->Values;
        column.FieldName = QStringLiteral("Value");
        FValue = GridCreateEditor(column, this);
        column.FieldName = QStringLiteral("Value2");
        FValue2 = GridCreateEditor(column, this);
        if (!FValue || !FValue2) {
            FAnd->hide();
            return;
        }
        for (QWidget* editor : { FValue, FValue2 }) {
            if (auto combo = qobject_cast<QComboBox*>(editor))
                LetShrink(combo);
        }
        WatchValue(FValue);
        WatchValue(FValue2);
        // Values go after the operator, the second one after "and".
        FLayout->insertWidget(2, FValue, 3);
        FLayout->insertWidget(3, FAnd);
        FLayout->insertWidget(4, FValue2, 3);
        if (!item->Values.isEmpty()) {
            FList = new TCheckListDropDown(this);
            FList->setObjectName(QStringLiteral("cbValueList"));
            LetShrink(FList);
            for (const QString& value : item->Values)
                FList->AddItem(value);
            FLayout->insertWidget(2, FList, 3);
            connect(FList, &TCheckListDropDown::CheckedChanged, FEditor, &TFilterConditionEditor::Changed);
        }
        UpdateValueVisibility();
    }

    // Typing a value changes the filter as much as choosing an item does.
    void WatchValue(QWidget* AEditor)
    {
        if (auto edit = qobject_cast<QLineEdit*>(AEditor))
            connect(edit, &QLineEdit::textChanged, FEditor, &TFilterConditionEditor::Changed);
        else if (auto date = qobject_cast<TNullableDateEdit*>(AEditor))
            connect(date, &TNullableDateEdit::DateChanged, FEditor, &TFilterConditionEditor::Changed);
        else if (auto check = qobject_cast<QCheckBox*>(AEditor))
            connect(check, &QCheckBox::toggled, FEditor, &TFilterConditionEditor::Changed);
        else if (auto combo = qobject_cast<QComboBox*>(AEditor))
            connect(combo, &QComboBox::currentTextChanged, FEditor, &TFilterConditionEditor::Changed);
    }

    void UpdateValueVisibility()
    {
        const TFilterOperator op = TFilterOperator(FOperator->currentData().toInt());
        const bool list = FList && IsListOperator(op);
        if (FValue)
            FValue->setVisible(NeedsValue(op) && !list);
        if (FValue2)
            FValue2->setVisible(NeedsSecondValue(op));
        if (FList)
            FList->setVisible(list);
        FAnd->setVisible(NeedsSecondValue(op));
    }

    TFilterConditionEditor* FEditor;
    QHBoxLayout* FLayout;
    QComboBox* FItem;
    QComboBox* FOperator;
    QToolButton* FRemove;
    QLabel* FAnd;
    QWidget* FValue = nullptr;
    QWidget* FValue2 = nullptr;
    TCheckListDropDown* FList = nullptr;
};

// A group: "Not", the choice of all or any, the buttons that add a line or a nested
// group, its lines and, indented below them, its nested groups.
class TFilterConditionEditor::TGroup : public QFrame
{
public:
    TGroup(TFilterConditionEditor* AEditor, QWidget* AParent, bool AOuter)
        : QFrame(AParent)
        , FEditor(AEditor)
    {
        setObjectName(AOuter ? QStringLiteral("pnlOuterGroup") : AEditor->NextName(QStringLiteral("pnlGroup")));
        if (!AOuter)
            setFrameShape(QFrame::StyledPanel);
        auto layout = new QVBoxLayout(this);
        if (AOuter)
            layout->setContentsMargins(0, 0, 0, 0);
        auto top = new QHBoxLayout;
        FNot = new QCheckBox(QStringLiteral("Not"), this);
        FNot->setObjectName(QStringLiteral("chkGroupNot"));
        FMatch = new QComboBox(this);
        FMatch->setObjectName(AOuter ? QStringLiteral("cbMatch") : QStringLiteral("cbGroupMatch"));
        FMatch->addItem(QStringLiteral("all of these are met"), false);
        FMatch->addItem(QStringLiteral("any of these is met"), true);
        auto addCondition = new QPushButton(QStringLiteral("Add Condition"), this);
        addCondition->setObjectName(QStringLiteral("btnAddCondition"));
        auto addGroup = new QPushButton(QStringLiteral("Add Group"), this);
        addGroup->setObjectName(QStringLiteral("btnAddGroup"));
        top->addWidget(FNot);
        top->addWidget(FMatch);
        top->addStretch();
        top->addWidget(addCondition);
        top->addWidget(addGroup);
        if (!AOuter) {
            FRemove = new QToolButton(this);
            FRemove->setObjectName(QStringLiteral("btnRemoveGroup"));
            FRemove->setText(QStringLiteral("X"));
            FRemove->setToolTip(QStringLiteral("Remove Group"));
            top->addWidget(FRemove);
        }
        layout->addLayout(top);
        FLines = new QVBoxLayout;
        layout->addLayout(FLines);
        FGroups = new QVBoxLayout;
        FGroups->setContentsMargins(16, 0, 0, 0);
        layout->addLayout(FGroups);

        connect(addCondition, &QPushButton::clicked, this, [this] { AddLine(QString()); });
        connect(addGroup, &QPushButton::clicked, this, [this] { AddGroup(); });
        connect(FMatch, &QComboBox::currentIndexChanged, FEditor, &TFilterConditionEditor::Changed);
        connect(FNot, &QCheckBox::toggled, FEditor, &TFilterConditionEditor::Changed);
    }

    QToolButton* RemoveButton() const { return FRemove; }
    int LineCount() const { return FLines->count(); }
    TLine* Line(int AIndex) const { return static_cast<TLine*>(FLines->itemAt(AIndex)->widget()); }
    int GroupCount() const { return FGroups->count(); }
    TGroup* Group(int AIndex) const { return static_cast<TGroup*>(FGroups->itemAt(AIndex)->widget()); }

    TLine* AddLine(const QString& AFieldName)
    {
        if (FEditor->Items().isEmpty())
            return nullptr;
        auto line = new TLine(FEditor, this);
        if (!AFieldName.isEmpty())
            line->SelectItem(AFieldName);
        FLines->addWidget(line);
        line->show();
        connect(line->RemoveButton(), &QToolButton::clicked, this, [this, line] { Take(FLines, line); });
        emit FEditor->Changed();
        return line;
    }

    TGroup* AddGroup()
    {
        auto group = new TGroup(FEditor, this, false);
        FGroups->addWidget(group);
        group->show();
        connect(group->RemoveButton(), &QToolButton::clicked, this, [this, group] { Take(FGroups, group); });
        emit FEditor->Changed();
        return group;
    }

    void Clear()
    {
        for (QVBoxLayout* layout : { FLines, FGroups }) {
            while (layout->count() > 0) {
                QWidget* widget = layout->itemAt(0)->widget();
                layout->removeWidget(widget);
                delete widget;
            }
        }
    }

    TFilterConditions Conditions() const
    {
        TFilterConditions conditions;
        conditions.MatchAny = FMatch->currentData().toBool();
        conditions.Not = FNot->isChecked();
        for (int i = 0; i < LineCount(); ++i)
            conditions.Conditions << Line(i)->Condition();
        for (int i = 0; i < GroupCount(); ++i)
            conditions.Groups.push_back(Group(i)->Conditions());
        return conditions;
    }

    void SetConditions(const TFilterConditions& AConditions)
    {
        Clear();
        FMatch->setCurrentIndex(AConditions.MatchAny ? 1 : 0);
        FNot->setChecked(AConditions.Not);
        for (const TFilterCondition& condition : AConditions.Conditions) {
            // A condition on an item the list no longer has is dropped.
            if (!FindItem(FEditor->Items(), condition.FieldName))
                continue;
            AddLine(condition.FieldName)->SetCondition(condition);
        }
        for (const TFilterConditions& group : AConditions.Groups)
            AddGroup()->SetConditions(group);
    }

private:
    // The remove buttons sit in the widget they remove: it goes once its click is over.
    void Take(QVBoxLayout* ALayout, QWidget* AWidget)
    {
        ALayout->removeWidget(AWidget);
        AWidget->hide();
        AWidget->deleteLater();
        emit FEditor->Changed();
    }

    TFilterConditionEditor* FEditor;
    QCheckBox* FNot;
    QComboBox* FMatch;
    QToolButton* FRemove = nullptr;
    QVBoxLayout* FLines;
    QVBoxLayout* FGroups;
};

TFilterConditionEditor::TFilterConditionEditor(QWidget* AParent)
    : QWidget(AParent)
{
    setObjectName(QStringLiteral("FilterControl"));
    auto layout = new QVBoxLayout(this);
    auto scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbxConditions"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("pnlConditions"));
    auto contentLayout = new QVBoxLayout(content);
    FRoot = new TGroup(this, content, true);
    contentLayout->addWidget(FRoot);
    contentLayout->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
}

QString TFilterConditionEditor::NextName(const QString& APrefix)
{
    return APrefix + QString::number(++FNameCounter);
}

void TFilterConditionEditor::SetItems(const QList<TFilterItem>& AItems)
{
    const TFilterConditions kept = Conditions();
    FItems.clear();
    // Items without a name or a caption cannot be told apart or shown.
    for (const TFilterItem& item : AItems) {
        if (!item.FieldName.trimmed().isEmpty() && !item.Caption.trimmed().isEmpty())
            FItems << item;
    }
    SetConditions(kept);
}

int TFilterConditionEditor::ConditionCount() const
{
    return FRoot->LineCount();
}

int TFilterConditionEditor::AddCondition(const QString& AFieldName)
{
    return FRoot->AddLine(AFieldName) ? FRoot->LineCount() - 1 : -1;
}

void TFilterConditionEditor::Clear()
{
    FRoot->SetConditions(TFilterConditions());
    FNameCounter = 0;
    emit Changed();
}

TFilterConditions TFilterConditionEditor::Conditions() const
{
    return FRoot->Conditions();
}

void TFilterConditionEditor::SetConditions(const TFilterConditions& AConditions)
{
    FRoot->Clear();
    FNameCounter = 0;
    FRoot->SetConditions(AConditions);
    emit Changed();
}

QString TFilterConditionEditor::FilterText() const
{
    return FilterConditionsSql(Conditions(), FItems);
}

QString TFilterConditionEditor::FilterCaption() const
{
    return FilterConditionsCaption(Conditions(), FItems);
}

QString TFilterConditionEditor::ValidationError() const
{
    return FilterConditionsError(Conditions(), FItems);
}

QByteArray TFilterConditionEditor::SaveToBytes() const
{
    return SaveFilterConditions(Conditions());
}

bool TFilterConditionEditor::LoadFromBytes(const QByteArray& ABytes)
{
    TFilterConditions conditions;
    const bool ok = LoadFilterConditions(ABytes, conditions, &FLoadError);
    SetConditions(conditions);
    return ok;
}
