/*
 * Builds the export windows shared by text and HTML export: small widget and action factories, a
 * runner that does the export on a worker thread while the GUI thread polls its progress, the base
 * window with ribbon, status bar and busy state, the data window that adds field, sort and
 * named-settings choices, and a small dialog that asks for a settings name. The base constructor
 * builds the ribbon and an empty Body; option widgets are created into Body, and FinishWindow then
 * lays everything out and connects the actions and the Stop button. An export goes through
 * RunBusyExport, which disables the window, runs the work with a shared counter and stop flag, and
 * restores the window on every path. Named settings are written and read through the file that
 * ExportSettingsFile picks for the window's export type.
 */
#include "output/ExportWindowParts.h"

#include "data/DataModuleVelora.h"
#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "output/FormVeloraExportLoadSettings.h"
#include "output/FormVeloraExportSaveSettings.h"
#include "output/FormVeloraMultiSelectFieldsExport.h"
#include "output/FormVeloraMultiSelectFieldsSortExport.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <climits>
#include <future>
#include <memory>

// The object name lets the button be found by name later; the parent makes Qt own it.
QRadioButton* ExportRadio(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* button = new QRadioButton(ACaption, AParent);
    button->setObjectName(QString::fromLatin1(AName));
    return button;
}

// Each widget is moved into the new box, even when it was created on another parent, and stacked
// vertically. The closing stretch keeps them at the top when the grid row makes the box taller
// than they need.
QGroupBox* ExportGroup(QWidget* AParent, const QString& ACaption, const QList<QWidget*>& AWidgets)
{
    auto* box = new QGroupBox(ACaption, AParent);
    auto* layout = new QVBoxLayout(box);
    for (QWidget* widget : AWidgets) {
        widget->setParent(box);
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    return box;
}

// The hint becomes the tooltip.
QAction* ExportAction(QObject* AOwner, const char* AName, const QString& ACaption, const QString& AHint)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(QString::fromLatin1(AName));
    action->setToolTip(AHint);
    return action;
}

// The count in parentheses after the caption, e.g. "Main Form Items" and 12 give "Main Form Items
// (12)".
QString ExportCountCaption(const QString& ABase, qint64 ACount)
{
    return ABase + QStringLiteral(" (") + QString::number(ACount) + QStringLiteral(")");
}

// The 1-based position of the first checked button, e.g. 2 when the second is checked. With none
// checked the result is 1, so an unset group reads as its first option.
int CheckedExportOption(const QList<QRadioButton*>& AButtons)
{
    for (int i = 0; i < AButtons.size(); ++i)
        if (AButtons.at(i)->isChecked())
            return i + 1;
    return 1;
}

// AIndex is 1-based. An index outside 1 to the button count (0, or 4 for three buttons) leaves the
// group as it is.
void CheckExportOption(const QList<QRadioButton*>& AButtons, int AIndex)
{
    if (AIndex >= 1 && AIndex <= AButtons.size())
        AButtons.at(AIndex - 1)->setChecked(true);
}

// Without settings the ribbon keeps its defaults. Any style name other than "2010" is shown as
// "2007".
void SetExportRibbonStyle(TRibbon* ARibbon)
{
    if (!Settings)
        return;
    ARibbon->SetColorScheme(Settings->ColorSchemeName);
    ARibbon->SetRibbonStyle(
        Settings->RibbonStyleName == QLatin1String("2010") ? QStringLiteral("2010") : QStringLiteral("2007"));
}

// One QButtonGroup per list, owned by AOwner, so exclusivity follows the lists and not the
// widgets' parents.
void MakeExclusiveGroups(QObject* AOwner, const QList<QList<QRadioButton*>>& AGroups)
{
    for (const QList<QRadioButton*>& group : AGroups) {
        auto* buttons = new QButtonGroup(AOwner);
        for (QRadioButton* button : group)
            buttons->addButton(button);
    }
}

