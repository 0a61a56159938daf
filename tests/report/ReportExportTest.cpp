/*
 * Tests the report export in two parts: a mapper that turns positioned page items into rows and
 * columns, and each file format written by ExportReport, read back with its own reader. Most tests
 * share one prepared two-page fixture, built once from a template and a seven-record table source.
 * ExpectedRows gives the grid that the table-like formats must hold. XLS files are read back
 * through python3 with xlrd and OpenDocument packages through unzip, both run by RunTool. Later
 * tests cover page ranges, numeric cells, picture size bounds, stops, progress and failures that
 * must leave older files as they were.
 */
#include "platform/report/ReportExport.h"

#include "ReportTestSupport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExportTable.h"
#include "platform/report/ReportRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// A 100 x 60 mm page with 5 mm margins: a heading row, six records and a footer fit on
// each page, so the seven records make two pages; the summary holds a picture.
QString FixtureXml()
{
    // The picture is encoded as PNG in memory, and its base64 goes into the template's CDATA.
    // Later tests decode it back and expect 20 x 10 red pixels.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The 60 mm page less two 5 mm margins leaves 50 mm. An 8 mm header, six 6 mm records and a 6
    // mm footer take exactly 50 mm, so the seventh record starts page 2, and the 12 mm summary
    // follows it there.
    return QStringLiteral(R"(<velora-report version="1">
  <page width="100" height="60" margin-left="5" margin-top="5" margin-right="5" margin-bottom="5"/>
  <band kind="page-header" height="8">
    <text x="0" y="0" width="50" height="7" bold="true" fill="#ffff00">Name</text>
    <text x="50" y="0" width="40" height="7" bold="true" fill="#ffff00">Country</text>
    <line x="0" y="7.5" width="90" height="0"/>
  </band>
  <band kind="master-data" height="6">
    <text x="0" y="0" width="50" height="6">[frDBDataset."NAME"]</text>
    <text x="50" y="0" width="40" height="6">[frDBDataset."COUNTRY"]</text>
  </band>
  <band kind="summary" height="12">
    <picture x="0" y="1" width="20" height="10"><![CDATA[%1]]></picture>
  </band>
  <band kind="page-footer" height="6">
    <text x="0" y="0" width="90" height="6" align="right">Page [Page] of [TotalPages]</text>
  </band>
</velora-report>)")
        .arg(QString::fromLatin1(png.toBase64()));
}

// The second name holds a semicolon and double quotes, which exercise CSV quoting, HTML escaping
// and RTF Unicode escapes.
const QStringList Names { QStringLiteral("Penny Black"), QStringLiteral("Åland; \"Ship\""),
    QStringLiteral("Inverted Jenny"), QStringLiteral("Blue Mauritius"), QStringLiteral("Treskilling"),
    QStringLiteral("Basel Dove"), QStringLiteral("Z-Grill") };
// Countries pairs with Names by index and holds the same seven entries, which the AddRecord loop
// in Fixture relies on.
const QStringList Countries { QStringLiteral("UK"), QStringLiteral("Åland"), QStringLiteral("USA"),
    QStringLiteral("Mauritius"), QStringLiteral("Sweden"), QStringLiteral("Switzerland"), QStringLiteral("USA") };

const TPreparedReport& Fixture()
{
    // The static lambda prepares the report on the first call only; every test then reads this one
    // const object.
    static const TPreparedReport report = [] {
        TReportTableSource source({ QStringLiteral("NAME"), QStringLiteral("COUNTRY") });
        for (int i = 0; i < Names.size(); ++i)
            source.AddRecord({ Names[i], Countries[i] });
        return TReportEngine::Prepare(ParseReportTemplate(FixtureXml().toUtf8(), QStringLiteral("Stamps")), source);
    }();
    return report;
}

// The rows the table-like exports must give, page by page, without empty rows.
QList<QStringList> ExpectedRows(int AFirstPage = 1, int ALastPage = 2)
{
    // For each page: the heading row, up to six records and the footer. Page 2 takes records 6 up
    // to qMin(12, 7), so Z-Grill alone. The footer's text fills its row, so its second column is
    // empty.
    QList<QStringList> rows;
    for (int page = AFirstPage; page <= ALastPage; ++page) {
        rows << QStringList { QStringLiteral("Name"), QStringLiteral("Country") };
        for (int i = (page - 1) * 6; i < qMin(page * 6, int(Names.size())); ++i)
            rows << QStringList { Names[i], Countries[i] };
        rows << QStringList { QStringLiteral("Page %1 of 2").arg(page), QString() };
    }
    return rows;
}

// Fills the settings with the given format, options and page range, plus a fixed creator and title
// that several file checks look for. Returns ExportReport's message, which is empty on success.
QString Export(
    TReportExportFormat AFormat, const QString& AFileName, QVariantMap AOptions = {}, TReportPageRange APages = {})
{
    TReportExportSettings settings;
    settings.Format = AFormat;
    settings.Options = std::move(AOptions);
    settings.Creator = QStringLiteral("Velora 2014");
    settings.Title = QStringLiteral("Stamps");
    settings.Pages = APages;
    return ExportReport(Fixture(), settings, AFileName);
}

QByteArray ReadAll(const QString& AFileName)
{
    QFile file(AFileName);
    // A missing or unreadable file gives an empty array, which then fails the comparison it feeds.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct TToolResult
{
    bool Ok = false;
    QByteArray Output;
    QString Error;
};

TToolResult RunTool(const QString& AProgram, const QStringList& AArguments)
{
    QProcess process;
    process.start(AProgram, AArguments);
    TToolResult result;
    // Waits up to 120 seconds. A timeout, a crash or a nonzero exit code is a failure and gathers
    // the error string and the tool's standard error.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.Error = AProgram + QStringLiteral(" failed: ") + process.errorString() + QLatin1Char(' ')
            + QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }
    result.Ok = true;
    result.Output = process.readAllStandardOutput();
    return result;
}

// ---------------------------------------------------------------------------------------
// The mapper from positioned items to rows and columns

struct TBox
{
    int Page;
    QRectF Rect;
    QString Text;
};

// Builds a bare prepared report with one default style. Each box becomes an item with one line of
// text, and 100 x 100 pages are appended until the box's page index exists, so boxes may name
// their pages in any order.
TPreparedReport ReportOf(const std::vector<TBox>& ABoxes)
{
    TPreparedReport report;
    report.Styles.push_back(TReportStyle());
    for (const TBox& box : ABoxes) {
        while (report.PageCount() <= box.Page)
            report.Pages.push_back({ QSizeF(100, 100), {} });
        TReportItem item;
        item.Rect = box.Rect;
        item.Lines.push_back({ box.Text, 0, 3 });
        report.Pages[size_t(box.Page)].Items.push_back(item);
    }
    return report;
}

// Rows as "text@column" or "text@column+columns*rows" for spans, cells blank-separated;
// a row without cells is "-".
QString Describe(const TReportExportTable& ATable)
{
    // Example: a heading spanning three columns over a row with L and R describes as "Head@0+3*1 |
    // L@0 R@2".
    QStringList rows;
    for (int row = 0; row < ATable.RowCount(); ++row) {
        QStringList cells;
        for (const TReportExportCell* cell : ATable.RowCells(row)) {
            QString text = cell->Text + QLatin1Char('@') + QString::number(cell->Column);
            if (cell->ColumnSpan > 1 || cell->RowSpan > 1)
                text += QStringLiteral("+%1*%2").arg(cell->ColumnSpan).arg(cell->RowSpan);
            cells << text;
        }
        rows << (cells.isEmpty() ? QStringLiteral("-") : cells.join(QLatin1Char(' ')));
    }
    return rows.join(QStringLiteral(" | "));
}

