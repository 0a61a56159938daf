/*
 * Runs the web catalogue download for the main window. AddStampsAutomatically probes the service
 * and asks for the search values. StartNewDownload then opens the download dialog, and
 * StartNimboSearch starts a worker thread that works on copies of the collection numbers and
 * lookups. A repeating 200 ms timer appends the worker's rows to DMVeloraTemp's import table and
 * shows its progress, in the dialog or, while the dialog is hidden, in the host's panel. Once the
 * worker sets FFinished, Ended joins it, sorts out how it ended and keeps the resume point, then
 * offers a resume, reports a failure or hands the rows to the review. A stop raises the worker's
 * flag and starts a 5 s grace timer that forces it out unless its finished signal cancels the
 * timer first.
 */
#include "webimport/NimboDownload.h"

#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "framework/TesTypes.h"
#include "framework/TesWeb.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"
#include "webimport/FormVeloraDlgDownload.h"
#include "webimport/FormVeloraImportDataFromWebParams.h"

#include <QTimer>

namespace {

// Stopping first means the next timeout comes a full interval after this call, whether or not the
// timer was already running.
void Restart(QTimer* ATimer)
{
    ATimer->stop();
    ATimer->start();
}

// For example, 12 gives "12 Records Downloaded". The not-read text is appended after ", " only
// when DMVeloraTemp exists and that text is not empty.
QString RecordsDownloaded(int ACount)
{
    QString text = QStringLiteral("%1 Records Downloaded").arg(ACount);
    const QString notRead = DMVeloraTemp
        ? TesResourceString::RecordsNotRead(DMVeloraTemp->FiNimboUnreadableCount, DMVeloraTemp->FiNimboChangedCount)
        : QString();
    if (!notRead.isEmpty())
        text += QStringLiteral(", ") + notRead;
    return text;
}

} // namespace

// plFailed gives the red pair and plFinished the green pair; plRunning, and any value the switch
// does not match, falls through to the yellow pair. AIndex 0 picks the first colour and any other
// index picks the second.
QColor NimboPanelColor(TNimboPanelLook ALook, int AIndex)
{
    switch (ALook) {
    case TNimboPanelLook::plFailed:
        return AIndex == 0 ? QColor(255, 119, 119) : QColor(255, 81, 81);
    case TNimboPanelLook::plFinished:
        return AIndex == 0 ? QColor(170, 255, 170) : QColor(108, 255, 108);
    case TNimboPanelLook::plRunning:
        break;
    }
    return AIndex == 0 ? QColor(250, 222, 112) : QColor(255, 216, 108);
}

TNimboDownload::TNimboDownload(INimboDownloadHost* AHost, QObject* AParent)
    : QObject(AParent)
    , FHost(AHost)
{
    setObjectName(QStringLiteral("NimboDownload"));
    tmrNimboSearch = new QTimer(this);
    tmrNimboSearch->setObjectName(QStringLiteral("tmrNimboSearch"));
    // Only the poll repeats; the grace timer is single-shot. Neither starts here: StartNimboSearch
    // and a stop start them.
    tmrNimboSearch->setInterval(200);
    tmrNimboForceStop = new QTimer(this);
    tmrNimboForceStop->setObjectName(QStringLiteral("tmrNimboForceStop"));
    tmrNimboForceStop->setInterval(5000);
    tmrNimboForceStop->setSingleShot(true);
    connect(tmrNimboSearch, &QTimer::timeout, this, Guarded(this, &TNimboDownload::tmrNimboSearchTimer));
    connect(tmrNimboForceStop, &QTimer::timeout, this, Guarded(this, &TNimboDownload::tmrNimboForceStopTimer));
}

TNimboDownload::~TNimboDownload()
{
    ShutDown();
}

QWidget* TNimboDownload::Owner() const
{
    return FHost ? FHost->NimboOwner() : nullptr;
}

TfrmVeloraDlgDownload* TNimboDownload::DownloadDialog() const
{
    return FfrmVeloraDlgDownload;
}

bool TNimboDownload::Busy() const
{
    return FfrmVeloraDlgDownload || (FHost && FHost->NimboPanelVisible());
}

// ---- Start ----------------------------------------------------------------------------

