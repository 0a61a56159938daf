/*
 * Opens a collection database for the user: it takes a typed path or asks with a file dialog,
 * shows a busy box, switches DMVelora to the file, starts the list module's data and refreshes its
 * lookup data, then records the file as the main database. It also gives the default database
 * folder and file, the folder the dialogs start in, and the engine version a connection reports.
 */
#include "data/VeloraDatabaseOpen.h"

#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/FormVeloraDlgLoadingMsgOnly.h"
#include "framework/TesResourceString.h"
#include "framework/TesUserInput.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include <memory>

QString VeloraDefaultDatabaseFolder()
{
    return QDir::homePath() + QStringLiteral("/Velora Database/");
}

QString VeloraDefaultDatabaseFile()
{
    return VeloraDefaultDatabaseFolder() + QStringLiteral("Velora.fdb");
}

QString DatabaseDialogFolder()
{
    // Only an open connection with a recorded folder counts; otherwise, and also when DMVelora
    // does not exist, the default folder is used.
    if (DMVelora && DMVelora->ADConnection1->Connected() && !DMVelora->FDatabasePath.isEmpty())
        return DMVelora->FDatabasePath;
    return VeloraDefaultDatabaseFolder();
}

bool OpenDatabase(const QString& APath)
{
    QString path = APath.trimmed();
    if (path.isEmpty()) {
        path = QFileDialog::getOpenFileName(
            nullptr, QString(), DatabaseDialogFolder(), TesResourceString::DatabaseFileFilter())
                   .trimmed();
        if (path.isEmpty())
            return false;
    }
    // Checked after the dialog, so a cancelled dialog returns false before any other test.
    if (!DMVelora)
        return false;

    // The box goes on every way out, also when an exception passes.
    std::unique_ptr<TfrmVeloraDlgLoadingMsgOnly> busy(new TfrmVeloraDlgLoadingMsgOnly);
    busy->labStatus->setText(TesResourceString::OpeningDatabase());
    busy->ShowBusy();

    if (!QFileInfo(path).isFile()) {
        // The box is destroyed before the message is shown.
        busy.reset();
        TMessageService::Information(TesResourceString::SpecifiedFileNotExist());
        return false;
    }
    // SetConnection keeps the open database when the new file fails, so "connected" alone
    // does not say that the new file is open.
    if (!DMVelora->SetConnection(path) || !SameDatabaseFile(DMVelora->ADConnection1->Params().Database, path))
        return false;
    ProcessEventsWithoutUserInput(busy.get());

    if (DMVeloraList) {
        DMVeloraList->SetDataSetApplicationStart();
        ProcessEventsWithoutUserInput(busy.get());
        // The database is open whatever the refresh does: its failure is told on its own.
        try {
            DMVeloraList->NimboUpdateLookupData(false);
        } catch (const std::exception& e) {
            TMessageService::Error(QString::fromUtf8(e.what()));
        }
    }

    // Reached only when the switch succeeded; a lookup refresh that threw above does not stop the
    // recording.
    AddDatabaseToList(path, true);
    ProcessEventsWithoutUserInput(busy.get());
    return true;
}

QString DatabaseEngineVersion(TFbConnection* AConnection)
{
    if (!AConnection || !AConnection->Connected())
        return QString();
    // Any error of the query gives an empty text, just as a closed connection does.
    try {
        return AConnection
            ->SelectValue(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE"))
            .toString()
            .trimmed();
    } catch (const std::exception&) {
        return QString();
    }
}
