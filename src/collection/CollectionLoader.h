#pragma once

#include "collection/CollectionFilterState.h"
#include "collection/CollectionPaging.h"
#include "platform/db/DataSet.h"

#include <QObject>
#include <QString>

#include <optional>

class QTimer;
class QWidget;
class TDMVelora;
class TfrmVeloraDlgLoading;

// What the loader needs from the window that shows the page: the current filter state,
// the places where the counts are shown, and the hooks around a load. The window
// implements it; tests implement it over a plain state.
class ICollectionLoaderHost
{
public:
    virtual ~ICollectionLoaderHost() = default;

    // The filter state as the window's controls stand now.
    virtual TCollectionFilterState CollectFilterState() = 0;
    // Panels 0 and 1 of the main window's status bar.
    virtual void SetStatusBarTexts(const QString& APanel0, const QString& APanel1) = 0;
    // The page window's count label; AVisible unset keeps its visibility.
    virtual void SetItemsCountCaption(const QString& AText, std::optional<bool> AVisible) = 0;
    // The page window's two spin edits.
    virtual void ShowPageWindow(TPageWindow AWindow) = 0;
    // Selected records of the active view; -1 when no view shows the page.
    virtual int SelectedRecordCount() { return 0; }

    // Around a load: the grid in update mode and its event handlers detached.
    virtual void BeginPageLoad() { }
    virtual void EndPageLoad() { }
    // The view-by list rebuilt keeping its checks; false when none of them is left.
    virtual bool SetDataSetFilteredBy(bool ALocate) { return true; }
    virtual void SetFilterCaption() { }
    virtual void SetFilterCaptionColor() { }
    // A failed load; the default shows the message as an error box.
    virtual void ShowLoadError(const QString& AMessage);
    // A line for the debug page (only while Settings says the program is debugged).
    virtual void DebugLine(const QString& ALine) { }
    // The two windows whose controls a deferred page load disables, and the grid that
    // gets the focus after it.
    virtual QWidget* BusyMainForm() { return nullptr; }
    virtual QWidget* BusyForm() { return nullptr; }
    virtual void FocusGrid() { }
};

// The data side of the Collection window's page: finds how many records match the
// filter, places the page window, opens the page on a worker while the loading box keeps
// turning, sorts it locally and writes the record counts. The window drives it; it holds
// no widget.
//
// Ownership: a QObject owned by the window. The datasets, the data module and the host
// are not owned and must outlive it; it attaches AfterOpen, BeforeClose and
// AfterApplyUpdates of tabCollectionList. Threading: user-interface thread; only the
// fetches of a load run on a worker (TDataSetOpenThread), on ADConnection1.
class TCollectionLoader : public QObject
{
    Q_OBJECT
public:
    TCollectionLoader(TDMVelora* ADMVelora, TDataSet* AtabCollectionList, TDataSet* AtabTemp,
        ICollectionLoaderHost* AHost, QObject* AParent = nullptr);
    ~TCollectionLoader() override;

    // Reloads the page. With ARecount the record count is found again (the stored total
    // when nothing filters, else a COUNT); without it a known count other than -1 becomes
    // the count, and -1 keeps it. Does nothing without a connection. A failure shows the
    // engine's message and leaves an empty page with zero counts. Callers wrap it in a
    // busy scope, whose loading box the waits animate.
    void SetDataSetMain(bool ARecount, qint64 AKnownCount);
    // Writes the record counts to the status bar and the page window's label.
    void SetNumberOfRecordsCaption(bool AVisible);
    // After record edits: rebuilds the view-by list keeping its checks and reloads the page
    // when none of them is left; then the filter caption. Wraps itself in a busy scope.
    void RefrestDataSetFilteredBy(bool ALocate);

    // The page buttons; the load itself waits for tmrPaging.
    void btnItemsNextClick();
    void btnItemsPriorClick();
    void tmrPagingTimer();

    void tabCollectionListAfterOpen(TDataSet& ADataSet);
    void tabCollectionListBeforeClose(TDataSet& ADataSet);
    void tabCollectionListAfterApplyUpdates(TDataSet& ADataSet);

    // The page window as the spin edits hold it (typed values are taken as they are and
    // repaired at the next load).
    TPageWindow PageWindow() const { return FPageWindow; }
    void SetPageWindow(TPageWindow AWindow) { FPageWindow = AWindow; }

    // The texts of the last load, handed to the report and export windows.
    const QString& MainFilter() const { return FMainFilter; }
    const QString& MainOrderBy() const { return FMainOrderBy; }
    // The page statement of the last load (the debug page shows it).
    const QString& MainSQL() const { return FMainSQL; }

    qint64 FRecCount = 0;
    qint64 FRecCountView = 0;
    bool FInProgress = false;
    QString FDatabaseName;
    // Set by the web import while it inserts many records: no count update per insert.
    bool FMultiInsert = false;
    // State of tabCollectionList at its last post, recorded by the window's before-post handler.
    TDataSetState FDataSetState = dsInactive;

    QTimer* tmrPaging;

private:
    // Finds the count; false (with AError) when the engine refused.
    bool FindRecCount(const QString& AWhere, bool ARecount, qint64 AKnownCount, QString& AError);
    // Places the page window and opens the page; false (with AError) when the engine refused.
    bool OpenPage(const TCollectionFilterState& AState, const QString& AWhere, QString& AError);
    void RestartPaging(TPageWindow AOld);
    TfrmVeloraDlgLoading* LoadingDialog() const;

    TDMVelora* FDMVelora;
    TDataSet* tabCollectionList;
    TDataSet* tabTemp;
    ICollectionLoaderHost* FHost;
    TPageWindow FPageWindow;
    QString FMainFilter;
    QString FMainOrderBy;
    QString FMainSQL;
};
