#pragma once

#include "webimport/NimboSearchThread.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTimer;
class QWidget;
class TfrmVeloraDlgDownload;

// The looks of the main window's progress panel.
enum class TNimboPanelLook { plRunning, plFailed, plFinished };

// The two gradient colours of a look (AIndex 0 and 1).
QColor NimboPanelColor(TNimboPanelLook ALook, int AIndex);

// Everything the progress panel shows; the host only draws it.
struct TNimboPanelState
{
    TNimboPanelLook Look = TNimboPanelLook::plRunning;
    QString Downloading; // labDownloading
    QString Hint; // tool tip of labDownloading (the reason of a failure)
    QString ShowCaption; // btnNimboSearchShow
    bool ProgressVisible = true; // NimboSearchProgressBar and labRemainingTime
    QString RemainingTime;
    QString ProgressText; // shown in the bar in place of a percentage
    int ProgressMax = 0;
    int ProgressPosition = 0;
    bool ResumeVisible = false;
};

// What the download needs of the main window.
class INimboDownloadHost
{
public:
    virtual ~INimboDownloadHost() = default;
    // Owner and centre of the download dialog and of the messages; may be null.
    virtual QWidget* NimboOwner() = 0;
    // Shows AState in the progress panel, and the panel itself when AShow is set.
    virtual void UpdateNimboPanel(const TNimboPanelState& AState, bool AShow) = 0;
    virtual void HideNimboPanel() = 0;
    virtual bool NimboPanelVisible() const = 0;
    // Hands the downloaded rows (the import table holds at least one) to the review.
    virtual void ShowNimboSearchResults() = 0;
};

// The web download as the main window runs it: the search values, the worker, the
// download dialog, the 200 ms poll (tmrNimboSearch) and the grace period after a stop
// (tmrNimboForceStop), the resume point, and the hand-over of the rows to the import
// table of DMVeloraTemp and then to the review.
//
// Ownership and life cycle: made once by the main window (or a test) with a host that
// outlives it; owns the worker and the download dialog. Its destructor, like ShutDown,
// gives up a running download without waiting on the service.
// Threading: user-interface thread only; the worker is reached through its atomic flags
// and its locked snapshot. Needs DMVeloraTemp, DMVeloraList and, for the catalogue
// numbers of the collection, DMVelora.
class TNimboDownload : public QObject
{
    Q_OBJECT
public:
    explicit TNimboDownload(INimboDownloadHost* AHost, QObject* AParent = nullptr);
    ~TNimboDownload() override;

    // "Add Stamps Automatically": re-shows a running download (or opens its result), or
    // probes the service and asks for the search values, then starts a new download.
    void AddStampsAutomatically();
    // Starts a download of FSearch in a new download dialog.
    void StartNewDownload(const TNimboSearchValues& ASearch);
    // Starts the worker; AResume continues the interrupted download after the records
    // it already has.
    void StartNimboSearch(bool AResume);
    // With true starts the grace period unless it runs already; with false stops it.
    void ForceStopNimboDownload(bool AStart);

    void tmrNimboSearchTimer();
    void tmrNimboForceStopTimer();
    // The dialog's buttons.
    void btnStopSearchClick();
    void btnHideClick();
    // The panel's buttons.
    void btnNimboSearchShowClick();
    void btnResumeClick();
    // Frees the finished worker and hands the rows to the review; a search that found
    // nothing says so.
    void OpenNimboSearchResults();
    // Program exit: gives up the transfer under way and ends the worker, without a
    // question and without waiting on the service.
    void ShutDown();

    // A download runs or waits to be reviewed (the dialog exists or the panel shows).
    bool Busy() const;
    TfrmVeloraDlgDownload* DownloadDialog() const;
    TNimboSearchThread* Worker() const { return FNimboSearchThread.get(); }
    const TNimboResumePoint& ResumePoint() const { return FResumePoint; }
    // The progress last read from the worker.
    const TNimboSearchProgress& LastProgress() const { return FLastProgress; }

    // The search of the current download (FNimboCountry, FNimboKeywords,
    // FNimboIssuedYears and FNimboStampCount).
    TNimboSearchValues FSearch;

    QTimer* tmrNimboSearch;
    QTimer* tmrNimboForceStop;

private:
    enum class TEnd { neFinished, neConnectionFailed, neDataFailed };

    void CreateDownloadDialog();
    void FreeDownloadDialog();
    // Adds the rows the worker made since the last call to the import table.
    void AdoptRows();
    // Waits for the finished worker, takes its last rows and the resume point.
    TEnd JoinWorker();
    void FreeWorker();
    void Ended();
    QWidget* Owner() const;
    TNimboPanelState RunningPanel(const TNimboSearchProgress& AProgress) const;
    TNimboPanelState EndedPanel(TEnd AEnd) const;

    INimboDownloadHost* FHost;
    std::unique_ptr<TNimboSearchThread> FNimboSearchThread;
    QPointer<TfrmVeloraDlgDownload> FfrmVeloraDlgDownload;
    TNimboResumePoint FResumePoint;
    TNimboSearchProgress FLastProgress;
    // The user pressed Stop in this run: however the worker ends, it was stopped.
    bool FUserStopped = false;
    // A row could not be added to the import table: the run ends as failed.
    QString FAdoptError;
    QString FFailureMessage;
};
