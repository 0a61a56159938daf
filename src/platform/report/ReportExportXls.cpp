// Excel 97 workbooks (BIFF8 inside a compound document), written by hand: one sheet of
// texts with their fonts, alignment, fills, merged cells and page breaks. No library for
// the old format is packaged, and the little the report needs is small.

#include "platform/report/ReportExportWriters.h"

#include <QMap>

#include <cstring>

namespace ReportExportWriters {

namespace {

// The largest data part one record may hold; the shared string table goes on in continuation
// records beyond it.
constexpr int MaxRecordData = 8224;
// Limits of one Excel 97 sheet, checked before anything is built so that a larger table fails with
// a message instead of a broken file.
constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;
constexpr int FirstStyleXf = 16; // 15 style XFs and the default cell XF come first
// Colour indexes given to the file are 8 plus the colour's place in the palette list: the third
// colour added is index 10.
constexpr int FirstCustomColor = 8;
constexpr int FirstCustomFormat = 164; // the built-in number formats come first
// The palette record always carries all 56 entries, with white in those the report did not use.
constexpr int PaletteSize = 56;

// Little-endian, and only the low 16 bits are kept: 0x1234 becomes the bytes 0x34, 0x12.
void Put16(QByteArray& AData, quint32 AValue)
{
    AData.append(char(AValue & 0xFF));
    AData.append(char((AValue >> 8) & 0xFF));
}

void Put32(QByteArray& AData, quint32 AValue)
{
    Put16(AData, AValue & 0xFFFF);
    Put16(AData, AValue >> 16);
}

// Overwrites four bytes that already exist, little-endian; used to fill in an offset once the data
// after it is known, so AOffset + 3 must lie inside AData.
void Set32(QByteArray& AData, int AOffset, quint32 AValue)
{
    for (int i = 0; i < 4; ++i)
        AData[AOffset + i] = char((AValue >> (8 * i)) & 0xFF);
}

// One 16-bit unit per QChar, with no terminator: a character outside the basic plane goes out as
// its two surrogate units.
void PutUtf16(QByteArray& AData, const QString& AText)
{
    for (QChar c : AText)
        Put16(AData, c.unicode());
}

// Each record is a 2-byte id, a 2-byte length and the data; the length field holds only 16 bits,
// so callers keep AData within MaxRecordData.
void Record(QByteArray& AStream, quint16 AId, const QByteArray& AData)
{
    Put16(AStream, AId);
    Put16(AStream, quint32(AData.size()));
    AStream.append(AData);
}

// A short text with an 8-bit length, always as UTF-16.
QByteArray ShortString(const QString& AText)
{
    // The length byte limits the text to 255 UTF-16 units: a 300-unit name keeps its first 255.
    const QString text = AText.left(255);
    QByteArray data;
    data.append(char(text.size()));
    data.append(char(0x01));
    PutUtf16(data, text);
    return data;
}

// AKind says which part starts here: 0x0005 is passed for the workbook globals and 0x0010 for the
// sheet.
QByteArray Bof(quint16 AKind)
{
    QByteArray data;
    Put16(data, 0x0600);
    Put16(data, AKind);
    Put16(data, 0x0DBB);
    Put16(data, 0x07CC);
    Put32(data, 0);
    Put32(data, 0x00000006);
    return data;
}

// The shared string table, split into CONTINUE records where it grows past a record's
// limit; a string cut in two repeats its flags byte at the start of the continuation.
QByteArray SharedStrings(const QStringList& AStrings, int ATotal)
{
    QByteArray stream;
    QByteArray current;
    bool first = true;
    auto flush = [&]() {
        // Only the first record carries the string table's own id; every later one is a
        // continuation.
        Record(stream, first ? 0x00FC : 0x003C, current);
        current.clear();
        first = false;
    };
    // The first count is every label cell, repeats included; the second is the number of distinct
    // strings that follow.
    Put32(current, quint32(ATotal));
    Put32(current, quint32(AStrings.size()));
    for (const QString& text : AStrings) {
        // Five bytes are the 2-byte length, the flags byte and one UTF-16 character, so a string's
        // header never ends a record without a character after it.
        if (current.size() + 5 > MaxRecordData)
            flush();
        Put16(current, quint32(text.size()));
        current.append(char(0x01));
        int done = 0;
        while (done < text.size()) {
            // Room is counted in characters. Trace: a 10000-character string whose header leaves
            // the record at 103 bytes gets 4060 characters (8223 bytes), then 4111 in a
            // continuation, then the last 1829 in another.
            int room = (MaxRecordData - current.size()) / 2;
            if (room == 0) {
                flush();
                current.append(char(0x01));
                // The continuation starts with the repeated flags byte, leaving 8223 bytes, that
                // is 4111 characters.
                room = (MaxRecordData - 1) / 2;
            }
            const int count = qMin(room, int(text.size()) - done);
            PutUtf16(current, text.mid(done, count));
            done += count;
        }
    }
    // The last flush always runs, so even with no labels a string table record holding the two
    // counts is written.
    flush();
    return stream;
}

// Excel's column width unit is a 256th of a digit of its standard font, about 7 pixels.
quint32 ColumnWidthUnits(qreal AMillimetres)
{
    // The millimetres go to pixels at 96 dpi, then to digits of 7 pixels: 25.4 mm is 96 pixels,
    // 13.7 digits, 3510 units. Widths are held between one digit and 65535.
    return quint32(qBound(256.0, AMillimetres * 96 / 25.4 / 7 * 256, 65535.0));
}

// The workbook stream packed into a version 3 compound document with 512-byte sectors.
// The stream is padded to 4096 bytes so that it never belongs in the mini stream.
QByteArray CompoundDocument(QByteArray AWorkbook, QString* AError)
{
    constexpr int SectorSize = 512;
    constexpr quint32 EndOfChain = 0xFFFFFFFE, FreeSector = 0xFFFFFFFF, FatSector = 0xFFFFFFFD;
    if (AWorkbook.size() < 4096)
        AWorkbook.append(QByteArray(4096 - AWorkbook.size(), '\0'));
    // The size is taken before the rounding to whole sectors, so the directory gives the workbook
    // length (4096 at least), not the sector multiple.
    const quint32 streamSize = quint32(AWorkbook.size());
    if (AWorkbook.size() % SectorSize)
        AWorkbook.append(QByteArray(SectorSize - AWorkbook.size() % SectorSize, '\0'));
    // A 10000-byte workbook is padded to 10240 bytes, 20 sectors.
    const int streamSectors = int(AWorkbook.size() / SectorSize);
    int fatSectors = 1;
    // The FAT needs one 4-byte entry per sector: the stream's, the one directory sector and the
    // FAT's own, 128 per FAT sector; 20 stream sectors need 22 entries, so one FAT sector.
    while ((streamSectors + 1 + fatSectors) > fatSectors * (SectorSize / 4))
        ++fatSectors;
    // The header has room for 109 FAT sector numbers and no further FAT list is written, so at
    // most 109 × 128 = 13952 sectors fit.
    if (fatSectors > 109) {
        *AError = QStringLiteral("The report is too large for an Excel 97 file.");
        return QByteArray();
    }
    // Sector numbers count from just after the 512-byte header: the stream takes sectors 0 to n-1,
    // the directory sector n, the FAT from n+1.
    const int directorySector = streamSectors;
    const int firstFatSector = streamSectors + 1;

    // The header comes to exactly one 512-byte sector: 76 bytes of fields and 109 four-byte FAT
    // slots.
    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    Put16(header, 0x003E);
    Put16(header, 0x0003);
    Put16(header, 0xFFFE);
    Put16(header, 9); // 512-byte sectors
    Put16(header, 6); // 64-byte mini sectors
    header.append(QByteArray(6, '\0'));
    Put32(header, 0); // directory sectors: not counted in version 3
    Put32(header, quint32(fatSectors));
    Put32(header, quint32(directorySector));
    Put32(header, 0);
    Put32(header, 4096);
    Put32(header, EndOfChain); // no mini FAT
    Put32(header, 0);
    Put32(header, EndOfChain); // no further FAT list
    Put32(header, 0);
    for (int i = 0; i < 109; ++i)
        Put32(header, i < fatSectors ? quint32(firstFatSector + i) : FreeSector);

    // Each entry is 128 bytes: the name padded to 64 bytes, its byte length with the terminator
    // ("Workbook" gives 18), type, colour, two sibling links set to none, the child link, zeros,
    // then start sector and size.
    auto entry = [](const QString& AName, int AType, quint32 AChild, quint32 AStart, quint32 ASize) {
        QByteArray data;
        PutUtf16(data, AName);
        data.append(QByteArray(64 - data.size(), '\0'));
        Put16(data, quint32((AName.size() + 1) * 2));
        data.append(char(AType));
        data.append(char(1)); // black
        Put32(data, 0xFFFFFFFF);
        Put32(data, 0xFFFFFFFF);
        Put32(data, AChild);
        data.append(QByteArray(16 + 4 + 8 + 8, '\0'));
        Put32(data, AStart);
        Put32(data, ASize);
        Put32(data, 0);
        return data;
    };
    // The root entry has no data of its own and names entry 1, the Workbook stream starting at
    // sector 0, as its only child.
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    directory += entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, streamSize);
    // The directory fills its sector with two unused 128-byte entries whose sibling and child
    // links, at the same offsets 68, 72 and 76 as in entry, read as none.
    while (directory.size() < SectorSize) {
        QByteArray empty(128, '\0');
        Set32(empty, 68, 0xFFFFFFFF);
        Set32(empty, 72, 0xFFFFFFFF);
        Set32(empty, 76, 0xFFFFFFFF);
        directory += empty;
    }

