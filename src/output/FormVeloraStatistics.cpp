/*
 * Shows how many records fall into each value of a chosen grouping, as a chart and as a two-column
 * table with a summed footer. The filter panel and the status tree together give the WHERE clause
 * (BuildMainFilter). SetDataSetGroupCounts puts that clause into grouped SQL and opens
 * tabStatistics on a worker thread while a loading dialog waits. ShowCounts then copies the rows
 * into the chart and applies the table's sort. FLoading and FReloadPending make a request during a
 * running load wait its turn. FFormShow holds back activation reloads and focus moves until the
 * first delayed load has run. Options and the grid layout are read in the constructor and written
 * in the destructor.
 */
#include "output/FormVeloraStatistics.h"

#include "browse/BackgroundStatements.h"
#include "browse/FilterPanel.h"
#include "browse/StatusTree.h"
#include "browse/VeloraMarkCheck.h"
#include "browse/ViewByList.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraSchemaObjects.h"
#include "framework/DataSetOpenThread.h"
#include "framework/FormVeloraDlgLoading.h"
#include "framework/TesActions.h"
#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesGridLayouts.h"
#include "framework/TesMainWindow.h"
#include "framework/TesNavigationPin.h"
#include "framework/TesSettings.h"
#include "output/StatisticsChart.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridExportTable.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/GridPrint.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/UiFont.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The collapsed filter panel of this window is one pixel taller than the Collection's.
constexpr int StatisticsCollapsedHeight = 39;
// Height of the opened filter panel; SetFilterCaptionColor also passes it to FilterCaptionColor
// while the panel is open.
constexpr int StatisticsOpenHeight = 124;
// One format for the count cells and the footer sum, with its own section for negative values.
const QString CountFormat = QStringLiteral(",0;-,0");
// The only index name SetTableSort passes to tabStatistics; every call adds and selects an index
// under this same name.
const QString TableIndex = QStringLiteral("idxTable");

// Null when there is no main window; every TBusyScope in this window takes this as its first
// argument.
QWidget* MainForm()
{
    return VeloraMainWindow ? VeloraMainWindow->MainWidget() : nullptr;
}

} // namespace

TfrmVeloraStatistics::TfrmVeloraStatistics(QWidget* AOwner)
    : TTesTDIChildForm(AOwner)
{
    setObjectName(QStringLiteral("frmVeloraStatistics"));
    setWindowTitle(QStringLiteral("Statistics"));

    tabStatistics = Named(new TDataSet(this), QStringLiteral("tabStatistics"));
    // The table view shows tabStatistics through this model, so the rows it shows are those of the
    // last load.
    dsStatistics = Named(new TDataSetModel(tabStatistics, this), QStringLiteral("dsStatistics"));
    FStatusTree = Named(new TStatusTree(DMVelora, this), QStringLiteral("StatusTree"));
    tmrFormShow = Named(new QTimer(this), QStringLiteral("tmrFormShow"));
    tmrFormShow->setSingleShot(true);
    // Single-shot with a one-millisecond interval: FormShow starts it so that the first load runs
    // from the event loop once the show has been handled, not inside it.
    tmrFormShow->setInterval(1);
    connect(tmrFormShow, &QTimer::timeout, this, Guarded(this, &TfrmVeloraStatistics::tmrFormShowTimer));

    // Actions and controls must exist before InitControls and the settings loading, which set
    // checked states and combo indices on them.
    CreateActions();
    CreateControls();

    // FormCreate
    QFont font = UiFont();
    font.setPointSize(8);
    setFont(font);
    InitFields();
    InitControls();
    // Runs after InitControls, so saved sort, page size and diagram replace the defaults set
    // there.
    LoadSaveLayoutSettings(1);
    LoadSaveGridLayouts(1);
    SyncDiagramButtons();
    BindRibbonActions();
}

TfrmVeloraStatistics::~TfrmVeloraStatistics()
{
    // FormDestroy: the options and the table's layout outlive the window.
    LoadSaveLayoutSettings(0);
    LoadSaveGridLayouts(0);
}

// ---- Controls ------------------------------------------------------------------

