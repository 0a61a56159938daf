/*
 * Lays out a computed grid table on pages and paints them to a printer, to page images or in a
 * print preview. The constructor runs Paginate once. For tables it fixes column widths scaled to
 * the content width, each row's height and the first and last row of every page; for cards it
 * fixes how many cards fit on a line and on a page. PaintPage draws one page from that state,
 * scaled from the paginator's Dpi to the device's, and Print, PageImage, SaveGridPagePictures and
 * PreviewGridPages all go through it. PictureOf is still called while painting, so its view must
 * still exist.
 */
#include "platform/ui/GridPrint.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>

namespace {

// All sizes are in page pixels at Dpi: cell padding, picture heights in cards and tables, and the
// narrowest card before a line gets another card.
constexpr qreal CellPadding = 2.0;
constexpr qreal CardPictureHeight = 120.0;
constexpr qreal CardMinWidth = 300.0;
constexpr qreal TablePictureHeight = 80.0;

} // namespace

TGridPaginator::TGridPaginator(TGridExportTable ATable, const QPageLayout& APageLayout)
    : FTable(std::move(ATable))
    , FPageLayout(APageLayout)
{
    // Pixel sizes in 1/96 inch: the painter's scale carries them to any device.
    FFont.setFamily(QStringLiteral("Liberation Sans"));
    FFont.setPixelSize(11);
    // Everything PageCount and the paint methods read is set here, once; the font must be set
    // first because all heights are measured with it.
    Paginate();
}

QPageLayout TGridPaginator::DefaultPageLayout(QPageLayout::Orientation AOrientation)
{
    // A4 with 12.7 mm (half an inch) margins on every side, in the given orientation.
    return QPageLayout(
        QPageSize(QPageSize::A4), AOrientation, QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
}

QSize TGridPaginator::PageSize() const
{
    return FPageLayout.fullRectPixels(int(Dpi)).size();
}

QRectF TGridPaginator::ContentRect() const
{
    // The area inside the margins in full-page coordinates, so its top-left is offset by the
    // margins; all painting uses these coordinates.
    return QRectF(FPageLayout.paintRectPixels(int(Dpi)));
}

const QStringList& TGridPaginator::RowTexts(int ARow) const
{
    // Row indexes: -1 is the captions and Rows.size() is the footer. The footer is checked first,
    // so with no rows, row 0 is the footer. Anything else is a data row.
    if (ARow == FTable.Rows.size())
        return FTable.Footer;
    if (ARow < 0)
        return FCaptions;
    return FTable.Rows.at(ARow);
}

qreal TGridPaginator::TableRowHeight(int ARow) const
{
    QFont font = FFont;
    // Header and footer are measured in bold, as they are painted.
    font.setBold(ARow < 0 || ARow >= FTable.Rows.size());
    const QFontMetricsF metrics(font);
    const qreal line = metrics.height() + 2 * CellPadding;
    qreal height = line;
    const QStringList& texts = RowTexts(ARow);
    for (int c = 0; c < FTable.Columns.size() && c < texts.size(); ++c) {
        const qreal inner = std::max<qreal>(1.0, FColumnWidths.at(c) - 2 * CellPadding);
        // Picture cells of data rows are at most as tall as their inner width and at most 80: a
        // column 50 wide gives a 46 square, so the row is 50 tall.
        if (FTable.Columns.at(c).Picture && ARow >= 0 && ARow < FTable.Rows.size()) {
            height = std::max(height, std::min(inner, TablePictureHeight) + 2 * CellPadding);
            continue;
        }
        const QString& text = texts.at(c);
        // Wrapping is measured only for text with a line break or wider than its cell; any other
        // text takes one line.
        if (text.isEmpty() || (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= inner))
            continue;
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, inner, 1e6), Qt::TextWordWrap, text);
        height = std::max(height, bounds.height() + 2 * CellPadding);
    }
    // A row taller than a page is cut at the page's end rather than never placed.
    return std::min(height, ContentRect().height());
}

qreal TGridPaginator::CardHeight() const
{
    const QFontMetricsF metrics(FFont);
    qreal height = 2 * CellPadding;
    for (const TGridExportColumn& column : FTable.Columns)
        height += column.Picture ? CardPictureHeight : metrics.height() + 2 * CellPadding;
    return std::min(height, ContentRect().height());
}

