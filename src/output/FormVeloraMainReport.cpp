/*
 * Runs the Print Preview dialog: lists the report templates of the program's and the user's
 * folders, prepares the chosen one on a worker through TReportPreparation, shows its pages, and
 * prints or exports them. The first show starts tmrFormShow, which fills the list, opens the
 * collection query once into FRows and previews; a change of template restarts tmrPreview, which
 * previews again. A preview loads the template, picks FRows or an empty table as FSource, shows a
 * Stop box and starts the worker; PreparationFinished takes the result into FReport. Printing, the
 * export menu and the page label all work on FReport, and UpdateActions enables them only when it
 * has pages.
 */
#include "output/FormVeloraMainReport.h"

#include "browse/CollectionFields.h"
#include "data/DataModuleVelora.h"
#include "framework/DataModuleTessel.h"
#include "framework/DataSetOpenThread.h"
#include "framework/FormVeloraDlgMsgWithStopButton.h"
#include "framework/TesBusyScope.h"
#include "framework/TesDataSetHelpers.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesSystem.h"
#include "framework/VeloraLinks.h"
#include "output/FormVeloraMainReportExport.h"
#include "output/FormVeloraMainReportSql.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/report/ReportDataSetSource.h"
#include "platform/report/ReportDesignerWindow.h"
#include "platform/report/ReportPreparation.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrinting.h"
#include "platform/report/ReportTemplate.h"
#include "platform/ui/ComboDropDown.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <atomic>

namespace {

// One entry of the Export menu: its caption, the export format, the settings filter to copy
// options from, whether the file names the program as its creator, and whether the written file is
// opened afterwards.
struct TExportItem
{
    const char* Caption;
    TReportExportFormat Format;
    const char* FilterName; // the filter's settings in the framework data module
    bool WithCreator;
    bool OpenAfterExport;
};

// The order here is the order of the Export menu; each format appears once.
const TExportItem ExportItems[] = {
    { "PDF file...", TReportExportFormat::Pdf, "frxPDFExport", true, true },
    { "Excel 97/2000/XP file...", TReportExportFormat::Xls, "frxXLSExport", false, true },
    { "RTF (Word) file...", TReportExportFormat::Rtf, "frxRTFExport", true, true },
    { "XML file...", TReportExportFormat::Xml, "frxXMLExport", true, true },
    { "HTML file...", TReportExportFormat::Html, "frxHTMLExport", false, true },
    { "Simple Text (TXT) file...", TReportExportFormat::Text, "frxSimpleTextExport", false, true },
    { "CSV file...", TReportExportFormat::Csv, "frxCSVExport", false, false },
    { "dBase (DBF) file...", TReportExportFormat::Dbf, "frxDBFExport", false, false },
    { "Open Document Text (ODT) file...", TReportExportFormat::Odt, "frxODTExport", true, true },
    { "Open Document Spreadsheet (ODS) file...", TReportExportFormat::Ods, "frxODSExport", true, true },
    { "JPEG image...", TReportExportFormat::Jpeg, "frxJPEGExport", false, false },
    { "BMP image...", TReportExportFormat::Bmp, "frxBMPExport", false, false },
    { "GIF file...", TReportExportFormat::Gif, "frxGIFExport", false, false },
};

// A linear search that returns the first entry of the format, or nullptr for an unlisted one, in
// which case ExportTo uses no filter options and no creator and the file is not opened.
const TExportItem* ExportItemOf(TReportExportFormat AFormat)
{
    for (const TExportItem& item : ExportItems)
        if (item.Format == AFormat)
            return &item;
    return nullptr;
}

// Zoom factors in the same order as ZoomCaptions in BuildActions: menu entry i sets ZoomSteps[i],
// so entry 2, "150%", sets 1.5.
const qreal ZoomSteps[] = { 5, 2, 1.5, 1, 0.75, 0.5, 0.25 };

QAction* NewAction(QObject* AOwner, const char* AName, const QString& ACaption)
{
    // The action is parented to AOwner, so it is freed with the window.
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(QString::fromLatin1(AName));
    return action;
}

// The report's rows, with money written as the grid shows it where a template gives no
// number format of its own.
std::shared_ptr<const IReportDataSource> ReportRows(TReportTableSource ARows)
{
    // Every value field gets the grid's display format, applied to the table before it is shared
    // and fixed as const.
    for (const QString& field : CollectionValueFields())
        ARows.SetDisplayFormat(field, CollectionFieldDisplayFormat(field));
    return std::make_shared<const TReportTableSource>(std::move(ARows));
}

} // namespace

