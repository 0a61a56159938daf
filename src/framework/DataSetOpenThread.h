#pragma once

#include "platform/db/DataSet.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class TfrmVeloraDlgLoading;

// Opens one query dataset off the user-interface thread: the dataset's own background
// fetch (TDataSet::OpenInBackground, on the thread pool) reads the rows through the
// dataset's connection (whose lock lets the user-interface thread use it in between), and
// WaitAndAdopt installs them into the dataset on the user-interface thread while the one
// wait loop (WaitForWorker) keeps the window and the loading box alive. The Collection,
// Statistics and report windows load their pages this way; other long work uses
// RunInBackground.
//
// Ownership: the creator owns it (on the stack or by unique_ptr); the destructor waits
// for the worker unless the wait was stopped (the worker touches nothing of this object). FDataSet is not owned.
// Life cycle: the worker starts at construction with the dataset's SQL, parameters and
// connection as they are then; the dataset should be closed before. Threading: create,
// wait and free on the user-interface thread; the worker touches no part of the dataset.
class TDataSetOpenThread : public QObject
{
    Q_OBJECT
public:
    explicit TDataSetOpenThread(TDataSet* ADataSet);
    ~TDataSetOpenThread() override;
    TDataSetOpenThread(const TDataSetOpenThread&) = delete;
    TDataSetOpenThread& operator=(const TDataSetOpenThread&) = delete;

    // Waits without a busy loop, moving the wheel of ADialog (may be null), then installs
    // the rows into FDataSet. Returns false when the open failed: FError is then set,
    // FErrorMessage holds the engine's text and the dataset stays closed.
    bool WaitAndAdopt(TfrmVeloraDlgLoading* ADialog);
    // The two halves of WaitAndAdopt, for a caller that may drop the rows in between
    // (a newer request made them stale while it waited). Wait also ends when the Stop of
    // ADialog is clicked: Stopped() then tells so, the rows are never adopted, the engine
    // is asked to cancel the statement and the worker is left to end on its own.
    void Wait(TfrmVeloraDlgLoading* ADialog);
    bool Stopped() const { return FStopped; }
    bool Adopt();

    // The whole road for one dataset; AError (may be null) receives the failure text.
    static bool OpenDataSet(TDataSet* ADataSet, TfrmVeloraDlgLoading* ADialog, QString* AError = nullptr);

    TDataSet* FDataSet;
    // Set by the worker when its fetch has ended, successfully or not; shared with the
    // worker, which may outlive this object after a Stop.
    std::shared_ptr<std::atomic_bool> FFinished = std::make_shared<std::atomic_bool>(false);
    // Set on the user-interface thread when the open failed, with the message to show.
    bool FError = false;
    QString FErrorMessage;

private:
    QFuture<TDataSetFetch> FFetch;
    bool FStopped = false;
};
