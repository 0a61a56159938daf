#pragma once

#include <QColor>
#include <QFont>

// The look of one part of a grid. An invalid colour keeps the grid's own; a style
// without HasFont keeps the widget's font.
struct TGridCellStyle
{
    QColor Color;
    QColor TextColor;
    QFont Font;
    bool HasFont = false;
};

// Colours and fonts of the grid widgets. The program fills it from its style table;
// the grid layer never looks the styles up itself, so it stays free of the program.
struct TGridStyles
{
    TGridCellStyle Content; // data cells and card values
    TGridCellStyle Header;
    TGridCellStyle Selection; // selected rows while the grid has the focus
    TGridCellStyle InactiveSelection; // selected rows while another control has it
    TGridCellStyle IncSearch; // the matched part of the incremental search
    TGridCellStyle SortField; // cells of the columns the data is sorted by
    TGridCellStyle CardCaptions; // caption part of a card row
    TGridCellStyle CardDetails; // card border
    TGridCellStyle Category; // category rows of the property grid
};

// Usable colours for a grid nobody styled (tests, tools).
TGridStyles DefaultGridStyles();
