#pragma once

#include <QtGlobal>

class TFbConnection;

// A number kept in the collection file that every write to the counted tables moves: a
// generator advanced by a trigger on each of them (VeloraDataVersionTables, declared with
// the schema). Results computed from the file (the record and list counts) stay true as
// long as the number has not moved, across runs and whatever program wrote the file in
// between; a rolled-back write moves it too, which only costs a count.
//
// The number alone does not tell two files apart: a copy of the file put back in its
// place, or a file written from the same copy elsewhere, can reach the same number with
// other rows. So results kept for a later run go with a stamp too, a number the program
// writes into the file when it keeps them (StampVeloraFile); a file that does not carry
// it is another file, or this one as it was before.

// The file's number and stamp; Version is -1 while the file cannot vouch for the number
// (ReadVeloraGenerators: a write could pass without moving it).
struct TVeloraFileState
{
    qint64 Version = -1;
    qint64 Stamp = 0;
    bool Known() const { return Version >= 0; }
    bool operator==(const TVeloraFileState& AOther) const { return Version == AOther.Version && Stamp == AOther.Stamp; }
};

// The file's number, or -1 (see TVeloraFileState).
qint64 ReadVeloraDataVersion(TFbConnection* AConnection);
TVeloraFileState ReadVeloraFileState(TFbConnection* AConnection);
// Writes a new stamp into the file, committed before it returns, and gives the state with
// it. Not known (Version -1) when the file cannot vouch for its number; throws when the
// file cannot be written.
TVeloraFileState StampVeloraFile(TFbConnection* AConnection);
