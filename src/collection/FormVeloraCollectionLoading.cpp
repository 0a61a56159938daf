// The Collection window as the host of its page loader: the controls read into one
// filter state, and the places where a load shows its counts and page window.

#include "browse/FilterPanel.h"
#include "browse/StatusTree.h"
#include "browse/ViewByList.h"
#include "collection/CollectionGridView.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraTemp.h"
#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesMainWindow.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/ui/CheckListDropDown.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>

TCollectionFilterState TfrmVeloraCollection::CollectFilterState()
{
    TCollectionFilterState state;
    state.CheckedStatusIds = CollectCheckedStatusIds(FStatusTree->tabViewByStatusList);
    state.ViewByIndex = cbViewBy->currentIndex();
    state.ViewByChecks = CollectViewByChecks(FViewByList->tabFilteredBy);

    panFilter->CollectState(state);
    FMainFilterActive = !panFilter->IsQuickFilterEmpty();
    state.FilterBuilderEnabled = chkFilterBuilderEnabled->isChecked();
    state.FilterBuilderText = FFilterBuilderText;
    state.SortFields = FSortFields;
    state.SortAscFields = FSortAscFields;
    state.SortDescFields = FSortDescFields;
    state.SortSettings = SortSettingsFromSettings();
    state.SearchTextsKept = DMVelora && DMVelora->SearchTextsKept();
    return state;
}

void TfrmVeloraCollection::SetStatusBarTexts(const QString& APanel0, const QString& APanel1)
{
    if (VeloraMainWindow) {
        VeloraMainWindow->SetStatusBarText(0, APanel0);
        VeloraMainWindow->SetStatusBarText(1, APanel1);
    }
}

void TfrmVeloraCollection::SetItemsCountCaption(const QString& AText, std::optional<bool> AVisible)
{
    labItemsCount->setText(AText);
    if (AVisible)
        labItemsCount->setVisible(*AVisible);
}

void TfrmVeloraCollection::ShowPageWindow(TPageWindow AWindow)
{
    const QSignalBlocker fromBlocker(dbeParItemsFrom);
    const QSignalBlocker toBlocker(dbeParItemsTo);
    dbeParItemsFrom->setValue(AWindow.From);
    dbeParItemsTo->setValue(AWindow.To);
    panFilter->FitPageWindow();
}

void TfrmVeloraCollection::CreateSelectionHandlers()
{
    auto follow = [this] {
        if (tabCollectionList->Active())
            SetNumberOfRecordsCaption(true);
    };
    // The loader is the receiver: the grid events that a load detaches (MngGridEvents) are
    // those received by the window, and the count must follow while they are off too.
    for (TGridTableView* table : { tvListDetails, tvListDetailsPicture })
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, FLoader, Guarded(follow));
    for (TGridCardView* cards : { tvListCardDetails, tvListCardPicture })
        connect(cards, &TGridCardView::SelectionChanged, FLoader, Guarded(follow));
}

int TfrmVeloraCollection::SelectedRecordCount()
{
    const ICollectionGridView* view = GridView(FActiveView);
    return view ? int(view->SelectedRowsInOrder().size()) : -1;
}

void TfrmVeloraCollection::BeginPageLoad()
{
    SavePendingEditBeforeLoad();
    dbgList->setUpdatesEnabled(false);
    MngGridEvents(false);
}

void TfrmVeloraCollection::EndPageLoad()
{
    MngGridEvents(true);
    // A new page keeps nothing of the old one's scroll position: the view shows the record
    // the details pane describes.
    const int row = tabCollectionList->Active() ? tabCollectionList->CurrentRow() : -1;
    if (ICollectionGridView* view = GridView(FActiveView); view && row >= 0) {
        view->SetCurrentRow(row);
        view->ScrollToRow(row);
    }
    dbgList->setUpdatesEnabled(true);
    UpdateDetails();
}

bool TfrmVeloraCollection::SetDataSetFilteredBy(bool ALocate)
{
    TBusyScope* busy = TBusyScope::Current();
    FViewByList->SetViewByIndex(cbViewBy->currentIndex());
    return FViewByList->SetDataSetFilteredBy(ALocate, FStatusTree->StatusClause(), busy ? busy->Dialog() : nullptr);
}

bool TfrmVeloraCollection::SetViewByStatusGrid(bool ALocate)
{
    const bool kept = FStatusTree->SetViewByStatusGrid(ALocate);
    // The Statistics window's tree follows, so both show the same statuses and counts.
    if (VeloraMainWindow)
        VeloraMainWindow->StatusTreeRebuilt(this);
    return kept;
}

bool TfrmVeloraCollection::ListCountsLater()
{
    // Below this the counts take a few milliseconds, and a list that fills in later would
    // only flicker.
    constexpr qint64 LaterFrom = 20000;
    TDataSet* statistics = DMVelora ? DMVelora->tabStatistics : nullptr;
    if (!statistics || !statistics->Active())
        return false;
    const TField* count = statistics->FindField(QStringLiteral("REC_COUNT"));
    return count && count->AsLargeInt() >= LaterFrom;
}

bool TfrmVeloraCollection::SetDataSetFilteredByLater(bool ALocate)
{
    FViewByList->SetViewByIndex(cbViewBy->currentIndex());
    return FViewByList->SetDataSetFilteredByLater(ALocate, FStatusTree->StatusClause());
}

void TfrmVeloraCollection::SetViewByStatusGridLater()
{
    FStatusTree->SetViewByStatusGridLater();
}

void TfrmVeloraCollection::ListCountsArrived(bool AChecksKept)
{
    if (AChecksKept)
        return;
    TLoadRequest request = TLoadRequest::PageOnly(true, -1);
    request.FilterCaption = true;
    FLoader->Load(request);
}

void TfrmVeloraCollection::DebugLine(const QString& ALine)
{
    if (Settings && Settings->IsDebugged)
        dbeDebuggerMemo->appendPlainText(ALine);
}

QWidget* TfrmVeloraCollection::BusyMainForm()
{
    return VeloraMainWindow ? VeloraMainWindow->MainWidget() : nullptr;
}

void TfrmVeloraCollection::FocusGrid()
{
    if (QWidget* view = ViewWidget(FActiveView); view && view->isVisible())
        view->setFocus();
}
