// The quick filter and the search of the Collection window: the handlers of the filter
// panel, Advanced Filter and Clear Filter. The panel keeps its own rules (TFilterPanel);
// here it meets the page loader and the navigation lists.

#include "browse/FilterPanel.h"
#include "browse/StatusTree.h"
#include "browse/ViewByList.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraListFilterBuilder.h"
#include "data/DataModuleVelora.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesMainWindow.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/NamedWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// Wires the filter panel's search, clear and toggle requests, the Advanced Search and Clear Search
// actions, and the filter-builder strip to this window's handlers, each wrapped in Guarded. The
// handlers keep three things in step: FFilterString as the last search text, FMainFilterActive as
// whether the quick filter holds anything, and the builder pair
// FFilterBuilderText/FmsFilterBuilder shown in panFilterBuilder. A change that alters what the
// page shows ends in FLoader->Load with a page-only request. Clearing reloads only when something
// was actually filtering. Most other methods hand straight over to panFilter or the status tree.
void TfrmVeloraCollection::CreateFilterHandlers()
{
    connect(panFilter, &TFilterPanel::SearchRequested, this, Guarded(this, &TfrmVeloraCollection::btnSearchClick));
    connect(panFilter, &TFilterPanel::SearchClearRequested, this,
        Guarded(this, &TfrmVeloraCollection::btnSearchClearClick));
    connect(panFilter, &TFilterPanel::ToggleRequested, this,
        Guarded(this, &TfrmVeloraCollection::acnAdvancedSearchExecute));
    connect(
        acnAdvancedSearch, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnAdvancedSearchExecute));
    connect(acnClearSearch, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnClearSearchExecute));
    // Its shortcut works wherever the focus is inside the window.
    addAction(acnClearSearch);
    // Leaving the box keeps what it holds as the last search text.
    connect(dbeFilterString, &QLineEdit::editingFinished, this, [this] { FFilterString = panFilter->SearchText(); });

    acnFilterBuilder = NewNamedAction(this, QStringLiteral("acnFilterBuilder"), QStringLiteral("Filter Builder"));
    connect(acnFilterBuilder, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnFilterBuilderExecute));
    // The button fires the action rather than the handler, so both routes share one guarded
    // handler.
    connect(btnFilterBuilderCustomize, &QPushButton::clicked, acnFilterBuilder, &QAction::trigger);
    connect(chkFilterBuilderEnabled, &QCheckBox::toggled, this,
        Guarded(this, &TfrmVeloraCollection::chkFilterBuilderEnabledPropertiesEditValueChanged));
    connect(imgbtnFilterBuilderClose, &QToolButton::clicked, this,
        Guarded(this, &TfrmVeloraCollection::imgbtnFilterBuilderCloseMouseDown));
}

void TfrmVeloraCollection::SetStatusFilter()
{
    // Without the data module the panel is given no connection (nullptr).
    panFilter->SetStatusFilter(DMVelora ? DMVelora->ADConnection1 : nullptr);
}

void TfrmVeloraCollection::SetDefaultFilterParameters()
{
    panFilter->SetDefaultFilterParameters();
}

void TfrmVeloraCollection::FillParameterCombos()
{
    panFilter->FillParameterCombos();
}

void TfrmVeloraCollection::SetParameterEditor(int ARow, bool AFocus)
{
    panFilter->SetParameterEditor(ARow, AFocus);
}

TDataSet* TfrmVeloraCollection::GetFilterLookupDataSet(const QString& AParameterName) const
{
    return panFilter->GetFilterLookupDataSet(AParameterName);
}

QString TfrmVeloraCollection::GetFilterLookupFieldName(const QString& AParameterName) const
{
    // A static member of the panel class, so the answer does not depend on panFilter's state.
    return TFilterPanel::GetFilterLookupFieldName(AParameterName);
}

void TfrmVeloraCollection::FillFilterCheckList(int ARow)
{
    panFilter->FillFilterCheckList(ARow);
}

bool TfrmVeloraCollection::IsQuickFilterEmpty()
{
    const bool empty = panFilter->IsQuickFilterEmpty();
    // Besides answering, this refreshes FMainFilterActive; the clear handlers read that flag to
    // decide whether a reload is needed.
    FMainFilterActive = !empty;
    return empty;
}

void TfrmVeloraCollection::ClearQuickFilter()
{
    panFilter->ClearQuickFilter();
    // Called for its side effect: after clearing, FMainFilterActive is set back to false.
    IsQuickFilterEmpty();
}

void TfrmVeloraCollection::ResetNavigationChecks()
{
    FStatusTree->ResetStatusChecks();
    // The other group windows keep their status trees in step with this one.
    if (VeloraMainWindow)
        VeloraMainWindow->StatusChecksChanged(this, FStatusTree->CheckedIds());
    // The "all" row of the view-by list is known by its sort key: a value may read "all".
    TDataSet* list = FViewByList->tabFilteredBy;
    // The status tree has already been reset and announced above; an inactive list has nothing to
    // reset.
    if (!list->Active())
        return;
    // Bound controls are detached while rows are rewritten, so they refresh once when the scope
    // ends.
    TDisableControlsScope controls(list);
    const int sort = list->FieldByName(QStringLiteral("SORT"))->Index();
    const int checked = list->FieldByName(QStringLiteral("CHECKED"))->Index();
    for (int row = 0; row < list->RecordCount(); ++row) {
        // A row whose SORT equals ViewBySortAll gets CHECKED 1; every other row gets 0.
        const int value = list->RowValue(row, sort).toInt() == ViewBySortAll ? 1 : 0;
        // Only rows that differ are written, so rows already right are left unedited.
        if (list->RowValue(row, checked).toInt() != value)
            list->SetRowValue(row, checked, value);
    }
}

