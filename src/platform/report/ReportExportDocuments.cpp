// Page-like documents (RTF, ODT) keep every item where the page has it; the spreadsheet
// (ODS) takes the rows and columns of the table mapper.

#include "platform/report/ReportExportWriters.h"

#include <QDateTime>
#include <QLocale>
#include <QMap>

#include <list>
#include <zip.h>

namespace ReportExportWriters {

namespace {

// Twips are 1/20 point, so 1440 per inch; an inch is 25.4 mm, which gives about 56.69 twips per
// millimetre.
constexpr qreal TwipsPerMillimetre = 1440 / 25.4;

// Millimetres to whole twips, rounded to the nearest. For example, 210 mm gives 210 × 56.693 =
// 11905.51, which rounds to 11906.
int Twips(qreal AMillimetres)
{
    return qRound(AMillimetres * TwipsPerMillimetre);
}

QString Mm(qreal AMillimetres)
{
    return QString::number(AMillimetres, 'f', 2) + QStringLiteral("mm");
}

QString RtfEscaped(const QString& AText)
{
    QString result;
    for (QChar c : AText) {
        const ushort code = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            result += QLatin1Char('\\') + c;
        else if (code >= 0x20 && code < 0x80)
            result += c;
        else if (code >= 0x80)
            result += QStringLiteral("\\u%1?").arg(qint16(code));
    }
    return result;
}

// Horizontal alignment as an fo:text-align value. Centre is tested before right, so a style with
// both flags centres. Left, justify or no flag at all give "start".
QString TextAlign(Qt::Alignment AAlignment)
{
    if (AAlignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (AAlignment & Qt::AlignRight)
        return QStringLiteral("end");
    return QStringLiteral("start");
}

// Vertical alignment as an ODF value. Middle wins over bottom, and anything else is "top".
QString VerticalAlign(Qt::Alignment AAlignment)
{
    if (AAlignment & Qt::AlignVCenter)
        return QStringLiteral("middle");
    if (AAlignment & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("top");
}

// One style's font as a closed style:text-properties element. The family sits in single quotes
// inside the attribute so names with spaces stay one family. Bold, italic and underline attributes
// appear only when set.
QString TextProperties(const TReportStyle& AStyle)
{
    QString result
        = QStringLiteral("<style:text-properties fo:font-family=\"'%1'\" fo:font-size=\"%2pt\" fo:color=\"%3\"")
              .arg(XmlEscaped(AStyle.Font.Family), QString::number(AStyle.Font.PointSize), ColorName(AStyle.TextColor));
    if (AStyle.Font.Bold)
        result += QStringLiteral(" fo:font-weight=\"bold\"");
    if (AStyle.Font.Italic)
        result += QStringLiteral(" fo:font-style=\"italic\"");
    if (AStyle.Font.Underline)
        result += QStringLiteral(" style:text-underline-style=\"solid\" style:text-underline-width=\"auto\""
                                 " style:text-underline-color=\"font-color\"");
    return result + QStringLiteral("/>");
}

// One side of a frame as an fo:border value. A side whose flag is missing from AStyle.Frame is
// "none". Otherwise it is the width in millimetres, "solid", and the frame colour.
QString Border(const TReportStyle& AStyle, int ASide)
{
    if (!(AStyle.Frame & ASide))
        return QStringLiteral("none");
    return QStringLiteral("%1 solid %2").arg(Mm(AStyle.FrameWidth), ColorName(AStyle.FrameColor));
}

// All four fo:border attributes with a leading space, ready to append inside an element's
// attribute list.
QString Borders(const TReportStyle& AStyle)
{
    return QStringLiteral(" fo:border-left=\"%1\" fo:border-top=\"%2\" fo:border-right=\"%3\" fo:border-bottom=\"%4\"")
        .arg(Border(AStyle, rfLeft), Border(AStyle, rfTop), Border(AStyle, rfRight), Border(AStyle, rfBottom));
}

// The root attributes shared by content.xml, styles.xml and meta.xml, so every prefix used in
// those parts is declared.
const char* const OfficeNamespaces
    = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
      "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
      "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" office:version=\"1.2\"";

// The text of meta.xml. The Creator setting fills both the initial creator and dc:creator. The
// creation date is the local time of the export in ISO form.
QString Meta(const TReportExportJob& AJob, const QString& ALanguage)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta %1><office:meta>"
                          "<meta:initial-creator>%2</meta:initial-creator><dc:creator>%2</dc:creator>"
                          "<dc:title>%3</dc:title><dc:language>%4</dc:language>"
                          "<meta:creation-date>%5</meta:creation-date></office:meta></office:document-meta>\n")
        .arg(QLatin1String(OfficeNamespaces), XmlEscaped(AJob.Settings.Creator), XmlEscaped(AJob.Settings.Title),
            XmlEscaped(ALanguage), QDateTime::currentDateTime().toString(Qt::ISODate));
}

// One part of an OpenDocument package: its path inside the zip, its bytes and its manifest media
// type.
struct TZipEntry
{
    QString Name;
    QByteArray Data;
    QString MediaType; // for the manifest; empty: not listed
};

// An OpenDocument package built in memory through libzip: the media type first and
// stored, then the manifest and the parts.
QByteArray OpenDocumentPackage(const QString& AMediaType, const std::list<TZipEntry>& AEntries)
{
    // The manifest first lists the package root "/" with the package media type, then one line for
    // each of AEntries with its own media type.
    QString manifest = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
                                      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                                      "manifest:version=\"1.2\">\n<manifest:file-entry manifest:full-path=\"/\" "
                                      "manifest:version=\"1.2\" manifest:media-type=\"%1\"/>\n")
                           .arg(AMediaType);
    for (const TZipEntry& entry : AEntries)
        manifest += QStringLiteral("<manifest:file-entry manifest:full-path=\"%1\" manifest:media-type=\"%2\"/>\n")
                        .arg(XmlEscaped(entry.Name), entry.MediaType);
    manifest += QStringLiteral("</manifest:manifest>\n");

