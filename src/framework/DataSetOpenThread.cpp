#include "framework/DataSetOpenThread.h"

#include "framework/TesBusyScope.h"

TDataSetOpenThread::TDataSetOpenThread(TDataSet* ADataSet)
    : FDataSet(ADataSet)
{
    setObjectName(QStringLiteral("DataSetOpenThread"));
    if (FDataSet)
        // The mark is set on the worker, as soon as its fetch has ended.
        FFetch = FDataSet->OpenInBackground().then(QtFuture::Launch::Sync, [this](const TDataSetFetch& AFetch) {
            FFinished = true;
            return AFetch;
        });
    else
        FFinished = true;
}

TDataSetOpenThread::~TDataSetOpenThread()
{
    // The worker writes into this object; it must have ended before the object goes.
    FFetch.waitForFinished();
}

bool TDataSetOpenThread::WaitAndAdopt(TfrmVeloraDlgLoading* ADialog)
{
    Wait(ADialog);
    return Adopt();
}

void TDataSetOpenThread::Wait(TfrmVeloraDlgLoading* ADialog)
{
    // When the program is quitting the loop ends early; the rows are still worth
    // installing, so the fetch is waited for without the loop.
    WaitForWorker(FFetch, ADialog);
    FFetch.waitForFinished();
}

bool TDataSetOpenThread::Adopt()
{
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
