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

// The same pair for "country names in step": every record's country name is the name of
// the country its ID names (or it has neither country nor name), so the counts by country name may group the
// records by the country's ID and join the few names. Triggers move the mark when a record
// is written with a name that is not its country's, and when a country that records name
// is renamed, given another ID or deleted.
inline const QString VeloraCountryNameMarkGenerator = QStringLiteral("GEN_VELORA_COUNTRY_NAME_MARK");
inline const QString VeloraCountryNameCheckedGenerator = QStringLiteral("GEN_VELORA_COUNTRY_NAME_CHECKED");

enum class TVeloraMark { KeyLinks, CountryNames };

// Makes whatever of AMark's generators and triggers the open file lacks; returns how many
// objects it made. ANewFile: the file was just created and holds no records, so it starts
// checked; otherwise generators made now start unequal. Does nothing on a closed connection.
int EnsureVeloraMark(TFbConnection* AConnection, TVeloraMark AMark, bool ANewFile = false);
// Both marks, as every file gets them when opened or created.
int EnsureVeloraMarks(TFbConnection* AConnection, bool ANewFile = false);

// The mark and its checked number as they stand, both -1 while the file lacks a generator
// or an active trigger (a write could then pass unseen), on a closed connection and on a
// read error.
struct TVeloraMarkState
{
    qint64 Mark = -1;
    qint64 Checked = -1;
    bool IsChecked() const { return Mark >= 0 && Mark == Checked; }
};
TVeloraMarkState ReadVeloraMarkState(TFbConnection* AConnection, TVeloraMark AMark);

// The mark as it stands, or -1 as ReadVeloraMarkState.
qint64 ReadVeloraMark(TFbConnection* AConnection, TVeloraMark AMark);

// Whether the mark equals its checked number (see above): false on a file without the
// generators and triggers, on a closed connection, and on a read error.
bool VeloraMarkChecked(TFbConnection* AConnection, TVeloraMark AMark);

// One row, column FOUND: the number of keyword links without their record, or of records
// whose country name is not their country's. When it is 0 the statement also sets the
// checked number to AMarkValue (the mark read before it began), so that a write meanwhile
// leaves the two unequal. Runs on any attachment of the file.
QString VeloraMarkCheckSql(TVeloraMark AMark, qint64 AMarkValue);

inline int EnsureVeloraKeyLinkMark(TFbConnection* AConnection, bool ANewFile = false)
{
    return EnsureVeloraMark(AConnection, TVeloraMark::KeyLinks, ANewFile);
}
inline qint64 ReadVeloraKeyLinkMark(TFbConnection* AConnection)
{
    return ReadVeloraMark(AConnection, TVeloraMark::KeyLinks);
}
// Whether every keyword link is known to name an existing record.
inline bool VeloraKeyLinksKnownWhole(TFbConnection* AConnection)
{
    return VeloraMarkChecked(AConnection, TVeloraMark::KeyLinks);
}
inline QString VeloraKeyLinkCheckSql(qint64 AMark)
{
    return VeloraMarkCheckSql(TVeloraMark::KeyLinks, AMark);
}
// Whether every record's country name is known to be its country's.
inline bool VeloraCountryNamesInStep(TFbConnection* AConnection)
{
    return VeloraMarkChecked(AConnection, TVeloraMark::CountryNames);
}
