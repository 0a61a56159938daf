/*
 * Downloads the setup file of a newer version with a progress bar, then opens it. btnUpdateClick
 * checks the file name and downloads the file into the setup folder through RunInBackground. It
 * then opens the file with RunSetup and accepts when the program must close. Cancelling uses two
 * flags: FbCancel for this dialog's own logic, and a shared atomic FAbort handed to the worker and
 * the progress callback, which the destructor also sets. Progress reports are queued to the
 * dialog's thread through a QPointer, so a dialog already destroyed receives none. FDownloading
 * marks the wait and decides whether Cancel, Escape or the close box stops the download or closes
 * the dialog.
 */
#include "shell/FormVeloraUpdateCheckUpdate.h"

#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/MessageService.h"
#include "shell/VeloraUpdateCheck.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

TfrmVeloraUpdateCheckUpdate::TfrmVeloraUpdateCheckUpdate(QWidget* AOwner)
    : QDialog(AOwner)
    , FAbort(std::make_shared<std::atomic_bool>(false))
{
    setObjectName(QStringLiteral("frmVeloraUpdateCheckUpdate"));
    setWindowTitle(QStringLiteral("Updating"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    btnUpdate = new QPushButton(QStringLiteral("Update"), this);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    labDownloadProgress = new QLabel(QStringLiteral("Download progress"), this);
    labDownloadProgress->setObjectName(QStringLiteral("labDownloadProgress"));
    labDownloadProgress->setVisible(false);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);

    auto* LButtons = new QHBoxLayout;
    LButtons->addStretch(1);
    LButtons->addWidget(btnUpdate);
    LButtons->addWidget(btnCancel);
    auto* LLayout = new QVBoxLayout(this);
    LLayout->addWidget(labDownloadProgress);
    LLayout->addWidget(ProgressBar);
    LLayout->addLayout(LButtons);
    setMinimumWidth(380);

    connect(btnUpdate, &QPushButton::clicked, this, Guarded([this] { btnUpdateClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));
}

TfrmVeloraUpdateCheckUpdate::~TfrmVeloraUpdateCheckUpdate()
{
    // Sets the flag of the latest download, so a worker still running sees the abort and its
    // progress callback stops posting.
    FAbort->store(true);
}

void TfrmVeloraUpdateCheckUpdate::btnUpdateClick()
{
    // Clicks can still arrive during the wait, so a second Update click while a download runs is
    // ignored.
    if (FDownloading)
        return;
    labDownloadProgress->setVisible(true);
    btnUpdate->setVisible(false);
    // Cleared, so a cancel from an earlier attempt does not suppress this attempt's errors or its
    // result.
    FbCancel = false;
    // On failure, DownloadSetup has already warned (unless the user cancelled) and restored the
    // controls.
    if (!DownloadSetup(FNewerVersionFileName))
        return;
    RunSetup(FSetupPath);
    if (FApplicationClose)
        accept();
}

void TfrmVeloraUpdateCheckUpdate::btnCancelClick()
{
    if (!FDownloading) {
        QDialog::reject();
        return;
    }
    // Marks the cancel for DownloadSetup and aborts the current download through its flag. The
    // controls return to their state before Update was clicked.
    FbCancel = true;
    FAbort->store(true);
    btnUpdate->setVisible(true);
    labDownloadProgress->setVisible(false);
    ProgressBar->setValue(0);
}

void TfrmVeloraUpdateCheckUpdate::reject()
{
    // Escape and the close box during a download act as Cancel: the wait must end first.
    if (FDownloading)
        btnCancelClick();
    else
        QDialog::reject();
}

bool TfrmVeloraUpdateCheckUpdate::DownloadSetup(const QString& AFileName)
{
    FSetupPath.clear();
    const QString LName = SafeSetupFileName(AFileName);
    // An empty name means the service's file name cannot be used, so nothing is downloaded.
    if (LName.isEmpty()) {
        TMessageService::Warning(TesResourceString::SetupFileNameUnusable(AFileName), this);
        btnUpdate->setVisible(true);
        labDownloadProgress->setVisible(false);
        return false;
    }
    const QString LPath = SetupDownloadFolder() + LName;
    const QString LUrl = SetupDownloadUrl(FNewerVersionGroup);

    // A fresh flag per download: a worker ending after an earlier cancel keeps its own.
    FAbort = std::make_shared<std::atomic_bool>(false);
    // The worker and the callback hold their own reference, which keeps the flag alive even after
    // the dialog is gone.
    std::shared_ptr<std::atomic_bool> LAbort = FAbort;
    QPointer<TfrmVeloraUpdateCheckUpdate> LSelf(this);
    const THttpProgress LProgress = [LSelf, LAbort](qint64 AReceived, qint64 ATotal) {
        // Once aborted, no further progress is posted.
        if (LAbort->load())
            return;
        QMetaObject::invokeMethod(
            LSelf.data(),
            [LSelf, AReceived, ATotal] {
                // Rechecked on the dialog's thread, because the dialog may be destroyed between
                // posting and running.
                if (LSelf)
                    LSelf->SetProgress(AReceived, ATotal);
            },
            Qt::QueuedConnection);
    };
    ProgressBar->setValue(0);
    // Set before the wait, so that SetProgress and Cancel both see a running download.
    FDownloading = true;
    try {
        RunInBackground([LUrl, LPath, LAbort, LProgress] { DownloadSetupFile(LUrl, LPath, LAbort.get(), LProgress); });
        FDownloading = false;
    } catch (const EHttpError& LError) {
        FDownloading = false;
        // An error after Cancel is not reported, because btnCancelClick has already restored the
        // controls.
        if (!FbCancel) {
            // HTTP status errors add their detail on a second line; other error kinds show only
            // the message.
            TMessageService::Warning(LError.Kind() == THttpErrorKind::hekHttpStatus
                    ? LError.Message() + QLatin1Char('\n') + LError.Detail()
                    : LError.Message(),
                this);
            btnUpdate->setVisible(true);
            labDownloadProgress->setVisible(false);
        }
        return false;
    } catch (const std::exception& LError) {
        FDownloading = false;
        TMessageService::Warning(QString::fromStdString(LError.what()), this);
        btnUpdate->setVisible(true);
        labDownloadProgress->setVisible(false);
        return false;
    }
    if (FbCancel)
        return false; // the file was complete, but the user no longer wants it
    // Set only on a complete, wanted download; it was cleared at the start.
    FSetupPath = LPath;
    return true;
}

void TfrmVeloraUpdateCheckUpdate::RunSetup(const QString& APath)
{
    // Only a successfully opened setup makes the program close. Otherwise the user is warned and
    // the dialog stays open.
    FApplicationClose = OpenSetupFile(APath);
    if (!FApplicationClose)
        TMessageService::Warning(TesResourceString::SetupNotOpened(APath), this);
}

void TfrmVeloraUpdateCheckUpdate::SetProgress(qint64 AReceived, qint64 ATotal)
{
    // Drops reports that were queued before the download ended or was cancelled but arrive
    // afterwards.
    if (!FDownloading || FbCancel)
        return;
    // The bar counts in kilobytes so that large files stay within its integer range.
    const auto LScale = [](qint64 AValue) { return int(qMin<qint64>(AValue / 1024, std::numeric_limits<int>::max())); };
    // For example, a total of 3,145,728 bytes gives a maximum of 3072, and 1,572,864 bytes
    // received gives 1536, which is half. With an unknown total (0 or less) the maximum stays as
    // it was. A file under 1 KB scales to 0, which qMax raises to 1.
    if (ATotal > 0)
        ProgressBar->setMaximum(qMax(1, LScale(ATotal)));
    // Clamped so the value never passes the maximum, including when the total is unknown.
    ProgressBar->setValue(qMin(LScale(AReceived), ProgressBar->maximum()));
}