    // The mimetype goes first and, further down, uncompressed: OpenDocument readers detect the
    // type from those bytes at the start of the zip. The manifest follows, then the caller's parts
    // in their order.
    std::list<TZipEntry> entries;
    entries.push_back({ QStringLiteral("mimetype"), AMediaType.toLatin1(), QString() });
    entries.push_back({ QStringLiteral("META-INF/manifest.xml"), manifest.toUtf8(), QString() });
    entries.insert(entries.end(), AEntries.begin(), AEntries.end());

    // One error record serves both the buffer creation and the archive open. It is finished on
    // each path before the loop starts.
    zip_error_t error;
    zip_error_init(&error);
    // An empty in-memory source that the archive will write into. No file is touched here.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        throw TReportExportFailure {
            QStringLiteral("Cannot build the document: %1.").arg(QString::fromUtf8(zip_error_strerror(&error)))
        };
    // If the open fails, the buffer still belongs to this function, so it is freed before the
    // throw.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        const QString message = QString::fromUtf8(zip_error_strerror(&error));
        zip_source_free(buffer);
        zip_error_fini(&error);
        throw TReportExportFailure { QStringLiteral("Cannot build the document: %1.").arg(message) };
    }
    zip_error_fini(&error);
    // zip_close would drop the archive's hold on the buffer. This extra reference keeps the
    // written bytes readable until the zip_source_free below.
    zip_source_keep(buffer); // read back after the archive is closed
    bool ok = true;
    for (const TZipEntry& entry : entries) {
        // With freep 0 the entry's bytes are neither copied nor freed. libzip reads them at
        // zip_close, and the local entries list lives until after that.
        zip_source_t* source = zip_source_buffer(archive, entry.Data.constData(), zip_uint64_t(entry.Data.size()), 0);
        const zip_int64_t index
            = source ? zip_file_add(archive, entry.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // A source the archive did not accept is still ours to free. The first failed part stops
        // the loop.
        if (index < 0) {
            if (source)
                zip_source_free(source);
            ok = false;
            break;
        }
        // The mimetype must be stored. PNG data is already compressed, so it is stored too.
        // Everything else is deflated.
        const bool store = entry.Name == QLatin1String("mimetype") || entry.Name.endsWith(QLatin1String(".png"));
        zip_set_file_compression(archive, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    QString message;
    // The message is read before zip_discard frees the archive. Discarding writes nothing into the
    // buffer.
    if (!ok) {
        message = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
    } else if (zip_close(archive) != 0) {
        message = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        ok = false;
    }
    QByteArray result;
    if (ok) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The buffer's size after the close is the package size. A read shorter than that counts
        // as a failure.
        if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
            result.resize(qsizetype(stat.size));
            if (zip_source_read(buffer, result.data(), stat.size) != zip_int64_t(stat.size))
                ok = false;
            zip_source_close(buffer);
        } else {
            ok = false;
        }
        if (!ok)
            message = QString::fromUtf8(zip_error_strerror(zip_source_error(buffer)));
    }
    // This drops the reference taken by zip_source_keep. It runs on success and on every failure
    // after the archive was opened.
    zip_source_free(buffer);
    if (!ok)
        throw TReportExportFailure { QStringLiteral("Cannot build the document: %1.").arg(message) };
    return result;
}

