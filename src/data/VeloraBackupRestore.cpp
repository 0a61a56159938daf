#include "data/VeloraBackupRestore.h"

#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/VeloraDataBaseManagment.h"
#include "data/VeloraIndexStatistics.h"
#include "framework/TesBusyScope.h"
#include "framework/TesFolders.h"
#include "framework/TesFunctions.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesTypes.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

QString ErrorText(const std::exception& AError)
{
    return QString::fromUtf8(AError.what());
}

// The file a restore is built in before it takes the database's place.
QString RestoreWorkFile(const QString& ADatabaseFile)
{
    return ADatabaseFile + QStringLiteral(".restore");
}

// The earlier database file while a restored one takes its place; it goes once the
// restored file has opened.
QString ReplacedKeepFile(const QString& ADatabaseFile)
{
    return ADatabaseFile + QStringLiteral(".restore.old");
}

// Throws unless AFile opens as a collection, checked by the code that opens every
// collection: a backup of some other database must not take the collection's place.
void CheckIsCollection(const QString& AFile, const QString& ABackupFile)
{
    try {
        TDMVelora::CheckIsCollection(AFile);
    } catch (const std::exception& e) {
        throw EError(TesResourceString::BackupHoldsNoCollection(ABackupFile) + QLatin1Char('\n') + ErrorText(e));
    }
}

// A second name for the database file, so that its contents survive the rename of the
// restored file over it. A hard link costs nothing; where the file system has none, a copy.
void KeepDatabaseFile(const QString& ADatabaseFile, const QString& AKeepFile)
{
    QFile::remove(AKeepFile);
    if (::link(QFile::encodeName(ADatabaseFile).constData(), QFile::encodeName(AKeepFile).constData()) == 0)
        return;
    if (!QFile::copy(ADatabaseFile, AKeepFile)) {
        QFile::remove(AKeepFile);
        throw EError(QStringLiteral("Cannot keep a copy of the database %1.").arg(QuotedStr(ADatabaseFile)));
    }
}

void RenameOver(const QString& AFrom, const QString& ATo)
{
    if (std::rename(QFile::encodeName(AFrom).constData(), QFile::encodeName(ATo).constData()) != 0)
        throw EError(
            QStringLiteral("Cannot replace the file %1: %2").arg(ATo, QString::fromLocal8Bit(std::strerror(errno))));
}

// Opens the database file on both connections again and, when the lookup module is
// given, the lists that were open before. Returns false when the database could not be
// opened (SetConnection has told the user). A list that fails to open is reported on its
// own: the database itself is open again.
bool ReopenDatabase(TDMVelora& ADM, TDMVeloraList* ALists, const QString& ADatabaseFile,
    const std::vector<TDMVeloraList::TLookupList>& AOpenLists)
{
    if (!ADM.SetConnection(ADatabaseFile))
        return false;
    if (!ALists)
        return true;
    try {
        ALists->SetDataSetApplicationStart();
        for (const TDMVeloraList::TLookupList list : AOpenLists) {
            if (!ALists->List(list)->Active())
                ALists->SetDataSet(list, true);
        }
    } catch (const std::exception& e) {
        TMessageService::Error(ErrorText(e));
    }
    return true;
}

} // namespace

bool HasOpenDatabase(const TDMVelora& ADM)
{
    return ADM.ADConnection1->Connected() && !ADM.DatabaseFile().isEmpty();
}

QString BackupFileName(const QString& AFolder, const QString& ADatabaseFile)
{
    const QFileInfo database(ADatabaseFile);
    return IncludeTrailingPathDelimiter(AFolder) + database.completeBaseName() + QStringLiteral(".fbk");
}

bool EnsureBackupFolder(const QString& AFolder)
{
    if (QFileInfo(AFolder).isDir())
        return true;
    if (!TMessageService::Confirm(TesResourceString::DirectoryNotExistCreate()))
        return false;
    if (!QDir().mkdir(AFolder)) {
        TMessageService::Warning(TesResourceString::CannotCreateDirectory());
        return false;
    }
    return true;
}

bool ConfirmRestore(const QString& ABackupFile)
{
    if (!TMessageService::Confirm(TesResourceString::RestoreQuestion()))
        return false;
    if (!QFileInfo(ABackupFile).isFile()) {
        TMessageService::Warning(TesResourceString::SpecifiedFileNotExist());
        return false;
    }
    return true;
}

void RunServiceOnWorker(
    const std::function<void(const TFbServiceProgress&)>& AWork, const TFbServiceProgress& AProgress)
{
    // Lines are posted to this object; whatever is still queued when it goes is dropped.
    QObject receiver;
    const TFbServiceProgress forward = [&receiver, AProgress](const QString& ALine) {
        if (AProgress)
            QMetaObject::invokeMethod(
                &receiver, [AProgress, ALine] { AProgress(ALine); }, Qt::QueuedConnection);
    };
    const auto deliverQueuedLines
        = qScopeGuard([&receiver] { QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall); });
    RunInBackground([&] { AWork(forward); });
}