TfrmVeloraMainReport::TfrmVeloraMainReport(QWidget* AParent)
    : QDialog(AParent)
    , FPreparation(new TReportPreparation(this))
{
    setObjectName(QStringLiteral("frmVeloraMainReport"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // acnExportExecute calls this only after a successful export of a format marked to be opened.
    FOpenExportedFile = [this](const QString& AFileName) { OpenWrittenFile(AFileName, this); };

    cdsReportList = new TDataSet(this);
    cdsReportList->setObjectName(QStringLiteral("cdsReportList"));
    // The names hold up to 500 characters and the full file paths up to 4000.
    cdsReportList->AddFieldDef(QStringLiteral("NAME"), ftString, 500);
    cdsReportList->AddFieldDef(QStringLiteral("FILE_PATH"), ftString, 4000);
    cdsReportList->CreateDataSet();
    // The SortFields index keeps the rows ordered by NAME across both folders; FillReportList
    // fills the chooser by walking the rows in this order.
    cdsReportList->AddIndex(QStringLiteral("SortFields"), QStringLiteral("NAME"));
    cdsReportList->SetIndexName(QStringLiteral("SortFields"));

    tabCollectionList = new TDataSet(this);
    tabCollectionList->setObjectName(QStringLiteral("tabCollectionList"));

    tmrFormShow = new QTimer(this);
    tmrFormShow->setObjectName(QStringLiteral("tmrFormShow"));
    tmrFormShow->setSingleShot(true);
    // A single shot of 1 ms, so the loading runs from the event loop after showEvent has returned
    // and the window is on screen.
    tmrFormShow->setInterval(1);
    connect(tmrFormShow, &QTimer::timeout, this, Guarded(this, &TfrmVeloraMainReport::tmrFormShowTimer));
    tmrPreview = new QTimer(this);
    tmrPreview->setObjectName(QStringLiteral("tmrPreview"));
    tmrPreview->setSingleShot(true);
    // Starting the timer again restarts it, so several template changes within 10 ms lead to a
    // single preview.
    tmrPreview->setInterval(10);
    connect(tmrPreview, &QTimer::timeout, this, Guarded(this, &TfrmVeloraMainReport::tmrPreviewTimer));

    BuildActions();

    dxRibbon = new TRibbon(this);
    dxRibbon->setObjectName(QStringLiteral("dxRibbon"));
    // Without settings the ribbon keeps its default scheme and style.
    if (Settings) {
        dxRibbon->SetColorScheme(Settings->ColorSchemeName);
        dxRibbon->SetRibbonStyle(Settings->RibbonStyleName);
    }
    BuildRibbon();

    grpChooseReport = new QGroupBox(QStringLiteral("Choose the report"), this);
    grpChooseReport->setObjectName(QStringLiteral("grpChooseReport"));
    lcbReportList = new QComboBox(grpChooseReport);
    lcbReportList->setObjectName(QStringLiteral("lcbReportList"));
    SetDropDownRows(lcbReportList, 15);
    lcbReportList->setMinimumWidth(300);
    auto* chooseLayout = new QHBoxLayout(grpChooseReport);
    chooseLayout->addWidget(lcbReportList);
    chooseLayout->addStretch(1);
    connect(lcbReportList, &QComboBox::currentIndexChanged, this,
        Guarded(this, &TfrmVeloraMainReport::lcbReportListChange));

    pnlClient = new QStackedWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    labChooseReport = new QLabel(QStringLiteral("Choose the report and click Preview"), pnlClient);
    labChooseReport->setObjectName(QStringLiteral("labChooseReport"));
    labChooseReport->setAlignment(Qt::AlignCenter);
    frxPreview = new TReportPreview(pnlClient);
    frxPreview->setObjectName(QStringLiteral("frxPreview"));
    pnlClient->addWidget(labChooseReport);
    pnlClient->addWidget(frxPreview);
    // The label page stands in until a preview has been prepared.
    pnlClient->setCurrentWidget(labChooseReport);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(dxRibbon);
    layout->addWidget(grpChooseReport);
    layout->addWidget(pnlClient, 1);

    connect(frxPreview, &TReportPreview::PageChanged, this, Guarded(this, &TfrmVeloraMainReport::ShowPageNumber));
    // The page label starts as "Page: 0 of 0 Pages"; labPageNumber exists by now because
    // BuildRibbon has run.
    ShowPageNumber(0, 0);
    connect(
        FPreparation, &TReportPreparation::Finished, this, Guarded(this, &TfrmVeloraMainReport::PreparationFinished));
    // With no templates listed and no report, every action but Close and the page and zoom actions
    // starts disabled.
    UpdateActions();
}

TfrmVeloraMainReport::~TfrmVeloraMainReport()
{
    // The worker reads the source: stop it before the source and the dataset go.
    delete FPreparation;
    FPreparation = nullptr;
    FSource.reset();
    // The sort index is cleared only when the dataset still has it.
    if (cdsReportList->HasIndex(QStringLiteral("SortFields")))
        ClearDataSetSort(cdsReportList);
}

void TfrmVeloraMainReport::BuildActions()
{
    acnPreview = NewAction(this, "acnPreview", QStringLiteral("Preview"));
    acnPrint = NewAction(this, "acnPrint", QStringLiteral("Print"));
    acnPrintDialog = NewAction(this, "acnPrintDialog", QStringLiteral("Print Dialog"));
    acnCancel = NewAction(this, "acnCancel", QStringLiteral("Cancel"));
    acnFirstPage = NewAction(this, "acnFirstPage", QStringLiteral("First Page"));
    acnPriorPage = NewAction(this, "acnPriorPage", QStringLiteral("Previous Page"));
    acnNextPage = NewAction(this, "acnNextPage", QStringLiteral("Next Page"));
    acnLastPage = NewAction(this, "acnLastPage", QStringLiteral("Last Page"));
    acn100Percent = NewAction(this, "acn100Percent", QStringLiteral("100 Percent"));
    acnWholePage = NewAction(this, "acnWholePage", QStringLiteral("Whole Page"));
    acnPageWidth = NewAction(this, "acnPageWidth", QStringLiteral("Page Width"));
    acnZoomIn = NewAction(this, "acnZoomIn", QStringLiteral("Zoom In"));
    acnZoomOut = NewAction(this, "acnZoomOut", QStringLiteral("Zoom Out"));
    acnThumbnails = NewAction(this, "acnThumbnails", QStringLiteral("Thumbnails"));
    // Its checked state is applied again to each newly prepared report in PreparationFinished.
    acnThumbnails->setCheckable(true);
    acnEditPreview = NewAction(this, "acnEditPreview", QStringLiteral("Edit Preview"));
    acnClose = NewAction(this, "acnClose", QStringLiteral("Close Print Preview"));
    // The icons come from the framework's image list and are set only when that module exists.
    if (DMTessel) {
        acnPrint->setIcon(DMTessel->MainImageList.Icon(TDMTessel::iiPrint));
        acnPrintDialog->setIcon(DMTessel->MainImageList.Icon(TDMTessel::iiPrint));
        acnClose->setIcon(DMTessel->MainImageList.Icon(TDMTessel::iiClose));
    }

    // Captions are index-aligned with ZoomSteps; i is captured by value, so each action zooms to
    // its own step.
    static const char* const ZoomCaptions[] = { "500%", "200%", "150%", "100%", "75%", "50%", "25%" };
    for (int i = 0; i < int(std::size(ZoomCaptions)); ++i) {
        auto* action = new QAction(QString::fromLatin1(ZoomCaptions[i]), this);
        action->setObjectName(QStringLiteral("acnZoom%1").arg(i));
        connect(action, &QAction::triggered, this, Guarded([this, i] { ZoomItemExecute(i); }));
        FZoomActions << action;
    }
    for (const TExportItem& item : ExportItems) {
        auto* action = new QAction(QString::fromLatin1(item.Caption), this);
        action->setObjectName(QStringLiteral("acnExport") + ReportExportExtension(item.Format).toUpper());
        // The format travels in the action's data as an int and is read back in acnExportExecute.
        action->setData(int(item.Format));
        connect(action, &QAction::triggered, this, Guarded([this, action] { acnExportExecute(action); }));
        FExportActions << action;
    }

    connect(acnPreview, &QAction::triggered, this, Guarded(this, &TfrmVeloraMainReport::acnPreviewExecute));
    connect(acnPrint, &QAction::triggered, this, Guarded(this, &TfrmVeloraMainReport::acnPrintExecute));
    connect(acnPrintDialog, &QAction::triggered, this, Guarded(this, &TfrmVeloraMainReport::acnPrintDialogExecute));
    connect(acnCancel, &QAction::triggered, this, Guarded(this, &TfrmVeloraMainReport::acnCancelExecute));
    connect(acnFirstPage, &QAction::triggered, this, Guarded([this] { frxPreview->First(); }));
    connect(acnPriorPage, &QAction::triggered, this, Guarded([this] { frxPreview->Prior(); }));
    connect(acnNextPage, &QAction::triggered, this, Guarded([this] { frxPreview->Next(); }));
    connect(acnLastPage, &QAction::triggered, this, Guarded([this] { frxPreview->Last(); }));
    connect(acn100Percent, &QAction::triggered, this, Guarded([this] { frxPreview->SetZoom(1); }));
    connect(acnWholePage, &QAction::triggered, this,
        Guarded([this] { frxPreview->SetZoomMode(TReportZoomMode::WholePage); }));
    connect(acnPageWidth, &QAction::triggered, this,
        Guarded([this] { frxPreview->SetZoomMode(TReportZoomMode::PageWidth); }));
    connect(acnZoomIn, &QAction::triggered, this, Guarded([this] { frxPreview->ZoomIn(); }));
    connect(acnZoomOut, &QAction::triggered, this, Guarded([this] { frxPreview->ZoomOut(); }));
    connect(acnThumbnails, &QAction::toggled, this,
        Guarded([this](bool AChecked) { frxPreview->SetThumbnailsVisible(AChecked); }));
    connect(acnEditPreview, &QAction::triggered, this, Guarded(this, &TfrmVeloraMainReport::acnEditPreviewExecute));
    // Close rejects the dialog directly, without going through Guarded.
    connect(acnClose, &QAction::triggered, this, &QDialog::reject);
}

void TfrmVeloraMainReport::BuildRibbon()
{
    TRibbonTab* tab = dxRibbon->AddTab(QStringLiteral("tabEdit"), QStringLiteral("Edit"));
    TRibbonGroup* output = tab->AddGroup(QStringLiteral("Output"), QStringLiteral("grpOutput"));
    output->AddLargeButton(acnPreview);
    output->AddLargeButton(acnPrint);
    output->AddLargeButton(acnPrintDialog);
    auto* exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("mnuExport"));
    // The menu shares the actions of FExportActions, so enabling them in UpdateActions also
    // enables its entries.
    exportMenu->addActions(FExportActions);
    // The button is named btnExport, the name UpdateActions looks up to enable it together with
    // the menu entries.
    output->AddDropDownButton(QStringLiteral("Export"),
        DMTessel ? DMTessel->MainImageList.Icon(TDMTessel::iiExport) : QIcon(), exportMenu, TRibbonButtonSize::rbsLarge,
        QStringLiteral("btnExport"));

    TRibbonGroup* zoom = tab->AddGroup(QStringLiteral("Zoom"), QStringLiteral("grpZoom"));
    zoom->AddSmallButton(acn100Percent);
    zoom->AddSmallButton(acnWholePage);
    zoom->AddSmallButton(acnPageWidth);
    zoom->AddSmallButton(acnZoomIn);
    zoom->AddSmallButton(acnZoomOut);
    auto* zoomMenu = new QMenu(this);
    zoomMenu->setObjectName(QStringLiteral("mnuZoom"));
    zoomMenu->addActions(FZoomActions);
    zoom->AddDropDownButton(
        QStringLiteral("Zoom"), QIcon(), zoomMenu, TRibbonButtonSize::rbsSmall, QStringLiteral("btnZoom"));

    TRibbonGroup* navigation = tab->AddGroup(QStringLiteral("Navigation"), QStringLiteral("grpNavigation"));
    navigation->AddSmallButton(acnFirstPage);
    navigation->AddSmallButton(acnPriorPage);
    navigation->AddSmallButton(acnNextPage);
    navigation->AddSmallButton(acnLastPage);
    // The page label is created here and filled by ShowPageNumber.
    labPageNumber = navigation->AddLabel(QString(), QStringLiteral("labPageNumber"));

    TRibbonGroup* preview = tab->AddGroup(QStringLiteral("Preview"), QStringLiteral("grpPreview"));
    preview->AddLargeButton(acnEditPreview);
    preview->AddLargeButton(acnThumbnails);
    preview->AddLargeButton(acnClose);
}

QString TfrmVeloraMainReport::ProgramReportsFolder() const
{
    const QString base = Settings ? Settings->ApplicationPath : QString();
    // Empty when the program's path is unknown; FillReportList skips an empty folder.
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("Resource/Reports/"));
}

