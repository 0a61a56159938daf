#pragma once

#include "framework/TesMainWindow.h"
#include "output/ExportCore.h"
#include "output/ExportHtml.h"

#include <QDialog>
#include <QVector>

#include <atomic>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;
class TRibbon;

// "Export Images": the pictures of the records the Collection window hands over, one
// file per record named by its ID, written as stored into a chosen folder. The files are
// written by WritePictureExport on a worker thread; a question about a file that exists
// is asked here, on the user-interface thread.
//
// Ownership: made for one use by the shell, shown modally and deleted after. User-interface
// thread only (the worker reads the database through DMVelora's first connection).
class TfrmVeloraExportImages : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraExportImages(QWidget* AParent = nullptr);
    ~TfrmVeloraExportImages() override;

    void SetHandOver(const TOutputHandOver& AHandOver);

    void SetDefaultOptions();
    // The destination checks and the export.
    void ExportImageFiles();

    std::atomic_bool FStopRequested { false };

    TRibbon* Ribbon;
    QAction* acnExport;
    QAction* acnCancelClose;
    QLineEdit* dbeDestinationPath;
    QToolButton* btnDestinationPath;
    QRadioButton* rbPar11;
    QRadioButton* rbPar12;
    QRadioButton* rbPar13;
    QRadioButton* rbPar41;
    QRadioButton* rbPar42;
    QRadioButton* rbPar43;
    QStatusBar* StatusBar;
    QLabel* labStatus;
    QProgressBar* ProgressBar;
    QPushButton* btnStop;

    // The outcome of the last export, for the caller and tests.
    TPictureExportResult FLastResult;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void SetControlsEnabled(bool AEnabled);
    // The question about a file that exists; checks "Overwrite" or "Skip" on a "to All".
    int AskOverwrite(const QString& APath);

    void acnExportExecute();
    void acnCancelCloseExecute();
    void dbeDestinationPathPropertiesButtonClick();

    TOutputHandOver FHandOver;
    QVector<TExportField> FExportFields;
    bool FShown = false;
    bool FExporting = false;
};
