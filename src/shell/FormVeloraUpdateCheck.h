#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

// The version dialog ("Check for Update"): shows the program's version and the latest one
// of the update service and offers "Update Now" when the latter is newer.
//
// Made per check by TVeloraUpdateCheck::CheckForUpdate, shown modally and freed by it.
// The request runs right after the dialog opens, on a worker thread while the dialog
// waits in an event loop. User-interface thread.
class TfrmVeloraUpdateCheck : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraUpdateCheck(QWidget* AOwner = nullptr);

    // Asks the service for the version row and shows it (the timer runs it after opening).
    void RequestVersions();
    // Shows the version row held in the fields.
    void ShowVersions();
    void btnUpdateNowClick();
    void btnHomepageClick();

    QString FNewerVersionName;
    QString FNewerVersion;
    QString FNewerVersionGroup;
    QString FNewerVersionFileName;
    bool FIsNewerVersion = false;
    // The setup program was handed over: the program must close.
    bool FApplicationClose = false;

    QLabel* labHeading;
    QLabel* labYourVersion;
    QLabel* labLatestVersion;
    QPushButton* btnUpdateNow;
    QPushButton* btnHomepage;
    QPushButton* btnClose;
    QTimer* tmrFormShow;
};
