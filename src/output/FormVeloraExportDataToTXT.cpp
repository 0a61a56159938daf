#include "output/FormVeloraExportDataToTXT.h"

#include "data/DataModuleVelora.h"
#include "framework/TesBusyScope.h"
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
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmVeloraExportDataToTXT::TfrmVeloraExportDataToTXT(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmVeloraExportDataToTXT"));
    setWindowTitle(QStringLiteral("Export to Text File"));
    setMinimumSize(751, 677);
    FExportFields = ExportFieldList();
    FAskSettingsName = [this](bool ASave, const QStringList& ANames) { return DefaultAskSettingsName(ASave, ANames); };
    FPickFields = [this](QStringList& AList, bool ASort) { return DefaultPickFields(AList, ASort); };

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

    auto* destinationRow = new QHBoxLayout;
    destinationRow->addWidget(new QLabel(QStringLiteral("Destination File: "), body));
    dbeDestinationFile = new QLineEdit(QStringLiteral(".txt"), body);
    dbeDestinationFile->setObjectName(QStringLiteral("dbeDestinationFile"));
    destinationRow->addWidget(dbeDestinationFile, 1);
    btnDestinationFile = new QToolButton(body);
    btnDestinationFile->setObjectName(QStringLiteral("btnDestinationFile"));
    btnDestinationFile->setText(QStringLiteral("..."));
    destinationRow->addWidget(btnDestinationFile);
    bodyLayout->addLayout(destinationRow);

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
    rbPar41 = ExportRadio(body, "rbPar41", QStringLiteral("Semicolon (;)"));
    rbPar42 = ExportRadio(body, "rbPar42", QStringLiteral("Comma (,)"));
    rbPar43 = ExportRadio(body, "rbPar43", QStringLiteral("Tab"));
    rbPar44 = ExportRadio(body, "rbPar44", QStringLiteral("Space"));
    rbPar51 = ExportRadio(body, "rbPar51", QStringLiteral("Double Quote (\")"));
    rbPar52 = ExportRadio(body, "rbPar52", QStringLiteral("Single Quote (')"));
    rbPar53 = ExportRadio(body, "rbPar53", QStringLiteral("None"));
    chkFieldNames = new QCheckBox(QStringLiteral("Include Field Names"), body);
    chkFieldNames->setObjectName(QStringLiteral("chkFieldNames"));

    auto* options = new QGridLayout;
    options->addWidget(ExportGroup(body, QStringLiteral("Items to Export"), { rbPar11, rbPar12, rbPar13 }), 0, 0);
    options->addWidget(
        ExportGroup(body, QStringLiteral("Fields to Export"), { rbPar21, rbPar22, rbPar23, btnFieldsExport }), 0, 1);
    options->addWidget(
        ExportGroup(body, QStringLiteral("Field Sort Order"), { rbPar31, rbPar32, btnFieldsSort }), 0, 2);
    options->addWidget(ExportGroup(body, QStringLiteral("Delimeters"), { rbPar41, rbPar42, rbPar43, rbPar44 }), 1, 0);
    options->addWidget(ExportGroup(body, QStringLiteral("Text Qualifier"), { rbPar51, rbPar52, rbPar53 }), 1, 1);
    options->addWidget(chkFieldNames, 1, 2, Qt::AlignTop);
    bodyLayout->addLayout(options);

    MakeExclusiveGroups(this,
        { { rbPar11, rbPar12, rbPar13 }, { rbPar21, rbPar22, rbPar23 }, { rbPar31, rbPar32 },
            { rbPar41, rbPar42, rbPar43, rbPar44 }, { rbPar51, rbPar52, rbPar53 } });

    labPreview = new QLabel(QStringLiteral("Preview (15 Items)"), body);
    bodyLayout->addWidget(labPreview);
    memPreview = new QPlainTextEdit(body);
    memPreview->setObjectName(QStringLiteral("memPreview"));
    memPreview->setReadOnly(true);
    memPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    memPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bodyLayout->addWidget(memPreview, 1);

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

    connect(acnExport, &QAction::triggered, this, Guarded(this, &TfrmVeloraExportDataToTXT::acnExportExecute));
    connect(
        acnCancelClose, &QAction::triggered, this, Guarded(this, &TfrmVeloraExportDataToTXT::acnCancelCloseExecute));
    connect(acnSaveExportSettings, &QAction::triggered, this,
        Guarded(this, &TfrmVeloraExportDataToTXT::acnSaveExportSettingsExecute));
    connect(acnLoadExportSettings, &QAction::triggered, this,
        Guarded(this, &TfrmVeloraExportDataToTXT::acnLoadExportSettingsExecute));
    connect(dbeDestinationFile, &QLineEdit::editingFinished, this,
        Guarded(this, &TfrmVeloraExportDataToTXT::dbeDestinationFileExit));
    connect(btnDestinationFile, &QToolButton::clicked, this,
        Guarded(this, &TfrmVeloraExportDataToTXT::dbeDestinationFilePropertiesButtonClick));
    connect(
        btnFieldsExport, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraExportDataToTXT::btnFieldsExportClick));
    connect(btnFieldsSort, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraExportDataToTXT::btnFieldsSortClick));
    connect(btnStop, &QPushButton::clicked, this, [this] { FStopRequested = true; });
    // Option handlers run on a click only (toggled by the user to checked), and not while
    // MngOptionEvents has them detached.
    for (QRadioButton* button :
        { rbPar11, rbPar12, rbPar13, rbPar41, rbPar42, rbPar43, rbPar44, rbPar51, rbPar52, rbPar53 })
        connect(button, &QRadioButton::clicked, this, Guarded(this, &TfrmVeloraExportDataToTXT::rbOptionClick));
    for (QRadioButton* button : { rbPar21, rbPar22, rbPar23 })
        connect(button, &QRadioButton::clicked, this, Guarded(this, &TfrmVeloraExportDataToTXT::rbFieldToExportClick));
    for (QRadioButton* button : { rbPar31, rbPar32 })
        connect(button, &QRadioButton::clicked, this, Guarded(this, &TfrmVeloraExportDataToTXT::rbFieldSortOrderClick));
    connect(chkFieldNames, &QCheckBox::clicked, this, Guarded(this, &TfrmVeloraExportDataToTXT::rbOptionClick));

    CreateFieldLists();
    SetRibbonStyle();
}

