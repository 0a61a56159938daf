/*
 * Shows one model row as a property sheet: category rows from AddCategory parent the field rows
 * from AddRow, and each field row is bound by name to a model column, resolved again whenever the
 * model or its columns change. RefreshRow reads the current model row and writes its display text
 * or check state into column 1. EditRow opens one editor at a time over a value cell, and
 * CloseEditor is the single place where an edit is written back or dropped. The editor's event
 * filter, a change of the current item, a new model row and a new model all end the edit through
 * CloseEditor.
 */
#include "platform/ui/PropertyGrid.h"

#include "platform/ui/GridEditors.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QKeyEvent>

TPropertyGrid::TPropertyGrid(QWidget* AParent)
    : QTreeWidget(AParent)
    , FStyles(DefaultGridStyles())
{
    setObjectName(QStringLiteral("vgDetails"));
    viewport()->setObjectName(QStringLiteral("vgDetailsViewport"));
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setIndentation(12);
    setUniformRowHeights(true);
    // Editing starts only through EditRow, never from clicks or keys handled by the view itself.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
    // Column 0 holds captions at a fixed starting width, and the stretched last section gives the
    // values the rest of the width.
    header()->resizeSection(0, 110);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* AItem) {
        // Matches by tree item, so a double-click on a category row emits nothing.
        for (const TRowState& row : FRows) {
            if (row.Item == AItem)
                emit RowDoubleClicked(row.Name);
        }
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        // Moving to another row ends the edit of the row left.
        if (FEditor)
            CloseEditor(true);
    });
}

void TPropertyGrid::AddCategory(const QString& AName, const QString& ACaption)
{
    auto item = new QTreeWidgetItem(this, { ACaption });
    item->setFirstColumnSpanned(true);
    item->setExpanded(true);
    item->setFlags(Qt::ItemIsEnabled);
    ApplyCategoryStyle(item);
    // Category names are kept so AddRow can find the parent item and SetStyles can restyle every
    // category later.
    FCategories << std::make_pair(AName, item);
}

void TPropertyGrid::ApplyCategoryStyle(QTreeWidgetItem* AItem)
{
    if (FStyles.Category.Color.isValid())
        AItem->setBackground(0, FStyles.Category.Color);
    if (FStyles.Category.TextColor.isValid())
        AItem->setForeground(0, FStyles.Category.TextColor);
    QFont font = FStyles.Category.HasFont ? FStyles.Category.Font : this->font();
    AItem->setFont(0, font);
}

void TPropertyGrid::AddRow(const QString& ACategory, const QString& AName, const TGridColumn& ARow)
{
    QTreeWidgetItem* parent = nullptr;
    // The loop does not stop at a match, so with repeated category names the last one added wins;
    // an unknown name leaves the row at the top level.
    for (const auto& category : FCategories) {
        if (category.first == ACategory)
            parent = category.second;
    }
    auto item = parent ? new QTreeWidgetItem(parent, { ARow.Caption }) : new QTreeWidgetItem(this, { ARow.Caption });
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // A new row starts read-only, because TRowState defaults ReadOnly to true, until
    // SetRowReadOnly opens it.
    TRowState row;
    row.Name = AName;
    row.Column = ARow;
    // Resolved against the model present now; SetModel and column changes resolve it again through
    // ResolveColumns.
    row.ModelColumn = GridModelColumn(FModel, ARow.FieldName);
    row.Item = item;
    FRows.push_back(row);
    RefreshRow(FRows.back());
}

QStringList TPropertyGrid::RowNames() const
{
    QStringList names;
    for (const TRowState& row : FRows)
        names << row.Name;
    return names;
}

