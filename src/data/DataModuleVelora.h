#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class TFbConnection;
struct TFbConnectionParams;

// The folder of Language.dat, DatabaseInfo.dat and SampleData.dat, with a trailing "/".
// By default the "Resource" folder beside the program; tools and tests point it elsewhere.
QString VeloraResourceFolder();
void SetVeloraResourceFolder(const QString& AFolder);

// The main data module: the two connections to the open collection database, its
// information row (COM_DATABASE) and statistics row (STM_STATISTICS) with their
// writers, the catalogue languages read from Language.dat, and the update errors
// collected while a save runs.
//
// Ownership: owns its connections and datasets (QObject children). One instance, the
// global DMVelora, is made by the program entry after Settings and lives until exit;
// tests make their own. Threading: user-interface thread, except that background opens
// and the web search run their own queries on ADConnection1 (the connection serialises
// the calls).
class TDMVelora : public QObject
{
    Q_OBJECT
public:
    explicit TDMVelora(QObject* AParent = nullptr);
    ~TDMVelora() override;

    // Opens ADatabase, or when it is blank the database named as DatabaseName of section
    // DatabaseMain in Database.ini, on both connections. A name that is blank or a file
    // that does not exist changes nothing. The new file is opened and checked before the
    // open database is left, so a failure (shown as "Error at Opening Database.") keeps the
    // old database open on both connections with its name and path. Returns whether
    // ADConnection1 is connected afterwards.
    bool SetConnection(const QString& ADatabase);

    // The parameters both connections use for a database file.
    static TFbConnectionParams ConnectionParams(const QString& ADatabase);

    // Throws unless ADatabase opens as a collection of this program: it must attach, and
    // every table and column of the schema (data/VeloraDatabaseSchema) and every
    // generator must be there, so a file that opens but would fail at its first read
    // (another program's database, a foreign backup) is refused before anything relies
    // on it. Uses a connection of its own; the error carries the engine's text.
    static void CheckIsCollection(const QString& ADatabase);
    // The same check on a connection that is open already.
    static void CheckIsCollection(TFbConnection& AConnection);

    // Reopens the two information rows; runs after every open of ADConnection1.
    void ADConnection1AfterConnect();
    void SetDataSetDatabaseInfo();
    void SetDataSetStatistics();

    // Writers of the information row. Each saves in a transaction of its own and raises
    // EError when the row could not be saved; the row then holds its stored values again.
    void InsertDatabaseInfoBackup(const QDateTime& ADate);
    void InsertCountryLanguage(const QString& ALanguage);
    void InsertKeywordsLanguage(const QString& ALanguage);
    void InsertLookupLastUpdate();

    // The update-error handler of every cached-update dataset of the program: collects the
    // reconcile line and goes on with the next row.
    void ReconcileErrorHandler(
        TDataSet& ADataSet, const QString& AError, TUpdateStatus AUpdateKind, TReconcileAction& AAction);

    // Fills cdsLanguages from Language.dat; a line that does not decode is left out.
    void LoadLanguages();

    // The text of the main window's database label for the open database.
    QString DatabaseLabelText() const;
    // Whether column AColumn of STM_COLLECTION compares without regard to case by its own
    // collation (UNICODE_CI) in the open file. Our files declare every text column so;
    // files made by other tools may not, and a search on such a column must ask for it.
    bool ColumnIsCaseInsensitive(const QString& AColumn) const;
    // Whether the open file keeps every record's search texts (VeloraSearchTextTable), so
    // a search over all fields may read them: known once SetConnection has made them; a
    // file that cannot get them (read-only) is searched as before.
    bool SearchTextsKept() const;
    // Full path of the database last chosen by SetConnection; empty before the first.
    QString DatabaseFile() const;

    TFbConnection* ADConnection1;
    TFbConnection* ADConnection2;
    TDataSet* tabDatabaseInfo;
    TDataSet* tabStatistics;
    TDataSet* cdsLanguages;
    // List source of the catalogue-language pickers.
    TDataSetModel* dsLanguages;

    QStringList FReconcileErrors;
    // File name and folder (with a trailing "/") of the open database; empty when none is open.
    QString FDatabaseName;
    QString FDatabasePath;
    // Hands a picture from the acquisition window to the record editor.
    QByteArray msPicFromDevice;

signals:
    // The main window shows this text as its database label.
    void DatabaseLabelChanged(const QString& AText);

private:
    void SetValuesDefault();
    void WriteDatabaseInfo(const QString& AFieldName, const QVariant& AValue);
    // Opens both connections on AParams (ADConnection1 first); throws on failure.
    void OpenBoth(const TFbConnectionParams& AParams);
    void OnADConnection1AfterConnect();

    // An error of the after-connect work, kept for SetConnection: signal handlers must not throw.
    QString FAfterConnectError;
    // Read after every connect: the case-insensitive text columns of STM_COLLECTION.
    QSet<QString> FCaseInsensitiveColumns;
    // Read at the end of SetConnection; false from every connect until then.
    bool FSearchTextsKept = false;
};

extern TDMVelora* DMVelora;
