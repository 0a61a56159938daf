#include "framework/DataSetOpenThread.h"

#include "framework/FormVeloraDlgLoading.h"
#include "framework/TesBusyScope.h"
#include "platform/db/FbConnection.h"

#include <QFutureWatcher>
#include <QPointer>

TDataSetOpenThread::TDataSetOpenThread(TDataSet* ADataSet)
    : FDataSet(ADataSet)
{
    setObjectName(QStringLiteral("DataSetOpenThread"));
    if (FDataSet)
        // The mark is set on the worker, as soon as its fetch has ended.
        FFetch = FDataSet->OpenInBackground().then(
            QtFuture::Launch::Sync, [finished = FFinished](const TDataSetFetch& AFetch) {
                *finished = true;
                return AFetch;
            });
    else
        *FFinished = true;
}

TDataSetOpenThread::~TDataSetOpenThread()
{
    // A stopped fetch ends on its own and its rows are dropped with the last copy of the
    // future; the window does not wait for a statement the user gave up on.
    if (!FStopped)
        FFetch.waitForFinished();
}

bool TDataSetOpenThread::WaitAndAdopt(TfrmVeloraDlgLoading* ADialog)
{
    Wait(ADialog);
    return Adopt();
}

void TDataSetOpenThread::Wait(TfrmVeloraDlgLoading* ADialog)
{
    QPointer<TfrmVeloraDlgLoading> dialog(ADialog);
    auto stopped = [&dialog] { return dialog && dialog->StopRequested(); };
    QFutureWatcher<TDataSetFetch> watcher;
    TesBusyScopeDetail::RunWaitLoop([this, &stopped] { return FFetch.isFinished() || stopped(); },
        [this, &watcher](const std::function<void()>& AFinish) {
            QObject::connect(&watcher, &QFutureWatcherBase::finished, &watcher, AFinish);
            watcher.setFuture(FFetch);
        },
        ADialog);
    if (!FFetch.isFinished() && stopped()) {
        FStopped = true;
        if (FDataSet && FDataSet->Connection())
            FDataSet->Connection()->CancelOperation();
        return;
    }
    // When the program is quitting the loop ends early; the rows are still worth
    // installing, so the fetch is waited for without the loop.
    FFetch.waitForFinished();
}

bool TDataSetOpenThread::Adopt()
{
    if (FStopped) {
        FError = true;
        FErrorMessage = QStringLiteral("The load was stopped.");
        return false;
    }
    FFetch.waitForFinished();
    FError = false;
    FErrorMessage.clear();
    if (!FDataSet) {
        FError = true;
        FErrorMessage = QStringLiteral("There is no dataset to open.");
        return false;
    }
    try {
        FDataSet->AdoptResult(FFetch.result());
    } catch (const std::exception& e) {
        FError = true;
        FErrorMessage = QString::fromUtf8(e.what());
    }
    // The rows now live in the dataset; the copy here is not needed any more.
    FFetch = QFuture<TDataSetFetch>();
    return !FError;
}

bool TDataSetOpenThread::OpenDataSet(TDataSet* ADataSet, TfrmVeloraDlgLoading* ADialog, QString* AError)
{
    if (ADataSet && ADataSet->Active())
        ADataSet->Close();
    TDataSetOpenThread thread(ADataSet);
    const bool ok = thread.WaitAndAdopt(ADialog);
    if (AError)
        *AError = thread.FErrorMessage;
    return ok;
}
