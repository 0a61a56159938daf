/*
 * Tests the grid export pieces: the xlsx, xml and html writers, the export table taken from a
 * table view, and the paginator that prints pages to PDF and renders them as pictures. Each writer
 * is fed a small table and its output is parsed back into rows of texts and compared with captions
 * plus rows. Failure tests write into a missing folder, or rerun in a child process under a file
 * size limit. After each failure they check that the older file stays byte for byte, that nothing
 * is left beside it and that no file is held open. Paginator tests match printed pages against
 * FirstRow and LastRow, measure ink against the margins and check how page pictures are named.
 */
#include "FileSizeLimit.h"
#include "PdfText.h"
#include "platform/AtomicFile.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridExportTable.h"
#include "platform/ui/GridExportWriters.h"
#include "platform/ui/GridPrint.h"
#include "platform/ui/GridTableView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QXmlStreamReader>

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

// The grid writers and the paginator, fed with small tables and read back by readers
// that share no code with them: Qt's HTML and XML readers, unzip, pdftotext.

namespace {

// Texts that break naive writers: markup, quotes, an ampersand, non-Latin letters, a
// line break, a leading zero that a spreadsheet must not turn into a number.
TGridExportTable TrickyTable()
{
    // The three columns have field names, with captions that themselves contain markup and an
    // ampersand.
    TGridExportTable table;
    table.Columns = { { QStringLiteral("NAME"), QStringLiteral("Name & Year") },
        { QStringLiteral("NOTE"), QStringLiteral("<Note>") }, { QStringLiteral("NUMBER"), QStringLiteral("No.") } };
    // The rows hold a quoted non-Latin name, markup in a note and "007". The second row has an
    // empty note. The third has a line break and "]]>", the sequence that ends an XML CDATA
    // section.
    table.Rows = { { QStringLiteral("Kölner \"Dom\""), QStringLiteral("a < b & c"), QStringLiteral("007") },
        { QStringLiteral("Český Krumlov"), QString(), QStringLiteral("12") },
        { QStringLiteral("two\nlines"), QStringLiteral("]]> end"), QStringLiteral("-") } };
    return table;
}

// unzip -p streams one archive member to standard output. Errors are not checked, so a missing
// member or tool shows up as empty output that fails the comparisons.
QByteArray Unzip(const QString& AFileName, const QString& AMember)
{
    QProcess process;
    process.start(QStringLiteral("unzip"), { QStringLiteral("-p"), AFileName, AMember });
    // Waits at most 60 seconds for the tool to finish.
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

// Cell texts of the first worksheet, shared and inline strings resolved.
QList<QStringList> XlsxCells(const QString& AFileName)
{
    // Shared strings are collected in order, with the text of child elements joined. Entry n is
    // then the text of a cell of type "s" whose value is n.
    QStringList shared;
    QXmlStreamReader strings(Unzip(AFileName, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("si"))
            shared << strings.readElementText(QXmlStreamReader::IncludeChildElements);
    QList<QStringList> rows;
    // Sheet elements are read in order: a row, then its cells, each holding a v or an inline is
    // element.
    QXmlStreamReader sheet(Unzip(AFileName, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString type;
    int column = 0;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("row")) {
            // The list is padded up to the 1-based row number r. An element with r="3" makes at
            // least three rows, and later cells go into rows.last().
            while (rows.size() < sheet.attributes().value(QLatin1String("r")).toInt())
                rows << QStringList();
        } else if (sheet.name() == QLatin1String("c")) {
            type = sheet.attributes().value(QLatin1String("t")).toString();
            // The column comes from the first letter of the cell reference, so "B7" gives 1. Only
            // columns A to Z are read, which these tables keep to.
            column = sheet.attributes().value(QLatin1String("r")).at(0).unicode() - 'A';
        } else if (sheet.name() == QLatin1String("v") || sheet.name() == QLatin1String("is")) {
            const bool inlineText = sheet.name() == QLatin1String("is");
            const QString raw = sheet.readElementText(QXmlStreamReader::IncludeChildElements);
            QStringList& row = rows.last();
            while (row.size() <= column)
                row << QString();
            // A shared-string cell looks up its text by index. Inline strings and other values are
            // taken as written.
            row[column] = !inlineText && type == QLatin1String("s") ? shared.value(raw.toInt()) : raw;
            // A value that is neither a shared string nor a formula string is a number. It gets a
            // "number:" prefix, so a writer that stored "007" as 7 fails the comparison.
            if (!inlineText && type != QLatin1String("s") && type != QLatin1String("str"))
                row[column] = QStringLiteral("number:") + raw;
        }
    }
    return rows;
}

// What every writer must give back: captions, then the rows, empty cells kept.
QList<QStringList> Expected(const TGridExportTable& ATable)
{
    // The first row is the captions, followed by the data rows as given, including empty cells.
    QList<QStringList> rows;
    QStringList captions;
    for (const TGridExportColumn& column : ATable.Columns)
        captions << column.Caption;
    rows << captions << ATable.Rows;
    return rows;
}

TEST(GridExportWriters, EachFormatReadsBackAsWritten)
{
    QTemporaryDir folder;
    const TGridExportTable table = TrickyTable();
    QList<QStringList> expected = Expected(table);

    const QString xlsx = folder.filePath(QStringLiteral("grid.xlsx"));
    // Each writer returns an empty string on success and an error message otherwise.
    ASSERT_EQ(WriteGridXlsx(table, xlsx), QString());
    QList<QStringList> cells = XlsxCells(xlsx);
    // An empty cell is simply not written; the row is padded by the reader.
    for (QStringList& row : cells)
        while (row.size() < table.Columns.size())
            row << QString();
    // After padding, every row of the sheet, captions included, must equal the expected texts
    // exactly.
    EXPECT_EQ(cells, expected);

    const QString xml = folder.filePath(QStringLiteral("grid.xml"));
    ASSERT_EQ(WriteGridXml(table, xml), QString());
    QFile xmlFile(xml);
    ASSERT_TRUE(xmlFile.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&xmlFile);
    // The first row is empty and collects captions from the column elements. Each row element
    // opens a new row, which its cell elements fill.
    QList<QStringList> xmlRows { {} };
    QStringList fields;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("column")) {
            xmlRows.first() << reader.attributes().value(QLatin1String("caption")).toString();
            fields << reader.attributes().value(QLatin1String("field")).toString();
        } else if (reader.name() == QLatin1String("row"))
            xmlRows << QStringList();
        else if (reader.name() == QLatin1String("cell"))
            xmlRows.last() << reader.readElementText();
    }
    // A parse error would mean markup or an ampersand was written unescaped.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(xmlRows, expected);
    EXPECT_EQ(fields, (QStringList { QStringLiteral("NAME"), QStringLiteral("NOTE"), QStringLiteral("NUMBER") }));

    const QString html = folder.filePath(QStringLiteral("grid.html"));
    ASSERT_EQ(WriteGridHtml(table, html, QStringLiteral("Stamps")), QString());
    QFile htmlFile(html);
    ASSERT_TRUE(htmlFile.open(QIODevice::ReadOnly));
    QTextDocument document;
    // QTextDocument parses the HTML, and the loop walks block by block until a block lies inside a
    // table.
    document.setHtml(QString::fromUtf8(htmlFile.readAll()));
    QTextCursor cursor(&document);
    QTextTable* htmlTable = nullptr;
    while (!htmlTable && !cursor.atEnd()) {
        htmlTable = cursor.currentTable();
        cursor.movePosition(QTextCursor::NextBlock);
    }
    ASSERT_NE(htmlTable, nullptr);
    ASSERT_EQ(htmlTable->rows(), expected.size());
    ASSERT_EQ(htmlTable->columns(), table.Columns.size());
    for (int r = 0; r < htmlTable->rows(); ++r)
        for (int c = 0; c < htmlTable->columns(); ++c) {
            const QTextTableCell cell = htmlTable->cellAt(r, c);
            QTextCursor from = cell.firstCursorPosition();
            // Selects from the cell's first to its last position, so the whole cell text is read,
            // including line breaks.
            from.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QString text = from.selectedText();
            // Qt's selected text holds a line break as U+2028 and a paragraph break as U+2029.
            // Both become \n to match "two\nlines".
            text.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
            EXPECT_EQ(text, expected.at(r).at(c)) << r << "," << c;
        }
}

TEST(GridExportWriters, AFailedWriteLeavesTheOldFileAndSaysWhy)
{
    QTemporaryDir folder;
    using TWriter = QString (*)(const TGridExportTable&, const QString&);
    // WriteGridHtml takes a third argument with a default. The captureless lambda converts to the
    // plain function pointer type that the other two writers already match.
    const std::pair<const char*, TWriter> writers[] = {
        { "xlsx", &WriteGridXlsx },
        { "xml", &WriteGridXml },
        { "html", [](const TGridExportTable& A, const QString& F) { return WriteGridHtml(A, F); } },
    };
    for (const auto& [extension, writer] : writers) {
        SCOPED_TRACE(extension);
        // This path lies in a folder that does not exist, so the write cannot even start.
        const QString missing = folder.filePath(QStringLiteral("missing/grid.") + QLatin1String(extension));
        const QString error = writer(TrickyTable(), missing);
        EXPECT_FALSE(error.isEmpty());
        // The message names the file that could not be written.
        EXPECT_TRUE(error.contains(QStringLiteral("grid.") + QLatin1String(extension)));
        // The failed write must not create the file.
        EXPECT_FALSE(QFile::exists(missing));
        // A good write replaces an older file completely and leaves nothing beside it.
        const QString target = folder.filePath(QStringLiteral("grid.") + QLatin1String(extension));
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // 100000 bytes of "x", far more than the table's output. A writer that overwrote without
        // truncating would leave x's behind, and the size check would catch it.
        old.write(QByteArray(100000, 'x'));
        old.close();
        ASSERT_EQ(writer(TrickyTable(), target), QString());
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The new file must not begin with the old content.
        EXPECT_FALSE(written.read(16).startsWith("xxxx"));
        EXPECT_LT(written.size(), 100000);
    }
    // Exactly three files remain, one per format, with hidden files counted. No temporary or
    // backup copy is left.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// A disk that fills up: every writer, and the page pictures, keep the older file byte
// for byte, leave nothing beside it, hold nothing open and give the system's reason.
TEST(GridExportWriters, AFullDiskKeepsTheOlderFileAndSaysWhy)
{
    // Outside the limited child, the test reruns itself in a child process and only reports the
    // child's result and output.
    if (!InFileSizeLimitedChild()) {
        QString output;
        EXPECT_TRUE(RunCurrentTestInChild(&output)) << output.toStdString();
        return;
    }
    QTemporaryDir folder;
    TGridExportTable table = TrickyTable();
    // 200 extra rows push each output past the 1024-byte limit used below.
    for (int r = 0; r < 200; ++r)
        table.Rows << QStringList { QStringLiteral("Stamp %1").arg(r), QStringLiteral("note %1").arg(r * 7),
            QString::number(r) };
    // The paginator is built before any limit applies, and all writers share it.
    const TGridPaginator paginator(table, TGridPaginator::DefaultPageLayout(QPageLayout::Portrait));
    using TWriter = std::function<QString(const QString&)>;
    const std::pair<const char*, TWriter> writers[] = {
        { "grid.xlsx", [&](const QString& F) { return WriteGridXlsx(table, F); } },
        { "grid.xml", [&](const QString& F) { return WriteGridXml(table, F); } },
        { "grid.html", [&](const QString& F) { return WriteGridHtml(table, F); } },
        { "page1.jpg",
            [&](const QString& F) {
                // Pages are saved under names made from "page.jpg", so the first page's file is
                // "page1.jpg", the target whose older copy must survive.
                return SaveGridPagePictures(
                    paginator, folder.filePath(QStringLiteral("page.jpg")), QStringLiteral("jpg"), "JPG");
            } },
    };
    QStringList older;
    for (const auto& [name, writer] : writers) {
        SCOPED_TRACE(name);
        const QString target = folder.filePath(QLatin1String(name));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The older file holds just the 5 bytes "older".
        file.write("older");
        file.close();
        older << QLatin1String(name);
        QString error;
        {
            // The size limit lasts for this block only, so the read-back checks and listings below
            // run without it.
            const TFileSizeLimit diskFull(1024);
            error = writer(target);
        }
        // EFBIG is the error a write beyond the process file size limit gets.
        EXPECT_TRUE(error.contains(SystemErrorText(EFBIG))) << error.toStdString();
        {
            QFile kept(target);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("older"));
        }
        // older lists every file created so far. Sorted, it must equal the folder listing, so each
        // failed write left only its older file.
        older.sort();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), older);
        // Nothing of the failed write stays open: a deleted file still held keeps its
        // space taken until the program ends.
        EXPECT_EQ(OpenFilesUnder(folder.path()), QStringList());
    }
}

