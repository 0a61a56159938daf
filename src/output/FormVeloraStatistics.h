#pragma once

#include "framework/TesTDI.h"
#include "output/StatisticsGroupings.h"
#include "platform/ui/GridPrint.h"

#include <QString>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTimer;
class QTreeView;
class TDataSet;
class TDataSetModel;
class TFilterPanel;
class TNavigationPin;
class TGridTableView;
class TStatisticsChart;
class TStatusTree;

// The Statistics window: the records of the open collection counted by one grouping field
// (status, country, series, ... 24 in all), shown as a chart and as a table with the sum
// of the counts. The navigation panel holds the shared status tree, the grouping field and
// the chart options; above the chart stands the shared filter panel. The grouped query
// runs on a worker (TDataSetOpenThread) under the loading box, whose Stop ends the wait.
//
// Ownership: made once by the main window's tab host and kept until the program ends; owns
// its datasets, status tree, panel and chart. The main data module and Settings are the
// globals and must outlive it. User-interface thread only.
class TfrmVeloraStatistics : public TTesTDIChildForm, public ITesGroupWindow
{
    Q_OBJECT
public:
    explicit TfrmVeloraStatistics(QWidget* AOwner = nullptr);
    ~TfrmVeloraStatistics() override;

    void FormActivate(bool AForceRefresh) override;
    QWidget* NavigationPanel() const override { return pnlNavBar; }
    void StatusListChanged() override;
    void StatusTreeRebuilt() override { SetViewByStatusGrid(true); }
    // Rebuilds the status tree; false when checked statuses are all gone ("all" checked).
    bool SetViewByStatusGrid(bool ALocate);

    // Builds the grouped query of the chosen field under the filters and opens it on a
    // worker. A failure shows its message; a stop leaves the counts empty.
    void SetDataSetGroupCounts();
    QString BuildMainFilter();
    void SetFilterCaption();
    void SetFilterCaptionColor();
    void ClearQuickFilter();
    void ResetStatusChecks();
    void SyncDiagramButtons();
    void LoadSaveLayoutSettings(int AAction);
    void LoadSaveGridLayouts(int AAction);
    TStatisticsSettings CurrentSettings() const;

    void acnViewExecute(TStatisticsDiagram ADiagram);
    void acnAdvancedFilterExecute();
    void acnClearFilterExecute();
    void acnPrintPreviewExecute();
    // The table's pages as they print: captions atop each page, the counts, their total.
    TGridPaginator TablePaginator() const;
    void parItemsPerPagePropertiesChange();
    void parSortByPropertiesChange();
    void cbViewByPropertiesEditValueChanged();
    void btnSearchClick();
    void btnSearchClearClick();
    void tmrFormShowTimer();

    bool FormShown() const { return FFormShow; }
    bool Loading() const { return FLoading; }
    int LoadCount() const { return FLoadCount; }
    const QString& LastError() const { return FLastError; }
    // The database whose counts are shown.
    const QString& DatabaseName() const { return FDatabaseName; }

    TDataSet* tabStatistics;
    TDataSetModel* dsStatistics;
    TStatusTree* FStatusTree;

    QWidget* pnlNavBar;
    QGroupBox* gbViewByStatus;
    QTreeView* tlViewByStatus;
    QGroupBox* gbViewBy;
    QComboBox* cbViewBy;
    QGroupBox* gbViewParameters;
    TNavigationPin* imgbtnNavBar = nullptr;
    QComboBox* parSortBy;
    QComboBox* parItemsPerPage;

    TFilterPanel* panFilter;
    QLabel* labFilterCaption;
    QLineEdit* dbeFilterString;
    QTabWidget* pcStatistics;
    QWidget* tsDiagram;
    QWidget* tsTableView;
    TStatisticsChart* tvStatisticsChart;
    TGridTableView* tvStatisticsTable;

    QAction* acnViewBar;
    QAction* acnViewColumn;
    QAction* acnViewLine;
    QAction* acnViewPie;
    QAction* acnAdvancedFilter;
    QAction* acnClearFilter;
    QAction* acnPrintPreview;

    QTimer* tmrFormShow;

    // Texts of the window's grid layout sections.
    static QString GridLayoutSection() { return QStringLiteral("frmVeloraStatistics.tvStatisticsTable"); }

protected:
    void FormShow() override;

private:
    void CreateActions();
    void CreateControls();
    QWidget* CreateNavigationPanel();
    void BindRibbonActions();
    void InitFields();
    void InitControls();
    // The three steps of every full load, under one busy scope.
    void ReloadAll();
    void ShowCounts();
    void SetTableSort(const QStringList& AFields, const QStringList& ADescFields);
    bool IsQuickFilterEmpty();

    bool FQuickFilterActive = false;
    bool FMainFilterActive = false;
    QString FFilterString;
    bool FFormShow = false;
    QString FDatabaseName;
    // One load at a time: a request made while one waits is run once it has ended.
    bool FLoading = false;
    bool FReloadPending = false;
    int FLoadCount = 0;
    QString FLastError;
};
