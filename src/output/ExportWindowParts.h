#pragma once

#include "framework/TesMainWindow.h"
#include "output/ExportCore.h"
#include "output/ExportHtml.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <atomic>
#include <functional>

class QAction;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TRibbon;
class TRibbonTab;

// Small parts that the export windows build their option groups and ribbons from.
// User-interface thread only.

QRadioButton* ExportRadio(QWidget* AParent, const char* AName, const QString& ACaption);
// A group box with the widgets one below the other.
QGroupBox* ExportGroup(QWidget* AParent, const QString& ACaption, const QList<QWidget*>& AWidgets);
QAction* ExportAction(QObject* AOwner, const char* AName, const QString& ACaption, const QString& AHint);
// "Main Form Items (30)".
QString ExportCountCaption(const QString& ABase, qint64 ACount);
// The number (from 1) of the checked button of a group; 1 when none is.
int CheckedExportOption(const QList<QRadioButton*>& AButtons);
// Checks button AIndex (from 1); an index outside the group leaves it as it was.
void CheckExportOption(const QList<QRadioButton*>& AButtons, int AIndex);
// The colour scheme and ribbon style of the settings.
void SetExportRibbonStyle(TRibbon* ARibbon);
// Makes each list of buttons an exclusive group of its own.
void MakeExclusiveGroups(QObject* AOwner, const QList<QList<QRadioButton*>>& AGroups);

// A line edit and the "..." button that browses for what it holds.
QLineEdit* ExportEdit(QWidget* AParent, const char* AName, const QString& AText = QString());
QToolButton* ExportBrowseButton(QWidget* AParent, const char* AName);
// Lets the user pick a folder for AEdit, starting in the folder it holds, else in the
// backup folder of the settings.
void ChooseExportFolder(QWidget* AParent, QLineEdit* AEdit);
// The right-aligned row of a dialog's OK and Cancel buttons.
QHBoxLayout* ExportButtonRow(QPushButton* AOk, QPushButton* ACancel);
// Places AWindow over the middle of the main window (when there is one).
void CenterOnMainWindow(QWidget* AWindow);
// The settings file of saved export settings: 1 the text export's ExportTXT.ini, 2 the
// HTML export's ExportHTML.ini; empty for another type or without settings.
QString ExportSettingsFile(int AExportType);
// Hands the written count of a writer to the count RunExportWorker publishes.
std::function<void(qint64)> ExportCountSink(std::atomic<qint64>& ACount);

// Runs AWork on a thread of its own while the window stays usable, moving AProgress to
// the count AWork publishes every 100 ms. When the program quits meanwhile, AStop is set
// and the work is waited for.
void RunExportWorker(class QProgressBar* AProgress, const std::function<void(std::atomic<qint64>& ACount)>& AWork,
    std::atomic_bool& AStop);

// Asks, from a worker, a question that the user-interface thread shows through AContext;
// while it waits it watches AStop, and a stop or a context that is gone answers ADefault.
int AskFromWorker(QObject* AContext, const std::function<int()>& AAsk, const std::atomic_bool& AStop, int ADefault);

// What the export windows share: the ribbon's Export and Cancel and Close, "Items to
// Export", the status bar with its progress and Stop button, the placing on first show,
// the busy state while a worker writes and the messages at the end.
//
// A window builds itself in the order its controls take the focus: this constructor makes
// the ribbon and the body, the window adds its own controls to BodyLayout and calls
// CreateItemOptions where "Items to Export" comes, and FinishWindow last.
// User-interface thread only.
class TExportWindow : public QDialog
{
    Q_OBJECT
public:
    ~TExportWindow() override;

    // What the Collection window hands over; set before the window is shown.
    void SetHandOver(const TOutputHandOver& AHandOver);
    const TOutputHandOver& HandOver() const { return FHandOver; }

    // The stop request of the running export (the Stop button sets it).
    std::atomic_bool FStopRequested { false };

    TRibbon* Ribbon;
    QAction* acnExport;
    QAction* acnCancelClose;
    QRadioButton* rbPar11;
    QRadioButton* rbPar12;
    QRadioButton* rbPar13;
    QStatusBar* StatusBar;
    QLabel* labStatus;
    QProgressBar* ProgressBar;
    // Shown while the file is written; stops the export.
    QPushButton* btnStop;

protected:
    explicit TExportWindow(QWidget* AParent);

    void CreateItemOptions();
    // "Items to Export" as a group of its own.
    QGroupBox* ItemsGroup();
    void FinishWindow();

    void showEvent(QShowEvent* AEvent) override;
    // What the window does when it first shows.
    virtual void FirstShow() = 0;
    virtual void acnExportExecute() = 0;
    void acnCancelCloseExecute();

    // "Main Form Items" checked, and the counts of the hand-over in the captions.
    void SetDefaultItems();
    int CheckedItems() const;

    void SetStatusText(const QString& AText);
    void SetProgress(qint64 AMaximum, bool AShow);
    void SetControlsEnabled(bool AEnabled);

