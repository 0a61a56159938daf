#pragma once

#include "platform/ui/GridColumn.h"

#include <QModelIndex>
#include <QVariant>

class QAbstractItemModel;
class QEvent;
class QWidget;

// The in-place editors of the grid widgets, one per editor kind, shared by the card
// view and the property grid so that a field edits the same way everywhere.
// Pictures and read-only columns have no in-place editor (nullptr). Integer editors take
// what AColumn.MinValue to MaxValue allows; editors of typed text at most AColumn.MaxLength
// characters. Combo editors list AColumn.PickItems and take
// free text, an item typed in another case as that item; lookup editors list
// AColumn.LookupModel and return the key of the chosen row. A lookup whose key is the
// shown value itself (a list of the values in use) also takes a value typed that is not
// in the list yet.
// A column with OnEditorButtonClick gets an ellipsis button inside the editor's right
// edge (GridEditorButton); the button never takes the focus, so a click on it does not end
// the edit.
QWidget* GridCreateEditor(const TGridColumn& AColumn, QWidget* AParent);
class QToolButton;
// The ellipsis button of an editor; nullptr when it has none.
QToolButton* GridEditorButton(QWidget* AEditor);
void GridSetEditorValue(QWidget* AEditor, const QVariant& AValue);
// Null for an empty editor.
QVariant GridEditorValue(QWidget* AEditor);
// Makes a typed text the editor's value, as leaving the editor does (a date typed in a
// short form, or refused); done before the value is stored.
void GridCommitEditorText(QWidget* AEditor);

// The cell that an editor of AColumn on the model cell AIndex reads and writes: the
// LookupDataField of the same row when there is one, else AIndex itself.
QModelIndex GridEditorDataIndex(const TGridColumn& AColumn, const QModelIndex& AIndex);
// Fills AEditor from the model cell of AIndex as GridEditorDataIndex says.
void GridLoadEditor(QWidget* AEditor, const TGridColumn& AColumn, const QModelIndex& AIndex);
// Writes the editor's value back when it differs from the stored one; a lookup with its
// own data field also gives AIndex the text of the chosen row, so the cell reads right at
// once. False when the model refused a value.
bool GridStoreEditor(
    QWidget* AEditor, const TGridColumn& AColumn, QAbstractItemModel* AModel, const QModelIndex& AIndex);

// How an event that reaches an open editor ends the edit: Escape cancels; Enter commits
// (Shift+Enter stays in the editor, a new line in a memo); losing the focus commits,
// except to a popup of the editor (calendar, drop-down list), which is part of the edit.
enum class TGridEditorEnd { None, Commit, Cancel };
TGridEditorEnd GridEditorEndOf(const QEvent* AEvent);
