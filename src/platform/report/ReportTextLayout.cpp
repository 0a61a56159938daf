/*
 * Sizes report fonts at a reference resolution and breaks text into positioned lines, measured in
 * millimetres. The constructor builds the font and caches its ascent, descent and line height.
 * Layout fills the caller's vector and returns the box height. A single line that fits, or may not
 * wrap, is measured directly. Other text goes through a QTextLayout, and each line is trimmed, cut
 * with an ellipsis when wrapping is off, aligned, and stacked one line height below the last.
 */
#include "platform/report/ReportTextLayout.h"

#include <QTextLayout>

namespace {

// Multiplying a pixel measure at the reference resolution by this gives millimetres (25.4 mm per
// inch), and dividing millimetres by it gives pixels.
constexpr qreal MillimetresPerPixel = 25.4 / ReportReferenceDpi;

} // namespace

QFont ReportReferenceFont(const TReportFont& AFont)
{
    QFont font(AFont.Family);
    // Points are 1/72 inch, so P points span P * dpi / 72 pixels; rounding and the floor of 1 keep
    // a tiny size from giving a zero pixel size.
    font.setPixelSize(qMax(1, qRound(AFont.PointSize * ReportReferenceDpi / 72.0)));
    font.setBold(AFont.Bold);
    font.setItalic(AFont.Italic);
    font.setUnderline(AFont.Underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

TReportTextLayout::TReportTextLayout(const TReportFont& AFont)
    : FFont(ReportReferenceFont(AFont))
    , FMetrics(FFont)
    , FAscent(FMetrics.ascent() * MillimetresPerPixel)
    , FDescent(FMetrics.descent() * MillimetresPerPixel)
    , FLineHeight((FMetrics.ascent() + FMetrics.descent()) * MillimetresPerPixel)
{ }

qreal TReportTextLayout::TextWidth(const QString& AText) const
{
    return FMetrics.horizontalAdvance(AText) * MillimetresPerPixel;
}

qreal TReportTextLayout::Layout(const QString& AText, qreal AWidth, Qt::Alignment AAlignment, bool AWordWrap,
    std::vector<TReportTextLine>& ALines) const
{
    ALines.clear();
    // A box narrower than both paddings (0.8 mm gives 0.8 - 1.0) leaves an inner width of 0, not a
    // negative one.
    const qreal innerWidth = qMax<qreal>(0, AWidth - 2 * PaddingX);
    auto place = [&](QString ALineText, qreal ALineWidthPx) {
        // A line that may not wrap ends with an ellipsis at the box's edge rather than
        // running into its neighbours.
        if (!AWordWrap && ALineWidthPx * MillimetresPerPixel > innerWidth + 0.001) {
            ALineText = FMetrics.elidedText(ALineText, Qt::ElideRight, innerWidth / MillimetresPerPixel);
            ALineWidthPx = FMetrics.horizontalAdvance(ALineText);
        }
        const qreal width = ALineWidthPx * MillimetresPerPixel;
        qreal x = PaddingX;
        if (AAlignment & Qt::AlignRight)
            x += innerWidth - width;
        else if (AAlignment & Qt::AlignHCenter)
            x += (innerWidth - width) / 2;
        // Lines stack by their index; the third line's baseline is 0.3 + ascent + 2 * line height.
        const qreal baseline = PaddingY + FAscent + qreal(ALines.size()) * FLineHeight;
        ALines.push_back({ ALineText, x, baseline });
    };

    // Empty text places no line but still reserves one line's height.
    if (AText.isEmpty())
        return 2 * PaddingY + FLineHeight;

    // Most report texts are one short line: measure them without a full layout.
    const bool multiLine = AText.contains(QLatin1Char('\n')) || AText.contains(QChar::LineSeparator);
    if (!multiLine) {
        const qreal widthPx = FMetrics.horizontalAdvance(AText);
        if (!AWordWrap || widthPx * MillimetresPerPixel <= innerWidth) {
            place(AText, widthPx);
            return 2 * PaddingY + FLineHeight;
        }
    }

    QString text = AText;
    // "\r\n" is replaced first so it becomes one break, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    QTextLayout layout(text, FFont);
    QTextOption option;
    option.setWrapMode(AWordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    const qreal widthPx = innerWidth / MillimetresPerPixel;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(widthPx);
        QString lineText = text.mid(line.textStart(), line.textLength());
        // Trailing spaces and separators are dropped so that alignment and width measure only the
        // visible text.
        while (!lineText.isEmpty() && (lineText.back().isSpace() || lineText.back() == QChar::LineSeparator))
            lineText.chop(1);
        place(lineText, lineText.isEmpty() ? 0 : FMetrics.horizontalAdvance(lineText));
    }
    layout.endLayout();
    // The height is never less than one line, even when the layout makes no lines.
    return 2 * PaddingY + qreal(qMax<size_t>(1, ALines.size())) * FLineHeight;
}
