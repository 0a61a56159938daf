#pragma once

#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

// The display list of a prepared report: pages of positioned items in millimetres, with
// every text already broken into lines. Screen, printer, PDF and images draw these same
// lines, so a text wraps and a band breaks identically on every device. Pictures stay in
// their encoded form until a page is painted. Plain data: build it on one thread, read it
// from any.

// Texts are measured with fonts sized in pixels at this resolution, never at a device's.
constexpr qreal ReportReferenceDpi = 1200;

struct TReportTextLine
{
    QString Text;
    qreal X = 0; // millimetres from the item's left edge
    qreal Baseline = 0; // millimetres from the item's top edge
};

// How items look; items point at one of these by index. One style per template object.
struct TReportStyle
{
    TReportFont Font;
    QColor TextColor = Qt::black;
    int Frame = rfNone;
    qreal FrameWidth = 0.2;
    QColor FrameColor = Qt::black;
    QColor Fill;
    TReportPictureFit Fit = TReportPictureFit::KeepAspect;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    QString NumberFormat; // how fractional numbers show: "#,##0.00"; empty: as they come
};

// Whether a text shows one number and nothing else, and of which kind.
enum class TReportNumberKind : quint8 { None, Whole, Fraction };

struct TReportItem
{
    TReportObjectKind Kind = TReportObjectKind::Text;
    int Style = 0;
    QRectF Rect; // on the page; for a line from its top left to its bottom right
    std::vector<TReportTextLine> Lines;
    QByteArray Picture; // encoded (JPEG, PNG, ...), shared with the source value
    // A text that shows one number alone keeps its value, so that spreadsheets get a
    // number with its display format rather than the text of it.
    TReportNumberKind NumberKind = TReportNumberKind::None;
    double Number = 0;
};

struct TReportPage
{
    QSizeF Size; // millimetres
    std::vector<TReportItem> Items;
};

struct TPreparedReport
{
    QString Name;
    std::vector<TReportStyle> Styles;
    std::vector<TReportPage> Pages;
    bool Cancelled = false;

    int PageCount() const { return int(Pages.size()); }
};

// The font a style is measured and drawn with: its size in pixels at the reference
// resolution, without hinting, so widths scale linearly to every device.
QFont ReportReferenceFont(const TReportFont& AFont);