void BackupDatabase(TDMVelora& ADM, const QString& ABackupFile, const TFbServiceProgress& AProgress)
{
    if (!HasOpenDatabase(ADM))
        throw EError(TesResourceString::NoDatabaseOpen());
    const QString database = ADM.DatabaseFile();
    // A database that itself ends in ".fbk" would be replaced by its own backup.
    if (SameDatabaseFile(database, ABackupFile))
        throw EError(TesResourceString::BackupWouldOverwriteDatabase(ABackupFile));

    const TFbConnectionParams params = TDMVelora::ConnectionParams(database);
    try {
        RunServiceOnWorker(
            [&](const TFbServiceProgress& AForward) { FbBackup(params, ABackupFile, AForward); }, AProgress);
    } catch (const std::exception& e) {
        throw EError(TesResourceString::BackupFailed(ErrorText(e)));
    }
    ADM.InsertDatabaseInfoBackup(QDateTime::currentDateTime());
}

void RestoreDatabase(
    TDMVelora& ADM, TDMVeloraList* ALists, const QString& ABackupFile, const TFbServiceProgress& AProgress)
{
    if (!HasOpenDatabase(ADM))
        throw EError(TesResourceString::NoDatabaseOpen());
    const QString database = ADM.DatabaseFile();
    const QString work = RestoreWorkFile(database);

    std::vector<TDMVeloraList::TLookupList> openLists;
    if (ALists) {
        for (int list = 0; list < TDMVeloraList::llCount; ++list) {
            if (ALists->List(TDMVeloraList::TLookupList(list))->Active())
                openLists.push_back(TDMVeloraList::TLookupList(list));
        }
    }

    // The backup is restored and checked beside the database, which stays open meanwhile:
    // whatever goes wrong up to here has not touched it.
    try {
        QFile::remove(work);
        const TFbConnectionParams target = TDMVelora::ConnectionParams(work);
        RunServiceOnWorker(
            [&](const TFbServiceProgress& AForward) { FbRestore(ABackupFile, target, AForward); }, AProgress);
        CheckIsCollection(work, ABackupFile);
    } catch (const std::exception& e) {
        QFile::remove(work);
        throw EError(TesResourceString::RestoreFailed(ErrorText(e)));
    }

    // Nothing may be attached to the file that is replaced; the lookup lists close with
    // their connection.
    ADM.ADConnection2->Close();
    ADM.ADConnection1->Close();
    const QString keep = ReplacedKeepFile(database);
    try {
        // Another program that opened the file the moment it was free would go on
        // writing into a file that is gone.
        if (DatabaseOpenElsewhere(database))
            throw EError(TesResourceString::DatabaseOpenElsewhere(database));
        KeepDatabaseFile(database, keep);
        RenameOver(work, database);
    } catch (const std::exception& e) {
        const QString failure = ErrorText(e);
        QFile::remove(work);
        QFile::remove(keep);
        // Back on the database as it was; a failure to open it is told by SetConnection.
        ReopenDatabase(ADM, ALists, database, openLists);
        throw EError(TesResourceString::RestoreFailed(failure));
    }

    if (ReopenDatabase(ADM, ALists, database, openLists)) {
        QFile::remove(keep);
        // The restored file is in place and open; plans fitting its records only make it faster.
        try {
            TFbConnection* connection = ADM.ADConnection1;
            RunInBackground([connection] { UpdateIndexStatistics(connection); });
        } catch (const std::exception& e) {
            qWarning("Index statistics not updated: %s", e.what());
        }
        return;
    }
    // The restored file does not open after all: the earlier database goes back in place.
    try {
        RenameOver(keep, database);
    } catch (const std::exception& e) {
        throw EError(TesResourceString::RestoreFailed(ErrorText(e)) + QLatin1Char('\n') + QuotedStr(keep));
    }
    if (!ReopenDatabase(ADM, ALists, database, openLists))
        throw EError(TesResourceString::NoDatabaseOpen());
    throw EError(TesResourceString::RestoreFailed(TesResourceString::BackupHoldsNoCollection(ABackupFile)));
}

void RemoveLeftoverWorkFiles(const QStringList& ADatabases, const QString& ABackupFolder)
{
    for (const QString& database : ADatabases) {
        if (database.trimmed().isEmpty())
            continue;
        const QString work = RestoreWorkFile(database);
        QStringList leftovers = { work + QStringLiteral(".part"), work };
        if (!ABackupFolder.trimmed().isEmpty())
            leftovers << BackupFileName(ABackupFolder, database) + QStringLiteral(".part");
        bool checked = false;
        for (const QString& file : leftovers) {
            if (!QFileInfo(file).isFile())
                continue;
            // Asked only when there is something to remove: it attaches to the database.
            if (!checked) {
                if (DatabaseOpenElsewhere(database))
                    break;
                checked = true;
            }
            QFile::remove(file);
        }
    }
}

void RemoveLeftoverWorkFiles()
{
    QStringList entries;
    FillDatabaseList(entries);
    QStringList databases;
    for (const QString& entry : entries)
        databases << DatabasePathFromEntry(entry);
    RemoveLeftoverWorkFiles(databases, Settings ? Settings->BackupFolder : QString());
}
