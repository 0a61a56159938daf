#include "output/FormVeloraExportDataToHTML.h"

#include "data/DataModuleVelora.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "output/ExportWindowParts.h"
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
#include <QCheckBox>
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
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmVeloraExportDataToHTML::TfrmVeloraExportDataToHTML(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmVeloraExportDataToHTML"));
    setWindowTitle(QStringLiteral("Export to HTML"));
    setMinimumSize(751, 480);
    FExportFields = ExportFieldList();
    FAskSettingsName = [](bool ASave, const QStringList& ANames) {
        return ASave ? TfrmVeloraExportSaveSettings::Execute(2, ANames) : TfrmVeloraExportLoadSettings::Execute(ANames);
    };
    FPickFields = [this](QStringList& AList, bool ASort) {
        return ASort ? TfrmVeloraMultiSelectFieldsSortExport::Execute(this, AList)
                     : TfrmVeloraMultiSelectFieldsExport::Execute(this, AList);
    };

    Ribbon = new TRibbon(this);
    Ribbon->setObjectName(QStringLiteral("Ribbon"));
    acnExport = ExportAction(this, "acnExport", QStringLiteral("Export"), QStringLiteral("Export"));
    acnCancelClose
        = ExportAction(this, "acnCancelClose", QStringLiteral("Cancel and Close"), QStringLiteral("Cancle and Close"));
    acnSaveExportSettings = ExportAction(
        this, "acnSaveExportSettings", QStringLiteral("Save Export Settings"), QStringLiteral("Save Export Settings"));
    acnLoadExportSettings = ExportAction(
        this, "acnLoadExportSettings", QStringLiteral("Load Export Settings"), QStringLiteral("Load Export Settings"));
    TRibbonTab* tab = Ribbon->AddTab(QStringLiteral("tabEdit"), QStringLiteral("Edit"));
    TRibbonGroup* actions = tab->AddGroup(QStringLiteral("Actions"), QStringLiteral("grpActions"));
    actions->AddLargeButton(acnExport);
    actions->AddLargeButton(acnCancelClose);
    TRibbonGroup* custom = tab->AddGroup(QStringLiteral("Custom"), QStringLiteral("grpCustom"));
    custom->AddLargeButton(acnSaveExportSettings);
    custom->AddLargeButton(acnLoadExportSettings);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    auto* files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("Destination Folder: "), body), 0, 0);
    dbeDestinationPath = new QLineEdit(body);
    dbeDestinationPath->setObjectName(QStringLiteral("dbeDestinationPath"));
    files->addWidget(dbeDestinationPath, 0, 1);
    btnDestinationPath = new QToolButton(body);
    btnDestinationPath->setObjectName(QStringLiteral("btnDestinationPath"));
    btnDestinationPath->setText(QStringLiteral("..."));
    files->addWidget(btnDestinationPath, 0, 2);
    files->addWidget(new QLabel(QStringLiteral("Index File Name: "), body), 1, 0);
    dbeIndexFilename = new QLineEdit(QStringLiteral("index.html"), body);
    dbeIndexFilename->setObjectName(QStringLiteral("dbeIndexFilename"));
    files->addWidget(dbeIndexFilename, 1, 1);
    bodyLayout->addLayout(files);

    rbPar11 = ExportRadio(body, "rbPar11", QStringLiteral("Main Form Items"));
    rbPar12 = ExportRadio(body, "rbPar12", QStringLiteral("All Items"));
    rbPar13 = ExportRadio(body, "rbPar13", QStringLiteral("Selected Items"));
    rbPar21 = ExportRadio(body, "rbPar21", QStringLiteral("Main Form Settings"));
    rbPar22 = ExportRadio(body, "rbPar22", QStringLiteral("All Fields"));
    rbPar23 = ExportRadio(body, "rbPar23", QStringLiteral("Custom Fields"));
    btnFieldsExport = new QPushButton(QStringLiteral("Edit ..."), body);
    btnFieldsExport->setObjectName(QStringLiteral("btnFieldsExport"));
    rbPar31 = ExportRadio(body, "rbPar31", QStringLiteral("Main Form Settings"));
    rbPar32 = ExportRadio(body, "rbPar32", QStringLiteral("Custom Fields"));
    btnFieldsSort = new QPushButton(QStringLiteral("Edit ..."), body);
    btnFieldsSort->setObjectName(QStringLiteral("btnFieldsSort"));
    rbPar41 = ExportRadio(body, "rbPar41", QStringLiteral("Overwrite"));
    rbPar42 = ExportRadio(body, "rbPar42", QStringLiteral("Skip"));
    rbPar51 = ExportRadio(body, "rbPar51", QStringLiteral("Double Quote (\")"));
    rbPar52 = ExportRadio(body, "rbPar52", QStringLiteral("Single Quote (')"));
    rbPar53 = ExportRadio(body, "rbPar53", QStringLiteral("None"));
    chkIncludeFieldNames = new QCheckBox(QStringLiteral("Include Field Names"), body);
    chkIncludeFieldNames->setObjectName(QStringLiteral("chkIncludeFieldNames"));
    auto* columns = new QWidget(body);
    auto* columnsLayout = new QHBoxLayout(columns);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    columnsLayout->addWidget(new QLabel(QStringLiteral("Column Count:"), columns));
    dbeColumnCount = new QSpinBox(columns);
    dbeColumnCount->setObjectName(QStringLiteral("dbeColumnCount"));
    dbeColumnCount->setRange(1, 9);
    dbeColumnCount->setValue(2);
    columnsLayout->addWidget(dbeColumnCount);
    columnsLayout->addStretch(1);
    chkIncludeEmptyFields = new QCheckBox(QStringLiteral("Include Empty Fields"), body);
    chkIncludeEmptyFields->setObjectName(QStringLiteral("chkIncludeEmptyFields"));

    auto* options = new QGridLayout;
    options->addWidget(ExportGroup(body, QStringLiteral("Items to Export"), { rbPar11, rbPar12, rbPar13 }), 0, 0);
    options->addWidget(
        ExportGroup(body, QStringLiteral("Fields to Export"), { rbPar21, rbPar22, rbPar23, btnFieldsExport }), 0, 1);
    options->addWidget(
        ExportGroup(body, QStringLiteral("Field Sort Order"), { rbPar31, rbPar32, btnFieldsSort }), 0, 2);
    options->addWidget(
        ExportGroup(body, QStringLiteral("List Type"), { chkIncludeFieldNames, columns, chkIncludeEmptyFields }), 1, 0);
    options->addWidget(ExportGroup(body, QStringLiteral("Existing Details"), { rbPar41, rbPar42 }), 1, 1);
    options->addWidget(ExportGroup(body, QStringLiteral("Text Qualifier"), { rbPar51, rbPar52, rbPar53 }), 1, 2);
    bodyLayout->addLayout(options);
    bodyLayout->addStretch(1);
    MakeExclusiveGroups(this,
        { { rbPar11, rbPar12, rbPar13 }, { rbPar21, rbPar22, rbPar23 }, { rbPar31, rbPar32 }, { rbPar41, rbPar42 },
            { rbPar51, rbPar52, rbPar53 } });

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
    layout->addWidget(body, 1);
    layout->addWidget(StatusBar);

    connect(acnExport, &QAction::triggered, this, Guarded(this, &TfrmVeloraExportDataToHTML::acnExportExecute));
    connect(
        acnCancelClose, &QAction::triggered, this, Guarded(this, &TfrmVeloraExportDataToHTML::acnCancelCloseExecute));
    connect(acnSaveExportSettings, &QAction::triggered, this,
        Guarded(this, &TfrmVeloraExportDataToHTML::acnSaveExportSettingsExecute));
    connect(acnLoadExportSettings, &QAction::triggered, this,
        Guarded(this, &TfrmVeloraExportDataToHTML::acnLoadExportSettingsExecute));
    connect(btnDestinationPath, &QToolButton::clicked, this,
        Guarded(this, &TfrmVeloraExportDataToHTML::dbeDestinationPathPropertiesButtonClick));
    connect(
        btnFieldsExport, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraExportDataToHTML::btnFieldsExportClick));
    connect(btnFieldsSort, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraExportDataToHTML::btnFieldsSortClick));
    connect(btnStop, &QPushButton::clicked, this, [this] { FStopRequested = true; });
    for (QRadioButton* button : { rbPar21, rbPar22, rbPar23 })
        connect(button, &QRadioButton::clicked, this, Guarded(this, &TfrmVeloraExportDataToHTML::rbFieldToExportClick));
    for (QRadioButton* button : { rbPar31, rbPar32 })
        connect(
            button, &QRadioButton::clicked, this, Guarded(this, &TfrmVeloraExportDataToHTML::rbFieldSortOrderClick));

    CreateFieldLists();
    SetExportRibbonStyle(Ribbon);
}