// The workbook library writes scratch files of its own and gives up at whichever of
// them the disk fills: wherever that is, the export fails with the system's reason,
// keeps the older file and holds nothing open (a deleted file still held keeps the disk
// full). A scratch file cut short while the packed workbook still fits is a failure too,
// never a workbook that lacks its last rows.
TEST(GridExportWriters, AFullDiskStopsTheXlsxWhereverItFillsUp)
{
    if (!InFileSizeLimitedChild()) {
        QString output;
        EXPECT_TRUE(RunCurrentTestInChild(&output)) << output.toStdString();
        return;
    }
    TGridExportTable table;
    table.Columns
        = { { QStringLiteral("NAME"), QStringLiteral("Name") }, { QStringLiteral("NOTE"), QStringLiteral("Note") } };
    // 20000 rows make the uncompressed sheet part larger than 100000 bytes.
    for (int r = 0; r < 20000; ++r)
        table.Rows << QStringList { QStringLiteral("Stamp number %1").arg(r), QStringLiteral("note") };
    // The sheet's part whole, to find a limit that cuts only its closing lines: the rows
    // are all in, and the packed workbook still fits.
    long long sheetSize = 0;
    {
        QTemporaryDir folder;
        const QString whole = folder.filePath(QStringLiteral("whole.xlsx"));
        ASSERT_EQ(WriteGridXlsx(table, whole), QString());
        // This is the uncompressed size of the sheet part, unpacked from a whole workbook written
        // without a limit.
        sheetSize = Unzip(whole, QStringLiteral("xl/worksheets/sheet1.xml")).size();
        ASSERT_GT(sheetSize, 100000);
    }
    // The small limits stop the library at different scratch files. The last limit, 20 bytes short
    // of the sheet part, cuts only its closing lines while the packed workbook would still fit.
    for (const long long limit : { 512LL, 1024LL, 8192LL, 65536LL, sheetSize - 20 }) {
        SCOPED_TRACE(limit);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("grid.xlsx"));
        {
            QFile older(target);
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
            older.write("older");
        }
        QString error;
        {
            const TFileSizeLimit diskFull(limit);
            error = WriteGridXlsx(table, target);
        }
        // At that limit the error names the sheet part that was cut, instead of giving the
        // system's reason.
        if (limit == sheetSize - 20) {
            EXPECT_TRUE(
                error.endsWith(QStringLiteral("xl/worksheets/sheet1.xml of the workbook was not written whole")))
                << error.toStdString();
        } else {
            EXPECT_TRUE(error.contains(SystemErrorText(EFBIG))) << error.toStdString();
        }
        // No file under the folder is still held open after the failed export.
        EXPECT_EQ(OpenFilesUnder(folder.path()), QStringList());
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_TRUE(kept.readAll() == "older") << "the older file was replaced";
        // Only grid.xlsx remains; no scratch file or folder of the library is left.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("grid.xlsx") });
    }
}