    QByteArray fat;
    // Each stream sector points to the next; the last ends the chain.
    for (int i = 0; i < streamSectors; ++i)
        Put32(fat, i + 1 < streamSectors ? quint32(i + 1) : EndOfChain);
    Put32(fat, EndOfChain); // the directory
    for (int i = 0; i < fatSectors; ++i)
        Put32(fat, FatSector);
    while (fat.size() < fatSectors * SectorSize)
        Put32(fat, FreeSector);

    // The parts go out in the sector order laid down above: header, stream, directory, FAT.
    return header + AWorkbook + directory + fat;
}

} // namespace

void WriteReportXls(const TReportExportJob& AJob)
{
    const bool background = AJob.Option("Background", true);
    const bool pageBreaks = AJob.Option("PageBreaks", true);
    TReportExportTableOptions options;
    options.EmptyRows = AJob.Option("EmptyLines", true);
    // The table places the report's items in rows and columns; its cells, rows and widths drive
    // every record of the sheet below.
    const TReportExportTable table(AJob.Report, AJob.Pages, options);
    if (table.RowCount() > MaxRows)
        throw TReportExportFailure { QStringLiteral("The report makes %1 rows; an Excel 97 sheet holds at most %2.")
                                         .arg(table.RowCount())
                                         .arg(MaxRows) };
    if (table.ColumnCount() > MaxColumns)
        throw TReportExportFailure { QStringLiteral("The report makes %1 columns; an Excel 97 sheet holds at most %2.")
                                         .arg(table.ColumnCount())
                                         .arg(MaxColumns) };
    const std::vector<TReportStyle>& styles = AJob.Report.Styles;

    // Colours go into a palette of our own; beyond its size the nearest one is taken.
    QList<QRgb> palette;
    // A colour already in the palette reuses its index; a new one is added while fewer than 56 are
    // held; after that the nearest one by the sum of channel differences is taken, so (250,5,0)
    // maps to (255,0,0) at distance 10.
    auto colorIndex = [&](const QColor& AColor) {
        // The alpha is masked off so that colours differing only in transparency share one entry.
        const QRgb rgb = AColor.rgb() & 0xFFFFFF;
        int found = int(palette.indexOf(rgb));
        if (found < 0 && palette.size() < PaletteSize) {
            palette.append(rgb);
            found = int(palette.size()) - 1;
        }
        if (found < 0) {
            int best = 0, bestDistance = INT_MAX;
            for (int i = 0; i < palette.size(); ++i) {
                const int distance = qAbs(qRed(palette[i]) - qRed(rgb)) + qAbs(qGreen(palette[i]) - qGreen(rgb))
                    + qAbs(qBlue(palette[i]) - qBlue(rgb));
                if (distance < bestDistance) {
                    best = i;
                    bestDistance = distance;
                }
            }
            found = best;
        }
        return quint32(FirstCustomColor + found);
    };

    QByteArray globals;
    // The globals come first in the stream: start, code page, window, fonts, formats, palette,
    // cell formats, style, sheet entry, shared strings, end.
    Record(globals, 0x0809, Bof(0x0005));
    {
        QByteArray data;
        Put16(data, 1200); // UTF-16
        Record(globals, 0x0042, data);
    }
    {
        QByteArray data;
        for (quint32 value : { 0u, 0u, 0x4000u, 0x2000u, 0x0038u, 0u, 0u, 1u, 0x0258u })
            Put16(data, value);
        Record(globals, 0x003D, data);
    }
    auto font = [&](const TReportFont& AFont, quint32 AColor) {
        QByteArray data;
        // Sizes are in twentieths of a point: 10 points gives 200; the bounds keep them between 1
        // and 400 points.
        Put16(data, quint32(qBound(20.0, AFont.PointSize * 20, 8000.0)));
        // Bit 0 is bold for older readers; the weight is what counts in this version.
        Put16(data, (AFont.Bold ? 0x0001 : 0) | (AFont.Italic ? 0x0002 : 0));
        Put16(data, AColor);
        Put16(data, AFont.Bold ? 700 : 400);
        Put16(data, 0);
        data.append(char(AFont.Underline ? 1 : 0));
        data.append(QByteArray(3, '\0'));
        data.append(ShortString(AFont.Family));
        Record(globals, 0x0031, data);
    };
    const TReportFont defaultFont;
    // The four default fonts take indexes 0 to 3, which the sixteen leading cell formats name
    // through font 0.
    for (int i = 0; i < 4; ++i)
        font(defaultFont, 0x7FFF);
    // XF data first, as the fonts' colours fill the palette that is written before them.
    QByteArray xfs;
    auto xf = [&](quint32 AFont, quint32 AFlags, quint8 AAlign, quint8 AUsed, quint32 APattern, quint32 AColors,
                  quint32 AFormat = 0) {
        QByteArray data;
        Put16(data, AFont);
        Put16(data, AFormat);
        Put16(data, AFlags);
        data.append(char(AAlign));
        data.append(char(0));
        data.append(char(0));
        data.append(char(AUsed));
        Put32(data, 0);
        Put32(data, APattern << 26);
        Put16(data, AColors);
        Record(xfs, 0x00E0, data);
    };
    for (int i = 0; i < 15; ++i)
        xf(0, 0xFFF5, 0x20, 0xF4, 0, 0x20C0);
    xf(0, 0x0001, 0x20, 0, 0, 0x20C0);
    // Numbers show as the report shows them: fractions by their style's format (one
    // custom format per pattern), whole numbers as they are, through a second cell format
    // of a style with a pattern, without it.
    QMap<QString, quint32> formats;
    // Each distinct pattern gets the next number from 164 in the order the styles first use it; a
    // pattern shared by several styles gets one record.
    for (const TReportStyle& style : styles)
        if (!style.NumberFormat.isEmpty() && !formats.contains(style.NumberFormat))
            formats.insert(style.NumberFormat, quint32(FirstCustomFormat + formats.size()));
    auto styleXf = [&](size_t AStyle, bool AFormatted) {
        const TReportStyle& style = styles[AStyle];
        quint8 align = 0x08; // wrap
        // Horizontal 1 left, 2 centre, 3 right; vertical 0 top, 1 centre, 2 bottom in the upper
        // four bits. AlignRight | AlignVCenter with wrap gives 0x08 | 3 | 0x10 = 0x1B.
        align |= (style.Alignment & Qt::AlignHCenter) ? 2 : (style.Alignment & Qt::AlignRight) ? 3 : 1;
        align |= ((style.Alignment & Qt::AlignVCenter) ? 1 : (style.Alignment & Qt::AlignBottom) ? 2 : 0) << 4;
        const bool fill = background && style.Fill.isValid();
        // Font index 4 does not exist in this format: the fifth font record is number 5.
        xf(quint32(5 + AStyle), 0x0001, align, (fill ? 0x58 : 0x18) | (AFormatted ? 0x04 : 0), fill ? 1 : 0,
            fill ? (colorIndex(style.Fill) | (0x41 << 7)) : 0x20C0, AFormatted ? formats.value(style.NumberFormat) : 0);
    };
    // Fonts and cell formats are written in style order, so style i gets font 5 + i and cell
    // format 16 + i; its text colour enters the palette before its fill.
    for (size_t i = 0; i < styles.size(); ++i) {
        font(styles[i].Font, colorIndex(styles[i].TextColor));
        styleXf(i, !styles[i].NumberFormat.isEmpty());
    }
    // Only styles with a pattern need the second format: the format records are few.
    std::vector<quint32> wholeXf(styles.size());
    // With three styles where only style 1 has a pattern, the first formats are 16, 17 and 18, the
    // second one for style 1 is 19, and wholeXf is {16, 19, 18}.
    quint32 nextXf = quint32(FirstStyleXf + styles.size());
    for (size_t i = 0; i < styles.size(); ++i) {
        wholeXf[i] = quint32(FirstStyleXf + i);
        if (!styles[i].NumberFormat.isEmpty()) {
            styleXf(i, false);
            wholeXf[i] = nextXf++;
        }
    }
    // The map goes in pattern order; each record carries the number given to it above, not its
    // place in this loop.
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        QByteArray data;
        Put16(data, it.value());
        Put16(data, quint32(it.key().size()));
        data.append(char(0x01));
        PutUtf16(data, it.key());
        Record(globals, 0x041E, data);
    }
    // Every style's text colour passes through colorIndex, so the palette is empty only when the
    // report has no styles.
    if (!palette.isEmpty()) {
        QByteArray data;
        Put16(data, PaletteSize);
        for (int i = 0; i < PaletteSize; ++i) {
            const QRgb rgb = i < palette.size() ? palette[i] : 0xFFFFFF;
            data.append(char(qRed(rgb)));
            data.append(char(qGreen(rgb)));
            data.append(char(qBlue(rgb)));
            data.append(char(0));
        }
        Record(globals, 0x0092, data);
    }
    globals += xfs;
    {
        QByteArray data;
        Put16(data, 0x8000);
        data.append(char(0));
        data.append(char(0xFF));
        Record(globals, 0x0293, data);
    }
    // The 4 skips the record's id and length; the sheet record's first four data bytes hold the
    // offset of the sheet's start, written as 0 and filled in once the globals are complete.
    const int sheetOffsetAt = globals.size() + 4;
    {
        QByteArray data;
        Put32(data, 0);
        data.append(char(0));
        data.append(char(0));
        data.append(ShortString(SheetName(AJob)));
        Record(globals, 0x0085, data);
    }
    QStringList strings;
    QMap<QString, int> stringIndex;
    std::vector<int> cellString;
    cellString.reserve(table.Cells().size());
    int labels = 0;
    // Number cells get -1 and no string. Labels are cut to 32767 characters and equal texts share
    // one entry: "A", "B", "A" give strings A, B, indexes 0, 1, 0 and a label count of 3.
    for (const TReportExportCell& cell : table.Cells()) {
        if (IsNumberCell(cell)) {
            cellString.push_back(-1);
            continue;
        }
        ++labels;
        const QString text = cell.Text.left(32767);
        auto it = stringIndex.find(text);
        if (it == stringIndex.end()) {
            it = stringIndex.insert(text, int(strings.size()));
            strings << text;
        }
        cellString.push_back(*it);
    }
    globals += SharedStrings(strings, labels);
    Record(globals, 0x000A, QByteArray());
    // A stop is seen before the sheet is built, not only at the end.
    CheckStopped(AJob);

    QByteArray sheet;
    Record(sheet, 0x0809, Bof(0x0010));
    // Records in the order the format lays down: page setup, columns, dimensions, rows
    // and cells, window, merged cells.
    if (pageBreaks) {
        QByteArray breaks;
        int count = 0;
        // A break goes before each row whose page differs from the row above, never before row 0,
        // across columns 0 to 255; page changes after the 1026th get no break.
        for (int row = 1; row < table.RowCount() && count < 1026; ++row)
            if (table.Rows()[size_t(row)].Page != table.Rows()[size_t(row) - 1].Page) {
                Put16(breaks, quint32(row));
                Put16(breaks, 0);
                Put16(breaks, 255);
                ++count;
            }
        if (count > 0) {
            QByteArray data;
            Put16(data, quint32(count));
            Record(sheet, 0x001B, data + breaks);
        }
    }
    for (int column = 0; column < table.ColumnCount(); ++column) {
        QByteArray data;
        Put16(data, quint32(column));
        Put16(data, quint32(column));
        Put16(data, ColumnWidthUnits(table.ColumnWidths()[size_t(column)]));
        // 15 is the default cell format, the sixteenth written above.
        Put16(data, 15);
        Put16(data, 0);
        Put16(data, 0);
        Record(sheet, 0x007D, data);
    }
    {
        QByteArray data;
        Put32(data, 0);
        // The last row and column are given one past the end, as the counts themselves.
        Put32(data, quint32(table.RowCount()));
        Put16(data, 0);
        Put16(data, quint32(table.ColumnCount()));
        Put16(data, 0);
        Record(sheet, 0x0200, data);
    }
    for (int row = 0; row < table.RowCount(); ++row) {
        QByteArray data;
        Put16(data, quint32(row));
        Put16(data, 0);
        Put16(data, quint32(table.ColumnCount()));
        // Millimetres to points to twentieths: a 5 mm row is 14.17 points, 283; the bounds keep it
        // between 1 and 8192.
        Put16(data, quint32(qBound(1.0, table.Rows()[size_t(row)].Height * 72 / 25.4 * 20, 8192.0)));
        Put16(data, 0);
        Put16(data, 0);
        Put16(data, 0x0140); // the height is the row's own
        Put16(data, 15);
        Record(sheet, 0x0208, data);
    }
    QByteArray merges;
    int mergeCount = 0;
    auto flushMerges = [&]() {
        if (mergeCount == 0)
            return;
        QByteArray data;
        Put16(data, quint32(mergeCount));
        Record(sheet, 0x00E5, data + merges);
        merges.clear();
        mergeCount = 0;
    };
    // Progress is told, and a stop checked, every 1024 cells, the first time at cell 0.
    for (size_t i = 0; i < table.Cells().size(); ++i) {
        if (i % 1024 == 0)
            Step(AJob, int(i), int(table.Cells().size()));
        const TReportExportCell& cell = table.Cells()[i];
        QByteArray data;
        Put16(data, quint32(cell.Row));
        Put16(data, quint32(cell.Column));
        if (cellString[i] < 0) {
            const bool whole = cell.Item->NumberKind == TReportNumberKind::Whole;
            // Whole numbers use the style's second format, which has no pattern; fractions use its
            // first.
            Put16(data, whole ? wholeXf[size_t(cell.Item->Style)] : quint32(FirstStyleXf + cell.Item->Style));
            const double value = cell.Item->Number;
            quint64 bits = 0;
            // memcpy takes the double's bits without conversion; they go out low word first.
            std::memcpy(&bits, &value, sizeof bits);
            Put32(data, quint32(bits & 0xFFFFFFFF));
            Put32(data, quint32(bits >> 32));
            Record(sheet, 0x0203, data);
            continue;
        }
        // Labels always use the style's first format and point into the shared strings by index.
        Put16(data, quint32(FirstStyleXf + cell.Item->Style));
        Put32(data, quint32(cellString[i]));
        Record(sheet, 0x00FD, data);
    }
    {
        QByteArray data;
        for (quint32 value : { 0x06B6u, 0u, 0u, 64u, 0u, 0u, 0u })
            Put16(data, value);
        Put32(data, 0);
        Record(sheet, 0x023E, data);
    }
    // Ranges are first row, last row, first column, last column; every 1026 of them go into a
    // record of their own.
    for (const TReportExportCell& cell : table.Cells())
        if (cell.RowSpan > 1 || cell.ColumnSpan > 1) {
            Put16(merges, quint32(cell.Row));
            Put16(merges, quint32(cell.Row + cell.RowSpan - 1));
            Put16(merges, quint32(cell.Column));
            Put16(merges, quint32(cell.Column + cell.ColumnSpan - 1));
            if (++mergeCount == 1026)
                flushMerges();
        }
    flushMerges();
    Record(sheet, 0x000A, QByteArray());

    // The sheet follows the globals directly, so their size is the offset of the sheet's start in
    // the stream.
    Set32(globals, sheetOffsetAt, quint32(globals.size()));
    QString error;
    const QByteArray document = CompoundDocument(globals + sheet, &error);
    if (!error.isEmpty())
        throw TReportExportFailure { error };
    // A stop during the packing is seen here, before any file is opened.
    CheckStopped(AJob);
    TReportExportFiles files;
    TAtomicFile& file = files.Add(AJob.FileName);
    Write(file, document);
    // Commit puts the finished file in place; a throw before it leaves the existing file as it
    // was.
    files.Commit();
}

} // namespace ReportExportWriters