void TNimboDownload::AddStampsAutomatically()
{
    if (Busy()) {
        // A download runs or waits for its review: show it; a visible dialog is enough.
        if (!FfrmVeloraDlgDownload || FfrmVeloraDlgDownload->isHidden())
            btnNimboSearchShowClick();
        return;
    }
    // No answer warns the user. A service message ends without a further message, and any other
    // result goes on.
    switch (CheckInternetConnection()) {
    case icNoAnswer:
        TMessageService::Warning(TesResourceString::ServerUnavailable(), Owner());
        return;
    case icServiceMessage:
        return;
    default:
        break;
    }
    TNimboSearchValues search;
    {
        // The parameter dialog lives only in this block, so it is gone before the download dialog
        // opens; its results are copied out first.
        TfrmVeloraImportDataFromWebParams params(Owner());
        if (params.exec() != QDialog::Accepted)
            return;
        search.Country = params.FParCountry;
        search.Keywords = params.FParKeywords;
        search.IssuedYears = params.FParIssuedYears;
        search.StampCount = params.FStampCount;
    }
    StartNewDownload(search);
}

void TNimboDownload::StartNewDownload(const TNimboSearchValues& ASearch)
{
    // The search is stored before the worker is made, because StartNimboSearch passes FSearch to
    // it and a resume from the panel reuses it.
    FSearch = ASearch;
    CreateDownloadDialog();
    FfrmVeloraDlgDownload->show();
    StartNimboSearch(false);
}

void TNimboDownload::CreateDownloadDialog()
{
    // Any earlier dialog is freed first, so at most one download dialog exists at a time.
    FreeDownloadDialog();
    FfrmVeloraDlgDownload = new TfrmVeloraDlgDownload(Owner());
    FfrmVeloraDlgDownload->FOnStop = [this] { btnStopSearchClick(); };
    FfrmVeloraDlgDownload->FOnHide = [this] { btnHideClick(); };
}

void TNimboDownload::FreeDownloadDialog()
{
    // The QPointer is null if the dialog was already deleted elsewhere, and deleting null does
    // nothing.
    delete FfrmVeloraDlgDownload.data();
    FfrmVeloraDlgDownload = nullptr;
}

void TNimboDownload::StartNimboSearch(bool AResume)
{
    // This check runs before anything is cleared or started.
    if (!DMVeloraTemp)
        throw EError(QStringLiteral("The table of downloaded records does not exist."));
    // An earlier worker is stopped, joined and its last rows adopted before the table is touched.
    FreeWorker();
    try {
        // A fresh search empties the table and zeroes the counters and the resume point. A resume
        // keeps all of them, so the new worker continues after the records already stored and the
        // counts go on from their totals.
        if (!AResume) {
            TDataSet* table = DMVeloraTemp->cdsImportStampData;
            if (table->Active() && !table->IsEmpty())
                table->EmptyDataSet();
            DMVeloraTemp->FCheckedCount = 0;
            DMVeloraTemp->FiNimboDetailsCount = 0;
            DMVeloraTemp->FiNimboUnreadableCount = 0;
            DMVeloraTemp->FiNimboChangedCount = 0;
            FResumePoint = TNimboResumePoint();
        }
        TNimboPanelState panel;
        panel.ShowCaption = QStringLiteral("Show Progress");
        panel.Downloading = QStringLiteral("Downloading:");
        // On a fresh search these come from the reset resume point, so the bar starts empty; a
        // resume starts it where the last run stopped.
        panel.ProgressMax = FResumePoint.PacketCount;
        panel.ProgressPosition = FResumePoint.PacketNoProgress;
        if (FHost)
            FHost->UpdateNimboPanel(panel, false);
        DMVeloraTemp->FbNimboResume = AResume;
        FUserStopped = false;
        FAdoptError.clear();
        FFailureMessage.clear();

        // The worker gets copies only: the collection's numbers (read on a thread of
        // their own while the window waits), the lookups and the client's texts.
        QSet<qint64> numbers;
        {
            TBusyScope busy(Owner(), FfrmVeloraDlgDownload);
            TFbConnection* connection = DMVelora ? DMVelora->ADConnection1 : nullptr;
            RunInBackground([&numbers, connection] { numbers = LoadCollectionNumbers(connection); });
        }
        // The lookups are copied on this thread, so the worker never reads DMVeloraList.
        const TNimboLookupSnapshot lookups = TNimboLookupSnapshot::Take(DMVeloraList, numbers);
        FResumePoint.DetailsCount = DMVeloraTemp->FiNimboDetailsCount;
        FLastProgress = TNimboSearchProgress();
        FLastProgress.StampCount = FSearch.StampCount;
        FNimboSearchThread
            = std::make_unique<TNimboSearchThread>(FSearch, lookups, NimboClientInfoFromSettings(), FResumePoint);
    } catch (...) {
        // Nothing runs: no dialog or panel may pretend otherwise.
        FreeDownloadDialog();
        if (FHost)
            FHost->HideNimboPanel();
        // The exception goes on to the caller after the dialog and panel are cleared.
        throw;
    }
    // A worker that ends by itself ends the grace period.
    connect(FNimboSearchThread.get(), &QThread::finished, this, [this] { ForceStopNimboDownload(false); });
    Restart(tmrNimboSearch);
}

