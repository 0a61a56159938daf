/*
 * A widget with a grid over its own field-list dataset and four move buttons, for picking fields
 * to export or to sort by. The caller fills it with AddField and MarkSelectedFields. The user
 * ticks rows, flips directions, and reorders rows with the buttons or by dragging. The caller then
 * reads the result in Position order with SelectedSortFields or SelectedFieldNames. The grid's
 * current row and the dataset's current record are kept in step in both directions. Mouse events
 * on the grid viewport are tracked in FPressedRow, FPressedColumn, FPressedAt, FDragging and the
 * start and end positions, to tell a click on a cell from a drag.
 */
#include "framework/TesFieldListPicker.h"

#include "framework/TesFieldList.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/GridTableView.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Column names of the list that CreateFieldList builds.
const QString SelectedField = QStringLiteral("Selected");
const QString CaptionField = QStringLiteral("ParameterName");
const QString NameField = QStringLiteral("ParameterFieldName");
const QString SortOrderField = QStringLiteral("SortOrder");
const QString PositionField = QStringLiteral("Position");
// Unchosen rows start this far down, so that the chosen ones come first.
const int UnselectedOffset = 666;

// The direction as an arrow: up for ascending (1), down for descending (2), nothing
// for a field that is not sorted.
class TSortOrderDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the cell's background, selection and focus through the style with the text removed. It
    // then draws an arrow over the cell. Values other than 1 and 2 leave the cell blank.
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        QStyleOptionViewItem option(AOption);
        initStyleOption(&option, AIndex);
        option.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, widget);
        // EditRole gives the stored number rather than display text.
        const int order = AIndex.data(Qt::EditRole).toInt();
        if (order != 1 && order != 2)
            return;
        QStyleOption arrow;
        arrow.initFrom(widget);
        // A fixed 10 by 10 box, moved to the cell's centre.
        arrow.rect = QRect(0, 0, 10, 10);
        arrow.rect.moveCenter(AOption.rect.center());
        style->drawPrimitive(
            order == 1 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, APainter, widget);
    }
};

// The action gets a standard style icon and the caption as text and tool tip. AOwner parents it
// and lists it among its actions.
QAction* MoveAction(QWidget* AOwner, const char* AName, const QString& ACaption, QStyle::StandardPixmap AIcon)
{
    auto action = new QAction(AOwner->style()->standardIcon(AIcon), ACaption, AOwner);
    action->setObjectName(QString::fromLatin1(AName));
    action->setToolTip(ACaption);
    AOwner->addAction(action);
    return action;
}

} // namespace