QString TfrmVeloraMainReport::UserReportsFolder() const
{
    return Settings ? Settings->UserReporsPath : QString();
}

void TfrmVeloraMainReport::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // Only the first show loads the list and previews; showing the window again after a hide
    // reloads nothing.
    if (FFirstShow) {
        FFirstShow = false;
        tmrFormShow->start();
    }
}

void TfrmVeloraMainReport::wheelEvent(QWheelEvent* AEvent)
{
    // The wheel scrolls the preview wherever the pointer is; the delta is negated, so one notch
    // forward, +120, scrolls by -120.
    frxPreview->ScrollBy(-AEvent->angleDelta().y());
    AEvent->accept();
}

void TfrmVeloraMainReport::tmrFormShowTimer()
{
    // The busy scope ends before the preview starts, which shows its own Stop box.
    tmrFormShow->stop();
    {
        TBusyScope busy(this);
        FillReportList();
        SetDataSetReport();
    }
    acnPreviewExecute();
}

void TfrmVeloraMainReport::FillReportList()
{
    // The chosen template's path is kept to select it again after the refill.
    const QString current = CurrentTemplateFile();
    // Blocking the chooser's signals keeps the refill from calling lcbReportListChange and
    // scheduling a preview at each step.
    const QSignalBlocker blocker(lcbReportList);
    lcbReportList->clear();
    cdsReportList->EmptyDataSet();
    // A template in both folders is listed twice: the user's copy may differ from the
    // shipped one, and each entry previews its own file.
    for (const QString& folder : { ProgramReportsFolder(), UserReportsFolder() }) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        // The extension matches in any letter case, as it does on the file systems
        // templates are often copied from; the chooser's name drops only the usual
        // spelling, so "LIST.VRPT" shows as it is written.
        const QStringList files
            = dir.entryList({ QStringLiteral("*") + ReportTemplateExtension }, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            cdsReportList->Append();
            cdsReportList->FieldByName(QStringLiteral("NAME"))->SetAsString(ReportTemplateDisplayName(file));
            cdsReportList->FieldByName(QStringLiteral("FILE_PATH"))->SetAsString(dir.filePath(file));
            cdsReportList->Post();
        }
    }
    // The rows are read in the dataset's NAME order; each entry shows the name and holds the full
    // path as its data.
    for (cdsReportList->First(); !cdsReportList->Eof(); cdsReportList->Next())
        lcbReportList->addItem(cdsReportList->FieldByName(QStringLiteral("NAME"))->AsString(),
            cdsReportList->FieldByName(QStringLiteral("FILE_PATH"))->AsString());
    // The previous path is selected again when still listed, otherwise the first entry; with no
    // templates the index stays -1 and nothing is selected.
    int index = current.isEmpty() ? -1 : lcbReportList->findData(current);
    if (index < 0 && lcbReportList->count() > 0)
        index = 0;
    lcbReportList->setCurrentIndex(index);
    if (index >= 0)
        cdsReportList->Locate(QStringLiteral("FILE_PATH"), lcbReportList->itemData(index));
    UpdateActions();
}

