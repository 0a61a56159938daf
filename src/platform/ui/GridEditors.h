#pragma once

#include "platform/ui/GridColumn.h"

#include <QVariant>

class QEvent;
class QWidget;

// The in-place editors of the grid widgets, one per editor kind, shared by the card
// view and the property grid so that a field edits the same way everywhere.
// Pictures have no in-place editor (nullptr). Combo editors list AColumn.PickItems;
// lookup editors list AColumn.LookupModel and return the key of the chosen row.
QWidget* GridCreateEditor(const TGridColumn& AColumn, QWidget* AParent);
void GridSetEditorValue(QWidget* AEditor, const QVariant& AValue);
// Null for an empty editor.
QVariant GridEditorValue(QWidget* AEditor);

// How an event that reaches an open editor ends the edit: Escape cancels; Enter commits
// (Shift+Enter stays in the editor, a new line in a memo); losing the focus commits,
// except to a popup of the editor (calendar, drop-down list), which is part of the edit.
enum class TGridEditorEnd { None, Commit, Cancel };
TGridEditorEnd GridEditorEndOf(const QEvent* AEvent);