struct TMapperCase
{
    const char* Name;
    std::vector<TBox> Boxes;
    TReportExportTableOptions Options;
    const char* Expected;
};

TEST(ReportExportTable, PositionedItemsBecomeRowsAndColumns)
{
    // Drops the rows and columns that hold no cell; the default options keep them.
    TReportExportTableOptions compact;
    compact.EmptyRows = false;
    compact.EmptyColumns = false;
    // In the heading case, the edges 10, 40, 50 and 80 make three columns, with 40 to 50 being the
    // gap. Head, from 10 to 80, therefore spans all three, and R falls in column 2. Edges a few
    // tenths of a millimetre apart count as one, as the first and sixth cases show. In the span
    // case, Next's edge at 20 on page 2 also splits page 1.
    const std::vector<TMapperCase> cases {
        { "two columns on two pages, edges off by rounding",
            { { 0, { 10, 10, 40, 5 }, "A1" }, { 0, { 50, 10, 30, 5 }, "B1" }, { 1, { 10.2, 10, 39.9, 5 }, "A2" },
                { 1, { 50.3, 10, 29.8, 5 }, "B2" } },
            {}, "A1@0 B1@1 | A2@0 B2@1" },
        { "a heading over both columns spans them; the gap between them is a column of its own",
            { { 0, { 10, 0, 70, 5 }, "Head" }, { 0, { 10, 5, 30, 5 }, "L" }, { 0, { 50, 5, 30, 5 }, "R" } }, {},
            "Head@0+3*1 | L@0 R@2" },
        { "empty rows and columns kept or dropped", { { 0, { 10, 0, 30, 5 }, "A" }, { 0, { 60, 20, 30, 5 }, "B" } }, {},
            "A@0 | - | B@2" },
        { "", { { 0, { 10, 0, 30, 5 }, "A" }, { 0, { 60, 20, 30, 5 }, "B" } }, compact, "A@0 | B@1" },
        { "a tall item spans the rows beside it",
            { { 0, { 0, 0, 20, 15 }, "Tall" }, { 0, { 20, 0, 20, 5 }, "r1" }, { 0, { 20, 5, 20, 5 }, "r2" },
                { 0, { 20, 10, 20, 5 }, "r3" } },
            {}, "Tall@0+1*3 r1@1 | r2@1 | r3@1" },
        { "two items that begin at one place share the cell",
            { { 0, { 0, 0, 20, 5 }, "one" }, { 0, { 0.1, 0.2, 20, 5 }, "two" } }, {}, "one two@0" },
        { "a span stops before another cell and never crosses a page; the page's columns are all pages'",
            { { 0, { 0, 0, 60, 10 }, "Wide" }, { 0, { 40, 5, 20, 5 }, "In" }, { 1, { 0, 0, 20, 5 }, "Next" } }, {},
            "Wide@0+3*1 | In@2 | Next@0" },
        { "blank texts are no cells", { { 0, { 0, 0, 20, 5 }, "   " }, { 0, { 30, 0, 20, 5 }, "x" } }, {}, "x@0" },
    };
    for (const TMapperCase& test : cases) {
        const TPreparedReport report = ReportOf(test.Boxes);
        std::vector<int> pages;
        for (int i = 0; i < report.PageCount(); ++i)
            pages.push_back(i);
        // All pages of the case are passed in order, zero-based.
        const TReportExportTable table(report, pages, test.Options);
        EXPECT_EQ(Describe(table), QString::fromUtf8(test.Expected)) << test.Name;
    }
}

// The prepared fixture maps to the heading, the records and the footer of each page.
TEST(ReportExportTable, TheFixtureReportGivesOneRowPerRecord)
{
    // Without the empty rows and columns, the fixture maps to exactly its two text columns.
    TReportExportTableOptions options;
    options.EmptyRows = false;
    options.EmptyColumns = false;
    // Pages here are zero-based indexes, 0 and 1, whereas the page ranges given to ExportReport
    // count from 1.
    const TReportExportTable table(Fixture(), { 0, 1 }, options);
    ASSERT_EQ(table.ColumnCount(), 2);
    QList<QStringList> rows;
    for (int row = 0; row < table.RowCount(); ++row)
        rows << QStringList { table.Text(row, 0), table.Text(row, 1) };
    EXPECT_EQ(rows, ExpectedRows());
    // Each row keeps the zero-based page it came from; the last footer belongs to page index 1.
    EXPECT_EQ(table.Rows().back().Page, 1);
}

// ---------------------------------------------------------------------------------------
// Each format read back by a reader of its own

class ReportExportFiles : public ::testing::Test
{
protected:
    // Every file test writes into its own temporary folder, which QTemporaryDir removes with the
    // fixture.
    void SetUp() override { ASSERT_TRUE(FFolder.isValid()); }
    QString Path(const QString& AName) const { return FFolder.filePath(AName); }
    QTemporaryDir FFolder;
};

TEST_F(ReportExportFiles, CsvHoldsOneLinePerRowWithTheFilterSeparator)
{
    const QString fileName = Path(QStringLiteral("stamps.csv"));
    ASSERT_EQ(Export(TReportExportFormat::Csv, fileName, { { QStringLiteral("Separator"), QStringLiteral(";") } }),
        QString());
    QByteArray expected;
    // Builds the expected bytes: fields joined by ";", quotes only around a field that holds the
    // separator, with its inner quotes doubled, and each line ended by CRLF, in UTF-8.
    for (const QStringList& row : ExpectedRows()) {
        QStringList fields;
        for (QString field : row)
            fields << (field.contains(QLatin1Char(';'))
                    ? QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"')
                    : field);
        expected += fields.join(QLatin1Char(';')).toUtf8() + "\r\n";
    }
    EXPECT_EQ(ReadAll(fileName), expected);

    // Forced quotes and another separator.
    ASSERT_EQ(Export(TReportExportFormat::Csv, fileName,
                  { { QStringLiteral("Separator"), QStringLiteral(",") }, { QStringLiteral("ForceQuotes"), true } }),
        QString());
    // ForceQuotes quotes every field, even one with no separator in it.
    EXPECT_TRUE(ReadAll(fileName).startsWith("\"Name\",\"Country\"\r\n\"Penny Black\",\"UK\"\r\n"));
}

