/*
 * Breaks text into at most a given number of lines of a pixel width, using QTextLayout.
 */
#include "platform/ui/TextLines.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

QStringList WrappedTextLines(const QString& AText, const QFont& AFont, int AWidth, int ALines)
{
    const QFontMetrics metrics(AFont);
    if (ALines <= 1)
        return { metrics.elidedText(AText, Qt::ElideRight, AWidth) };
    QStringList lines;
    QTextLayout layout(AText, AFont);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int line = 0; line < ALines; ++line) {
        QTextLine textLine = layout.createLine();
        // When the text runs out, the loop stops early, so the list can hold fewer lines than
        // asked for.
        if (!textLine.isValid())
            break;
        textLine.setLineWidth(AWidth);
        const bool last = line == ALines - 1;
        const QString part
            = last ? AText.mid(textLine.textStart()) : AText.mid(textLine.textStart(), textLine.textLength());
        lines << metrics.elidedText(part.trimmed(), Qt::ElideRight, AWidth);
    }
    layout.endLayout();
    return lines;
}
