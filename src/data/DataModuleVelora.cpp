#include "data/DataModuleVelora.h"

#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraIndexStatistics.h"
#include "data/VeloraSchemaObjects.h"
#include "framework/FormVeloraDlgLoadingMsgOnly.h"
#include "framework/TesBusyScope.h"
#include "framework/TesCodec.h"
#include "framework/TesFolders.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesTypes.h"
#include "framework/TesUserInput.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTextStream>

TDMVelora* DMVelora = nullptr;

namespace {

QString g_resourceFolder;

// The information rows are plain queries whose cached changes go back to one table.
// Failed rows go to AModule's reconcile list.
void OpenInfoQuery(TDataSet* ADataSet, TDMVelora* AModule, const QString& ATable, const QString& ASql)
{
    ADataSet->Close();
    ADataSet->UpdateTableName = ATable;
    ADataSet->KeyFields = QStringLiteral("ID");
    ADataSet->GeneratorName.clear();
    ADataSet->SetConnection(AModule->ADConnection1);
    ADataSet->SetSQL(ASql);
    ADataSet->OnReconcileError
        = [AModule](TDataSet& ADataSet, const QString& AError, TUpdateStatus AKind, TReconcileAction& AAction) {
              AModule->ReconcileErrorHandler(ADataSet, AError, AKind, AAction);
          };
    ADataSet->Open();
}

} // namespace

QString VeloraResourceFolder()
{
    if (!g_resourceFolder.isEmpty())
        return g_resourceFolder;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resource/");
}

void SetVeloraResourceFolder(const QString& AFolder)
{
    g_resourceFolder = AFolder.isEmpty() ? QString() : IncludeTrailingPathDelimiter(AFolder);
}

TDMVelora::TDMVelora(QObject* AParent)
    : QObject(AParent)
    , ADConnection1(new TFbConnection(this))
    , ADConnection2(new TFbConnection(this))
    , tabDatabaseInfo(new TDataSet(this))
    , tabStatistics(new TDataSet(this))
    , cdsLanguages(new TDataSet(this))
    , dsLanguages(new TDataSetModel(cdsLanguages, this))
{
    setObjectName(QStringLiteral("DMVelora"));
    ADConnection1->setObjectName(QStringLiteral("ADConnection1"));
    ADConnection2->setObjectName(QStringLiteral("ADConnection2"));
    tabDatabaseInfo->setObjectName(QStringLiteral("tabDatabaseInfo"));
    tabStatistics->setObjectName(QStringLiteral("tabStatistics"));
    cdsLanguages->setObjectName(QStringLiteral("cdsLanguages"));
    dsLanguages->setObjectName(QStringLiteral("dsLanguages"));
    connect(ADConnection1, &TFbConnection::AfterConnect, this, &TDMVelora::OnADConnection1AfterConnect);
    SetValuesDefault();
}

TDMVelora::~TDMVelora()
{
    // The model goes before its dataset, datasets before the connections they read from.
    delete dsLanguages;
    dsLanguages = nullptr;
    delete tabDatabaseInfo;
    delete tabStatistics;
    tabDatabaseInfo = nullptr;
    tabStatistics = nullptr;
    ADConnection2->Close();
    ADConnection1->Close();
}

void TDMVelora::SetValuesDefault()
{
    cdsLanguages->AddFieldDef(QStringLiteral("ID"), ftString, 5);
    cdsLanguages->AddFieldDef(QStringLiteral("NAME"), ftString, 250);
    cdsLanguages->AddFieldDef(QStringLiteral("NAME_UNICODE"), ftString, 250);
    cdsLanguages->AddFieldDef(QStringLiteral("NAME_SHOW"), ftString, 500);
    cdsLanguages->CreateDataSet();
    LoadLanguages();

    FReconcileErrors.clear();
    FDatabaseName.clear();
    FDatabasePath.clear();
    msPicFromDevice.clear();
}