TEST_F(ReportExportFiles, SimpleTextLinesUpTheColumns)
{
    const QString fileName = Path(QStringLiteral("stamps.txt"));
    ASSERT_EQ(Export(TReportExportFormat::Text, fileName), QString());
    const QByteArray bytes = ReadAll(fileName);
    // The text file starts directly with its first row, with no UTF-8 byte order mark before it.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), ExpectedRows().size() + 1); // the last line end
    EXPECT_EQ(lines.last(), QString());
    // The heading line fixes where the second column starts. Each country must sit at that offset,
    // searched after the name so that the country word inside "Åland; \"Ship\"" is not the match.
    const int countryColumn = int(lines[0].indexOf(QStringLiteral("Country")));
    ASSERT_GT(countryColumn, 0);
    const QList<QStringList> rows = ExpectedRows();
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(lines[i].startsWith(rows[i][0])) << lines[i].toStdString();
        if (!rows[i][1].isEmpty()) {
            EXPECT_EQ(lines[i].indexOf(rows[i][1], rows[i][0].size()), countryColumn) << lines[i].toStdString();
        }
        // Padding stands only between columns; no line keeps trailing blanks.
        EXPECT_FALSE(lines[i].endsWith(QLatin1Char(' ')));
    }

    // With frames every row sits between rules.
    ASSERT_EQ(Export(TReportExportFormat::Text, fileName, { { QStringLiteral("Frames"), true } }), QString());
    const QStringList framed = QString::fromUtf8(ReadAll(fileName)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // With frames, each row has a rule above it and one rule closes the table, so 11 rows give 23
    // non-empty lines.
    ASSERT_EQ(framed.size(), 2 * rows.size() + 1);
    EXPECT_TRUE(framed[0].startsWith(QStringLiteral("+-"))) << framed[0].toStdString();
    EXPECT_TRUE(framed[1].startsWith(QStringLiteral("|Name "))) << framed[1].toStdString();
}

// The cells of a spreadsheet XML file in reading order, and its row breaks.
TEST_F(ReportExportFiles, SpreadsheetXmlHoldsTheCellsAndPageBreaks)
{
    const QString fileName = Path(QStringLiteral("stamps.xml"));
    // EmptyLines off keeps blank rows out, so the rows read back match ExpectedRows one to one.
    ASSERT_EQ(Export(TReportExportFormat::Xml, fileName, { { QStringLiteral("EmptyLines"), false } }), QString());
    QXmlStreamReader xml(ReadAll(fileName));
    QList<QStringList> rows;
    QStringList breaks;
    QString author;
    bool boldHeading = false;
    int column = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("Row")) {
            // Every Row starts as two empty texts, so a cell the XML leaves out, like the footer's
            // second column, reads as empty.
            rows << QStringList { QString(), QString() };
        } else if (name == QLatin1String("Cell")) {
            // ss:Index counts from 1, so the first column gives 0.
            column = xml.attributes().value(QLatin1String("ss:Index")).toInt() - 1;
        } else if (name == QLatin1String("Data")) {
            ASSERT_TRUE(column == 0 || column == 1) << column;
            rows.last()[column] = xml.readElementText();
        } else if (name == QLatin1String("Author")) {
            author = xml.readElementText();
        } else if (name == QLatin1String("Font")) {
            boldHeading = boldHeading || xml.attributes().value(QLatin1String("ss:Bold")) == QLatin1String("1");
        } else if (name == QLatin1String("RowBreak")) {
            // The break's row number is the text of the RowBreak's child element.
            xml.readNextStartElement();
            breaks << xml.readElementText();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(rows, ExpectedRows());
    // One break only, after the first page's eight rows.
    EXPECT_EQ(breaks, QStringList({ QString::number(ExpectedRows(1, 1).size()) }));
    EXPECT_EQ(author, QStringLiteral("Velora 2014"));
    EXPECT_TRUE(boldHeading);
}

TEST_F(ReportExportFiles, HtmlShowsATablePerPageWithThePicture)
{
    const QString fileName = Path(QStringLiteral("stamps.html"));
    ASSERT_EQ(
        Export(TReportExportFormat::Html, fileName,
            { { QStringLiteral("FixedWidth"), true }, { QStringLiteral("PicturesFormat"), QStringLiteral("PNG") } }),
        QString());
    const QString html = QString::fromUtf8(ReadAll(fileName));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    // One table per page.
    EXPECT_EQ(html.count(QStringLiteral("<table")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("table-layout: fixed")));
    // The picture's right edge at 20 mm splits the 50 mm name column. Names and headings therefore
    // span two grid columns, and the full-width footer spans three.
    EXPECT_TRUE(html.contains(QStringLiteral(" colspan=\"2\">Name</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">Åland; &quot;Ship&quot;</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral(" colspan=\"3\">Page 2 of 2</td>"))) << html.toStdString();
    // The picture is embedded and decodes to what the template holds.
    const qsizetype at = html.indexOf(QStringLiteral("data:image/png;base64,"));
    ASSERT_GE(at, 0);
    // The base64 runs from just after the prefix up to the quote that closes the attribute.
    const qsizetype start = at + qsizetype(strlen("data:image/png;base64,"));
    const QByteArray png
        = QByteArray::fromBase64(html.mid(start, html.indexOf(QLatin1Char('"'), start) - start).toLatin1());
    const QImage picture = QImage::fromData(png, "PNG");
    EXPECT_EQ(picture.size(), QSize(20, 10));
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::red));
}

// xlrd, an independent reader of Excel 97 files, reads the cells, the merged footer and
// the bold heading.
TEST_F(ReportExportFiles, XlsIsReadByXlrd)
{
    const QString fileName = Path(QStringLiteral("stamps.xls"));
    ASSERT_EQ(Export(TReportExportFormat::Xls, fileName, { { QStringLiteral("EmptyLines"), false } }), QString());
    // The script prints one JSON object: the sheet name, every cell value, the font weight of each
    // row's first cell, the fill pattern and palette colour of the first two rows, the merged
    // ranges and the rows of the horizontal page breaks.
    const char* const script = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
rows = [[sheet.cell_value(r, c) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
weights = [book.font_list[book.xf_list[sheet.cell_xf_index(r, 0)].font_index].weight for r in range(sheet.nrows)]
def fill(r):
    background = book.xf_list[sheet.cell_xf_index(r, 0)].background
    return [background.fill_pattern, book.colour_map.get(background.pattern_colour_index)]
print(json.dumps({"name": sheet.name, "rows": rows, "merged": sheet.merged_cells, "weights": weights,
    "fills": [fill(0), fill(1)], "breaks": [b[0] for b in sheet.horizontal_page_breaks]}))
)";
    // The system's interpreter, where the Debian package puts xlrd.
    const TToolResult result
        = RunTool(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QString::fromUtf8(script), fileName });
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    const QJsonObject book = QJsonDocument::fromJson(result.Output).object();
    EXPECT_EQ(book[QLatin1String("name")].toString(), QStringLiteral("Stamps"));
    QList<QStringList> rows;
    for (const QJsonValue& row : book[QLatin1String("rows")].toArray())
        rows << QStringList { row[0].toString(), row[1].toString() };
    EXPECT_EQ(rows, ExpectedRows());
    const QJsonArray weights = book[QLatin1String("weights")].toArray();
    ASSERT_EQ(weights.size(), rows.size());
    // xlrd reports the font weight as 700 for bold and 400 for normal: the heading is bold and a
    // record is not.
    EXPECT_EQ(weights[0].toInt(), 700) << result.Output.constData();
    EXPECT_EQ(weights[1].toInt(), 400);
    // The heading's yellow fill, solid, through the workbook's own palette; records have none.
    EXPECT_EQ(book[QLatin1String("fills")].toArray(),
        QJsonArray({ QJsonArray({ 1, QJsonArray({ 255, 255, 0 }) }), QJsonArray({ 0, QJsonValue() }) }))
        << result.Output.constData();
    EXPECT_EQ(book[QLatin1String("merged")].toArray().size(), 2) << "the footer of each page spans both columns";
    const int firstPageRows = int(ExpectedRows(1, 1).size());
    // The one break equals the first page's row count, 8, which as a zero-based row index is the
    // first row of page 2.
    EXPECT_EQ(book[QLatin1String("breaks")].toArray(), QJsonArray({ firstPageRows }));
}