// The package is built entirely in memory before this point. After one check for a stop it is
// written in one piece, and Commit comes only after the write.
void WritePackage(const TReportExportJob& AJob, const QByteArray& APackage)
{
    CheckStopped(AJob);
    TReportExportFiles files;
    TAtomicFile& file = files.Add(AJob.FileName);
    Write(file, APackage);
    files.Commit();
}

} // namespace

// One RTF document, with every text and picture item in an absolutely placed frame at its page
// position. Rectangles and lines are left out. The page header and font and colour tables are
// written first, then each page's body is appended as soon as it is built.
void WriteReportRtf(const TReportExportJob& AJob)
{
    const std::vector<TReportStyle>& styles = AJob.Report.Styles;
    QStringList fonts;
    QList<QRgb> colors;
    // Colours are shared by RGB; QColor::rgb() drops alpha. The index is 1-based because \colortbl
    // starts with an empty automatic entry. For example, the first colour black gives 1, a new
    // colour gives 2, and black again gives 1.
    auto colorIndex = [&](const QColor& AColor) {
        const QRgb rgb = AColor.rgb();
        int index = int(colors.indexOf(rgb));
        if (index < 0) {
            colors.append(rgb);
            index = int(colors.size()) - 1;
        }
        return index + 1; // entry 0 is the automatic colour
    };
    // One character-format prefix per style, in style order, so styleCodes[item.Style] matches.
    // \fs counts half-points: 10 pt gives \fs20 and 10.5 pt gives \fs21.
    QStringList styleCodes;
    for (const TReportStyle& style : styles) {
        int fontIndex = int(fonts.indexOf(style.Font.Family));
        if (fontIndex < 0) {
            fonts << style.Font.Family;
            fontIndex = int(fonts.size()) - 1;
        }
        QString code = QStringLiteral("\\f%1\\fs%2\\cf%3")
                           .arg(fontIndex)
                           .arg(qRound(style.Font.PointSize * 2))
                           .arg(colorIndex(style.TextColor));
        if (style.Font.Bold)
            code += QStringLiteral("\\b");
        if (style.Font.Italic)
            code += QStringLiteral("\\i");
        if (style.Font.Underline)
            code += QStringLiteral("\\ul");
        styleCodes << code;
    }
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
    // The font table lists each family once, in first-use order, which is the order of the \fN
    // numbers in styleCodes. \fnil leaves the font family unspecified.
    for (int i = 0; i < fonts.size(); ++i)
        rtf += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(RtfEscaped(fonts[i]));
    rtf += QStringLiteral("}\n");
    // Frames and fills need their colours in the table before the body refers to them.
    std::vector<int> fillIndex, frameIndex;
    // Fill indexes are 0 for styles without a fill, but they are only written when the fill is
    // valid. The frame colour is always registered, even for styles with no frame sides.
    for (const TReportStyle& style : styles) {
        fillIndex.push_back(style.Fill.isValid() ? colorIndex(style.Fill) : 0);
        frameIndex.push_back(colorIndex(style.FrameColor));
    }
    // The leading ";" is entry 0, the automatic colour. That is why colorIndex counts from 1.
    rtf += QStringLiteral("{\\colortbl;");
    for (QRgb rgb : colors)
        rtf += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
    // The author field takes the Creator setting.
    rtf += QStringLiteral("}\n{\\info{\\title %1}{\\author %2}}\n")
               .arg(RtfEscaped(AJob.Settings.Title), RtfEscaped(AJob.Settings.Creator));
    // AJob.Pages must not be empty, because front() is read here. The first exported page's size
    // sets the paper for the whole document. Zero margins let \posx and \posy, measured from the
    // page edge, equal the report's own coordinates.
    const QSizeF firstSize = AJob.Report.Pages[size_t(AJob.Pages.front())].Size;
    rtf += QStringLiteral("\\paperw%1\\paperh%2\\margl0\\margr0\\margt0\\margb0%3\n")
               .arg(Twips(firstSize.width()))
               .arg(Twips(firstSize.height()))
               .arg(firstSize.width() > firstSize.height() ? QStringLiteral("\\landscape") : QString());

    // toLatin1 loses nothing because every piece is ASCII: control words, numbers and escaped
    // text.
    TReportExportFiles files;
    TAtomicFile& file = files.Add(AJob.FileName);
    Write(file, rtf.toLatin1());
    // Step hears k pages done of the total before each page is built.
    for (size_t k = 0; k < AJob.Pages.size(); ++k) {
        Step(AJob, int(k), int(AJob.Pages.size()));
        const TReportPage& page = AJob.Report.Pages[size_t(AJob.Pages[k])];
        QString body;
        // A page break before each page but the first. \pard\plain first clears the previous
        // frame's paragraph and character state.
        if (k > 0)
            body += QStringLiteral("\\pard\\plain\\page\n");
        for (const TReportItem& item : page.Items) {
            if (item.Kind != TReportObjectKind::Text && item.Kind != TReportObjectKind::Picture)
                continue;
            const TReportStyle& style = styles[size_t(item.Style)];
            // Normalized so that a rectangle stored with negative width or height still gives a
            // positive frame size.
            const QRectF rect = item.Rect.normalized();
            // A frame at a fixed place on the page, exactly as high as the item.
            body += QStringLiteral("{\\pard\\plain\\pvpg\\phpg\\posx%1\\posy%2\\absw%3\\absh-%4\\nowrap")
                        .arg(Twips(rect.left()))
                        .arg(Twips(rect.top()))
                        .arg(qMax(1, Twips(rect.width())))
                        .arg(qMax(1, Twips(rect.height())));
            // Centre is tested before right, the same order as TextAlign.
            body += (style.Alignment & Qt::AlignHCenter) ? QStringLiteral("\\qc")
                : (style.Alignment & Qt::AlignRight)     ? QStringLiteral("\\qr")
                                                         : QStringLiteral("\\ql");
            const int frame = style.Frame;
            // The border width is held to 1–75 twips. For example, 0.5 mm gives 28 twips, while 2
            // mm gives 113 and is cut to 75.
            const QString line = QStringLiteral("\\brdrs\\brdrw%1\\brdrcf%2")
                                     .arg(qBound(1, Twips(style.FrameWidth), 75))
                                     .arg(frameIndex[size_t(item.Style)]);
            if (frame & rfTop)
                body += QStringLiteral("\\brdrt") + line;
            if (frame & rfLeft)
                body += QStringLiteral("\\brdrl") + line;
            if (frame & rfBottom)
                body += QStringLiteral("\\brdrb") + line;
            if (frame & rfRight)
                body += QStringLiteral("\\brdrr") + line;
            // \cbpat shades the frame's paragraph with the fill colour's table index.
            if (style.Fill.isValid())
                body += QStringLiteral("\\cbpat%1").arg(fillIndex[size_t(item.Style)]);
            // The PNG is embedded as hex. \picwgoal and \pichgoal scale it to the item's size in
            // twips. A picture that yields no PNG leaves an empty frame.
            if (item.Kind == TReportObjectKind::Picture) {
                const QByteArray png = PictureAsPng(item.Picture);
                if (!png.isEmpty())
                    body += QStringLiteral(" {\\pict\\pngblip\\picwgoal%1\\pichgoal%2\n%3}")
                                .arg(Twips(rect.width()))
                                .arg(Twips(rect.height()))
                                .arg(QString::fromLatin1(png.toHex()));
            } else {
                // The inner group keeps the style's character formatting from reaching the next
                // frame.
                body += QStringLiteral(" {") + styleCodes[item.Style] + QLatin1Char(' ');
                // The report's own line breaks, so the text wraps where the page has it.
                for (size_t i = 0; i < item.Lines.size(); ++i)
                    body += (i > 0 ? QStringLiteral("\\line ") : QString()) + RtfEscaped(item.Lines[i].Text);
                body += QLatin1Char('}');
            }
            // \par ends the frame's paragraph and "}" closes the group opened with \pard.
            body += QStringLiteral("\\par}\n");
        }
        // Each page is written out as soon as it is built, so the body is never held whole in
        // memory.
        Write(file, body.toLatin1());
    }
    // A stop after the last page still leaves the file uncommitted, because CheckStopped comes
    // before Commit.
    Write(file, "}\n");
    CheckStopped(AJob);
    files.Commit();
}

