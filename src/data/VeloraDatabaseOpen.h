#pragma once

#include <QString>

class TFbConnection;

// Opening a collection database and making it the one the program starts with.
// User-interface thread; uses the globals DMVelora, Settings and, when it exists,
// DMVeloraList.

// Opens APath on both connections of DMVelora and records it in Database.ini as the
// main database. A blank path asks with a file dialog (Cancel: false). A file that does
// not exist ("The specified file does not exist."), or that the engine cannot open (the
// engine's error), leaves the open database as it was and writes nothing. Returns true when the
// database is open and recorded.
bool OpenDatabase(const QString& APath);

// The folder the file dialogs of the database list start in: the open database's folder
// when one is open, else the default database folder "~/Velora Database/".
QString DatabaseDialogFolder();

// The default database folder, "Velora Database/" in the home folder, with a trailing "/".
QString VeloraDefaultDatabaseFolder();
// The file the first start offers: "Velora.fdb" in the default database folder.
QString VeloraDefaultDatabaseFile();

// The version of the database engine behind AConnection as the engine reports it
// ("3.0.11"); empty when the connection is not open or the engine does not say.
QString DatabaseEngineVersion(TFbConnection* AConnection);