QLineEdit* ExportEdit(QWidget* AParent, const char* AName, const QString& AText)
{
    auto* edit = new QLineEdit(AText, AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    return edit;
}

QToolButton* ExportBrowseButton(QWidget* AParent, const char* AName)
{
    auto* button = new QToolButton(AParent);
    button->setObjectName(QString::fromLatin1(AName));
    button->setText(QStringLiteral("..."));
    return button;
}

// The dialog opens in the folder the edit names when that folder exists, else in the backup folder
// from the settings, else at the dialog's default. Cancelling returns an empty name, which leaves
// the edit unchanged.
void ChooseExportFolder(QWidget* AParent, QLineEdit* AEdit)
{
    const QString current = AEdit->text().trimmed();
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current
        : Settings                                                         ? Settings->BackupFolder
                                                                           : QString();
    const QString folder = QFileDialog::getExistingDirectory(AParent, QString(), start);
    if (!folder.isEmpty())
        AEdit->setText(folder);
}

// The stretch pushes OK and Cancel to the right. The layout has no parent until the caller adds
// it.
QHBoxLayout* ExportButtonRow(QPushButton* AOk, QPushButton* ACancel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AOk);
    buttons->addWidget(ACancel);
    return buttons;
}

// Without a main window the position is left as it is.
void CenterOnMainWindow(QWidget* AWindow)
{
    if (QWidget* main = VeloraMainWindow ? VeloraMainWindow->MainWidget() : nullptr)
        AWindow->move(main->geometry().center() - AWindow->rect().center());
}

// Type 1 is the text export and type 2 the HTML export. Any other type, or no settings, gives an
// empty name.
QString ExportSettingsFile(int AExportType)
{
    if (!Settings)
        return QString();
    if (AExportType == 1)
        return Settings->IniExportTXTUserSettings;
    if (AExportType == 2)
        return Settings->IniExportHTMLUserSettings;
    return QString();
}

// The counter is captured by reference, so it must outlive the returned function. A relaxed store
// is enough, because only the latest value is read, by the progress timer.
std::function<void(qint64)> ExportCountSink(std::atomic<qint64>& ACount)
{
    return [&ACount](qint64 AWritten) { ACount.store(AWritten, std::memory_order_relaxed); };
}

// AWork runs on a new thread while this thread's timer copies the counter into the bar every 100
// ms. The counter and the timer are locals captured by reference. When WaitForWorker reports
// false, AStop is raised so the work can end, and the thread is joined before it is deleted.
void RunExportWorker(
    QProgressBar* AProgress, const std::function<void(std::atomic<qint64>& ACount)>& AWork, std::atomic_bool& AStop)
{
    std::atomic<qint64> count { 0 };
    QThread* worker = QThread::create([&] { AWork(count); });
    QTimer progress;
    progress.setInterval(100);
    QObject::connect(&progress, &QTimer::timeout, AProgress, [&] {
        const qint64 value = count.load(std::memory_order_relaxed);
        // The bar grows when more records are written than expected, e.g. a maximum of 100 and a
        // count of 130 give a maximum of 130. Values are capped at INT_MAX because QProgressBar
        // takes an int.
        if (value > AProgress->maximum())
            AProgress->setMaximum(int(qMin<qint64>(value, INT_MAX)));
        AProgress->setValue(int(qMin<qint64>(value, INT_MAX)));
    });
    progress.start();
    worker->start();
    if (!WaitForWorker(worker, nullptr)) {
        AStop = true;
        worker->wait();
    }
    delete worker;
}

// Called from a worker thread. AAsk is queued to AContext's thread and the future is polled every
// 50 ms. A stop request returns ADefault without waiting for the answer; the promise is shared, so
// the queued call can still set it after this function has returned.
int AskFromWorker(QObject* AContext, const std::function<int()>& AAsk, const std::atomic_bool& AStop, int ADefault)
{
    const auto answer = std::make_shared<std::promise<int>>();
    std::future<int> future = answer->get_future();
    QMetaObject::invokeMethod(
        AContext, [answer, AAsk] { answer->set_value(AAsk()); }, Qt::QueuedConnection);
    while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (AStop.load())
            return ADefault;
    }
    return future.get();
}

