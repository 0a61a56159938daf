// In-place editing of the Collection window: the double click that starts it, the
// switching of the four views and the details pane, the moments an edit is saved (the row
// is left, Enter, Escape) and the filter caption above the page.

#include "browse/CollectionDataSetEvents.h"
#include "browse/FilterPanel.h"
#include "browse/StatusTree.h"
#include "browse/ViewByList.h"
#include "collection/CollectionGridView.h"
#include "collection/FormVeloraCollection.h"
#include "framework/TesDataSetHelpers.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/PropertyGrid.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

namespace {

// A cell editor of a table is the widget of its current index while it is open.
bool EditorOpen(const TGridTableView* ATable)
{
    return ATable->indexWidget(ATable->currentIndex()) != nullptr;
}

} // namespace

void TfrmVeloraCollection::CreateEditingHandlers()
{
    FDataSetEvents->GetViewByIndex = [this] { return GetViewByIndex(); };
    FDataSetEvents->ReloadViewBy = [this] { FLoader->RefrestDataSetFilteredBy(true); };
    FDataSetEvents->EndGridEditing = [this] { SetGridEditing(false); };
    FDataSetEvents->EndDetailsEditing = [this] { SetDetailsEditing(false); };
    FDataSetEvents->OnRecordInserted = [this] {
        if (FOnRecordInserted)
            FOnRecordInserted();
    };
    // The details pane has no handlers of its own that could start a second save.
    FDataSetEvents->SetDetailsHandlers = [](bool) {};

    for (TGridTableView* table : { tvListDetails, tvListDetailsPicture }) {
        const int view = table == tvListDetails ? cvDetail : cvDetailPicture;
        connect(table, &QAbstractItemView::doubleClicked, this, Guarded([this, view](const QModelIndex& AIndex) {
            const TField* field = dsCollectionList->Field(AIndex.column());
            tvListOnDblClick(
                view, AIndex.row(), field ? field->FieldName() : QString(), QGuiApplication::keyboardModifiers());
        }));
        // Enter in a cell editor ends the cell; the record is saved with it. Escape drops
        // the cell's text (the view has closed the editor by now).
        connect(table->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            Guarded([this](QWidget*, QAbstractItemDelegate::EndEditHint AHint) {
                if (FMainGridEdit && AHint == QAbstractItemDelegate::SubmitModelCache)
                    PostGridEdit();
                else if (AHint == QAbstractItemDelegate::RevertModelCache)
                    GridEditorCancelled();
            }));
        table->installEventFilter(this);
    }
    for (TGridCardView* cards : { tvListCardDetails, tvListCardPicture }) {
        const int view = cards == tvListCardDetails ? cvCardDetail : cvCardPicture;
        connect(
            cards, &TGridCardView::CardDoubleClicked, this, Guarded([this, view](int ARow, const QString& AFieldName) {
                tvListOnDblClick(view, ARow, AFieldName, QGuiApplication::keyboardModifiers());
            }));
        connect(cards, &TGridCardView::EditCancelled, this, Guarded(this, &TfrmVeloraCollection::GridEditorCancelled));
        cards->installEventFilter(this);
    }
}

int TfrmVeloraCollection::GetViewByIndex() const
{
    return cbViewBy->currentText().isEmpty() ? -1 : cbViewBy->currentIndex();
}

void TfrmVeloraCollection::tvListOnDblClick(
    int AView, int ARow, const QString& AFieldName, Qt::KeyboardModifiers AModifiers)
{
    const bool shiftOrCtrl = AModifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    ICollectionGridView* view = GridView(AView);
    const QString caption = view ? view->CaptionOfField(AFieldName) : QString();
    const bool onRecord = ARow >= 0;
    const bool statusEdit = Settings && Settings->MainDataStatusEdit;
    const bool tableEdit = Settings && Settings->MainDataSetDblClickTableEdit;

    switch (DblClickAction(shiftOrCtrl, onRecord ? caption : QString(), onRecord, statusEdit, tableEdit)) {
    case daNothing:
        return;
    case daOpenRecord:
        acnEditSingleExecute();
        return;
    case daGridEditing:
        break;
    }
    if (AView != FActiveView || !onRecord || !view)
        return;
    // The record under the mouse becomes current first, so that no move of the view's own
    // current row can end the editing that starts here.
    view->SetCurrentRow(ARow);
    dsCollectionList->SetCurrentRow(ARow);
    SetGridEditing(true);
    // The status icons are toggled by their own clicks; every other cell opens its editor.
    if (caption == QLatin1String("Status") || !FMainGridEdit)
        return;
    view->EditField(ARow, AFieldName);
}

