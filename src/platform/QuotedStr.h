#pragma once

#include <QString>

// AText in single quotes with inner single quotes doubled. The one quoting rule of the
// program: SQL text literals that must carry a value (typed filter values, file names in
// CREATE DATABASE), and file names in messages.
QString QuotedStr(const QString& AText);
