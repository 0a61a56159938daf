#pragma once

#include "output/ExportHtml.h"
#include "output/ExportWindowParts.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;

// "Export to HTML": the records the Collection window hands over, written as one page of
// tables, each record's picture beside its chosen fields, with the pictures as files in
// the folder "Images" below the page. The options give an export plan (output/ExportCore);
// WriteHtmlExport writes it on a worker thread while this window shows the progress and a
// Stop button.
//
// Ownership: made for one use by the shell, shown modally and deleted after. Owns its
// lists and widgets. User-interface thread only (the worker reads the database through
// DMVelora's first connection, which serialises the calls).
class TfrmVeloraExportDataToHTML : public TExportDataWindow
{
    Q_OBJECT
public:
    explicit TfrmVeloraExportDataToHTML(QWidget* AParent = nullptr);
    ~TfrmVeloraExportDataToHTML() override;

    // The options as the controls show them, and back (without the click handlers).
    THtmlExportOptions Options() const;
    void SetOptions(const THtmlExportOptions& AOptions);

    // The plan of the current options, every field name checked.
    TExportPlan CurrentPlan() const;

    void SetDefaultOptions();
    // The destination checks, the questions and the export.
    void ExportData();

    QLineEdit* dbeDestinationPath;
    QToolButton* btnDestinationPath;
    QLineEdit* dbeIndexFilename;
    QRadioButton* rbPar41;
    QRadioButton* rbPar42;
    QRadioButton* rbPar51;
    QRadioButton* rbPar52;
    QRadioButton* rbPar53;
    QCheckBox* chkIncludeFieldNames;
    QSpinBox* dbeColumnCount;
    QCheckBox* chkIncludeEmptyFields;

    // The outcome of the last export, for the caller and tests.
    THtmlExportResult FLastResult;

protected:
    void FirstShow() override;
    void acnExportExecute() override;
    bool WriteSettings(const QString& AIniFile, const QString& AName) override;
    bool ReadSettings(const QString& AIniFile, const QString& AName) override;

private:
    void dbeDestinationPathPropertiesButtonClick();
};
