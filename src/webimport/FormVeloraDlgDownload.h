#pragma once

#include <QDialog>
#include <QPixmap>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
struct TNimboSearchProgress;

// The count line of the progress: "<count> records found", and how many records could
// not be read when there were any.
QString NimboProgressText(const TNimboSearchProgress& AProgress);

// The modeless download dialog of the web search: the stamp being downloaded with its
// picture, the packets done, the remaining time, "Hide" and "Stop Downloading".
//
// Ownership: made by the download controller when a download starts (owner: the main
// window) and freed by it when the download has ended and been handed on. The
// controller's 200 ms poll calls ShowProgress; the buttons call the hooks it sets. There
// is no close button, and Escape does not close it. User-interface thread only.
class TfrmVeloraDlgDownload : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraDlgDownload(QWidget* AParent = nullptr);
    ~TfrmVeloraDlgDownload() override;

    // One step of the poll while the dialog shows: the texts, the picture when it
    // changed, the bar and the next spinner frame.
    void ShowProgress(const TNimboSearchProgress& AProgress);
    // After Stop: the heading says the download is stopping.
    void ShowStopping();
    // The spinner's next frame (FiImageIndex runs 0 to 11).
    void AdvanceSpinner();

    void btnStopSearchClick();
    void btnHideClick();
    void imgNimboClick();

    // The frames of the spinner, one per position.
    static QPixmap SpinnerFrame(int AIndex);

    // Set by the controller.
    std::function<void()> FOnStop;
    std::function<void()> FOnHide;

    int FiImageIndex = 0;
    QLabel* imgProgress = nullptr;
    QLabel* labHeading = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* labRemainingTime = nullptr;
    QLabel* labProgressCount = nullptr;
    QLabel* labStampName = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* imgNimbo = nullptr;
    QPushButton* btnHide = nullptr;
    QPushButton* btnStopSearch = nullptr;

public slots:
    // Escape would close a dialog that has no close button: it is ignored.
    void reject() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    int FPictureSerial = 0;
};
