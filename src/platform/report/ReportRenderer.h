#pragma once

#include "platform/report/PreparedReport.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <atomic>

class QPainter;

// Draws pages of a prepared report onto any QPainter: widget, image, printer or PDF. Each
// text is drawn line by line where the layout put it, in the reference font scaled to the
// device, so no device breaks lines differently. Pictures are decoded only here, at no
// more pixels than the device shows.
class TReportRenderer
{
public:
    explicit TReportRenderer(const TPreparedReport& AReport);

    // Fills ATarget (device coordinates) with page APage; the caller keeps the page's
    // proportions.
    void DrawPage(QPainter& APainter, int APage, const QRectF& ATarget) const;

private:
    void DrawText(QPainter& APainter, const TReportItem& AItem, const TReportStyle& AStyle) const;
    void DrawPicture(QPainter& APainter, const TReportItem& AItem, const TReportStyle& AStyle) const;
    static void DrawFrame(QPainter& APainter, const QRectF& ARect, const TReportStyle& AStyle);

    const TPreparedReport& FReport;
    std::vector<QFont> FFonts; // per style
};

// Page APage as a picture at ADpi, on white; a null picture when it would be larger than
// ReportPagePictureProblem allows or memory runs out.
QImage RenderReportPage(const TPreparedReport& AReport, int APage, qreal ADpi);

// Why a page of ASize millimetres cannot become a picture file at ADpi, naming the bound
// it passes: 65,500 pixels a side (the most a JPEG file holds, and BMP and GIF hold no
// more here) and 200 million pixels (800 MB while it is drawn), and what the user can do
// about it. Empty when it can.
QString ReportPagePictureProblem(const QSizeF& ASize, qreal ADpi);

struct TReportPdfInfo
{
    QString Title;
    QString Creator;
    QString Author;
};

// Writes every page into a PDF file, atomically. Returns an empty text on success, else
// the message for the user; when ACancel is set the file is not written, and *AStopped
// (when given) tells that apart from success.
QString ExportReportToPdf(const TPreparedReport& AReport, const QString& AFileName,
    const TReportPdfInfo& AInfo = TReportPdfInfo(), const std::atomic<bool>* ACancel = nullptr,
    bool* AStopped = nullptr);
