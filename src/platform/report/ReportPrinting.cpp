/*
 * Prints a prepared report with Qt's printing classes. PrintReport is the core: it uses the
 * printer's page range, sets each page's paper size and orientation before that page is started,
 * and draws through TReportRenderer onto the whole paper. The default-printer and dialog variants
 * only prepare a QPrinter and then call it. Errors come back as user messages, with an empty text
 * on success.
 */
#include "platform/report/ReportPrinting.h"

#include "platform/report/ReportRenderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Qt takes the size in portrait plus an orientation, so 297 × 210 mm becomes 210 × 297 landscape.
// FuzzyMatch lets a size close to a standard paper use that paper.
void SetPaper(QPrinter& APrinter, const QSizeF& ASize)
{
    const bool landscape = ASize.width() > ASize.height();
    const QSizeF portrait = landscape ? ASize.transposed() : ASize;
    APrinter.setPageSize(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
    APrinter.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

} // namespace

QString PrintReport(const TPreparedReport& AReport, QPrinter& APrinter)
{
    if (AReport.PageCount() == 0)
        return QStringLiteral("The report has no pages.");
    // Full page with zero margins makes the paper rectangle the drawing area, so the report's own
    // margins are the only ones.
    APrinter.setFullPage(true);
    APrinter.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    int first = 0, last = AReport.PageCount() - 1;
    // From page 0 means no range was chosen. The range is clamped to the report, so with 5 pages a
    // range of 3 to 10 prints pages 3 to 5, and a to-page of 0 runs to the last page.
    if (APrinter.printRange() == QPrinter::PageRange && APrinter.fromPage() > 0) {
        first = qBound(0, APrinter.fromPage() - 1, last);
        last = qBound(first, APrinter.toPage() > 0 ? APrinter.toPage() - 1 : last, last);
    }
    SetPaper(APrinter, AReport.Pages[size_t(first)].Size);
    QPainter painter;
    if (!painter.begin(&APrinter))
        return QStringLiteral("The printer '%1' cannot be used.").arg(APrinter.printerName());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const TReportRenderer renderer(AReport);
    for (int i = first; i <= last; ++i) {
        // The next page's paper is set before newPage so the new page takes that page's size.
        if (i > first) {
            SetPaper(APrinter, AReport.Pages[size_t(i)].Size);
            if (!APrinter.newPage())
                return QStringLiteral("Printing on '%1' failed.").arg(APrinter.printerName());
        }
        renderer.DrawPage(painter, i, APrinter.paperRect(QPrinter::DevicePixel));
    }
    // A failure can also show only in the printer's state after the painter ends.
    if (!painter.end() || APrinter.printerState() == QPrinter::Error)
        return QStringLiteral("Printing on '%1' failed.").arg(APrinter.printerName());
    return QString();
}

QString PrintReportOnDefaultPrinter(const TPreparedReport& AReport)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return QStringLiteral("No printer is installed.");
    QPrinter printer(info, QPrinter::HighResolution);
    return PrintReport(AReport, printer);
}

bool PrintReportWithDialog(const TPreparedReport& AReport, QWidget* AParent, QString* AError)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, AParent);
    // A range of at least 1 keeps the dialog valid for a report with no pages; PrintReport then
    // returns its message.
    dialog.setMinMax(1, qMax(1, AReport.PageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // A printing error still returns true, with the message only in *AError.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString error = PrintReport(AReport, printer);
    if (AError)
        *AError = error;
    return true;
}