void TGridPaginator::Paginate()
{
    FPages.clear();
    const QRectF content = ContentRect();
    if (FTable.Layout == TGridExportTable::glTable) {
        qreal total = 0;
        for (const TGridExportColumn& column : FTable.Columns)
            total += std::max(1, column.Width);
        // Columns only ever shrink: widths 300, 300 and 400 on a content width of 700 scale by 0.7
        // to 210, 210 and 280. Widths below 1 count as 1.
        const qreal scale = total > content.width() ? content.width() / total : 1.0;
        FColumnWidths.clear();
        for (const TGridExportColumn& column : FTable.Columns)
            FColumnWidths << std::max(1, column.Width) * scale;
        FCaptions.clear();
        for (const TGridExportColumn& column : FTable.Columns)
            FCaptions << column.Caption;
        // The header repeats on each page, so its height is taken from every page's room.
        FHeaderHeight = FTable.PrintHeader ? TableRowHeight(-1) : 0;
        const qreal available = content.height() - FHeaderHeight;
        // The footer counts as one more row at index Rows.size() and is paginated like the others.
        const int rows = int(FTable.Rows.size()) + (FTable.Footer.isEmpty() ? 0 : 1);
        FRowHeights.clear();
        FRowHeights.reserve(rows);
        TPage page;
        qreal used = 0;
        for (int row = 0; row < rows; ++row) {
            // Each height is capped at the room, so any single row fits on a page of its own.
            const qreal height = std::min(TableRowHeight(row), available);
            FRowHeights << height;
            // A new page starts when the row overflows and the current page already has a row;
            // TPage { row, row - 1 } is an empty page starting here. For example, room 100 with
            // heights 40, 40, 40 puts rows 0 and 1 on page one and row 2 on page two. With no rows
            // and no footer there are no pages.
            if (used + height > available && page.Last >= page.First) {
                FPages << page;
                page = TPage { row, row - 1 };
                used = 0;
            }
            page.Last = row;
            used += height;
        }
        if (page.Last >= page.First)
            FPages << page;
        return;
    }
    // For example, a content width of 700 gives 2 cards of 350 per line; content narrower than 300
    // still gets one card.
    FCardsPerLine = std::max(1, int(content.width() / CardMinWidth));
    FCardWidth = content.width() / FCardsPerLine;
    const int linesPerPage = std::max(1, int(content.height() / CardHeight()));
    const int perPage = linesPerPage * FCardsPerLine;
    // Each page takes perPage consecutive rows; the last page may be short.
    for (int first = 0; first < FTable.Rows.size(); first += perPage)
        FPages << TPage { first, int(std::min<qsizetype>(first + perPage, FTable.Rows.size())) - 1 };
}

void TGridPaginator::PaintPage(QPainter& APainter, int APage, qreal ADeviceDpi) const
{
    // A page out of range draws nothing.
    if (APage < 0 || APage >= FPages.size())
        return;
    APainter.save();
    APainter.scale(ADeviceDpi / Dpi, ADeviceDpi / Dpi);
    APainter.setFont(FFont);
    // A pen of width 0 is cosmetic, so grid lines stay one device pixel wide at any scale.
    APainter.setPen(QPen(Qt::black, 0));
    if (FTable.Layout == TGridExportTable::glTable)
        PaintTablePage(APainter, FPages.at(APage));
    else
        PaintCardPage(APainter, FPages.at(APage));
    APainter.restore();
}

void TGridPaginator::PaintTablePage(QPainter& APainter, const TPage& APage) const
{
    const QRectF content = ContentRect();
    qreal top = content.top();
    if (FTable.PrintHeader) {
        PaintTableRow(APainter, FCaptions, -1, top, FHeaderHeight);
        top += FHeaderHeight;
    }
    for (int row = APage.First; row <= APage.Last; ++row) {
        const qreal height = FRowHeights.at(row);
        PaintTableRow(APainter, RowTexts(row), row, top, height);
        top += height;
    }
}

