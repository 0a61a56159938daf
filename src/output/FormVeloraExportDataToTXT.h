#pragma once

#include "output/ExportText.h"
#include "output/ExportWindowParts.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

// "Export to Text File": the records the Collection window hands over, written as
// delimited text. The options give an export plan (output/ExportCore); the preview shows
// the first lines of that plan and the file is written by WriteTextExport on a worker
// thread while this window shows the progress and a Stop button.
//
// Ownership: made for one use by the shell, shown modally and deleted after. Owns its
// lists and widgets. User-interface thread only (the worker reads the database through
// DMVelora's first connection, which serialises the calls).
class TfrmVeloraExportDataToTXT : public TExportDataWindow
{
    Q_OBJECT
public:
    explicit TfrmVeloraExportDataToTXT(QWidget* AParent = nullptr);
    ~TfrmVeloraExportDataToTXT() override;

    // The options as the controls show them, and back (without the click handlers).
    TTextExportOptions Options() const;
    void SetOptions(const TTextExportOptions& AOptions);

    // The plan of the current options: every field name checked, ALimit > 0 for a preview.
    TExportPlan CurrentPlan(int ALimit = 0) const;

    void SetDefaultOptions();
    // 1: the preview; 2: the file (after the destination checks of acnExportExecute).
    void ExportData(int AMode);

    QLineEdit* dbeDestinationFile;
    QToolButton* btnDestinationFile;
    QRadioButton* rbPar41;
    QRadioButton* rbPar42;
    QRadioButton* rbPar43;
    QRadioButton* rbPar44;
    QRadioButton* rbPar51;
    QRadioButton* rbPar52;
    QRadioButton* rbPar53;
    QCheckBox* chkFieldNames;
    QLabel* labPreview;
    QPlainTextEdit* memPreview;

    // The outcome of the last file export, for the caller and tests.
    TTextExportResult FLastResult;

protected:
    void FirstShow() override;
    void acnExportExecute() override;
    bool WriteSettings(const QString& AIniFile, const QString& AName) override;
    bool ReadSettings(const QString& AIniFile, const QString& AName) override;
    // The preview follows every change of the options.
    void OptionsChanged() override { ExportData(1); }

private:
    void rbOptionClick();
    void dbeDestinationFileExit();
    void dbeDestinationFilePropertiesButtonClick();
};