void TfrmVeloraCollection::SetGridEditing(bool AEnable)
{
    if (AEnable) {
        if (!tabCollectionList->Active() || tabCollectionList->IsEmpty())
            return;
        OpenEditorLists();
        if (TGridTableView* table = TableView(FActiveView))
            table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                | QAbstractItemView::SelectedClicked);
        // The record collects its cell edits until the row is left, Enter or Escape, so
        // that one save covers the whole row.
        if (!tabCollectionList->Editing())
            tabCollectionList->Edit();
        FMainGridEdit = true;
        FDataSetEvents->FMainGridEdit = true;
        return;
    }
    for (TGridTableView* table : { tvListDetails, tvListDetailsPicture }) {
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // An editor still open holds nothing the save should see: Enter and leaving the
        // cell have handed its value over already.
        if (QWidget* editor = table->indexWidget(table->currentIndex()))
            QMetaObject::invokeMethod(table, "closeEditor", Q_ARG(QWidget*, editor),
                Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    for (TGridCardView* cards : { tvListCardDetails, tvListCardPicture })
        cards->CloseEditor(false);
    FMainGridEdit = false;
    FDataSetEvents->FMainGridEdit = false;
}

void TfrmVeloraCollection::SetDetailsEditing(bool AValue)
{
    // The details grid opens one row at a time; ending its editing closes that row.
    FDetailsEdit = false;
    if (!AValue && vgDetails) {
        vgDetails->CloseEditor(false);
        vgDetails->SetAllRowsReadOnly(true);
    }
    FDataSetEvents->FDetailsEdit = false;
}

void TfrmVeloraCollection::GridRowChanging(int ARow)
{
    // Only a move to another record ends an edit.
    if (tabCollectionList->Active() && ARow == tabCollectionList->CurrentRow())
        return;
    // Called from the views' selection signals, where nothing may escape.
    RunGuarded([this] { PostGridEdit(); });
    dsCollectionList->SetCurrentRow(ARow);
}

void TfrmVeloraCollection::PostGridEdit()
{
    // The after-post event saves the edit; with nothing pending only the editing ends.
    if (!FMainGridEdit && !FDetailsEdit)
        return;
    if (tabCollectionList->Editing())
        tabCollectionList->Post();
    else
        FDataSetEvents->SaveGridEdits();
    // A failed save reverts the row: the caption under the picture follows it back.
    UpdateDetails();
}

bool TfrmVeloraCollection::SavePendingEdits()
{
    if (!FMainGridEdit && !FDetailsEdit)
        return true;
    // The open editor hands its text over first, as when its cell is left: a table's
    // through its delegate, a card's and the details pane's by closing with their value.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        if (QWidget* editor = view->indexWidget(view->currentIndex()))
            QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    }
    for (TGridCardView* cards : { tvListCardDetails, tvListCardPicture })
        cards->CloseEditor(true);
    if (vgDetails)
        vgDetails->CloseEditor(true);
    RunGuarded([this] { PostGridEdit(); });
    return !FMainGridEdit && !FDetailsEdit && !tabCollectionList->UpdatesPending();
}

void TfrmVeloraCollection::SavePendingEditBeforeLoad()
{
    if (!FMainGridEdit && !FDetailsEdit)
        return;
    // Runs inside the load that is starting: a view-by reload the save asks for waits in
    // the loader's queue until that load has ended.
    RunGuarded([this] { PostGridEdit(); });
}

void TfrmVeloraCollection::ConnectionClosing()
{
    // Whoever leaves the collection has had the pending edit saved before; one still held
    // here would be written into the next collection, whose records share the IDs. It is
    // dropped, and the rows of the old file with it: the next activation loads the page
    // of whatever file is open then.
    if (FMainGridEdit || FDetailsEdit)
        CancelGridEdit();
    if (tabCollectionList->Active()) {
        if (tabCollectionList->Editing())
            tabCollectionList->Cancel();
        tabCollectionList->CancelUpdates();
        tabCollectionList->Close();
    }
    tabTemp->Close();
    InvalidateDetails();
    // The pane shows no record of a file that is closed: a dialog that changed the
    // collection (Manage Database) may stay open over the window for a while.
    UpdateDetails();
    dblNameYear->setText(QStringLiteral("Name & Year"));
}

void TfrmVeloraCollection::CancelGridEdit()
{
    if (!FMainGridEdit && !FDetailsEdit)
        return;
    if (tabCollectionList->Editing())
        tabCollectionList->Cancel();
    // With nothing left to save this only reverts the record and ends editing.
    FDataSetEvents->SaveGridEdits();
}

void TfrmVeloraCollection::GridEditorCancelled()
{
    // A record with nothing else changed has nothing left to edit: in-place editing ends
    // here, so the details pane takes its next double-click at once. Changes other cells
    // of the record hold stay until Enter, Escape or a move to another record.
    if (FMainGridEdit && !IsRecordModified(tabCollectionList))
        CancelGridEdit();
}

