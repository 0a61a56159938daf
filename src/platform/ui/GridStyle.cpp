/*
 * Builds the grid look used when nobody styles it. Content is black on white, and a focused
 * selection takes the platform highlight colour. Other parts get fixed light tints, and category
 * rows are bold. Header gets nothing, so it keeps the widget's own colours and font.
 */
#include "platform/ui/GridStyle.h"

#include <QGuiApplication>
#include <QPalette>

TGridStyles DefaultGridStyles()
{
    const QPalette palette = QGuiApplication::palette();
    TGridStyles styles;
    styles.Content.Color = Qt::white;
    styles.Content.TextColor = Qt::black;
    styles.Selection.Color = palette.color(QPalette::Highlight);
    styles.Selection.TextColor = Qt::white;
    styles.InactiveSelection.Color = QColor(242, 242, 242);
    styles.IncSearch.Color = QColor(254, 177, 101);
    styles.SortField.Color = QColor(242, 242, 242);
    styles.CardCaptions.Color = QColor(215, 228, 242);
    styles.CardDetails.Color = QColor(184, 207, 233);
    styles.Category.Color = QColor(215, 228, 242);
    styles.Category.Font.setBold(true);
    styles.Category.HasFont = true;
    return styles;
}
