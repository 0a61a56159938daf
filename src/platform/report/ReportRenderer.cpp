/*
 * Draws report pages in millimetre coordinates onto any painter and builds on that for page
 * pictures and PDF export. TReportRenderer maps a page onto a target rectangle and draws each item
 * by kind: text lines at their laid-out positions in per-style fonts, pictures decoded at no more
 * than device resolution, and frames. ReportPagePictureProblem bounds the size of page pictures,
 * which RenderReportPage checks before allocating. ExportReportToPdf writes through QPdfWriter
 * into an atomic file and keeps the output's tail. When an author is given, it appends an update
 * with an information dictionary after the writer has finished.
 */
#include "platform/report/ReportRenderer.h"

#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageReader>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace {

// Converts one pixel at the reference resolution into millimetres, the unit of the layout's
// positions.
constexpr qreal MillimetresPerPixel = 25.4 / ReportReferenceDpi;
// A picture without a resolution of its own is taken as a screen picture.
constexpr qreal PictureDpi = 96;

} // namespace

// Fonts are built once per style and indexed by the item's style number, so each draw reuses them.
TReportRenderer::TReportRenderer(const TPreparedReport& AReport)
    : FReport(AReport)
{
    FFonts.reserve(AReport.Styles.size());
    for (const TReportStyle& style : AReport.Styles)
        FFonts.push_back(ReportReferenceFont(style.Font));
}

// Maps page millimetres onto ATarget with separate x and y scales, for example a 210 mm page into
// 794 pixels at about 3.78 pixels per millimetre. Clipping keeps items off the page outside the
// target. An out-of-range page draws nothing.
void TReportRenderer::DrawPage(QPainter& APainter, int APage, const QRectF& ATarget) const
{
    if (APage < 0 || APage >= FReport.PageCount())
        return;
    const TReportPage& page = FReport.Pages[size_t(APage)];
    APainter.save();
    APainter.translate(ATarget.topLeft());
    APainter.scale(ATarget.width() / page.Size.width(), ATarget.height() / page.Size.height());
    APainter.setClipRect(QRectF(QPointF(0, 0), page.Size), Qt::IntersectClip);
    for (const TReportItem& item : page.Items) {
        const TReportStyle& style = FReport.Styles[size_t(item.Style)];
        switch (item.Kind) {
        case TReportObjectKind::Text:
            if (style.Fill.isValid())
                APainter.fillRect(item.Rect, style.Fill);
            DrawText(APainter, item, style);
            DrawFrame(APainter, item.Rect, style);
            break;
        case TReportObjectKind::Picture:
            if (style.Fill.isValid())
                APainter.fillRect(item.Rect, style.Fill);
            DrawPicture(APainter, item, style);
            DrawFrame(APainter, item.Rect, style);
            break;
        // Only rectangles are normalized, so a rectangle with a negative width or height still
        // fills and frames its area.
        case TReportObjectKind::Rectangle:
            if (style.Fill.isValid())
                APainter.fillRect(item.Rect.normalized(), style.Fill);
            DrawFrame(APainter, item.Rect.normalized(), style);
            break;
        // The line runs from the rectangle's top-left to its bottom-right. Flat caps end it
        // exactly at those points.
        case TReportObjectKind::Line: {
            QPen pen(style.FrameColor, style.FrameWidth);
            pen.setCapStyle(Qt::FlatCap);
            APainter.setPen(pen);
            APainter.drawLine(item.Rect.topLeft(), item.Rect.bottomRight());
            break;
        }
        }
    }
    APainter.restore();
}

void TReportRenderer::DrawText(QPainter& APainter, const TReportItem& AItem, const TReportStyle& AStyle) const
{
    if (AItem.Lines.empty())
        return;
    APainter.save();
    APainter.translate(AItem.Rect.topLeft());
    // The font is sized for the reference resolution, so drawing in reference pixels and scaling
    // them to millimetres keeps text metrics the same as at layout time on any device. Line
    // positions are divided back into the same units.
    APainter.scale(MillimetresPerPixel, MillimetresPerPixel);
    APainter.setFont(FFonts[size_t(AItem.Style)]);
    APainter.setPen(AStyle.TextColor);
    for (const TReportTextLine& line : AItem.Lines)
        APainter.drawText(QPointF(line.X / MillimetresPerPixel, line.Baseline / MillimetresPerPixel), line.Text);
    APainter.restore();
}

