#pragma once

#include "framework/TesMainWindow.h"
#include "output/ExportCore.h"
#include "output/ExportText.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;
class TRibbon;

// "Export to Text File": the records the Collection window hands over, written as
// delimited text. The options give an export plan (output/ExportCore); the preview shows
// the first lines of that plan and the file is written by WriteTextExport on a worker
// thread while this window shows the progress and a Stop button.
//
// Ownership: made for one use by the shell, shown modally and deleted after. Owns its
// lists and widgets. User-interface thread only (the worker reads the database through
// DMVelora's first connection, which serialises the calls).
class TfrmVeloraExportDataToTXT : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraExportDataToTXT(QWidget* AParent = nullptr);
    ~TfrmVeloraExportDataToTXT() override;

    // What the Collection window hands over; set before the window is shown.
    void SetHandOver(const TOutputHandOver& AHandOver);
    const TOutputHandOver& HandOver() const { return FHandOver; }

    // The options as the controls show them, and back (without the click handlers).
    TTextExportOptions Options() const;
    void SetOptions(const TTextExportOptions& AOptions);

    // The plan of the current options: every field name checked, ALimit > 0 for a preview.
    TExportPlan CurrentPlan(int ALimit = 0) const;

    void SetDefaultOptions();
    // 1: the preview; 2: the file (after the destination checks of acnExportExecute).
    void ExportData(int AMode);

    // Saved settings by name (ExportTXT.ini); the handlers ask for the name first.
    bool SaveExportSettings(const QString& AName);
    bool LoadExportSettings(const QString& AName);

    // How the handlers ask for a setting's name and run the field pickers: the export
    // dialogs, unless a test answers in their place. A name dialog returns an empty text on
    // Cancel; a picker returns false on Cancel and otherwise the chosen list.
    std::function<QString(bool ASave, const QStringList& ANames)> FAskSettingsName;
    std::function<bool(QStringList& AList, bool ASort)> FPickFields;

    // The worker's progress as it was last shown, and the stop request of the running
    // export (the Stop button sets it).
    std::atomic_bool FStopRequested { false };

    TRibbon* Ribbon;
    QAction* acnExport;
    QAction* acnCancelClose;
    QAction* acnSaveExportSettings;
    QAction* acnLoadExportSettings;
    QLineEdit* dbeDestinationFile;
    QToolButton* btnDestinationFile;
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
    QRadioButton* rbPar43;
    QRadioButton* rbPar44;
    QRadioButton* rbPar51;
    QRadioButton* rbPar52;
    QRadioButton* rbPar53;
    QPushButton* btnFieldsExport;
    QPushButton* btnFieldsSort;
    QCheckBox* chkFieldNames;
    QLabel* labPreview;
    QPlainTextEdit* memPreview;
    QStatusBar* StatusBar;
    QLabel* labStatus;
    QProgressBar* ProgressBar;
    // Shown while the file is written; stops the export.
    QPushButton* btnStop;

    QStringList FstCustomExportFields;
    QStringList FstAllExportFields;
    QStringList FstCustomSortFields;

    // The outcome of the last file export, for the caller and tests.
    TTextExportResult FLastResult;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void CreateFieldLists();
    void SetRibbonStyle();
    void MngOptionEvents(int AMode);
    void SetStatusText(const QString& AText);
    void SetProgress(qint64 AMaximum, bool AShow);
    void SetControlsEnabled(bool AEnabled);

    void rbOptionClick();
    void rbFieldToExportClick();
    void rbFieldSortOrderClick();
    void btnFieldsExportClick();
    void btnFieldsSortClick();
    void acnExportExecute();
    void acnCancelCloseExecute();
    void acnSaveExportSettingsExecute();
    void acnLoadExportSettingsExecute();
    void dbeDestinationFileExit();
    void dbeDestinationFilePropertiesButtonClick();

    void FillAllExportFields();
    QString DefaultAskSettingsName(bool ASave, const QStringList& ANames);
    bool DefaultPickFields(QStringList& AList, bool ASort);

    TOutputHandOver FHandOver;
    QVector<TExportField> FExportFields;
    bool FShown = false;
    bool FOptionEventsOn = true;
    bool FExporting = false;
};