TfrmVeloraExportDataToHTML::~TfrmVeloraExportDataToHTML() = default;

void TfrmVeloraExportDataToHTML::SetHandOver(const TOutputHandOver& AHandOver)
{
    FHandOver = AHandOver;
}

void TfrmVeloraExportDataToHTML::CreateFieldLists()
{
    FstCustomExportFields.clear();
    FstAllExportFields.clear();
    FstCustomSortFields.clear();
}

void TfrmVeloraExportDataToHTML::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    if (QWidget* main = VeloraMainWindow ? VeloraMainWindow->MainWidget() : nullptr)
        move(main->geometry().center() - rect().center());
    RunGuarded([this] { SetDefaultOptions(); });
}

void TfrmVeloraExportDataToHTML::SetDefaultOptions()
{
    MngOptionEvents(1);
    rbPar11->setChecked(true);
    rbPar21->setChecked(true);
    rbPar31->setChecked(true);
    rbPar41->setChecked(true);
    rbPar53->setChecked(true);
    rbPar11->setText(ExportCountCaption(QStringLiteral("Main Form Items"), FHandOver.MainFormItems));
    rbPar12->setText(ExportCountCaption(QStringLiteral("All Items"), FHandOver.AllItems));
    const qint64 selected = FHandOver.ItemIDs.size();
    rbPar13->setEnabled(selected > 0);
    rbPar13->setText(selected > 0 ? ExportCountCaption(QStringLiteral("Selected Items"), selected)
                                  : QStringLiteral("Selected Items"));
    chkIncludeFieldNames->setChecked(true);
    chkIncludeEmptyFields->setChecked(false);
    btnFieldsExport->setEnabled(false);
    btnFieldsSort->setEnabled(false);
    MngOptionEvents(0);
}

