#include "platform/ui/FilterConditionEditor.h"

#include "platform/ui/GridEditors.h"

#include <QComboBox>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const quint32 StreamMagic = 0x56464331; // "VFC1"
const qint32 StreamVersion = 1;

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

bool Missing(const QVariant& AValue)
{
    return !AValue.isValid() || AValue.isNull();
}

// The value as the text put between quotes: dates in the engine's ISO form.
QString ValueText(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::QDate:
        return AValue.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        const QDateTime stamp = AValue.toDateTime();
        return stamp.time() == QTime(0, 0) ? stamp.date().toString(Qt::ISODate)
                                           : stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        return AValue.toString();
    }
}

bool Usable(const TFilterCondition& ACondition, const QList<TFilterItem>& AItems)
{
    if (!FindItem(AItems, ACondition.FieldName))
        return false;
    if (NeedsValue(ACondition.Operator) && Missing(ACondition.Value))
        return false;
    if (NeedsSecondValue(ACondition.Operator) && Missing(ACondition.Value2))
        return false;
    return true;
}

QString ConditionSql(const TFilterCondition& ACondition, const TFilterItem& AItem, const TSqlQuoteFunction& AQuote)
{
    const QString& e = AItem.FieldName;
    if (AItem.EditorKind == TGridEditorKind::CheckBox && NeedsValue(ACondition.Operator)) {
        // An unchecked box also stands for a value never set.
        const bool checked = ACondition.Value.toBool();
        const bool equal = ACondition.Operator != TFilterOperator::NotEqual;
        if (checked == equal)
            return e + QStringLiteral(" = 1");
        return QStringLiteral("(%1 = 0 OR %1 IS NULL)").arg(e);
    }
    const QString v = ValueText(ACondition.Value);
    auto q = [&AQuote](const QString& AText) { return AQuote(AText); };
    switch (ACondition.Operator) {
    case TFilterOperator::Equal:
        return e + QStringLiteral(" = ") + q(v);
    case TFilterOperator::NotEqual:
        return e + QStringLiteral(" <> ") + q(v);
    case TFilterOperator::Less:
        return e + QStringLiteral(" < ") + q(v);
    case TFilterOperator::LessOrEqual:
        return e + QStringLiteral(" <= ") + q(v);
    case TFilterOperator::Greater:
        return e + QStringLiteral(" > ") + q(v);
    case TFilterOperator::GreaterOrEqual:
        return e + QStringLiteral(" >= ") + q(v);
    case TFilterOperator::Like:
        return e + QStringLiteral(" LIKE ") + q(v);
    case TFilterOperator::NotLike:
        return e + QStringLiteral(" NOT LIKE ") + q(v);
    case TFilterOperator::Contains:
        return e + QStringLiteral(" LIKE ") + q(QLatin1Char('%') + v + QLatin1Char('%'));
    case TFilterOperator::NotContains:
        return e + QStringLiteral(" NOT LIKE ") + q(QLatin1Char('%') + v + QLatin1Char('%'));
    case TFilterOperator::BeginsWith:
        return e + QStringLiteral(" LIKE ") + q(v + QLatin1Char('%'));
    case TFilterOperator::EndsWith:
        return e + QStringLiteral(" LIKE ") + q(QLatin1Char('%') + v);
    case TFilterOperator::Between:
        return e + QStringLiteral(" BETWEEN ") + q(v) + QStringLiteral(" AND ") + q(ValueText(ACondition.Value2));
    case TFilterOperator::NotBetween:
        return e + QStringLiteral(" NOT BETWEEN ") + q(v) + QStringLiteral(" AND ") + q(ValueText(ACondition.Value2));
    case TFilterOperator::Blank:
        return e + QStringLiteral(" IS NULL");
    case TFilterOperator::NonBlank:
        return e + QStringLiteral(" IS NOT NULL");
    }
    return QString();
}