TfrmVeloraExportDataToTXT::~TfrmVeloraExportDataToTXT() = default;

void TfrmVeloraExportDataToTXT::SetHandOver(const TOutputHandOver& AHandOver)
{
    FHandOver = AHandOver;
}

void TfrmVeloraExportDataToTXT::CreateFieldLists()
{
    FstCustomExportFields.clear();
    FstAllExportFields.clear();
    FstCustomSortFields.clear();
}

void TfrmVeloraExportDataToTXT::SetRibbonStyle()
{
    SetExportRibbonStyle(Ribbon);
}

void TfrmVeloraExportDataToTXT::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    if (QWidget* main = VeloraMainWindow ? VeloraMainWindow->MainWidget() : nullptr)
        move(main->geometry().center() - rect().center());
    RunGuarded([this] {
        SetDefaultOptions();
        ExportData(1);
    });
}

void TfrmVeloraExportDataToTXT::SetDefaultOptions()
{
    MngOptionEvents(1);
    rbPar11->setChecked(true);
    rbPar21->setChecked(true);
    rbPar31->setChecked(true);
    rbPar41->setChecked(true);
    rbPar51->setChecked(true);
    rbPar11->setText(ExportCountCaption(QStringLiteral("Main Form Items"), FHandOver.MainFormItems));
    rbPar12->setText(ExportCountCaption(QStringLiteral("All Items"), FHandOver.AllItems));
    const qint64 selected = FHandOver.ItemIDs.size();
    rbPar13->setEnabled(selected > 0);
    rbPar13->setText(selected > 0 ? ExportCountCaption(QStringLiteral("Selected Items"), selected)
                                  : QStringLiteral("Selected Items"));
    chkFieldNames->setChecked(true);
    btnFieldsExport->setEnabled(false);
    btnFieldsSort->setEnabled(false);
    MngOptionEvents(0);
}

void TfrmVeloraExportDataToTXT::MngOptionEvents(int AMode)
{
    FOptionEventsOn = AMode != 1;
}

TTextExportOptions TfrmVeloraExportDataToTXT::Options() const
{
    TTextExportOptions options;
    options.Items = CheckedExportOption({ rbPar11, rbPar12, rbPar13 });
    options.Fields = CheckedExportOption({ rbPar21, rbPar22, rbPar23 });
    options.Sort = CheckedExportOption({ rbPar31, rbPar32 });
    options.Delimiter = CheckedExportOption({ rbPar41, rbPar42, rbPar43, rbPar44 });
    options.Qualifier = CheckedExportOption({ rbPar51, rbPar52, rbPar53 });
    options.FieldNames = chkFieldNames->isChecked();
    options.Destination = dbeDestinationFile->text();
    options.CustomFields = FstCustomExportFields;
    options.CustomSort = FstCustomSortFields;
    return options;
}