int TPropertyGrid::IndexOf(const QString& AName) const
{
    for (size_t i = 0; i < FRows.size(); ++i) {
        // Names compare case-insensitively and the first match wins, so every lookup by name goes
        // through this one rule.
        if (FRows[i].Name.compare(AName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool TPropertyGrid::HasRow(const QString& AName) const
{
    return IndexOf(AName) >= 0;
}

QTreeWidgetItem* TPropertyGrid::RowItem(const QString& AName) const
{
    const int index = IndexOf(AName);
    return index >= 0 ? FRows[index].Item : nullptr;
}

TGridColumn TPropertyGrid::Row(const QString& AName) const
{
    const int index = IndexOf(AName);
    return index >= 0 ? FRows[index].Column : TGridColumn();
}

void TPropertyGrid::SetModel(QAbstractItemModel* AModel)
{
    // The open editor's target index belongs to the old model, so the edit is dropped rather than
    // written into it.
    CloseEditor(false);
    for (const auto& connection : FModelConnections)
        disconnect(connection);
    FModelConnections.clear();
    FModel = AModel;
    // The old row number has no meaning in a new model, so the grid shows nothing until
    // SetModelRow is called.
    FModelRow = -1;
    if (AModel) {
        auto refresh = [this] { Refresh(); };
        FModelConnections << connect(AModel, &QAbstractItemModel::modelReset, this,
            [this] {
                CloseEditor(false);
                // A reset may reorder or rename columns, so the field names are mapped again,
                // which also refreshes the values.
                ResolveColumns();
            }) << connect(AModel, &QAbstractItemModel::columnsInserted, this, &TPropertyGrid::ResolveColumns)
                          << connect(AModel, &QAbstractItemModel::columnsRemoved, this, &TPropertyGrid::ResolveColumns)
                          << connect(AModel, &QAbstractItemModel::rowsRemoved, this, refresh)
                          << connect(AModel, &QAbstractItemModel::rowsInserted, this, refresh)
                          << connect(AModel, &QAbstractItemModel::dataChanged, this,
                                 [this](const QModelIndex& ATopLeft, const QModelIndex& ABottomRight) {
                                     // Only row ranges are checked; a change anywhere in the shown
                                     // row refreshes all rows, whatever columns it covered.
                                     if (FModelRow >= ATopLeft.row() && FModelRow <= ABottomRight.row())
                                         Refresh();
                                 });
    }
    ResolveColumns();
}

void TPropertyGrid::ResolveColumns()
{
    for (TRowState& row : FRows)
        row.ModelColumn = GridModelColumn(FModel, row.Column.FieldName);
    Refresh();
}

void TPropertyGrid::SetModelRow(int ARow)
{
    if (ARow == FModelRow)
        return;
    // The open edit is written to the row it was opened on before the shown row changes.
    CloseEditor(true);
    FModelRow = ARow;
    Refresh();
}

void TPropertyGrid::Refresh()
{
    for (TRowState& row : FRows)
        RefreshRow(row);
}

QString TPropertyGrid::ValueText(const TRowState& ARow, const QVariant& AValue) const
{
    // A row that shows a copy of the list's text (its key stored elsewhere) shows the copy.
    if (ARow.Column.EditorKind == TGridEditorKind::Lookup && ARow.Column.LookupModel && !AValue.isNull()
        && ARow.Column.LookupDataField.isEmpty()) {
        const QAbstractItemModel* list = ARow.Column.LookupModel;
        const int key = GridModelColumn(list, ARow.Column.LookupKeyField);
        const int shown = GridModelColumn(list, ARow.Column.LookupListField);
        if (key >= 0 && shown >= 0) {
            for (int r = 0; r < list->rowCount(); ++r) {
                if (list->index(r, key).data(Qt::EditRole) == AValue)
                    return list->index(r, shown).data(Qt::EditRole).toString();
            }
        }
    }
    // A memo shows only its first line: "a\nb" shows as "a".
    if (ARow.Column.EditorKind == TGridEditorKind::Memo)
        return AValue.toString().section(QLatin1Char('\n'), 0, 0);
    return GridDisplayText(ARow.Column, AValue);
}

void TPropertyGrid::RefreshRow(TRowState& ARow)
{
    // The value cell is blanked when there is no model, the field is not found in it, or the shown
    // row is out of range, including -1.
    const bool hasValue = FModel && ARow.ModelColumn >= 0 && FModelRow >= 0 && FModelRow < FModel->rowCount();
    const QVariant value = hasValue ? FModel->index(FModelRow, ARow.ModelColumn).data(Qt::EditRole) : QVariant();
    if (ARow.Column.EditorKind == TGridEditorKind::CheckBox) {
        ARow.Item->setText(1, QString());
        // A null value or 0 is unchecked and any other number is checked; with no value the check
        // state is set to an invalid variant.
        ARow.Item->setData(1, Qt::CheckStateRole,
            hasValue ? QVariant(!value.isNull() && value.toInt() != 0 ? Qt::Checked : Qt::Unchecked) : QVariant());
    } else {
        ARow.Item->setText(1, hasValue ? ValueText(ARow, value) : QString());
    }
    ARow.Item->setTextAlignment(1, ARow.Column.Alignment);
}

void TPropertyGrid::SetRowReadOnly(const QString& AName, bool AValue)
{
    const int index = IndexOf(AName);
    if (index < 0)
        return;
    FRows[index].ReadOnly = AValue;
    // Making the edited row read-only commits the open edit and closes it.
    if (AValue && FEditor && FEditedRow == FRows[index].Name)
        CloseEditor(true);
}

bool TPropertyGrid::RowReadOnly(const QString& AName) const
{
    const int index = IndexOf(AName);
    // An unknown name counts as read-only.
    return index < 0 || FRows[index].ReadOnly;
}

void TPropertyGrid::SetAllRowsReadOnly(bool AValue)
{
    for (const TRowState& row : FRows)
        SetRowReadOnly(row.Name, AValue);
}

void TPropertyGrid::SetRowDisplayFormat(const QString& AName, const QString& AFormat)
{
    const int index = IndexOf(AName);
    if (index < 0)
        return;
    FRows[index].Column.DisplayFormat = AFormat;
    RefreshRow(FRows[index]);
}

void TPropertyGrid::SetRowEditorButton(
    const QString& AName, std::function<void(int AButtonIndex)> AOnClick, const QString& AHint)
{
    const int index = IndexOf(AName);
    if (index < 0)
        return;
    // Changes only the stored column; it takes effect the next time EditRow creates an editor from
    // it.
    FRows[index].Column.OnEditorButtonClick = std::move(AOnClick);
    FRows[index].Column.EditorButtonHint = AHint;
}

QString TPropertyGrid::FocusedRowName() const
{
    for (const TRowState& row : FRows) {
        if (row.Item == currentItem())
            return row.Name;
    }
    return QString();
}

void TPropertyGrid::SetFocusedRow(const QString& AName)
{
    const int index = IndexOf(AName);
    if (index >= 0)
        setCurrentItem(FRows[index].Item);
}

QString TPropertyGrid::RowText(const QString& AName) const
{
    const int index = IndexOf(AName);
    return index >= 0 ? FRows[index].Item->text(1) : QString();
}

QWidget* TPropertyGrid::EditRow(const QString& AName)
{
    const int index = IndexOf(AName);
    if (index < 0)
        return nullptr;
    TRowState& row = FRows[index];
    // Every condition must hold before an editor opens: the row is writable in both places, a
    // model is set, the field is found and the shown row exists.
    if (row.ReadOnly || row.Column.ReadOnly || !FModel || row.ModelColumn < 0 || FModelRow < 0
        || FModelRow >= FModel->rowCount())
        return nullptr;
    const QModelIndex target = FModel->index(FModelRow, row.ModelColumn);
    // The model has the last word: a cell it does not flag as editable opens no editor.
    if (!(FModel->flags(target) & Qt::ItemIsEditable))
        return nullptr;
    // Another open edit is committed first, because only one editor exists at a time.
    CloseEditor(true);
    setCurrentItem(row.Item);
    scrollToItem(row.Item);
    // Parented to the viewport so that its geometry shares the coordinates of visualRect in
    // EditorRect.
    QWidget* editor = GridCreateEditor(row.Column, viewport());
    if (!editor)
        return nullptr;
    GridLoadEditor(editor, row.Column, target);
    editor->setGeometry(EditorRect(row.Item, editor));
    // The grid watches the editor's events so that Enter, Escape or leaving it can end the edit
    // through eventFilter.
    editor->installEventFilter(this);
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    FEditor = editor;
    // Stored by name rather than by index, and looked up again with IndexOf whenever it is used.
    FEditedRow = row.Name;
    emit EditingChanged(true);
    return editor;
}

QRect TPropertyGrid::EditorRect(QTreeWidgetItem* AItem, const QWidget* AEditor) const
{
    // Exactly the value cell (a row's own rectangle starts after its indentation), and
    // never lower than the editor needs to show its text: rows are lower than editors.
    QRect cell = visualRect(indexFromItem(AItem, 1));
    const int needed = AEditor->minimumSizeHint().height();
    // The extra height is split around the cell: a 20-pixel cell and a 25-pixel need give 5 extra,
    // so the rectangle grows 2 upward and 3 downward.
    if (cell.height() < needed)
        cell.adjust(0, -(needed - cell.height()) / 2, 0, needed - cell.height() - (needed - cell.height()) / 2);
    return cell;
}

void TPropertyGrid::CloseEditor(bool ACommit)
{
    if (!FEditor)
        return;
    QWidget* editor = FEditor;
    // Cleared before anything else, so that a nested call from the focus or current-item changes
    // below returns at once.
    FEditor = nullptr;
    editor->removeEventFilter(this);
    const int index = IndexOf(FEditedRow);
    if (ACommit && index >= 0 && FModel && FModelRow >= 0 && FModelRow < FModel->rowCount()) {
        const TRowState& row = FRows[index];
        const QModelIndex target = FModel->index(FModelRow, row.ModelColumn);
        // A row that shows a copy of a list's text stores the key in its data field.
        const QVariant before = GridEditorDataIndex(row.Column, target).data(Qt::EditRole);
        GridCommitEditorText(editor);
        const QVariant value = GridEditorValue(editor);
        // A refused store emits EditFailed; an accepted store with an unchanged value emits
        // nothing.
        if (!GridStoreEditor(editor, row.Column, FModel, target))
            emit EditFailed(row.Name);
        else if (value != before)
            emit RowEdited(row.Name, value);
    }
    editor->hide();
    // Deleted later because this may run inside the editor's own event, delivered through
    // eventFilter.
    editor->deleteLater();
    // Focus returns to the grid so that keyboard navigation goes on from the edited row.
    setFocus(Qt::OtherFocusReason);
    emit EditingChanged(false);
}

bool TPropertyGrid::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FEditor) {
        const TGridEditorEnd end = GridEditorEndOf(AEvent);
        if (end != TGridEditorEnd::None) {
            // Only a commit ending writes the value; any other ending drops it.
            CloseEditor(end == TGridEditorEnd::Commit);
            // The key is used up; the focus change goes on as usual.
            if (AEvent->type() == QEvent::KeyPress)
                return true;
        }
    }
    return QTreeWidget::eventFilter(AWatched, AEvent);
}

void TPropertyGrid::scrollContentsBy(int ADx, int ADy)
{
    // Keeps the open editor over its value cell after the rows scroll.
    QTreeWidget::scrollContentsBy(ADx, ADy);
    const int index = IndexOf(FEditedRow);
    if (FEditor && index >= 0)
        FEditor->setGeometry(EditorRect(FRows[index].Item, FEditor));
}

void TPropertyGrid::resizeEvent(QResizeEvent* AEvent)
{
    // A resize changes the stretched value column, so the editor is placed over the cell again.
    QTreeWidget::resizeEvent(AEvent);
    const int index = IndexOf(FEditedRow);
    if (FEditor && index >= 0)
        FEditor->setGeometry(EditorRect(FRows[index].Item, FEditor));
}

void TPropertyGrid::SetStyles(const TGridStyles& AStyles)
{
    FStyles = AStyles;
    // Only category rows carry styles here; field rows are left as they are.
    for (const auto& category : FCategories)
        ApplyCategoryStyle(category.second);
}