// FBusyActions lists the actions disabled during an export; derived windows append theirs. Body
// stays empty here and receives the option widgets.
TExportWindow::TExportWindow(QWidget* AParent)
    : QDialog(AParent)
{
    FExportFields = ExportFieldList();
    Ribbon = new TRibbon(this);
    Ribbon->setObjectName(QStringLiteral("Ribbon"));
    acnExport = ExportAction(this, "acnExport", QStringLiteral("Export"), QStringLiteral("Export"));
    acnCancelClose
        = ExportAction(this, "acnCancelClose", QStringLiteral("Cancel and Close"), QStringLiteral("Cancle and Close"));
    FBusyActions = { acnExport, acnCancelClose };
    RibbonTab = Ribbon->AddTab(QStringLiteral("tabEdit"), QStringLiteral("Edit"));
    TRibbonGroup* actions = RibbonTab->AddGroup(QStringLiteral("Actions"), QStringLiteral("grpActions"));
    actions->AddLargeButton(acnExport);
    actions->AddLargeButton(acnCancelClose);

    Body = new QWidget(this);
    BodyLayout = new QVBoxLayout(Body);
}

TExportWindow::~TExportWindow() = default;

// The button order 11, 12, 13 gives the Items values 1, 2, 3 that CheckedItems returns.
void TExportWindow::CreateItemOptions()
{
    rbPar11 = ExportRadio(Body, "rbPar11", QStringLiteral("Main Form Items"));
    rbPar12 = ExportRadio(Body, "rbPar12", QStringLiteral("All Items"));
    rbPar13 = ExportRadio(Body, "rbPar13", QStringLiteral("Selected Items"));
}

QGroupBox* TExportWindow::ItemsGroup()
{
    return ExportGroup(Body, QStringLiteral("Items to Export"), { rbPar11, rbPar12, rbPar13 });
}

// Ribbon, Body and status bar are stacked without margins, and Body takes the spare height. The
// progress bar and Stop stay hidden until RunExport shows them. Stop only raises FStopRequested,
// which RunExportWorker hands to the work.
void TExportWindow::FinishWindow()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    labStatus = new QLabel(StatusBar);
    labStatus->setObjectName(QStringLiteral("labStatus"));
    StatusBar->addWidget(labStatus, 1);
    ProgressBar = new QProgressBar(StatusBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setVisible(false);
    StatusBar->addPermanentWidget(ProgressBar);
    btnStop = new QPushButton(TesResourceString::StopCaption(), StatusBar);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setVisible(false);
    StatusBar->addPermanentWidget(btnStop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Ribbon);
    layout->addWidget(Body, 1);
    layout->addWidget(StatusBar);

    connect(acnExport, &QAction::triggered, this, Guarded(this, &TExportWindow::acnExportExecute));
    connect(acnCancelClose, &QAction::triggered, this, Guarded(this, &TExportWindow::acnCancelCloseExecute));
    connect(btnStop, &QPushButton::clicked, this, [this] { FStopRequested = true; });
    SetExportRibbonStyle(Ribbon);
}

void TExportWindow::SetHandOver(const TOutputHandOver& AHandOver)
{
    FHandOver = AHandOver;
}

// FShown makes the centering and FirstShow happen on the first show only; later shows of the same
// window skip them.
void TExportWindow::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    CenterOnMainWindow(this);
    RunGuarded([this] { FirstShow(); });
}

void TExportWindow::acnCancelCloseExecute()
{
    reject();
}

// Selected Items can be chosen only when the hand-over carries item ids, and its caption shows a
// count only then.
void TExportWindow::SetDefaultItems()
{
    rbPar11->setChecked(true);
    rbPar11->setText(ExportCountCaption(QStringLiteral("Main Form Items"), FHandOver.MainFormItems));
    rbPar12->setText(ExportCountCaption(QStringLiteral("All Items"), FHandOver.AllItems));
    const qint64 selected = FHandOver.ItemIDs.size();
    rbPar13->setEnabled(selected > 0);
    rbPar13->setText(selected > 0 ? ExportCountCaption(QStringLiteral("Selected Items"), selected)
                                  : QStringLiteral("Selected Items"));
}

int TExportWindow::CheckedItems() const
{
    return CheckedExportOption({ rbPar11, rbPar12, rbPar13 });
}

void TExportWindow::SetStatusText(const QString& AText)
{
    labStatus->setText(AText);
}

