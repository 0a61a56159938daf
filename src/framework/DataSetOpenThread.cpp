#include "framework/DataSetOpenThread.h"

#include "framework/TesBusyScope.h"

TDataSetOpenThread::TDataSetOpenThread(TDataSet* ADataSet)
    : FDataSet(ADataSet)
    , FConnection(ADataSet ? ADataSet->Connection() : nullptr)
    , FSQL(ADataSet ? ADataSet->SQL() : QString())
    , FParams(ADataSet ? ADataSet->Params : QVariantList())
{
    setObjectName(QStringLiteral("DataSetOpenThread"));
    start();
}

TDataSetOpenThread::~TDataSetOpenThread()
{
    wait();
}

void TDataSetOpenThread::run()
{
    // Fetch reports every failure in the result; nothing may escape a thread.
    try {
        FFetch = TDataSet::Fetch(FConnection, FSQL, FParams);
    } catch (const std::exception& e) {
        FFetch = TDataSetFetch();
        FFetch.Error = QString::fromUtf8(e.what());
    } catch (...) {
        FFetch = TDataSetFetch();
        FFetch.Error = QStringLiteral("Unknown error.");
    }
    FFinished = true;
}

bool TDataSetOpenThread::WaitAndAdopt(TfrmVeloraDlgLoading* ADialog)
{
    Wait(ADialog);
    return Adopt();
}

void TDataSetOpenThread::Wait(TfrmVeloraDlgLoading* ADialog)
{
    // When the program is quitting the loop ends early; the rows are still worth
    // installing, so the worker is waited for without the loop.
    if (!WaitForWorker(this, ADialog))
        wait();
    wait();
}

bool TDataSetOpenThread::Adopt()
{
    wait();
    FError = false;
    FErrorMessage.clear();
    if (!FDataSet) {
        FError = true;
        FErrorMessage = QStringLiteral("There is no dataset to open.");
        return false;
    }
    try {
        FDataSet->AdoptResult(FFetch);
    } catch (const std::exception& e) {
        FError = true;
        FErrorMessage = QString::fromUtf8(e.what());
    }
    // The rows now live in the dataset; the copy here is not needed any more.
    FFetch = TDataSetFetch();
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
