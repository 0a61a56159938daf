#pragma once

#include <QString>

class TFbConnection;

// Whether every keyword link names a record that exists. Keyword links have no foreign key,
// so a link may outlive its record (a delete by another tool, an older version of the
// program); a count over the links must then join the records to leave such links out, a
// full pass over the wide records. Two generators kept in the file tell when it need not:
// triggers advance the mark whenever a write may leave a link without its record (a record
// with keyword links deleted or given another ID, a link written for an ID no record has),
// and a check that finds no such link sets the checked number to the mark it read before
// it began. The links are known whole exactly while the two are equal.
//
// A file that gets the generators for the first time may already hold such links: it
// starts with the two unequal. A new collection starts with them equal.
//
// Limit: the triggers see committed rows and their own transaction's. Two transactions
// open at once, one linking a keyword to a record the other deletes, could both pass
// unseen; the embedded engine locks the file to one process, and ours commits each such
// write on its own, so only an outside tool holding the file could do that, which it
// cannot while we have it open.

inline const QString VeloraKeyLinkMarkGenerator = QStringLiteral("GEN_VELORA_KEY_LINK_MARK");
inline const QString VeloraKeyLinkCheckedGenerator = QStringLiteral("GEN_VELORA_KEY_LINK_CHECKED");

// Makes whatever of the generators and their triggers the open file lacks; returns how
// many objects it made. ANewFile: the file was just created and holds no links, so the
// links start known whole; otherwise generators made now start unequal. Does nothing on a
// closed connection.
int EnsureVeloraKeyLinkMark(TFbConnection* AConnection, bool ANewFile = false);

// The mark as it stands, or -1 while the file lacks a generator or an active trigger (a
// write could then leave a link without its record unseen).
qint64 ReadVeloraKeyLinkMark(TFbConnection* AConnection);

// Whether every keyword link is known to name an existing record (see above): false on a
// file without the generators and triggers, on a closed connection, and on a read error.
bool VeloraKeyLinksKnownWhole(TFbConnection* AConnection);

// One row, column ORPHANS: the number of keyword links without their record. When it is 0
// the statement also sets the checked number to AMark (the mark read before it began), so
// that a write meanwhile leaves the two unequal. Runs on any attachment of the file.
QString VeloraKeyLinkCheckSql(qint64 AMark);