void TfrmVeloraStatistics::CreateActions()
{
    // Each action gets its caption as tooltip and is added to the window, which is what
    // BindRibbonActions later hands to the main window.
    auto action = [this](const char* AName, const char* ACaption) {
        auto* result = Named(new QAction(QString::fromLatin1(ACaption), this), QString::fromLatin1(AName));
        result->setToolTip(result->text());
        addAction(result);
        return result;
    };
    acnViewBar = action("acnViewBar", "Bar Diagram");
    acnViewColumn = action("acnViewColumn", "Column Diagram");
    acnViewLine = action("acnViewLine", "Line Diagram");
    acnViewPie = action("acnViewPie", "Pie Diagram");
    // A QActionGroup is exclusive by default, so checking one diagram action unchecks the other
    // three.
    auto* diagrams = new QActionGroup(this);
    const std::pair<QAction*, TStatisticsDiagram> kinds[]
        = { { acnViewBar, sdBar }, { acnViewColumn, sdColumn }, { acnViewLine, sdLine }, { acnViewPie, sdPie } };
    for (const auto& [diagram, kind] : kinds) {
        diagram->setCheckable(true);
        diagrams->addAction(diagram);
        // The structured binding is copied into a named capture because C++17 lambdas cannot
        // capture structured bindings directly.
        connect(diagram, &QAction::triggered, this, Guarded([this, kind = kind] { acnViewExecute(kind); }));
    }
    acnAdvancedFilter = action("acnAdvancedFilter", "Advanced Filter");
    acnAdvancedFilter->setCheckable(true);
    acnClearFilter = action("acnClearFilter", "Clear Filter");
    acnPrintPreview = action("acnPrintPreview", "Print Preview");
    connect(
        acnAdvancedFilter, &QAction::triggered, this, Guarded(this, &TfrmVeloraStatistics::acnAdvancedFilterExecute));
    connect(acnClearFilter, &QAction::triggered, this, Guarded(this, &TfrmVeloraStatistics::acnClearFilterExecute));
    connect(acnPrintPreview, &QAction::triggered, this, Guarded(this, &TfrmVeloraStatistics::acnPrintPreviewExecute));
}

void TfrmVeloraStatistics::CreateControls()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    TFilterPanelOptions options;
    options.SearchFields = StatisticsSearchFieldCaptions();
    options.SearchPlaceholder = QString::fromLatin1(StatisticsSearchPlaceholder);
    options.DateItems
        = { QStringLiteral("Date of Issue"), QStringLiteral("Date of Expiry"), QStringLiteral("Postmark Date"),
              QStringLiteral("Purchase Date"), QStringLiteral("Items Added"), QStringLiteral("Items Last Edit") };
    options.PageWindow = false;
    options.CollapsedHeight = StatisticsCollapsedHeight;
    options.OpenHeight = StatisticsOpenHeight;
    options.MarkReader = lmrStatistics;
    panFilter = Named(new TFilterPanel(options, this), QStringLiteral("panFilter"));
    // Shortcuts to widgets the panel owns; they live as long as panFilter.
    labFilterCaption = panFilter->labFilterCaption;
    dbeFilterString = panFilter->dbeFilterString;
    column->addWidget(panFilter);
    connect(panFilter, &TFilterPanel::SearchRequested, this, Guarded(this, &TfrmVeloraStatistics::btnSearchClick));
    connect(panFilter, &TFilterPanel::SearchClearRequested, this,
        Guarded(this, &TfrmVeloraStatistics::btnSearchClearClick));
    connect(panFilter, &TFilterPanel::ToggleRequested, this,
        Guarded(this, &TfrmVeloraStatistics::acnAdvancedFilterExecute));
    // Only keeps the text; no reload happens here, that waits for SearchRequested.
    connect(dbeFilterString, &QLineEdit::editingFinished, this, [this] { FFilterString = panFilter->SearchText(); });

    pcStatistics = Named(new QTabWidget(this), QStringLiteral("pcStatistics"));
    column->addWidget(pcStatistics, 1);
    tsDiagram = Named(new QWidget(pcStatistics), QStringLiteral("tsDiagram"));
    auto* diagramLayout = new QVBoxLayout(tsDiagram);
    diagramLayout->setContentsMargins(0, 0, 0, 0);
    tvStatisticsChart = new TStatisticsChart(tsDiagram);
    diagramLayout->addWidget(tvStatisticsChart);
    pcStatistics->addTab(tsDiagram, QStringLiteral("Diagram"));

    tsTableView = Named(new QWidget(pcStatistics), QStringLiteral("tsTableView"));
    auto* tableLayout = new QVBoxLayout(tsTableView);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tvStatisticsTable = Named(new TGridTableView(tsTableView), QStringLiteral("tvStatisticsTable"));
    tableLayout->addWidget(tvStatisticsTable);
    pcStatistics->addTab(tsTableView, QStringLiteral("Table View"));
    tvStatisticsTable->setModel(dsStatistics);
    TGridColumn value;
    value.FieldName = QStringLiteral("NAME");
    value.Caption = QStringLiteral("Value");
    value.Width = 200;
    value.ReadOnly = true;
    TGridColumn count;
    count.FieldName = QStringLiteral("REC_COUNT");
    count.Caption = QStringLiteral("Count");
    count.ReadOnly = true;
    count.EditorKind = TGridEditorKind::Integer;
    count.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    count.DisplayFormat = CountFormat;
    // The footer shows the sum of REC_COUNT over all rows; TablePaginator reads this text for the
    // printed total.
    count.FooterKind = TGridFooterKind::Sum;
    count.FooterFormat = CountFormat;
    tvStatisticsTable->AddColumn(value);
    tvStatisticsTable->AddColumn(count);
    tvStatisticsTable->SetFooterVisible(true);
    tvStatisticsTable->SetShowGridLines(false);
    tvStatisticsTable->SetIncSearchEnabled(true);
    tvStatisticsTable->SetMarkSortColumns(true);
    tvStatisticsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvStatisticsTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvStatisticsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Every header sort change goes through SetTableSort, which drops anything but the two known
    // columns.
    connect(tvStatisticsTable, &TGridTableView::SortChanged, this,
        Guarded([this](const QStringList& AFields, const QStringList& ADesc) { SetTableSort(AFields, ADesc); }));

    pnlNavBar = CreateNavigationPanel();
}