// ---- Stop -----------------------------------------------------------------------------

void TNimboDownload::ForceStopNimboDownload(bool AStart)
{
    // Starting only when the timer is idle keeps repeated Stop clicks from extending the grace
    // period. Stop at 0 s and again at 3 s still forces the end at 5 s.
    if (!AStart)
        tmrNimboForceStop->stop();
    else if (!tmrNimboForceStop->isActive())
        tmrNimboForceStop->start();
}

void TNimboDownload::tmrNimboForceStopTimer()
{
    tmrNimboForceStop->stop();
    // Setting FFinished makes the next poll call Ended even though the worker may still be
    // leaving; JoinWorker then waits for it.
    if (FfrmVeloraDlgDownload && FNimboSearchThread) {
        // Gives up the request under way; the worker leaves within a fraction of a second.
        FNimboSearchThread->FForcedStop = true;
        FNimboSearchThread->FFinished = true;
    }
}

void TNimboDownload::btnStopSearchClick()
{
    if (!FNimboSearchThread)
        return;
    // Whatever failure the worker reports afterwards, JoinWorker returns neFinished for this run.
    FUserStopped = true;
    FNimboSearchThread->FStop = true;
    ForceStopNimboDownload(true);
    // A request that hangs may keep the worker for the whole grace period: the dialog
    // says what it is waiting for.
    if (FfrmVeloraDlgDownload)
        FfrmVeloraDlgDownload->ShowStopping();
}

void TNimboDownload::btnHideClick()
{
    // The panel takes over from the dialog. The poll keeps it current for as long as the dialog is
    // not visible.
    if (FHost)
        FHost->UpdateNimboPanel(RunningPanel(FLastProgress), true);
}

void TNimboDownload::ShutDown()
{
    // Stopping the timers first keeps a poll or the grace slot from touching the worker while it
    // is being joined and freed.
    tmrNimboSearch->stop();
    tmrNimboForceStop->stop();
    if (FNimboSearchThread) {
        FNimboSearchThread->FStop = true;
        FNimboSearchThread->FForcedStop = true;
        FNimboSearchThread->wait();
        FNimboSearchThread.reset();
    }
    FreeDownloadDialog();
}

// ---- Poll -----------------------------------------------------------------------------

void TNimboDownload::AdoptRows()
{
    if (!FNimboSearchThread || !DMVeloraTemp)
        return;
    const QVector<TImportStampRow> rows = FNimboSearchThread->TakeRows();
    // With nothing new, the details count is left alone.
    if (rows.isEmpty())
        return;
    TDataSet* table = DMVeloraTemp->cdsImportStampData;
    // The count grows by what the table gained, not by the rows handed over. If an append throws
    // after storing some of the rows, only those stored are counted.
    const int before = table->RecordCount();
    try {
        DMVeloraTemp->AppendImportStampRows(rows);
    } catch (const std::exception& error) {
        // A row that cannot be stored ends the download; what was stored stays.
        FAdoptError = QString::fromUtf8(error.what());
        // The forced stop ends the worker; FAdoptError makes JoinWorker report neDataFailed.
        FNimboSearchThread->FForcedStop = true;
    }
    DMVeloraTemp->FiNimboDetailsCount += table->RecordCount() - before;
}

