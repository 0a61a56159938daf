#pragma once

#include "browse/CollectionFilterState.h"
#include "browse/CollectionPaging.h"
#include "platform/db/DataSet.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QTimer;
class QWidget;
class TDMVelora;
class TDataSetOpenThread;
class TFbConnection;
class TfrmVeloraDlgLoading;

// One request for the page and the navigation lists beside it. Loads wait for workers in
// an event loop, so timers and clicks can ask for another load while one runs; such a
// request is merged into the one already waiting and runs when the running load ends.
struct TLoadRequest
{
    // What happens to the record count, weakest first.
    enum TPage { lpNone, lpKeepCount, lpKnownCount, lpRecount };

    bool StatusTree = false; // rebuild the status tree, keeping its checks
    bool ViewBy = false; // rebuild the view-by list
    bool ViewByLocate = true; // ... keeping its checks (false once another field is shown)
    bool RecountIfChecksLost = false; // reload with a recount when none of its checks is left
    TPage Page = lpNone;
    qint64 KnownCount = -1; // the count with lpKnownCount
    bool FilterCaption = false; // write the filter caption afterwards
    bool GoFirst = false; // a page button: first row of the new page, focus on the grid

    static TLoadRequest PageOnly(bool ARecount, qint64 AKnownCount);
};

// The work of both requests, the newer one's known count where both bring one: the newer
// request wins, but nothing the older one still needs (a recount, a rebuilt list) is lost.
TLoadRequest MergeLoadRequests(const TLoadRequest& AOlder, const TLoadRequest& ANewer);

// The statement of a page: BuildPageSql of AWhere (the WHERE of AState) in the order
// APageOrderBy, limited by APagingText. A search over all fields in a file that keeps the
// search texts reads the page from its matches instead, unless the order is one an index
// walks and the walk's first records (one short read on AConnection) show that walking it
// until ARecordsNeeded records matched finds the page sooner (SearchPageFromMatches).
QString BuildLoadPageSql(TFbConnection* AConnection, const TCollectionFilterState& AState, const QString& AWhere,
    const QString& APagingText, const QString& APageOrderBy, qint64 ARecordsNeeded);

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
    // The status tree rebuilt keeping its checks.
    virtual bool SetViewByStatusGrid(bool ALocate) { return true; }
    // Whether the counts of both lists come after the page (a large collection): the
    // loader then shows the page first and calls the two below, which start the counts
    // and return; a check lost when they arrive asks for a reload on its own.
    virtual bool ListCountsLater() { return false; }
    virtual bool SetDataSetFilteredByLater(bool ALocate) { return SetDataSetFilteredBy(ALocate); }
    virtual void SetViewByStatusGridLater() { SetViewByStatusGrid(true); }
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
// One load at a time: a request made while a load runs (from a timer or a click handled
// inside its wait) waits, merged with any other waiting request, and runs when the running
// load ends. A running load that learns of a newer request after one of its waits drops
// what it fetched and shows nothing of it, so page, counts, page window and MainFilter
// always come from the same load. The loading box's Stop ends the running load at its
// current wait the same way, and drops the requests waiting behind it.
//
// Ownership: a QObject owned by the window. The datasets, the data module and the host
// are not owned and must outlive it; it observes tabCollectionList's events (open, close,
// post, applied updates) and owns none of them. Threading: user-interface thread; only the
// fetches of a load run on a worker (TDataSetOpenThread), on ADConnection1.
class TCollectionLoader : public QObject
{
    Q_OBJECT
public:
    TCollectionLoader(TDMVelora* ADMVelora, TDataSet* AtabCollectionList, TDataSet* AtabTemp,
        ICollectionLoaderHost* AHost, QObject* AParent = nullptr);
    ~TCollectionLoader() override;

    // Runs the request now, or after the running load (see the class comment). Every
    // load shows the loading box of a busy scope.
    void Load(const TLoadRequest& ARequest);
    // Whether a request waits for the running load to end.
    bool LoadPending() const { return FPending.has_value(); }

