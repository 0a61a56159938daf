#include "data/VeloraBackupRestore.h"

#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/TesBusyScope.h"
#include "framework/TesFolders.h"
#include "framework/TesResourceString.h"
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

// Throws unless AFile opens as a collection: a backup of some other database must not
// take the collection's place.
void CheckIsCollection(const QString& AFile, const QString& ABackupFile)
{
    try {
        TFbConnection probe;
        probe.SetParams(TDMVelora::ConnectionParams(AFile));
        probe.Open();
        // The rows and tables the program reads as soon as a database is open.
        probe.SelectValue(QStringLiteral("SELECT COUNT(*) FROM COM_DATABASE"));
        probe.SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_STATISTICS"));
        probe.SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION"));
        probe.Close();
    } catch (const std::exception&) {
        throw EError(TesResourceString::BackupHoldsNoCollection(ABackupFile));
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
    QString failure;
    try {
        RenameOver(work, database);
    } catch (const std::exception& e) {
        failure = ErrorText(e);
        QFile::remove(work);
    }
    // Back on the database, restored or as it was.
    const bool reopened = ReopenDatabase(ADM, ALists, database, openLists);
    if (!failure.isEmpty())
        throw EError(TesResourceString::RestoreFailed(failure));
    if (!reopened)
        throw EError(TesResourceString::NoDatabaseOpen());
}