    // Whether an export may start: none running and the collection open.
    bool CanExport() const;
    // Shows the checked ADestination's folder in AEdit and makes the folder; false after
    // telling the user why it cannot be written to.
    bool AcceptExportFolder(const THtmlDestination& ADestination, QLineEdit* AEdit);
    // The window busy (wait cursor, controls off) until EndExport.
    void BeginExport();
    void EndExport();
    // Shows AStatus, the progress up to AMaximum and the Stop button, and runs AWork on a
    // worker (RunExportWorker).
    void RunExport(
        const QString& AStatus, qint64 AMaximum, const std::function<void(std::atomic<qint64>& ACount)>& AWork);
    // The same with the window busy from the start to the end, also when AWork throws.
    void RunBusyExport(
        const QString& AStatus, qint64 AMaximum, const std::function<void(std::atomic<qint64>& ACount)>& AWork);
    // The message at the end: where the records went (and the window closes), that the
    // user stopped (AStoppedMessage), that AFile could not be created, or why it failed.
    void ReportExportResult(const TExportResult& AResult, const QString& AFile, const QString& AStoppedMessage);

    TRibbonTab* RibbonTab;
    QWidget* Body;
    QVBoxLayout* BodyLayout;
    // The actions that are off while an export runs.
    QList<QAction*> FBusyActions;

    TOutputHandOver FHandOver;
    QVector<TExportField> FExportFields;
    bool FShown = false;
    bool FExporting = false;
};

// The text and HTML export windows: beside the items, which fields in which order, the
// field pickers and the saved settings by name (AExportType 1 text, 2 HTML). A window calls
// CreateFieldOptions after CreateItemOptions; OptionsGrid then holds the three groups in
// its first row, and the window adds its own and puts the grid into its body.
class TExportDataWindow : public TExportWindow
{
    Q_OBJECT
public:
    ~TExportDataWindow() override;

    // Saved settings by name; the handlers ask for the name first.
    bool SaveExportSettings(const QString& AName);
    bool LoadExportSettings(const QString& AName);

    // How the handlers ask for a setting's name and run the field pickers: the export
    // dialogs, unless a test answers in their place. A name dialog returns an empty text on
    // Cancel; a picker returns false on Cancel and otherwise the chosen list.
    std::function<QString(bool ASave, const QStringList& ANames)> FAskSettingsName;
    std::function<bool(QStringList& AList, bool ASort)> FPickFields;

    QAction* acnSaveExportSettings;
    QAction* acnLoadExportSettings;
    QRadioButton* rbPar21;
    QRadioButton* rbPar22;
    QRadioButton* rbPar23;
    QRadioButton* rbPar31;
    QRadioButton* rbPar32;
    QPushButton* btnFieldsExport;
    QPushButton* btnFieldsSort;

    QStringList FstCustomExportFields;
    QStringList FstAllExportFields;
    QStringList FstCustomSortFields;

protected:
    TExportDataWindow(int AExportType, QWidget* AParent);

    void CreateFieldOptions();
    QGridLayout* OptionsGrid;

    // Writes the current options under AName into AIniFile; reads them back and shows them.
    virtual bool WriteSettings(const QString& AIniFile, const QString& AName) = 0;
    virtual bool ReadSettings(const QString& AIniFile, const QString& AName) = 0;
    // After the user changed what is exported (the text export refreshes its preview).
    virtual void OptionsChanged() { }

    void CreateFieldLists();
    // The default items, "Main Form Settings" for the fields and the sort, pickers off.
    void SetDefaultFieldChoices();
    void MngOptionEvents(int AMode);
    void FillAllExportFields();
    // The fields, sort and items choices as the controls show them, and back.
    template <typename TOptions> void GetFieldChoices(TOptions& AOptions) const
    {
        AOptions.Items = CheckedItems();
        AOptions.Fields = CheckedExportOption({ rbPar21, rbPar22, rbPar23 });
        AOptions.Sort = CheckedExportOption({ rbPar31, rbPar32 });
        AOptions.CustomFields = FstCustomExportFields;
        AOptions.CustomSort = FstCustomSortFields;
    }
    template <typename TOptions> void SetFieldChoices(const TOptions& AOptions)
    {
        SetFieldChoices(AOptions.Items, AOptions.Fields, AOptions.Sort, AOptions.CustomFields, AOptions.CustomSort);
    }
    void SetFieldChoices(
        int AItems, int AFields, int ASort, const QStringList& ACustomFields, const QStringList& ACustomSort);
    // The buttons of the pickers on as the field and sort choices allow.
    void UpdateFieldButtons();
    // The plan of the current fields, sort and items choices; every field name checked.
    TExportPlan FieldChoicesPlan(int ALimit, bool APicture) const;

    void rbFieldToExportClick();
    void rbFieldSortOrderClick();
    void btnFieldsExportClick();
    void btnFieldsSortClick();
    void acnSaveExportSettingsExecute();
    void acnLoadExportSettingsExecute();

    bool FOptionEventsOn = true;

private:
    int FExportType;
};

// The name dialogs of the saved export settings: a line of text, the saved names and OK
// and Cancel, placed over the main window with the names focused. Made for one use and
// shown modally. User-interface thread only.
class TExportSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    QLabel* labName;
    QComboBox* dbeName;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    // AEditable: the user may type a new name.
    TExportSettingsDialog(
        QWidget* AParent, const QString& AObjectName, const QString& ATitle, const QString& ALabel, bool AEditable);
    void showEvent(QShowEvent* AEvent) override;
    // Runs the dialog modally: the trimmed name after OK, empty on Cancel.
    QString RunForName();
};