QString TfrmVeloraMainReport::CurrentTemplateFile() const
{
    // With no entry chosen the path is empty, which makes preview and edit do nothing.
    return lcbReportList->currentIndex() < 0 ? QString() : lcbReportList->currentData().toString();
}

bool TfrmVeloraMainReport::SelectTemplateFile(const QString& AFileName)
{
    // Matched by full path; a new index fires lcbReportListChange, which schedules a preview.
    const int index = lcbReportList->findData(AFileName);
    if (index < 0)
        return false;
    lcbReportList->setCurrentIndex(index);
    return true;
}

bool TfrmVeloraMainReport::Preparing() const
{
    // False when no preparation exists, as after the destructor has deleted it.
    return FPreparation && FPreparation->IsRunning();
}

void TfrmVeloraMainReport::lcbReportListChange()
{
    const QString file = CurrentTemplateFile();
    if (!file.isEmpty())
        cdsReportList->Locate(QStringLiteral("FILE_PATH"), file);
    UpdateActions();
    tmrPreview->start();
}

void TfrmVeloraMainReport::tmrPreviewTimer()
{
    tmrPreview->stop();
    acnPreviewExecute();
}

bool TfrmVeloraMainReport::SetDataSetReport()
{
    TFbConnection* connection = DMVelora ? DMVelora->ADConnection1 : nullptr;
    // Without an open collection the templates still load; the reports print no records.
    if (!connection || !connection->Connected())
        return true;
    // The pages and the report come from the old rows and are dropped before the query is opened
    // again.
    frxPreview->Clear();
    FReport.reset();
    FRows.reset();
    tabCollectionList->Close();
    tabCollectionList->UpdateTableName = QStringLiteral("STM_COLLECTION");
    tabCollectionList->KeyFields = QStringLiteral("ID");
    tabCollectionList->SetConnection(connection);
    // The query follows the main window's filter and order, so the report lists the same records
    // the main window does.
    tabCollectionList->SetSQL(ReportDataSetSql(FsMainFormFilter, FsMainOrderBy));
    QString error;
    TBusyScope busy(this);
    // The query opens on a thread behind the busy dialog; on failure FRows stays empty, so
    // previews fall back to the columns without records.
    if (!TDataSetOpenThread::OpenDataSet(tabCollectionList, busy.Dialog(), &error)) {
        ShowError(error);
        return false;
    }
    // The preparation runs on a worker, which must not touch the query: it reads these
    // rows, taken here once on the query's own thread.
    FRows = ReportRows(ReportTableOf(*tabCollectionList));
    return true;
}