void TfrmVeloraExportDataToHTML::MngOptionEvents(int AMode)
{
    FOptionEventsOn = AMode != 1;
}

THtmlExportOptions TfrmVeloraExportDataToHTML::Options() const
{
    THtmlExportOptions options;
    options.Items = CheckedExportOption({ rbPar11, rbPar12, rbPar13 });
    options.Fields = CheckedExportOption({ rbPar21, rbPar22, rbPar23 });
    options.Sort = CheckedExportOption({ rbPar31, rbPar32 });
    options.Existing = CheckedExportOption({ rbPar41, rbPar42 });
    options.Qualifier = CheckedExportOption({ rbPar51, rbPar52, rbPar53 });
    options.FieldNames = chkIncludeFieldNames->isChecked();
    options.EmptyFields = chkIncludeEmptyFields->isChecked();
    options.Destination = dbeDestinationPath->text();
    options.IndexFileName = dbeIndexFilename->text();
    options.ColumnCount = dbeColumnCount->value();
    options.CustomFields = FstCustomExportFields;
    options.CustomSort = FstCustomSortFields;
    return options;
}

void TfrmVeloraExportDataToHTML::SetOptions(const THtmlExportOptions& AOptions)
{
    MngOptionEvents(1);
    // A selection the Collection window did not hand over cannot be exported.
    CheckExportOption({ rbPar11, rbPar12, rbPar13 }, AOptions.Items == 3 && !rbPar13->isEnabled() ? 1 : AOptions.Items);
    CheckExportOption({ rbPar21, rbPar22, rbPar23 }, AOptions.Fields);
    CheckExportOption({ rbPar31, rbPar32 }, AOptions.Sort);
    CheckExportOption({ rbPar41, rbPar42 }, AOptions.Existing);
    CheckExportOption({ rbPar51, rbPar52, rbPar53 }, AOptions.Qualifier);
    chkIncludeFieldNames->setChecked(AOptions.FieldNames);
    chkIncludeEmptyFields->setChecked(AOptions.EmptyFields);
    dbeDestinationPath->setText(AOptions.Destination);
    dbeIndexFilename->setText(AOptions.IndexFileName);
    dbeColumnCount->setValue(AOptions.ColumnCount);
    if (AOptions.Fields == 3)
        FstCustomExportFields = AOptions.CustomFields;
    if (AOptions.Fields == 2 && FstAllExportFields.isEmpty())
        FillAllExportFields();
    if (AOptions.Sort == 2)
        FstCustomSortFields = AOptions.CustomSort;
    btnFieldsExport->setEnabled(!rbPar21->isChecked());
    btnFieldsSort->setEnabled(rbPar32->isChecked());
    MngOptionEvents(0);
}

