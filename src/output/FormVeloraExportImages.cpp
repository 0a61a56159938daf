#include "output/FormVeloraExportImages.h"

#include "data/DataModuleVelora.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "output/ExportWindowParts.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

TfrmVeloraExportImages::TfrmVeloraExportImages(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmVeloraExportImages"));
    setWindowTitle(QStringLiteral("Export Images"));
    setMinimumSize(560, 320);
    FExportFields = ExportFieldList();

    Ribbon = new TRibbon(this);
    Ribbon->setObjectName(QStringLiteral("Ribbon"));
    acnExport = ExportAction(this, "acnExport", QStringLiteral("Export"), QStringLiteral("Export"));
    acnCancelClose
        = ExportAction(this, "acnCancelClose", QStringLiteral("Cancel and Close"), QStringLiteral("Cancle and Close"));
    TRibbonTab* tab = Ribbon->AddTab(QStringLiteral("tabEdit"), QStringLiteral("Edit"));
    TRibbonGroup* actions = tab->AddGroup(QStringLiteral("Actions"), QStringLiteral("grpActions"));
    actions->AddLargeButton(acnExport);
    actions->AddLargeButton(acnCancelClose);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    auto* destinationRow = new QHBoxLayout;
    destinationRow->addWidget(new QLabel(QStringLiteral("Destination Folder: "), body));
    dbeDestinationPath = new QLineEdit(body);
    dbeDestinationPath->setObjectName(QStringLiteral("dbeDestinationPath"));
    destinationRow->addWidget(dbeDestinationPath, 1);
    btnDestinationPath = new QToolButton(body);
    btnDestinationPath->setObjectName(QStringLiteral("btnDestinationPath"));
    btnDestinationPath->setText(QStringLiteral("..."));
    destinationRow->addWidget(btnDestinationPath);
    bodyLayout->addLayout(destinationRow);

    rbPar11 = ExportRadio(body, "rbPar11", QStringLiteral("Main Form Items"));
    rbPar12 = ExportRadio(body, "rbPar12", QStringLiteral("All Items"));
    rbPar13 = ExportRadio(body, "rbPar13", QStringLiteral("Selected Items"));
    rbPar41 = ExportRadio(body, "rbPar41", QStringLiteral("Overwrite"));
    rbPar42 = ExportRadio(body, "rbPar42", QStringLiteral("Skip"));
    rbPar43 = ExportRadio(body, "rbPar43", QStringLiteral("Ask"));
    auto* options = new QHBoxLayout;
    options->addWidget(ExportGroup(body, QStringLiteral("Items to Export"), { rbPar11, rbPar12, rbPar13 }));
    options->addWidget(ExportGroup(body, QStringLiteral("Existing Details"), { rbPar41, rbPar42, rbPar43 }));
    bodyLayout->addLayout(options);
    bodyLayout->addStretch(1);
    MakeExclusiveGroups(this, { { rbPar11, rbPar12, rbPar13 }, { rbPar41, rbPar42, rbPar43 } });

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

    connect(acnExport, &QAction::triggered, this, Guarded(this, &TfrmVeloraExportImages::acnExportExecute));
    connect(acnCancelClose, &QAction::triggered, this, Guarded(this, &TfrmVeloraExportImages::acnCancelCloseExecute));
    connect(btnDestinationPath, &QToolButton::clicked, this,
        Guarded(this, &TfrmVeloraExportImages::dbeDestinationPathPropertiesButtonClick));
    connect(btnStop, &QPushButton::clicked, this, [this] { FStopRequested = true; });
    SetExportRibbonStyle(Ribbon);
}

TfrmVeloraExportImages::~TfrmVeloraExportImages() = default;

void TfrmVeloraExportImages::SetHandOver(const TOutputHandOver& AHandOver)
{
    FHandOver = AHandOver;
}

void TfrmVeloraExportImages::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    if (QWidget* main = VeloraMainWindow ? VeloraMainWindow->MainWidget() : nullptr)
        move(main->geometry().center() - rect().center());
    RunGuarded([this] { SetDefaultOptions(); });
}

