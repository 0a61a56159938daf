/*
 * Tests, under GoogleTest, what the Collection window produces once it has loaded all 53 records
 * of a copied sample database: the hand-over it gives the host when an export or report window is
 * asked for, grid exports written to files, page pictures, printed PDFs and the sample-data file.
 * SetUp opens the copy, builds the window and runs its deferred first show directly, so each test
 * starts on a full page with no recorded messages. TOutputHost takes the place of the main window
 * and records each output request instead of opening a window. ReadXlsxSheet and PdfPages read
 * written files back through the external unzip and pdftotext tools, so the checks never go
 * through the code that wrote them.
 */
#include "CollectionWindowFixture.h"
#include "TestMessages.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/SampleDataFormat.h"
#include "data/VeloraDataBaseManagment.h"
#include "data/VeloraMarks.h"
#include "framework/TesFolders.h"
#include "framework/TesMainWindow.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridTableView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

// The Collection window's output on the sample collection (53 records) of a real
// database file: what the export and report windows are handed, the grid exports read
// back by independent readers, the printed pages, and the sample-data file read back by
// the creation routine.

namespace {

// Must equal the record count of the sample database; SetUp asserts it, so a different sample file
// fails every test at setup.
constexpr qint64 SampleCount = 53;

// Kinds and HandOvers grow together, one entry per OpenOutputWindow call, so index i of each list
// belongs to the same request; the tests compare them after triggering window actions.
class TOutputHost : public TQuietMainWindow
{
public:
    // Null until a test sets FMainWidget; the ribbon test sets it before building its window and
    // clears it at the end.
    QWidget* MainWidget() override { return FMainWidget; }
    // Returning true reports the output window as opened without opening anything.
    bool OpenOutputWindow(TOutputWindow AKind, const TOutputHandOver& AHandOver) override
    {
        Kinds << AKind;
        HandOvers << AHandOver;
        return true;
    }
    QList<TOutputWindow> Kinds;
    QList<TOutputHandOver> HandOvers;
    QWidget* FMainWidget = nullptr;
};

// The cells of the first worksheet of an XLSX file, read with unzip and an XML reader;
// shared and inline strings both resolved.
QList<QStringList> ReadXlsxSheet(const QString& AFileName)
{
    // unzip -p writes the named archive member to standard output; the wait is capped at 60
    // seconds, and a missing member or tool gives empty output, on which the XML loops below end
    // without values.
    const auto unzip = [&AFileName](const char* AMember) {
        QProcess process;
        process.start(QStringLiteral("unzip"), { QStringLiteral("-p"), AFileName, QString::fromLatin1(AMember) });
        process.waitForFinished(60000);
        return process.readAllStandardOutput();
    };
    QStringList shared;
    // Collects every <t> element of the shared-string table in document order, so entry n is the
    // string that a shared-string cell with value n stands for.
    QXmlStreamReader strings(unzip("xl/sharedStrings.xml"));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
            shared << strings.readElementText();
    QList<QStringList> rows;
    QXmlStreamReader sheet(unzip("xl/worksheets/sheet1.xml"));
    QString type;
    int column = 0;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        // Row numbers in the r attribute are 1-based; padding up to that number keeps rows.last()
        // the current row even when the sheet skips empty rows, e.g. r="3" right after r="1" adds
        // two lists and the current row sits at index 2.
        if (sheet.name() == QLatin1String("row")) {
            const int number = sheet.attributes().value(QLatin1String("r")).toInt();
            while (rows.size() < number)
                rows << QStringList();
        } else if (sheet.name() == QLatin1String("c")) {
            // The cell type is kept for the value element that follows inside this cell.
            type = sheet.attributes().value(QLatin1String("t")).toString();
            const QString ref = sheet.attributes().value(QLatin1String("r")).toString();
            column = 0;
            // Turns the letters of a cell reference into a 0-based column: "A" gives 1 and then 0
            // after the decrement, "AB" gives 1*26+2 = 28 and then 27. Only uppercase letters give
            // these values.
            for (QChar ch : ref) {
                if (!ch.isLetter())
                    break;
                column = column * 26 + (ch.unicode() - 'A' + 1);
            }
            --column;
        } else if (sheet.name() == QLatin1String("v") || sheet.name() == QLatin1String("t")) {
            const QString raw = sheet.readElementText();
            const QString text
                = type == QLatin1String("s") && sheet.name() == QLatin1String("v") ? shared.value(raw.toInt()) : raw;
            QStringList& row = rows.last();
            // Empty strings fill the columns the sheet leaves out, so each text lands at its own
            // column index.
            while (row.size() <= column)
                row << QString();
            row[column] = text;
        }
    }
    return rows;
}