// A sheet of this format holds 65,536 rows: a longer report is refused with the reason,
// and no file is left behind.
TEST_F(ReportExportFiles, XlsRefusesMoreRowsThanASheetHolds)
{
    TPreparedReport report;
    report.Styles.push_back(TReportStyle());
    report.Pages.push_back({ QSizeF(100, 70000), {} });
    // i runs from 0 to 65536 inclusive: 65537 items, each 1 mm tall at its own y, so each makes a
    // row of its own.
    for (int i = 0; i <= 65536; ++i) {
        TReportItem item;
        item.Rect = QRectF(0, i, 50, 1);
        item.Lines.push_back({ QStringLiteral("r"), 0, 0.5 });
        report.Pages[0].Items.push_back(item);
    }
    const QString fileName = Path(QStringLiteral("big.xls"));
    TReportExportSettings settings;
    settings.Format = TReportExportFormat::Xls;
    // The message gives both the row count and the limit.
    EXPECT_EQ(ExportReport(report, settings, fileName),
        QStringLiteral("The report makes 65537 rows; an Excel 97 sheet holds at most 65536."));
    EXPECT_FALSE(QFile::exists(fileName));
}

// Long texts and many rows make the shared strings overflow into continuation records and
// the workbook fill several FAT sectors; a report name is made fit for a sheet.
TEST_F(ReportExportFiles, XlsWithLongTextsIsReadByXlrd)
{
    TPreparedReport report;
    report.Name = QStringLiteral("Stamps: 1/2 [draft] of the whole collection");
    report.Styles.push_back(TReportStyle());
    report.Pages.push_back({ QSizeF(100, 5000), {} });
    QStringList texts;
    for (int i = 0; i < 900; ++i) {
        // Texts for i = 0, 7, … 896 are 3,000 characters long: 129 of the 900. The rest are 40
        // characters of one non-ASCII letter after the row number.
        texts << QStringLiteral("Row %1 ").arg(i) + QString(i % 7 == 0 ? 3000 : 40, QChar(0x00C0 + i % 40));
        TReportItem item;
        item.Rect = QRectF(0, i * 5, 90, 5);
        item.Lines.push_back({ texts.last(), 0, 3 });
        report.Pages[0].Items.push_back(item);
    }
    const QString fileName = Path(QStringLiteral("long.xls"));
    TReportExportSettings settings;
    settings.Format = TReportExportFormat::Xls;
    ASSERT_EQ(ExportReport(report, settings, fileName), QString());
    // 128 * 512 bytes is the file size that one 512-byte FAT sector can map, with 128 four-byte
    // entries for 512-byte sectors; the file must pass it.
    ASSERT_GT(QFileInfo(fileName).size(), 128 * 512) << "more than one FAT sector's worth";
    const TToolResult result = RunTool(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import json, sys, xlrd\nsheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                           "print(json.dumps([sheet.name] + [sheet.cell_value(r, 0) for r in range(sheet.nrows)]))"),
            fileName });
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    QStringList read;
    for (const QJsonValue& value : QJsonDocument::fromJson(result.Output).array())
        read << value.toString();
    // The sheet's name without the characters a sheet name may not have, cut to 31.
    EXPECT_EQ(read.value(0), QStringLiteral("Stamps_ 1_2 _draft_ of the whol"));
    // Every text reads back whole, the 3,000-character ones included, in row order.
    EXPECT_EQ(read.mid(1), texts);
}

TEST_F(ReportExportFiles, DbfHasADbaseHeaderAndOneRecordPerRow)
{
    const QString fileName = Path(QStringLiteral("stamps.dbf"));
    ASSERT_EQ(Export(TReportExportFormat::Dbf, fileName), QString());
    // The texts are UTF-8, and the code page file beside the table says so.
    EXPECT_EQ(ReadAll(Path(QStringLiteral("stamps.cpg"))), QByteArray("UTF-8"));
    const QByteArray bytes = ReadAll(fileName);
    ASSERT_GT(bytes.size(), 32);
    // Little-endian 16- and 32-bit readers at a byte offset, which is how the DBF header stores
    // its numbers.
    auto u16 = [&](int AAt) { return int(quint8(bytes[AAt])) | int(quint8(bytes[AAt + 1])) << 8; };
    auto u32 = [&](int AAt) { return quint32(u16(AAt)) | quint32(u16(AAt + 2)) << 16; };
    const QList<QStringList> rows = ExpectedRows();
    // Byte 0 must be 0x03. The record count is at offset 4, the header length at 8 and the record
    // length at 10.
    EXPECT_EQ(quint8(bytes[0]), 0x03);
    EXPECT_EQ(int(u32(4)), rows.size());
    const int headerLength = u16(8);
    const int recordLength = u16(10);
    // A 32-byte header, one 32-byte descriptor for each of the two fields and a 0x0D terminator
    // make 97 bytes.
    ASSERT_EQ(headerLength, 32 + 2 * 32 + 1);
    ASSERT_EQ(bytes[headerLength - 1], char(0x0D));
    QList<QByteArray> names;
    QList<int> widths;
    for (int field = 0; field < 2; ++field) {
        const QByteArray descriptor = bytes.mid(32 + 32 * field, 32);
        names << descriptor.left(11).replace('\0', "");
        EXPECT_EQ(descriptor[11], 'C');
        // Each descriptor holds the field name in its first 11 bytes, the type at byte 11 and the
        // width at byte 16.
        widths << quint8(descriptor[16]);
    }
    EXPECT_EQ(names, QList<QByteArray>({ "FIELD1", "FIELD2" }));
    // Each record starts with a one-byte deletion flag, a blank here, followed by the fields at
    // their widths.
    EXPECT_EQ(recordLength, 1 + widths[0] + widths[1]);
    // The width is counted in UTF-8 bytes: "Åland; \"Ship\"" has 13 characters but 14 bytes, since
    // Å takes two.
    EXPECT_EQ(widths[0], QStringLiteral("Åland; \"Ship\"").toUtf8().size());
    // After the last record comes one 0x1A byte.
    ASSERT_EQ(bytes.size(), headerLength + rows.size() * recordLength + 1);
    EXPECT_EQ(bytes.back(), char(0x1A));
    for (int i = 0; i < rows.size(); ++i) {
        const QByteArray record = bytes.mid(headerLength + i * recordLength, recordLength);
        EXPECT_EQ(record[0], ' ');
        EXPECT_EQ(QString::fromUtf8(record.mid(1, widths[0])).trimmed(), rows[i][0]);
        EXPECT_EQ(QString::fromUtf8(record.mid(1 + widths[0], widths[1])).trimmed(), rows[i][1]);
    }
}

