#pragma once

#include <QDialog>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// The download dialog ("Updating"): downloads the setup program of a newer version into
// the user's Downloads folder with a progress bar and Cancel, then hands it to the desktop.
//
// Made per "Update Now" by the version dialog, shown modally and freed by it. The download
// runs on a worker thread; the dialog waits in an event loop, so it keeps painting and
// Cancel works at once, also against a silent server. User-interface thread.
class TfrmVeloraUpdateCheckUpdate : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraUpdateCheckUpdate(QWidget* AOwner = nullptr);
    ~TfrmVeloraUpdateCheckUpdate() override;

    void btnUpdateClick();
    void btnCancelClick();
    // Downloads the setup of FNewerVersionGroup as AFileName (its base name only) into the
    // Downloads folder. True when the whole file arrived and was saved; the path is then in
    // FSetupPath. Failures are shown as warnings; a cancelled download says nothing.
    bool DownloadSetup(const QString& AFileName);
    // Hands the setup at APath to the desktop. FApplicationClose is set only when the
    // desktop took it; otherwise the user is told where the file is.
    void RunSetup(const QString& APath);

    QString FNewerVersionFileName;
    QString FNewerVersionGroup;
    QString FSetupPath;
    bool FbCancel = false;
    bool FApplicationClose = false;
    // Whether a download is running right now.
    bool Downloading() const { return FDownloading; }

    QPushButton* btnUpdate;
    QPushButton* btnCancel;
    QLabel* labDownloadProgress;
    QProgressBar* ProgressBar;

protected:
    void reject() override;

private:
    void SetProgress(qint64 AReceived, qint64 ATotal);

    // Shared with the worker, which may still be ending after a cancel.
    std::shared_ptr<std::atomic_bool> FAbort;
    bool FDownloading = false;
};
