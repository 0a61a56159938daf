// The Collection window's output: the hand-over to the export and report windows, the
// grid exports and printout of the active view, the web links and the debug page.

#include "collection/CollectionGridView.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraRecordLinks.h"
#include "framework/FormVeloraDlgLoadingMsgOnly.h"
#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesFunctions.h"
#include "framework/TesSettings.h"
#include "framework/TesWeb.h"
#include "framework/VeloraLinks.h"
#include "platform/QuotedStr.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridExportWriters.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

namespace {

// Shown after every successful ExportActiveView, for grid and picture formats alike.
constexpr const char* ExportCompleted = "Export successfully completed.";

// A value of the page's row ARow, read through the model so the current record stays.
QVariant PageValue(const TDataSetModel* AModel, int ARow, const char* AFieldName)
{
    const int column = GridModelColumn(AModel, QString::fromLatin1(AFieldName));
    // A field that has no model column gives a null value. EditRole returns the stored value
    // rather than its display text.
    return column < 0 ? QVariant() : AModel->index(ARow, column).data(Qt::EditRole);
}

QString DateText(const QVariant& AValue)
{
    if (AValue.isNull())
        return QString();
    // Both QDateTime and QDate values are accepted, and a time part is dropped. A null or invalid
    // date gives an empty string.
    const QDate date = AValue.metaType().id() == QMetaType::QDateTime ? AValue.toDateTime().date() : AValue.toDate();
    return date.isValid() ? DateToIsoText(date) : QString();
}

// Runs AQuery on ATemp (no update table) and joins its first column with ",".
QString JoinedColumn(TDataSet* ATemp, const QString& AQuery)
{
    // The shared temporary dataset is closed, stripped of update table and key fields, and
    // reopened on the main connection for each query. It is closed again at the end, so the next
    // caller finds it closed.
    ATemp->Close();
    ATemp->UpdateTableName.clear();
    ATemp->KeyFields.clear();
    ATemp->SetConnection(DMVelora->ADConnection1);
    ATemp->SetSQL(AQuery);
    ATemp->Open();
    QStringList values;
    // Each row adds its first column as text. For example, rows 12, 15 and 20 give "12,15,20", and
    // no rows give an empty string.
    for (ATemp->First(); !ATemp->Eof(); ATemp->Next())
        values << ATemp->Fields(0)->AsString();
    ATemp->Close();
    return values.join(QLatin1Char(','));
}

// The printed text of a Status cell: the screen draws icons, paper gets names.
QString PrintedStatus(int AView, QString AText)
{
    // In the detail view each "Have", "Wish" or "Trade" is cut to its first letter, so "Have
    // Trade" becomes "H T" before StatusDisplayText. Text that is blank after trimming prints as
    // nothing.
    if (AView == cvDetail) {
        for (const char* name : { "Have", "Wish", "Trade" })
            AText.replace(QString::fromLatin1(name), QString(QLatin1Char(name[0])));
    }
    if (AText.trimmed().isEmpty())
        return QString();
    return StatusDisplayText(AText);
}

} // namespace

