/*
 * Writes a prepared report as CSV, plain text, HTML, an XML spreadsheet workbook or a dBase table.
 * Each writer builds a TReportExportTable with options of its own and walks its rows in order,
 * writing into a TAtomicFile added to a TReportExportFiles set. During the walk it reports
 * progress with Step; afterwards it calls CheckStopped and only then Commit, so a stopped job
 * reaches CheckStopped before the files are committed. The helpers in the unnamed namespace quote
 * CSV fields, pick alignment keywords, format numbers and find each page's rows.
 */
#include "platform/report/ReportExportWriters.h"

#include <QDate>
#include <QFileInfo>

#include <cmath>

namespace ReportExportWriters {

namespace {

// A CSS pixel is 1/96 inch and a point 1/72 inch, and an inch is 25.4 mm, so 10 mm come to about
// 37.8 pixels or 28.35 points.
constexpr qreal PixelsPerMillimetre = 96 / 25.4;
constexpr qreal PointsPerMillimetre = 72 / 25.4;

// Windows line ends: these files are read by programs that expect them.
const QByteArray LineEnd = "\r\n";

QString CsvField(const QString& AText, const QString& ASeparator, bool AForceQuotes)
{
    // A field is left bare unless quotes are forced or it holds the separator, a quote or a line
    // break.
    if (!AForceQuotes && !AText.contains(ASeparator) && !AText.contains(QLatin1Char('"'))
        && !AText.contains(QLatin1Char('\n')) && !AText.contains(QLatin1Char('\r')))
        return AText;
    QString quoted = AText;
    // Inner quotes are doubled and the whole is wrapped, so a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString HorizontalName(Qt::Alignment AAlignment, const char* ALeft, const char* ACenter, const char* ARight)
{
    // Centre is tested first and right next; anything else, including no horizontal flag, gives
    // the left keyword. AlignRight | AlignVCenter gives the right and centre keywords.
    if (AAlignment & Qt::AlignHCenter)
        return QLatin1String(ACenter);
    if (AAlignment & Qt::AlignRight)
        return QLatin1String(ARight);
    return QLatin1String(ALeft);
}

QString VerticalName(Qt::Alignment AAlignment, const char* ATop, const char* ACenter, const char* ABottom)
{
    if (AAlignment & Qt::AlignVCenter)
        return QLatin1String(ACenter);
    if (AAlignment & Qt::AlignBottom)
        return QLatin1String(ABottom);
    return QLatin1String(ATop);
}

QString Number(qreal AValue)
{
    // Fixed notation with two decimals: 28.3464 becomes "28.35".
    return QString::number(AValue, 'f', 2);
}

// The rows of each exported page: [first, end) into the table's rows.
std::vector<std::pair<int, int>> PageRows(const TReportExportTable& ATable)
{
    std::vector<std::pair<int, int>> result;
    for (int row = 0; row < ATable.RowCount(); ++row) {
        // The table's rows come page by page, so comparing with the first row of the current range
        // is enough: rows on pages {0, 0, 1} give [0, 2) and [2, 3).
        if (result.empty() || ATable.Rows()[size_t(row)].Page != ATable.Rows()[size_t(result.back().first)].Page)
            result.push_back({ row, row });
        result.back().second = row + 1;
    }
    return result;
}

} // namespace

void WriteReportCsv(const TReportExportJob& AJob)
{
    // The separator defaults to a semicolon. Empty rows and columns are dropped, so each line
    // holds only rows and columns in which some text begins.
    const QString separator = AJob.Option("Separator", QStringLiteral(";"));
    const bool forceQuotes = AJob.Option("ForceQuotes", false);
    TReportExportTableOptions options;
    options.EmptyRows = false;
    options.EmptyColumns = false;
    const TReportExportTable table(AJob.Report, AJob.Pages, options);
    TReportExportFiles files;
    TAtomicFile& file = files.Add(AJob.FileName);
    for (int row = 0; row < table.RowCount(); ++row) {
        // Progress is reported every 256 rows, not on every row.
        if (row % 256 == 0)
            Step(AJob, row, table.RowCount());
        QStringList fields;
        // Every line gets ColumnCount fields, and Text returns a text only at a cell's start, so a
        // spanning text fills its first field and the fields it covers stay empty.
        for (int column = 0; column < table.ColumnCount(); ++column)
            fields << CsvField(table.Text(row, column), separator, forceQuotes);
        Write(file, fields.join(separator).toUtf8() + LineEnd);
    }
    CheckStopped(AJob);
    files.Commit();
}

void WriteReportText(const TReportExportJob& AJob)
{
    const bool frames = AJob.Option("Frames", false);
    TReportExportTableOptions options;
    // Empty lines default to off and empty columns default to removed.
    options.EmptyRows = AJob.Option("EmptyLines", false);
    options.EmptyColumns = !AJob.Option("DeleteEmptyColumns", true);
    const TReportExportTable table(AJob.Report, AJob.Pages, options);

    // Each column is as wide as its widest text; a text over several columns widens the
    // last of them when they are too narrow together.
    const int gap = 1;
    // Columns start one character wide. Single-column texts are measured first, so the spanning
    // texts below widen a column only by what the columns they cover still lack.
    std::vector<int> widths(size_t(table.ColumnCount()), 1);
    for (const TReportExportCell& cell : table.Cells())
        if (cell.ColumnSpan == 1)
            widths[size_t(cell.Column)] = qMax(widths[size_t(cell.Column)], int(cell.Text.size()));
    for (const TReportExportCell& cell : table.Cells())
        if (cell.ColumnSpan > 1) {
            // Room is the widths of the spanned columns plus the gaps between them. Over widths 3
            // and 4 it is 3 + 4 + 1 = 8, so a 10-character text widens the last column by 2.
            int room = (cell.ColumnSpan - 1) * gap;
            for (int c = cell.Column; c < cell.Column + cell.ColumnSpan; ++c)
                room += widths[size_t(c)];
            if (room < cell.Text.size())
                widths[size_t(cell.Column + cell.ColumnSpan - 1)] += int(cell.Text.size()) - room;
        }
    // With frames the first column starts at 1, leaving room for the leading border, and the place
    // just before each offset holds a border. Widths {3, 4} give offsets {1, 5, 10}.
    std::vector<int> offsets(widths.size() + 1, frames ? 1 : 0);
    for (size_t c = 0; c < widths.size(); ++c)
        offsets[c + 1] = offsets[c] + widths[c] + gap;

    QString rule;
    if (frames) {
        // For those offsets the rule is 10 characters with '+' at 0, 4 and 9: "+---+----+".
        rule = QString(offsets.back(), QLatin1Char('-'));
        for (int offset : offsets)
            rule[qMax(0, offset - 1)] = QLatin1Char('+');
    }
    TReportExportFiles files;
    TAtomicFile& file = files.Add(AJob.FileName);
    if (frames)
        Write(file, rule.toUtf8() + LineEnd);
    for (int row = 0; row < table.RowCount(); ++row) {
        if (row % 256 == 0)
            Step(AJob, row, table.RowCount());
        // Each line starts as blanks of the full width, with '|' where the rule has '+'.
        QString line(offsets.back(), QLatin1Char(' '));
        if (frames)
            for (int offset : offsets)
                line[qMax(0, offset - 1)] = QLatin1Char('|');
        for (const TReportExportCell* cell : table.RowCells(row)) {
            const int start = offsets[size_t(cell->Column)];
            // The text is cut to its room, and the count replaced equals the length written, so
            // the line keeps its width.
            const int room = offsets[size_t(cell->Column + cell->ColumnSpan)] - gap - start;
            line.replace(start, qMin(room, int(cell->Text.size())), cell->Text.left(room));
            // Inner borders of a spanning cell that its text left standing are blanked, so the
            // cell reads as one box.
            if (frames)
                for (int c = cell->Column + 1; c < cell->Column + cell->ColumnSpan; ++c)
                    if (line[offsets[size_t(c)] - 1] == QLatin1Char('|'))
                        line[offsets[size_t(c)] - 1] = QLatin1Char(' ');
        }
        // Only lines without frames can end in blanks, because with frames the last place is
        // always a border.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        Write(file, line.toUtf8() + LineEnd);
        if (frames)
            Write(file, rule.toUtf8() + LineEnd);
    }
    CheckStopped(AJob);
    files.Commit();
}

void WriteReportHtml(const TReportExportJob& AJob)
{
    // Fixed width defaults to on, centring and backgrounds to off. Pictures become cells, and
    // empty columns are always kept.
    const bool fixedWidth = AJob.Option("FixedWidth", true);
    const bool centered = AJob.Option("Centered", false);
    const bool background = AJob.Option("Background", false);
    TReportExportTableOptions options;
    options.Pictures = true;
    options.EmptyRows = AJob.Option("EmptyLines", true);
    const TReportExportTable table(AJob.Report, AJob.Pages, options);

    // The title falls back to the report's name when the settings give none.
    QString head = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n")
                       .arg(XmlEscaped(AJob.Settings.Title.isEmpty() ? AJob.Report.Name : AJob.Settings.Title));
    // Each page becomes its own table, so the "table + table" rule starts every page after the
    // first on a new printed page.
    head += QStringLiteral("<style>\ntable { border-collapse: collapse;%1%2 }\n"
                           "td { padding: 0; vertical-align: top; overflow: hidden; }\n"
                           "table + table { page-break-before: always; }\n")
                .arg(fixedWidth ? QStringLiteral(" table-layout: fixed;") : QString(),
                    centered ? QStringLiteral(" margin-left: auto; margin-right: auto;") : QString());
    // One CSS class per report style index, named s0, s1 and so on; cells pick theirs from
    // Item->Style.
    for (size_t i = 0; i < AJob.Report.Styles.size(); ++i) {
        const TReportStyle& style = AJob.Report.Styles[i];
        QString rule = QStringLiteral(".s%1 { font-family: '").arg(i) + XmlEscaped(style.Font.Family)
            + QStringLiteral("'; font-size: %1pt;").arg(style.Font.PointSize);
        if (style.Font.Bold)
            rule += QStringLiteral(" font-weight: bold;");
        if (style.Font.Italic)
            rule += QStringLiteral(" font-style: italic;");
        if (style.Font.Underline)
            rule += QStringLiteral(" text-decoration: underline;");
        rule += QStringLiteral(" color: %1; text-align: %2; vertical-align: %3;")
                    .arg(ColorName(style.TextColor), HorizontalName(style.Alignment, "left", "center", "right"),
                        VerticalName(style.Alignment, "top", "middle", "bottom"));
        // A background is written only when asked and the style's fill is a valid colour.
        if (background && style.Fill.isValid())
            rule += QStringLiteral(" background-color: %1;").arg(ColorName(style.Fill));
        head += rule + QStringLiteral(" }\n");
    }
    head += QStringLiteral("</style>\n</head>\n<body>\n");

    TReportExportFiles files;
    TAtomicFile& file = files.Add(AJob.FileName);
    Write(file, head.toUtf8());
    const int columns = table.ColumnCount();
    QString colgroup;
    if (fixedWidth) {
        qreal total = 0;
        for (qreal width : table.ColumnWidths())
            total += width;
        // The table width is the sum of the column widths in pixels, so with fixed layout the
        // columns keep their millimetre proportions.
        colgroup = QStringLiteral("<table style=\"width: %1px\">\n<colgroup>").arg(qRound(total * PixelsPerMillimetre));
        for (qreal width : table.ColumnWidths())
            colgroup += QStringLiteral("<col style=\"width: %1px\">").arg(qRound(width * PixelsPerMillimetre));
        colgroup += QStringLiteral("</colgroup>\n");
    } else {
        colgroup = QStringLiteral("<table>\n");
    }
    // The opening markup in colgroup is repeated for each page's table, and progress is reported
    // once per page.
    for (const auto& [firstRow, endRow] : PageRows(table)) {
        Step(AJob, firstRow, table.RowCount());
        QString html = colgroup;
        // Places taken by a cell spanning from an earlier row of this page.
        std::vector<int> coveredUntil(size_t(columns), firstRow);
        for (int row = firstRow; row < endRow; ++row) {
            html += QStringLiteral("<tr style=\"height: %1px\">")
                        .arg(qRound(table.Rows()[size_t(row)].Height * PixelsPerMillimetre));
            const auto cells = table.RowCells(row);
            size_t next = 0;
            // Cells come left to right, so one index walks them beside the column counter, and a
            // cell's colspan skips the columns it covers.
            for (int column = 0; column < columns;) {
                if (next < cells.size() && cells[next]->Column == column) {
                    const TReportExportCell& cell = *cells[next++];
                    html += QStringLiteral("<td class=\"s%1\"").arg(cell.Item->Style);
                    if (cell.ColumnSpan > 1)
                        html += QStringLiteral(" colspan=\"%1\"").arg(cell.ColumnSpan);
                    if (cell.RowSpan > 1)
                        html += QStringLiteral(" rowspan=\"%1\"").arg(cell.RowSpan);
                    html += QLatin1Char('>');
                    if (cell.Item->Kind == TReportObjectKind::Picture) {
                        // Pictures are embedded as base64 PNG data, kept within the item's box in
                        // pixels; when the conversion yields nothing, the cell stays empty.
                        const QByteArray png = PictureAsPng(cell.Item->Picture);
                        if (!png.isEmpty())
                            html += QStringLiteral("<img src=\"data:image/png;base64,%1\" style=\"max-width: %2px; "
                                                   "max-height: %3px\" alt=\"\">")
                                        .arg(QString::fromLatin1(png.toBase64()))
                                        .arg(qRound(cell.Item->Rect.width() * PixelsPerMillimetre))
                                        .arg(qRound(cell.Item->Rect.height() * PixelsPerMillimetre));
                    } else {
                        html += XmlEscaped(cell.Text);
                    }
                    html += QStringLiteral("</td>");
                    for (int c = column; c < column + cell.ColumnSpan; ++c)
                        coveredUntil[size_t(c)] = row + cell.RowSpan;
                    column += cell.ColumnSpan;
                } else {
                    // A place under a rowspan from an earlier row already has its cell, and an
                    // extra empty td there would push the rest of the row right.
                    if (coveredUntil[size_t(column)] <= row)
                        html += QStringLiteral("<td></td>");
                    ++column;
                }
            }
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</table>\n");
        Write(file, html.toUtf8());
    }
    Write(file, "</body>\n</html>\n");
    CheckStopped(AJob);
    files.Commit();
}

void WriteReportXml(const TReportExportJob& AJob)
{
    // Backgrounds and page breaks default to on, and empty columns are always kept.
    const bool background = AJob.Option("Background", true);
    const bool pageBreaks = AJob.Option("PageBreaks", true);
    TReportExportTableOptions options;
    options.EmptyRows = AJob.Option("EmptyLines", true);
    const TReportExportTable table(AJob.Report, AJob.Pages, options);

    QString xml
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
                         "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                         "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                         "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
                         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n");
    xml += QStringLiteral("<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">"
                          "<Title>%1</Title><Author>%2</Author></DocumentProperties>\n")
               .arg(XmlEscaped(AJob.Settings.Title), XmlEscaped(AJob.Settings.Creator));
    xml += QStringLiteral("<Styles>\n");
    for (size_t i = 0; i < AJob.Report.Styles.size(); ++i) {
        const TReportStyle& style = AJob.Report.Styles[i];
        // Each report style becomes a style with ID sN, the same IDs the cells use, and text wraps
        // inside cells.
        xml += QStringLiteral(
            "<Style ss:ID=\"s%1\"><Alignment ss:Horizontal=\"%2\" ss:Vertical=\"%3\" ss:WrapText=\"1\"/>")
                   .arg(QString::number(i), HorizontalName(style.Alignment, "Left", "Center", "Right"),
                       VerticalName(style.Alignment, "Top", "Center", "Bottom"));
        xml += QStringLiteral("<Font ss:FontName=\"") + XmlEscaped(style.Font.Family)
            + QStringLiteral("\" ss:Size=\"%1\" ss:Color=\"%2\"")
                  .arg(QString::number(style.Font.PointSize), ColorName(style.TextColor));
        if (style.Font.Bold)
            xml += QStringLiteral(" ss:Bold=\"1\"");
        if (style.Font.Italic)
            xml += QStringLiteral(" ss:Italic=\"1\"");
        if (style.Font.Underline)
            xml += QStringLiteral(" ss:Underline=\"Single\"");
        xml += QStringLiteral("/>");
        if (background && style.Fill.isValid())
            xml += QStringLiteral("<Interior ss:Color=\"%1\" ss:Pattern=\"Solid\"/>").arg(ColorName(style.Fill));
        xml += QStringLiteral("</Style>\n");
    }
    xml += QStringLiteral("</Styles>\n<Worksheet ss:Name=\"%1\">\n<Table>\n").arg(XmlEscaped(SheetName(AJob)));
    // Column widths are written in points with two decimals.
    for (qreal width : table.ColumnWidths())
        xml += QStringLiteral("<Column ss:Width=\"%1\"/>\n").arg(Number(width * PointsPerMillimetre));

    TReportExportFiles files;
    TAtomicFile& file = files.Add(AJob.FileName);
    Write(file, xml.toUtf8());
    for (int row = 0; row < table.RowCount(); ++row) {
        if (row % 256 == 0)
            Step(AJob, row, table.RowCount());
        QString line = QStringLiteral("<Row ss:Height=\"%1\">")
                           .arg(Number(table.Rows()[size_t(row)].Height * PointsPerMillimetre));
        for (const TReportExportCell* cell : table.RowCells(row)) {
            // ss:Index is 1-based, so a cell's column + 1 puts it in place and columns without a
            // start need no placeholder cells. The merge counts add to the first cell, so a span
            // of 3 writes 2.
            line += QStringLiteral("<Cell ss:Index=\"%1\" ss:StyleID=\"s%2\"")
                        .arg(cell->Column + 1)
                        .arg(cell->Item->Style);
            if (cell->ColumnSpan > 1)
                line += QStringLiteral(" ss:MergeAcross=\"%1\"").arg(cell->ColumnSpan - 1);
            if (cell->RowSpan > 1)
                line += QStringLiteral(" ss:MergeDown=\"%1\"").arg(cell->RowSpan - 1);
            // Every cell is written as a string.
            line += QStringLiteral("><Data ss:Type=\"String\">%1</Data></Cell>").arg(XmlEscaped(cell->Text));
        }
        line += QStringLiteral("</Row>\n");
        Write(file, line.toUtf8());
    }
    QString tail = QStringLiteral("</Table>\n<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">");
    if (pageBreaks) {
        QString breaks;
        // A break is recorded where a row's page differs from the row above. The number written is
        // that row's 0-based index, which is also the 1-based number of the last row before it:
        // pages {0, 0, 1} give 2.
        for (int row = 1; row < table.RowCount(); ++row)
            if (table.Rows()[size_t(row)].Page != table.Rows()[size_t(row) - 1].Page)
                breaks += QStringLiteral("<RowBreak><Row>%1</Row></RowBreak>").arg(row);
        // The PageBreaks element is left out when no row starts a new page.
        if (!breaks.isEmpty())
            tail += QStringLiteral("<PageBreaks><RowBreaks>%1</RowBreaks></PageBreaks>").arg(breaks);
    }
    tail += QStringLiteral("</WorksheetOptions>\n</Worksheet>\n</Workbook>\n");
    Write(file, tail.toUtf8());
    CheckStopped(AJob);
    files.Commit();
}

void WriteReportDbf(const TReportExportJob& AJob)
{
    TReportExportTableOptions options;
    // Empty rows and columns are dropped, so every record and field holds some text.
    options.EmptyRows = false;
    options.EmptyColumns = false;
    const TReportExportTable table(AJob.Report, AJob.Pages, options);
    constexpr int MaxFields = 255;
    // A character field's width is stored in one byte; 255 fields of 254 bytes plus the deletion
    // mark give 64771, which still fits the two-byte record length.
    constexpr int MaxWidth = 254;
    if (table.ColumnCount() == 0)
        throw TReportExportFailure { QStringLiteral("The report has no texts to write into '%1'.").arg(AJob.FileName) };
    if (table.ColumnCount() > MaxFields)
        throw TReportExportFailure { QStringLiteral("The report has %1 columns; a dBase file holds at most %2.")
                                         .arg(table.ColumnCount())
                                         .arg(MaxFields) };

    // Texts as bytes, cut at a character boundary where they do not fit into a field.
    std::vector<std::vector<QByteArray>> values(
        size_t(table.RowCount()), std::vector<QByteArray>(size_t(table.ColumnCount())));
    // Fields start one byte wide, and each grows to its longest bytes.
    std::vector<int> widths(size_t(table.ColumnCount()), 1);
    for (const TReportExportCell& cell : table.Cells()) {
        QString text = cell.Text;
        QByteArray bytes = text.toUtf8();
        // Characters are chopped from the end until the UTF-8 fits, and a trailing low surrogate
        // goes with its high surrogate, so no lone half of a pair is left.
        while (bytes.size() > MaxWidth) {
            text.chop(text.size() > 1 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1);
            bytes = text.toUtf8();
        }
        widths[size_t(cell.Column)] = qMax(widths[size_t(cell.Column)], int(bytes.size()));
        values[size_t(cell.Row)][size_t(cell.Column)] = bytes;
    }
    int recordLength = 1; // the deletion mark
    for (int width : widths)
        recordLength += width;
    // The 32-byte file header, one 32-byte descriptor per field and the 0x0D terminator: 3 columns
    // give 32 + 96 + 1 = 129.
    const int headerLength = 32 + 32 * table.ColumnCount() + 1;

    // Writes the lowest ABytes bytes of the value, lowest first.
    auto little = [](QByteArray& AData, quint32 AValue, int ABytes) {
        for (int i = 0; i < ABytes; ++i)
            AData.append(char((AValue >> (8 * i)) & 0xFF));
    };
    QByteArray header;
    const QDate today = QDate::currentDate();
    header.append(char(0x03)); // dBase III without memo
    // The year is counted from 1900, followed by month and day.
    header.append(char(today.year() - 1900));
    header.append(char(today.month()));
    header.append(char(today.day()));
    little(header, quint32(table.RowCount()), 4);
    little(header, quint32(headerLength), 2);
    little(header, quint32(recordLength), 2);
    // Twenty zero bytes bring the file header to 32 bytes.
    header.append(QByteArray(20, '\0'));
    for (int column = 0; column < table.ColumnCount(); ++column) {
        // Each descriptor is 32 bytes: an 11-byte zero-padded name, the type 'C', 4 zero bytes,
        // the width, 0 decimals and 14 zero bytes. The longest name, FIELD255, fits the 11 bytes.
        QByteArray name = "FIELD" + QByteArray::number(column + 1);
        name.append(QByteArray(11 - name.size(), '\0'));
        header.append(name);
        header.append('C');
        header.append(QByteArray(4, '\0'));
        header.append(char(widths[size_t(column)]));
        header.append(char(0));
        header.append(QByteArray(14, '\0'));
    }
    header.append(char(0x0D));

    TReportExportFiles files;
    TAtomicFile& file = files.Add(AJob.FileName);
    Write(file, header);
    for (int row = 0; row < table.RowCount(); ++row) {
        if (row % 256 == 0)
            Step(AJob, row, table.RowCount());
        // The leading blank marks the record as not deleted, and each value is padded with blanks
        // to its field's width.
        QByteArray record(" ");
        for (int column = 0; column < table.ColumnCount(); ++column) {
            const QByteArray& value = values[size_t(row)][size_t(column)];
            record.append(value);
            record.append(QByteArray(widths[size_t(column)] - int(value.size()), ' '));
        }
        Write(file, record);
    }
    // 0x1A closes the file after the last record.
    Write(file, QByteArray(1, char(0x1A)));
    // The texts are UTF-8, which no code page byte of the header can name: the ".cpg"
    // file beside the table says so, as dBase readers (GDAL, QGIS, LibreOffice) take it.
    const QFileInfo dbf(AJob.FileName);
    // For out/data.dbf this adds out/data.cpg to the same file set, so both are committed
    // together.
    TAtomicFile& codePage = files.Add(dbf.path() + QLatin1Char('/') + dbf.completeBaseName() + QStringLiteral(".cpg"));
    Write(codePage, "UTF-8");
    CheckStopped(AJob);
    files.Commit();
}

} // namespace ReportExportWriters