TEST_F(ReportExportFiles, RtfPlacesEachTextInAFrameOnItsPage)
{
    const QString fileName = Path(QStringLiteral("stamps.rtf"));
    ASSERT_EQ(Export(TReportExportFormat::Rtf, fileName), QString());
    const QByteArray rtf = ReadAll(fileName);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    // Braces are counted after the opening one. An end depth of -1 means they balance against that
    // first group, and a lowest of -1 means no prefix closes more than that group.
    int depth = 0, lowest = 1;
    for (char c : rtf.mid(1)) // braces balance and the first group closes at the end
        if (c == '{')
            ++depth;
        else if (c == '}')
            lowest = qMin(lowest, --depth);
    EXPECT_EQ(depth, -1);
    EXPECT_EQ(lowest, -1);
    // At 1440 twips an inch, 100 mm is 5669.3 twips and 60 mm is 3401.6 twips, so 5669 and 3402.
    EXPECT_TRUE(rtf.contains("\\paperw5669\\paperh3402")); // 100 x 60 mm in twips
    // Exactly one page break separates the two pages.
    EXPECT_EQ(rtf.count("\\page\n"), 1);
    EXPECT_TRUE(rtf.contains("{\\author Velora 2014}"));
    EXPECT_TRUE(rtf.contains("\\u197?land; \"Ship\"")); // Å as a Unicode escape
    // "Penny Black" stands 5 mm from the left and 13 mm from the top, 6 mm high.
    EXPECT_TRUE(rtf.contains("\\posx283\\posy737\\absw2835\\absh-340")) << rtf.left(2000).constData();
    EXPECT_TRUE(rtf.contains("Penny Black}\\par}"));
    EXPECT_TRUE(rtf.contains("{\\pict\\pngblip"));
    EXPECT_EQ(rtf.count("\\b "), 4) << "the heading's two texts on both pages are bold";
}

// The content.xml of an OpenDocument package, through the unzip tool.
QByteArray OpenDocumentPart(const QString& AFileName, const QString& APart)
{
    // unzip -p writes the named member to standard output; a failure yields an empty array.
    const TToolResult result = RunTool(QStringLiteral("unzip"), { QStringLiteral("-p"), AFileName, APart });
    return result.Ok ? result.Output : QByteArray();
}

// The package starts with its media type, stored, so that it is recognised by its first bytes.
void ExpectOpenDocumentPackage(const QString& AFileName, const QByteArray& AMediaType)
{
    const QByteArray bytes = ReadAll(AFileName);
    // A ZIP local file header has 30 fixed bytes followed by the member name. "mimetype" therefore
    // starts at 30, and with no extra field its stored content starts at 38.
    EXPECT_TRUE(bytes.startsWith("PK\x03\x04"));
    EXPECT_EQ(bytes.mid(30, 8), QByteArray("mimetype"));
    EXPECT_EQ(bytes.mid(38, AMediaType.size()), AMediaType);
    EXPECT_EQ(OpenDocumentPart(AFileName, QStringLiteral("mimetype")), AMediaType);
    const QByteArray manifest = OpenDocumentPart(AFileName, QStringLiteral("META-INF/manifest.xml"));
    EXPECT_TRUE(manifest.contains("manifest:full-path=\"content.xml\"")) << manifest.constData();
    const QByteArray meta = OpenDocumentPart(AFileName, QStringLiteral("meta.xml"));
    EXPECT_TRUE(meta.contains("<dc:creator>Velora 2014</dc:creator>"));
    EXPECT_TRUE(meta.contains("<dc:language>en</dc:language>"));
}

// The rows are table cells; the summary's picture stands in a cell of its own, embedded
// as the text document embeds it.
TEST_F(ReportExportFiles, OdsHoldsTheRowsAsTableCells)
{
    const QString fileName = Path(QStringLiteral("stamps.ods"));
    ASSERT_EQ(Export(TReportExportFormat::Ods, fileName, { { QStringLiteral("EmptyLines"), false } }), QString());
    ExpectOpenDocumentPackage(fileName, "application/vnd.oasis.opendocument.spreadsheet");
    QXmlStreamReader xml(OpenDocumentPart(fileName, QStringLiteral("content.xml")));
    QList<QStringList> rows;
    QStringList breakStyles;
    QStringList rowStyles;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A row style that breaks the page before it marks where page 2 starts; only the count of
        // such styles is checked.
        if (xml.qualifiedName() == QLatin1String("style:table-row-properties")
            && xml.attributes().value(QLatin1String("fo:break-before")) == QLatin1String("page"))
            breakStyles << QStringLiteral("?");
        else if (xml.qualifiedName() == QLatin1String("table:table-row")) {
            rows << QStringList();
            rowStyles << xml.attributes().value(QLatin1String("table:style-name")).toString();
        } else if (xml.qualifiedName() == QLatin1String("table:table-cell")) {
            // Each cell adds an empty entry that its paragraph or image then fills, so a cell with
            // neither stays empty.
            rows.last() << QString();
        } else if (xml.qualifiedName() == QLatin1String("text:p") && !rows.isEmpty()) {
            rows.last().last() = xml.readElementText();
        } else if (xml.qualifiedName() == QLatin1String("draw:image") && !rows.isEmpty()) {
            const QString href = xml.attributes().value(QLatin1String("xlink:href")).toString();
            rows.last().last() = QStringLiteral("picture ") + href;
            QImage picture;
            // The href names a member of the package, which must decode as the 20 x 10 PNG and be
            // listed in the manifest.
            EXPECT_TRUE(picture.loadFromData(OpenDocumentPart(fileName, href), "PNG")) << href.toStdString();
            EXPECT_EQ(picture.size(), QSize(20, 10));
            EXPECT_TRUE(OpenDocumentPart(fileName, QStringLiteral("META-INF/manifest.xml"))
                            .contains("manifest:full-path=\"" + href.toUtf8() + "\""));
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The picture's right edge splits the name column: names span two columns, the footer
    // all three, so their rows hold two cells and one; the picture's row holds three.
    QList<QStringList> expected = ExpectedRows();
    // Rows whose second text is empty, the footers, hold one merged cell. The picture's row goes
    // just before the last footer, after Z-Grill.
    for (QStringList& row : expected)
        if (row[1].isEmpty())
            row.removeLast();
    expected.insert(
        expected.size() - 1, QStringList { QStringLiteral("picture Pictures/picture1.png"), QString(), QString() });
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(breakStyles.size(), 1);
}

// The cells of the first sheet of an Excel 97 file as xlrd reads them, row by row: "n",
// the number as Python writes it and its display format, or "s" and the text.
QList<QStringList> XlsCells(const QString& AFileName)
{
    // repr gives Python's shortest form, and stripping trailing zeros and the point turns 50500.0
    // into 50500 and 1900.0 into 1900.
    const char* const script = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
rows = []
for r in range(sheet.nrows):
    row = []
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_NUMBER:
            shown = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
            row.append("n %s %s" % (repr(cell.value).rstrip("0").rstrip("."), shown))
        elif cell.ctype == xlrd.XL_CELL_TEXT:
            row.append("s " + cell.value)
    rows.append(row)
print(json.dumps(rows))
)";
    const TToolResult result
        = RunTool(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QString::fromUtf8(script), AFileName });
    // EXPECT rather than ASSERT, since gtest's ASSERT can only be used in a function returning
    // void.
    EXPECT_TRUE(result.Ok) << result.Error.toStdString();
    QList<QStringList> read;
    for (const QJsonValue& row : QJsonDocument::fromJson(result.Output).array()) {
        read << QStringList();
        for (const QJsonValue& cell : row.toArray())
            read.last() << cell.toString();
    }
    return read;
}