void TNimboDownload::tmrNimboSearchTimer()
{
    if (!FNimboSearchThread) {
        tmrNimboSearch->stop();
        return;
    }
    AdoptRows();
    FLastProgress = FNimboSearchThread->Progress();
    // The rows are adopted before FFinished is checked; Ended then adopts any rows that are still
    // left.
    if (FNimboSearchThread->FFinished) {
        Ended();
        return;
    }
    // A visible dialog gets the progress, a hidden one hands it to the panel, and with no dialog
    // nothing is shown.
    if (FfrmVeloraDlgDownload && FfrmVeloraDlgDownload->isVisible())
        FfrmVeloraDlgDownload->ShowProgress(FLastProgress);
    else if (FfrmVeloraDlgDownload && FHost)
        FHost->UpdateNimboPanel(RunningPanel(FLastProgress), true);
}

TNimboDownload::TEnd TNimboDownload::JoinWorker()
{
    TNimboSearchThread* worker = FNimboSearchThread.get();
    // Quick also after a forced stop: the transfer under way has been given up.
    worker->wait();
    AdoptRows();
    FLastProgress = worker->Progress();
    // The counts are added rather than set, so a resumed run adds to the totals of the runs before
    // it.
    if (DMVeloraTemp) {
        DMVeloraTemp->FiNimboUnreadableCount += FLastProgress.Skipped;
        DMVeloraTemp->FiNimboChangedCount += FLastProgress.Changed;
    }
    FResumePoint.RecordsDone = worker->RecordsDone();
    FResumePoint.Downloaded = worker->Downloaded();
    FResumePoint.DetailsCount = DMVeloraTemp ? DMVeloraTemp->FiNimboDetailsCount : 0;
    FResumePoint.PacketCount = FLastProgress.PacketCount;
    FResumePoint.PacketNoProgress = FLastProgress.PacketNoProgress;
    // The order of the checks decides the result: a failed append wins over a stop, and a stop
    // wins over any failure the worker reports.
    if (!FAdoptError.isEmpty()) {
        FFailureMessage = FAdoptError;
        return TEnd::neDataFailed;
    }
    // A stop is never a failure, whatever the request under way made of it.
    if (FUserStopped || worker->FForcedStop)
        return TEnd::neFinished;
    switch (worker->Failure()) {
    case TNimboFailure::nfConnection:
        FFailureMessage = worker->FailureMessage();
        return TEnd::neConnectionFailed;
    case TNimboFailure::nfData:
        FFailureMessage = worker->FailureMessage();
        return TEnd::neDataFailed;
    // An aborted worker counts as finished.
    case TNimboFailure::nfAborted:
    case TNimboFailure::nfNone:
        break;
    }
    return TEnd::neFinished;
}

void TNimboDownload::Ended()
{
    // Both timers are stopped before the join, so neither fires while Ended waits for the worker.
    tmrNimboSearch->stop();
    ForceStopNimboDownload(false);
    const TEnd end = JoinWorker();
    // The panel holds the ended download even while it is not shown, so whenever it shows
    // again (the review kept the rows) it tells how the download ended, not that it runs.
    if (FHost)
        FHost->UpdateNimboPanel(EndedPanel(end), false);
    // With the dialog in view, a connection failure may resume in the same dialog. Otherwise a
    // data failure is reported, the dialog is freed and the results open; a declined resume opens
    // the results without an error message.
    if (FfrmVeloraDlgDownload && FfrmVeloraDlgDownload->isVisible()) {
        if (end == TEnd::neConnectionFailed
            && TMessageService::Confirm(TesResourceString::ConnectionInterruptedResume(), FfrmVeloraDlgDownload)) {
            StartNimboSearch(true);
            return;
        }
        if (end == TEnd::neDataFailed)
            TMessageService::Error(TesResourceString::DownloadFailed(FFailureMessage), FfrmVeloraDlgDownload);
        FreeDownloadDialog();
        OpenNimboSearchResults();
        return;
    }
    // With the dialog hidden, it is freed and the panel shows how the download ended; the panel's
    // buttons then open the results or resume.
    FreeDownloadDialog();
    if (FHost)
        FHost->UpdateNimboPanel(EndedPanel(end), true);
}

