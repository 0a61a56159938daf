#pragma once

#include <QString>

class TGridTableView;

// The grid layout actions of a window with one table: 0 stores the user's layout, 1
// stores the layout the window was made with as the default and restores the user's, 2
// restores the default (Restore Defaults). Layout storage never stops a window: a layout
// that cannot be stored or read leaves the grid as it is. Nothing without settings.
void LoadSaveGridLayout(TGridTableView& AView, const QString& ASection, int AAction);