TEST(GridExportWriters, XlsxCutsAMemoLongerThanACellHolds)
{
    QTemporaryDir folder;
    TGridExportTable table;
    table.Columns = { { QStringLiteral("NOTES"), QStringLiteral("Notes") } };
    // A memo of 40000 characters exceeds the 32767 that a spreadsheet cell can hold.
    table.Rows = { { QString(40000, QLatin1Char('m')) } };
    const QString xlsx = folder.filePath(QStringLiteral("memo.xlsx"));
    ASSERT_EQ(WriteGridXlsx(table, xlsx), QString());
    const QList<QStringList> cells = XlsxCells(xlsx);
    ASSERT_EQ(cells.size(), 2);
    // The second row holds the memo cut to exactly 32767 characters; the first row is the caption.
    EXPECT_EQ(cells.at(1).value(0), QString(32767, QLatin1Char('m')));
}

TEST(GridExportTable, TakesVisibleColumnsInScreenOrderWithDisplayedTexts)
{
    QStandardItemModel model(3, 3);
    model.setHorizontalHeaderLabels({ QStringLiteral("NAME"), QStringLiteral("PRICE"), QStringLiteral("HIDDEN") });
    for (int r = 0; r < 3; ++r) {
        model.setData(model.index(r, 0), QStringLiteral("Stamp %1").arg(r));
        // Prices are 1234.5 times (r + 1); row 1 gets 2469.0, the value checked below.
        model.setData(model.index(r, 1), 1234.5 * (r + 1));
        model.setData(model.index(r, 2), QStringLiteral("secret"));
    }
    TGridTableView view;
    view.setModel(&model);
    TGridColumn name;
    name.FieldName = QStringLiteral("NAME");
    name.Caption = QStringLiteral("Name");
    TGridColumn price;
    price.FieldName = QStringLiteral("PRICE");
    price.Caption = QStringLiteral("Price");
    price.EditorKind = TGridEditorKind::Float;
    price.DisplayFormat = QStringLiteral(",0.00");
    TGridColumn hidden;
    hidden.FieldName = QStringLiteral("HIDDEN");
    hidden.Caption = QStringLiteral("Hidden");
    view.AddColumn(name);
    view.AddColumn(price);
    view.AddColumn(hidden);
    // The hidden column is left out of the export entirely.
    view.SetColumnVisible(QStringLiteral("HIDDEN"), false);
    view.SetVisualFieldOrder({ QStringLiteral("PRICE"), QStringLiteral("NAME") });
    // The width set on the view is carried into the export column.
    view.SetColumnWidth(QStringLiteral("NAME"), 150);

    const TGridExportTable table = GridExportTableOf(view);
    ASSERT_EQ(table.Columns.size(), 2);
    EXPECT_EQ(table.Columns.at(0).Caption, QStringLiteral("Price"));
    EXPECT_EQ(table.Columns.at(1).FieldName, QStringLiteral("NAME"));
    EXPECT_EQ(table.Columns.at(1).Width, 150);
    ASSERT_EQ(table.Rows.size(), 3);
    // Cells hold the text as displayed, formatted through the column's display format, rather than
    // the raw value.
    EXPECT_EQ(table.Rows.at(1), (QStringList { GridDisplayText(price, 2469.0), QStringLiteral("Stamp 1") }));
}