QWidget* TfrmVeloraStatistics::CreateNavigationPanel()
{
    // Lives hidden in this window until the main window moves it into its navigation pane.
    auto* panel = Named(new QWidget(this), QStringLiteral("pnlNavBar"));
    panel->hide();
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->addWidget(Named(new QLabel(QStringLiteral("Statistics"), panel), QStringLiteral("labNavBarHeader")), 1);
    imgbtnNavBar = Named(new TNavigationPin(panel), QStringLiteral("imgbtnNavBar"));
    header->addWidget(imgbtnNavBar);
    rows->addLayout(header);

    auto* splitter = Named(new QSplitter(Qt::Vertical, panel), QStringLiteral("spStatistics"));
    gbViewByStatus = Named(new QGroupBox(QStringLiteral("Status"), splitter), QStringLiteral("gbViewByStatus"));
    auto* statusRows = new QVBoxLayout(gbViewByStatus);
    tlViewByStatus = Named(new QTreeView(gbViewByStatus), QStringLiteral("tlViewByStatus"));
    tlViewByStatus->setHeaderHidden(true);
    // The tree shows the status tree's model; expandAll after each reset keeps every status
    // visible.
    tlViewByStatus->setModel(FStatusTree->Model());
    statusRows->addWidget(tlViewByStatus);
    connect(FStatusTree->Model(), &QAbstractItemModel::modelReset, tlViewByStatus, &QTreeView::expandAll);
    // The busy scope ends before the caption is set and focus is moved, so the wait state is
    // cleared first.
    connect(FStatusTree, &TStatusTree::ReloadRequested, this, Guarded([this] {
        {
            TBusyScope busy(MainForm(), this);
            SetDataSetGroupCounts();
        }
        SetFilterCaption();
        if (tlViewByStatus->isVisible() && tlViewByStatus->isEnabled())
            tlViewByStatus->setFocus();
    }));
    // A change in the tree only updates the caption; the counts reload only on ReloadRequested.
    connect(FStatusTree, &TStatusTree::TreeChanged, this, [this] { RunGuarded([this] { SetFilterCaption(); }); });
    splitter->addWidget(gbViewByStatus);

    auto* lower = new QWidget(splitter);
    auto* lowerRows = new QVBoxLayout(lower);
    lowerRows->setContentsMargins(0, 0, 0, 0);
    gbViewBy = Named(new QGroupBox(QStringLiteral("View by"), lower), QStringLiteral("gbViewBy"));
    auto* viewByRows = new QVBoxLayout(gbViewBy);
    cbViewBy = Named(new QComboBox(gbViewBy), QStringLiteral("cbViewBy"));
    cbViewBy->addItems(StatisticsGroupingCaptions());
    // Lets the whole list of groupings open without scrolling.
    cbViewBy->setMaxVisibleItems(StatisticsGroupingCount);
    viewByRows->addWidget(cbViewBy);
    lowerRows->addWidget(gbViewBy);
    // activated fires only on a user choice, not on setCurrentIndex, so InitControls can pick the
    // default grouping without starting a load.
    connect(cbViewBy, &QComboBox::activated, this, Guarded([this](int) { cbViewByPropertiesEditValueChanged(); }));

    gbViewParameters
        = Named(new QGroupBox(QStringLiteral("View Parameters"), lower), QStringLiteral("gbViewParameters"));
    auto* form = new QFormLayout(gbViewParameters);
    // The pane is narrow: each choice under its caption, at the width of its texts.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    parSortBy = Named(new QComboBox(gbViewParameters), QStringLiteral("parSortBy"));
    parSortBy->addItems({ QStringLiteral("by Name"), QStringLiteral("by Count") });
    parItemsPerPage = Named(new QComboBox(gbViewParameters), QStringLiteral("parItemsPerPage"));
    parItemsPerPage->addItems(StatisticsItemsPerPageCaptions());
    form->addRow(QStringLiteral("Sort By:"), parSortBy);
    form->addRow(QStringLiteral("Max Items per Page:"), parItemsPerPage);
    lowerRows->addWidget(gbViewParameters);
    lowerRows->addStretch(1);
    // currentIndexChanged also fires on setCurrentIndex, which is why InitControls blocks these
    // signals; the handlers themselves skip moving focus until FFormShow is set.
    connect(parSortBy, &QComboBox::currentIndexChanged, this, Guarded([this](int) { parSortByPropertiesChange(); }));
    connect(parItemsPerPage, &QComboBox::currentIndexChanged, this,
        Guarded([this](int) { parItemsPerPagePropertiesChange(); }));
    splitter->addWidget(lower);
    rows->addWidget(splitter, 1);
    return panel;
}