void TfrmVeloraCollection::CreateOutputActions()
{
    // Each action gets its caption and object name, and its handler is wrapped by Guarded before
    // it is connected to triggered.
    const auto action = [this](QAction*& AAction, const char* AName, const char* ACaption, auto AHandler) {
        AAction = new QAction(QString::fromLatin1(ACaption), this);
        AAction->setObjectName(QString::fromLatin1(AName));
        connect(AAction, &QAction::triggered, this, Guarded(AHandler));
    };
    action(acnExportDataToTXT, "acnExportDataToTXT", "TXT...", [this] { OpenOutput(owExportText); });
    action(acnExportDataToHTML, "acnExportDataToHTML", "HTML...", [this] { OpenOutput(owExportHtml); });
    action(acnExportImages, "acnExportImages", "Export Images...", [this] { OpenOutput(owExportImages); });
    action(acnPrintPreview, "acnPrintPreview", "Print Preview", [this] { acnPrintPreviewExecute(); });
    action(acnPrintCurrentView, "acnPrintCurrentView", "Print Current View", [this] { acnPrintCurrentViewExecute(); });
    action(acnExportViewXLSX, "acnExportViewXLSX", "Export to Excel (*.xlsx)", [this] { ExportActiveView(veXlsx); });
    action(acnExportViewXML, "acnExportViewXML", "Export to XML", [this] { ExportActiveView(veXml); });
    action(acnExportViewHTML, "acnExportViewHTML", "Export to HTML", [this] { ExportActiveView(veHtml); });
    action(acnExportViewJPG, "acnExportViewJPG", "Export to JPG Image", [this] { ExportActiveView(veJpg); });
    action(acnExportViewBMP, "acnExportViewBMP", "Export to BMP Image", [this] { ExportActiveView(veBmp); });
    action(acnGoToNimbo, "acnGoToNimbo", "Go to Nimbo", [this] { acnGoToNimboExecute(); });
    action(acnOpenWebLink1, "acnOpenWebLink1", "Web Link 1", [this] { OpenWebLink(QStringLiteral("WEB_LINK1")); });
    action(acnOpenWebLink2, "acnOpenWebLink2", "Web Link 2", [this] { OpenWebLink(QStringLiteral("WEB_LINK2")); });
    // The action starts disabled and is enabled only once the list reports a row change or a reset
    // with a catalogue number on the current record.
    acnGoToNimbo->setEnabled(false);
    // "Go to Nimbo" follows the current record: it is offered only for a record with a
    // catalogue number.
    const auto followRecord = [this] { acnGoToNimbo->setEnabled(!NimboAddress().isEmpty()); };
    connect(tabCollectionList, &TDataSet::CurrentRowChanged, this, followRecord);
    connect(tabCollectionList, &TDataSet::EndResetRows, this, followRecord);

    btnDebugExport = new QPushButton(QStringLiteral("Export"), tsDebugged);
    btnDebugExport->setObjectName(QStringLiteral("btnDebugExport"));
    btnPosRes = new QPushButton(QStringLiteral("Pos. Res."), tsDebugged);
    btnPosRes->setObjectName(QStringLiteral("btnPosRes"));
    // The debug buttons are placed only when the debug tab already has a layout, which is cast to
    // a box layout to append the row.
    if (QLayout* rows = tsDebugged->layout()) {
        auto* buttons = new QHBoxLayout();
        buttons->addWidget(btnDebugExport);
        buttons->addWidget(btnPosRes);
        buttons->addStretch(1);
        static_cast<QBoxLayout*>(rows)->addLayout(buttons);
    }
    connect(btnDebugExport, &QPushButton::clicked, this, Guarded([this] { btnDebugExportClick(); }));
    connect(btnPosRes, &QPushButton::clicked, this, Guarded([this] { btnPosResClick(); }));
}

// ---- Hand-over -------------------------------------------------------------------