void TfrmVeloraExportDataToTXT::SetOptions(const TTextExportOptions& AOptions)
{
    MngOptionEvents(1);
    // A selection the Collection window did not hand over cannot be exported.
    CheckExportOption({ rbPar11, rbPar12, rbPar13 }, AOptions.Items == 3 && !rbPar13->isEnabled() ? 1 : AOptions.Items);
    CheckExportOption({ rbPar21, rbPar22, rbPar23 }, AOptions.Fields);
    CheckExportOption({ rbPar31, rbPar32 }, AOptions.Sort);
    CheckExportOption({ rbPar41, rbPar42, rbPar43, rbPar44 }, AOptions.Delimiter);
    CheckExportOption({ rbPar51, rbPar52, rbPar53 }, AOptions.Qualifier);
    chkFieldNames->setChecked(AOptions.FieldNames);
    dbeDestinationFile->setText(AOptions.Destination);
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

void TfrmVeloraExportDataToTXT::FillAllExportFields()
{
    FstAllExportFields.clear();
    for (const TExportField& field : FExportFields)
        FstAllExportFields << field.FieldName;
}

TExportPlan TfrmVeloraExportDataToTXT::CurrentPlan(int ALimit) const
{
    const TTextExportOptions options = Options();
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
        fields, FExportFields, ExportWhereText(TExportItems(options.Items), FHandOver), orderBy, ALimit);
}

void TfrmVeloraExportDataToTXT::SetStatusText(const QString& AText)
{
    labStatus->setText(AText);
}

void TfrmVeloraExportDataToTXT::SetProgress(qint64 AMaximum, bool AShow)
{
    ProgressBar->setMaximum(int(qBound(qint64(0), AMaximum, qint64(INT_MAX))));
    ProgressBar->setValue(0);
    ProgressBar->setVisible(AShow);
}

void TfrmVeloraExportDataToTXT::SetControlsEnabled(bool AEnabled)
{
    // The status bar stays usable: it holds the Stop button.
    for (QWidget* widget : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (widget != StatusBar)
            widget->setEnabled(AEnabled);
    for (QAction* action : { acnExport, acnCancelClose, acnSaveExportSettings, acnLoadExportSettings })
        action->setEnabled(AEnabled);
}

void TfrmVeloraExportDataToTXT::ExportData(int AMode)
{
    if (FExporting || !DMVelora || !DMVelora->ADConnection1->Connected())
        return;
    FExporting = true;
    TFbConnection& connection = *DMVelora->ADConnection1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetControlsEnabled(false);
    const auto restore = [this] {
        SetStatusText(QString());
        SetProgress(0, false);
        btnStop->setVisible(false);
        memPreview->moveCursor(QTextCursor::Start);
        SetControlsEnabled(true);
        QApplication::restoreOverrideCursor();
        FExporting = false;
    };
    try {
        const TTextExportFormat format = TextExportFormat(Options());
        if (AMode == 1) {
            const TExportPlan plan = CurrentPlan(15);
            QStringList lines;
            RunInBackground([&] { lines = TextExportLines(connection, plan, format); });
            memPreview->setPlainText(lines.join(QLatin1Char('\n')));
            restore();
            return;
        }

        const QString path = dbeDestinationFile->text().trimmed();
        if (QFileInfo::exists(path)
            && !TMessageService::Confirm(TesResourceString::ExportFileExistsOverwrite(path), this)) {
            restore();
            return;
        }
        const TExportPlan plan = CurrentPlan();
        SetStatusText(TesResourceString::ExportingRecords());
        SetProgress(ExportItemCount(TExportItems(Options().Items), FHandOver), true);
        btnStop->setVisible(true);
        btnStop->setEnabled(true);
        FStopRequested = false;

        TTextExportResult result;
        RunExportWorker(
            ProgressBar,
            [&](std::atomic<qint64>& ACount) {
                result = WriteTextExport(connection, plan, format, path, &FStopRequested,
                    [&ACount](qint64 AWritten) { ACount.store(AWritten, std::memory_order_relaxed); });
            },
            FStopRequested);
        FLastResult = result;
        restore();

        if (result.Completed) {
            TMessageService::Information(TesResourceString::RecordsExportedTo(result.Written, path), this);
            accept();
        } else if (result.Stopped) {
            TMessageService::Information(TesResourceString::ExportStopped(result.Written, path), this);
        } else if (result.OpenFailed) {
            TMessageService::Warning(TesResourceString::CouldNotCreateFile(path), this);
        } else {
            TMessageService::Error(TesResourceString::ExportFailed(path, result.Error), this);
        }
    } catch (...) {
        if (FExporting)
            restore();
        throw;
    }
}

void TfrmVeloraExportDataToTXT::rbOptionClick()
{
    if (FOptionEventsOn)
        ExportData(1);
}

void TfrmVeloraExportDataToTXT::rbFieldToExportClick()
{
    if (!FOptionEventsOn)
        return;
    btnFieldsExport->setEnabled(!rbPar21->isChecked());
    if (rbPar22->isChecked() && FstAllExportFields.isEmpty())
        FillAllExportFields();
    if (rbPar23->isChecked() && FstCustomExportFields.isEmpty())
        FstCustomExportFields = DefaultCustomExportFields();
    ExportData(1);
}

void TfrmVeloraExportDataToTXT::rbFieldSortOrderClick()
{
    if (!FOptionEventsOn)
        return;
    btnFieldsSort->setEnabled(rbPar32->isChecked());
    if (rbPar32->isChecked() && FstCustomSortFields.isEmpty())
        FstCustomSortFields = DefaultCustomSortFields();
    ExportData(1);
}

void TfrmVeloraExportDataToTXT::btnFieldsExportClick()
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
    ExportData(1);
}