TFieldListPicker::TFieldListPicker(TFieldListPickerKind AKind, QWidget* AParent)
    : QWidget(AParent)
    , FKind(AKind)
{
    setObjectName(QStringLiteral("FieldListPicker"));
    // The dataset and the model are children of the widget. The destructor deletes the grid before
    // them.
    FFieldList = new TDataSet(this);
    FFieldList->setObjectName(QStringLiteral("cdsFieldList"));
    CreateFieldList(*FFieldList);
    FModel = new TDataSetModel(FFieldList, this);
    FModel->setObjectName(QStringLiteral("dsFieldList"));

    FGrid = new TGridTableView(this);
    FGrid->setObjectName(QStringLiteral("dbgList"));
    // Columns are the check box, the caption and, for the sort kind only, the direction. Later
    // code finds them through ColumnOf, not fixed numbers.
    TGridColumn selected;
    selected.FieldName = SelectedField;
    selected.EditorKind = TGridEditorKind::CheckBox;
    selected.Width = 24;
    selected.Sortable = false;
    FGrid->AddColumn(selected);
    TGridColumn caption;
    caption.FieldName = CaptionField;
    caption.Width = 220;
    caption.ReadOnly = true;
    caption.Sortable = false;
    FGrid->AddColumn(caption);
    if (FKind == TFieldListPickerKind::Sort) {
        TGridColumn order;
        order.FieldName = SortOrderField;
        order.Width = 32;
        order.Sortable = false;
        FGrid->AddColumn(order);
    }
    FGrid->setModel(FModel);
    FGrid->horizontalHeader()->hide();
    FGrid->SetShowGridLines(false);
    // While a search text is being typed, a space belongs to the search. See eventFilter.
    FGrid->SetIncSearchEnabled(true);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The caption takes the width; check box and direction stay narrow.
    FGrid->horizontalHeader()->setStretchLastSection(false);
    FGrid->horizontalHeader()->setSectionResizeMode(FModel->ColumnOf(CaptionField), QHeaderView::Stretch);
    if (FKind == TFieldListPickerKind::Sort)
        FGrid->setItemDelegateForColumn(FModel->ColumnOf(SortOrderField), new TSortOrderDelegate(FGrid));
    // The viewport receives the mouse events and the grid itself the keys, so both are filtered.
    FGrid->viewport()->installEventFilter(this);
    FGrid->installEventFilter(this);

    acnFieldFirst
        = MoveAction(this, "acnFieldFirst", QStringLiteral("Move Field to First"), QStyle::SP_MediaSkipBackward);
    acnFieldUp = MoveAction(this, "acnFieldUp", QStringLiteral("Move Field Up"), QStyle::SP_ArrowUp);
    acnFieldDown = MoveAction(this, "acnFieldDown", QStringLiteral("Move Field Down"), QStyle::SP_ArrowDown);
    acnFieldLast = MoveAction(this, "acnFieldLast", QStringLiteral("Move Field to Last"), QStyle::SP_MediaSkipForward);
    connect(acnFieldFirst, &QAction::triggered, this, [this] { MoveField(fmFirst); });
    connect(acnFieldUp, &QAction::triggered, this, [this] { MoveField(fmUp); });
    connect(acnFieldDown, &QAction::triggered, this, [this] { MoveField(fmDown); });
    connect(acnFieldLast, &QAction::triggered, this, [this] { MoveField(fmLast); });

    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FGrid, 1);
    auto buttons = new QVBoxLayout;
    for (QAction* action : { acnFieldFirst, acnFieldUp, acnFieldDown, acnFieldLast }) {
        auto button = new QToolButton(this);
        // Button names follow the actions, e.g. acnFieldUp gives btnFieldUp.
        button->setObjectName(QStringLiteral("btn") + action->objectName().mid(3));
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    // The grid and the list share one current row.
    connect(
        FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& ACurrent) {
            // RecNo is 1-based. The comparison stops the grid and the model from echoing each
            // other's change back.
            if (ACurrent.isValid() && ACurrent.row() != FFieldList->RecNo() - 1)
                FModel->SetCurrentRow(ACurrent.row());
        });
    connect(FModel, &TDataSetModel::CurrentRowChanged, this, [this] { ShowCurrentRow(); });
}

TFieldListPicker::~TFieldListPicker()
{
    // The grid goes before the list it shows.
    delete FGrid;
    FGrid = nullptr;
}

void TFieldListPicker::ShowCurrentRow()
{
    // FGrid is null once the destructor has deleted it.
    if (!FGrid)
        return;
    // A row below 0 means no current record.
    const int row = FFieldList->RecNo() - 1;
    if (row < 0 || row == FGrid->currentIndex().row())
        return;
    // The caption column by default: incremental search looks there.
    const int column
        = FGrid->currentIndex().isValid() ? FGrid->currentIndex().column() : FModel->ColumnOf(CaptionField);
    FGrid->setCurrentIndex(FModel->index(row, column));
}

void TFieldListPicker::AddField(
    const QString& ACaption, const QString& AFieldName, bool ASelected, int ASortOrder, int APosition)
{
    int position = APosition;
    // Position 0 asks for the next free place: one more than the highest Position so far, or 1 in
    // an empty list. Positions 1, 2 and 5 give 6.
    if (position == 0) {
        for (int r = 0; r < FFieldList->RecordCount(); ++r)
            position
                = std::max(position, FFieldList->RowValue(r, FFieldList->FieldByName(PositionField)->Index()).toInt());
        ++position;
    }
    FFieldList->Append();
    FFieldList->FieldByName(SelectedField)->SetAsBoolean(ASelected);
    FFieldList->FieldByName(CaptionField)->SetAsString(ACaption);
    FFieldList->FieldByName(NameField)->SetAsString(AFieldName);
    FFieldList->FieldByName(SortOrderField)->SetAsInteger(ASortOrder);
    FFieldList->FieldByName(PositionField)->SetAsInteger(position);
    FFieldList->Post();
    // The first row is current after each add.
    FFieldList->First();
}