QString ConditionCaption(const TFilterCondition& ACondition, const TFilterItem& AItem, const TSqlQuoteFunction& AQuote)
{
    QString text = AItem.Caption + QLatin1Char(' ') + FilterOperatorText(ACondition.Operator);
    if (!NeedsValue(ACondition.Operator))
        return text;
    if (AItem.EditorKind == TGridEditorKind::CheckBox)
        return text + (ACondition.Value.toBool() ? QStringLiteral(" checked") : QStringLiteral(" unchecked"));
    text += QLatin1Char(' ') + AQuote(ValueText(ACondition.Value));
    if (NeedsSecondValue(ACondition.Operator))
        text += QStringLiteral(" and ") + AQuote(ValueText(ACondition.Value2));
    return text;
}

} // namespace

QList<TFilterOperator> FilterOperatorsFor(TGridEditorKind AKind)
{
    using O = TFilterOperator;
    switch (AKind) {
    case TGridEditorKind::CheckBox:
        return { O::Equal, O::NotEqual };
    case TGridEditorKind::Integer:
    case TGridEditorKind::Float:
    case TGridEditorKind::Date:
        return { O::Equal, O::NotEqual, O::Less, O::LessOrEqual, O::Greater, O::GreaterOrEqual, O::Between,
            O::NotBetween, O::Blank, O::NonBlank };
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
    }
    return QString();
}

QString FilterConditionsSql(
    const TFilterConditions& AConditions, const QList<TFilterItem>& AItems, const TSqlQuoteFunction& AQuote)
{
    QStringList parts;
    for (const TFilterCondition& condition : AConditions.Conditions) {
        if (Usable(condition, AItems))
            parts << ConditionSql(condition, *FindItem(AItems, condition.FieldName), AQuote);
    }
    if (parts.size() <= 1)
        return parts.value(0);
    const QString joint = AConditions.MatchAny ? QStringLiteral(") OR (") : QStringLiteral(") AND (");
    return QStringLiteral("((") + parts.join(joint) + QStringLiteral("))");
}

QString FilterConditionsCaption(
    const TFilterConditions& AConditions, const QList<TFilterItem>& AItems, const TSqlQuoteFunction& AQuote)
{
    QStringList parts;
    for (const TFilterCondition& condition : AConditions.Conditions) {
        if (Usable(condition, AItems))
            parts << ConditionCaption(condition, *FindItem(AItems, condition.FieldName), AQuote);
    }
    return parts.join(AConditions.MatchAny ? QStringLiteral(" or ") : QStringLiteral(" and "));
}

QByteArray SaveFilterConditions(const TFilterConditions& AConditions)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    stream << StreamMagic << StreamVersion << AConditions.MatchAny << qint32(AConditions.Conditions.size());
    for (const TFilterCondition& condition : AConditions.Conditions)
        stream << condition.FieldName << qint32(condition.Operator) << condition.Value << condition.Value2;
    return bytes;
}

bool LoadFilterConditions(const QByteArray& ABytes, TFilterConditions& AConditions)
{
    AConditions = TFilterConditions();
    QDataStream stream(ABytes);
    stream.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 version = 0, count = 0;
    bool matchAny = false;
    stream >> magic >> version >> matchAny >> count;
    if (stream.status() != QDataStream::Ok || magic != StreamMagic || version != StreamVersion || count < 0
        || count > 10000)
        return false;
    TFilterConditions loaded;
    loaded.MatchAny = matchAny;
    for (qint32 i = 0; i < count; ++i) {
        TFilterCondition condition;
        qint32 op = 0;
        stream >> condition.FieldName >> op >> condition.Value >> condition.Value2;
        if (stream.status() != QDataStream::Ok || op < int(TFilterOperator::Equal)
            || op > int(TFilterOperator::NonBlank))
            return false;
        condition.Operator = TFilterOperator(op);
        loaded.Conditions << condition;
    }
    AConditions = loaded;
    return true;
}

// --- The editor.

