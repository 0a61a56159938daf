/*
 * Builds the HTML export window and runs its export. The constructor lays out the destination
 * folder and index file name, the shared item and field groups, and the HTML options below them;
 * FirstShow then sets the defaults. Options and SetOptions move the controls into a
 * THtmlExportOptions and back, with the option events off while it is set, and WriteSettings and
 * ReadSettings save and load that structure under a name. ExportData checks the destination, asks
 * before overwriting the page and makes the pictures folder. It then writes the page on a worker
 * while the window is busy, keeps the result in FLastResult and reports it.
 */
#include "output/FormVeloraExportDataToHTML.h"

#include "data/DataModuleVelora.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

TfrmVeloraExportDataToHTML::TfrmVeloraExportDataToHTML(QWidget* AParent)
    : TExportDataWindow(2, AParent)
{
    setObjectName(QStringLiteral("frmVeloraExportDataToHTML"));
    setWindowTitle(QStringLiteral("Export to HTML"));
    setMinimumSize(751, 480);

    // The destination rows are added first so they take the focus before "Items to Export", which
    // CreateItemOptions adds next.
    auto* files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("Destination Folder: "), Body), 0, 0);
    dbeDestinationPath = ExportEdit(Body, "dbeDestinationPath");
    files->addWidget(dbeDestinationPath, 0, 1);
    btnDestinationPath = ExportBrowseButton(Body, "btnDestinationPath");
    files->addWidget(btnDestinationPath, 0, 2);
    files->addWidget(new QLabel(QStringLiteral("Index File Name: "), Body), 1, 0);
    dbeIndexFilename = ExportEdit(Body, "dbeIndexFilename", QStringLiteral("index.html"));
    files->addWidget(dbeIndexFilename, 1, 1);
    BodyLayout->addLayout(files);

    // CreateFieldOptions must follow CreateItemOptions, because it puts the items, fields and sort
    // groups into OptionsGrid's first row; the HTML groups below go into row 1.
    CreateItemOptions();
    CreateFieldOptions();
    rbPar41 = ExportRadio(Body, "rbPar41", QStringLiteral("Overwrite"));
    rbPar42 = ExportRadio(Body, "rbPar42", QStringLiteral("Skip"));
    rbPar51 = ExportRadio(Body, "rbPar51", QStringLiteral("Double Quote (\")"));
    rbPar52 = ExportRadio(Body, "rbPar52", QStringLiteral("Single Quote (')"));
    rbPar53 = ExportRadio(Body, "rbPar53", QStringLiteral("None"));
    chkIncludeFieldNames = new QCheckBox(QStringLiteral("Include Field Names"), Body);
    chkIncludeFieldNames->setObjectName(QStringLiteral("chkIncludeFieldNames"));
    auto* columns = new QWidget(Body);
    auto* columnsLayout = new QHBoxLayout(columns);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    columnsLayout->addWidget(new QLabel(QStringLiteral("Column Count:"), columns));
    dbeColumnCount = new QSpinBox(columns);
    dbeColumnCount->setObjectName(QStringLiteral("dbeColumnCount"));
    // A column count from 1 to 9, starting at 2.
    dbeColumnCount->setRange(1, 9);
    dbeColumnCount->setValue(2);
    columnsLayout->addWidget(dbeColumnCount);
    columnsLayout->addStretch(1);
    chkIncludeEmptyFields = new QCheckBox(QStringLiteral("Include Empty Fields"), Body);
    chkIncludeEmptyFields->setObjectName(QStringLiteral("chkIncludeEmptyFields"));

    // These three groups fill the grid's second row, columns 0 to 2, under the items, fields and
    // sort groups.
    OptionsGrid->addWidget(
        ExportGroup(Body, QStringLiteral("List Type"), { chkIncludeFieldNames, columns, chkIncludeEmptyFields }), 1, 0);
    OptionsGrid->addWidget(ExportGroup(Body, QStringLiteral("Existing Details"), { rbPar41, rbPar42 }), 1, 1);
    OptionsGrid->addWidget(ExportGroup(Body, QStringLiteral("Text Qualifier"), { rbPar51, rbPar52, rbPar53 }), 1, 2);
    BodyLayout->addLayout(OptionsGrid);
    BodyLayout->addStretch(1);
    // Each list becomes an exclusive group of its own, so checking "Skip" clears only "Overwrite"
    // and no option of another group.
    MakeExclusiveGroups(this, { { rbPar41, rbPar42 }, { rbPar51, rbPar52, rbPar53 } });
    // Called last, once every control of the window exists.
    FinishWindow();

    connect(btnDestinationPath, &QToolButton::clicked, this,
        Guarded(this, &TfrmVeloraExportDataToHTML::dbeDestinationPathPropertiesButtonClick));
}

TfrmVeloraExportDataToHTML::~TfrmVeloraExportDataToHTML() = default;

void TfrmVeloraExportDataToHTML::FirstShow()
{
    // Runs on the first show, after SetHandOver, so the default items can show the counts of the
    // hand-over.
    SetDefaultOptions();
}

