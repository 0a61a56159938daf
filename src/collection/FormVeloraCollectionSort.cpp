// The sort order of the Collection window: header clicks, the sort dialog, and the rule
// that sorts the page locally when it holds every matching record and loads it again in
// the new order otherwise.

#include "browse/CollectionQueryBuilder.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraMultiSelectFieldsSortGrid.h"
#include "framework/TesExceptionGuard.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/NamedWidget.h"

#include <QAction>

void TfrmVeloraCollection::CreateSortHandlers()
{
    acnAdvancedSort = NewNamedAction(this, QStringLiteral("acnAdvancedSort"), QStringLiteral("Advanced Sort"));
    connect(acnAdvancedSort, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnAdvancedSortExecute));
}

void TfrmVeloraCollection::HeaderSortChanged(TGridTableView* AView)
{
    FSortFields = AView->SortFields();
    FSortAscFields = AView->SortAscFields();
    FSortDescFields = AView->SortDescFields();
    for (TGridTableView* table : { tvListDetails, tvListDetailsPicture })
        if (table != AView)
            table->SetSortLists(FSortFields, FSortAscFields, FSortDescFields);
    ApplySortOrder();
}

void TfrmVeloraCollection::ApplySortOrder()
{
    // A page that starts later, or lacks some of the records, must be cut again from the
    // newly ordered result; only the whole result can simply be put in order.
    SavePendingEditBeforeLoad();
    if (FLoader->WholeResultLoaded() && FLoader->FInProgress == 0 && !FLoader->LoadPending()) {
        FLoader->SortLoadedPage(FSortFields, FSortDescFields);
        return;
    }
    FLoader->Load(TLoadRequest::PageOnly(true, -1));
}

void TfrmVeloraCollection::acnAdvancedSortExecute()
{
    TfrmVeloraMultiSelectFieldsSortGrid dialog(window());
    // The Detail view lists every column, whichever view is shown.
    dialog.FGridView = tvListDetails;
    dialog.FSortFields = FSortFields;
    dialog.FSortDescFields = FSortDescFields;
    dialog.FSortSettings = SortSettingsFromSettings();
    const int result = FOnSortDialog ? FOnSortDialog(dialog) : dialog.exec();
    if (result != TfrmVeloraMultiSelectFieldsSortGrid::mrOK)
        return;
    const TSortLists lists = dialog.SortLists();
    FSortFields = lists.SortFields;
    FSortAscFields = lists.SortAscFields;
    FSortDescFields = lists.SortDescFields;
    for (TGridTableView* table : { tvListDetails, tvListDetailsPicture })
        table->SetSortLists(FSortFields, FSortAscFields, FSortDescFields);
    ApplySortOrder();
}
