#pragma once

#include "platform/report/PreparedReport.h"

#include <QFont>
#include <QFontMetricsF>

// Breaks texts into lines with one reference font per style. Widths and heights are in
// millimetres. Not thread-safe: one per preparation.
class TReportTextLayout
{
public:
    // Inner space between a text box's edges and its text.
    static constexpr qreal PaddingX = 0.5;
    static constexpr qreal PaddingY = 0.3;

    explicit TReportTextLayout(const TReportFont& AFont);

    qreal Ascent() const { return FAscent; }
    qreal Descent() const { return FDescent; }
    qreal LineHeight() const { return FLineHeight; }
    // The width of AText set on one line, without padding.
    qreal TextWidth(const QString& AText) const;

    // The lines of AText in a box AWidth wide (padding included); X and Baseline are
    // relative to the box's top left corner and follow the horizontal alignment. Lines too
    // long for a box that may not wrap are cut with an ellipsis.
    // Returns the height the text needs, padding included.
    qreal Layout(const QString& AText, qreal AWidth, Qt::Alignment AAlignment, bool AWordWrap,
        std::vector<TReportTextLine>& ALines) const;

private:
    QFont FFont;
    QFontMetricsF FMetrics;
    qreal FAscent;
    qreal FDescent;
    qreal FLineHeight;
};