void TDMVelora::LoadLanguages()
{
    const QString fileName = VeloraResourceFolder() + QStringLiteral("Language.dat");
    if (!QFileInfo::exists(fileName)) {
        TMessageService::Information(TesResourceString::MissingProgramFile(fileName));
        return;
    }
    cdsLanguages->EmptyDataSet();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const QString encoded = stream.readLine();
        QString line;
        // One damaged line costs one language, never the start of the program.
        if (encoded.trimmed().isEmpty() || !TryDecodeRadix64(encoded, line))
            continue;
        const QStringList fields = line.split(QLatin1Char('|'));
        if (fields.size() < 2)
            continue;
        const QString nameUnicode = UnescapeWebText(fields.at(1)).trimmed();
        const bool hasEnglishName = fields.size() >= 3;
        const QString name = hasEnglishName ? UnescapeWebText(fields.at(2)).trimmed() : nameUnicode;
        cdsLanguages->Append();
        cdsLanguages->FieldByName(QStringLiteral("ID"))->SetAsString(fields.at(0).trimmed());
        cdsLanguages->FieldByName(QStringLiteral("NAME_UNICODE"))->SetAsString(nameUnicode);
        cdsLanguages->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
        cdsLanguages->FieldByName(QStringLiteral("NAME_SHOW"))
            ->SetAsString(hasEnglishName ? nameUnicode + QStringLiteral(" - ") + name : name);
        cdsLanguages->Post();
    }
    // The list is read-only data, not a change to save.
    cdsLanguages->CommitUpdates();
    cdsLanguages->First();
    ProcessEventsWithoutUserInput();
}

TFbConnectionParams TDMVelora::ConnectionParams(const QString& ADatabase)
{
    TFbConnectionParams params;
    params.Database = ADatabase.trimmed();
    params.UserName = VeloraDbUserName;
    params.Password = VeloraDbPassword;
    params.CharacterSet = QStringLiteral("UTF8");
    return params;
}

void TDMVelora::CheckIsCollection(const QString& ADatabase)
{
    TFbConnection probe;
    probe.SetParams(ConnectionParams(ADatabase));
    probe.Open();
    CheckIsCollection(probe);
    probe.Close();
}

void TDMVelora::CheckIsCollection(TFbConnection& AConnection)
{
    // Preparing a statement resolves every name in it; nothing is read.
    const auto transaction = AConnection.StartReadTransaction();
    for (const TVeloraTableDef& table : VeloraTables()) {
        QStringList columns;
        for (const TVeloraColumnDef& column : table.Columns)
            columns << column.Name;
        AConnection.Prepare(
            QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table.Name), transaction.get());
        if (!table.Generator.isEmpty())
            AConnection.Prepare(
                QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(table.Generator), transaction.get());
    }
    transaction->Commit();
}