QStringList PdfPages(const QString& AFileName)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), { AFileName, QStringLiteral("-") });
    process.waitForFinished(60000);
    // pdftotext ends each page with a form feed, so splitting on it gives one piece per page.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The empty piece after the last form feed is dropped, leaving one entry per page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

TEST(GridPaginator, EveryRowIsPrintedOnceAndPagesStartWhereLaidOut)
{
    QTemporaryDir folder;
    struct TCase
    {
        TGridExportTable::TLayout Layout;
        QPageLayout::Orientation Orientation;
    };
    for (const TCase& c : { TCase { TGridExportTable::glTable, QPageLayout::Landscape },
             TCase { TGridExportTable::glCards, QPageLayout::Portrait } }) {
        SCOPED_TRACE(int(c.Layout));
        TGridExportTable table;
        table.Layout = c.Layout;
        table.Columns = { { QStringLiteral("NAME"), QStringLiteral("Name"), 200 },
            { QStringLiteral("NOTE"), QStringLiteral("Note"), 120 } };
        // Names are three digits, zero-padded, with a trailing x, such as "Row007x". The pattern
        // then matches each name whole and never part of another.
        for (int r = 0; r < 150; ++r)
            table.Rows << QStringList { QStringLiteral("Row%1x").arg(r, 3, 10, QLatin1Char('0')),
                // Every seventh note wraps onto several lines in a table.
                r % 7 ? QStringLiteral("short") : QStringLiteral("a note long enough to wrap onto more lines") };
        const TGridPaginator paginator(table, TGridPaginator::DefaultPageLayout(c.Orientation));
        // More than two pages ensures at least one page break between two others is checked.
        ASSERT_GT(paginator.PageCount(), 2);
        const QString pdf = folder.filePath(QStringLiteral("grid%1.pdf").arg(int(c.Layout)));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ASSERT_EQ(paginator.Print(printer), QString());
        const QStringList pages = PdfPages(pdf);
        ASSERT_EQ(pages.size(), paginator.PageCount());
        int expectedFirst = 0;
        for (int page = 0; page < pages.size(); ++page) {
            // Each page must start right after the previous page's last row. With the final check,
            // every row is printed once, in order.
            EXPECT_EQ(paginator.FirstRow(page), expectedFirst);
            QStringList names;
            auto match = QRegularExpression(QStringLiteral("Row\\d{3}x")).globalMatch(pages.at(page));
            while (match.hasNext())
                names << match.next().captured();
            ASSERT_FALSE(names.isEmpty());
            EXPECT_EQ(names.first(), table.Rows.at(paginator.FirstRow(page)).first());
            // The names found on a page must match its row range, so no row is lost or doubled at
            // a page break.
            EXPECT_EQ(names.size(), paginator.LastRow(page) - paginator.FirstRow(page) + 1);
            expectedFirst = paginator.LastRow(page) + 1;
        }
        EXPECT_EQ(expectedFirst, table.Rows.size());
    }
}

