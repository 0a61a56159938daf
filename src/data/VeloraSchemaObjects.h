#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class TFbConnection;

// The program's own generators, triggers and indexes in a collection file
// (VeloraOwnGenerators, VeloraOwnTriggers, VeloraOwnIndexes in data/VeloraDatabaseSchema)
// and the search texts' table and trigger (VeloraSearchTextTable), made and kept at this
// program's version. Any thread that may use the connection.

// Makes whatever of them the open file lacks or holds inactive, and, when the file holds
// another version of them (or none), gives every trigger this version's body. Whatever a
// trigger made or replaced now kept meanwhile is no longer trusted: unless ANewFile (a file
// just created, with no records yet), its mark is left unchecked and the data version
// moves, so nothing counted before is taken for the file now. The version number is
// written last, so an upgrade cut short is done again at the next open. The search texts
// are written anew whenever their trigger is made or replaced (a pass over every record),
// which moves nothing counted: the data version and the marks stay. Then makes each index
// of the program's own that the file lacks, and builds again one that was set inactive.
// Returns how many objects it made or replaced; nothing on a closed connection.
int EnsureVeloraSchemaObjects(TFbConnection* AConnection, bool ANewFile = false);

// Whether the index of the program's own named AName is in the file and active, so that a
// statement written for it does not fall back to reading the table (one read).
bool VeloraOwnIndexActive(TFbConnection* AConnection, const QString& AName);

// Whether the open file keeps every record's search texts (VeloraSearchTextTable): the
// table and this version's trigger are there and active. Two reads; false on a closed
// connection.
bool VeloraSearchTextsKept(TFbConnection* AConnection);

// The values of AGenerators (of the program's own, in that order), or an empty list
// while the file cannot vouch for them: a generator missing, a trigger that moves one of
// them missing or inactive (a write could pass unseen), or the file's objects of another
// version than this program's (their triggers may move them otherwise). Two reads.
QVector<qint64> ReadVeloraGenerators(TFbConnection* AConnection, const QStringList& AGenerators);