void TfrmVeloraMainReport::acnPreviewExecute()
{
    const QString file = CurrentTemplateFile();
    // A preview asked for while one is being prepared, such as a template change in the meantime,
    // is ignored.
    if (file.isEmpty() || Preparing())
        return;
    TReportTemplate reportTemplate;
    try {
        reportTemplate = LoadReportTemplate(file);
    } catch (const EReportError& error) {
        // The report of the template chosen before must not stand in for this one, nor
        // be printed or exported as if it were.
        frxPreview->Clear();
        FReport.reset();
        FTemplateName.clear();
        pnlClient->setCurrentWidget(labChooseReport);
        UpdateActions();
        ShowError(error.Message());
        return;
    }
    // The template's name is kept for the export dialog.
    FTemplateName = reportTemplate.Name;
    frxPreview->Clear();
    FReport.reset();
    pnlClient->setCurrentWidget(frxPreview);
    // Without an open collection a template still previews its titles and headers, over
    // the report's columns without records, instead of failing on its field names.
    if (FRows)
        FSource = FRows;
    else
        FSource = ReportRows(TReportTableSource(ReportDataSetFieldNames()));

    // The box is shown before the worker starts, so that its end cannot be handled
    // while the box is still being painted.
    delete frmStop;
    // A box left from before is deleted first; its Stop button triggers acnCancel, which cancels
    // the preparation.
    frmStop = new TfrmVeloraDlgMsgWithStopButton(this);
    connect(frmStop->btnStop, &QPushButton::clicked, acnCancel, &QAction::trigger);
    DisableFormControls(this);
    frmStop->ShowBusy();
    // When the worker does not start, the box and the disabled controls are undone here.
    if (!FPreparation->Start(reportTemplate, *FSource)) {
        delete frmStop;
        EnableFormControls(this);
    }
}