TOutputHandOver TfrmVeloraCollection::BuildOutputHandOver()
{
    TOutputHandOver handOver;
    // The page on screen, not the panel: a filter typed but not applied yet must not
    // make the export differ from what the user sees.
    handOver.MainFilter = FLoader->MainFilter();
    handOver.MainOrderBy = FLoader->MainOrderBy();
    // A search shows its page before its count: the exports need the count, so wait for it.
    if (FLoader->Counting()) {
        // A busy dialog stays up while WaitUntil waits for the loader's count to finish, so
        // FRecCount is final when it is read.
        TBusyScope busy(BusyMainForm(), this);
        WaitUntil([this] { return !FLoader->Counting(); }, busy.Dialog());
    }
    handOver.MainFormItems = FLoader->FRecCount;
    // AllItems is filled only with an open connection and a REC_COUNT field in the statistics
    // dataset; otherwise it keeps its default.
    if (DMVelora && DMVelora->ADConnection1 && DMVelora->ADConnection1->Connected()) {
        DMVelora->SetDataSetStatistics();
        if (TField* count = DMVelora->tabStatistics->FindField(QStringLiteral("REC_COUNT")))
            handOver.AllItems = count->AsLargeInt();
    }
    // The fields of the visible columns (card views: rows), in the view's order.
    if (TGridTableView* view = TableView(FActiveView)) {
        // Fields are taken in visual order, skipping hidden columns and columns without a model
        // column.
        for (const QString& field : view->VisualFieldOrder())
            if (view->ColumnVisible(field) && view->ModelColumnOf(view->ColumnIndex(field)) >= 0)
                handOver.ExportFields << field;
    } else if (TGridCardView* cards = CardView(FActiveView)) {
        for (const QString& field : cards->RowFieldOrder())
            if (cards->RowVisible(field))
                handOver.ExportFields << field;
    }
    // Without a grid view for the active view, no rows are taken and SelectedItems is 0.
    const QList<int> rows = GridView(FActiveView) ? GridView(FActiveView)->SelectedRowsInOrder() : QList<int>();
    handOver.SelectedItems = rows.size();
    // One selected record is a selection of one: handing over no identifiers for it
    // would let an export build an empty IN () or take every record.
    for (int row : rows) {
        const QVariant id = PageValue(dsCollectionList, row, "ID");
        // Rows with a null ID are skipped, so ItemIDs can hold fewer entries than SelectedItems
        // counts.
        if (!id.isNull())
            handOver.ItemIDs << id.toLongLong();
    }
    return handOver;
}

void TfrmVeloraCollection::OpenOutput(TOutputWindow AKind)
{
    // Without a main window nothing happens, and no hand-over is built.
    if (!VeloraMainWindow)
        return;
    VeloraMainWindow->HideDownloadDialog();
    TOutputHandOver handOver;
    {
        // The wait cursor covers only the building of the hand-over, not the opening of the output
        // window.
        const TWaitCursor wait;
        handOver = BuildOutputHandOver();
    }
    VeloraMainWindow->OpenOutputWindow(AKind, handOver);
}

void TfrmVeloraCollection::acnPrintPreviewExecute()
{
    // The report window's queries must not meet a page that changes under them.
    setEnabled(false);
    // The destructor re-enables the window on every way out of this method, including an exception
    // from OpenOutput.
    struct TEnable
    {
        QWidget* Window;
        ~TEnable() { Window->setEnabled(true); }
    } enable { this };
    OpenOutput(owReport);
}

// ---- Grid export and printing -------------------------------------------------------

TGridExportTable TfrmVeloraCollection::ActiveViewTable(bool APrinting) const
{
    TGridExportTable table;
    if (const TGridTableView* view = TableView(FActiveView))
        table = GridExportTableOf(*view);
    else if (const TGridCardView* cards = CardView(FActiveView))
        table = GridExportTableOf(*cards);
    // Only the STATUS_NAME column is rewritten. Printing uses PrintedStatus for the active view,
    // while files get StatusDisplayText.
    const int status = table.ColumnOf(QStringLiteral("STATUS_NAME"));
    // The screen draws icons; paper and files get the names, joined as the grid's status
    // text joins them.
    if (status >= 0)
        for (QStringList& row : table.Rows)
            row[status] = APrinting ? PrintedStatus(FActiveView, row.at(status)) : StatusDisplayText(row.at(status));
    return table;
}

TGridPaginator TfrmVeloraCollection::ActiveViewPaginator() const
{
    // The two card views print in portrait and every other view in landscape.
    const bool cards = FActiveView == cvCardDetail || FActiveView == cvCardPicture;
    return TGridPaginator(ActiveViewTable(true),
        TGridPaginator::DefaultPageLayout(cards ? QPageLayout::Portrait : QPageLayout::Landscape));
}

