#pragma once

#include <QString>

// Text lengths as the database counts them: in characters (Unicode code points). A
// character outside the basic plane, an emoji say, is one character but two UTF-16 units
// of a QString, so QString::left() overcounts it and may cut it in half.
// Pure function, any thread.

// The first AMaxCharacters characters of AText, whole (never half of a surrogate pair);
// an unpaired surrogate counts as one character.
QString LeftCharacters(const QString& AText, qsizetype AMaxCharacters);
