#pragma once

class QComboBox;

// The list of ACombo opens under (or over) the box, as wide as the box and at most ARows
// rows tall, with a scroll bar for the rest. Some styles (Fusion among them) open the list
// of a box that takes no typing as a menu laid over the box instead: they ignore the row
// limit, show every row up to the screen's height and widen the menu to the longest item,
// up to the screen's edge. An item wider than the box is cut; its model may tell the
// whole text as Qt::ToolTipRole.
void SetDropDownRows(QComboBox* ACombo, int ARows);