void TfrmVeloraMainReport::acnCancelExecute()
{
    if (FPreparation)
        FPreparation->Cancel();
}

void TfrmVeloraMainReport::PreparationFinished()
{
    // This undoes the box and the disabled controls set up in acnPreviewExecute.
    delete frmStop;
    EnableFormControls(this);
    // The result is empty on a cancel or a failure; an error is shown only when the preparation
    // was not cancelled and gave a message, so Stop ends silently.
    FReport = FPreparation->Result();
    if (FReport) {
        frxPreview->SetReport(FReport);
        frxPreview->SetZoomMode(TReportZoomMode::PageWidth);
        frxPreview->SetThumbnailsVisible(acnThumbnails->isChecked());
    } else if (!FPreparation->WasCancelled() && !FPreparation->ErrorMessage().isEmpty()) {
        ShowError(FPreparation->ErrorMessage());
    }
    UpdateActions();
    // Emitted at the end of every preparation, whether it gave a report or not.
    emit PreviewFinished();
}

void TfrmVeloraMainReport::UpdateActions()
{
    // Preview and edit need only a listed template; printing and export also need a prepared
    // report with at least one page.
    const bool templates = lcbReportList && lcbReportList->count() > 0;
    const bool pages = FReport && !FReport->Pages.empty();
    acnPreview->setEnabled(templates);
    acnEditPreview->setEnabled(templates);
    acnPrint->setEnabled(templates && pages);
    acnPrintDialog->setEnabled(templates && pages);
    for (QAction* action : FExportActions)
        action->setEnabled(templates && pages);
    if (dxRibbon)
        if (QWidget* button = dxRibbon->findChild<QWidget*>(QStringLiteral("btnExport")))
            button->setEnabled(templates && pages);
}