// The cells of an ODS file's table in the same form, read from its content as XML.
QList<QStringList> OdsCells(const QString& AFileName)
{
    QXmlStreamReader content(OpenDocumentPart(AFileName, QStringLiteral("content.xml")));
    // Two lookups lead from a cell to its pattern: the cell style names a data style, and that
    // data style's number element gives grouping and decimals.
    QMap<QString, QString> dataStyleOfCellStyle;
    QMap<QString, QString> patternOfDataStyle;
    QString dataStyle;
    QList<QStringList> cells;
    while (!content.atEnd()) {
        if (content.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = content.attributes();
        const auto name = content.qualifiedName();
        if (name == QLatin1String("number:number-style")) {
            // number:number elements come after the number-style they belong to, so the last style
            // name seen is theirs.
            dataStyle = attributes.value(QLatin1String("style:name")).toString();
        } else if (name == QLatin1String("number:number")) {
            // Rebuilds the pattern: "#,##0" with grouping or "0" without, then a point and as many
            // zeros as decimal places. Grouping with two places gives "#,##0.00".
            patternOfDataStyle[dataStyle]
                = (attributes.value(QLatin1String("number:grouping")) == QLatin1String("true") ? QStringLiteral("#,##0")
                                                                                               : QStringLiteral("0"))
                + QStringLiteral(".") + QString(attributes.value(QLatin1String("number:decimal-places")).toInt(), '0');
        } else if (name == QLatin1String("style:style")) {
            dataStyleOfCellStyle[attributes.value(QLatin1String("style:name")).toString()]
                = attributes.value(QLatin1String("style:data-style-name")).toString();
        } else if (name == QLatin1String("table:table-row")) {
            cells << QStringList();
        } else if (name == QLatin1String("table:table-cell")) {
            const QString type = attributes.value(QLatin1String("office:value-type")).toString();
            const QString style = attributes.value(QLatin1String("table:style-name")).toString();
            if (type == QLatin1String("float")) {
                // A float cell without a data style reads as General, the name xlrd gives the
                // default format.
                const QString pattern = patternOfDataStyle.value(dataStyleOfCellStyle.value(style));
                cells.last() << QStringLiteral("n %1 %2").arg(attributes.value(QLatin1String("office:value")),
                    pattern.isEmpty() ? QStringLiteral("General") : pattern);
            } else if (type == QLatin1String("string")) {
                // A string cell's text is in its first child paragraph.
                content.readNextStartElement();
                cells.last() << QStringLiteral("s ") + content.readElementText();
            }
        }
    }
    EXPECT_FALSE(content.hasError()) << content.errorString().toStdString();
    return cells;
}

// A spreadsheet gets numbers as numbers that show as the report shows them: fractions with
// their text's format, whole numbers as they are; texts stay texts.
TEST_F(ReportExportFiles, SpreadsheetsGetNumbersWithTheirFormat)
{
    // The fourth text mixes a word with a number, so it must stay text. Sum adds VALUE over the
    // records: 9.7 + 50500 = 50509.7.
    const char* const xml = R"(<velora-report version="1">
      <page width="150" height="100" margin-left="5" margin-top="5" margin-right="5" margin-bottom="5"/>
      <band kind="master-data" height="6">
        <text x="0" y="0" width="50" height="6">[frDBDataset."NAME"]</text>
        <text x="50" y="0" width="20" height="6">[frDBDataset."QUANTITY"]</text>
        <text x="70" y="0" width="40" height="6" number-format="#,##0.00">[frDBDataset."VALUE"]</text>
        <text x="110" y="0" width="30" height="6" number-format="#,##0.00">No. [frDBDataset."QUANTITY"]</text>
      </band>
      <band kind="summary" height="6">
        <text x="0" y="0" width="50" height="6">Total</text>
        <text x="70" y="0" width="40" height="6" number-format="#,##0.00">[Sum(frDBDataset."VALUE")]</text>
      </band>
    </velora-report>)";
    TReportTableSource source({ QStringLiteral("NAME"), QStringLiteral("QUANTITY"), QStringLiteral("VALUE") });
    source.AddRecord({ QStringLiteral("Penny Black"), 3, 9.7 });
    // "1840" is a string that looks like a number; its cell must stay text.
    source.AddRecord({ QStringLiteral("1840"), 1900, 50500.0 });
    // QUANTITY prints with no number format, so its cells show General. VALUE's "#,##0.00" goes
    // with the value as the cell's format.
    const TPreparedReport report = TReportEngine::Prepare(ParseReportTemplate(xml, QStringLiteral("Values")), source);
    // Per cell: "n" and the value with its display format, or "s" and the text.
    const QList<QStringList> expected {
        { "s Penny Black", "n 3 General", "n 9.7 #,##0.00", "s No. 3" },
        { "s 1840", "n 1900 General", "n 50500 #,##0.00", "s No. 1900" },
        { "s Total", "n 50509.7 #,##0.00" },
    };

    TReportExportSettings settings;
    // Both formats use the same settings; only Format and the file name change.
    settings.Options = { { QStringLiteral("EmptyLines"), false } };
    settings.Format = TReportExportFormat::Xls;
    const QString xls = Path(QStringLiteral("values.xls"));
    ASSERT_EQ(ExportReport(report, settings, xls), QString());
    EXPECT_EQ(XlsCells(xls), expected);

    settings.Format = TReportExportFormat::Ods;
    const QString ods = Path(QStringLiteral("values.ods"));
    ASSERT_EQ(ExportReport(report, settings, ods), QString());
    EXPECT_EQ(OdsCells(ods), expected);
}

// A number cell holds the number its text shows, rounded to the decimals shown: a
// single-precision column's 12.3 is 12.300000190734863 when read, and its sums gather
// such noise, but the sheet gets 12.3 as the report prints "12.30".
TEST_F(ReportExportFiles, SpreadsheetNumbersAreRoundedAsShown)
{
    const char* const xml = R"(<velora-report version="1">
      <page width="150" height="100" margin-left="5" margin-top="5" margin-right="5" margin-bottom="5"/>
      <band kind="master-data" height="6">
        <text x="0" y="0" width="40" height="6" number-format="#,##0.00">[frDBDataset."VALUE"]</text>
        <text x="40" y="0" width="40" height="6">[frDBDataset."VALUE"]</text>
        <text x="80" y="0" width="40" height="6" number-format="0.0">[frDBDataset."VALUE"]</text>
      </band>
      <band kind="summary" height="6">
        <text x="0" y="0" width="40" height="6" number-format="#,##0.00">[Sum(frDBDataset."VALUE")]</text>
        <text x="40" y="0" width="40" height="6">[Sum(frDBDataset."VALUE")]</text>
      </band>
    </velora-report>)";
    // What the engine hands over for REAL columns: the nearest float, widened.
    TReportTableSource source({ QStringLiteral("VALUE") });
    // Each value is widened from float: 12.3f becomes 12.300000190734863, and 1234567.88f is held
    // as 1234567.875.
    for (const float value : { 12.3f, 1234567.88f, -0.3f })
        source.AddRecord({ double(value) });
    // The middle column takes the grid's money format, as the report window sets it.
    source.SetDisplayFormat(QStringLiteral("VALUE"), QStringLiteral(",0.00;-,0.00"));
    const TPreparedReport report = TReportEngine::Prepare(ParseReportTemplate(xml, QStringLiteral("Noise")), source);
    // Cells are rounded to the decimals their text shows. 1234567.875 rounds to 1234567.88 in two
    // places and to 1234567.9 in the "0.0" column. The sum 12.3 + 1234567.875 - 0.3, noise
    // included, rounds to 1234579.88.
    const QList<QStringList> expected {
        { "n 12.3 #,##0.00", "n 12.3 General", "n 12.3 0.0" },
        { "n 1234567.88 #,##0.00", "n 1234567.88 General", "n 1234567.9 0.0" },
        { "n -0.3 #,##0.00", "n -0.3 General", "n -0.3 0.0" },
        { "n 1234579.88 #,##0.00", "n 1234579.88 General" },
    };

    TReportExportSettings settings;
    settings.Options = { { QStringLiteral("EmptyLines"), false } };
    settings.Format = TReportExportFormat::Xls;
    const QString xls = Path(QStringLiteral("noise.xls"));
    ASSERT_EQ(ExportReport(report, settings, xls), QString());
    EXPECT_EQ(XlsCells(xls), expected);

    settings.Format = TReportExportFormat::Ods;
    const QString ods = Path(QStringLiteral("noise.ods"));
    ASSERT_EQ(ExportReport(report, settings, ods), QString());
    EXPECT_EQ(OdsCells(ods), expected);
}

