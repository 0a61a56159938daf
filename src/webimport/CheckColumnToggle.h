#pragma once

#include <QModelIndex>
#include <QObject>
#include <QString>

class TGridCardView;
class TGridTableView;

// Lets the user tick and untick the check box of one field in a grid whose other
// cells are read only: a click on the visible box (press and release on the same box)
// or Space on the current row flips it. The views keep NoEditTriggers, so nothing
// else opens an editor, and a double click on the box is two clicks, not a request to
// show the row's picture. The flip goes through the view's model (an edit and post of
// the row), so whoever listens to the model's changes sees it.
//
// Ownership: a child of the view it serves, installed once; it follows whatever model
// the view shows. User-interface thread only.
class TCheckColumnToggle : public QObject
{
public:
    static TCheckColumnToggle* Install(TGridTableView* AView, const QString& AFieldName);
    static TCheckColumnToggle* Install(TGridCardView* AView, const QString& AFieldName);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TCheckColumnToggle(QObject* AView, const QString& AFieldName);
    // The model index of the check box under APoint (viewport coordinates), if any.
    QModelIndex BoxAt(const QPoint& APoint) const;
    QModelIndex CurrentBox() const;
    bool SearchTyping() const;
    void Flip(const QModelIndex& AIndex);

    TGridTableView* FTable = nullptr;
    TGridCardView* FCards = nullptr;
    QString FFieldName;
    // The box pressed, by row and column: a press may move the current row, and a
    // model that follows its current row may reset on that.
    int FPressedRow = -1;
    int FPressedColumn = -1;
};