void TfrmVeloraMainReport::acnPrintExecute()
{
    if (!FReport)
        return;
    QString error;
    {
        // The printer's driver is not safe to drive from a worker: the pages go out
        // here, with the window's controls held until they are spooled.
        TDisabledFormControls disabled(this);
        TWaitCursor wait;
        // An empty error text means the pages were sent.
        error = PrintReportOnDefaultPrinter(*FReport);
    }
    if (!error.isEmpty())
        ShowError(error);
}

void TfrmVeloraMainReport::acnPrintDialogExecute()
{
    if (!FReport)
        return;
    QString error;
    // A false result with no message shows nothing.
    if (!PrintReportWithDialog(*FReport, this, &error) && !error.isEmpty())
        ShowError(error);
}

void TfrmVeloraMainReport::ZoomItemExecute(int AIndex)
{
    // An index outside the table is ignored.
    if (AIndex >= 0 && AIndex < int(std::size(ZoomSteps)))
        frxPreview->SetZoom(ZoomSteps[AIndex]);
}

void TfrmVeloraMainReport::acnEditPreviewExecute()
{
    const QString file = CurrentTemplateFile();
    if (file.isEmpty())
        return;
    const QString userFolder = UserReportsFolder();
    TReportDesigner designer(this);
    // The designer is given the report's field names to offer.
    designer.SetFieldNames(ReportDataSetFieldNames());
    // The shipped templates may sit in a read-only folder: a save lands in the user's.
    designer.SetSaveTarget(SaveReportIntoFolder(userFolder));
    designer.SetFolder(userFolder);
    QString saved;
    connect(
        &designer, &TReportDesigner::TemplateSaved, this, [&saved](const QString& AFileName) { saved = AFileName; });
    // A template the designer cannot open ends here, without refilling the list.
    if (!designer.OpenTemplate(file))
        return;
    designer.exec();
    // A saved template is listed at once and, when it is the one shown, shown anew.
    FillReportList();
    if (saved.isEmpty())
        return;
    // Choosing another entry previews it through the chooser; the same one is shown anew.
    if (CurrentTemplateFile() == saved)
        acnPreviewExecute();
    else
        SelectTemplateFile(saved);
}

