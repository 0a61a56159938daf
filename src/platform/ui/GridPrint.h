#pragma once

#include "platform/ui/GridExportTable.h"

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

// Lays a computed grid table out on pages and draws them. It knows nothing of the view
// the table came from, so any window that can describe its rows as a TGridExportTable
// prints through it. Table layouts get one line per row, wrapped at word boundaries in
// the column widths (scaled down together when they are wider than the page); card
// layouts get cards of caption and value lines, several side by side, pictures drawn.
//
// A table may have its captions printed atop every page and a row of totals after its
// last row (TGridExportTable::PrintHeader, Footer).
//
// Layout works in units of 1/96 inch, so the screen preview, the printer, a PDF and the
// page pictures all show the same pages. The table is copied; its PictureOf must stay
// valid while pages are drawn. User-interface thread only (fonts and painting).
class TGridPaginator
{
public:
    static constexpr qreal Dpi = 96.0;

    TGridPaginator(TGridExportTable ATable, const QPageLayout& APageLayout);

    const QPageLayout& PageLayout() const { return FPageLayout; }
    const TGridExportTable& Table() const { return FTable; }
    int PageCount() const { return int(FPages.size()); }
    // The first table row drawn on APage (from 0); a footer counts as the row after the
    // last one.
    int FirstRow(int APage) const { return FPages.at(APage).First; }
    int LastRow(int APage) const { return FPages.at(APage).Last; }
    // The whole page in 1/96 inch.
    QSize PageSize() const;

    // Draws APage onto APainter, whose device covers the full paper at ADeviceDpi.
    void PaintPage(QPainter& APainter, int APage, qreal ADeviceDpi) const;
    // Draws every page (or the printer's page range) onto APrinter; empty text on
    // success, else the message for the user.
    QString Print(QPrinter& APrinter) const;
    // APage as a picture of the full paper at 96 dpi on white.
    QImage PageImage(int APage) const;

    // The A4 page of a grid printout: margins 12.7 mm.
    static QPageLayout DefaultPageLayout(QPageLayout::Orientation AOrientation);

private:
    struct TPage
    {
        int First = 0;
        int Last = -1;
    };
    void Paginate();
    void PaintTablePage(QPainter& APainter, const TPage& APage) const;
    void PaintCardPage(QPainter& APainter, const TPage& APage) const;
    qreal TableRowHeight(int ARow) const;
    // The texts of table row ARow; the row after the last one is the footer.
    const QStringList& RowTexts(int ARow) const;
    void PaintTableRow(QPainter& APainter, const QStringList& ATexts, int ARow, qreal ATop, qreal AHeight) const;
    qreal CardHeight() const;
    QRectF ContentRect() const;

    TGridExportTable FTable;
    QPageLayout FPageLayout;
    QFont FFont;
    QList<qreal> FColumnWidths; // table layout, scaled to the page
    QList<qreal> FRowHeights; // table layout, the footer's last
    QStringList FCaptions;
    qreal FHeaderHeight = 0;
    qreal FCardWidth = 0;
    int FCardsPerLine = 1;
    QList<TPage> FPages;
};

// The file name of page APageNo (from 1) of a page-picture export the user asked to be
// saved as AChosen: AChosen without its extension, the number, then "." AExtension. Made
// by concatenation, so "%" or a doubled extension in the name stays as typed.
QString GridPagePictureName(const QString& AChosen, int APageNo, const QString& AExtension);

// Saves every page as a picture named by GridPagePictureName, in AFormat ("JPG", "BMP").
// All pictures are written before any is put in place. Empty text on success.
QString SaveGridPagePictures(const TGridPaginator& APaginator, const QString& AChosen, const QString& AExtension,
    const char* AFormat, QStringList* AWritten = nullptr);

// The print preview of APaginator's pages, from which the user prints. Modal.
void PreviewGridPages(const TGridPaginator& APaginator, QWidget* AParent, const QString& ATitle);