void TReportRenderer::DrawPicture(QPainter& APainter, const TReportItem& AItem, const TReportStyle& AStyle) const
{
    if (AItem.Picture.isEmpty())
        return;
    QByteArray data = AItem.Picture; // shared, not copied
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The reader reports the stored size, before its automatic rotation. A 90-degree rotation
    // swaps it to the size as shown.
    QSize source = reader.size();
    if (!source.isValid() || source.isEmpty())
        return; // not a picture: the frame alone shows where it would be
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        source.transpose();

    const QRectF box = AItem.Rect;
    QRectF target;
    switch (AStyle.Fit) {
    case TReportPictureFit::Stretch:
        target = box;
        break;
    case TReportPictureFit::KeepAspect: {
        QSizeF size = QSizeF(source).scaled(box.size(), Qt::KeepAspectRatio);
        target = QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
        break;
    }
    case TReportPictureFit::Center: {
        // The picture keeps its natural size at PictureDpi, for example 960 pixels become 254 mm,
        // and may overhang the box, which the clip below cuts.
        const QSizeF size(source.width() * 25.4 / PictureDpi, source.height() * 25.4 / PictureDpi);
        target = QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
        break;
    }
    }
    // Decode at no more pixels than the device gives the picture: JPEG decodes scaled
    // down much faster, and a page of big photographs stays small.
    const QTransform& transform = APainter.deviceTransform();
    // The length of each column of the device transform is the scale along that axis, and it stays
    // correct under rotation.
    const qreal scaleX = std::hypot(transform.m11(), transform.m12());
    const qreal scaleY = std::hypot(transform.m21(), transform.m22());
    const QSize devicePixels(qCeil(target.width() * scaleX), qCeil(target.height() * scaleY));
    // The picture is decoded smaller only when the device needs fewer pixels in both directions;
    // otherwise it is decoded at full size.
    if (devicePixels.width() > 0 && devicePixels.height() > 0 && devicePixels.width() < source.width()
        && devicePixels.height() < source.height()) {
        // Expanding keeps the decoded picture at least as large as the target in both directions,
        // for example 4000 × 3000 into 400 × 200 gives 400 × 300. The size is swapped back because
        // setScaledSize uses stored orientation.
        QSize scaled = source.scaled(devicePixels, Qt::KeepAspectRatioByExpanding);
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    const QImage image = reader.read();
    if (image.isNull())
        return;
    APainter.save();
    APainter.setClipRect(box, Qt::IntersectClip);
    APainter.setRenderHint(QPainter::SmoothPixmapTransform);
    APainter.drawImage(target, image);
    APainter.restore();
}

// Square caps extend each side by half the pen width so separate sides meet at the corners. The
// empty brush keeps drawRect from filling.
void TReportRenderer::DrawFrame(QPainter& APainter, const QRectF& ARect, const TReportStyle& AStyle)
{
    if (AStyle.Frame == rfNone)
        return;
    QPen pen(AStyle.FrameColor, AStyle.FrameWidth);
    pen.setCapStyle(Qt::SquareCap);
    APainter.setPen(pen);
    APainter.setBrush(Qt::NoBrush);
    if (AStyle.Frame == rfAll) {
        APainter.drawRect(ARect);
        return;
    }
    if (AStyle.Frame & rfLeft)
        APainter.drawLine(ARect.topLeft(), ARect.bottomLeft());
    if (AStyle.Frame & rfTop)
        APainter.drawLine(ARect.topLeft(), ARect.topRight());
    if (AStyle.Frame & rfRight)
        APainter.drawLine(ARect.topRight(), ARect.bottomRight());
    if (AStyle.Frame & rfBottom)
        APainter.drawLine(ARect.bottomLeft(), ARect.bottomRight());
}

// Rounds the pixel size the same way as RenderReportPage and checks the side length before the
// pixel count. For example, 1000 × 1000 mm at 600 dpi gives 23,622 pixels a side, within the side
// bound, but about 558 million pixels, so the second message applies.
QString ReportPagePictureProblem(const QSizeF& ASize, qreal ADpi)
{
    constexpr qreal MaxSide = 65500;
    constexpr qreal MaxPixels = 200e6;
    const qreal width = std::round(ASize.width() * ADpi / 25.4);
    const qreal height = std::round(ASize.height() * ADpi / 25.4);
    const QLocale locale;
    const QString picture
        = QStringLiteral("A page of %1 × %2 mm at %3 dpi is a picture of %4 × %5 pixels")
              .arg(locale.toString(ASize.width(), 'f', 0), locale.toString(ASize.height(), 'f', 0),
                  QString::number(qRound(ADpi)), locale.toString(width, 'f', 0), locale.toString(height, 'f', 0));
    // What the user can change: the page, in the template's page setup, or the format. The
    // picture exports have no resolution to choose.
    const QString remedy
        = QStringLiteral(" Make the page smaller in the template's page setup, or export the report as a PDF file.");
    if (width > MaxSide || height > MaxSide)
        return picture
            + QStringLiteral("; a picture file holds at most %1 pixels a side.").arg(locale.toString(MaxSide, 'f', 0))
            + remedy;
    if (width * height > MaxPixels)
        return picture
            + QStringLiteral("; a page picture may have at most %1 million pixels.")
                  .arg(locale.toString(MaxPixels / 1e6, 'f', 0))
            + remedy;
    return QString();
}

QImage RenderReportPage(const TPreparedReport& AReport, int APage, qreal ADpi)
{
    if (APage < 0 || APage >= AReport.PageCount())
        return QImage();
    const QSizeF size = AReport.Pages[size_t(APage)].Size;
    if (!ReportPagePictureProblem(size, ADpi).isEmpty())
        return QImage();
    // A null image here means the memory could not be allocated.
    QImage image(qRound(size.width() * ADpi / 25.4), qRound(size.height() * ADpi / 25.4), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // Stores the resolution in the picture, for example 300 dpi is 11,811 dots per metre, so files
    // saved from it carry the dpi.
    image.setDotsPerMeterX(qRound(ADpi / 0.0254));
    image.setDotsPerMeterY(qRound(ADpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    TReportRenderer(AReport).DrawPage(painter, APage, QRectF(0, 0, image.width(), image.height()));
    return image;
}

namespace {

// Same portrait-plus-orientation conversion as for printing, with zero margins so the full page is
// drawable.
QPageLayout PageLayoutFor(const QSizeF& ASize)
{
    const bool landscape = ASize.width() > ASize.height();
    const QSizeF portrait = landscape ? ASize.transposed() : ASize;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

// Passes what the PDF writer writes on to the file and keeps its last bytes, where the
// trailer names the catalogue and the cross-reference table.
class TPdfTailKeeper : public QIODevice
{
public:
    // Opens itself unbuffered so each write reaches the file at once and the tail sees every byte.
    explicit TPdfTailKeeper(QIODevice& ATarget)
        : FTarget(ATarget)
    {
        open(WriteOnly | Unbuffered);
    }
    QByteArray Tail() const { return FTail; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // The tail grows to 8,192 bytes and is then cut back to its last 4,096. For example, at 9,000
    // bytes the first 4,904 are dropped. Writes return the file's own result.
    qint64 writeData(const char* AData, qint64 ASize) override
    {
        FTail.append(AData, qsizetype(ASize));
        if (FTail.size() > 8192)
            FTail.remove(0, FTail.size() - 4096);
        return FTarget.write(AData, ASize);
    }

private:
    QIODevice& FTarget;
    QByteArray FTail;
};

// A PDF text string that holds any character: UTF-16 with its byte order mark, in hex.
QByteArray PdfText(const QString& AText)
{
    // Each UTF-16 code unit is appended high byte first, after the byte order mark.
    QByteArray bytes("\xFE\xFF");
    for (const QChar c : AText) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

// Qt's PDF writer has no place for the author: a small update appended to the file
// gives the document a new information dictionary that holds it, as PDF allows any
// writer to do. ATail is the end of what the writer wrote, AEnd the file's length.
QByteArray PdfInfoUpdate(const QByteArray& ATail, qint64 AEnd, const TReportPdfInfo& AInfo)
{
    // Finds the last occurrence of a key in the tail, skips spaces and line breaks, and reads the
    // digits after it. For example, "/Root 1 0 R" gives 1. It returns -1 when the key or the
    // digits are missing.
    const auto lastNumber = [&ATail](const char* AKey) -> qint64 {
        const qsizetype at = ATail.lastIndexOf(AKey);
        if (at < 0)
            return -1;
        qsizetype i = at + qsizetype(qstrlen(AKey));
        while (i < ATail.size() && (ATail[i] == ' ' || ATail[i] == '\n' || ATail[i] == '\r'))
            ++i;
        qsizetype j = i;
        while (j < ATail.size() && ATail[j] >= '0' && ATail[j] <= '9')
            ++j;
        return j > i ? ATail.mid(i, j - i).toLongLong() : -1;
    };
    const qint64 size = lastNumber("/Size");
    const qint64 root = lastNumber("/Root");
    const qint64 previous = lastNumber("startxref");
    // Without all three numbers the update cannot be linked to the file, so an empty result tells
    // the caller the end was not as expected.
    if (size <= 0 || root <= 0 || previous <= 0)
        return QByteArray();
    QByteArray update;
    const QByteArray created
        = "D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1() + "Z";
    // The new object takes number size, the first number not yet used, and starts at offset AEnd
    // because the update is appended at the file's end.
    update += QByteArray::number(size) + " 0 obj\n<<\n/Title " + PdfText(AInfo.Title) + "\n/Author "
        + PdfText(AInfo.Author) + "\n/Creator " + PdfText(AInfo.Creator) + "\n/Producer "
        + PdfText(QStringLiteral("Qt " QT_VERSION_STR)) + "\n/CreationDate (" + created + ")\n>>\nendobj\n";
    // The cross-reference section begins right after the object. Its single entry has a 10-digit
    // offset and totals 20 bytes with the trailing space and newline.
    const qint64 xref = AEnd + update.size();
    update += "xref\n" + QByteArray::number(size) + " 1\n" + QByteArray::number(AEnd).rightJustified(10, '0')
        + " 00000 n \n";
    // The new trailer raises /Size by one, keeps the catalogue, points /Info at the new object and
    // /Prev at the writer's cross-reference table, so readers take the new dictionary.
    update += "trailer\n<<\n/Size " + QByteArray::number(size + 1) + "\n/Root " + QByteArray::number(root)
        + " 0 R\n/Info " + QByteArray::number(size) + " 0 R\n/Prev " + QByteArray::number(previous)
        + "\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return update;
}

} // namespace

QString ExportReportToPdf(const TPreparedReport& AReport, const QString& AFileName, const TReportPdfInfo& AInfo,
    const std::atomic<bool>* ACancel, bool* AStopped)
{
    if (AStopped)
        *AStopped = false;
    if (AReport.PageCount() == 0)
        return QStringLiteral("The report has no pages.");
    // All output goes to the atomic file and, on success, is made final only by commit.
    TAtomicFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot create the file '%1': %2.").arg(AFileName, file.errorString());
    TPdfTailKeeper tail(file);
    {
        QPdfWriter writer(&tail);
        // At 720 dpi the painter's units are tenths of a point, and fullRectPixels gives the page
        // in those units.
        writer.setResolution(720);
        writer.setTitle(AInfo.Title);
        writer.setCreator(AInfo.Creator);
        writer.setPageLayout(PageLayoutFor(AReport.Pages.front().Size));
        QPainter painter;
        if (!painter.begin(&writer))
            return QStringLiteral("Cannot write the PDF file '%1'.").arg(AFileName);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        const TReportRenderer renderer(AReport);
        for (int i = 0; i < AReport.PageCount(); ++i) {
            // Cancellation is checked before each page. It discards the file and returns an empty
            // text with *AStopped set to tell it apart from success.
            if (ACancel && ACancel->load()) {
                painter.end();
                file.cancelWriting();
                if (AStopped)
                    *AStopped = true;
                return QString();
            }
            if (i > 0) {
                // As with printing, each later page's layout is set before newPage so the page
                // gets its own size and orientation.
                writer.setPageLayout(PageLayoutFor(AReport.Pages[size_t(i)].Size));
                writer.newPage();
            }
            const QRectF full = writer.pageLayout().fullRectPixels(writer.resolution());
            renderer.DrawPage(painter, i, QRectF(0, 0, full.width(), full.height()));
        }
        painter.end();
    }
    // A write that failed stops the PDF writer short of its trailer: the system's reason
    // is the one to give, not the missing end.
    if (file.Failed())
        return QStringLiteral("Cannot write the PDF file '%1': %2.").arg(AFileName, file.errorString());
    // The update is appended only when there is an author, since the writer already stores the
    // title and creator. file.pos() is the end offset the update needs.
    if (!AInfo.Author.isEmpty()) {
        const QByteArray update = PdfInfoUpdate(tail.Tail(), file.pos(), AInfo);
        if (update.isEmpty())
            return QStringLiteral("Cannot write the PDF file '%1': its end is not as expected.").arg(AFileName);
        file.write(update);
    }
    if (!file.commit())
        return QStringLiteral("Cannot write the PDF file '%1': %2.").arg(AFileName, file.errorString());
    return QString();
}