bool TfrmVeloraCollection::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == dbeImage && AEvent->type() == QEvent::MouseButtonRelease) {
        RunGuarded([this] { ImageClick(); });
        return true;
    }
    if (AEvent->type() != QEvent::KeyPress || !FMainGridEdit)
        return TTesTDIChildForm::eventFilter(AWatched, AEvent);
    const int key = static_cast<QKeyEvent*>(AEvent)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        return TTesTDIChildForm::eventFilter(AWatched, AEvent);
    // Keys typed into an open cell editor stay with the editor.
    bool editorOpen = false;
    if (auto* table = qobject_cast<TGridTableView*>(AWatched))
        editorOpen = EditorOpen(table);
    else if (auto* cards = qobject_cast<TGridCardView*>(AWatched))
        editorOpen = cards->ActiveEditor() != nullptr;
    else
        return TTesTDIChildForm::eventFilter(AWatched, AEvent);
    if (editorOpen)
        return false;
    RunGuarded([this, key] {
        if (key == Qt::Key_Escape)
            CancelGridEdit();
        else
            PostGridEdit();
    });
    return true;
}

// ---- Panel sizes ---------------------------------------------------------------

void TfrmVeloraCollection::imgbtnStatusMouseDown()
{
    const bool open = gbViewByStatus->maximumHeight() <= StatusGroupCollapsedHeight;
    gbViewByStatus->setFixedHeight(open ? StatusGroupHeight() : StatusGroupCollapsedHeight);
    SetStatusGroupPicture();
}

int TfrmVeloraCollection::StatusGroupHeight() const
{
    const qreal dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    const int open = StatusGroupOpenHeight(qRound(dpi));
    // The rows the tree shows, each group open; a box with fewer rows than room leaves
    // the rest to the view-by list.
    const QAbstractItemModel* model = tlViewByStatus->model();
    if (!model || model->rowCount() == 0)
        return open;
    // Measured from the model and the style alone, so the tree's visibility does not matter.
    const auto rowHeight = [this](const QModelIndex& AIndex) {
        return std::max(tlViewByStatus->sizeHintForIndex(AIndex).height(), tlViewByStatus->fontMetrics().height());
    };
    int rows = 0;
    for (int group = 0; group < model->rowCount(); ++group) {
        const QModelIndex groupIndex = model->index(group, 0);
        rows += rowHeight(groupIndex);
        if (tlViewByStatus->isExpanded(groupIndex))
            for (int status = 0; status < model->rowCount(groupIndex); ++status)
                rows += rowHeight(model->index(status, 0, groupIndex));
    }
    const QMargins box = gbViewByStatus->contentsMargins();
    const QLayout* layout = gbViewByStatus->layout();
    const QMargins inner = layout->contentsMargins();
    const int chrome = box.top() + box.bottom() + inner.top() + inner.bottom() + layout->spacing()
        + imgbtnStatus->sizeHint().height();
    return std::min(open, chrome + rows + 2 * tlViewByStatus->frameWidth() + 6);
}

void TfrmVeloraCollection::FitStatusGroup()
{
    // A collapsed box stays collapsed.
    if (gbViewByStatus->maximumHeight() > StatusGroupCollapsedHeight)
        gbViewByStatus->setFixedHeight(StatusGroupHeight());
}

void TfrmVeloraCollection::SetStatusGroupPicture()
{
    const bool open = gbViewByStatus->maximumHeight() > StatusGroupCollapsedHeight;
    tlViewByStatus->setVisible(open);
    if (auto* splitter = qobject_cast<QSplitter*>(gbViewByStatus->parentWidget()))
        splitter->handle(1)->setVisible(open);
    imgbtnStatus->setPixmap(style()->standardIcon(open ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown).pixmap(12, 12));
    imgbtnStatus->setToolTip(open ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
}

// ---- Filter caption ------------------------------------------------------------

void TfrmVeloraCollection::SetFilterCaption()
{
    const TFilterCaption caption
        = BuildFilterCaption(FStatusTree->CheckedRows(), cbViewBy->currentText(), FViewByList->CheckedRows());
    labFilterCaption->setText(caption.Caption);
    // The label is cut to the room it has; the tooltip reads the whole caption.
    labFilterCaption->setToolTip(caption.Caption);
    labFilterCaption->setVisible(caption.Visible);
    FQuickFilterActive = caption.Visible;
    SetFilterCaptionColor();
}

void TfrmVeloraCollection::SetFilterCaptionColor()
{
    // The panel's first fill turns from white to its highlight exactly while one of its
    // editors holds a value, which is what FMainFilterActive records.
    const QColor colour = FilterCaptionColor(FMainFilterActive, panFilter->height(), !FMainFilterActive);
    labFilterCaption->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}