bool TDMVelora::SetConnection(const QString& ADatabase)
{
    QString path;
    if (!ADatabase.trimmed().isEmpty()) {
        path = ADatabase;
    } else {
        if (ForceUserStuffPath(*Settings)) {
            Settings->IniDatabaseUserSettings = Settings->UserStuffPath + QStringLiteral("Database.ini");
            TIniFile ini(Settings->IniDatabaseUserSettings);
            if (ini.ValueExists(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName")))
                path = ini.ReadString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName"), QString());
        }
    }
    path = path.trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return ADConnection1->Connected();

    const TFbConnectionParams newParams = ConnectionParams(path);
    const TFbConnectionParams oldParams = ADConnection1->Params();
    const bool wasConnected = ADConnection1->Connected();
    const QString oldName = FDatabaseName;
    const QString oldPath = FDatabasePath;

    try {
        // Try the file on a connection of its own first: a file that the engine cannot
        // open, or one that is not a collection, must not cost the open database.
        CheckIsCollection(path);
        const QFileInfo info(path);
        FDatabaseName = info.fileName();
        FDatabasePath = IncludeTrailingPathDelimiter(info.absolutePath());
        OpenBoth(newParams);
    } catch (const std::exception& e) {
        const QString message = TesResourceString::OpenDatabaseError(QString::fromUtf8(e.what()));
        // Back to the database that was open, or to no database at all.
        FDatabaseName = wasConnected ? oldName : QString();
        FDatabasePath = wasConnected ? oldPath : QString();
        if (ADConnection1->Params().Database != oldParams.Database || !ADConnection1->Connected()) {
            try {
                if (wasConnected) {
                    OpenBoth(oldParams);
                    FSearchTextsKept = VeloraSearchTextsKept(ADConnection1);
                } else {
                    ADConnection2->Close();
                    ADConnection1->Close();
                }
            } catch (const std::exception&) {
                ADConnection2->Close();
                ADConnection1->Close();
                FDatabaseName.clear();
                FDatabasePath.clear();
            }
        }
        TMessageService::Error(message);
        return ADConnection1->Connected();
    }
    // The first open of a file from an older version writes the search texts of every
    // record, a pass over the whole collection (half a minute at a million records): a box
    // tells the user what the wait is for, also at start, before any window.
    std::unique_ptr<TfrmVeloraDlgLoadingMsgOnly> busy;
    bool keptBefore = false;
    try {
        keptBefore = VeloraSearchTextsKept(ADConnection1);
        if (!keptBefore) {
            busy.reset(new TfrmVeloraDlgLoadingMsgOnly);
            busy->labStatus->setText(TesResourceString::PreparingSearchTexts());
            busy->ShowBusy();
        }
    } catch (const std::exception& e) {
        qWarning("Search texts not read: %s", e.what());
    }
    // A file that grew elsewhere, or in an older version of the program, gets the sort
    // indexes and plans that fit its records. Only a matter of speed: a read-only file keeps
    // working without them.
    // The first open of an older or larger file builds the sort indexes: on a worker, while
    // the window goes on painting.
    try {
        TFbConnection* connection = ADConnection1;
        RunInBackground([connection] {
            EnsureVeloraIndexes(connection);
            EnsureVeloraSchemaObjects(connection);
            KeepIndexStatisticsCurrent(connection);
        });
    } catch (const std::exception& e) {
        qWarning("Index statistics not updated: %s", e.what());
    }
    busy.reset();
    try {
        // Nothing of the program removes them once they are there: only a file without
        // them is asked again, after the upgrade that may have written them.
        FSearchTextsKept = keptBefore || VeloraSearchTextsKept(ADConnection1);
    } catch (const std::exception&) {
        FSearchTextsKept = false;
    }
    return ADConnection1->Connected();
}

void TDMVelora::OpenBoth(const TFbConnectionParams& AParams)
{
    ADConnection1->Close();
    ADConnection1->SetParams(AParams);
    FAfterConnectError.clear();
    ADConnection1->Open();
    if (!FAfterConnectError.isEmpty()) {
        const QString error = FAfterConnectError;
        ADConnection1->Close();
        throw EError(error);
    }
    ADConnection2->Close();
    ADConnection2->SetParams(AParams);
    ADConnection2->Open();
}

void TDMVelora::OnADConnection1AfterConnect()
{
    try {
        ADConnection1AfterConnect();
    } catch (const std::exception& e) {
        FAfterConnectError = QString::fromUtf8(e.what());
    }
}

QString TDMVelora::DatabaseFile() const
{
    if (FDatabaseName.isEmpty())
        return QString();
    return IncludeTrailingPathDelimiter(FDatabasePath) + FDatabaseName;
}

bool TDMVelora::ColumnIsCaseInsensitive(const QString& AColumn) const
{
    return ADConnection1->Connected() && FCaseInsensitiveColumns.contains(AColumn);
}

bool TDMVelora::SearchTextsKept() const
{
    return ADConnection1->Connected() && FSearchTextsKept;
}

QString TDMVelora::DatabaseLabelText() const
{
    return TesResourceString::CurrentDatabaseLabel(FDatabaseName);
}

void TDMVelora::ADConnection1AfterConnect()
{
    FCaseInsensitiveColumns.clear();
    FSearchTextsKept = false;
    // The collation of each column as declared, its own or its domain's; only the exact
    // UNICODE_CI matches what a search asks for (an accent-insensitive one would find more).
    const TFbResult columns = ADConnection1->Select(
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                       "JOIN RDB$FIELDS F ON (F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE) "
                       "JOIN RDB$COLLATIONS C ON (C.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                       "AND C.RDB$COLLATION_ID = COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID)) "
                       "WHERE RF.RDB$RELATION_NAME = 'STM_COLLECTION' AND TRIM(C.RDB$COLLATION_NAME) = 'UNICODE_CI'"));
    for (const QVector<QVariant>& row : columns.Rows)
        FCaseInsensitiveColumns.insert(row.value(0).toString());
    emit DatabaseLabelChanged(DatabaseLabelText());
    SetDataSetDatabaseInfo();
    SetDataSetStatistics();
}

