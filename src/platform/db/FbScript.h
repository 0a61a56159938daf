#pragma once

#include <QString>
#include <QStringList>

// Splits an SQL script into its statements, the way the engine's isql reads one:
// statements end with the current terminator (";" at first), "SET TERM x ;"
// switches the terminator (and is itself not returned), statements may span lines
// and several may share a line. A terminator inside a quoted string, a quoted
// name or a comment does not end a statement. Statements are returned trimmed,
// without their terminator; comments outside statements are dropped, text after
// the last terminator is returned as a final statement when it is not blank.
QStringList FbSplitScript(const QString& AScript);

// True when the statement is "SET TERM ..." (any case and spacing).
bool FbIsSetTerm(const QString& AStatement);