    // Reloads the page. With ARecount the record count is found again (the stored total
    // when nothing filters, else a COUNT); without it a known count other than -1 becomes
    // the count, and -1 keeps it. Does nothing without a connection. A failure shows the
    // engine's message and leaves an empty page with zero counts.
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

    // Whether the page holds every record that matches the filter: the count is known and
    // the page starts at the first record and has them all. Only then may a new order be
    // made locally.
    bool WholeResultLoaded() const;
    // Orders the page locally as the engine's ORDER BY for these lists orders the same
    // records (equal keys by ID, as the page statement ends), and takes that order as the
    // page's (MainOrderBy). Keys the page lacks are left out.
    void SortLoadedPage(const QStringList& ASortFields, const QStringList& ADescFields);

    // The texts of the last load, handed to the report and export windows.
    const QString& MainFilter() const { return FMainFilter; }
    const QString& MainOrderBy() const { return FMainOrderBy; }
    // The page statement of the last load (the debug page shows it).
    const QString& MainSQL() const { return FMainSQL; }

    // -1 while a search's count is being found on a worker (Counting()).
    qint64 FRecCount = 0;
    qint64 FRecCountView = 0;
    // A search's page shows before its count; the count follows when the worker has it.
    bool Counting() const { return FCounting; }
    // Depth of the loads running now (at most one, unless a test stands in for one).
    int FInProgress = 0;
    QString FDatabaseName;
    // Set by the web import while it inserts many records: no count update per insert.
    bool FMultiInsert = false;
    // State of tabCollectionList at its last post.
    TDataSetState FDataSetState = dsInactive;

    QTimer* tmrPaging;

private:
    void RunLoad(TLoadRequest ARequest);
    // The page step of a load; false when a newer request made it stale.
    bool LoadPage(bool ARecount, qint64 AKnownCount);
    // Finds the count into ACount; false (with AError) when the engine refused, or (with
    // AStale) when a newer request came while it waited.
    // With AAllowLater a COUNT that is not kept is left for later: ACount is then -1 and
    // ALaterSql holds the statement.
    bool FindRecCount(const TCollectionFilterState& AState, const QString& AWhere, bool ARecount, qint64 AKnownCount,
        bool AAllowLater, qint64& ACount, QString& ALaterSql, QString& AError, bool& AStale);
    // The count of the page just shown, on a worker with an attachment of its own, so
    // that the window and the page's own connection stay free while it runs.
    void StartBackgroundCount(const QString& ASql);
    // ACount is -1 when the count failed (AError says why).
    void BackgroundCountFinished(qint64 ACount, const QString& AError);
    // Drops the running count: its statement is cancelled and its result ignored. With
    // AWait it is also waited for (its attachment must be gone before the database is).
    void CancelBackgroundCount(bool AWait);
    // Places the page window and opens the page; the same failures as FindRecCount.
    bool OpenPage(
        const TCollectionFilterState& AState, const QString& AWhere, qint64 ACount, QString& AError, bool& AStale);
    // Waits for AThread; false (and AStale) when a newer request came meanwhile.
    bool WaitCurrent(TDataSetOpenThread& AThread, bool& AStale);
    void RestartPaging(TPageWindow AOld);
    // The count the page buttons go by: while counting, the records known to exist.
    qint64 PagingCount() const;
    TfrmVeloraDlgLoading* LoadingDialog() const;

    TDMVelora* FDMVelora;
    TDataSet* tabCollectionList;
    TDataSet* tabTemp;
    ICollectionLoaderHost* FHost;
    TPageWindow FPageWindow;
    // The window of the rows the page shows: a load the user stops leaves them, and the
    // page window goes back to telling them.
    TPageWindow FShownWindow;
    QString FMainFilter;
    QString FMainOrderBy;
    QString FMainSQL;
    std::optional<TLoadRequest> FPending;
    // The Stop of the running load's box was clicked: its rows and waiting requests go.
    bool FStopped = false;
    bool FCounting = false;
    // A count that came while a page of its search was loading.
    qint64 FArrivedCount = -1;
    // The count running on its own attachment; its results and those of the counts found
    // while the page waits are kept in the counts cache.
    class TLaterCounts* FLaterCount;
};
