#pragma once

#include <QString>
#include <QStringList>

class TFbConnection;

// Creation of collection databases and the list of known databases in Database.ini.
// User-interface thread; the routines use the global DMVelora and Settings.

// Makes a new collection file at AFileName ("/folder/name"; the extension becomes
// ".fdb"), optionally with the sample records, and adds it to the database list
// without making it the main database. A blank name asks with a file dialog. The file is
// built under a temporary name beside the target and renamed into place only when it is
// complete, so a failure leaves no partial file and an existing file it was to replace
// stays as it was. Every refusal and failure is shown as a message. The open database is
// never replaced. Returns true when the file was made.
bool CreateDatabase(const QString& AFileName, bool ASampleData);

// The file CreateDatabase makes for a typed path: trimmed folder and name, the extension
// replaced by (or completed with) ".fdb". Empty when the path is not usable: no folder
// part, no absolute folder, or no file name.
QString DatabaseFileForPath(const QString& APath);

// Whether another process (another instance of the program, another user) has the
// database file ADatabase open. The embedded engine holds an open database file under an
// exclusive lock, and an attach from here fails on it the way a second open does; a file
// this process has open, a file that does not exist and a file that is no database at
// all are not "open elsewhere". Such a file must never be replaced, deleted or renamed
// over: the other program would go on writing into a file that is gone.
bool DatabaseOpenElsewhere(const QString& ADatabase);

// Fills a new database through AConnection with the records of SampleData.dat. Does
// nothing when the connection is not open or the file does not exist. Raises EError
// when the records cannot be saved; nothing of them is then stored.
void ImportSampleData(TFbConnection* AConnection);

// --- The list of known databases in Database.ini (Settings->IniDatabaseUserSettings;
// when that is empty the list is empty and nothing is written).

// Adds APath as the next numbered entry unless it is listed already; with AMakeMain it also
// becomes DatabaseName of DatabaseMain.
void AddDatabaseToList(const QString& APath, bool AMakeMain);
// Removes APath's entry; the later entries move down so the numbers stay without gaps.
// The main database cannot be removed ("You cannot remove an opened database.").
bool RemoveDatabaseFromList(const QString& APath);
// Appends the list entries, the main database first, each path once.
void FillDatabaseList(QStringList& AList);

// "name.fdb - '/folder/name.fdb'", the text of one list entry.
QString DatabaseListEntry(const QString& APath);
// The path of a list entry (its quoted part); empty when the text is no entry.
QString DatabasePathFromEntry(const QString& AEntry);
// Whether two paths name the same database file: compared as canonical paths, with
// case (two names that differ in case are two files).
bool SameDatabaseFile(const QString& APath1, const QString& APath2);