void TfrmVeloraExportDataToHTML::FillAllExportFields()
{
    FstAllExportFields.clear();
    for (const TExportField& field : FExportFields)
        FstAllExportFields << field.FieldName;
}

TExportPlan TfrmVeloraExportDataToHTML::CurrentPlan() const
{
    const THtmlExportOptions options = Options();
    QStringList fields;
    if (options.Fields == 2)
        fields = CheckedExportFields(FstAllExportFields, FExportFields);
    else if (options.Fields == 3)
        fields = CheckedExportFields(FstCustomExportFields, FExportFields);
    else
        fields = CheckedExportFields(FHandOver.ExportFields, FExportFields, true);
    const QString orderBy
        = options.Sort == 2 ? CustomSortOrderBy(FstCustomSortFields, FExportFields) : FHandOver.MainOrderBy;
    return BuildExportPlan(
        fields, FExportFields, ExportWhereText(TExportItems(options.Items), FHandOver), orderBy, 0, true);
}

void TfrmVeloraExportDataToHTML::SetStatusText(const QString& AText)
{
    labStatus->setText(AText);
}

void TfrmVeloraExportDataToHTML::SetProgress(qint64 AMaximum, bool AShow)
{
    ProgressBar->setMaximum(int(qBound(qint64(0), AMaximum, qint64(INT_MAX))));
    ProgressBar->setValue(0);
    ProgressBar->setVisible(AShow);
}