// Printed to PDF, every word and every line of a grid lies inside the 12.7 mm margins of
// the paper, and a table scaled to the page reaches its right margin with its border.
TEST(GridPaginator, PrintedPagesStayInsideTheMargins)
{
    QTemporaryDir folder;
    constexpr qreal Margin = 12.7;
    constexpr int Dpi = 72;
    for (const TGridExportTable::TLayout layout : { TGridExportTable::glTable, TGridExportTable::glCards }) {
        SCOPED_TRACE(int(layout));
        TGridExportTable table;
        table.Layout = layout;
        for (const char* name : { "NAME", "NOTE", "SERIES" })
            table.Columns << TGridExportColumn { QString::fromLatin1(name), QString::fromLatin1(name), 600 };
        for (int r = 0; r < 80; ++r)
            table.Rows << QStringList { QStringLiteral("Name%1").arg(r), QStringLiteral("Note%1").arg(r),
                QStringLiteral("Series%1").arg(r) };
        const TGridPaginator paginator(table,
            TGridPaginator::DefaultPageLayout(
                layout == TGridExportTable::glTable ? QPageLayout::Landscape : QPageLayout::Portrait));
        const QString pdf = folder.filePath(QStringLiteral("grid%1.pdf").arg(int(layout)));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ASSERT_EQ(paginator.Print(printer), QString());

        const TPdfText text = ReadPdfText(pdf);
        ASSERT_TRUE(text.Error.isEmpty()) << text.Error.toStdString();
        ASSERT_EQ(int(text.Pages.size()), paginator.PageCount());
        // A card shows each value after its caption.
        ASSERT_EQ(int(text.Words.size()), (layout == TGridExportTable::glTable ? 1 : 2) * 3 * 80);
        for (const TPdfWord& word : text.Words) {
            const QSizeF paper = text.Pages[size_t(word.Page)];
            // The allowed box is the paper less the margin on every side, in the units the PDF
            // reader reports.
            const QRectF inside(Margin, Margin, paper.width() - 2 * Margin, paper.height() - 2 * Margin);
            // A slack of 0.3 on each side absorbs rounding in the word boxes.
            EXPECT_TRUE(inside.adjusted(-0.3, -0.3, 0.3, 0.3).contains(word.Box))
                << word.Text.toStdString() << " on page " << word.Page + 1 << " at " << word.Box.left() << ","
                << word.Box.top() << " to " << word.Box.right() << "," << word.Box.bottom();
        }

        const QImage page = RenderPdfPage(pdf, 0, Dpi);
        ASSERT_FALSE(page.isNull());
        // 12.7 mm at 72 dpi is 12.7 / 25.4 × 72 = 36 pixels.
        const int margin = qRound(Margin / 25.4 * Dpi);
        // One extra pixel on each side allows for anti-aliased edges of lines drawn right at the
        // margin.
        const QRect inside(margin - 1, margin - 1, page.width() - 2 * margin + 2, page.height() - 2 * margin + 2);
        int outside = 0;
        int rightmost = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 160) {
                    outside += inside.contains(x, y) ? 0 : 1;
                    rightmost = std::max(rightmost, x);
                }
        EXPECT_EQ(outside, 0) << "inked pixels on the margins";
        // The table's right border must lie within two pixels of the right margin, so the scaled
        // table fills the width.
        EXPECT_GE(rightmost, page.width() - margin - 2) << "the right border is printed at the margin";
    }
}

