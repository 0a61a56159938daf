#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <ostream>

// How GoogleTest shows Qt values in failure messages. Without these it prints a QString
// as the raw bytes of its UTF-16 storage. The build includes this header in every test
// source, so every test prints Qt values the same way (two ways in one binary would also
// break the one-definition rule for GoogleTest's printer templates).

// Quoted UTF-8 text; line breaks, tabs, quotes and other control characters escaped.
void PrintTo(const QString& AText, std::ostream* AOut);
// Quoted bytes; non-printable bytes as \xNN.
void PrintTo(const QByteArray& ABytes, std::ostream* AOut);
// The type and the value, as qDebug shows them: QVariant(int, 5), QVariant(Invalid).
void PrintTo(const QVariant& AValue, std::ostream* AOut);