void TDMVelora::SetDataSetDatabaseInfo()
{
    OpenInfoQuery(
        tabDatabaseInfo, this, QStringLiteral("COM_DATABASE"), QStringLiteral("SELECT   * FROM   COM_DATABASE "));
}

void TDMVelora::SetDataSetStatistics()
{
    OpenInfoQuery(tabStatistics, this, QStringLiteral("STM_STATISTICS"),
        QStringLiteral("SELECT   * FROM   STM_STATISTICS WHERE   (ID = 1)"));
}

void TDMVelora::WriteDatabaseInfo(const QString& AFieldName, const QVariant& AValue)
{
    try {
        tabDatabaseInfo->Edit();
        tabDatabaseInfo->FieldByName(AFieldName)->SetValue(AValue);
        tabDatabaseInfo->Post();
    } catch (const std::exception& e) {
        if (tabDatabaseInfo->Active()) {
            tabDatabaseInfo->Cancel();
            tabDatabaseInfo->CancelUpdates();
        }
        throw EError(QString::fromUtf8(e.what()));
    }
    // The row's own handler collects into FReconcileErrors as well; the lines of the
    // save itself are the ones reported.
    FReconcileErrors.clear();
    QStringList reconcileErrors;
    const TSaveResult result = ApplyUpdatesAndCommit(*ADConnection1, { tabDatabaseInfo }, reconcileErrors);
    FReconcileErrors.clear();
    if (!result.Ok) {
        // Nothing was stored: the row goes back to what the database holds.
        tabDatabaseInfo->CancelUpdates();
        throw EError(reconcileErrors.isEmpty() ? result.ErrorText
                                               : TesResourceString::ApplyingDataReport(objectName(), reconcileErrors));
    }
}

void TDMVelora::InsertDatabaseInfoBackup(const QDateTime& ADate)
{
    WriteDatabaseInfo(QStringLiteral("DATABASE_LAST_BACKUP"), ADate.date());
}

void TDMVelora::InsertCountryLanguage(const QString& ALanguage)
{
    WriteDatabaseInfo(QStringLiteral("COUNTRY_LANGUAGE"), ALanguage);
}

void TDMVelora::InsertKeywordsLanguage(const QString& ALanguage)
{
    WriteDatabaseInfo(QStringLiteral("KEYWORDS_LANGUAGE"), ALanguage);
}

void TDMVelora::InsertLookupLastUpdate()
{
    WriteDatabaseInfo(QStringLiteral("LOOKUP_LAST_UPDATE"), QDate::currentDate());
}

void TDMVelora::ReconcileErrorHandler(
    TDataSet& ADataSet, const QString& AError, TUpdateStatus AUpdateKind, TReconcileAction& AAction)
{
    FReconcileErrors.append(ReconcileLine(ADataSet.Name(), AUpdateKind, AError));
    AAction = raSkip;
}