// A page too large for a picture file is refused before any memory is taken, with the
// bound it passes; the older file stays. A size within the bounds is written.
TEST_F(ReportExportFiles, PicturesBeyondTheirBoundsAreRefusedWithTheBound)
{
    struct TCase
    {
        const char* Name;
        QSizeF Page; // millimetres
        int Dpi;
        const char* Message; // empty: written
    };
    // Pixels per side are millimetres / 25.4 * dpi. 5080 mm at 1200 dpi gives 240,000, past the
    // side bound. 1500 mm square at 300 dpi gives 17,717 a side, about 314 million pixels, past
    // the area bound.
    const TCase cases[] = {
        { "the longest page at 96 dpi", { 210, 5080 }, 96, "" },
        { "the longest page at 1200 dpi", { 210, 5080 }, 1200, "at most 65,500 pixels a side" },
        { "a large square at 300 dpi", { 1500, 1500 }, 300, "at most 200 million pixels" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPreparedReport report;
        report.Styles.push_back(TReportStyle());
        report.Pages.push_back({ c.Page, {} });
        TReportItem item;
        item.Rect = QRectF(10, 10, 50, 10);
        item.Lines.push_back({ QStringLiteral("Hello"), 0, 5 });
        report.Pages[0].Items.push_back(item);
        const QString fileName = Path(QStringLiteral("large.jpg"));
        {
            QFile older(fileName);
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
            older.write("older");
        }
        TReportExportSettings settings;
        settings.Format = TReportExportFormat::Jpeg;
        settings.Options = { { QStringLiteral("Resolution"), c.Dpi } };
        const QString error = ExportReport(report, settings, fileName);
        // An empty message marks a case that must be written.
        if (*c.Message == 0) {
            EXPECT_EQ(error, QString());
            // Rounded sizes: 210 x 5080 mm at 96 dpi gives 794 x 19200 pixels.
            EXPECT_EQ(QImageReader(fileName).size(),
                QSize(qRound(c.Page.width() / 25.4 * c.Dpi), qRound(c.Page.height() / 25.4 * c.Dpi)));
            continue;
        }
        // The refusal names both the bound it passes and the resolution asked for.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.Message))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("%1 dpi").arg(c.Dpi))) << error.toStdString();
        EXPECT_EQ(ReadAll(fileName), QByteArray("older"));
    }
}

// Each text of the page is a frame at its place on its page.
TEST_F(ReportExportFiles, OdtPutsTheTextsAtTheirPlaces)
{
    const QString fileName = Path(QStringLiteral("stamps.odt"));
    ASSERT_EQ(Export(TReportExportFormat::Odt, fileName), QString());
    ExpectOpenDocumentPackage(fileName, "application/vnd.oasis.opendocument.text");
    QXmlStreamReader xml(OpenDocumentPart(fileName, QStringLiteral("content.xml")));
    QStringList frames;
    int pictures = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Each frame records its anchor page, x and y. Its first child is either an image or a
        // text box whose paragraph holds the text.
        if (xml.qualifiedName() == QLatin1String("draw:frame")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            const QString place = QStringLiteral("%1 %2,%3")
                                      .arg(attributes.value(QLatin1String("text:anchor-page-number")).toString(),
                                          attributes.value(QLatin1String("svg:x")).toString(),
                                          attributes.value(QLatin1String("svg:y")).toString());
            xml.readNextStartElement();
            if (xml.qualifiedName() == QLatin1String("draw:image")) {
                ++pictures;
                EXPECT_FALSE(OpenDocumentPart(fileName, xml.attributes().value(QLatin1String("xlink:href")).toString())
                                 .isEmpty());
                continue;
            }
            xml.readNextStartElement();
            frames << place + QLatin1Char(' ') + xml.readElementText();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Penny Black stands on page 1 at the 5 mm margin, 13 mm down. USA on page 2 is Z-Grill's
    // country at 5 + 50 = 55 mm.
    EXPECT_TRUE(frames.contains(QStringLiteral("1 5.00mm,13.00mm Penny Black")))
        << frames.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(frames.contains(QStringLiteral("2 55.00mm,13.00mm USA")));
    // The footer stands at 60 - 5 - 6 = 49 mm, above the bottom margin.
    EXPECT_TRUE(frames.contains(QStringLiteral("2 5.00mm,49.00mm Page 2 of 2")));
    // Two heading frames and one footer frame on each page, plus two frames for each record: 4 +
    // 14 + 2 = 20.
    EXPECT_EQ(frames.size(), 2 * 2 + 2 * Names.size() + 2);
    EXPECT_EQ(pictures, 1);
    const QByteArray styles = OpenDocumentPart(fileName, QStringLiteral("styles.xml"));
    EXPECT_TRUE(styles.contains("fo:page-width=\"100.00mm\" fo:page-height=\"60.00mm\""));
}

// The picture formats draw the same page as the preview; several pages give numbered files.
TEST_F(ReportExportFiles, PicturesShowThePagesAsThePreviewDoes)
{
    struct TCase
    {
        TReportExportFormat Format;
        const char* Extension;
        const char* ReaderFormat;
        int Tolerance; // mean difference per channel that lossy formats may add
    };
    const std::vector<TCase> cases { { TReportExportFormat::Jpeg, "jpg", "jpeg", 6 },
        { TReportExportFormat::Bmp, "bmp", "bmp", 0 }, { TReportExportFormat::Gif, "gif", "gif", 6 } };
    for (const TCase& test : cases) {
        // A "%" in the name is just a character.
        const QString fileName = Path(QStringLiteral("100% stamps.") + QLatin1String(test.Extension));
        ASSERT_EQ(Export(test.Format, fileName, { { QStringLiteral("Resolution"), 96 } }), QString()) << test.Extension;
        // Numbered names for pages 1 to 2; page 2's adds "_2" before the extension.
        const QStringList names = ReportExportPictureFileNames(fileName, 1, 2);
        EXPECT_EQ(QFileInfo(names[1]).fileName(), QStringLiteral("100% stamps_2.") + QLatin1String(test.Extension));
        EXPECT_FALSE(QFile::exists(fileName)) << "two pages never write the plain name";
        for (int page = 0; page < 2; ++page) {
            QImageReader reader(names[page]);
            EXPECT_EQ(reader.format(), QByteArray(test.ReaderFormat)) << names[page].toStdString();
            const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
            // RenderReportPage draws the preview's page at the same 96 dpi: 100 x 60 mm gives 378
            // x 227 pixels.
            const QImage expected = RenderReportPage(Fixture(), page, 96);
            ASSERT_EQ(image.size(), expected.size()) << names[page].toStdString();
            EXPECT_EQ(image.size(), QSize(378, 227));
            qint64 difference = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb a = image.pixel(x, y), b = expected.pixel(x, y);
                    difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
                }
            // Mean absolute difference per channel over all pixels. The BMP case allows none,
            // while the JPEG and GIF cases allow up to 6.
            EXPECT_LE(difference / (3 * image.width() * image.height()), test.Tolerance) << names[page].toStdString();
        }
    }
}

// ---------------------------------------------------------------------------------------
// Page ranges, failures and stops

TEST_F(ReportExportFiles, APageRangeExportsOnlyThosePages)
{
    const QString csv = Path(QStringLiteral("page2.csv"));
    // Ranges count from 1: {2, 2} is the second page alone, with Z-Grill between its heading and
    // footer.
    ASSERT_EQ(Export(TReportExportFormat::Csv, csv, {}, { 2, 2 }), QString());
    EXPECT_EQ(ReadAll(csv), QByteArray("Name;Country\r\nZ-Grill;USA\r\nPage 2 of 2;\r\n"));

    const QString pdf = Path(QStringLiteral("page2.pdf"));
    // {2, 0} is accepted and yields one page, the last one.
    ASSERT_EQ(Export(TReportExportFormat::Pdf, pdf, {}, { 2, 0 }), QString());
    const TPdfText text = ReadPdfText(pdf);
    ASSERT_TRUE(text.Error.isEmpty()) << text.Error.toStdString();
    ASSERT_EQ(text.Pages.size(), 1u);
    QStringList words;
    for (const TPdfWord& word : text.Words)
        words << word.Text;
    EXPECT_TRUE(words.contains(QStringLiteral("Z-Grill")));
    EXPECT_FALSE(words.contains(QStringLiteral("Penny")));

    // One page of pictures keeps the name as given.
    const QString jpeg = Path(QStringLiteral("page1.jpg"));
    ASSERT_EQ(Export(TReportExportFormat::Jpeg, jpeg, {}, { 1, 1 }), QString());
    EXPECT_FALSE(QImage(jpeg).isNull());

    // Page 0, a range that runs backwards and an end past the two pages are each refused with the
    // same message.
    for (const TReportPageRange& range :
        { TReportPageRange { 0, 1 }, TReportPageRange { 2, 1 }, TReportPageRange { 1, 3 } })
        EXPECT_EQ(Export(TReportExportFormat::Csv, Path(QStringLiteral("bad.csv")), {}, range),
            QStringLiteral("The pages %1 to %2 are not in the report, which has 2 pages.")
                .arg(range.First)
                .arg(range.Last));
    // A refused range leaves no file behind.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("bad.csv"))));
}

// Whatever the format: a folder that does not exist is reported, and a stopped export
// leaves the older file as it was and nothing beside it.
TEST_F(ReportExportFiles, FailuresAndStopsLeaveOlderFilesAsTheyWere)
{
    for (TReportExportFormat format : { TReportExportFormat::Pdf, TReportExportFormat::Xls, TReportExportFormat::Rtf,
             TReportExportFormat::Xml, TReportExportFormat::Html, TReportExportFormat::Text, TReportExportFormat::Csv,
             TReportExportFormat::Dbf, TReportExportFormat::Odt, TReportExportFormat::Ods, TReportExportFormat::Jpeg,
             TReportExportFormat::Bmp, TReportExportFormat::Gif }) {
        const QString extension = ReportExportExtension(format);
        TReportExportSettings settings;
        settings.Format = format;
        const QString missing = QStringLiteral("/nonexistent/folder/out.") + extension;
        // The missing folder must be reported for every format, picture formats included.
        const QString message = ExportReport(Fixture(), settings, missing);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot create the file '/nonexistent/folder/out")))
            << message.toStdString();

        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("old.") + extension);
        {
            QFile old(fileName);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the user's older file");
        }
        // One page keeps the stopped export short.
        settings.Pages = { 1, 1 };
        // The stop flag is already set before the call. The export must report that the file was
        // not written, keep the older file's bytes and leave no other file in the folder.
        const std::atomic<bool> stop { true };
        EXPECT_EQ(ExportReport(Fixture(), settings, fileName, &stop),
            QStringLiteral("The export was stopped; '%1' was not written.").arg(fileName));
        EXPECT_EQ(ReadAll(fileName), QByteArray("the user's older file")) << extension.toStdString();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({ QStringLiteral("old.") + extension }));
    }
}

