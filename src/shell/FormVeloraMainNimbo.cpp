// The main window's side of the web download: the progress panel at the bottom and the
// calls that the Collection window, Home and the panel make. The download itself (worker,
// dialog, poll and grace timers, resume) is TNimboDownload's.

#include "data/DataModuleVeloraTemp.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "framework/TesUserInput.h"
#include "platform/db/DataSet.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "shell/FormVeloraMain.h"
#include "shell/NimboProgressPanel.h"
#include "webimport/FormVeloraDlgDownload.h"
#include "webimport/FormVeloraImportDataFromWeb.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the bottom panel. An outer widget holds the coloured inner panel, whose row has the bold
// status label, the progress bar, the remaining time, a stretch, Resume and Show Progress. It also
// creates the download controller, so it must run before any of the forwarding methods below touch
// FNimboDownload.
void TfrmVeloraMain::CreateNimboProgress(QWidget* AParent)
{
    panNimboProgress = NewNamed<QWidget>(QStringLiteral("panNimboProgress"), AParent);
    panGizmoNimboProgress = NewNamed<TNimboProgressPanel>(QStringLiteral("panGizmoNimboProgress"), panNimboProgress);
    labDownloading = NewNamedLabel(QStringLiteral("labDownloading"), QString(), panGizmoNimboProgress);
    QFont bold = labDownloading->font();
    bold.setBold(true);
    labDownloading->setFont(bold);
    NimboSearchProgressBar = NewNamed<QProgressBar>(QStringLiteral("NimboSearchProgressBar"), panGizmoNimboProgress);
    // A range of 0 to 0 makes the bar a busy indicator until a state brings a real maximum.
    NimboSearchProgressBar->setRange(0, 0);
    NimboSearchProgressBar->setMinimumWidth(260);
    labRemainingTime = NewNamedLabel(QStringLiteral("labRemainingTime"), QString(), panGizmoNimboProgress);
    labRemainingTime->setFont(bold);
    btnResume = NewNamed<QPushButton>(QStringLiteral("btnResume"), QStringLiteral("Resume"), panGizmoNimboProgress);
    // Resume stays hidden until a state arrives with ResumeVisible set.
    btnResume->hide();
    btnNimboSearchShow = NewNamed<QPushButton>(
        QStringLiteral("btnNimboSearchShow"), QStringLiteral("Show Progress"), panGizmoNimboProgress);

    auto* row = new QHBoxLayout(panGizmoNimboProgress);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(labDownloading);
    row->addWidget(NimboSearchProgressBar);
    row->addWidget(labRemainingTime);
    row->addStretch(1);
    row->addWidget(btnResume);
    row->addWidget(btnNimboSearchShow);
    auto* outer = new QVBoxLayout(panNimboProgress);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panGizmoNimboProgress);
    // The panel starts in the running look and stays hidden until UpdateNimboPanel is called with
    // AShow.
    panGizmoNimboProgress->SetColors(
        NimboPanelColor(TNimboPanelLook::plRunning, 0), NimboPanelColor(TNimboPanelLook::plRunning, 1));
    panNimboProgress->hide();

    // This window implements INimboDownloadHost, so the controller can reach the panel methods
    // below through it.
    FNimboDownload = new TNimboDownload(this, this);
    connect(btnNimboSearchShow, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraMain::btnNimboSearchShowClick));
    connect(btnResume, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraMain::btnResumeClick));
    // A double-click on the panel, or on either label, does what Show Progress does; the labels
    // are watched so that a double-click on them counts too.
    panGizmoNimboProgress->FOnDoubleClick = [this] { panGizmoNimboProgressDblClick(); };
    panGizmoNimboProgress->WatchDoubleClicks(labDownloading);
    panGizmoNimboProgress->WatchDoubleClicks(labRemainingTime);
}

