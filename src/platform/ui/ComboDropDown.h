#pragma once

class QComboBox;

// The list of ACombo opens as a list under (or over) the box, as wide as the box or as
// its view's least width, whichever is more. Some styles (Fusion among them) open the
// list of a box that takes no typing as a menu laid over the box instead: the menu
// ignores the row limit and shows every row up to the screen's height, widens to the
// longest item up to the screen's edge, and keeps to its own width when the view asks
// for more, cutting the items in the middle.
void UseDropDownList(QComboBox* ACombo);

// UseDropDownList, at most ARows rows tall with a scroll bar for the rest. An item wider
// than the list is cut; its model may tell the whole text as Qt::ToolTipRole.
void SetDropDownRows(QComboBox* ACombo, int ARows);
