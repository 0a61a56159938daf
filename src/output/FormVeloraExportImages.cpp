/*
 * Builds the Export Images window: a destination folder row with a browse button, the shared item
 * choices and three radio buttons saying what to do with a file that already exists. On Export,
 * ExportImageFiles checks the export can run and the folder is accepted, builds an export plan
 * from the checked items and the handed-over records, and runs WritePictureExport inside
 * RunBusyExport, which counts the files for the progress. When the worker asks about an existing
 * file, AskFromWorker brings the question back to AskOverwrite on this window's thread. The
 * outcome is kept in FLastResult and then reported.
 */
#include "output/FormVeloraExportImages.h"

#include "data/DataModuleVelora.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmVeloraExportImages::TfrmVeloraExportImages(QWidget* AParent)
    : TExportWindow(AParent)
{
    setObjectName(QStringLiteral("frmVeloraExportImages"));
    setWindowTitle(QStringLiteral("Export Images"));
    setMinimumSize(560, 320);

    auto* destinationRow = new QHBoxLayout;
    destinationRow->addWidget(new QLabel(QStringLiteral("Destination Folder: "), Body));
    dbeDestinationPath = ExportEdit(Body, "dbeDestinationPath");
    destinationRow->addWidget(dbeDestinationPath, 1);
    btnDestinationPath = ExportBrowseButton(Body, "btnDestinationPath");
    destinationRow->addWidget(btnDestinationPath);
    BodyLayout->addLayout(destinationRow);

    CreateItemOptions();
    rbPar41 = ExportRadio(Body, "rbPar41", QStringLiteral("Overwrite"));
    rbPar42 = ExportRadio(Body, "rbPar42", QStringLiteral("Skip"));
    rbPar43 = ExportRadio(Body, "rbPar43", QStringLiteral("Ask"));
    auto* options = new QHBoxLayout;
    options->addWidget(ItemsGroup());
    options->addWidget(ExportGroup(Body, QStringLiteral("Existing Details"), { rbPar41, rbPar42, rbPar43 }));
    BodyLayout->addLayout(options);
    BodyLayout->addStretch(1);
    // Two separate groups, so checking an item choice never unchecks the existing-file choice,
    // though all six buttons share one parent.
    MakeExclusiveGroups(this, { { rbPar11, rbPar12, rbPar13 }, { rbPar41, rbPar42, rbPar43 } });
    FinishWindow();

    connect(btnDestinationPath, &QToolButton::clicked, this,
        Guarded(this, &TfrmVeloraExportImages::dbeDestinationPathPropertiesButtonClick));
}

TfrmVeloraExportImages::~TfrmVeloraExportImages() = default;

void TfrmVeloraExportImages::FirstShow()
{
    SetDefaultOptions();
}

void TfrmVeloraExportImages::SetDefaultOptions()
{
    SetDefaultItems();
    // Overwrite is the starting choice for files that already exist.
    rbPar41->setChecked(true);
}

int TfrmVeloraExportImages::AskOverwrite(const QString& APath)
{
    const int answer = TMessageService::Show(TMsgDlgType::mtConfirmation,
        TesResourceString::ExportFileExistsOverwrite(APath), mbYes | mbNo | mbNoToAll | mbYesToAll, this);
    // An answer "to All" checks the matching radio button, so the window shows that choice and the
    // next export reads it back through CheckedExportOption.
    if (answer == mrYesToAll)
        rbPar41->setChecked(true);
    else if (answer == mrNoToAll)
        rbPar42->setChecked(true);
    // The raw dialog answer is handed back to the worker, including mrYesToAll and mrNoToAll.
    return answer;
}

void TfrmVeloraExportImages::ExportImageFiles()
{
    if (!CanExport())
        return;
    const THtmlDestination destination = CheckPictureDestination(dbeDestinationPath->text());
    if (!AcceptExportFolder(destination, dbeDestinationPath))
        return;

    TFbConnection& connection = *DMVelora->ADConnection1;
    const int items = CheckedItems();
    // The existing-file choice is read once, here, before the worker starts; later changes to the
    // buttons do not reach this run.
    const int existing = CheckedExportOption({ rbPar41, rbPar42, rbPar43 });
    const TExportPlan plan
        = BuildExportPlan({}, FExportFields, ExportWhereText(TExportItems(items), FHandOver), QString(), 0, true);
    TPictureExportResult result;
    // The expected number of records comes from the same checked items and handover as the plan's
    // filter, so the progress counts toward it.
    RunBusyExport(TesResourceString::ExportingImages(), ExportItemCount(TExportItems(items), FHandOver),
        [&](std::atomic<qint64>& ACount) {
            result = WritePictureExport(
                connection, plan, destination.Folder, existing,
                [this](const QString& APath) {
                    // FStopRequested and mrNo are passed along with the question, so the worker
                    // has an answer to fall back on when a stop is requested.
                    return AskFromWorker(
                        this, [this, APath] { return AskOverwrite(APath); }, FStopRequested, mrNo);
                },
                &FStopRequested, ExportCountSink(ACount));
        });
    FLastResult = result;
    // The message used for a stopped export carries the number of files already written.
    ReportExportResult(result, destination.Folder, TesResourceString::PictureExportStopped(result.Written));
}

void TfrmVeloraExportImages::acnExportExecute()
{
    ExportImageFiles();
}

void TfrmVeloraExportImages::dbeDestinationPathPropertiesButtonClick()
{
    ChooseExportFolder(this, dbeDestinationPath);
}
