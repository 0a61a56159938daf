#pragma once

#include <QString>
#include <QStringList>

class TFbConnection;

// A number kept in the collection file that every write to the counted tables moves: a
// generator advanced by a trigger on each of them. Results computed from the file (the
// record and list counts) stay true as long as the number has not moved, across runs and
// whatever program wrote the file in between; a rolled-back write moves it too, which
// only costs a count.
//
// The schema's tables and columns stay as they are: files made before the number existed
// get the generator and its triggers when they are opened (EnsureVeloraDataVersion).

inline const QString VeloraDataVersionGenerator = QStringLiteral("GEN_VELORA_DATA_VERSION");

// The tables whose rows the counts read, names included.
const QStringList& VeloraDataVersionTables();
// The statements that make the generator and the trigger of each table.
QString VeloraDataVersionTriggerName(const QString& ATable);
QString VeloraDataVersionTriggerSql(const QString& ATable);

// Makes whatever of the generator and its triggers the open file lacks; returns how many
// objects it made. Does nothing on a closed connection.
int EnsureVeloraDataVersion(TFbConnection* AConnection);

// The file's number, or -1 while the file lacks the generator or any of its triggers (a
// write could then pass without moving it).
qint64 ReadVeloraDataVersion(TFbConnection* AConnection);