// One OpenDocument text with every item anchored to its page at its report position, in front of
// an otherwise empty text. First the automatic styles, then one frame per item across all pages,
// then the blank paragraphs that make those pages exist. Finally the parts are zipped.
void WriteReportOdt(const TReportExportJob& AJob)
{
    const std::vector<TReportStyle>& styles = AJob.Report.Styles;
    // The paragraph style that starts a new page, used by the blank paragraphs at the end.
    QString automatic = QStringLiteral("<style:style style:name=\"Break\" style:family=\"paragraph\">"
                                       "<style:paragraph-properties fo:break-before=\"page\"/></style:style>\n");
    // Each report style gets a paragraph style P<i> and a graphic style fr<i> with the same index,
    // so item.Style names both.
    for (size_t i = 0; i < styles.size(); ++i) {
        const TReportStyle& style = styles[i];
        automatic
            += QStringLiteral("<style:style style:name=\"P%1\" style:family=\"paragraph\">"
                              "<style:paragraph-properties fo:text-align=\"%2\" fo:margin=\"0mm\"/>%3</style:style>\n")
                   .arg(i)
                   .arg(TextAlign(style.Alignment), TextProperties(style));
        // "run-through" in the foreground lets frames lie over the text without pushing it aside.
        // Positions count from the page's top-left corner, which matches the zero page margins in
        // styles.xml.
        automatic
            += QStringLiteral(
                "<style:style style:name=\"fr%1\" style:family=\"graphic\"><style:graphic-properties "
                "style:wrap=\"run-through\" style:run-through=\"foreground\" style:vertical-pos=\"from-top\" "
                "style:vertical-rel=\"page\" style:horizontal-pos=\"from-left\" style:horizontal-rel=\"page\" "
                "fo:padding=\"0mm\" draw:textarea-vertical-align=\"%2\" draw:stroke=\"solid\" "
                "svg:stroke-width=\"%3\" svg:stroke-color=\"%4\"%5%6/></style:style>\n")
                   .arg(i)
                   .arg(VerticalAlign(style.Alignment), Mm(style.FrameWidth), ColorName(style.FrameColor),
                       style.Fill.isValid()
                           ? QStringLiteral(" draw:fill=\"solid\" draw:fill-color=\"%1\" fo:background-color=\"%1\"")
                                 .arg(ColorName(style.Fill))
                           : QStringLiteral(" draw:fill=\"none\" fo:background-color=\"transparent\""),
                       Borders(style));
    }
    // Only pictures collect here. content.xml, styles.xml and meta.xml are put in front of them at
    // the end.
    std::list<TZipEntry> entries;
    QString body;
    int picture = 0;
    // z grows across all items of all pages, so an item drawn later in a page's list lies above
    // earlier ones, as on the page.
    int z = 0;
    for (size_t k = 0; k < AJob.Pages.size(); ++k) {
        Step(AJob, int(k), int(AJob.Pages.size()));
        const TReportPage& page = AJob.Report.Pages[size_t(AJob.Pages[k])];
        // The anchor page is the item's place in the exported run, not its report page number.
        // When pages 3 to 5 are exported, report page 3 anchors to page 1.
        const QString anchor = QStringLiteral("text:anchor-type=\"page\" text:anchor-page-number=\"%1\"").arg(k + 1);
        for (const TReportItem& item : page.Items) {
            const QRectF rect = item.Rect.normalized();
            // The item's rectangle in millimetres from the page corner, shared by text boxes,
            // pictures and rectangles.
            const QString place = QStringLiteral("svg:x=\"%1\" svg:y=\"%2\" svg:width=\"%3\" svg:height=\"%4\"")
                                      .arg(Mm(rect.left()), Mm(rect.top()), Mm(rect.width()), Mm(rect.height()));
            switch (item.Kind) {
            case TReportObjectKind::Text: {
                QStringList lines;
                // The report's own line breaks become text:line-break, so the text wraps where the
                // page has it.
                for (const TReportTextLine& line : item.Lines)
                    lines << XmlEscaped(line.Text);
                body += QStringLiteral("<draw:frame draw:style-name=\"fr%1\" %2 %3 draw:z-index=\"%4\"><draw:text-box>"
                                       "<text:p text:style-name=\"P%1\">%5</text:p></draw:text-box></draw:frame>\n")
                            .arg(item.Style)
                            .arg(anchor, place)
                            .arg(z++)
                            .arg(lines.join(QStringLiteral("<text:line-break/>")));
                break;
            }
            // A picture without PNG data writes nothing and uses no z value. Picture files are
            // numbered from 1 across the whole document.
            case TReportObjectKind::Picture: {
                const QByteArray png = PictureAsPng(item.Picture);
                if (png.isEmpty())
                    break;
                const QString name = QStringLiteral("Pictures/picture%1.png").arg(++picture);
                entries.push_back({ name, png, QStringLiteral("image/png") });
                body += QStringLiteral("<draw:frame draw:style-name=\"fr%1\" %2 %3 draw:z-index=\"%4\"><draw:image "
                                       "xlink:href=\"%5\" xlink:type=\"simple\" xlink:show=\"embed\" "
                                       "xlink:actuate=\"onLoad\"/></draw:frame>\n")
                            .arg(item.Style)
                            .arg(anchor, place)
                            .arg(z++)
                            .arg(name);
                break;
            }
            // A rectangle takes its stroke and fill from the same fr<i> graphic style as the text
            // frames.
            case TReportObjectKind::Rectangle:
                body += QStringLiteral("<draw:rect draw:style-name=\"fr%1\" %2 %3 draw:z-index=\"%4\"/>\n")
                            .arg(item.Style)
                            .arg(anchor, place)
                            .arg(z++);
                break;
            // A line uses the unnormalized rectangle, so its two ends keep their direction. A line
            // from lower left to upper right stays rising.
            case TReportObjectKind::Line:
                body += QStringLiteral(
                    "<draw:line draw:style-name=\"fr%1\" %2 svg:x1=\"%3\" svg:y1=\"%4\" svg:x2=\"%5\" "
                    "svg:y2=\"%6\" draw:z-index=\"%7\"/>\n")
                            .arg(item.Style)
                            .arg(anchor, Mm(item.Rect.left()), Mm(item.Rect.top()), Mm(item.Rect.right()),
                                Mm(item.Rect.bottom()))
                            .arg(z++);
                break;
            }
        }
    }
    // The frames stand on pages that the text must reach: one empty paragraph per page.
    body += QStringLiteral("<text:p/>\n");
    // The loop starts at 1, so one blank paragraph plus one breaking paragraph per further page
    // gives exactly as many pages as were exported. For example, three pages get "<text:p/>" and
    // two "Break" paragraphs.
    for (size_t k = 1; k < AJob.Pages.size(); ++k)
        body += QStringLiteral("<text:p text:style-name=\"Break\"/>\n");

    // The automatic styles and the body are both complete before content.xml is assembled.
    const QString content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content %1>\n"
                                           "<office:automatic-styles>\n%2</office:automatic-styles>\n"
                                           "<office:body><office:text>\n%3</office:text></office:body>"
                                           "</office:document-content>\n")
                                .arg(QLatin1String(OfficeNamespaces), automatic, body);
    // As with RTF, the first exported page sets one page layout for all pages, with zero margins
    // so frame positions match the report.
    const QSizeF size = AJob.Report.Pages[size_t(AJob.Pages.front())].Size;
    const QString stylesXml
        = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles %1><office:automatic-styles>"
            "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"%2\" "
            "fo:page-height=\"%3\" style:print-orientation=\"%4\" fo:margin-top=\"0mm\" "
            "fo:margin-bottom=\"0mm\" fo:margin-left=\"0mm\" fo:margin-right=\"0mm\"/></style:page-layout>"
            "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Standard\" "
            "style:page-layout-name=\"pm1\"/></office:master-styles></office:document-styles>\n")
              .arg(QLatin1String(OfficeNamespaces), Mm(size.width()), Mm(size.height()),
                  size.width() > size.height() ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    // The pushes go to the front in reverse, so the parts follow in the order content.xml,
    // styles.xml, meta.xml, then the pictures.
    entries.push_front(
        { QStringLiteral("meta.xml"), Meta(AJob, QStringLiteral("en")).toUtf8(), QStringLiteral("text/xml") });
    entries.push_front({ QStringLiteral("styles.xml"), stylesXml.toUtf8(), QStringLiteral("text/xml") });
    entries.push_front({ QStringLiteral("content.xml"), content.toUtf8(), QStringLiteral("text/xml") });
    WritePackage(AJob, OpenDocumentPackage(QStringLiteral("application/vnd.oasis.opendocument.text"), entries));
}