void TfrmVeloraCollection::acnPrintCurrentViewExecute()
{
    const TGridPaginator paginator = ActiveViewPaginator();
    PreviewGridPages(paginator, this, QStringLiteral("Print Current View"));
}

bool TfrmVeloraCollection::ExportActiveView(TViewExport AKind, const QString& AFileName)
{
    struct TFormat
    {
        const char* Filter;
        const char* Proposed;
        const char* Extension;
    };
    // Entries are picked by AKind as an index, so their order must follow the TViewExport values.
    // Only HTML proposes a file name.
    static const TFormat formats[] = {
        { "Excel Workbook (*.xlsx)", "", "xlsx" },
        { "XML Document (*.xml)", "", "xml" },
        { "HTML file (*.html)", "index.html", "html" },
        { "JPEG Files (*.jpg)", "", "jpg" },
        { "BMP Files (*.bmp)", "", "bmp" },
    };
    const TFormat& format = formats[AKind];
    QString fileName = AFileName;
    if (fileName.isEmpty()) {
        const QString filter = QString::fromLatin1(format.Filter);
        const QString proposed = QString::fromLatin1(format.Proposed);
        // The platform's dialog asks before it lets an existing file be replaced.
        fileName = FOnChooseSaveFile ? FOnChooseSaveFile(filter, proposed)
                                     : QFileDialog::getSaveFileName(this, QString(), proposed, filter);
        if (fileName.isEmpty())
            return false;
        // The extension is added only for the three grid formats and only when the name has none,
        // so "report" becomes "report.xlsx". Picture names stay as typed, and their extension is
        // handed to SaveGridPagePictures.
        if (AKind != veJpg && AKind != veBmp && QFileInfo(fileName).suffix().isEmpty())
            fileName += QLatin1Char('.') + QString::fromLatin1(format.Extension);
    }

    QString error;
    {
        const TWaitCursor wait;
        TfrmVeloraDlgLoadingMsgOnly box(nullptr);
        box.SetCenterOver(window());
        box.labStatus->setText(QStringLiteral("Exporting Records..."));
        // The busy box is shown only while this window is visible.
        if (isVisible())
            box.ShowBusy();
        const bool grid = AKind == veXlsx || AKind == veXml || AKind == veHtml;
        // While set, the Status column shows names; put back however the export ends.
        FbExport = grid;
        struct TRestore
        {
            bool& Flag;
            ~TRestore() { Flag = false; }
        } restore { FbExport };
        // The window takes no input while the file is made (its page must not change
        // under the export); the writers run on a worker so that it still paints.
        const bool wasEnabled = isEnabled();
        setEnabled(false);
        struct TEnable
        {
            QWidget* Window;
            bool Enabled;
            ~TEnable() { Window->setEnabled(Enabled); }
        } enable { this, wasEnabled };
        try {
            if (grid) {
                // The table and title are built on this thread; the worker only runs the chosen
                // writer and stores its error text.
                const TGridExportTable table = ActiveViewTable(false);
                const QString title = windowTitle();
                RunInBackground([&error, &table, &fileName, &title, AKind] {
                    if (AKind == veXlsx)
                        error = WriteGridXlsx(table, fileName);
                    else if (AKind == veXml)
                        error = WriteGridXml(table, fileName);
                    else
                        error = WriteGridHtml(table, fileName, title);
                });
            } else {
                // Picture exports paginate as for printing and run on this thread.
                error = SaveGridPagePictures(ActiveViewPaginator(), fileName, QString::fromLatin1(format.Extension),
                    AKind == veJpg ? "JPG" : "BMP");
            }
        } catch (const std::exception& e) {
            // A thrown std::exception is reported like a writer error, through the same message
            // below.
            error = QString::fromUtf8(e.what());
        }
    }
    // Any non-empty error is shown and gives false; otherwise the completion message is shown and
    // true is returned.
    if (!error.isEmpty()) {
        TMessageService::Error(error, this);
        return false;
    }
    TMessageService::Information(QString::fromLatin1(ExportCompleted), this);
    return true;
}