// A stop half-way, after the first page is written, leaves the older files and no
// temporary ones; the progress hears the pages as they are done.
TEST_F(ReportExportFiles, AStopAfterTheFirstPageLeavesTheOlderFiles)
{
    for (TReportExportFormat format :
        { TReportExportFormat::Jpeg, TReportExportFormat::Rtf, TReportExportFormat::Odt }) {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("old.") + ReportExportExtension(format));
        // JPEG writes one file per page, so both numbered names get an older file; the other two
        // formats write one file.
        const QStringList names = format == TReportExportFormat::Jpeg ? ReportExportPictureFileNames(fileName, 1, 2)
                                                                      : QStringList { fileName };
        for (const QString& name : names) {
            QFile old(name);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("older");
        }
        TReportExportSettings settings;
        settings.Format = format;
        std::atomic<bool> stop { false };
        QList<QPair<int, int>> steps;
        // The callback gets (done, total). Setting stop once the first page is done makes the
        // export stop between pages.
        const QString message = ExportReport(Fixture(), settings, fileName, &stop, [&](int ADone, int ATotal) {
            steps << qMakePair(ADone, ATotal);
            if (ADone == 1)
                stop = true;
        });
        EXPECT_TRUE(message.startsWith(QStringLiteral("The export was stopped"))) << message.toStdString();
        // Progress reports (0, 2) before any page and (1, 2) after the first; nothing comes after
        // the stop.
        EXPECT_EQ(steps, (QList<QPair<int, int>> { { 0, 2 }, { 1, 2 } }));
        for (const QString& name : names)
            EXPECT_EQ(ReadAll(name), QByteArray("older")) << name.toStdString();
        // Hidden files are counted too, so a temporary file left behind would show.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), names.size());

        // Unstopped, the same export replaces them and ends its progress at the whole.
        steps.clear();
        ASSERT_EQ(ExportReport(Fixture(), settings, fileName, nullptr,
                      [&](int ADone, int ATotal) { steps << qMakePair(ADone, ATotal); }),
            QString());
        // A finished export reports done equal to total as its last step.
        EXPECT_EQ(steps.last().first, steps.last().second);
        for (const QString& name : names) {
            EXPECT_NE(ReadAll(name), QByteArray("older"));
            // The replaced files are readable by others.
            EXPECT_TRUE(QFile::permissions(name) & QFileDevice::ReadOther) << name.toStdString();
        }
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), names.size());
    }
}

TEST(ReportExportFormats, FilterFormatNamesAreRecognised)
{
    // The format starts as Pdf, so each change is seen.
    TReportExportFormat format = TReportExportFormat::Pdf;
    EXPECT_TRUE(ReportExportFormatFromName(QStringLiteral("Text"), &format));
    EXPECT_EQ(format, TReportExportFormat::Text);
    EXPECT_TRUE(ReportExportFormatFromName(QStringLiteral("GIF"), &format));
    EXPECT_EQ(format, TReportExportFormat::Gif);
    // "Mail" names no export format, so the call returns false.
    EXPECT_FALSE(ReportExportFormatFromName(QStringLiteral("Mail"), &format));
    EXPECT_EQ(ReportExportExtension(TReportExportFormat::Jpeg), QStringLiteral("jpg"));
}

} // namespace