void TfrmVeloraExportImages::SetDefaultOptions()
{
    rbPar11->setChecked(true);
    rbPar41->setChecked(true);
    rbPar11->setText(ExportCountCaption(QStringLiteral("Main Form Items"), FHandOver.MainFormItems));
    rbPar12->setText(ExportCountCaption(QStringLiteral("All Items"), FHandOver.AllItems));
    const qint64 selected = FHandOver.ItemIDs.size();
    rbPar13->setEnabled(selected > 0);
    rbPar13->setText(selected > 0 ? ExportCountCaption(QStringLiteral("Selected Items"), selected)
                                  : QStringLiteral("Selected Items"));
}

void TfrmVeloraExportImages::SetControlsEnabled(bool AEnabled)
{
    for (QWidget* widget : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (widget != StatusBar)
            widget->setEnabled(AEnabled);
    for (QAction* action : { acnExport, acnCancelClose })
        action->setEnabled(AEnabled);
}

int TfrmVeloraExportImages::AskOverwrite(const QString& APath)
{
    const int answer = TMessageService::Show(TMsgDlgType::mtConfirmation,
        TesResourceString::ExportFileExistsOverwrite(APath), mbYes | mbNo | mbNoToAll | mbYesToAll, this);
    if (answer == mrYesToAll)
        rbPar41->setChecked(true);
    else if (answer == mrNoToAll)
        rbPar42->setChecked(true);
    return answer;
}

void TfrmVeloraExportImages::ExportImageFiles()
{
    if (FExporting || !DMVelora || !DMVelora->ADConnection1->Connected())
        return;
    const THtmlDestination destination = CheckPictureDestination(dbeDestinationPath->text());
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

    FExporting = true;
    TFbConnection& connection = *DMVelora->ADConnection1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetControlsEnabled(false);
    const auto restore = [this] {
        labStatus->clear();
        ProgressBar->setValue(0);
        ProgressBar->setVisible(false);
        btnStop->setVisible(false);
        SetControlsEnabled(true);
        QApplication::restoreOverrideCursor();
        FExporting = false;
    };
    TPictureExportResult result;
    try {
        const int items = CheckedExportOption({ rbPar11, rbPar12, rbPar13 });
        const int existing = CheckedExportOption({ rbPar41, rbPar42, rbPar43 });
        const TExportPlan plan
            = BuildExportPlan({}, FExportFields, ExportWhereText(TExportItems(items), FHandOver), QString(), 0, true);
        labStatus->setText(TesResourceString::ExportingImages());
        ProgressBar->setMaximum(
            int(qBound(qint64(0), ExportItemCount(TExportItems(items), FHandOver), qint64(INT_MAX))));
        ProgressBar->setValue(0);
        ProgressBar->setVisible(true);
        btnStop->setVisible(true);
        btnStop->setEnabled(true);
        FStopRequested = false;
        RunExportWorker(
            ProgressBar,
            [&](std::atomic<qint64>& ACount) {
                result = WritePictureExport(
                    connection, plan, destination.Folder, existing,
                    [this](const QString& APath) {
                        return AskFromWorker(
                            this, [this, APath] { return AskOverwrite(APath); }, FStopRequested, mrNo);
                    },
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
        TMessageService::Information(TesResourceString::RecordsExportedTo(result.Written, destination.Folder), this);
        accept();
    } else if (result.Stopped) {
        TMessageService::Information(TesResourceString::PictureExportStopped(result.Written), this);
    } else {
        TMessageService::Error(TesResourceString::ExportFailed(
                                   result.FailedFile.isEmpty() ? destination.Folder : result.FailedFile, result.Error),
            this);
    }
}

void TfrmVeloraExportImages::acnExportExecute()
{
    ExportImageFiles();
}

void TfrmVeloraExportImages::acnCancelCloseExecute()
{
    reject();
}

void TfrmVeloraExportImages::dbeDestinationPathPropertiesButtonClick()
{
    const QString current = dbeDestinationPath->text().trimmed();
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current
        : Settings                                                         ? Settings->BackupFolder
                                                                           : QString();
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), start);
    if (!folder.isEmpty())
        dbeDestinationPath->setText(folder);
}