// One condition: item, operator, one or two values, and a remove button.
class TFilterConditionEditor::TLine : public QWidget
{
public:
    TLine(TFilterConditionEditor* AEditor, int ANumber)
        : QWidget(AEditor)
        , FEditor(AEditor)
    {
        setObjectName(QStringLiteral("pnlCondition%1").arg(ANumber));
        FLayout = new QHBoxLayout(this);
        FLayout->setContentsMargins(0, 0, 0, 0);
        FItem = new QComboBox(this);
        FItem->setObjectName(QStringLiteral("cbConditionItem"));
        for (const TFilterItem& item : AEditor->Items())
            FItem->addItem(item.Caption, item.FieldName);
        FOperator = new QComboBox(this);
        FOperator->setObjectName(QStringLiteral("cbConditionOperator"));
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
        connect(FRemove, &QToolButton::clicked, this, [this] { FEditor->RemoveLine(this); });
        RebuildOperators();
        RebuildValues();
    }

    TFilterCondition Condition() const
    {
        TFilterCondition condition;
        condition.FieldName = FItem->currentData().toString();
        condition.Operator = TFilterOperator(FOperator->currentData().toInt());
        if (FValue && NeedsValue(condition.Operator))
            condition.Value = GridEditorValue(FValue);
        if (FValue2 && NeedsSecondValue(condition.Operator))
            condition.Value2 = GridEditorValue(FValue2);
        return condition;
    }

    void SetCondition(const TFilterCondition& ACondition)
    {
        const int item = FItem->findData(ACondition.FieldName);
        if (item >= 0)
            FItem->setCurrentIndex(item);
        const int op = FOperator->findData(int(ACondition.Operator));
        if (op >= 0)
            FOperator->setCurrentIndex(op);
        if (FValue)
            GridSetEditorValue(FValue, ACondition.Value);
        if (FValue2)
            GridSetEditorValue(FValue2, ACondition.Value2);
    }

    void SelectItem(const QString& AFieldName)
    {
        const int item = FItem->findData(AFieldName);
        if (item >= 0)
            FItem->setCurrentIndex(item);
    }

private:
    const TFilterItem* CurrentItem() const { return FindItem(FEditor->Items(), FItem->currentData().toString()); }

    void RebuildOperators()
    {
        const QSignalBlocker blocker(FOperator);
        const QVariant previous = FOperator->currentData();
        FOperator->clear();
        const TFilterItem* item = CurrentItem();
        for (TFilterOperator op : FilterOperatorsFor(item ? item->EditorKind : TGridEditorKind::Text))
            FOperator->addItem(FilterOperatorText(op), int(op));
        const int keep = FOperator->findData(previous);
        FOperator->setCurrentIndex(keep >= 0 ? keep : 0);
    }

    void RebuildValues()
    {
        delete FValue;
        delete FValue2;
        FValue = FValue2 = nullptr;
        FLayout->removeWidget(FAnd);
        const TFilterItem* item = CurrentItem();
        if (!item)
            return;
        TGridColumn column;
        column.FieldName = QStringLiteral("Value");
        column.EditorKind = item->EditorKind;
        FValue = GridCreateEditor(column, this);
        column.FieldName = QStringLiteral("Value2");
        FValue2 = GridCreateEditor(column, this);
        if (!FValue || !FValue2) {
            FAnd->hide();
            return;
        }
        // Values go after the operator, the second one after "and".
        FLayout->insertWidget(2, FValue, 3);
        FLayout->insertWidget(3, FAnd);
        FLayout->insertWidget(4, FValue2, 3);
        UpdateValueVisibility();
    }

