#pragma once

#include "platform/db/FbConnection.h"

#include <QString>

#include <functional>

// Receives each progress line of a running backup or restore.
using TFbServiceProgress = std::function<void(const QString& ALine)>;

// Backup and restore through the embedded engine's services (verbose output).
//
// Both calls block until the service ends and call AProgress on the calling
// thread for every line the engine reports; run them on a worker thread to keep
// a window responsive. Failures throw EFbError with the engine's text.
//
// Neither call ever leaves a half-written file under the final name: the work goes
// to a temporary file beside the target, which replaces the target only when the
// service succeeded. A failed restore leaves the old database file as it was.

// Backs up the database file ADatabase.Database into ABackupFile (replaced when present).
void FbBackup(
    const TFbConnectionParams& ADatabase, const QString& ABackupFile, const TFbServiceProgress& AProgress = {});

// Restores ABackupFile into the database file ATarget.Database, creating it or
// replacing it. Every connection to the target must be closed before.
void FbRestore(
    const QString& ABackupFile, const TFbConnectionParams& ATarget, const TFbServiceProgress& AProgress = {});
