/*
 * Opens the collection file that VELORA_BENCH_DB names through the program's own data module.
 * Every message box is answered by printing its text to standard error and returning OK. Open
 * installs Settings and DMVelora as globals, and the destructor closes the connection and clears
 * both before releasing them.
 */
#include "BenchCollection.h"

#include "data/DataModuleVelora.h"
#include "framework/TesSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"

#include <QFileInfo>

#include <cstdio>

TBenchCollection::TBenchCollection()
{
    TMessageService::SetAnswerer([](TMsgDlgType, const QString& AText, int) {
        std::fprintf(stderr, "%s\n", qPrintable(AText));
        return int(mrOk);
    });
}

TBenchCollection::~TBenchCollection()
{
    if (FDataModule)
        FDataModule->ADConnection1->Close();
    // The globals are cleared before the objects they point to are destroyed, so neither global
    // outlives its object.
    DMVelora = nullptr;
    FDataModule.reset();
    Settings = nullptr;
}

bool TBenchCollection::Open()
{
    const QString database = qEnvironmentVariable("VELORA_BENCH_DB");
    if (database.isEmpty() || !QFileInfo::exists(database)) {
        std::fprintf(stderr, "Set VELORA_BENCH_DB to a collection file made by 'velora-db generate'.\n");
        return false;
    }
    FSettings = std::make_unique<TSettings>();
    Settings = FSettings.get();
    FDataModule = std::make_unique<TDMVelora>();
    DMVelora = FDataModule.get();
    if (!FDataModule->SetConnection(QFileInfo(database).absoluteFilePath())) {
        std::fprintf(stderr, "Cannot open %s\n", qPrintable(database));
        return false;
    }
    return true;
}