void TfrmVeloraExportDataToHTML::SetControlsEnabled(bool AEnabled)
{
    // The status bar stays usable: it holds the Stop button.
    for (QWidget* widget : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (widget != StatusBar)
            widget->setEnabled(AEnabled);
    for (QAction* action : { acnExport, acnCancelClose, acnSaveExportSettings, acnLoadExportSettings })
        action->setEnabled(AEnabled);
}

void TfrmVeloraExportDataToHTML::ExportData()
{
    if (FExporting || !DMVelora || !DMVelora->ADConnection1->Connected())
        return;
    const THtmlDestination destination = CheckHtmlDestination(dbeDestinationPath->text(), dbeIndexFilename->text());
    if (!destination.Folder.isEmpty() && destination.Folder != dbeDestinationPath->text())
        dbeDestinationPath->setText(destination.Folder);
    if (!destination.Valid) {
        TMessageService::Warning(destination.Message, this);
        return;
    }
    if (!ForceExportFolder(destination.Folder)) {
        TMessageService::Warning(TesResourceString::CouldNotCreateFolder(destination.Folder), this);
        return;
    }
    if (QFileInfo::exists(destination.PageFile)
        && !TMessageService::Confirm(TesResourceString::ExportFileExistsOverwrite(destination.PageFile), this))
        return;
    const QString pictures = destination.Folder + HtmlPictureFolderName() + QLatin1Char('/');
    if (!ForceExportFolder(pictures)) {
        TMessageService::Warning(TesResourceString::CouldNotCreateFolder(pictures), this);
        return;
    }

    FExporting = true;
    TFbConnection& connection = *DMVelora->ADConnection1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetControlsEnabled(false);
    const auto restore = [this] {
        SetStatusText(QString());
        SetProgress(0, false);
        btnStop->setVisible(false);
        SetControlsEnabled(true);
        QApplication::restoreOverrideCursor();
        FExporting = false;
    };
    THtmlExportResult result;
    try {
        const THtmlExportOptions options = Options();
        const TExportPlan plan = CurrentPlan();
        const THtmlExportFormat format = HtmlExportFormat(options);
        SetStatusText(TesResourceString::ExportingRecords());
        SetProgress(ExportItemCount(TExportItems(options.Items), FHandOver), true);
        btnStop->setVisible(true);
        btnStop->setEnabled(true);
        FStopRequested = false;
        RunExportWorker(
            ProgressBar,
            [&](std::atomic<qint64>& ACount) {
                result = WriteHtmlExport(connection, plan, format, destination.Folder, destination.PageFile,
                    &FStopRequested, [&ACount](qint64 AWritten) { ACount.store(AWritten); });
            },
            FStopRequested);
    } catch (...) {
        restore();
        throw;
    }
    FLastResult = result;
    restore();
    if (result.Completed) {
        TMessageService::Information(TesResourceString::RecordsExportedTo(result.Written, destination.PageFile), this);
        accept();
    } else if (result.Stopped) {
        TMessageService::Information(TesResourceString::ExportStopped(result.Written, destination.PageFile), this);
    } else if (result.OpenFailed) {
        TMessageService::Warning(TesResourceString::CouldNotCreateFile(destination.PageFile), this);
    } else {
        TMessageService::Error(TesResourceString::ExportFailed(result.FailedFile, result.Error), this);
    }
}

void TfrmVeloraExportDataToHTML::rbFieldToExportClick()
{
    if (!FOptionEventsOn)
        return;
    btnFieldsExport->setEnabled(!rbPar21->isChecked());
    if (rbPar22->isChecked() && FstAllExportFields.isEmpty())
        FillAllExportFields();
    if (rbPar23->isChecked() && FstCustomExportFields.isEmpty())
        FstCustomExportFields = DefaultCustomExportFields();
}

void TfrmVeloraExportDataToHTML::rbFieldSortOrderClick()
{
    if (!FOptionEventsOn)
        return;
    btnFieldsSort->setEnabled(rbPar32->isChecked());
    if (rbPar32->isChecked() && FstCustomSortFields.isEmpty())
        FstCustomSortFields = DefaultCustomSortFields();
}

void TfrmVeloraExportDataToHTML::btnFieldsExportClick()
{
    QStringList list = rbPar22->isChecked() ? FstAllExportFields
        : rbPar23->isChecked()              ? FstCustomExportFields
                                            : FHandOver.ExportFields;
    if (!FPickFields(list, false))
        return;
    if (rbPar22->isChecked() && list.size() < FExportFields.size()) {
        MngOptionEvents(1);
        rbPar23->setChecked(true);
        MngOptionEvents(0);
    }
    if (rbPar22->isChecked())
        FstAllExportFields = list;
    else if (rbPar23->isChecked())
        FstCustomExportFields = list;
}

void TfrmVeloraExportDataToHTML::btnFieldsSortClick()
{
    QStringList list = FstCustomSortFields;
    if (FPickFields(list, true))
        FstCustomSortFields = list;
}

void TfrmVeloraExportDataToHTML::acnExportExecute()
{
    ExportData();
}

void TfrmVeloraExportDataToHTML::acnCancelCloseExecute()
{
    reject();
}

bool TfrmVeloraExportDataToHTML::SaveExportSettings(const QString& AName)
{
    return Settings && SaveHtmlExportSettings(Settings->IniExportHTMLUserSettings, AName, Options());
}

bool TfrmVeloraExportDataToHTML::LoadExportSettings(const QString& AName)
{
    if (!Settings)
        return false;
    THtmlExportOptions options = Options();
    if (!LoadHtmlExportSettings(Settings->IniExportHTMLUserSettings, AName, options))
        return false;
    SetOptions(options);
    return true;
}

void TfrmVeloraExportDataToHTML::acnSaveExportSettingsExecute()
{
    if (!Settings)
        return;
    const QString name = FAskSettingsName(true, TIniFile(Settings->IniExportHTMLUserSettings).ReadSections()).trimmed();
    if (!name.isEmpty() && !SaveExportSettings(name))
        TMessageService::Warning(TesResourceString::ExportSettingNameRefused(name), this);
}

void TfrmVeloraExportDataToHTML::acnLoadExportSettingsExecute()
{
    if (!Settings)
        return;
    const QString name
        = FAskSettingsName(false, TIniFile(Settings->IniExportHTMLUserSettings).ReadSections()).trimmed();
    if (!name.isEmpty())
        LoadExportSettings(name);
}

void TfrmVeloraExportDataToHTML::dbeDestinationPathPropertiesButtonClick()
{
    const QString current = dbeDestinationPath->text().trimmed();
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current
        : Settings                                                         ? Settings->BackupFolder
                                                                           : QString();
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), start);
    if (!folder.isEmpty())
        dbeDestinationPath->setText(folder);
}