void TfrmVeloraCollection::acnAdvancedSearchExecute()
{
    panFilter->SetOpen(!panFilter->IsOpen());
    acnAdvancedSearch->setChecked(panFilter->IsOpen());
    if (dbeFilterString->isVisible() && dbeFilterString->isEnabled())
        dbeFilterString->setFocus();
    SetFilterCaptionColor();
}

void TfrmVeloraCollection::btnSearchClick()
{
    // The text is kept before the load, so FFilterString always matches what was last searched.
    FFilterString = panFilter->SearchText();
    TLoadRequest request = TLoadRequest::PageOnly(true, -1);
    FLoader->Load(request);
    FocusGrid();
}

void TfrmVeloraCollection::btnSearchClearClick()
{
    FFilterString.clear();
    // The flag reflects the last IsQuickFilterEmpty call. If nothing was filtering, clearing
    // changes no rows, so the box only gets the focus and no load is made.
    if (FMainFilterActive) {
        ClearQuickFilter();
        FLoader->Load(TLoadRequest::PageOnly(true, -1));
        return;
    }
    ClearQuickFilter();
    if (dbeFilterString->isVisible() && dbeFilterString->isEnabled())
        dbeFilterString->setFocus();
}

void TfrmVeloraCollection::acnClearSearchExecute()
{
    FFilterString.clear();
    // FQuickFilterActive decides whether the status and view-by checks are reset below.
    const bool navigation = FQuickFilterActive;
    // No quick filter, no builder strip and no navigation filter: clearing changes nothing shown,
    // so no load.
    if (!FMainFilterActive && panFilterBuilder->isHidden() && !navigation) {
        ClearQuickFilter();
        return;
    }
    ClearQuickFilter();
    // The text is cleared before the box is unticked, so the box's toggled handler finds no
    // builder text and does not load a second time.
    FFilterBuilderText.clear();
    FmsFilterBuilder.clear();
    panFilterBuilder->hide();
    chkFilterBuilderEnabled->setChecked(false);
    labFilterBuilderText->clear();
    if (navigation)
        ResetNavigationChecks();
    TLoadRequest request = TLoadRequest::PageOnly(true, -1);
    // With the status tree back on "all" the view-by list counts every record again.
    request.ViewBy = navigation;
    request.FilterCaption = true;
    FLoader->Load(request);
}

void TfrmVeloraCollection::acnFilterBuilderExecute()
{
    // When FOnFilterBuilder is set it runs the dialog in place of exec.
    const auto dialog = TfrmVeloraListFilterBuilder::CreateType(0, window());
    if (!FmsFilterBuilder.isEmpty())
        dialog->LoadConditions(FmsFilterBuilder);
    const int result = FOnFilterBuilder ? FOnFilterBuilder(*dialog) : dialog->exec();
    // Cancel leaves the current builder state and page untouched.
    if (result != TfrmVeloraListFilterBuilder::mrOK)
        return;
    const QString text = dialog->FilterText().trimmed();
    // An unchanged filter text needs no reload, and the saved conditions are kept as they are.
    if (text == FFilterBuilderText.trimmed())
        return;
    // Every condition removed: the same as closing the strip, rather than an empty strip.
    if (text.isEmpty()) {
        imgbtnFilterBuilderCloseMouseDown();
        return;
    }
    panFilterBuilder->show();
    {
        // The box's own handler would reload once more.
        const QSignalBlocker blocker(chkFilterBuilderEnabled);
        chkFilterBuilderEnabled->setChecked(true);
    }
    labFilterBuilderText->setText(dialog->FilterCaption().trimmed());
    labFilterBuilderText->setToolTip(labFilterBuilderText->text());
    FFilterBuilderText = text;
    // These saved conditions are loaded back into the dialog the next time it opens.
    FmsFilterBuilder = dialog->SaveConditions();
    FLoader->Load(TLoadRequest::PageOnly(true, -1));
}

void TfrmVeloraCollection::chkFilterBuilderEnabledPropertiesEditValueChanged()
{
    // Ticking or unticking the box matters only when builder text exists.
    if (!FFilterBuilderText.trimmed().isEmpty())
        FLoader->Load(TLoadRequest::PageOnly(true, -1));
}

void TfrmVeloraCollection::imgbtnFilterBuilderCloseMouseDown()
{
    // Decided before anything is cleared: a reload is needed only if the text was non-empty and
    // applied (box ticked).
    const bool reload = !FFilterBuilderText.trimmed().isEmpty() && chkFilterBuilderEnabled->isChecked();
    FFilterBuilderText.clear();
    FmsFilterBuilder.clear();
    panFilterBuilder->hide();
    {
        // Blocked so the box's handler does not load; the single reload is decided above.
        const QSignalBlocker blocker(chkFilterBuilderEnabled);
        chkFilterBuilderEnabled->setChecked(false);
    }
    labFilterBuilderText->clear();
    labFilterBuilderText->setToolTip(QString());
    if (reload)
        FLoader->Load(TLoadRequest::PageOnly(true, -1));
}