void TfrmVeloraStatistics::BindRibbonActions()
{
    QWidget* main = MainForm();
    // Without a main window the ribbon has nothing to bind to; the window's own actions still
    // work.
    if (!main)
        return;
    // The main window's Statistics tab carries stand-ins by these names; each follows
    // the window's own action and runs it.
    BindStandInActions(main,
        {
            { "acnStatisticsBar", acnViewBar },
            { "acnStatisticsColumn", acnViewColumn },
            { "acnStatisticsLine", acnViewLine },
            { "acnStatisticsPie", acnViewPie },
            { "acnStatisticsAdvancedFilter", acnAdvancedFilter },
            { "acnStatisticsClearFilter", acnClearFilter },
            { "acnStatisticsPrintPreview", acnPrintPreview },
        });
}

void TfrmVeloraStatistics::InitFields()
{
    FQuickFilterActive = FMainFilterActive = false;
    FFilterString.clear();
    FFormShow = false;
    FDatabaseName.clear();
}

void TfrmVeloraStatistics::InitControls()
{
    // labTemp is given a text but stays hidden.
    panFilter->labTemp->setText(QStringLiteral("."));
    panFilter->labTemp->hide();
    dbeFilterString->clear();
    panFilter->SetOpen(false);
    panFilter->dbeFilterParIssuedYearFrom->clear();
    panFilter->dbeFilterParIssuedYearTo->clear();
    labFilterCaption->setText(QStringLiteral("(Filter Active)"));
    labFilterCaption->hide();
    {
        // Blocked so the defaults below do not run the change handlers; the chart's page size is
        // therefore set by hand right after.
        const QSignalBlocker sortBlocker(parSortBy);
        const QSignalBlocker itemsBlocker(parItemsPerPage);
        parSortBy->setCurrentIndex(0);
        parItemsPerPage->setCurrentIndex(2);
    }
    tvStatisticsChart->SetCategoriesPerPage(StatisticsItemsPerPage(2));
    // No load follows: cbViewBy reloads only on activated, and the first load comes from
    // tmrFormShow.
    cbViewBy->setCurrentIndex(sgCountry);
    acnViewBar->setChecked(true);
    tvStatisticsChart->SetDiagram(sdBar);
    pcStatistics->setCurrentWidget(tsDiagram);
    const int dpi = logicalDpiY();
    gbViewByStatus->setFixedHeight(dpi == 120 ? 224 : 215);
    // As high as the list box in it needs, whatever the font.
    gbViewBy->setSizePolicy(gbViewBy->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    panFilter->InitQuickFilter();
    // Called for its side effect: FMainFilterActive follows the freshly reset panel.
    IsQuickFilterEmpty();
}

// ---- Life cycle ----------------------------------------------------------------

void TfrmVeloraStatistics::FormShow()
{
    if (VeloraMainWindow) {
        VeloraMainWindow->SetStatusBarText(0, QString());
        VeloraMainWindow->SetStatusBarText(1, QString());
    }
    // The status bar fields are cleared at once; the load is left to the timer.
    tmrFormShow->start();
}

void TfrmVeloraStatistics::tmrFormShowTimer()
{
    tmrFormShow->stop();
    // FFormShow becomes true when the scope ends, even if ReloadAll throws, so activation reloads
    // and focus moves start after the first load attempt whatever its outcome.
    struct TShown
    {
        bool& Flag;
        ~TShown() { Flag = true; }
    } shown { FFormShow };
    ReloadAll();
}

void TfrmVeloraStatistics::ReloadAll()
{
    // The status tree's counts and the grouped ones are one wait for the user.
    const TForegroundWork foreground;
    TBusyScope busy(MainForm(), this);
    // The status tree reloads first, because BuildMainFilter reads its checked rows.
    SetViewByStatusGrid(true);
    // Gets a null connection when there is no data module.
    panFilter->SetStatusFilter(DMVelora ? DMVelora->ADConnection1 : nullptr);
    SetDataSetGroupCounts();
}

void TfrmVeloraStatistics::FormActivate(bool AForceRefresh)
{
    // Nothing happens before the first delayed load has run.
    if (!FFormShow)
        return;
    const bool connected = DMVelora && DMVelora->ADConnection1->Connected();
    const QString open = DMVelora ? DMVelora->FDatabaseName : QString();
    // Reloads when the table is closed while the database is connected, when the open database
    // differs from the one of the last successful load, or on request. FDatabaseName is cleared in
    // InitFields and set only after a load that worked, so after a failed load the next activation
    // with another database open tries again.
    if ((!tabStatistics->Active() && connected) || FDatabaseName != open || AForceRefresh)
        ReloadAll();
    panFilter->SetStatusFilter(DMVelora ? DMVelora->ADConnection1 : nullptr);
    if (VeloraMainWindow) {
        VeloraMainWindow->SetStatusBarText(0, QString());
        VeloraMainWindow->SetStatusBarText(1, QString());
    }
}

bool TfrmVeloraStatistics::SetViewByStatusGrid(bool ALocate)
{
    return FStatusTree->SetViewByStatusGrid(ALocate);
}

void TfrmVeloraStatistics::StatusListChanged()
{
    // Before the first show, or while no counts are loaded, the next load will read the new list
    // anyway.
    if (!FFormShow || !tabStatistics->Active())
        return;
    // A checked status that is gone changes which records count.
    const QString before = FStatusTree->StatusClause();
    const bool kept = FStatusTree->SetViewByStatusGrid(true);
    panFilter->SetStatusFilter(DMVelora ? DMVelora->ADConnection1 : nullptr);
    // Reloads only if the tree could not keep its checks or the resulting status clause changed; a
    // list change that leaves the clause alike costs no query.
    if (!kept || FStatusTree->StatusClause() != before) {
        TBusyScope busy(MainForm(), this);
        SetDataSetGroupCounts();
    }
    SetFilterCaption();
}

// ---- The counts ----------------------------------------------------------------

QString TfrmVeloraStatistics::BuildMainFilter()
{
    TCollectionFilterState state;
    // The checked statuses and the panel's fields together make one filter state for
    // BuildStatisticsFilter.
    state.CheckedStatusIds = CollectCheckedStatusIds(FStatusTree->tabViewByStatusList);
    panFilter->CollectState(state);
    const QString where = BuildStatisticsFilter(state);
    // Also refreshes FMainFilterActive, which SetFilterCaptionColor reads after the load.
    IsQuickFilterEmpty();
    return where;
}

void TfrmVeloraStatistics::SetDataSetGroupCounts()
{
    // Without a connection the counts are left as they are.
    if (!DMVelora || !DMVelora->ADConnection1->Connected())
        return;
    if (FLoading) {
        // The latest request wins: it runs as soon as the running load has ended.
        FReloadPending = true;
        return;
    }
    // Clears FLoading on every way out of this method, exceptions included.
    struct TLoading
    {
        bool& Flag;
        ~TLoading() { Flag = false; }
    } loading { FLoading };
    FLoading = true;
    // The counts go first: background statements (other lists' counts, a check of the
    // marks asked for below) wait until they are in.
    const TForegroundWork foreground;
    // Each pass reads the grouping and the filter anew, so a pending request always runs with the
    // latest choices; it stops once no request is pending or the connection is gone.
    do {
        FReloadPending = false;
        ++FLoadCount;
        FLastError.clear();
        // The data set is closed before its connection and SQL change, and stays closed if the
        // open below fails.
        tabStatistics->Close();
        tabStatistics->SetConnection(DMVelora->ADConnection1);
        const int grouping = cbViewBy->currentIndex();
        const QString where = BuildMainFilter();
        // Only the keywords over the whole collection read the records for nothing but
        // leaving out links without their record.
        const bool whole = grouping == sgKeywords && where.trimmed().isEmpty()
            && TVeloraMarkCheck::Checked(DMVelora->ADConnection1, TVeloraMark::KeyLinks);
        // The country names in step hold for every record, so for any filter.
        const bool inStep
            = grouping == sgCountry && TVeloraMarkCheck::Checked(DMVelora->ADConnection1, TVeloraMark::CountryNames);
        // Whether the database's own held-values index is active; the grouping SQL takes it as a
        // flag.
        const bool held = VeloraOwnIndexActive(DMVelora->ADConnection1, VeloraHeldValuesIndex);
        tabStatistics->SetSQL(StatisticsGroupingSql(grouping, where, whole, inStep, held));
        TBusyScope busy(MainForm(), this);
        TfrmVeloraDlgLoading* dialog = busy.Dialog();
        // The dialog may be missing; if shown, the user can stop the load.
        if (dialog)
            dialog->SetStoppable(true);
        bool ok = false;
        bool stopped = false;
        {
            TDataSetOpenThread thread(tabStatistics);
            thread.Wait(dialog);
            stopped = thread.Stopped();
            // ok is what Adopt returns; an error text is kept only when the load failed without
            // the user stopping it.
            ok = thread.Adopt();
            if (!ok && !stopped)
                FLastError = thread.FErrorMessage;
        }
        // Set only on success, which FormActivate compares against to decide on a reload.
        if (ok)
            FDatabaseName = DMVelora->FDatabaseName;
        // Runs after a failure or a stop too; with tabStatistics inactive the chart then gets an
        // empty list.
        ShowCounts();
        SetFilterCaptionColor();
        // A stop is the user's own choice: the counts stay empty until the next load.
        if (!FLastError.isEmpty() && !FReloadPending)
            TMessageService::Error(FLastError, this);
    } while (FReloadPending && DMVelora && DMVelora->ADConnection1->Connected());
}

void TfrmVeloraStatistics::ShowCounts()
{
    QVector<TStatisticsItem> items;
    if (tabStatistics->Active()) {
        // Field positions are looked up once and rows are read by row number, not by moving the
        // cursor.
        const int id = tabStatistics->FieldByName(QStringLiteral("ID"))->Index();
        const int name = tabStatistics->FieldByName(QStringLiteral("NAME"))->Index();
        const int count = tabStatistics->FieldByName(QStringLiteral("REC_COUNT"))->Index();
        items.reserve(tabStatistics->RecordCount());
        for (int row = 0; row < tabStatistics->RecordCount(); ++row)
            items.append({ tabStatistics->RowValue(row, id).toString(), tabStatistics->RowValue(row, name).toString(),
                tabStatistics->RowValue(row, count).toLongLong() });
        // Puts the table's current sort back as an index on the freshly opened data.
        SetTableSort(tvStatisticsTable->SortFields(), tvStatisticsTable->SortDescFields());
        tabStatistics->First();
    }
    // The chart sorts on its own, by name or, at index 1, by count, whatever the table's sort.
    tvStatisticsChart->SetItems(SortStatisticsItems(items, parSortBy->currentIndex() == 1));
    // Selects the first row when there is one.
    if (dsStatistics->rowCount() > 0)
        tvStatisticsTable->setCurrentIndex(dsStatistics->index(0, 0));
}

void TfrmVeloraStatistics::SetTableSort(const QStringList& AFields, const QStringList& ADescFields)
{
    QStringList fields;
    QStringList descending;
    // Keeps only NAME and REC_COUNT, in their given order, with their descending marks. Example:
    // AFields {REC_COUNT, X} and ADescFields {REC_COUNT} give fields {REC_COUNT}, descending
    // {REC_COUNT}, ascending {}.
    for (const QString& field : AFields)
        if (field == QLatin1String("NAME") || field == QLatin1String("REC_COUNT")) {
            fields << field;
            if (ADescFields.contains(field))
                descending << field;
        }
    // No usable field: NAME ascending.
    if (fields.isEmpty())
        fields << QStringLiteral("NAME");
    QStringList ascending;
    for (const QString& field : fields)
        if (!descending.contains(field))
            ascending << field;
    {
        // Blocked so that the new sort lists do not emit SortChanged and call this method again.
        const QSignalBlocker blocker(tvStatisticsTable);
        tvStatisticsTable->SetSortLists(fields, ascending, descending);
    }
    // The view's sort lists are set even with no data, so the next ShowCounts applies them.
    if (!tabStatistics->Active())
        return;
    // Example: fields {REC_COUNT, NAME} with REC_COUNT descending give the index fields
    // "REC_COUNT;NAME" and descending fields "REC_COUNT".
    tabStatistics->AddIndex(TableIndex, fields.join(QLatin1Char(';')), descending.join(QLatin1Char(';')));
    tabStatistics->SetIndexName(TableIndex);
}

// ---- Filter --------------------------------------------------------------------

bool TfrmVeloraStatistics::IsQuickFilterEmpty()
{
    const bool empty = panFilter->IsQuickFilterEmpty();
    // FMainFilterActive is true whenever the panel holds any quick-filter value.
    FMainFilterActive = !empty;
    return empty;
}

void TfrmVeloraStatistics::SetFilterCaption()
{
    // The caption rests on the checked statuses alone; no text and no further filter parts are
    // passed.
    const TFilterCaption caption = BuildFilterCaption(FStatusTree->CheckedRows(), QString(), {});
    labFilterCaption->setText(caption.Caption);
    labFilterCaption->setToolTip(caption.Caption);
    labFilterCaption->setVisible(caption.Visible);
    // FQuickFilterActive follows the caption's visibility, that is, whether statuses limit the
    // counts.
    FQuickFilterActive = caption.Visible;
    SetFilterCaptionColor();
}

void TfrmVeloraStatistics::SetFilterCaptionColor()
{
    // Red while another filter is active too: a value in the panel or an open panel.
    const int height = panFilter->IsOpen() ? StatisticsOpenHeight : FilterPanelCollapsedHeight;
    const QColor colour = FilterCaptionColor(FMainFilterActive, height, !FMainFilterActive);
    labFilterCaption->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

void TfrmVeloraStatistics::ClearQuickFilter()
{
    FFilterString.clear();
    panFilter->ClearQuickFilter();
    // Goes back to the first search field as well as emptying the texts.
    panFilter->dbeFilterFields->setCurrentIndex(0);
    IsQuickFilterEmpty();
}

void TfrmVeloraStatistics::ResetStatusChecks()
{
    FStatusTree->ResetStatusChecks();
}

void TfrmVeloraStatistics::acnAdvancedFilterExecute()
{
    // Also reached from the panel's ToggleRequested, so the checked action always follows the
    // panel's real state.
    panFilter->SetOpen(!panFilter->IsOpen());
    acnAdvancedFilter->setChecked(panFilter->IsOpen());
    SetFilterCaptionColor();
}

void TfrmVeloraStatistics::acnClearFilterExecute()
{
    // With no filter active nothing limits the counts, so only the panel is emptied and no reload
    // runs.
    if (!FMainFilterActive && !FQuickFilterActive) {
        ClearQuickFilter();
        return;
    }
    {
        // One busy scope covers the reset, the clearing and the reload; the caption is set after
        // it ends.
        TBusyScope busy(MainForm(), this);
        ResetStatusChecks();
        ClearQuickFilter();
        SetDataSetGroupCounts();
    }
    SetFilterCaption();
}

void TfrmVeloraStatistics::btnSearchClick()
{
    // The text at the moment of the click becomes FFilterString, even if editing did not finish.
    FFilterString = panFilter->SearchText();
    TBusyScope busy(MainForm(), this);
    SetDataSetGroupCounts();
}

void TfrmVeloraStatistics::btnSearchClearClick()
{
    ClearQuickFilter();
    TBusyScope busy(MainForm(), this);
    SetDataSetGroupCounts();
}

void TfrmVeloraStatistics::cbViewByPropertiesEditValueChanged()
{
    TBusyScope busy(MainForm(), this);
    // A new grouping means a new query.
    SetDataSetGroupCounts();
}

// ---- Chart options ---------------------------------------------------------------

void TfrmVeloraStatistics::acnViewExecute(TStatisticsDiagram ADiagram)
{
    tvStatisticsChart->SetDiagram(ADiagram);
    // Keeps the checked actions right when the diagram changes from somewhere other than the
    // group, as from the saved settings.
    SyncDiagramButtons();
}

void TfrmVeloraStatistics::SyncDiagramButtons()
{
    const TStatisticsDiagram diagram = tvStatisticsChart->Diagram();
    acnViewBar->setChecked(diagram == sdBar);
    acnViewColumn->setChecked(diagram == sdColumn);
    acnViewLine->setChecked(diagram == sdLine);
    acnViewPie->setChecked(diagram == sdPie);
}

void TfrmVeloraStatistics::parItemsPerPagePropertiesChange()
{
    // Changes only the chart's paging; the counts are not reloaded.
    tvStatisticsChart->SetCategoriesPerPage(StatisticsItemsPerPage(parItemsPerPage->currentIndex()));
    // Focus moves on only once the window is shown, not while settings are being applied.
    if (FFormShow)
        focusNextChild();
}

void TfrmVeloraStatistics::parSortByPropertiesChange()
{
    // Re-sorts the items the chart already has; no query runs.
    if (tabStatistics->Active())
        tvStatisticsChart->SetItems(SortStatisticsItems(tvStatisticsChart->Items(), parSortBy->currentIndex() == 1));
    if (FFormShow)
        focusNextChild();
}

// ---- Print preview ---------------------------------------------------------------

void TfrmVeloraStatistics::acnPrintPreviewExecute()
{
    // The page the user looks at is what prints: the table, or a picture of the chart.
    if (pcStatistics->currentWidget() == tsTableView) {
        PreviewGridPages(TablePaginator(), this, QStringLiteral("Print Preview"));
        return;
    }
    // The chart prints landscape at high resolution, while the table prints portrait.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(TGridPaginator::DefaultPageLayout(QPageLayout::Landscape));
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgStatisticsPrintPreview"));
    dialog.setWindowTitle(QStringLiteral("Print Preview"));
    // The chart paints into the printable area with its origin moved to the top left, since the
    // painter's coordinates start there.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter* APrinter) {
        QPainter painter(APrinter);
        tvStatisticsChart->PaintInto(painter,
            QRectF(APrinter->pageRect(QPrinter::DevicePixel))
                .translated(-APrinter->pageRect(QPrinter::DevicePixel).topLeft()));
    });
    dialog.exec();
}