void TGridPaginator::PaintTableRow(
    QPainter& APainter, const QStringList& ATexts, int ARow, qreal ATop, qreal AHeight) const
{
    // The header (-1) and the footer are not data rows: they are drawn bold, and their picture
    // columns show text.
    const bool data = ARow >= 0 && ARow < FTable.Rows.size();
    APainter.save();
    if (!data) {
        QFont bold = FFont;
        bold.setBold(true);
        APainter.setFont(bold);
    }
    qreal left = ContentRect().left();
    for (int c = 0; c < FTable.Columns.size(); ++c) {
        const QRectF cell(left, ATop, FColumnWidths.at(c), AHeight);
        const QRectF inner = cell.adjusted(CellPadding, CellPadding, -CellPadding, -CellPadding);
        APainter.drawRect(cell);
        const TGridExportColumn& column = FTable.Columns.at(c);
        if (column.Picture && data) {
            if (FTable.PictureOf) {
                // The picture is asked for at the inner cell size, then fitted and centred with
                // its aspect ratio kept.
                const QImage image = FTable.PictureOf(ARow, c, inner.size().toSize());
                if (!image.isNull()) {
                    QRectF target(QPointF(0, 0), QSizeF(image.size()).scaled(inner.size(), Qt::KeepAspectRatio));
                    target.moveCenter(inner.center());
                    APainter.drawImage(target, image);
                }
            }
        } else if (c < ATexts.size() && !ATexts.at(c).trimmed().isEmpty()) {
            APainter.save();
            // The clip keeps text of a row cut to the page height inside its cell.
            APainter.setClipRect(cell);
            // Numbers line up on the right as on the screen; captions follow their column.
            const Qt::Alignment horizontal = column.Alignment & Qt::AlignHorizontal_Mask;
            APainter.drawText(
                inner, int((horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignTop) | Qt::TextWordWrap, ATexts.at(c));
            APainter.restore();
        }
        left += FColumnWidths.at(c);
    }
    APainter.restore();
}

void TGridPaginator::PaintCardPage(QPainter& APainter, const TPage& APage) const
{
    const QRectF content = ContentRect();
    const QFontMetricsF metrics(FFont);
    const qreal cardHeight = CardHeight();
    const qreal lineHeight = metrics.height() + 2 * CellPadding;
    const qreal captionWidth = FCardWidth * 0.35;
    for (int row = APage.First; row <= APage.Last; ++row) {
        const int slot = row - APage.First;
        // Slots fill across, then down: with 2 cards per line, slot 3 is the second card of the
        // second line.
        const QRectF card(content.left() + (slot % FCardsPerLine) * FCardWidth,
            content.top() + (slot / FCardsPerLine) * cardHeight, FCardWidth, cardHeight);
        APainter.drawRect(card);
        APainter.save();
        APainter.setClipRect(card);
        const QStringList& texts = FTable.Rows.at(row);
        qreal top = card.top() + CellPadding;
        for (int c = 0; c < FTable.Columns.size(); ++c) {
            const TGridExportColumn& column = FTable.Columns.at(c);
            if (column.Picture) {
                const QRectF area(card.left() + CellPadding, top, card.width() - 2 * CellPadding, CardPictureHeight);
                if (FTable.PictureOf) {
                    const QImage image = FTable.PictureOf(row, c, area.size().toSize());
                    if (!image.isNull()) {
                        QRectF target(QPointF(0, 0), QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio));
                        target.moveCenter(area.center());
                        APainter.drawImage(target, image);
                    }
                }
                top += CardPictureHeight;
                continue;
            }
            const QString text = c < texts.size() ? texts.at(c) : QString();
            qreal valueLeft = card.left() + CellPadding;
            if (!column.Caption.isEmpty()) {
                // The caption takes 35% of the card width, with ':' added and elided to fit; with
                // no caption the value starts at the card's left padding.
                APainter.drawText(QRectF(valueLeft, top, captionWidth - CellPadding, lineHeight),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(column.Caption + QLatin1Char(':'), Qt::ElideRight, captionWidth - CellPadding));
                valueLeft = card.left() + captionWidth;
            }
            const qreal valueWidth = card.right() - CellPadding - valueLeft;
            if (!text.trimmed().isEmpty()) {
                QString line = text;
                // Each value stays on one line: line breaks become spaces and the rest is elided.
                line.replace(QLatin1Char('\n'), QLatin1Char(' '));
                APainter.drawText(QRectF(valueLeft, top, valueWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(line, Qt::ElideRight, valueWidth));
            }
            top += lineHeight;
        }
        APainter.restore();
    }
}

QString TGridPaginator::Print(QPrinter& APrinter) const
{
    // The pages are laid out on the whole paper, margins included. Setting the layout
    // after full-page mode would turn that mode off again and put the margins in twice,
    // so the layout goes first; the painter is then moved to the paper's corner in case
    // a printer keeps its origin at the printable area anyway.
    APrinter.setPageLayout(FPageLayout);
    APrinter.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&APrinter))
        return QStringLiteral("The printer could not be started.");
    // The offset is zero when the printer's origin is already at the paper's corner.
    painter.translate(
        APrinter.paperRect(QPrinter::DevicePixel).topLeft() - APrinter.pageRect(QPrinter::DevicePixel).topLeft());
    int from = 0;
    int to = PageCount() - 1;
    // The printer's pages are 1-based and the paginator's 0-based: a range of 2 to 3 prints pages
    // 1 and 2. A toPage of 0 means through the last page, and a range beyond PageCount prints
    // nothing.
    if (APrinter.printRange() == QPrinter::PageRange && APrinter.fromPage() > 0) {
        from = APrinter.fromPage() - 1;
        to = std::min(to, APrinter.toPage() > 0 ? APrinter.toPage() - 1 : to);
    }
    const qreal dpi = APrinter.resolution();
    for (int page = from; page <= to; ++page) {
        // newPage is called only between pages; the first page is the one begin opened.
        if (page > from && !APrinter.newPage()) {
            painter.end();
            return QStringLiteral("The printer refused a new page.");
        }
        PaintPage(painter, page, dpi);
    }
    if (!painter.end())
        return QStringLiteral("Printing failed.");
    return QString();
}