// Every page's text of a PDF, as pdftotext reads it.
QStringList PdfPages(const QString& AFileName)
{
    QProcess process;
    // -layout keeps the page's column arrangement and "-" sends the text to standard output; pages
    // come separated by form feeds.
    process.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), AFileName, QStringLiteral("-") });
    process.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The form feed after the last page leaves an empty piece at the end; dropping it makes the
    // list size equal the page count.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

class CollectionOutput : public ::testing::Test
{
protected:
    // The deferred first show is run directly, so the page is loaded when SetUp returns; messages
    // are reset after the load so each test sees only its own.
    void SetUp() override
    {
        ASSERT_TRUE(PrepareUserFolders(*Settings));
        FVelora.OpenCopy(TTestDatabase::tdSample);
        FWindow = std::make_unique<TfrmVeloraCollection>();
        // Gives every test the same window size.
        FWindow->resize(1000, 700);
        FWindow->tmrFormShowTimer();
        ASSERT_EQ(FWindow->tabCollectionList->RecordCount(), SampleCount);
        TestMessages::Reset();
    }
    void TearDown() override { FWindow.reset(); }

    // Finds the model column by field name and reads EditRole, the stored value rather than its
    // display text.
    QVariant PageValue(int ARow, const char* AField) const
    {
        const int column = GridModelColumn(FWindow->dsCollectionList, QString::fromLatin1(AField));
        return FWindow->dsCollectionList->index(ARow, column).data(Qt::EditRole);
    }
    // Clears first, then selects whole rows one at a time, so the selection is made in the order
    // of ARows; an empty list leaves nothing selected.
    void SelectTableRows(TGridTableView* AView, const QList<int>& ARows)
    {
        AView->selectionModel()->clearSelection();
        for (int row : ARows)
            AView->selectionModel()->select(
                AView->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    TTestVelora FVelora;
    TOutputHost FHost;
    QTemporaryDir FFolder;
    std::unique_ptr<TfrmVeloraCollection> FWindow;
};

TEST_F(CollectionOutput, HandOverCarriesTheSelectionInTheOrderItWasMade)
{
    struct TCase
    {
        int View;
        QList<int> Rows;
    };
    // None, one, three out of order in a table view, and two in a card view; the expected IDs
    // follow the listed order, not the row order.
    const TCase cases[] = {
        { cvDetail, {} },
        { cvDetail, { 4 } },
        { cvDetailPicture, { 7, 2, 11 } },
        { cvCardPicture, { 9, 3 } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.View << ", " << c.Rows.size() << " selected");
        FWindow->SetActiveView(c.View);
        // TableView gives null for a card view, whose rows are added with Control-clicks instead.
        if (TGridTableView* table = FWindow->TableView(c.View)) {
            SelectTableRows(table, c.Rows);
        } else {
            TGridCardView* cards = FWindow->CardView(c.View);
            cards->ClearSelection();
            for (int row : c.Rows)
                cards->SelectRow(row, Qt::ControlModifier);
        }
        const TOutputHandOver handOver = FWindow->BuildOutputHandOver();
        QList<qint64> expected;
        for (int row : c.Rows)
            expected << PageValue(row, "ID").toLongLong();
        EXPECT_EQ(handOver.SelectedItems, c.Rows.size());
        // A single record is handed over as a selection of one.
        EXPECT_EQ(handOver.ItemIDs, expected);
        // Nothing is filtered, so both counts are the whole collection and the filter is empty.
        EXPECT_EQ(handOver.AllItems, SampleCount);
        EXPECT_EQ(handOver.MainFormItems, SampleCount);
        EXPECT_TRUE(handOver.MainFilter.isEmpty());
        EXPECT_EQ(handOver.MainOrderBy, FWindow->Loader()->MainOrderBy());
        EXPECT_FALSE(handOver.MainOrderBy.isEmpty());
        // The fields of the visible columns (cards: rows), in the view's order.
        QStringList fields;
        if (TGridTableView* table = FWindow->TableView(c.View)) {
            for (const QString& field : table->VisualFieldOrder())
                if (table->ColumnVisible(field))
                    fields << field;
        } else {
            for (const QString& field : FWindow->CardView(c.View)->RowFieldOrder())
                if (FWindow->CardView(c.View)->RowVisible(field))
                    fields << field;
        }
        EXPECT_EQ(handOver.ExportFields, fields);
    }
}

TEST_F(CollectionOutput, HandOverFollowsThePageOnScreenNotAnUnappliedPanel)
{
    // The first word of the first record's name, so the search is sure to match at least that
    // record.
    const QString word = PageValue(0, "NAME").toString().section(QLatin1Char(' '), 0, 0);
    ASSERT_FALSE(word.isEmpty());
    FWindow->dbeFilterString->setText(word);
    FWindow->SetDataSetMain(true, -1);
    // A search's page shows before its count.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FWindow->Loader()->Counting(); }, 30000));
    // Read only after counting ends, since a running count leaves the record count unknown.
    const qint64 filtered = FWindow->Loader()->FRecCount;
    ASSERT_LT(filtered, SampleCount);
    ASSERT_GT(filtered, 0);
    const QString shownFilter = FWindow->Loader()->MainFilter();
    ASSERT_FALSE(shownFilter.isEmpty());

    // Typed, not applied: the hand-over still describes what the page shows.
    FWindow->dbeFilterString->setText(QStringLiteral("zzzz-no-such-stamp"));
    FWindow->acnExportDataToTXT->trigger();
    ASSERT_EQ(FHost.HandOvers.size(), 1);
    EXPECT_EQ(FHost.Kinds.value(0), owExportText);
    const TOutputHandOver& handOver = FHost.HandOvers.first();
    EXPECT_EQ(handOver.MainFilter, shownFilter);
    EXPECT_EQ(handOver.MainFormItems, filtered);
    EXPECT_EQ(handOver.AllItems, SampleCount);
    // The page's filter really selects the page's records.
    const QVariant count = DMVelora->ADConnection1->SelectValue(
        QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION COL ") + handOver.MainFilter);
    EXPECT_EQ(count.toLongLong(), filtered);

    FWindow->acnPrintPreview->trigger();
    ASSERT_EQ(FHost.Kinds.size(), 2);
    EXPECT_EQ(FHost.Kinds.at(1), owReport);
    EXPECT_EQ(FHost.HandOvers.at(1).MainFilter, shownFilter);
    // The window is enabled again after both requests.
    EXPECT_TRUE(FWindow->isEnabled());
}

TEST_F(CollectionOutput, TheRibbonsStandInsRunTheOutputActions)
{
    // The main window's ribbon carries stand-ins by name; a window made while they exist
    // binds them to its own actions.
    QWidget main;
    const char* grids[][2] = {
        { "acnCollectionExportExcel", "Excel Workbook (*.xlsx)" },
        { "acnCollectionExportXML", "XML Document (*.xml)" },
        { "acnCollectionExportHTML", "HTML file (*.html)" },
        { "acnCollectionExportJPG", "JPEG Files (*.jpg)" },
        { "acnCollectionExportBMP", "BMP Files (*.bmp)" },
    };
    for (const auto& grid : grids)
        (new QAction(&main))->setObjectName(QString::fromLatin1(grid[0]));
    for (const char* name : { "acnExportTXT", "acnExportHTML", "acnExportImages", "acnCollectionPrintPreview" })
        (new QAction(&main))->setObjectName(QString::fromLatin1(name));
    FHost.FMainWidget = &main;
    FWindow.reset();
    FWindow = std::make_unique<TfrmVeloraCollection>();
    FWindow->tmrFormShowTimer();
    QStringList filters;
    // Returning an empty name ends each export at the dialog; only the filter asked for is kept.
    FWindow->FOnChooseSaveFile = [&filters](const QString& AFilter, const QString&) {
        filters << AFilter;
        return QString(); // cancelled: nothing is written
    };
    for (const auto& grid : grids) {
        SCOPED_TRACE(grid[0]);
        main.findChild<QAction*>(QString::fromLatin1(grid[0]))->trigger();
        // value() on the last index gives an empty string when no dialog was asked for, so a
        // trigger that reaches no dialog fails here without an out-of-range access.
        EXPECT_EQ(filters.value(filters.size() - 1), QString::fromLatin1(grid[1]));
    }
    EXPECT_EQ(filters.size(), 5);
    for (const char* name : { "acnExportTXT", "acnExportHTML", "acnExportImages", "acnCollectionPrintPreview" })
        main.findChild<QAction*>(QString::fromLatin1(name))->trigger();
    EXPECT_EQ(FHost.Kinds, (QList<TOutputWindow> { owExportText, owExportHtml, owExportImages, owReport }));
    FWindow.reset();
    FHost.FMainWidget = nullptr;
}

TEST_F(CollectionOutput, GridExportsReadBackAsTheViewShowsThem)
{
    FWindow->SetActiveView(cvDetail);
    TGridTableView* view = FWindow->TableView(cvDetail);
    // A user's layout: a column hidden and another moved to the front.
    QStringList order = view->VisualFieldOrder();
    // The window stores its layouts when it goes; the next test gets the designed one back.
    struct TRestoreLayout
    {
        TGridTableView* View;
        QStringList Order;
        // Runs when the test returns, also on an ASSERT's early return, so the stored layout is
        // the designed one.
        ~TRestoreLayout()
        {
            View->SetVisualFieldOrder(Order);
            View->SetColumnVisible(QStringLiteral("NAME"), true);
        }
    } restoreLayout { view, order };
    order.removeAll(QStringLiteral("SERIES"));
    order.prepend(QStringLiteral("SERIES"));
    view->SetVisualFieldOrder(order);
    view->SetColumnVisible(QStringLiteral("NAME"), false);
    QStringList captions;
    QStringList fields;
    // The expected header is taken from the view after the change: visible columns only, in visual
    // order.
    for (const QString& field : view->VisualFieldOrder())
        if (view->ColumnVisible(field)) {
            fields << field;
            captions << view->Column(view->ColumnIndex(field)).Caption;
        }
    ASSERT_EQ(fields.value(0), QStringLiteral("SERIES"));
    ASSERT_FALSE(fields.contains(QStringLiteral("NAME")));
    const int seriesModel = GridModelColumn(FWindow->dsCollectionList, QStringLiteral("SERIES"));
    // Row SampleCount-1 is the last record; its series must be the first cell of each export's
    // last row, since SERIES now leads.
    const QString lastSeries = FWindow->dsCollectionList->index(SampleCount - 1, seriesModel).data().toString();
    ASSERT_FALSE(lastSeries.isEmpty());

    const QString xlsx = FFolder.filePath(QStringLiteral("view.xlsx"));
    ASSERT_TRUE(FWindow->ExportActiveView(TfrmVeloraCollection::veXlsx, xlsx));
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("Export successfully completed."));
    EXPECT_FALSE(FWindow->FbExport);
    EXPECT_TRUE(FWindow->isEnabled());
    const QList<QStringList> sheet = ReadXlsxSheet(xlsx);
    // One caption row plus one row per record.
    ASSERT_EQ(sheet.size(), SampleCount + 1);
    EXPECT_EQ(sheet.first(), captions);
    EXPECT_EQ(sheet.last().value(0), lastSeries);

    const QString xml = FFolder.filePath(QStringLiteral("view.xml"));
    ASSERT_TRUE(FWindow->ExportActiveView(TfrmVeloraCollection::veXml, xml));
    QFile xmlFile(xml);
    ASSERT_TRUE(xmlFile.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&xmlFile);
    QStringList xmlFields;
    int xmlRows = 0;
    QString firstCellOfLastRow;
    // Set at each row start and cleared after the first cell, so at the end the variable holds the
    // first cell of the last row.
    bool firstCell = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // Each column element names its field in the field attribute; the list must equal the
        // visible fields in visual order.
        if (reader.name() == QLatin1String("column"))
            xmlFields << reader.attributes().value(QLatin1String("field")).toString();
        else if (reader.name() == QLatin1String("row")) {
            ++xmlRows;
            firstCell = true;
        } else if (reader.name() == QLatin1String("cell") && firstCell) {
            firstCellOfLastRow = reader.readElementText();
            firstCell = false;
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(xmlFields, fields);
    EXPECT_EQ(xmlRows, SampleCount);
    EXPECT_EQ(firstCellOfLastRow, lastSeries);
}

TEST_F(CollectionOutput, AFailedExportSaysSoAndNeverReportsSuccess)
{
    // Its parent folders do not exist inside the temporary folder, so every writer fails to create
    // its file.
    const QString missingFolder = FFolder.filePath(QStringLiteral("no/such/folder/view"));
    for (auto kind : { TfrmVeloraCollection::veXlsx, TfrmVeloraCollection::veXml, TfrmVeloraCollection::veHtml,
             TfrmVeloraCollection::veJpg }) {
        SCOPED_TRACE(int(kind));
        TestMessages::Reset();
        EXPECT_FALSE(FWindow->ExportActiveView(kind, missingFolder + QStringLiteral(".out")));
        // Exactly one message, and of error type.
        ASSERT_EQ(TestMessages::Shown().size(), 1);
        EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
        EXPECT_NE(TestMessages::LastText(), QStringLiteral("Export successfully completed."));
        // The export flag is cleared on the failure path too, and the window is enabled again.
        EXPECT_FALSE(FWindow->FbExport);
        EXPECT_TRUE(FWindow->isEnabled());
    }
    // A cancelled save dialog writes nothing and says nothing.
    TestMessages::Reset();
    FWindow->FOnChooseSaveFile = [](const QString&, const QString&) { return QString(); };
    // No file name is passed, so the window asks FOnChooseSaveFile, which cancels.
    EXPECT_FALSE(FWindow->ExportActiveView(TfrmVeloraCollection::veHtml));
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST_F(CollectionOutput, PagePicturesAreNamedByPageAndSizedAsThePaper)
{
    FWindow->SetActiveView(cvCardPicture);
    // Taken before the export; more than one page makes the numbering of several files checked.
    const TGridPaginator paginator = FWindow->ActiveViewPaginator();
    ASSERT_GT(paginator.PageCount(), 1);
    // A "%" and a doubled extension in the chosen name do no harm.
    const QString chosen = FFolder.filePath(QStringLiteral("100% stamps.jpg.jpg"));
    FWindow->FOnChooseSaveFile = [&chosen](const QString& AFilter, const QString&) {
        EXPECT_EQ(AFilter, QStringLiteral("JPEG Files (*.jpg)"));
        return chosen;
    };
    ASSERT_TRUE(FWindow->ExportActiveView(TfrmVeloraCollection::veJpg));
    for (int page = 1; page <= paginator.PageCount(); ++page) {
        // The chosen name loses its final ".jpg", then gets the page number and ".jpg": page 2
        // becomes "100% stamps.jpg2.jpg", the percent sign kept as written.
        const QString name = FFolder.filePath(QStringLiteral("100% stamps.jpg%1.jpg").arg(page));
        QImage image(name);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        // Cards print portrait on A4.
        EXPECT_EQ(image.size(), paginator.PageSize());
        EXPECT_LT(image.width(), image.height());
    }
    // No file follows the last page.
    EXPECT_FALSE(
        QFile::exists(FFolder.filePath(QStringLiteral("100% stamps.jpg%1.jpg").arg(paginator.PageCount() + 1))));
}

TEST_F(CollectionOutput, PrintedPagesStartWithTheRowsThePaginatorPlacedThere)
{
    for (int viewKind : { cvDetail, cvCardDetail }) {
        SCOPED_TRACE(viewKind);
        FWindow->SetActiveView(viewKind);
        const TGridPaginator paginator = FWindow->ActiveViewPaginator();
        ASSERT_GT(paginator.PageCount(), 1);
        const QString pdf = FFolder.filePath(QStringLiteral("view%1.pdf").arg(viewKind));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Print returns an error text; empty means the PDF was written.
        ASSERT_TRUE(paginator.Print(printer).isEmpty());
        const QStringList pages = PdfPages(pdf);
        ASSERT_EQ(pages.size(), paginator.PageCount());
        // The first column whose field name starts with NAME; the loop stops at the first match.
        int nameColumn = -1;
        for (int c = 0; c < paginator.Table().Columns.size() && nameColumn < 0; ++c)
            if (paginator.Table().Columns.at(c).FieldName.startsWith(QLatin1String("NAME")))
                nameColumn = c;
        ASSERT_GE(nameColumn, 0);
        for (int page = 0; page < pages.size(); ++page) {
            // The rows the paginator placed first and last on each page; both sides are simplified
            // so layout spacing does not matter, and only the first 12 characters are sought, so a
            // name need not appear whole on the page.
            const QString first = paginator.Table().Rows.at(paginator.FirstRow(page)).at(nameColumn).simplified();
            const QString last = paginator.Table().Rows.at(paginator.LastRow(page)).at(nameColumn).simplified();
            const QString simplified = pages.at(page).simplified();
            EXPECT_TRUE(simplified.contains(first.left(12))) << page;
            EXPECT_TRUE(simplified.contains(last.left(12))) << page;
        }
        // The last page ends on the last record, so no record is left off.
        EXPECT_EQ(paginator.LastRow(paginator.PageCount() - 1), SampleCount - 1);
    }
}

TEST_F(CollectionOutput, PrintCurrentViewPreviewsThePaginatorsPages)
{
    for (int viewKind : { cvDetailPicture, cvCardPicture }) {
        SCOPED_TRACE(viewKind);
        FWindow->SetActiveView(viewKind);
        const TGridPaginator paginator = FWindow->ActiveViewPaginator();
        int previewed = -1;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        bool seen = false;
        // The preview is modal: it is read and closed from inside its own event loop.
        QTimer::singleShot(0, [&] {
            // A failing ASSERT here returns only from the lambda; seen then stays false and the
            // check after the trigger reports it.
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 30000));
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) {
                preview->updatePreview();
                previewed = preview->pageCount();
                orientation
                    = preview->orientation() == QPageLayout::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
            }
            // Rejecting closes the dialog, which lets the trigger return.
            dialog->reject();
        });
        FWindow->acnPrintCurrentView->trigger();
        ASSERT_TRUE(seen);
        EXPECT_EQ(previewed, paginator.PageCount());
        // The card picture view previews portrait, the detail picture view landscape.
        EXPECT_EQ(orientation, viewKind == cvCardPicture ? QPageLayout::Portrait : QPageLayout::Landscape);
    }
}

TEST_F(CollectionOutput, PrintedStatusesAreWordsNotIcons)
{
    const int statusModel = GridModelColumn(FWindow->dsCollectionList, QStringLiteral("STATUS_NAME"));
    int row = -1;
    // The first record whose status text holds a comma, that is, more than one status.
    for (int r = 0; r < SampleCount && row < 0; ++r)
        if (FWindow->dsCollectionList->index(r, statusModel).data().toString().contains(QLatin1Char(',')))
            row = r;
    ASSERT_GE(row, 0) << "the sample collection has a record with two statuses";
    const QString value = FWindow->dsCollectionList->index(row, statusModel).data().toString();
    struct TCase
    {
        int View;
        QString Expected;
    };
    // For the printed detail view each of the three names is cut to its first letter and each
    // comma becomes "/ ", e.g. "Have,Trade" gives "H/ T"; the picture view keeps the names.
    QString detail = value;
    for (const char* name : { "Have", "Wish", "Trade" })
        detail.replace(QString::fromLatin1(name), QString(QLatin1Char(name[0])));
    const TCase cases[] = {
        { cvDetail, detail.replace(QLatin1Char(','), QLatin1String("/ ")) },
        { cvDetailPicture, QString(value).replace(QLatin1Char(','), QLatin1String("/ ")) },
    };
    for (const TCase& c : cases) {
        FWindow->SetActiveView(c.View);
        FWindow->TableView(c.View)->SetColumnVisible(QStringLiteral("STATUS_NAME"), true);
        // true gives the table as printed, false the table the exports write.
        const TGridExportTable printed = FWindow->ActiveViewTable(true);
        const int column = printed.ColumnOf(QStringLiteral("STATUS_NAME"));
        ASSERT_GE(column, 0);
        EXPECT_EQ(printed.Rows.at(row).at(column), c.Expected);
        EXPECT_FALSE(printed.Rows.at(row).at(column).contains(QLatin1Char(',')));
        // The exports give the names, joined as the grid's status text joins them.
        EXPECT_EQ(FWindow->ActiveViewTable(false).Rows.at(row).at(column),
            QString(value).replace(QLatin1Char(','), QLatin1String("/ ")));
    }
}

TEST_F(CollectionOutput, GoToNimboAndWebLinksGoThroughTheLinkGuard)
{
    QList<QUrl> opened;
    // Records each link instead of opening it; returning true reports it as opened.
    FWindow->FOnOpenLink = [&opened](const QUrl& AUrl) {
        opened << AUrl;
        return true;
    };
    Settings->NimboLanguage = QStringLiteral("en");
    TDataSet* page = FWindow->tabCollectionList;
    page->First();
    const QString number = page->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->AsString();
    ASSERT_FALSE(number.isEmpty());
    // The loaded page's first record has a catalogue number, so the action is offered.
    EXPECT_TRUE(FWindow->acnGoToNimbo->isEnabled());
    FWindow->acnGoToNimbo->trigger();
    ASSERT_EQ(opened.size(), 1);
    // The URL ends with the configured language segment and the record's catalogue number.
    EXPECT_TRUE(opened.first().toString().endsWith(QStringLiteral("/en/stamps/stamp/") + number))
        << opened.first().toString().toStdString();

    // A record without a catalogue number: nothing opens and the action turns itself off.
    page->Edit();
    page->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->Clear();
    page->FieldByName(QStringLiteral("WEB_LINK1"))->SetAsString(QStringLiteral("https://example.org/a b"));
    page->FieldByName(QStringLiteral("WEB_LINK2"))->Clear();
    FWindow->acnGoToNimbo->trigger();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(FWindow->acnGoToNimbo->isEnabled());
    // WEB_LINK2 was cleared, so nothing opens.
    FWindow->acnOpenWebLink2->trigger();
    EXPECT_EQ(opened.size(), 1);
    FWindow->acnOpenWebLink1->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(1).host(), QStringLiteral("example.org"));
    // A path in a link field names a file or a program: it is never handed on.
    for (const char* path : { "/usr/bin/xterm", "file:///etc/passwd" }) {
        TestMessages::Reset();
        page->FieldByName(QStringLiteral("WEB_LINK2"))->SetAsString(QString::fromLatin1(path));
        FWindow->acnOpenWebLink2->trigger();
        EXPECT_EQ(opened.size(), 2) << path;
        EXPECT_EQ(TestMessages::LastText(), QStringLiteral("Cannot open URL ") + QString::fromLatin1(path));
    }
    page->Cancel();
}

