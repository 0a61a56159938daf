#pragma once

#include "output/ExportHtml.h"
#include "output/ExportWindowParts.h"

class QLineEdit;
class QRadioButton;
class QToolButton;

// "Export Images": the pictures of the records the Collection window hands over, one
// file per record named by its ID, written as stored into a chosen folder. The files are
// written by WritePictureExport on a worker thread; a question about a file that exists
// is asked here, on the user-interface thread.
//
// Ownership: made for one use by the shell, shown modally and deleted after. User-interface
// thread only (the worker reads the database through DMVelora's first connection).
class TfrmVeloraExportImages : public TExportWindow
{
    Q_OBJECT
public:
    explicit TfrmVeloraExportImages(QWidget* AParent = nullptr);
    ~TfrmVeloraExportImages() override;

    void SetDefaultOptions();
    // The destination checks and the export.
    void ExportImageFiles();

    QLineEdit* dbeDestinationPath;
    QToolButton* btnDestinationPath;
    QRadioButton* rbPar41;
    QRadioButton* rbPar42;
    QRadioButton* rbPar43;

    // The outcome of the last export, for the caller and tests.
    TPictureExportResult FLastResult;

protected:
    void FirstShow() override;
    void acnExportExecute() override;

private:
    // The question about a file that exists; checks "Overwrite" or "Skip" on a "to All".
    int AskOverwrite(const QString& APath);

    void dbeDestinationPathPropertiesButtonClick();
};
