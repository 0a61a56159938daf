/*
 * Makes test database files, either as copies of a build-made template or as a bare lookalike with
 * three one-column tables. It also sets up the program's global Settings and DMVelora for one test
 * and clears them again. OpenCopy needs the DMVelora the TTestVelora constructor made.
 */
#include "TestDatabase.h"

#include "data/DataModuleVelora.h"
#include "framework/TesSettings.h"
#include "platform/db/FbConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

QString TTestDatabase::TemplatePath(TKind AKind)
{
    const QString folder = QStringLiteral(VELORA_TEST_TEMPLATE_DIR);
    // tdSample maps to VeloraSample.fdb, and every other kind to Velora.fdb.
    return folder + (AKind == tdSample ? QStringLiteral("/VeloraSample.fdb") : QStringLiteral("/Velora.fdb"));
}

QString TTestDatabase::ResourceFolder()
{
    return QStringLiteral(VELORA_RESOURCE_DIR);
}

QString TTestDatabase::DefaultFolder()
{
    return QDir::homePath() + QStringLiteral("/Velora Database");
}

QString TTestDatabase::Copy(TKind AKind, const QString& AFileName, const QString& AFolder)
{
    const QString folder = AFolder.isEmpty() ? DefaultFolder() : AFolder;
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the folder " + folder.toStdString());
    const QString target = folder + QLatin1Char('/') + AFileName;
    // QFile::copy does not overwrite, so an existing target is removed first; a failed remove of a
    // missing file is ignored.
    QFile::remove(target);
    if (!QFile::copy(TemplatePath(AKind), target))
        throw std::runtime_error("cannot copy the template database to " + target.toStdString());
    // The copy keeps the template's read-only bits when the build made it so.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The absolute path, so callers can hand it on after the current folder changes.
    return QFileInfo(target).absoluteFilePath();
}

QString TTestDatabase::CreateLookalike(const QString& APath)
{
    // Makes the parent folder and removes any old file at APath before CreateDatabase runs on that
    // path.
    QDir().mkpath(QFileInfo(APath).path());
    QFile::remove(APath);
    const TFbConnectionParams params = TDMVelora::ConnectionParams(APath);
    TFbConnection::CreateDatabase(params);
    TFbConnection connection;
    connection.SetParams(params);
    connection.Open();
    // Each table gets one INT column X and one row holding 1, created through ExecuteScript and
    // filled through Execute on the same connection.
    for (const char* table : { "COM_DATABASE", "STM_STATISTICS", "STM_COLLECTION" }) {
        connection.ExecuteScript(QStringLiteral("CREATE TABLE %1 (X INT);").arg(QLatin1String(table)));
        connection.Execute(QStringLiteral("INSERT INTO %1 (X) VALUES (1)").arg(QLatin1String(table)));
    }
    connection.Close();
    return QFileInfo(APath).absoluteFilePath();
}

// The global Settings and the Resource folder are set before the TDMVelora is made.
TTestVelora::TTestVelora()
    : FSettings(new TSettings)
{
    FSettings->SortOmitWord = ParseSortOmitWords(DefaultSortOmitWords());
    ::Settings = FSettings.get();
    SetVeloraResourceFolder(TTestDatabase::ResourceFolder());
    FDMVelora.reset(new TDMVelora);
    ::DMVelora = FDMVelora.get();
}

// Each global is set to null before its object is deleted, DMVelora first, so neither ever points
// at a deleted object.
TTestVelora::~TTestVelora()
{
    ::DMVelora = nullptr;
    FDMVelora.reset();
    ::Settings = nullptr;
    FSettings.reset();
}

QString TTestVelora::OpenCopy(TTestDatabase::TKind AKind, const QString& AFileName)
{
    const QString path = TTestDatabase::Copy(AKind, AFileName);
    // A false result from SetConnection becomes a std::runtime_error naming the path.
    if (!FDMVelora->SetConnection(path))
        throw std::runtime_error("cannot open the test database " + path.toStdString());
    return path;
}