void TFieldListPicker::MarkSelectedFields(const QStringList& AFieldNames)
{
    FFieldList->DisableControls();
    const QString desc = QStringLiteral(" DESC");
    // Each name's place in the list becomes its Position. For the sort kind, ["YEAR DESC", "NAME"]
    // gives YEAR position 1, descending, and NAME position 2, ascending.
    for (int i = 0; i < AFieldNames.size(); ++i) {
        QString name = AFieldNames[i].trimmed();
        bool descending = false;
        // Only the sort kind strips a trailing " DESC" in any case. An export list takes the name
        // as it stands.
        if (FKind == TFieldListPickerKind::Sort && name.endsWith(desc, Qt::CaseInsensitive)) {
            name = name.chopped(desc.size()).trimmed();
            descending = true;
        }
        // Locate also makes the found row current for the Edit below.
        if (!FFieldList->Locate(NameField, name))
            continue;
        FFieldList->Edit();
        FFieldList->FieldByName(SelectedField)->SetAsBoolean(true);
        // A name the list lacks still takes its number: the chosen keep their order.
        FFieldList->FieldByName(PositionField)->SetAsInteger(i + 1);
        if (FKind == TFieldListPickerKind::Sort)
            FFieldList->FieldByName(SortOrderField)->SetAsInteger(descending ? 2 : 1);
        FFieldList->Post();
    }
    // Rows go down in their present order, so the others keep their list order.
    QList<TBookmark> unselected;
    // Bookmarks are gathered first, because changing Position while walking the Position index
    // would move rows under the loop.
    for (FFieldList->First(); !FFieldList->Eof(); FFieldList->Next()) {
        if (!FFieldList->FieldByName(SelectedField)->AsBoolean())
            unselected << FFieldList->GetBookmark();
    }
    for (TBookmark mark : unselected) {
        FFieldList->GotoBookmark(mark);
        FFieldList->Edit();
        TField* position = FFieldList->FieldByName(PositionField);
        // An unchosen row at 3 becomes 669. With chosen rows at 1 and 2, it now sorts after them.
        position->SetAsInteger(position->AsInteger() + UnselectedOffset);
        FFieldList->Post();
    }
    FFieldList->First();
    FFieldList->EnableControls();
}

QList<TPickedSortField> TFieldListPicker::SelectedSortFields() const
{
    // Read by row, in the index's Position order, without moving the current row.
    QList<TPickedSortField> fields;
    // Column indexes are looked up once, for RowValue.
    const int selected = FFieldList->FieldByName(SelectedField)->Index();
    const int name = FFieldList->FieldByName(NameField)->Index();
    const int order = FFieldList->FieldByName(SortOrderField)->Index();
    for (int r = 0; r < FFieldList->RecordCount(); ++r) {
        if (FFieldList->RowValue(r, selected).toBool())
            fields << TPickedSortField { FFieldList->RowValue(r, name).toString(),
                FFieldList->RowValue(r, order).toInt() == 2 };
    }
    return fields;
}

QStringList TFieldListPicker::SelectedFieldNames() const
{
    QStringList names;
    for (const TPickedSortField& field : SelectedSortFields())
        names << field.FieldName;
    return names;
}

void TFieldListPicker::ToggleCurrentSelected()
{
    // An empty list has no row to edit.
    if (FFieldList->IsEmpty())
        return;
    FFieldList->Edit();
    const bool selected = !FFieldList->FieldByName(SelectedField)->AsBoolean();
    FFieldList->FieldByName(SelectedField)->SetAsBoolean(selected);
    if (FKind == TFieldListPickerKind::Sort)
        FFieldList->FieldByName(SortOrderField)->SetAsInteger(selected ? 1 : -1);
    FFieldList->Post();
}

