/*
 * Implements the event filter that flips one check field in a table view or card view whose other
 * cells are read only. Install makes the toggle a child of the view and filters both the view, for
 * Space, and its viewport, for the mouse. Only one of FTable and FCards is ever set, and every
 * method branches on which one. A left press records the box under the pointer by row and column.
 * The release flips it only when it lands on that same box with no modifier held. Space flips the
 * current row's box unless incremental search text is being typed. Flip writes the inverted value
 * back through the model's setData.
 */
#include "webimport/CheckColumnToggle.h"

#include "platform/ui/GridCardView.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridTableView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

TCheckColumnToggle::TCheckColumnToggle(QObject* AView, const QString& AFieldName)
    : QObject(AView)
    , FFieldName(AFieldName)
{
    setObjectName(QStringLiteral("CheckColumnToggle"));
}

TCheckColumnToggle* TCheckColumnToggle::Install(TGridTableView* AView, const QString& AFieldName)
{
    auto* toggle = new TCheckColumnToggle(AView, AFieldName);
    toggle->FTable = AView;
    // Key presses reach the view itself while mouse events reach its viewport, so the filter is
    // installed on both.
    AView->installEventFilter(toggle);
    AView->viewport()->installEventFilter(toggle);
    return toggle;
}

TCheckColumnToggle* TCheckColumnToggle::Install(TGridCardView* AView, const QString& AFieldName)
{
    auto* toggle = new TCheckColumnToggle(AView, AFieldName);
    toggle->FCards = AView;
    AView->installEventFilter(toggle);
    AView->viewport()->installEventFilter(toggle);
    return toggle;
}

QModelIndex TCheckColumnToggle::BoxAt(const QPoint& APoint) const
{
    if (FTable) {
        const QModelIndex index = FTable->indexAt(APoint);
        // The view column is mapped back to its column definition. A cell of any other field
        // yields no box, and the field names are compared without regard to case.
        const TGridColumn* column = index.isValid() ? FTable->ColumnOfModel(index.column()) : nullptr;
        if (!column || column->FieldName.compare(FFieldName, Qt::CaseInsensitive) != 0)
            return QModelIndex();
        return index;
    }
    if (!FCards || !FCards->Model())
        return QModelIndex();
    const TGridCardHit hit = FCards->HitTest(APoint);
    if (hit.Row < 0 || hit.FieldName.compare(FFieldName, Qt::CaseInsensitive) != 0)
        return QModelIndex();
    // The box sits at the left of its card row; the rest of the row selects the card.
    const QRect row = FCards->CardRowRect(hit.Row, hit.FieldName);
    const int side = FCards->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // Only a strip from the card row's left edge counts, one indicator width plus 9 pixels wide.
    // With a 13-pixel indicator, x up to left + 22 hits the box, and anything further right falls
    // through to the card view.
    if (APoint.x() > row.left() + side + 9)
        return QModelIndex();
    // The card hit gives a row and a field name. The model column is looked up by that name, and a
    // field the model lacks gives no box.
    const int column = GridModelColumn(FCards->Model(), FFieldName);
    return column < 0 ? QModelIndex() : FCards->Model()->index(hit.Row, column);
}

QModelIndex TCheckColumnToggle::CurrentBox() const
{
    if (FTable) {
        const QModelIndex current = FTable->currentIndex();
        // The current cell may lie in any column, so the box is the same row's cell in the check
        // field's model column. An invalid current index or an unknown field gives no box.
        const int column = FTable->ModelColumnOf(FTable->ColumnIndex(FFieldName));
        return current.isValid() && column >= 0 ? current.siblingAtColumn(column) : QModelIndex();
    }
    if (!FCards || !FCards->Model() || FCards->CurrentRow() < 0)
        return QModelIndex();
    const int column = GridModelColumn(FCards->Model(), FFieldName);
    return column < 0 ? QModelIndex() : FCards->Model()->index(FCards->CurrentRow(), column);
}

bool TCheckColumnToggle::SearchTyping() const
{
    // A blank typed into the incremental search belongs to the search.
    return FTable && !FTable->IncSearchText().isEmpty();
}

void TCheckColumnToggle::Flip(const QModelIndex& AIndex)
{
    if (!AIndex.isValid())
        return;
    QAbstractItemModel* model = const_cast<QAbstractItemModel*>(AIndex.model());
    // A cell the model does not report as editable is never written.
    if (!(model->flags(AIndex) & Qt::ItemIsEditable))
        return;
    const QVariant value = AIndex.data(Qt::EditRole);
    // A null value counts as unticked, so the first flip of an empty cell writes true. Any nonzero
    // value reads as ticked and is written as false.
    const bool ticked = !value.isNull() && value.toInt() != 0;
    model->setData(AIndex, !ticked, Qt::EditRole);
}

bool TCheckColumnToggle::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // While the view is disabled every event passes through untouched.
    QWidget* view = FTable ? static_cast<QWidget*>(FTable) : static_cast<QWidget*>(FCards);
    if (!view || !view->isEnabled())
        return false;
    if (AWatched == view) {
        if (AEvent->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // Only a bare Space flips. With any modifier held, or while search text is being typed,
        // the view handles the key itself.
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier || SearchTyping())
            return false;
        const QModelIndex box = CurrentBox();
        if (!box.isValid())
            return false;
        Flip(box);
        // Returning true keeps this Space from reaching the view.
        return true;
    }
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QModelIndex box = BoxAt(mouse->position().toPoint());
        FPressedRow = box.isValid() ? box.row() : -1;
        FPressedColumn = box.isValid() ? box.column() : -1;
        // The second click of a double click is a click on the box like the first; it
        // neither opens the picture nor starts anything else.
        return box.isValid() && AEvent->type() == QEvent::MouseButtonDblClick;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        // A release with no recorded press on a box, such as one ending a drag that began
        // elsewhere, is not a click on the box.
        if (mouse->button() != Qt::LeftButton || FPressedRow < 0)
            return false;
        const QModelIndex box = BoxAt(mouse->position().toPoint());
        const bool same = box.isValid() && box.row() == FPressedRow && box.column() == FPressedColumn;
        // The recorded press is cleared before the flip, so no later release can reuse it.
        FPressedRow = FPressedColumn = -1;
        if (same && mouse->modifiers() == Qt::NoModifier)
            Flip(box);
        // The release is still passed on, so the view finishes its own handling of the click.
        return false;
    }
    default:
        return false;
    }
}