// The maximum is clamped to 0..INT_MAX, so a negative value gives 0. With a maximum of 0 Qt shows
// a busy indicator until the worker's count raises the maximum.
void TExportWindow::SetProgress(qint64 AMaximum, bool AShow)
{
    ProgressBar->setMaximum(int(qBound(qint64(0), AMaximum, qint64(INT_MAX))));
    ProgressBar->setValue(0);
    ProgressBar->setVisible(AShow);
}

// Disabling a direct child also disables everything inside it, so only Ribbon, Body and the other
// direct children need touching.
void TExportWindow::SetControlsEnabled(bool AEnabled)
{
    // The status bar stays usable: it holds the Stop button.
    for (QWidget* widget : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (widget != StatusBar)
            widget->setEnabled(AEnabled);
    for (QAction* action : FBusyActions)
        action->setEnabled(AEnabled);
}

// False while an export runs, or when the data module is missing or its connection is closed.
bool TExportWindow::CanExport() const
{
    return !FExporting && DMVelora && DMVelora->ADConnection1->Connected();
}

// The completed folder is shown in the edit even when it is invalid, so the user sees what was
// checked. False after a warning, either for an invalid destination or for a folder that could not
// be created.
bool TExportWindow::AcceptExportFolder(const THtmlDestination& ADestination, QLineEdit* AEdit)
{
    if (!ADestination.Folder.isEmpty() && ADestination.Folder != AEdit->text())
        AEdit->setText(ADestination.Folder);
    if (!ADestination.Valid) {
        TMessageService::Warning(ADestination.Message, this);
        return false;
    }
    if (!ForceExportFolder(ADestination.Folder)) {
        TMessageService::Warning(TesResourceString::CouldNotCreateFolder(ADestination.Folder), this);
        return false;
    }
    return true;
}

// Pairs with EndExport. The override cursor is kept on a stack, so each BeginExport needs exactly
// one EndExport.
void TExportWindow::BeginExport()
{
    FExporting = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetControlsEnabled(false);
}

// Clears the status, hides the progress bar and Stop, and re-enables the controls before
// FExporting drops.
void TExportWindow::EndExport()
{
    SetStatusText(QString());
    SetProgress(0, false);
    btnStop->setVisible(false);
    SetControlsEnabled(true);
    QApplication::restoreOverrideCursor();
    FExporting = false;
}

// FStopRequested is cleared before the worker starts, so a stop left over from an earlier run
// cannot end this one.
void TExportWindow::RunExport(
    const QString& AStatus, qint64 AMaximum, const std::function<void(std::atomic<qint64>& ACount)>& AWork)
{
    SetStatusText(AStatus);
    SetProgress(AMaximum, true);
    btnStop->setVisible(true);
    btnStop->setEnabled(true);
    FStopRequested = false;
    RunExportWorker(ProgressBar, AWork, FStopRequested);
}

// EndExport runs on both the normal and the throwing path, so a failing export still restores the
// controls and the cursor. The exception then goes on to the caller.
void TExportWindow::RunBusyExport(
    const QString& AStatus, qint64 AMaximum, const std::function<void(std::atomic<qint64>& ACount)>& AWork)
{
    BeginExport();
    try {
        RunExport(AStatus, AMaximum, AWork);
    } catch (...) {
        EndExport();
        throw;
    }
    EndExport();
}

// The cases are checked in order: completed, stopped, file not created, other failure. Only a
// completed export closes the window (accept); the others leave it open for another try. A failure
// names FailedFile when it is set, else AFile.
void TExportWindow::ReportExportResult(
    const TExportResult& AResult, const QString& AFile, const QString& AStoppedMessage)
{
    if (AResult.Completed) {
        TMessageService::Information(TesResourceString::RecordsExportedTo(AResult.Written, AFile), this);
        accept();
    } else if (AResult.Stopped) {
        TMessageService::Information(AStoppedMessage, this);
    } else if (AResult.OpenFailed) {
        TMessageService::Warning(TesResourceString::CouldNotCreateFile(AFile, AResult.Error), this);
    } else {
        TMessageService::Error(
            TesResourceString::ExportFailed(AResult.FailedFile.isEmpty() ? AFile : AResult.FailedFile, AResult.Error),
            this);
    }
}

// Both dialogs are held as functions: FAskSettingsName opens the save or the load dialog by ASave,
// and FPickFields opens the field or the sort picker by ASort. The save and load actions join
// FBusyActions, so they are disabled during an export.
TExportDataWindow::TExportDataWindow(int AExportType, QWidget* AParent)
    : TExportWindow(AParent)
    , FExportType(AExportType)
{
    FAskSettingsName = [AExportType](bool ASave, const QStringList& ANames) {
        return ASave ? TfrmVeloraExportSaveSettings::Execute(AExportType, ANames)
                     : TfrmVeloraExportLoadSettings::Execute(ANames);
    };
    FPickFields = [this](QStringList& AList, bool ASort) {
        return ASort ? TfrmVeloraMultiSelectFieldsSortExport::Execute(this, AList)
                     : TfrmVeloraMultiSelectFieldsExport::Execute(this, AList);
    };
    acnSaveExportSettings = ExportAction(
        this, "acnSaveExportSettings", QStringLiteral("Save Export Settings"), QStringLiteral("Save Export Settings"));
    acnLoadExportSettings = ExportAction(
        this, "acnLoadExportSettings", QStringLiteral("Load Export Settings"), QStringLiteral("Load Export Settings"));
    FBusyActions << acnSaveExportSettings << acnLoadExportSettings;
    TRibbonGroup* custom = RibbonTab->AddGroup(QStringLiteral("Custom"), QStringLiteral("grpCustom"));
    custom->AddLargeButton(acnSaveExportSettings);
    custom->AddLargeButton(acnLoadExportSettings);
    connect(acnSaveExportSettings, &QAction::triggered, this,
        Guarded(this, &TExportDataWindow::acnSaveExportSettingsExecute));
    connect(acnLoadExportSettings, &QAction::triggered, this,
        Guarded(this, &TExportDataWindow::acnLoadExportSettingsExecute));
    CreateFieldLists();
}

TExportDataWindow::~TExportDataWindow() = default;

// Items, fields and sort are placed side by side in grid columns 0 to 2. The radio order gives the
// Fields values 1 to 3 and the Sort values 1 to 2 read by CheckedExportOption.
void TExportDataWindow::CreateFieldOptions()
{
    rbPar21 = ExportRadio(Body, "rbPar21", QStringLiteral("Main Form Settings"));
    rbPar22 = ExportRadio(Body, "rbPar22", QStringLiteral("All Fields"));
    rbPar23 = ExportRadio(Body, "rbPar23", QStringLiteral("Custom Fields"));
    btnFieldsExport = new QPushButton(QStringLiteral("Edit ..."), Body);
    btnFieldsExport->setObjectName(QStringLiteral("btnFieldsExport"));
    rbPar31 = ExportRadio(Body, "rbPar31", QStringLiteral("Main Form Settings"));
    rbPar32 = ExportRadio(Body, "rbPar32", QStringLiteral("Custom Fields"));
    btnFieldsSort = new QPushButton(QStringLiteral("Edit ..."), Body);
    btnFieldsSort->setObjectName(QStringLiteral("btnFieldsSort"));

    OptionsGrid = new QGridLayout;
    OptionsGrid->addWidget(ItemsGroup(), 0, 0);
    OptionsGrid->addWidget(
        ExportGroup(Body, QStringLiteral("Fields to Export"), { rbPar21, rbPar22, rbPar23, btnFieldsExport }), 0, 1);
    OptionsGrid->addWidget(
        ExportGroup(Body, QStringLiteral("Field Sort Order"), { rbPar31, rbPar32, btnFieldsSort }), 0, 2);
    MakeExclusiveGroups(this, { { rbPar11, rbPar12, rbPar13 }, { rbPar21, rbPar22, rbPar23 }, { rbPar31, rbPar32 } });

    connect(btnFieldsExport, &QPushButton::clicked, this, Guarded(this, &TExportDataWindow::btnFieldsExportClick));
    connect(btnFieldsSort, &QPushButton::clicked, this, Guarded(this, &TExportDataWindow::btnFieldsSortClick));
    // Option handlers run on a click only (toggled by the user to checked), and not while
    // MngOptionEvents has them detached.
    for (QRadioButton* button : { rbPar21, rbPar22, rbPar23 })
        connect(button, &QRadioButton::clicked, this, Guarded(this, &TExportDataWindow::rbFieldToExportClick));
    for (QRadioButton* button : { rbPar31, rbPar32 })
        connect(button, &QRadioButton::clicked, this, Guarded(this, &TExportDataWindow::rbFieldSortOrderClick));
}

void TExportDataWindow::CreateFieldLists()
{
    FstCustomExportFields.clear();
    FstAllExportFields.clear();
    FstCustomSortFields.clear();
}

void TExportDataWindow::SetDefaultFieldChoices()
{
    SetDefaultItems();
    rbPar21->setChecked(true);
    rbPar31->setChecked(true);
    btnFieldsExport->setEnabled(false);
    btnFieldsSort->setEnabled(false);
}

// Mode 1 turns the option handlers off; any other mode turns them on.
void TExportDataWindow::MngOptionEvents(int AMode)
{
    FOptionEventsOn = AMode != 1;
}

// The names are taken in FExportFields order.
void TExportDataWindow::FillAllExportFields()
{
    FstAllExportFields.clear();
    for (const TExportField& field : FExportFields)
        FstAllExportFields << field.FieldName;
}

// A custom list is replaced only when its option is chosen; otherwise the list already held is
// kept. All fields are filled only when first needed. An option number out of range leaves its
// group unchanged.
void TExportDataWindow::SetFieldChoices(
    int AItems, int AFields, int ASort, const QStringList& ACustomFields, const QStringList& ACustomSort)
{
    // A selection the Collection window did not hand over cannot be exported.
    CheckExportOption({ rbPar11, rbPar12, rbPar13 }, AItems == 3 && !rbPar13->isEnabled() ? 1 : AItems);
    CheckExportOption({ rbPar21, rbPar22, rbPar23 }, AFields);
    CheckExportOption({ rbPar31, rbPar32 }, ASort);
    if (AFields == 3)
        FstCustomExportFields = ACustomFields;
    if (AFields == 2 && FstAllExportFields.isEmpty())
        FillAllExportFields();
    if (ASort == 2)
        FstCustomSortFields = ACustomSort;
}

// Fields can be edited for every choice but Main Form; sort can be edited only for the custom
// order.
void TExportDataWindow::UpdateFieldButtons()
{
    btnFieldsExport->setEnabled(!rbPar21->isChecked());
    btnFieldsSort->setEnabled(rbPar32->isChecked());
}

// Fields option 2 takes the full list, 3 the custom list, and anything else the hand-over's fields
// with the extra flag set. Sort option 2 builds the order from the custom sort list; otherwise the
// main form's order is used. The item choice becomes the where text, and ALimit and APicture go
// through unchanged.
TExportPlan TExportDataWindow::FieldChoicesPlan(int ALimit, bool APicture) const
{
    const int choice = CheckedExportOption({ rbPar21, rbPar22, rbPar23 });
    QStringList fields;
    if (choice == 2)
        fields = CheckedExportFields(FstAllExportFields, FExportFields);
    else if (choice == 3)
        fields = CheckedExportFields(FstCustomExportFields, FExportFields);
    else
        fields = CheckedExportFields(FHandOver.ExportFields, FExportFields, true);
    const QString orderBy = CheckedExportOption({ rbPar31, rbPar32 }) == 2
        ? CustomSortOrderBy(FstCustomSortFields, FExportFields)
        : FHandOver.MainOrderBy;
    return BuildExportPlan(
        fields, FExportFields, ExportWhereText(TExportItems(CheckedItems()), FHandOver), orderBy, ALimit, APicture);
}

// Lists are filled only the first time their option is chosen, so earlier edits survive switching
// back and forth.
void TExportDataWindow::rbFieldToExportClick()
{
    if (!FOptionEventsOn)
        return;
    btnFieldsExport->setEnabled(!rbPar21->isChecked());
    if (rbPar22->isChecked() && FstAllExportFields.isEmpty())
        FillAllExportFields();
    if (rbPar23->isChecked() && FstCustomExportFields.isEmpty())
        FstCustomExportFields = DefaultCustomExportFields();
    OptionsChanged();
}

void TExportDataWindow::rbFieldSortOrderClick()
{
    if (!FOptionEventsOn)
        return;
    btnFieldsSort->setEnabled(rbPar32->isChecked());
    if (rbPar32->isChecked() && FstCustomSortFields.isEmpty())
        FstCustomSortFields = DefaultCustomSortFields();
    OptionsChanged();
}

// A copy of the list for the current option is edited; a cancelled picker leaves every list
// unchanged.
void TExportDataWindow::btnFieldsExportClick()
{
    QStringList list = rbPar22->isChecked() ? FstAllExportFields
        : rbPar23->isChecked()              ? FstCustomExportFields
                                            : FHandOver.ExportFields;
    if (!FPickFields(list, false))
        return;
    // Dropping fields while All Fields is chosen switches to Custom, with the handlers off so the
    // list is not refilled with defaults. The picked list then becomes the custom fields, e.g.
    // keeping 15 of 20 fields gives a custom list of those 15.
    if (rbPar22->isChecked() && list.size() < FExportFields.size()) {
        MngOptionEvents(1);
        rbPar23->setChecked(true);
        MngOptionEvents(0);
    }
    if (rbPar22->isChecked())
        FstAllExportFields = list;
    else if (rbPar23->isChecked())
        FstCustomExportFields = list;
    OptionsChanged();
}

void TExportDataWindow::btnFieldsSortClick()
{
    QStringList list = FstCustomSortFields;
    if (!FPickFields(list, true))
        return;
    FstCustomSortFields = list;
    OptionsChanged();
}

// False without settings; otherwise WriteSettings writes into the file for this window's export
// type.
bool TExportDataWindow::SaveExportSettings(const QString& AName)
{
    return Settings && WriteSettings(ExportSettingsFile(FExportType), AName);
}

// OptionsChanged runs only after a successful read.
bool TExportDataWindow::LoadExportSettings(const QString& AName)
{
    if (!Settings || !ReadSettings(ExportSettingsFile(FExportType), AName))
        return false;
    OptionsChanged();
    return true;
}

// The existing section names are offered. A blank answer does nothing; a name that cannot be saved
// brings a warning.
void TExportDataWindow::acnSaveExportSettingsExecute()
{
    if (!Settings)
        return;
    const QString name = FAskSettingsName(true, TIniFile(ExportSettingsFile(FExportType)).ReadSections()).trimmed();
    if (!name.isEmpty() && !SaveExportSettings(name))
        TMessageService::Warning(TesResourceString::ExportSettingNameRefused(name), this);
}

// A blank answer does nothing.
void TExportDataWindow::acnLoadExportSettingsExecute()
{
    if (!Settings)
        return;
    const QString name = FAskSettingsName(false, TIniFile(ExportSettingsFile(FExportType)).ReadSections()).trimmed();
    if (!name.isEmpty())
        LoadExportSettings(name);
}

// The editable combo, used for saving, accepts a new name; NoInsert keeps typed text out of the
// list of existing names. The width is fixed at 340 and the height comes from the size hint.
TExportSettingsDialog::TExportSettingsDialog(
    QWidget* AParent, const QString& AObjectName, const QString& ATitle, const QString& ALabel, bool AEditable)
    : QDialog(AParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(AObjectName);
    setWindowTitle(ATitle);
    labName = new QLabel(ALabel, this);
    dbeName = new QComboBox(this);
    dbeName->setObjectName(QStringLiteral("dbeName"));
    if (AEditable) {
        dbeName->setEditable(true);
        dbeName->setInsertPolicy(QComboBox::NoInsert);
    }
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labName);
    layout->addWidget(dbeName);
    layout->addLayout(ExportButtonRow(btnOK, btnCancel));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(340, sizeHint().height());
}

// The name box gets the focus each time the dialog is shown.
void TExportSettingsDialog::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    CenterOnMainWindow(this);
    dbeName->setFocus();
}

// Cancel gives an empty name, the same as a blank entry, so callers cannot tell the two apart.
QString TExportSettingsDialog::RunForName()
{
    if (exec() != QDialog::Accepted)
        return QString();
    return dbeName->currentText().trimmed();
}
