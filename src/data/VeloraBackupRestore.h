#pragma once

#include "platform/db/FbService.h"

#include <QString>
#include <QStringList>

#include <functional>

class TDMVelora;
class TDMVeloraList;

// Backup and restore of the open collection database, without windows: the names of
// backup files, the questions before the work, and the engine's services run on a worker
// thread. The management window and the backup and restore dialog share them.
//
// Threading: user-interface thread. Backup and restore block their caller but keep the
// event loop running while the worker does the work, so windows stay painted and the
// progress lines reach AProgress on the user-interface thread as they come. The callers
// disable their controls meanwhile.

// Whether a database is open for a backup or restore.
bool HasOpenDatabase(const TDMVelora& ADM);

// The backup file of ADatabaseFile in AFolder: the folder and the database's file name with
// its extension replaced by ".fbk". A later backup of the same database to the same folder
// gets the same name.
QString BackupFileName(const QString& AFolder, const QString& ADatabaseFile);

// Makes sure the backup folder exists: asks "Create?" when it does not and creates it (one
// level). False when the user said No or the folder could not be made (with a warning).
bool EnsureBackupFolder(const QString& AFolder);

// Asks whether to overwrite the open database, then checks that ABackupFile exists
// (warning when not). True when the restore may go ahead.
bool ConfirmRestore(const QString& ABackupFile);

// Runs AWork, a blocking service call, on a worker thread and waits with the event loop
// running (the wheel of the current busy box turns). Every line AWork reports reaches
// AProgress on the calling thread, all of them before this returns. An exception of
// AWork is raised again here.
void RunServiceOnWorker(
    const std::function<void(const TFbServiceProgress&)>& AWork, const TFbServiceProgress& AProgress);

// Backs up the open database of ADM into ABackupFile while both connections stay open,
// then stores today as DATABASE_LAST_BACKUP of the information row. The backup is written
// beside ABackupFile and takes its name only when complete, so an earlier backup survives
// a failure. Raises EError with a text for the user: no database open, the name would be
// the database itself, the service failed, or the date could not be stored.
void BackupDatabase(TDMVelora& ADM, const QString& ABackupFile, const TFbServiceProgress& AProgress = {});

// Replaces the open database of ADM with the contents of ABackupFile. The backup is
// restored into a file beside the database while the database stays open, and must come
// out complete and pass TDMVelora::CheckIsCollection; only then are both connections
// closed, the restored file renamed over the database, and both connections opened again
// (the information rows with them), and ALists (may be null) reopens its start lists and
// every list that was open before. The replaced file is kept under a second name until the
// restored one has opened, and put back when it does not. A bad, truncated or foreign
// backup, or a database that another program opened meanwhile, leaves the database as it
// was and open; every failure raises EError with a text for the user.
void RestoreDatabase(
    TDMVelora& ADM, TDMVeloraList* ALists, const QString& ABackupFile, const TFbServiceProgress& AProgress = {});

// Removes what a backup or restore that was killed half-way left behind: the work files
// "<database>.restore.part" and "<database>.restore" beside each of ADatabases, and the
// "<name>.fbk.part" of each in ABackupFolder (may be empty). Only these names are
// touched. The files of a database that another program has open are left alone: its
// own backup or restore may be writing them.
void RemoveLeftoverWorkFiles(const QStringList& ADatabases, const QString& ABackupFolder);
// The same for every database of the list in Database.ini and the backup folder of
// Settings; the program runs it at start.
void RemoveLeftoverWorkFiles();