void TfrmVeloraExportDataToHTML::SetDefaultOptions()
{
    // Mode 1 before and 0 after bracket the changes, so the click handlers do not react while the
    // defaults are set.
    MngOptionEvents(1);
    SetDefaultFieldChoices();
    // Defaults: overwrite existing details, no text qualifier, field names on, empty fields off.
    rbPar41->setChecked(true);
    rbPar53->setChecked(true);
    chkIncludeFieldNames->setChecked(true);
    chkIncludeEmptyFields->setChecked(false);
    MngOptionEvents(0);
}

// Existing and Qualifier are the numbers, counted from 1, of the checked buttons: "Skip" gives 2
// and "None" gives 3, and a group with nothing checked gives 1.
THtmlExportOptions TfrmVeloraExportDataToHTML::Options() const
{
    THtmlExportOptions options;
    GetFieldChoices(options);
    options.Existing = CheckedExportOption({ rbPar41, rbPar42 });
    options.Qualifier = CheckedExportOption({ rbPar51, rbPar52, rbPar53 });
    options.FieldNames = chkIncludeFieldNames->isChecked();
    options.EmptyFields = chkIncludeEmptyFields->isChecked();
    options.Destination = dbeDestinationPath->text();
    options.IndexFileName = dbeIndexFilename->text();
    options.ColumnCount = dbeColumnCount->value();
    return options;
}

// An Existing or Qualifier outside its group leaves that group as it was; UpdateFieldButtons then
// enables the picker buttons to match the loaded field and sort choices.
void TfrmVeloraExportDataToHTML::SetOptions(const THtmlExportOptions& AOptions)
{
    MngOptionEvents(1);
    SetFieldChoices(AOptions);
    CheckExportOption({ rbPar41, rbPar42 }, AOptions.Existing);
    CheckExportOption({ rbPar51, rbPar52, rbPar53 }, AOptions.Qualifier);
    chkIncludeFieldNames->setChecked(AOptions.FieldNames);
    chkIncludeEmptyFields->setChecked(AOptions.EmptyFields);
    dbeDestinationPath->setText(AOptions.Destination);
    dbeIndexFilename->setText(AOptions.IndexFileName);
    dbeColumnCount->setValue(AOptions.ColumnCount);
    UpdateFieldButtons();
    MngOptionEvents(0);
}

TExportPlan TfrmVeloraExportDataToHTML::CurrentPlan() const
{
    // Limit 0, unlike the text preview's 15, and pictures on, since the page puts each record's
    // picture beside its fields.
    return FieldChoicesPlan(0, true);
}

void TfrmVeloraExportDataToHTML::ExportData()
{
    // Returns without a word while an export runs or no collection is open.
    if (!CanExport())
        return;
    // AcceptExportFolder shows the checked folder in the edit and makes it; when it cannot be
    // written to, the user has already been told why.
    const THtmlDestination destination = CheckHtmlDestination(dbeDestinationPath->text(), dbeIndexFilename->text());
    if (!AcceptExportFolder(destination, dbeDestinationPath))
        return;
    // Asks only when the page file exists; declining leaves everything as it was.
    if (QFileInfo::exists(destination.PageFile)
        && !TMessageService::Confirm(TesResourceString::ExportFileExistsOverwrite(destination.PageFile), this))
        return;
    // The pictures folder is made here, before the worker starts; if it cannot be made, a warning
    // is shown and the export does not run.
    const QString pictures = destination.Folder + HtmlPictureFolderName() + QLatin1Char('/');
    if (!ForceExportFolder(pictures)) {
        TMessageService::Warning(TesResourceString::CouldNotCreateFolder(pictures), this);
        return;
    }

    TFbConnection& connection = *DMVelora->ADConnection1;
    // Options, plan and format are read from the controls here, on the user-interface thread. The
    // lambda captures them by reference and fills result, which is read once RunBusyExport
    // returns.
    const THtmlExportOptions options = Options();
    const TExportPlan plan = CurrentPlan();
    const THtmlExportFormat format = HtmlExportFormat(options);
    THtmlExportResult result;
    // The progress maximum is the number of checked items in the hand-over; the writer reports its
    // written count through the sink into ACount, and it receives FStopRequested, which the Stop
    // button sets.
    RunBusyExport(TesResourceString::ExportingRecords(), ExportItemCount(TExportItems(options.Items), FHandOver),
        [&](std::atomic<qint64>& ACount) {
            result = WriteHtmlExport(connection, plan, format, destination.Folder, destination.PageFile,
                &FStopRequested, ExportCountSink(ACount));
        });
    // Stored before the report, which closes the window after an export that succeeded.
    FLastResult = result;
    ReportExportResult(
        result, destination.PageFile, TesResourceString::ExportStopped(result.Written, destination.PageFile));
}

void TfrmVeloraExportDataToHTML::acnExportExecute()
{
    ExportData();
}

bool TfrmVeloraExportDataToHTML::WriteSettings(const QString& AIniFile, const QString& AName)
{
    return SaveHtmlExportSettings(AIniFile, AName, Options());
}

bool TfrmVeloraExportDataToHTML::ReadSettings(const QString& AIniFile, const QString& AName)
{
    THtmlExportOptions options = Options();
    if (!LoadHtmlExportSettings(AIniFile, AName, options))
        return false;
    SetOptions(options);
    return true;
}

void TfrmVeloraExportDataToHTML::dbeDestinationPathPropertiesButtonClick()
{
    // Starts in the folder the edit holds, else in the backup folder of the settings.
    ChooseExportFolder(this, dbeDestinationPath);
}