TGridPaginator TfrmVeloraStatistics::TablePaginator() const
{
    TGridExportTable table = GridExportTableOf(*tvStatisticsTable);
    // On paper the columns need their captions, and the footer's sum a word to say what it is.
    table.PrintHeader = true;
    // One footer cell per export column; only the count column gets the view's footer text, the
    // sum.
    for (const TGridExportColumn& column : std::as_const(table.Columns))
        table.Footer << (column.FieldName == QLatin1String("REC_COUNT")
                ? tvStatisticsTable->FooterText(column.FieldName)
                : QString());
    // Example: columns NAME and REC_COUNT give the footer {"", sum}, which becomes {"Total", sum};
    // with REC_COUNT first no label is set.
    if (!table.Footer.isEmpty() && table.Footer.first().isEmpty())
        table.Footer.first() = QStringLiteral("Total");
    return TGridPaginator(table, TGridPaginator::DefaultPageLayout(QPageLayout::Portrait));
}

// ---- Settings --------------------------------------------------------------------

TStatisticsSettings TfrmVeloraStatistics::CurrentSettings() const
{
    TStatisticsSettings settings;
    // Sort and page size are stored as combo indices, the diagram as its kind.
    settings.Sort = parSortBy->currentIndex();
    settings.Items = parItemsPerPage->currentIndex();
    settings.View = tvStatisticsChart->Diagram();
    return settings;
}