void TfrmVeloraMain::UpdateNimboPanel(const TNimboPanelState& AState, bool AShow)
{
    // Stored first, so that ShowNimboSearchResults can show this same state again after a failed
    // import.
    FLastNimboPanel = AState;
    panGizmoNimboProgress->SetColors(NimboPanelColor(AState.Look, 0), NimboPanelColor(AState.Look, 1));
    labDownloading->setText(AState.Downloading);
    labDownloading->setToolTip(AState.Hint);
    btnNimboSearchShow->setText(AState.ShowCaption);
    // The bar and the remaining time are shown or hidden together.
    NimboSearchProgressBar->setVisible(AState.ProgressVisible);
    labRemainingTime->setVisible(AState.ProgressVisible);
    labRemainingTime->setText(AState.RemainingTime);
    // The bar shows the count line, not a percentage.
    NimboSearchProgressBar->setFormat(AState.ProgressText);
    // The bar is as wide as its text, so no part of the text is cut off.
    NimboSearchProgressBar->setMinimumWidth(
        qMax(260, NimboSearchProgressBar->fontMetrics().horizontalAdvance(AState.ProgressText) + 40));
    NimboSearchProgressBar->setTextVisible(!AState.ProgressText.isEmpty());
    // A ProgressMax of 0 keeps the bar in busy mode; any other value turns it into a count bar.
    if (NimboSearchProgressBar->maximum() != AState.ProgressMax)
        NimboSearchProgressBar->setMaximum(AState.ProgressMax);
    NimboSearchProgressBar->setValue(AState.ProgressPosition);
    btnResume->setVisible(AState.ResumeVisible);
    // With AShow false, only the contents change and a hidden panel stays hidden; a panel that is
    // already visible stays visible either way.
    if (AShow && panNimboProgress->isHidden())
        panNimboProgress->show();
}

void TfrmVeloraMain::HideNimboPanel()
{
    // Resume is reset as well, so it comes back only when a later state asks for it.
    panNimboProgress->hide();
    btnResume->hide();
}

bool TfrmVeloraMain::NimboPanelVisible() const
{
    // Tests the panel's own hidden flag, so the answer does not depend on whether the main window
    // itself is on screen.
    return !panNimboProgress->isHidden();
}

void TfrmVeloraMain::ShowNimboSearchResults()
{
    // The review window is made once and shown for every finished download.
    if (!FfrmVeloraImportDataFromWeb)
        FfrmVeloraImportDataFromWeb = new TfrmVeloraImportDataFromWeb(this);
    // Cast without a check, on the assumption that the field holds the review window made above.
    auto* review = static_cast<TfrmVeloraImportDataFromWeb*>(FfrmVeloraImportDataFromWeb.data());
    // Counts as imported when more than zero rows were taken. The panel is offered again only if
    // the review was accepted, nothing was imported, a state was saved, the temp module exists and
    // its import table still has rows.
    const bool imported = ::OpenNimboSearchResults(*review, this) > 0;
    const bool reviewed = review->result() == QDialog::Accepted;
    // A failed import keeps the downloaded rows; the panel offers them again.
    if (reviewed && !imported && FLastNimboPanel.has_value() && DMVeloraTemp
        && !DMVeloraTemp->cdsImportStampData->IsEmpty())
        UpdateNimboPanel(*FLastNimboPanel, true);
}

// Each of these forwards to the controller and needs CreateNimboProgress to have run first.
void TfrmVeloraMain::StartNimboSearch(bool AResume)
{
    FNimboDownload->StartNimboSearch(AResume);
}

void TfrmVeloraMain::ForceStopNimboDownload(bool AStart)
{
    FNimboDownload->ForceStopNimboDownload(AStart);
}

void TfrmVeloraMain::btnNimboSearchShowClick()
{
    FNimboDownload->btnNimboSearchShowClick();
}

void TfrmVeloraMain::btnResumeClick()
{
    FNimboDownload->btnResumeClick();
}

// A double-click behaves exactly like the Show Progress button.
void TfrmVeloraMain::panGizmoNimboProgressDblClick()
{
    btnNimboSearchShowClick();
}

void TfrmVeloraMain::OpenNimboSearchResults()
{
    FNimboDownload->OpenNimboSearchResults();
}

void TfrmVeloraMain::AddStampsAutomatically()
{
    FNimboDownload->AddStampsAutomatically();
}

QWidget* TfrmVeloraMain::DownloadDialog() const
{
    return FNimboDownload->DownloadDialog();
}

void TfrmVeloraMain::HideDownloadDialog()
{
    TfrmVeloraDlgDownload* dialog = FNimboDownload->DownloadDialog();
    // Does nothing when there is no dialog or it is already hidden.
    if (!dialog || !dialog->isVisible())
        return;
    // Clicks the dialog's own Hide button, so its hide path runs rather than a bare widget hide.
    dialog->btnHide->click();
    // The hide and the panel it shows are painted before the record action goes on; a
    // click meanwhile must not start a second action.
    ProcessEventsWithoutUserInput();
}

// Exposes the controller's poll and grace timers under the window's names.
QTimer* TfrmVeloraMain::tmrNimboSearch() const
{
    return FNimboDownload->tmrNimboSearch;
}

QTimer* TfrmVeloraMain::tmrNimboForceStop() const
{
    return FNimboDownload->tmrNimboForceStop;
}
