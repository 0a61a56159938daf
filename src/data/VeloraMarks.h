#pragma once

#include "data/VeloraDatabaseSchema.h"

#include <QString>
#include <QStringList>

#include <atomic>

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
// The triggers move the mark when the write runs, before it commits, and a check cannot see
// what an uncommitted write leaves. So a check reads the mark only at a moment when no
// transaction that has written to the tables the triggers watch is still open, on any
// attachment (ReadVeloraMarkSettled): a write that moved the mark before that moment is
// committed, and the check sees what it left, or rolled back; one that moves it after leaves
// the two unequal. A file has one check at a time (browse/VeloraMarkCheck): the checked
// number is set by a difference to its value, which two checks at once could push past the
// mark.
//
// The program's own deletes of records (Delete Stamps, the record editor's Delete) remove a
// record's keyword links before the record, in the same transaction, so they never move
// the mark.
//
// A file that gets the generators for the first time, or this version's triggers, may
// already hold such links: it starts with the two unequal. A new collection starts with
// them equal (EnsureVeloraSchemaObjects, data/VeloraSchemaObjects).
//
// Limit: each trigger sees another transaction's rows only once they are committed. Two
// transactions open at once, one linking a keyword to a record that the other deletes,
// pass unseen. The program writes a file's links and records one transaction after the
// other, and no other program can open the file while it is open here.

// The same pair for "country names in step": every record's country name is the name of
// the country its ID names (or it has neither country nor name), so the counts by country
// name may group the records by the country's ID and join the few names. Triggers move the
// mark when a record is written with a name that is not its country's, and when a country
// that records name is renamed, given another ID or deleted.

enum class TVeloraMark { KeyLinks, CountryNames };

// The generators of AMark (declared with the schema).
QString VeloraMarkGenerator(TVeloraMark AMark);
QString VeloraMarkCheckedGenerator(TVeloraMark AMark);

// The mark and its checked number as they stand, both -1 while the file cannot vouch for
// them (a generator or an active trigger missing, objects of another version: see
// ReadVeloraGenerators), on a closed connection and on a read error.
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

// How long a check waits for the writes open on the file to end before it gives up (the
// next count asks again).
inline constexpr int VeloraMarkSettleWaitMs = 2000;

// The mark read at a moment when no transaction that has written to the tables its
// triggers watch is open (see above); -1 when no such moment came within AWaitMs, when
// AStop was set, or as ReadVeloraMark. For a check: on an attachment of its own, which
// holds no transaction open meanwhile.
qint64 ReadVeloraMarkSettled(TFbConnection* AConnection, TVeloraMark AMark, const std::atomic_bool* AStop = nullptr,
    int AWaitMs = VeloraMarkSettleWaitMs);

// One row, column FOUND: the number of keyword links without their record, or of records
// whose country name is not their country's. When it is 0 the statement also sets the
// checked number to AMarkValue (the mark read settled before it began), so that a write
// meanwhile leaves the two unequal. Runs on any attachment of the file.
QString VeloraMarkCheckSql(TVeloraMark AMark, qint64 AMarkValue);

// The whole check as the background one runs it, here on AConnection: the mark read
// settled, then VeloraMarkCheckSql. FOUND, or -1 when the mark could not be read settled.
qint64 RunVeloraMarkCheck(TFbConnection* AConnection, TVeloraMark AMark, const std::atomic_bool* AStop = nullptr,
    int AWaitMs = VeloraMarkSettleWaitMs);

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