    void UpdateValueVisibility()
    {
        const TFilterOperator op = TFilterOperator(FOperator->currentData().toInt());
        if (FValue)
            FValue->setVisible(NeedsValue(op));
        if (FValue2)
            FValue2->setVisible(NeedsSecondValue(op));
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
};

TFilterConditionEditor::TFilterConditionEditor(TSqlQuoteFunction AQuote, QWidget* AParent)
    : QWidget(AParent)
    , FQuote(std::move(AQuote))
{
    setObjectName(QStringLiteral("FilterControl"));
    auto layout = new QVBoxLayout(this);
    auto top = new QHBoxLayout;
    auto matchLabel = new QLabel(QStringLiteral("Match"), this);
    matchLabel->setObjectName(QStringLiteral("labMatch"));
    FMatch = new QComboBox(this);
    FMatch->setObjectName(QStringLiteral("cbMatch"));
    FMatch->addItem(QStringLiteral("all of the conditions"), false);
    FMatch->addItem(QStringLiteral("any of the conditions"), true);
    top->addWidget(matchLabel);
    top->addWidget(FMatch);
    top->addStretch();
    layout->addLayout(top);

    auto scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbxConditions"));
    scroll->setWidgetResizable(true);
    auto lines = new QWidget(scroll);
    lines->setObjectName(QStringLiteral("pnlConditions"));
    FLines = new QVBoxLayout(lines);
    FLines->addStretch();
    scroll->setWidget(lines);
    layout->addWidget(scroll, 1);

    auto add = new QPushButton(QStringLiteral("Add Condition"), this);
    add->setObjectName(QStringLiteral("btnAddCondition"));
    auto bottom = new QHBoxLayout;
    bottom->addWidget(add);
    bottom->addStretch();
    layout->addLayout(bottom);
    connect(add, &QPushButton::clicked, this, [this] { AddCondition(); });
    connect(FMatch, &QComboBox::currentIndexChanged, this, &TFilterConditionEditor::Changed);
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
    return FLines->count() - 1; // the stretch at the end
}

TFilterConditionEditor::TLine* TFilterConditionEditor::Line(int AIndex) const
{
    return static_cast<TLine*>(FLines->itemAt(AIndex)->widget());
}

int TFilterConditionEditor::AddCondition(const QString& AFieldName)
{
    if (FItems.isEmpty())
        return -1;
    auto line = new TLine(this, ConditionCount() + 1);
    if (!AFieldName.isEmpty())
        line->SelectItem(AFieldName);
    FLines->insertWidget(ConditionCount(), line);
    emit Changed();
    return ConditionCount() - 1;
}

void TFilterConditionEditor::RemoveLine(TLine* ALine)
{
    FLines->removeWidget(ALine);
    ALine->hide();
    ALine->deleteLater();
    emit Changed();
}

void TFilterConditionEditor::Clear()
{
    while (ConditionCount() > 0) {
        QWidget* line = Line(0);
        FLines->removeWidget(line);
        delete line;
    }
    emit Changed();
}

TFilterConditions TFilterConditionEditor::Conditions() const
{
    TFilterConditions conditions;
    conditions.MatchAny = FMatch->currentData().toBool();
    for (int i = 0; i < ConditionCount(); ++i)
        conditions.Conditions << Line(i)->Condition();
    return conditions;
}

void TFilterConditionEditor::SetConditions(const TFilterConditions& AConditions)
{
    Clear();
    FMatch->setCurrentIndex(AConditions.MatchAny ? 1 : 0);
    for (const TFilterCondition& condition : AConditions.Conditions) {
        // A condition on an item the list no longer has is dropped.
        if (!FindItem(FItems, condition.FieldName))
            continue;
        const int index = AddCondition(condition.FieldName);
        Line(index)->SetCondition(condition);
    }
    emit Changed();
}

QString TFilterConditionEditor::FilterText() const
{
    return FilterConditionsSql(Conditions(), FItems, FQuote);
}

QString TFilterConditionEditor::FilterCaption() const
{
    return FilterConditionsCaption(Conditions(), FItems, FQuote);
}

QByteArray TFilterConditionEditor::SaveToBytes() const
{
    return SaveFilterConditions(Conditions());
}

bool TFilterConditionEditor::LoadFromBytes(const QByteArray& ABytes)
{
    TFilterConditions conditions;
    const bool ok = LoadFilterConditions(ABytes, conditions);
    SetConditions(conditions);
    return ok;
}