void TFieldListPicker::ToggleCurrentSortOrder()
{
    // Only a ticked row of the sort kind has a direction to flip.
    if (FKind != TFieldListPickerKind::Sort || FFieldList->IsEmpty()
        || !FFieldList->FieldByName(SelectedField)->AsBoolean())
        return;
    FFieldList->Edit();
    TField* order = FFieldList->FieldByName(SortOrderField);
    // 2 becomes 1, and any other value becomes 2.
    order->SetAsInteger(order->AsInteger() == 2 ? 1 : 2);
    FFieldList->Post();
}

void TFieldListPicker::MoveField(int AMode, int AFrom, int ATo)
{
    MoveFieldPosition(*FFieldList, AMode, AFrom, ATo);
    // The grid follows the row that stays current after the move.
    ShowCurrentRow();
}

int TFieldListPicker::PositionOfRow(int ARow) const
{
    // ARow is a grid row, read in the active index's Position order.
    return FFieldList->RowValue(ARow, FFieldList->FieldByName(PositionField)->Index()).toInt();
}

bool TFieldListPicker::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Space ticks the current row only when no incremental search text is pending. Otherwise it
    // goes on to the grid's search.
    if (AWatched == FGrid && AEvent->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Space && FGrid->IncSearchText().isEmpty()) {
            ToggleCurrentSelected();
            return true;
        }
        return false;
    }
    if (!FGrid || AWatched != FGrid->viewport())
        return false;
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto mouse = static_cast<QMouseEvent*>(AEvent);
        if (mouse->button() != Qt::LeftButton)
            break;
        const QModelIndex index = FGrid->indexAt(mouse->position().toPoint());
        // The row, column and point of the press are kept. The release counts as a click only on
        // the same cell.
        FPressedRow = index.isValid() ? index.row() : -1;
        FPressedColumn = index.isValid() ? index.column() : -1;
        FPressedAt = mouse->position().toPoint();
        FDragging = false;
        if (FPressedRow >= 0)
            FStartDragPos = PositionOfRow(FPressedRow);
        break;
    }
    case QEvent::MouseMove: {
        auto mouse = static_cast<QMouseEvent*>(AEvent);
        if (FPressedRow < 0 || !(mouse->buttons() & Qt::LeftButton))
            break;
        // A drag starts only after the mouse travels the style's start-drag distance, so small
        // movement still counts as a click.
        if (!FDragging
            && (mouse->position().toPoint() - FPressedAt).manhattanLength() >= QApplication::startDragDistance())
            FDragging = true;
        if (FDragging) {
            // The focus follows the mouse over the rows; the drop takes its row.
            const QModelIndex over = FGrid->indexAt(mouse->position().toPoint());
            if (over.isValid())
                FGrid->setCurrentIndex(over);
            // The move is consumed, so the grid does not handle it itself while dragging.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto mouse = static_cast<QMouseEvent*>(AEvent);
        if (mouse->button() != Qt::LeftButton || FPressedRow < 0)
            break;
        const QModelIndex index = FGrid->indexAt(mouse->position().toPoint());
        const int pressedRow = FPressedRow;
        // Cleared before anything else, so moves after this release are ignored until the next
        // press.
        FPressedRow = -1;
        if (FDragging) {
            FDragging = false;
            // A drop outside the rows takes the row that the focus last followed.
            const int row = index.isValid() ? index.row() : FGrid->currentIndex().row();
            if (row >= 0) {
                FEndDragPos = PositionOfRow(row);
                // Dragging the row at position 2 onto the row at position 5 puts it in fifth
                // place, and rows 3 to 5 move up one.
                MoveField(fmDrag, FStartDragPos, FEndDragPos);
            }
            return true;
        }
        if (!index.isValid() || index.row() != pressedRow || index.column() != FPressedColumn)
            break;
        // The clicked row is made current first, because both toggles work on the current record.
        FModel->SetCurrentRow(index.row());
        if (index.column() == FModel->ColumnOf(SelectedField))
            ToggleCurrentSelected();
        else if (index.column() == FModel->ColumnOf(SortOrderField))
            ToggleCurrentSortOrder();
        break;
    }
    default:
        break;
    }
    // Every other event goes on to the grid.
    return false;
}