QImage TGridPaginator::PageImage(int APage) const
{
    QImage image(PageSize(), QImage::Format_RGB32);
    // The dots per metre come from Dpi, so viewers and printers get the page's physical size.
    image.setDotsPerMeterX(int(std::lround(Dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(Dpi / 0.0254)));
    // Format_RGB32 starts uninitialized; the white fill gives the paper background.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    PaintPage(painter, APage, Dpi);
    return image;
}

QString GridPagePictureName(const QString& AChosen, int APageNo, const QString& AExtension)
{
    const QFileInfo chosen(AChosen);
    QString name = chosen.fileName();
    const QString suffix = chosen.suffix();
    if (!suffix.isEmpty())
        name.chop(suffix.size() + 1);
    name = name.trimmed();
    QString folder = chosen.path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name + QString::number(APageNo) + QLatin1Char('.') + AExtension;
}

QString SaveGridPagePictures(const TGridPaginator& APaginator, const QString& AChosen, const QString& AExtension,
    const char* AFormat, QStringList* AWritten)
{
    // Every page is written whole before any of them replaces an older picture.
    TAtomicFileSet files;
    QStringList names;
    for (int page = 0; page < APaginator.PageCount(); ++page) {
        const QString final = GridPagePictureName(AChosen, page + 1, AExtension);
        TAtomicFile* file = files.Add(final);
        if (!file)
            return QStringLiteral("Cannot write the file %1: %2")
                .arg(QDir::toNativeSeparators(final), files.ErrorString());
        QImageWriter writer(file, AFormat);
        // The comparison is case-sensitive: only the upper-case names "JPG" and "JPEG" get quality
        // 90.
        if (qstrcmp(AFormat, "JPG") == 0 || qstrcmp(AFormat, "JPEG") == 0)
            writer.setQuality(90);
        const bool written = writer.write(APaginator.PageImage(page));
        if (!files.FinishLast() || !written) {
            // The file set's own error is reported when it has one; otherwise the writer's.
            const QString reason = !files.ErrorString().isEmpty() ? files.ErrorString() : writer.errorString();
            return QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(final), reason);
        }
        names << final;
    }
    // Commit puts every page in place together; on failure it names the file that failed. AWritten
    // is filled only after success.
    if (!files.Commit())
        return QStringLiteral("Cannot write the file %1: %2")
            .arg(QDir::toNativeSeparators(files.FailedFile()), files.ErrorString());
    if (AWritten)
        *AWritten << names;
    return QString();
}

void PreviewGridPages(const TGridPaginator& APaginator, QWidget* AParent, const QString& ATitle)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(APaginator.PageLayout());
    QPrintPreviewDialog dialog(&printer, AParent);
    dialog.setObjectName(QStringLiteral("dlgGridPrintPreview"));
    dialog.setWindowTitle(ATitle);
    // The preview calls Print each time it repaints. The paginator is captured by reference, and
    // exec blocks until the dialog closes, so it is used only while this call runs.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
        [&APaginator](QPrinter* APrinter) { APaginator.Print(*APrinter); });
    dialog.exec();
}