// ---- Links -------------------------------------------------------------------------

QString TfrmVeloraCollection::NimboAddress() const
{
    // A closed list, an empty page, or a missing or blank UNIQUE_NUMBER gives an empty address,
    // which keeps "Go to Nimbo" disabled.
    if (!tabCollectionList->Active() || tabCollectionList->RecordCount() == 0)
        return QString();
    const TField* number = tabCollectionList->FindField(QStringLiteral("UNIQUE_NUMBER"));
    if (!number || number->AsString().trimmed().isEmpty())
        return QString();
    const QString language = Settings ? Settings->NimboLanguage : QString();
    // With language "en" and number " 123 ", the path "/en/stamps/stamp/123" goes to ServiceUrl.
    // Without Settings the language part is empty.
    return ServiceUrl(QLatin1Char('/') + language + QStringLiteral("/stamps/stamp/") + number->AsString().trimmed());
}

void TfrmVeloraCollection::acnGoToNimboExecute()
{
    const QString address = NimboAddress();
    // The current record may have lost its number since the action was last updated, so the action
    // is disabled again here.
    if (address.isEmpty()) {
        acnGoToNimbo->setEnabled(false);
        return;
    }
    // FOnOpenLink, when set, takes the link instead of OpenLinkOrTell.
    if (FOnOpenLink)
        FOnOpenLink(QUrl(address));
    else
        OpenLinkOrTell(QUrl(address), this);
}

void TfrmVeloraCollection::OpenWebLink(const QString& AFieldName)
{
    if (!tabCollectionList->Active() || tabCollectionList->RecordCount() == 0)
        return;
    const TField* field = tabCollectionList->FindField(AFieldName);
    // A missing field passes an empty string to OpenRecordLink.
    OpenRecordLink(field ? field->AsString() : QString(), this, FOnOpenLink);
}

// ---- Debug page ---------------------------------------------------------------------

void TfrmVeloraCollection::btnPosResClick()
{
    // The main window's widget is measured when there is one; otherwise this window's top-level
    // window is measured.
    QWidget* main = VeloraMainWindow ? VeloraMainWindow->MainWidget() : window();
    if (!main)
        main = window();
    dbeDebuggerMemo->appendPlainText(QString());
    dbeDebuggerMemo->appendPlainText(main->isMaximized() ? QStringLiteral("Maximized") : QStringLiteral("Normal"));
    const QRect frame = main->frameGeometry();
    dbeDebuggerMemo->appendPlainText(QStringLiteral("Width: %1").arg(frame.width()));
    dbeDebuggerMemo->appendPlainText(QStringLiteral("Height: %1").arg(frame.height()));
    dbeDebuggerMemo->appendPlainText(QStringLiteral("Client Width: %1").arg(main->width()));
    dbeDebuggerMemo->appendPlainText(QStringLiteral("Client Height: %1").arg(main->height()));
    dbeDebuggerMemo->appendPlainText(QStringLiteral("Left: %1").arg(frame.left()));
    dbeDebuggerMemo->appendPlainText(QStringLiteral("Top: %1").arg(frame.top()));
    // Without a screen the default QSize is used, so both screen lines print -1.
    const QSize screen = main->screen() ? main->screen()->size() : QSize();
    dbeDebuggerMemo->appendPlainText(QStringLiteral("Screen Width: %1").arg(screen.width()));
    dbeDebuggerMemo->appendPlainText(QStringLiteral("Screen Height: %1").arg(screen.height()));
}

