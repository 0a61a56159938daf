#pragma once

#include <QModelIndex>

class QAbstractItemView;

// A left click, as the user makes it, on the check box that AView draws for AIndex (the
// item is scrolled into view first). False when the view shows no check box there.
bool ClickCheckBox(QAbstractItemView* AView, const QModelIndex& AIndex);
