/*
 * Turns a TReportTemplate into the XML that the template reader takes, and saves it to a file.
 * TTemplateWriter streams the template through one QXmlStreamWriter: the page first, then each
 * band with its objects in order. It leaves out most attributes whose value equals the default the
 * reader would fall back to. SaveReportTemplate builds the bytes first and refuses a template that
 * breaks a rule or that ParseReportTemplate cannot read back. Only then does it create the folder
 * and write the file.
 */
#include "platform/report/ReportTemplateWriter.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QXmlStreamWriter>

namespace {

// Lengths are written in their shortest exact form so that reading gives the same double.
QString Number(qreal AValue)
{
    // "g" with FloatingPointShortest gives the fewest digits that read back to the same double, so
    // 0.2 is written as "0.2" rather than "0.20000000000000001". QString::number ignores the
    // locale, so the decimal point is always ".".
    return QString::number(AValue, 'g', QLocale::FloatingPointShortest);
}

QString Color(const QColor& AColor)
{
    // Opaque colours are written as "#rrggbb" and others as "#aarrggbb", and the reader's
    // QColor::fromString accepts both forms.
    return AColor.name(AColor.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QString Bool(bool AValue)
{
    return AValue ? QStringLiteral("true") : QStringLiteral("false");
}

QString FrameText(int AFrame)
{
    // Bits outside the four sides are masked off. A partial set lists its sides in a fixed order:
    // 9 is written as "left,bottom", which the reader ORs back to 9.
    if ((AFrame & rfAll) == rfNone)
        return QStringLiteral("none");
    if ((AFrame & rfAll) == rfAll)
        return QStringLiteral("all");
    QStringList sides;
    if (AFrame & rfLeft)
        sides << QStringLiteral("left");
    if (AFrame & rfTop)
        sides << QStringLiteral("top");
    if (AFrame & rfRight)
        sides << QStringLiteral("right");
    if (AFrame & rfBottom)
        sides << QStringLiteral("bottom");
    return sides.join(QLatin1Char(','));
}

// The inverse of the reader's kind names; the empty string after the switch is reached only for a
// value outside the enum.
QString BandKindText(TReportBandKind AKind)
{
    switch (AKind) {
    case TReportBandKind::ReportTitle:
        return QStringLiteral("report-title");
    case TReportBandKind::PageHeader:
        return QStringLiteral("page-header");
    case TReportBandKind::GroupHeader:
        return QStringLiteral("group-header");
    case TReportBandKind::MasterData:
        return QStringLiteral("master-data");
    case TReportBandKind::GroupFooter:
        return QStringLiteral("group-footer");
    case TReportBandKind::PageFooter:
        return QStringLiteral("page-footer");
    case TReportBandKind::Summary:
        return QStringLiteral("summary");
    }
    return QString();
}

class TTemplateWriter
{
public:
    // The writer appends to *AOutput, which must outlive it.
    explicit TTemplateWriter(QByteArray* AOutput)
        : FXml(AOutput)
    { }

    void Write(const TReportTemplate& ATemplate)
    {
        FXml.setAutoFormatting(true);
        FXml.setAutoFormattingIndent(2);
        FXml.writeStartDocument();
        FXml.writeStartElement(QStringLiteral("velora-report"));
        // The version is written as 1, the format the reader knows; the dataset name is always
        // written.
        FXml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
        FXml.writeAttribute(QStringLiteral("dataset"), ATemplate.DataSetName);
        // The page is written before the bands, though the reader accepts page anywhere among the
        // root's children.
        WritePage(ATemplate.Page);
        for (const TReportBand& band : ATemplate.Bands)
            WriteBand(band);
        FXml.writeEndElement();
        FXml.writeEndDocument();
    }

private:
    void WritePage(const TReportPageSetup& APage)
    {
        // writeEmptyElement leaves the tag open for attributes, so every attribute must be written
        // before the next element is started.
        FXml.writeEmptyElement(QStringLiteral("page"));
        // A known paper is named for the reader of the file; the exact size follows anyway.
        const QSizeF size(APage.Width, APage.Height);
        // A square page counts as portrait; only a page wider than it is high is turned for the
        // paper lookup.
        const bool landscape = size.width() > size.height();
        // ExactMatch only finds a standard paper whose size equals the page, so near sizes get no
        // paper name. A 297 × 210 page is turned to 210 × 297 and named A4.
        const QPageSize paper(
            landscape ? size.transposed() : size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        const QString paperName = PaperName(paper.id());
        // The paper name is informational, because width and height follow and override it on
        // reading.
        if (!paperName.isEmpty())
            FXml.writeAttribute(QStringLiteral("paper"), paperName);
        FXml.writeAttribute(
            QStringLiteral("orientation"), landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        // Width and height are written as they are used, so after the landscape swap the
        // reader would turn them back; hence the portrait form.
        const QSizeF portrait = landscape ? size.transposed() : size;
        FXml.writeAttribute(QStringLiteral("width"), Number(portrait.width()));
        FXml.writeAttribute(QStringLiteral("height"), Number(portrait.height()));
        FXml.writeAttribute(QStringLiteral("margin-left"), Number(APage.MarginLeft));
        FXml.writeAttribute(QStringLiteral("margin-top"), Number(APage.MarginTop));
        FXml.writeAttribute(QStringLiteral("margin-right"), Number(APage.MarginRight));
        FXml.writeAttribute(QStringLiteral("margin-bottom"), Number(APage.MarginBottom));
        // Columns and gap are left out at their reader defaults of 1 and 0.
        if (APage.Columns != 1)
            FXml.writeAttribute(QStringLiteral("columns"), QString::number(APage.Columns));
        if (APage.ColumnGap != 0)
            FXml.writeAttribute(QStringLiteral("column-gap"), Number(APage.ColumnGap));
    }

    // Only the five names the reader's paper table knows are written, since the reader calls a
    // file with any other name damaged.
    static QString PaperName(QPageSize::PageSizeId AId)
    {
        switch (AId) {
        case QPageSize::A3:
            return QStringLiteral("A3");
        case QPageSize::A4:
            return QStringLiteral("A4");
        case QPageSize::A5:
            return QStringLiteral("A5");
        case QPageSize::Letter:
            return QStringLiteral("Letter");
        case QPageSize::Legal:
            return QStringLiteral("Legal");
        default:
            return QString();
        }
    }

    void WriteBand(const TReportBand& ABand)
    {
        FXml.writeStartElement(QStringLiteral("band"));
        FXml.writeAttribute(QStringLiteral("kind"), BandKindText(ABand.Kind));
        // Kind and height are always written. The two flags are written only when true, as the
        // reader defaults them to false, and the condition only when set.
        FXml.writeAttribute(QStringLiteral("height"), Number(ABand.Height));
        if (ABand.CanBreak)
            FXml.writeAttribute(QStringLiteral("can-break"), Bool(true));
        if (!ABand.Condition.isEmpty())
            FXml.writeAttribute(QStringLiteral("condition"), ABand.Condition);
        if (ABand.StartNewPage)
            FXml.writeAttribute(QStringLiteral("start-new-page"), Bool(true));
        // Objects keep their order, which is the order the reader rebuilds them in.
        for (const TReportObject& object : ABand.Objects) {
            switch (object.Kind) {
            case TReportObjectKind::Text:
                WriteText(object);
                break;
            case TReportObjectKind::Picture:
                WritePicture(object);
                break;
            case TReportObjectKind::Line:
                WriteLine(object);
                break;
            case TReportObjectKind::Rectangle:
                WriteRectangle(object);
                break;
            }
        }
        FXml.writeEndElement();
    }

    void WriteBox(const TReportObject& AObject)
    {
        if (!AObject.Name.isEmpty())
            FXml.writeAttribute(QStringLiteral("name"), AObject.Name);
        FXml.writeAttribute(QStringLiteral("x"), Number(AObject.Rect.x()));
        FXml.writeAttribute(QStringLiteral("y"), Number(AObject.Rect.y()));
        FXml.writeAttribute(QStringLiteral("width"), Number(AObject.Rect.width()));
        FXml.writeAttribute(QStringLiteral("height"), Number(AObject.Rect.height()));
        // Frame is always written, even "none", because a rectangle without the attribute would
        // read back framed on all sides.
        FXml.writeAttribute(QStringLiteral("frame"), FrameText(AObject.Frame));
        // Compared with a fresh object's default, the value the reader falls back to when the
        // attribute is absent.
        if (AObject.FrameWidth != TReportObject().FrameWidth)
            FXml.writeAttribute(QStringLiteral("frame-width"), Number(AObject.FrameWidth));
        if (AObject.FrameColor != QColor(Qt::black))
            FXml.writeAttribute(QStringLiteral("frame-color"), Color(AObject.FrameColor));
        if (AObject.Fill.isValid())
            FXml.writeAttribute(QStringLiteral("fill"), Color(AObject.Fill));
    }

    void WriteText(const TReportObject& AObject)
    {
        FXml.writeStartElement(QStringLiteral("text"));
        WriteBox(AObject);
        const TReportFont& font = AObject.Font;
        // Family and size are always written, so reading them back does not depend on the struct's
        // defaults.
        FXml.writeAttribute(QStringLiteral("font"), font.Family);
        FXml.writeAttribute(QStringLiteral("font-size"), Number(font.PointSize));
        if (font.Bold)
            FXml.writeAttribute(QStringLiteral("bold"), Bool(true));
        if (font.Italic)
            FXml.writeAttribute(QStringLiteral("italic"), Bool(true));
        if (font.Underline)
            FXml.writeAttribute(QStringLiteral("underline"), Bool(true));
        // Right wins over centre if both are set. Left, the reader's default, writes nothing, and
        // so does any other horizontal flag such as AlignJustify, which reads back as left.
        const Qt::Alignment horizontal = AObject.Alignment & Qt::AlignHorizontal_Mask;
        if (horizontal & Qt::AlignRight)
            FXml.writeAttribute(QStringLiteral("align"), QStringLiteral("right"));
        else if (horizontal & Qt::AlignHCenter)
            FXml.writeAttribute(QStringLiteral("align"), QStringLiteral("center"));
        const Qt::Alignment vertical = AObject.Alignment & Qt::AlignVertical_Mask;
        if (vertical & Qt::AlignBottom)
            FXml.writeAttribute(QStringLiteral("valign"), QStringLiteral("bottom"));
        else if (vertical & Qt::AlignVCenter)
            FXml.writeAttribute(QStringLiteral("valign"), QStringLiteral("center"));
        if (!AObject.WordWrap)
            FXml.writeAttribute(QStringLiteral("wrap"), Bool(false));
        if (AObject.AutoGrow)
            FXml.writeAttribute(QStringLiteral("auto-grow"), Bool(true));
        if (AObject.HideIfEmpty)
            FXml.writeAttribute(QStringLiteral("hide-if-empty"), Bool(true));
        if (!AObject.NumberFormat.isEmpty())
            FXml.writeAttribute(QStringLiteral("number-format"), AObject.NumberFormat);
        if (!AObject.DateFormat.isEmpty())
            FXml.writeAttribute(QStringLiteral("date-format"), AObject.DateFormat);
        if (AObject.TextColor != QColor(Qt::black))
            FXml.writeAttribute(QStringLiteral("color"), Color(AObject.TextColor));
        // A reader of XML turns a raw carriage return into a line feed; as a character
        // reference it stays what the user typed.
        const QStringList pieces = AObject.Text.split(QLatin1Char('\r'));
        // Text "a", CR, LF, "b" splits into "a" and LF plus "b", and is written as "a&#13;"
        // followed by the line feed and "b".
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                FXml.writeEntityReference(QStringLiteral("#13"));
            FXml.writeCharacters(pieces[i]);
        }
        FXml.writeEndElement();
    }

    void WritePicture(const TReportObject& AObject)
    {
        FXml.writeStartElement(QStringLiteral("picture"));
        WriteBox(AObject);
        if (!AObject.PictureField.isEmpty())
            FXml.writeAttribute(QStringLiteral("field"), AObject.PictureField);
        // Keep-aspect, the reader's default, writes no fit attribute.
        if (AObject.Fit == TReportPictureFit::Stretch)
            FXml.writeAttribute(QStringLiteral("fit"), QStringLiteral("stretch"));
        else if (AObject.Fit == TReportPictureFit::Center)
            FXml.writeAttribute(QStringLiteral("fit"), QStringLiteral("center"));
        if (!AObject.PictureData.isEmpty()) {
            // In lines of 76 characters, so the file stays readable in an editor.
            const QByteArray base64 = AObject.PictureData.toBase64();
            QString text;
            // Every chunk starts on a new line and a final line break closes the text: 100 bytes
            // give 136 Base64 characters, in lines of 76 and 60. The reader trims and strips this
            // whitespace again.
            for (qsizetype at = 0; at < base64.size(); at += 76)
                text += QLatin1Char('\n') + QString::fromLatin1(base64.mid(at, 76));
            FXml.writeCharacters(text + QLatin1Char('\n'));
        }
        FXml.writeEndElement();
    }

    void WriteLine(const TReportObject& AObject)
    {
        FXml.writeEmptyElement(QStringLiteral("line"));
        // left, top, right and bottom give back the two end points even for a rectangle with
        // negative width or height. A line from (50, 0) to (10, 5) has x 50 and width −40, so
        // right() is 10.
        FXml.writeAttribute(QStringLiteral("x1"), Number(AObject.Rect.left()));
        FXml.writeAttribute(QStringLiteral("y1"), Number(AObject.Rect.top()));
        FXml.writeAttribute(QStringLiteral("x2"), Number(AObject.Rect.right()));
        FXml.writeAttribute(QStringLiteral("y2"), Number(AObject.Rect.bottom()));
        // Here width is the stroke width, and it is always written.
        FXml.writeAttribute(QStringLiteral("width"), Number(AObject.FrameWidth));
        if (AObject.FrameColor != QColor(Qt::black))
            FXml.writeAttribute(QStringLiteral("color"), Color(AObject.FrameColor));
    }

    void WriteRectangle(const TReportObject& AObject)
    {
        // Rectangles have no content and take only the box attributes.
        FXml.writeEmptyElement(QStringLiteral("rect"));
        WriteBox(AObject);
    }

    QXmlStreamWriter FXml;
};

} // namespace

// The writer is a temporary, finished before result is returned.
QByteArray WriteReportTemplate(const TReportTemplate& ATemplate)
{
    QByteArray result;
    TTemplateWriter(&result).Write(ATemplate);
    return result;
}

void SaveReportTemplate(const TReportTemplate& ATemplate, const QString& AFileName)
{
    const QByteArray content = WriteReportTemplate(ATemplate);
    const QString shown = QDir::toNativeSeparators(AFileName);
    // Checked before the read-back so that a broken rule gets the wording of saving; the read-back
    // repeats the same check inside the reader.
    const QString rule = ReportTemplateBrokenRule(ATemplate);
    if (!rule.isEmpty())
        throw EReportError(QStringLiteral("The report template cannot be saved as '%1'. %2").arg(shown, rule));
    // A file the program could not open again is not written at all (a group header
    // without its condition, margins wider than the page).
    try {
        // The bytes are parsed back with the bare file name as the template name, so a fault
        // message names the file without its folder. The parsed template itself is discarded.
        ParseReportTemplate(content, QFileInfo(AFileName).fileName());
    } catch (const EReportError& error) {
        throw EReportError(
            QStringLiteral("The report template cannot be saved as '%1'. %2").arg(shown, error.Message()));
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(AFileName).absolutePath()))
        throw EReportError(
            QStringLiteral("Cannot save the report template '%1': the folder cannot be created.").arg(shown));
    // WriteWholeFile reports failure as a non-empty text, which becomes the end of the message.
    const QString failure = WriteWholeFile(AFileName, content);
    if (!failure.isEmpty())
        throw EReportError(QStringLiteral("Cannot save the report template '%1': %2.").arg(shown, failure));
}