QVector<TSampleRecord> TfrmVeloraCollection::PageSampleRecords()
{
    QVector<TSampleRecord> records;
    if (!tabCollectionList->Active())
        return records;
    const auto text = [this](int ARow, const char* AField) {
        const QVariant value = PageValue(dsCollectionList, ARow, AField);
        // Null values become empty strings, so every sample field is text.
        return value.isNull() ? QString() : value.toString();
    };
    const int rowCount = dsCollectionList->rowCount();
    for (int row = 0; row < rowCount; ++row) {
        TSampleRecord record;
        record.Name = text(row, "NAME");
        const QVariant countryId = PageValue(dsCollectionList, row, "COU_ID");
        // The country number costs one query per row and is looked up only for rows with a COU_ID.
        if (!countryId.isNull())
            record.CountryNumber = JoinedColumn(tabTemp,
                QStringLiteral("SELECT   UNIQUE_NUMBER FROM   STM_COUNTRY WHERE   (ID = %1)")
                    .arg(countryId.toLongLong()));
        record.Series = text(row, "SERIES");
        record.Denomination = text(row, "DENOMINATION");
        record.PrintRun = text(row, "PRINT_RUN");
        record.Format = text(row, "FORMAT");
        record.Emission = text(row, "EMISSION");
        record.MichelNumber = text(row, "MICHEL_NUMBER");
        record.IssuedYear = text(row, "ISSUED_YEAR");
        record.IssuedDate = DateText(PageValue(dsCollectionList, row, "ISSUED_DATE"));
        record.ExpiryYear = text(row, "EXPIRY_YEAR");
        record.ExpiryDate = DateText(PageValue(dsCollectionList, row, "EXPIRY_DATE"));
        record.Perforation = text(row, "PERFORATION");
        record.PrintingType = text(row, "PRINTING_TYPE");
        record.UniqueNumber = text(row, "UNIQUE_NUMBER");
        const QString id = text(row, "ID");
        // The keyword numbers linked to the row's ID are joined with commas, and the ID is quoted
        // into the query text.
        record.KeywordNumbers = JoinedColumn(tabTemp,
            QStringLiteral("SELECT    KEYW.UNIQUE_NUMBER AS KEY_UNIQUE_NUMBER FROM    STM_KEYWORDS KEYW    INNER JOIN "
                           "STM_COL_KEY_LINK K_LINK ON (KEYW.ID = K_LINK.KEY_ID) WHERE    (K_LINK.COL_ID  = ")
                + QuotedStr(id) + QStringLiteral(") "));
        record.StatusIds = RecordStatusIdsText(*DMVelora->ADConnection1, id.toLongLong());
        // The picture is handed over as the raw bytes of the IMAGE field.
        record.Picture = PageValue(dsCollectionList, row, "IMAGE").toByteArray();
        records << record;
    }
    return records;
}

bool TfrmVeloraCollection::WritePageSampleData(const QString& AFolder)
{
    QString folder = AFolder;
    if (folder.isEmpty()) {
        // FOnChooseFolder, when set, replaces the folder dialog, which starts in the application
        // directory. Cancelling gives false.
        folder = FOnChooseFolder
            ? FOnChooseFolder()
            : QFileDialog::getExistingDirectory(this, QString(), QCoreApplication::applicationDirPath());
        if (folder.isEmpty())
            return false;
    }
    QString error;
    QVector<TSampleRecord> records;
    {
        const TWaitCursor wait;
        records = PageSampleRecords();
    }
    // The records are written to SampleData.dat in the chosen folder. A failure shows the writer's
    // error and returns false.
    if (!WriteSampleDataFile(folder + QStringLiteral("/SampleData.dat"), records, 0, &error)) {
        TMessageService::Error(error, this);
        return false;
    }
    return true;
}

void TfrmVeloraCollection::btnDebugExportClick()
{
    // The window is disabled while the sample data is written and always re-enabled to true
    // afterwards.
    setEnabled(false);
    struct TEnable
    {
        QWidget* Window;
        ~TEnable() { Window->setEnabled(true); }
    } enable { this };
    WritePageSampleData();
}