// One OpenDocument spreadsheet built from the table mapper's rows and columns. Cell spans become
// spanned and covered cells, page changes become row page breaks, and pictures are anchored in
// their cells. The Background option, on by default, decides whether fills are written.
// EmptyLines, also on by default, keeps empty rows.
void WriteReportOds(const TReportExportJob& AJob)
{
    const bool background = AJob.Option("Background", true);
    TReportExportTableOptions options;
    options.EmptyRows = AJob.Option("EmptyLines", true);
    options.Pictures = true;
    const TReportExportTable table(AJob.Report, AJob.Pages, options);
    const std::vector<TReportStyle>& styles = AJob.Report.Styles;

    QString automatic;
    // A style's fractions show by its pattern ("#,##0.00": two decimals, thousands
    // grouped); its whole numbers as they are, through a second cell style without it.
    for (size_t i = 0; i < styles.size(); ++i) {
        // Only styles with a number pattern get an N<i> number style.
        const QString& pattern = styles[i].NumberFormat;
        if (pattern.isEmpty())
            continue;
        // The decimals are the run of '0' or '#' right after the first '.'. "#,##0.00" gives 2,
        // "0.##%" gives 2, and "0" with no point gives 0. Grouping is on when a ',' appears
        // anywhere in the pattern.
        const qsizetype point = pattern.indexOf(QLatin1Char('.'));
        int decimals = 0;
        while (point >= 0 && point + 1 + decimals < pattern.size()
            && (pattern[point + 1 + decimals] == QLatin1Char('0') || pattern[point + 1 + decimals] == QLatin1Char('#')))
            ++decimals;
        automatic += QStringLiteral("<number:number-style style:name=\"N%1\"><number:number "
                                    "number:decimal-places=\"%2\" number:min-decimal-places=\"%2\" "
                                    "number:min-integer-digits=\"1\" number:grouping=\"%3\"/></number:number-style>\n")
                         .arg(i)
                         .arg(decimals)
                         .arg(pattern.contains(QLatin1Char(',')) ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // One column style per table column, holding the width the mapper gives that column.
    for (int i = 0; i < table.ColumnCount(); ++i)
        automatic += QStringLiteral("<style:style style:name=\"co%1\" style:family=\"table-column\">"
                                    "<style:table-column-properties style:column-width=\"%2\"/></style:style>\n")
                         .arg(i)
                         .arg(Mm(table.ColumnWidths()[size_t(i)]));
    // Each style's cell properties: vertical alignment, the fill only when Background is on,
    // borders, horizontal alignment and font.
    for (size_t i = 0; i < styles.size(); ++i) {
        const TReportStyle& style = styles[i];
        const QString properties
            = QStringLiteral("<style:table-cell-properties fo:wrap-option=\"wrap\" style:vertical-align=\"%1\"%2%3/>"
                             "<style:paragraph-properties fo:text-align=\"%4\"/>%5</style:style>\n")
                  .arg(VerticalAlign(style.Alignment),
                      background && style.Fill.isValid()
                          ? QStringLiteral(" fo:background-color=\"%1\"").arg(ColorName(style.Fill))
                          : QString(),
                      Borders(style), TextAlign(style.Alignment), TextProperties(style));
        // ce<i> links the number style when the style has a pattern.
        automatic += QStringLiteral("<style:style style:name=\"ce%1\" style:family=\"table-cell\"%2>")
                         .arg(i)
                         .arg(style.NumberFormat.isEmpty() ? QString()
                                                           : QStringLiteral(" style:data-style-name=\"N%1\"").arg(i))
            + properties;
        // ce<i>w has the same look without the number style, so whole numbers show as they are.
        if (!style.NumberFormat.isEmpty())
            automatic
                += QStringLiteral("<style:style style:name=\"ce%1w\" style:family=\"table-cell\">").arg(i) + properties;
    }
    // Rows share a style per height; the first row of each page breaks the page.
    QMap<QString, QString> rowStyles;
    // Row styles are made as they are needed and are appended to automatic while the body is being
    // built. This works because content.xml is assembled only afterwards. Heights that print the
    // same with two decimals share a style. Names go ro0, ro1, … in order of first use.
    auto rowStyle = [&](qreal AHeight, bool ABreak) {
        const QString key = Mm(AHeight) + (ABreak ? QStringLiteral("b") : QString());
        auto it = rowStyles.find(key);
        if (it == rowStyles.end()) {
            const QString name = QStringLiteral("ro%1").arg(rowStyles.size());
            automatic += QStringLiteral("<style:style style:name=\"%1\" style:family=\"table-row\">"
                                        "<style:table-row-properties style:row-height=\"%2\" "
                                        "style:use-optimal-row-height=\"false\"%3/></style:style>\n")
                             .arg(name, Mm(AHeight), ABreak ? QStringLiteral(" fo:break-before=\"page\"") : QString());
            it = rowStyles.insert(key, name);
        }
        return *it;
    };

    std::list<TZipEntry> entries;
    int picture = 0;
    // The sheet takes its name from SheetName(AJob).
    QString body = QStringLiteral("<table:table table:name=\"%1\">\n").arg(XmlEscaped(SheetName(AJob)));
    for (int i = 0; i < table.ColumnCount(); ++i)
        body += QStringLiteral("<table:table-column table:style-name=\"co%1\"/>").arg(i);
    body += QLatin1Char('\n');
    const int columns = table.ColumnCount();
    // For each column, the first row that a span from above no longer covers. For example, a cell
    // in row 2, column 1 with RowSpan 3 sets the entry to 5, so rows 3 and 4 get covered cells in
    // that column.
    std::vector<int> coveredUntil(size_t(columns), 0);
    for (int row = 0; row < table.RowCount(); ++row) {
        // Progress is reported once every 256 rows, not for each row.
        if (row % 256 == 0)
            Step(AJob, row, table.RowCount());
        // The first row of each new report page gets the breaking row style, so the sheet prints
        // page by page like the report.
        const bool pageBreak = row > 0 && table.Rows()[size_t(row)].Page != table.Rows()[size_t(row) - 1].Page;
        body += QStringLiteral("<table:table-row table:style-name=\"%1\">")
                    .arg(rowStyle(table.Rows()[size_t(row)].Height, pageBreak));
        // The walk writes a cell only when it meets the cell's column, so it relies on RowCells
        // coming in rising column order.
        const auto cells = table.RowCells(row);
        size_t next = 0;
        for (int column = 0; column < columns;) {
            if (next < cells.size() && cells[next]->Column == column) {
                const TReportExportCell& cell = *cells[next++];
                const TReportItem& item = *cell.Item;
                // A whole number in a style with a pattern uses the "w" style. With style 3 and
                // "#,##0.00", the cell gets "ce3w" and shows no decimals.
                const bool whole = item.NumberKind == TReportNumberKind::Whole;
                const QString style = QStringLiteral("ce%1").arg(item.Style)
                    + (whole && !styles[size_t(item.Style)].NumberFormat.isEmpty() ? QStringLiteral("w") : QString());
                body += QStringLiteral("<table:table-cell table:style-name=\"%1\"").arg(style);
                // Number cells carry the shortest text that reads back as the same double. Other
                // text cells are strings. Picture cells get no value type.
                if (IsNumberCell(cell))
                    body += QStringLiteral(" office:value-type=\"float\" office:value=\"%1\"")
                                .arg(QString::number(item.Number, 'g', QLocale::FloatingPointShortest));
                else if (item.Kind == TReportObjectKind::Text)
                    body += QStringLiteral(" office:value-type=\"string\"");
                // Both span attributes are written together, and only when one of the spans is
                // above 1.
                if (cell.ColumnSpan > 1 || cell.RowSpan > 1)
                    body += QStringLiteral(" table:number-columns-spanned=\"%1\" table:number-rows-spanned=\"%2\"")
                                .arg(cell.ColumnSpan)
                                .arg(cell.RowSpan);
                body += QLatin1Char('>');
                // The frame sits at the cell's top-left corner at the picture's size on the page.
                // Its z-index is 0 for the first picture, 1 for the next, and so on.
                const QByteArray png
                    = item.Kind == TReportObjectKind::Picture ? PictureAsPng(item.Picture) : QByteArray();
                if (!png.isEmpty()) {
                    // Anchored to its cell at the size it has on the page, as the text document has it.
                    const QString name = QStringLiteral("Pictures/picture%1.png").arg(++picture);
                    entries.push_back({ name, png, QStringLiteral("image/png") });
                    const QRectF rect = item.Rect.normalized();
                    body += QStringLiteral("<draw:frame draw:z-index=\"%1\" svg:x=\"0mm\" svg:y=\"0mm\" "
                                           "svg:width=\"%2\" svg:height=\"%3\"><draw:image xlink:href=\"%4\" "
                                           "xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>"
                                           "</draw:frame>")
                                .arg(picture - 1)
                                .arg(Mm(rect.width()), Mm(rect.height()), name);
                } else {
                    // Text cells, and pictures that gave no PNG, show the mapper's cell text.
                    body += QStringLiteral("<text:p>%1</text:p>").arg(XmlEscaped(cell.Text));
                }
                body += QStringLiteral("</table:table-cell>");
                // A cell spanning columns is followed by covered cells for the rest of its width
                // in this row.
                for (int c = column + 1; c < column + cell.ColumnSpan; ++c)
                    body += QStringLiteral("<table:covered-table-cell/>");
                // Every spanned column stays covered up to row + RowSpan. A RowSpan of 1 covers
                // nothing below.
                for (int c = column; c < column + cell.ColumnSpan; ++c)
                    coveredUntil[size_t(c)] = row + cell.RowSpan;
                // The walk jumps past the span's columns, so each row writes exactly `columns`
                // positions.
                column += cell.ColumnSpan;
            } else {
                // A free position is a covered cell under a span from above, else an empty cell.
                body += coveredUntil[size_t(column)] > row ? QStringLiteral("<table:covered-table-cell/>")
                                                           : QStringLiteral("<table:table-cell/>");
                ++column;
            }
        }
        body += QStringLiteral("</table:table-row>\n");
    }
    body += QStringLiteral("</table:table>\n");

    const QString content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content %1>\n"
                                           "<office:automatic-styles>\n%2</office:automatic-styles>\n"
                                           "<office:body><office:spreadsheet>\n%3</office:spreadsheet></office:body>"
                                           "</office:document-content>\n")
                                .arg(QLatin1String(OfficeNamespaces), automatic, body);
    // The spreadsheet keeps all its styles automatic in content.xml, so styles.xml is only the
    // root with the namespaces.
    const QString stylesXml
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles %1/>\n")
              .arg(QLatin1String(OfficeNamespaces));
    // The same part order as the text document: content.xml, styles.xml, meta.xml, then the
    // pictures.
    entries.push_front(
        { QStringLiteral("meta.xml"), Meta(AJob, QStringLiteral("en")).toUtf8(), QStringLiteral("text/xml") });
    entries.push_front({ QStringLiteral("styles.xml"), stylesXml.toUtf8(), QStringLiteral("text/xml") });
    entries.push_front({ QStringLiteral("content.xml"), content.toUtf8(), QStringLiteral("text/xml") });
    WritePackage(AJob, OpenDocumentPackage(QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"), entries));
}

} // namespace ReportExportWriters