void TfrmVeloraMainReport::acnExportExecute(QAction* AAction)
{
    if (!FReport)
        return;
    // The format is read back from the int stored in the action's data by BuildActions.
    const auto format = TReportExportFormat(AAction->data().toInt());
    TfrmVeloraMainReportExport dialog(this);
    // The dialog is given the page count to choose a page range from.
    dialog.Setup(AAction->text(), format, FTemplateName, int(FReport->Pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only a successful export of a format marked to be opened is opened, so a CSV or an image
    // file is written but not opened.
    if (ExportTo(format, dialog.FileName(), dialog.Pages())) {
        const TExportItem* item = ExportItemOf(format);
        if (item && item->OpenAfterExport && FOpenExportedFile)
            FOpenExportedFile(dialog.FileName());
    }
}

bool TfrmVeloraMainReport::ExportTo(
    TReportExportFormat AFormat, const QString& AFileName, const TReportPageRange& APages)
{
    if (!FReport)
        return false;
    const TExportItem* item = ExportItemOf(AFormat);
    TReportExportSettings settings;
    settings.Format = AFormat;
    settings.Pages = APages;
    // The export options are copied from the framework's filter of that name when it exists;
    // otherwise the settings keep their defaults.
    if (item && DMTessel)
        if (const TReportExportFilter* filter = DMTessel->ExportFilter(QString::fromLatin1(item->FilterName)))
            settings.Options = filter->Options;
    // Only PDF, RTF, XML, ODT and ODS files name the program as their creator.
    if (item && item->WithCreator)
        settings.Creator = TesResourceString::ApplicationTitle();
    // The PDF names the program as its author.
    if (AFormat == TReportExportFormat::Pdf)
        settings.Author = TesResourceString::ApplicationTitle();

    // The export runs on a worker with the Stop box, so a long one never freezes the
    // window and can be given up; the prepared report is read only meanwhile.
    std::atomic<bool> cancel { false };
    QString error;
    {
        TfrmVeloraDlgMsgWithStopButton stop(this);
        stop.setObjectName(QStringLiteral("frmExportStop"));
        stop.labStatus->setText(TesResourceString::ExportingReportText());
        connect(stop.btnStop, &QPushButton::clicked, &stop, [&cancel] { cancel = true; });
        TDisabledFormControls disabled(this);
        stop.ShowBusy();
        // The export holds its own reference to the report for as long as the worker runs.
        const std::shared_ptr<const TPreparedReport> report = FReport;
        // The worker must end before this call returns, since it writes to error and reads cancel,
        // both locals; leaving the block then closes the Stop box and restores the controls.
        RunInBackground([&] { error = ExportReport(*report, settings, AFileName, &cancel); });
    }
    // A stopped export returns false without a message, so the file is not opened.
    if (cancel)
        return false;
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    return true;
}

void TfrmVeloraMainReport::ShowPageNumber(int APageNo, int APageCount)
{
    // Large reports read better with thousands grouped.
    const QLocale locale;
    // With an English locale, page 1234 of 5678 reads "Page: 1,234 of 5,678 Pages".
    labPageNumber->setText(
        QStringLiteral("Page: %1 of %2 Pages").arg(locale.toString(APageNo), locale.toString(APageCount)));
}

void TfrmVeloraMainReport::ShowError(const QString& AMessage)
{
    TMessageService::Error(AMessage, this);
}