TEST(GridPaginator, CardsDrawTheirPicturesFittedIntoThePictureRow)
{
    TGridExportTable table;
    table.Layout = TGridExportTable::glCards;
    TGridExportColumn picture { QStringLiteral("IMAGE"), QString(), 100 };
    picture.Picture = true;
    table.Columns = { picture, { QStringLiteral("NAME"), QStringLiteral("Name"), 100 } };
    table.Rows = { { QString(), QStringLiteral("red") }, { QString(), QStringLiteral("none") } };
    QList<QSize> asked;
    // A wide picture for the first card, none for the second.
    table.PictureOf = [&asked](int ARow, int, const QSize& ASize) {
        asked << ASize;
        QImage image;
        if (ARow == 0) {
            image = QImage(400, 100, QImage::Format_RGB32);
            image.fill(Qt::red);
        }
        return image;
    };
    const TGridPaginator paginator(table, TGridPaginator::DefaultPageLayout(QPageLayout::Portrait));
    ASSERT_EQ(paginator.PageCount(), 1);
    const QImage page = paginator.PageImage(0);
    // The callback is asked once per card, even for the card that returns no picture.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_GT(asked.first().width(), 0);
    EXPECT_GT(asked.first().height(), 0);
    // Red only inside the first card's picture area: left half of the page, near the top.
    int red = 0;
    QRect redBounds;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y).red() > 200 && page.pixelColor(x, y).green() < 60) {
                ++red;
                redBounds |= QRect(x, y, 1, 1);
            }
    EXPECT_GT(red, 1000);
    EXPECT_LT(redBounds.right(), page.width() / 2);
    // The red area must lie in the left half of the page and in its top quarter.
    EXPECT_LT(redBounds.bottom(), page.height() / 4);
    // Fitted, not stretched: four times as wide as high, as the picture is.
    EXPECT_NEAR(double(redBounds.width()) / redBounds.height(), 4.0, 0.3);
}

