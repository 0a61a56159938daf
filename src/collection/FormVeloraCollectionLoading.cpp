// The Collection window as the host of its page loader: the controls read into one
// filter state, and the places where a load shows its counts and page window.

#include "browse/StatusTree.h"
#include "browse/ViewByList.h"
#include "collection/CollectionGridView.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVeloraTemp.h"
#include "framework/TesBusyScope.h"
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

    state.YearColumn = cbParFilterYear->currentIndex();
    state.YearFrom = dbeFilterParIssuedYearFrom->text();
    state.YearTo = dbeFilterParIssuedYearTo->text();
    state.DateColumn1 = cbParFilterDate1->currentIndex();
    state.DateColumn2 = cbParFilterDate2->currentIndex();
    state.Date1 = dbeFilterParDate1->text();
    state.Date2 = dbeFilterParDate2->text();
    TDataSet* parameters = DMVeloraTemp ? DMVeloraTemp->cdsFilterParameters : nullptr;
    for (int row = 0; row < 3; ++row) {
        TQuickFilterRow& quick = state.QuickFilter[row];
        quick.ParameterName = cbParFilter[row]->currentText();
        if (parameters && parameters->Active() && !quick.ParameterName.isEmpty()) {
            for (int each = 0; each < parameters->RecordCount(); ++each) {
                TField* name = parameters->FieldByName(QStringLiteral("ParameterName"));
                if (parameters->RowValue(each, name->Index()).toString() == quick.ParameterName) {
                    quick.IsParameter = true;
                    quick.ParameterFieldName
                        = parameters
                              ->RowValue(each, parameters->FieldByName(QStringLiteral("ParameterFieldName"))->Index())
                              .toString();
                    break;
                }
            }
        }
        quick.TextVisible = !dbeFilterParEdit[row]->isHidden();
        quick.Text = dbeFilterParEdit[row]->text();
        quick.CheckVisible = !dbeFilterParCheck[row]->isHidden();
        quick.CheckText = dbeFilterParCheck[row]->DisplayText();
    }
    for (const QVariant& tag : dbeFilterParStatus->CheckedTags())
        state.StatusFilterIds.append(tag.toInt());

    state.SearchText = dbeFilterString->text();
    state.SearchPlaceholder = QString::fromLatin1(SearchRecordsPlaceholder);
    state.SearchField = dbeFilterFields->currentIndex();
    state.FilterBuilderEnabled = chkFilterBuilderEnabled->isChecked();
    state.FilterBuilderText = FFilterBuilderText;
    state.SortFields = FSortFields;
    state.SortAscFields = FSortAscFields;
    state.SortDescFields = FSortDescFields;
    state.SortSettings = SortSettingsFromSettings();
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
    return FStatusTree->SetViewByStatusGrid(ALocate);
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