TNimboPanelState TNimboDownload::RunningPanel(const TNimboSearchProgress& AProgress) const
{
    TNimboPanelState panel;
    panel.ShowCaption = QStringLiteral("Show Progress");
    panel.Downloading = QStringLiteral("Downloading:");
    panel.RemainingTime = AProgress.RemainingTimeCaption;
    panel.ProgressText = NimboProgressText(AProgress);
    panel.ProgressMax = AProgress.PacketCount;
    // qMin keeps the position within the maximum: packet 12 of 10 shows as 10.
    panel.ProgressPosition = qMin(AProgress.PacketNoProgress, AProgress.PacketCount);
    return panel;
}

TNimboPanelState TNimboDownload::EndedPanel(TEnd AEnd) const
{
    const int downloaded = DMVeloraTemp ? DMVeloraTemp->FiNimboDetailsCount : 0;
    TNimboPanelState panel;
    panel.ShowCaption = QStringLiteral("Open Search Result");
    panel.ProgressVisible = false;
    switch (AEnd) {
    // Only a connection failure shows Resume. Its text sets the stored details count against the
    // expected count, for example "Downloaded: 150 / 400 Records".
    case TEnd::neConnectionFailed:
        panel.Look = TNimboPanelLook::plFailed;
        panel.ResumeVisible = true;
        panel.Downloading = TesResourceString::ConnectionInterrupted()
            + QStringLiteral(" Downloaded: %1 / %2 Records").arg(downloaded).arg(FLastProgress.StampCount);
        panel.Hint = FFailureMessage;
        break;
    case TEnd::neDataFailed:
        panel.Look = TNimboPanelLook::plFailed;
        panel.Downloading = QStringLiteral("Download Failed:  ") + RecordsDownloaded(downloaded);
        panel.Hint = FFailureMessage;
        break;
    case TEnd::neFinished:
        panel.Look = TNimboPanelLook::plFinished;
        panel.Downloading = QStringLiteral("Download Finished:  ") + RecordsDownloaded(downloaded);
        break;
    }
    return panel;
}

// ---- Panel and results ----------------------------------------------------------------

void TNimboDownload::btnNimboSearchShowClick()
{
    if (FHost)
        FHost->HideNimboPanel();
    // An existing dialog is brought to the front; without one, the ended download's results open.
    if (FfrmVeloraDlgDownload) {
        FfrmVeloraDlgDownload->show();
        FfrmVeloraDlgDownload->raise();
        FfrmVeloraDlgDownload->activateWindow();
        return;
    }
    OpenNimboSearchResults();
}

void TNimboDownload::btnResumeClick()
{
    if (FHost)
        FHost->HideNimboPanel();
    // StartNimboSearch(true) continues from FResumePoint in a new dialog, with the kept search
    // values.
    CreateDownloadDialog();
    FfrmVeloraDlgDownload->show();
    StartNimboSearch(true);
}

void TNimboDownload::FreeWorker()
{
    if (!FNimboSearchThread)
        return;
    // Only an unfinished worker is told to stop. The rows are adopted after the wait, so none are
    // lost when the worker is freed.
    if (!FNimboSearchThread->isFinished()) {
        FNimboSearchThread->FStop = true;
        FNimboSearchThread->FForcedStop = true;
    }
    FNimboSearchThread->wait();
    AdoptRows();
    FNimboSearchThread.reset();
}

void TNimboDownload::OpenNimboSearchResults()
{
    // The worker is freed first, so its last rows are in the table before the emptiness check.
    FreeWorker();
    const bool empty = !DMVeloraTemp || DMVeloraTemp->cdsImportStampData->IsEmpty();
    if (empty) {
        // Only a search that found nothing says so; a stopped or failed one said enough.
        if (FLastProgress.CountKnown && FLastProgress.StampCount == 0)
            TMessageService::Information(TesResourceString::NoRecordsFound(), Owner());
        return;
    }
    if (FHost)
        FHost->ShowNimboSearchResults();
}
