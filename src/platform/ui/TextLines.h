#pragma once

#include <QStringList>

class QFont;

// The lines of AText as a box of at most ALines lines of AWidth pixels shows them in
// AFont: broken between words (within a word only when it is wider than a line), the last
// line cut with an ellipsis when the text does not fit. One line is the text cut to the
// width.
QStringList WrappedTextLines(const QString& AText, const QFont& AFont, int AWidth, int ALines);