void TfrmVeloraStatistics::LoadSaveLayoutSettings(int AAction)
{
    if (!Settings)
        return;
    // 1 reads the options, 0 writes them, any other value does nothing.
    if (AAction == 1) {
        const TStatisticsSettings settings = ReadStatisticsSettings(Settings->IniGeneralUserSettings);
        parSortBy->setCurrentIndex(settings.Sort);
        parItemsPerPage->setCurrentIndex(settings.Items);
        // Set directly because currentIndexChanged does not fire when the saved index equals the
        // current one.
        tvStatisticsChart->SetCategoriesPerPage(StatisticsItemsPerPage(settings.Items));
        tvStatisticsChart->SetDiagram(TStatisticsDiagram(settings.View));
        SyncDiagramButtons();
        return;
    }
    if (AAction != 0)
        return;
    // A user folder that cannot take the file costs the options of this run, nothing more.
    try {
        // Only EIniError is caught; other exceptions leave the destructor.
        WriteStatisticsSettings(Settings->IniGeneralUserSettings, CurrentSettings());
    } catch (const EIniError&) { }
}

void TfrmVeloraStatistics::LoadSaveGridLayouts(int AAction)
{
    // The same action code goes on to the grid layout helper.
    LoadSaveGridLayout(*tvStatisticsTable, GridLayoutSection(), AAction);
}