void TfrmVeloraExportDataToTXT::btnFieldsSortClick()
{
    QStringList list = FstCustomSortFields;
    if (!FPickFields(list, true))
        return;
    FstCustomSortFields = list;
    ExportData(1);
}

void TfrmVeloraExportDataToTXT::acnExportExecute()
{
    const TTextDestination destination = CheckTextDestination(dbeDestinationFile->text());
    if (destination.Path != dbeDestinationFile->text())
        dbeDestinationFile->setText(destination.Path);
    if (!destination.Valid) {
        TMessageService::Warning(destination.Message, this);
        dbeDestinationFile->setFocus();
        return;
    }
    ExportData(2);
}

void TfrmVeloraExportDataToTXT::acnCancelCloseExecute()
{
    reject();
}

bool TfrmVeloraExportDataToTXT::SaveExportSettings(const QString& AName)
{
    return Settings && SaveTextExportSettings(Settings->IniExportTXTUserSettings, AName, Options());
}

bool TfrmVeloraExportDataToTXT::LoadExportSettings(const QString& AName)
{
    if (!Settings)
        return false;
    TTextExportOptions options = Options();
    if (!LoadTextExportSettings(Settings->IniExportTXTUserSettings, AName, options))
        return false;
    SetOptions(options);
    ExportData(1);
    return true;
}

void TfrmVeloraExportDataToTXT::acnSaveExportSettingsExecute()
{
    if (!Settings)
        return;
    const QString name = FAskSettingsName(true, TIniFile(Settings->IniExportTXTUserSettings).ReadSections()).trimmed();
    if (!name.isEmpty() && !SaveExportSettings(name))
        TMessageService::Warning(TesResourceString::ExportSettingNameRefused(name), this);
}

void TfrmVeloraExportDataToTXT::acnLoadExportSettingsExecute()
{
    if (!Settings)
        return;
    const QString name = FAskSettingsName(false, TIniFile(Settings->IniExportTXTUserSettings).ReadSections()).trimmed();
    if (!name.isEmpty())
        LoadExportSettings(name);
}

void TfrmVeloraExportDataToTXT::dbeDestinationFileExit()
{
    if (dbeDestinationFile->text().trimmed().isEmpty())
        dbeDestinationFile->setText(QStringLiteral(".txt"));
}

void TfrmVeloraExportDataToTXT::dbeDestinationFilePropertiesButtonClick()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Text File (*.txt)"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (Settings)
        dialog.setDirectory(Settings->BackupFolder);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        dbeDestinationFile->setText(dialog.selectedFiles().first().trimmed());
}

QString TfrmVeloraExportDataToTXT::DefaultAskSettingsName(bool ASave, const QStringList& ANames)
{
    return ASave ? TfrmVeloraExportSaveSettings::Execute(1, ANames) : TfrmVeloraExportLoadSettings::Execute(ANames);
}

bool TfrmVeloraExportDataToTXT::DefaultPickFields(QStringList& AList, bool ASort)
{
    return ASort ? TfrmVeloraMultiSelectFieldsSortExport::Execute(this, AList)
                 : TfrmVeloraMultiSelectFieldsExport::Execute(this, AList);
}