TEST_F(CollectionOutput, SampleDataOfThePageIsReadBackByTheCreationRoutine)
{
    const QVector<TSampleRecord> written = FWindow->PageSampleRecords();
    ASSERT_EQ(written.size(), SampleCount);
    // Answers the folder question with the temporary folder, so the export writes there without a
    // dialog.
    FWindow->FOnChooseFolder = [this] { return FFolder.path(); };
    FWindow->btnDebugExport->click();
    EXPECT_TRUE(FWindow->isEnabled());
    const QString file = FFolder.filePath(QStringLiteral("SampleData.dat"));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // One "-----\r\n" separator per record; no doubled line feed may appear in the file.
    EXPECT_EQ(bytes.count("-----\r\n"), SampleCount);
    EXPECT_FALSE(bytes.contains("\n\n"));

    // A new collection made from that file holds the same records.
    // The other resource files of the creation routine come from the program's folder.
    const QDir resources(TTestDatabase::ResourceFolder());
    // Every resource but the sample-data file is copied beside the new one, so the creation
    // routine reads the file just written.
    for (const QString& name : resources.entryList(QDir::Files))
        if (name != QLatin1String("SampleData.dat")) {
            ASSERT_TRUE(QFile::copy(resources.filePath(name), FFolder.filePath(name)));
        }
    SetVeloraResourceFolder(FFolder.path() + QLatin1Char('/'));
    const QString copy = FFolder.filePath(QStringLiteral("RoundTrip.fdb"));
    ASSERT_TRUE(CreateDatabase(copy, true));
    // The window goes before the connection is switched, so it holds no page of the old database.
    FWindow.reset();
    ASSERT_TRUE(DMVelora->SetConnection(copy));
    // Every keyword link of a new collection, the sample records' included, names its record.
    EXPECT_TRUE(VeloraKeyLinksKnownWhole(DMVelora->ADConnection1));
    FWindow = std::make_unique<TfrmVeloraCollection>();
    FWindow->tmrFormShowTimer();
    QVector<TSampleRecord> reread = FWindow->PageSampleRecords();
    ASSERT_EQ(reread.size(), written.size());
    // Both lists are sorted by catalogue number, then name, so the comparison does not depend on
    // load order.
    auto byNumber = [](const TSampleRecord& A, const TSampleRecord& B) {
        return std::tie(A.UniqueNumber, A.Name) < std::tie(B.UniqueNumber, B.Name);
    };
    QVector<TSampleRecord> expected = written;
    std::sort(expected.begin(), expected.end(), byNumber);
    std::sort(reread.begin(), reread.end(), byNumber);
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected.at(i).Name.toStdString());
        EXPECT_EQ(reread.at(i).Name, expected.at(i).Name);
        EXPECT_EQ(reread.at(i).CountryNumber, expected.at(i).CountryNumber);
        EXPECT_EQ(reread.at(i).IssuedDate, expected.at(i).IssuedDate);
        EXPECT_EQ(reread.at(i).KeywordNumbers, expected.at(i).KeywordNumbers);
        EXPECT_EQ(reread.at(i).StatusIds, expected.at(i).StatusIds);
        EXPECT_EQ(reread.at(i).Picture.size(), expected.at(i).Picture.size());
        // The field checks above name the part that differs; this one compares the whole record.
        EXPECT_TRUE(reread.at(i) == expected.at(i));
    }
}

} // namespace
