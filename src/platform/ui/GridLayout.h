#pragma once

#include <QString>

class TGridCardView;
class TGridTableView;

// Layouts of grid views in INI sections, so that every window keeps its views in the
// two shared layout files, one section per window and view.
//
// A section holds one key per column (card row), named after its field:
// "Column.<FIELD>=<position>,<width>,<visible>", and per view kind its own keys
// (table: the three sort lists, ";"-separated; cards: "CardWidth"). Restoring is
// tolerant: keys of fields the view lacks are ignored, fields without a key keep
// their design values, unreadable values are skipped. An empty file path (no usable
// user folder) makes every call a no-op.
//
// Save rewrites only its own section and raises EIniError when the file cannot be
// written. Restore never raises for the file's content; it returns false when the
// section does not exist (the view is left as it was).
void SaveGridLayout(const TGridTableView& AView, const QString& AIniPath, const QString& ASection);
bool RestoreGridLayout(TGridTableView& AView, const QString& AIniPath, const QString& ASection);

void SaveGridLayout(const TGridCardView& AView, const QString& AIniPath, const QString& ASection);
bool RestoreGridLayout(TGridCardView& AView, const QString& AIniPath, const QString& ASection);
