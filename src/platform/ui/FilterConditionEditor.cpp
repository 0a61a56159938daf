/*
 * Edits a tree of filter conditions. An outer TGroup holds condition lines (TLine) and nested
 * groups, each of which may hold more of the same. The widgets hold the only state: Conditions
 * reads the tree into TFilterConditions on each call, and SetConditions clears it and rebuilds it
 * from such a value. The SQL text, caption, error and saved bytes are all derived from that
 * read-back. SetItems replaces the list of items a line may filter on and rebuilds the tree with
 * the conditions it had, dropping those whose item is gone. Every edit, addition or removal emits
 * Changed, and NextName gives each line and inner group a numbered object name from a counter that
 * SetConditions resets.
 */
#include "platform/ui/FilterConditionEditor.h"

#include "platform/ui/CheckListDropDown.h"
#include "platform/ui/GridEditors.h"
#include "platform/ui/NullableDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Combo boxes that may shrink below their longest entry, so that a line fits the
// dialog's width however long the captions are.
void LetShrink(QComboBox* ACombo)
{
    // The combo box is sized from a minimum of 9 characters, not from its longest entry.
    ACombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ACombo->setMinimumContentsLength(9);
}

} // namespace

// --- The editor.

// One condition: item, operator, one or two values (or a check list of values), and
// a remove button. Two values ("1900-01-01 and 1950-12-31") take a row of their own under
// the item and the operator: beside them a line of dates is wider than a group nested
// two deep has room for in the dialog.
class TFilterConditionEditor::TLine : public QWidget
{
public:
    // The items are added before any connection is made, so the automatic choice of the first item
    // emits nothing. The two Rebuild calls at the end give a new line the operators and value
    // editors of that first item.
    TLine(TFilterConditionEditor* AEditor, QWidget* AParent)
        : QWidget(AParent)
        , FEditor(AEditor)
    {
        setObjectName(AEditor->NextName(QStringLiteral("pnlCondition")));
        auto* rows = new QVBoxLayout(this);
        rows->setContentsMargins(0, 0, 0, 0);
        FLayout = new QHBoxLayout;
        FSecondRow = new QHBoxLayout;
        rows->addLayout(FLayout);
        rows->addLayout(FSecondRow);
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
        // Stretch factors 2, 2 and 1; the value editor or the list is later inserted at index 2,
        // between the operator and the stretch, with a factor of 3.
        FLayout->addWidget(FItem, 2);
        FLayout->addWidget(FOperator, 2);
        FLayout->addStretch(1);
        FLayout->addWidget(FRemove);
        connect(FItem, &QComboBox::currentIndexChanged, this, [this] {
            // Operators are rebuilt first, because RebuildValues ends in UpdateValueVisibility,
            // which reads the current operator.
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
        // An operator without a value gives only the field and the operator.
        if (!FilterOperatorNeedsValue(condition.Operator))
            return condition;
        if (FilterOperatorTakesList(condition.Operator)) {
            // Nothing checked leaves Value invalid; otherwise it is the QStringList of checked
            // descriptions.
            if (FList && !FList->CheckedDescriptions().isEmpty())
                condition.Value = FList->CheckedDescriptions();
            return condition;
        }
        condition.Value = EditorValue(FValue);
        if (FilterOperatorNeedsSecondValue(condition.Operator))
            condition.Value2 = EditorValue(FValue2);
        return condition;
    }

    void SetCondition(const TFilterCondition& ACondition)
    {
        SelectItem(ACondition.FieldName);
        // An operator the present item does not offer leaves the current one chosen.
        const int op = FOperator->findData(int(ACondition.Operator));
        if (op >= 0)
            FOperator->setCurrentIndex(op);
        if (FList && FilterOperatorTakesList(ACondition.Operator)) {
            // Each list entry is checked exactly when its description is in the stored list.
            const QStringList checked = ACondition.Value.toStringList();
            for (int i = 0; i < FList->ItemCount(); ++i)
                FList->SetChecked(i, checked.contains(FList->Description(i)));
        } else {
            SetEditorValue(FValue, ACondition.Value);
            SetEditorValue(FValue2, ACondition.Value2);
        }
    }

    void SelectItem(const QString& AFieldName)
    {
        // An unknown field name leaves the current item chosen.
        const int item = FItem->findData(AFieldName);
        if (item >= 0)
            FItem->setCurrentIndex(item);
    }

private:
    // The item is looked up again on each call by the combo box's field name, and is null when
    // none matches.
    const TFilterItem* CurrentItem() const { return FindFilterItem(FEditor->Items(), FItem->currentData().toString()); }

    bool NumberEditors() const
    {
        const TFilterItem* item = CurrentItem();
        return item && FilterItemIsNumber(*item);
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
        // A check box gives a bool. A number item is converted by FilterNumberValue, and when that
        // gives an invalid variant, the text as typed is kept.
        if (item->EditorKind == TGridEditorKind::CheckBox)
            return value.toInt() != 0;
        const QVariant number = FilterNumberValue(*item, value);
        return number.isValid() ? number : value;
    }

    void SetEditorValue(QWidget* AEditor, const QVariant& AValue)
    {
        if (!AEditor)
            return;
        if (NumberEditors() && AValue.isValid() && !AValue.isNull()) {
            const QVariant number = FilterNumberValue(*CurrentItem(), AValue);
            // A double is written in fixed notation with the shortest digits that read back as the
            // same value, so 2.5 shows as "2.5".
            if (number.typeId() == QMetaType::Double)
                GridSetEditorValue(AEditor, QString::number(number.toDouble(), 'f', QLocale::FloatingPointShortest));
            else
                GridSetEditorValue(AEditor, number.isValid() ? number.toString() : AValue.toString());
            return;
        }
        GridSetEditorValue(AEditor, AValue);
    }

    void RebuildOperators()
    {
        // While the operators are cleared and refilled, no currentIndexChanged fires. Without the
        // blocker, UpdateValueVisibility would run against editors about to be replaced, and
        // Changed would fire once per step.
        const QSignalBlocker blocker(FOperator);
        const QVariant previous = FOperator->currentData();
        FOperator->clear();
        const TFilterItem* item = CurrentItem();
        for (TFilterOperator op : FilterOperatorsFor(item ? *item : TFilterItem()))
            FOperator->addItem(FilterOperatorText(op), int(op));
        const int keep = FOperator->findData(previous);
        // The previous operator is kept if the new item offers it; otherwise the first operator is
        // chosen.
        FOperator->setCurrentIndex(keep >= 0 ? keep : 0);
    }

    void RebuildValues()
    {
        // Deleting a widget takes it out of its layout. "and" is only taken out, so that it can be
        // added again between the two values.
        delete FValue;
        delete FValue2;
        delete FList;
        FValue = FValue2 = nullptr;
        FList = nullptr;
        FSecondRow->removeWidget(FAnd);
        const TFilterItem* item = CurrentItem();
        // With no current item, the line gets no value editors.
        if (!item)
            return;
        TGridColumn column;
        column.EditorKind = item->EditorKind;
        // Number values are typed and checked here; lookups offer the item's values.
        if (FilterItemIsNumber(*item))
            column.EditorKind = TGridEditorKind::Text;
        if (column.EditorKind == TGridEditorKind::Lookup)
            column.EditorKind = TGridEditorKind::Combo;
        column.PickItems = item->Values;
        column.FieldName = QStringLiteral("Value");
        FValue = GridCreateEditor(column, this);
        column.FieldName = QStringLiteral("Value2");
        FValue2 = GridCreateEditor(column, this);
        // Without both editors, the line gets no value editors in its rows and no check list.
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
        // One value goes after the operator; two go on the second row, joined by "and"
        // (UpdateValueVisibility moves the first one).
        FLayout->insertWidget(2, FValue, 3);
        FSecondRow->addWidget(FAnd);
        FSecondRow->addWidget(FValue2, 3);
        // A check list exists only for an item with a fixed list of values.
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
        // An editor of any other type is not watched, so typing in it emits no Changed.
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
        // The list replaces the first editor only when the operator takes a list and the item has
        // a list.
        const bool list = FList && FilterOperatorTakesList(op);
        if (FValue)
            FValue->setVisible(FilterOperatorNeedsValue(op) && !list);
        if (FValue2)
            FValue2->setVisible(FilterOperatorNeedsSecondValue(op));
        if (FList)
            FList->setVisible(list);
        FAnd->setVisible(FilterOperatorNeedsSecondValue(op));
        if (FValue) {
            const bool second = FilterOperatorNeedsSecondValue(op);
            // FValue moves only when its row is not the one the operator needs. For an operator
            // with two values, it goes first on the second row, before "and" and FValue2;
            // otherwise it goes back to index 2 of the first row.
            if ((FSecondRow->indexOf(FValue) >= 0) != second) {
                FLayout->removeWidget(FValue);
                FSecondRow->removeWidget(FValue);
                if (second)
                    FSecondRow->insertWidget(0, FValue, 3);
                else
                    FLayout->insertWidget(2, FValue, 3);
            }
        }
    }

    TFilterConditionEditor* FEditor;
    QHBoxLayout* FLayout; // item, operator, one value or the list, remove button
    QHBoxLayout* FSecondRow; // two values and "and" between them
    QComboBox* FItem;
    QComboBox* FOperator;
    QToolButton* FRemove;
    QLabel* FAnd;
    // FValue, FValue2 and FList are null until RebuildValues creates them, and again when the item
    // has none.
    QWidget* FValue = nullptr;
    QWidget* FValue2 = nullptr;
    TCheckListDropDown* FList = nullptr;
};

// A group: "Not", the choice of all or any, the buttons that add a line or a nested
// group, its lines and, indented below them, its nested groups.
class TFilterConditionEditor::TGroup : public QFrame
{
public:
    // The outer group has no frame, no margins, no remove button (FRemove stays null) and a fixed
    // name. Inner groups get numbered names.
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
        // The item data is the MatchAny value that Conditions reads back.
        FMatch->addItem(QStringLiteral("all of these are met"), false);
        FMatch->addItem(QStringLiteral("any of these is met"), true);
        auto addCondition = new QPushButton(QStringLiteral("Add Condition"), this);
        addCondition->setObjectName(QStringLiteral("btnAddCondition"));
        auto addGroup = new QPushButton(QStringLiteral("Add Group"), this);
        addGroup->setObjectName(QStringLiteral("btnAddGroup"));
        top->addWidget(FNot);
        top->addWidget(FMatch);
        top->addStretch();
        if (!AOuter) {
            FRemove = new QToolButton(this);
            FRemove->setObjectName(QStringLiteral("btnRemoveGroup"));
            FRemove->setText(QStringLiteral("X"));
            FRemove->setToolTip(QStringLiteral("Remove Group"));
            top->addWidget(FRemove);
        }
        layout->addLayout(top);
        // The two buttons under the group's own line: beside it they made a nested group
        // wider than the dialog.
        auto buttons = new QHBoxLayout;
        buttons->addWidget(addCondition);
        buttons->addWidget(addGroup);
        buttons->addStretch();
        layout->addLayout(buttons);
        FLines = new QVBoxLayout;
        layout->addLayout(FLines);
        FGroups = new QVBoxLayout;
        // Nested groups are indented by 16 pixels.
        FGroups->setContentsMargins(16, 0, 0, 0);
        layout->addLayout(FGroups);

        // An empty field name leaves the line on the first item.
        connect(addCondition, &QPushButton::clicked, this, [this] { AddLine(QString()); });
        connect(addGroup, &QPushButton::clicked, this, [this] { AddGroup(); });
        connect(FMatch, &QComboBox::currentIndexChanged, FEditor, &TFilterConditionEditor::Changed);
        connect(FNot, &QCheckBox::toggled, FEditor, &TFilterConditionEditor::Changed);
    }

    QToolButton* RemoveButton() const { return FRemove; }
    int LineCount() const { return FLines->count(); }
    // The layouts hold only widgets added by AddLine and AddGroup, which is what makes the
    // static_casts hold. Take removes a widget from its layout at once, so the counts already
    // leave out widgets waiting to be deleted.
    TLine* Line(int AIndex) const { return static_cast<TLine*>(FLines->itemAt(AIndex)->widget()); }
    int GroupCount() const { return FGroups->count(); }
    TGroup* Group(int AIndex) const { return static_cast<TGroup*>(FGroups->itemAt(AIndex)->widget()); }

    TLine* AddLine(const QString& AFieldName)
    {
        // With no items there is nothing to pick, so no line is made and null is returned;
        // AddCondition turns that into -1.
        if (FEditor->Items().isEmpty())
            return nullptr;
        auto line = new TLine(FEditor, this);
        if (!AFieldName.isEmpty())
            line->SelectItem(AFieldName);
        FLines->addWidget(line);
        line->show();
        // The line is captured by pointer, and its own remove button takes it out of this group's
        // line layout.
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
        // Unlike Take, this deletes at once; each widget leaves its layout first so that count()
        // drops.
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
        // AddLine cannot return null here: a condition that passes FindFilterItem means the item
        // list is not empty.
        for (const TFilterCondition& condition : AConditions.Conditions) {
            // A condition on an item the list no longer has is dropped.
            if (!FindFilterItem(FEditor->Items(), condition.FieldName))
                continue;
            AddLine(condition.FieldName)->SetCondition(condition);
        }
        // Nested groups are rebuilt recursively and kept even when empty.
        for (const TFilterConditions& group : AConditions.Groups)
            AddGroup()->SetConditions(group);
    }

private:
    // The remove buttons sit in the widget they remove: it goes once its click is over.
    void Take(QVBoxLayout* ALayout, QWidget* AWidget)
    {
        // The widget leaves the layout at once, so Conditions no longer sees it. It is deleted
        // later because the click of its own button is still being handled.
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
    // The root group lives in the scroll area's content above a stretch, which keeps the groups at
    // the top when they are shorter than the view.
    setObjectName(QStringLiteral("FilterControl"));
    auto layout = new QVBoxLayout(this);
    auto scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbxConditions"));
    scroll->setWidgetResizable(true);
    // Deeply nested groups scroll sideways rather than being cut.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
    // The counter is raised before it is used, so the first name is "pnlCondition1". Lines and
    // groups share the counter, so their numbers interleave.
    return APrefix + QString::number(++FNameCounter);
}

void TFilterConditionEditor::SetItems(const QList<TFilterItem>& AItems)
{
    // The conditions are read while the old items still apply. They are then put back, and
    // SetConditions drops any whose field is no longer listed.
    const TFilterConditions kept = Conditions();
    FItems.clear();
    // Items without a name or a caption cannot be told apart or shown.
    for (const TFilterItem& item : AItems) {
        // Blanks alone count as empty.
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
    // A new line goes to the end of the root group, so its index is the last one.
    return FRoot->AddLine(AFieldName) ? FRoot->LineCount() - 1 : -1;
}

void TFilterConditionEditor::Clear()
{
    // An empty value removes every line and nested group and sets the match back to all, with Not
    // unchecked.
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
    // The counter is reset after the old widgets are gone, so the rebuilt tree's names start again
    // at 1. AddLine emits Changed for each line, and one more follows at the end.
    FRoot->Clear();
    FNameCounter = 0;
    FRoot->SetConditions(AConditions);
    emit Changed();
}

QString TFilterConditionEditor::FilterText() const
{
    // The tree is read afresh on each call, so the text always follows the widgets.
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
    // The tree is rebuilt whether or not loading succeeded, from whatever LoadFilterConditions
    // left in conditions; the error text stays in FLoadError.
    const bool ok = LoadFilterConditions(ABytes, conditions, &FLoadError);
    SetConditions(conditions);
    return ok;
}