TEST(GridPaginator, PagePicturesAreNamedByConcatenation)
{
    struct TCase
    {
        QString Chosen;
        QString Expected;
    };
    // The page number goes before the extension. A name without an extension gets one. Percent
    // signs and "%1" stay literal. Only the last ".jpg" is removed, and another extension such as
    // ".png" is replaced.
    const TCase cases[] = {
        { QStringLiteral("/p/stamps.jpg"), QStringLiteral("/p/stamps3.jpg") },
        { QStringLiteral("/p/stamps"), QStringLiteral("/p/stamps3.jpg") },
        { QStringLiteral("/p/100%d %1.jpg"), QStringLiteral("/p/100%d %13.jpg") },
        { QStringLiteral("/p/a.jpg.jpg"), QStringLiteral("/p/a.jpg3.jpg") },
        { QStringLiteral("/p/a.png"), QStringLiteral("/p/a3.jpg") },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GridPagePictureName(c.Chosen, 3, QStringLiteral("jpg")), c.Expected) << c.Chosen.toStdString();

    QTemporaryDir folder;
    TGridExportTable table;
    table.Columns = { { QStringLiteral("NAME"), QStringLiteral("Name"), 200 } };
    for (int r = 0; r < 120; ++r)
        table.Rows << QStringList { QString::number(r) };
    const TGridPaginator paginator(table, TGridPaginator::DefaultPageLayout(QPageLayout::Landscape));
    // 120 one-column rows fill exactly three landscape pages.
    ASSERT_EQ(paginator.PageCount(), 3);
    QStringList written;
    ASSERT_EQ(SaveGridPagePictures(
                  paginator, folder.filePath(QStringLiteral("page.bmp")), QStringLiteral("bmp"), "BMP", &written),
        QString());
    ASSERT_EQ(written.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        const QImage image(folder.filePath(QStringLiteral("page%1.bmp").arg(page)));
        ASSERT_FALSE(image.isNull());
        // A4 landscape at 96 dpi: 297 by 210 mm.
        EXPECT_EQ(image.size(), paginator.PageSize());
        EXPECT_NEAR(image.width(), 297 / 25.4 * 96, 1.0);
        EXPECT_NEAR(image.height(), 210 / 25.4 * 96, 1.0);
    }
    // A folder that does not exist: nothing is written, and the reason is given.
    EXPECT_FALSE(
        SaveGridPagePictures(paginator, folder.filePath(QStringLiteral("no/page.jpg")), QStringLiteral("jpg"), "JPG")
            .isEmpty());
}

} // namespace
