#pragma once

#include "framework/TesMainWindow.h"
#include "output/ExportCore.h"
#include "output/ExportHtml.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QToolButton;
class TRibbon;

// "Export to HTML": the records the Collection window hands over, written as one page of
// tables, each record's picture beside its chosen fields, with the pictures as files in
// the folder "Images" below the page. The options give an export plan (output/ExportCore);
// WriteHtmlExport writes it on a worker thread while this window shows the progress and a
// Stop button.
//
// Ownership: made for one use by the shell, shown modally and deleted after. Owns its
// lists and widgets. User-interface thread only (the worker reads the database through
// DMVelora's first connection, which serialises the calls).
class TfrmVeloraExportDataToHTML : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraExportDataToHTML(QWidget* AParent = nullptr);
    ~TfrmVeloraExportDataToHTML() override;

    void SetHandOver(const TOutputHandOver& AHandOver);
    const TOutputHandOver& HandOver() const { return FHandOver; }

    // The options as the controls show them, and back (without the click handlers).
    THtmlExportOptions Options() const;
    void SetOptions(const THtmlExportOptions& AOptions);

    // The plan of the current options, every field name checked.
    TExportPlan CurrentPlan() const;

    void SetDefaultOptions();
    // The destination checks, the questions and the export.
    void ExportData();

    // Saved settings by name (ExportHTML.ini); the handlers ask for the name first.
    bool SaveExportSettings(const QString& AName);
    bool LoadExportSettings(const QString& AName);

    // How the handlers ask for a setting's name and run the field pickers: the export
    // dialogs, unless a test answers in their place. A name dialog returns an empty text on
    // Cancel; a picker returns false on Cancel and otherwise the chosen list.
    std::function<QString(bool ASave, const QStringList& ANames)> FAskSettingsName;
    std::function<bool(QStringList& AList, bool ASort)> FPickFields;

    std::atomic_bool FStopRequested { false };

    TRibbon* Ribbon;
    QAction* acnExport;
    QAction* acnCancelClose;
    QAction* acnSaveExportSettings;
    QAction* acnLoadExportSettings;
    QLineEdit* dbeDestinationPath;
    QToolButton* btnDestinationPath;
    QLineEdit* dbeIndexFilename;
    QRadioButton* rbPar11;
    QRadioButton* rbPar12;
    QRadioButton* rbPar13;
    QRadioButton* rbPar21;
    QRadioButton* rbPar22;
    QRadioButton* rbPar23;
    QRadioButton* rbPar31;
    QRadioButton* rbPar32;
    QRadioButton* rbPar41;
    QRadioButton* rbPar42;
    QRadioButton* rbPar51;
    QRadioButton* rbPar52;
    QRadioButton* rbPar53;
    QPushButton* btnFieldsExport;
    QPushButton* btnFieldsSort;
    QCheckBox* chkIncludeFieldNames;
    QSpinBox* dbeColumnCount;
    QCheckBox* chkIncludeEmptyFields;
    QStatusBar* StatusBar;
    QLabel* labStatus;
    QProgressBar* ProgressBar;
    QPushButton* btnStop;

    QStringList FstCustomExportFields;
    QStringList FstAllExportFields;
    QStringList FstCustomSortFields;

    // The outcome of the last export, for the caller and tests.
    THtmlExportResult FLastResult;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void CreateFieldLists();
    void MngOptionEvents(int AMode);
    void SetStatusText(const QString& AText);
    void SetProgress(qint64 AMaximum, bool AShow);
    void SetControlsEnabled(bool AEnabled);
    void FillAllExportFields();

    void rbFieldToExportClick();
    void rbFieldSortOrderClick();
    void btnFieldsExportClick();
    void btnFieldsSortClick();
    void acnExportExecute();
    void acnCancelCloseExecute();
    void acnSaveExportSettingsExecute();
    void acnLoadExportSettingsExecute();
    void dbeDestinationPathPropertiesButtonClick();

    TOutputHandOver FHandOver;
    QVector<TExportField> FExportFields;
    bool FShown = false;
    bool FOptionEventsOn = true;
    bool FExporting = false;
};
