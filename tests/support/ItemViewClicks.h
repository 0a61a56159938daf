#pragma once

#include <QModelIndex>
#include <QPoint>

class QAbstractItemView;

// The centre of the check box that AView draws for AIndex, in its viewport's coordinates
// (the item is scrolled into view first); (-1, -1) when the view shows no check box there.
QPoint CheckBoxCentre(QAbstractItemView* AView, const QModelIndex& AIndex);

// A left click, as the user makes it, on the check box that AView draws for AIndex (the
// item is scrolled into view first). False when the view shows no check box there.
bool ClickCheckBox(QAbstractItemView* AView, const QModelIndex& AIndex);
