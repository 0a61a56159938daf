// The record actions of the Collection window that open the single-record editor: add a
// record by hand, add a copy of the current record, edit the current record.

#include "browse/CollectionDataSetEvents.h"
#include "collection/CollectionGridView.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesMainWindow.h"
#include "platform/db/DataSet.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QStackedWidget>

void TfrmVeloraCollection::CreateRecordActions()
{
    acnAddSingle->setEnabled(true);
    acnAddSingle->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+M")));
    acnAddSingleClone
        = NewNamedAction(this, QStringLiteral("acnAddSingleClone"), QStringLiteral("Clone Existing Stamp"));
    // Ctrl+Alt+E is carried by the main window's "Edit Stamp" button, which runs this
    // action: a second enabled action on the same keys would make Qt run neither.
    acnEditSingle = NewNamedAction(this, QStringLiteral("acnEditSingle"), QStringLiteral("Edit Stamp"));
    connect(acnAddSingle, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnAddSingleExecute));
    connect(
        acnAddSingleClone, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnAddSingleCloneExecute));
    connect(acnEditSingle, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnEditSingleExecute));
    addActions({ acnAddSingle, acnAddSingleClone, acnEditSingle });
}

TfrmVeloraCollectionAddSingle* TfrmVeloraCollection::SingleEditor()
{
    if (VeloraMainWindow)
        if (auto* resident = qobject_cast<TfrmVeloraCollectionAddSingle*>(VeloraMainWindow->ResidentEditor()))
            return resident;
    if (!FOwnSingleEditor)
        FOwnSingleEditor = new TfrmVeloraCollectionAddSingle(this);
    return FOwnSingleEditor;
}

void TfrmVeloraCollection::ShowSingleEditor(
    TfrmVeloraCollectionAddSingle* AEditor, bool AClone, const QString& ASourceID)
{
    AEditor->SetDataSet(tabCollectionList, FDataSetEvents.get());
    AEditor->FiViewBy = GetViewByIndex();
    AEditor->FClone = AClone;
    AEditor->FSourceID = ASourceID;
    // One end handler per showing: the editor is shown again and again for the whole run.
    auto* once = new QObject(this);
    // The grid moves with the editor's moves, so the user sees where the editor is.
    connect(tabCollectionList, &TDataSet::CurrentRowChanged, once, [this](int ARow) {
        if (ICollectionGridView* view = GridView(FActiveView); view && ARow >= 0) {
            view->SetCurrentRow(ARow);
            view->ScrollToRow(ARow);
        }
    });
    connect(AEditor, &QDialog::finished, once, [this, AEditor, once] {
        once->deleteLater();
        RunGuarded([this, AEditor] {
            if (AEditor->FDeleted)
                // Counts, view-by list and status tree all lost the deleted records.
                ReloadAll();
            else if (AEditor->FChanged)
                FLoader->RefrestDataSetFilteredBy(true);
            if (AEditor->FFinalStatusChanged && !AEditor->FDeleted)
                SetViewByStatusGrid(true);
            UpdateDetails();
            dbgList->setFocus();
        });
    });
    AEditor->ShowEditor();
}

void TfrmVeloraCollection::acnAddSingleExecute()
{
    if (FDetailsEdit || FMainGridEdit)
        FDataSetEvents->SaveGridEdits();
    SetMultiInsert(false);
    TfrmVeloraCollectionAddSingle* editor = SingleEditor();
    if (editor->isVisible())
        return;
    if (tabCollectionList->Active())
        tabCollectionList->Insert();
    editor->SetValuesDefault();
    ShowSingleEditor(editor, false, QString());
}

void TfrmVeloraCollection::acnAddSingleCloneExecute()
{
    if (!tabCollectionList->Active() || tabCollectionList->IsEmpty())
        return;
    TfrmVeloraCollectionAddSingle* editor = SingleEditor();
    if (editor->isVisible())
        return;
    TWaitCursor wait;
    SetMultiInsert(false);
    const QString sourceId = tabCollectionList->FieldByName(QStringLiteral("ID"))->AsString();
    tabCollectionList->Insert();
    ShowSingleEditor(editor, true, sourceId);
}

void TfrmVeloraCollection::acnEditSingleExecute()
{
    if (!tabCollectionList->Active() || tabCollectionList->IsEmpty())
        return;
    TfrmVeloraCollectionAddSingle* editor = SingleEditor();
    if (editor->isVisible())
        return;
    TWaitCursor wait;
    SetMultiInsert(false);
    if (tabCollectionList->State() != dsEdit && tabCollectionList->State() != dsInsert)
        tabCollectionList->Edit();
    editor->SetValuesDefault();
    ShowSingleEditor(editor, false, QString());
}
