#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <array>

class TDataSetModel;
class TDMVelora;

// What one lookup refresh did.
struct TLookupRefreshResult
{
    // False when the refresh did not run: no answer from the service, a service
    // message, no open database, or the lists were fresh enough.
    bool Ran = false;
    int CountriesAdded = 0;
    int KeywordsAdded = 0;
    // Records of the reply left out: too few fields, a catalogue number that is not a
    // whole number, or a name that is not valid Base64, is empty or holds a control
    // character (such as an escaped NUL).
    int Skipped = 0;
};

// The lookup lists of the open collection database: countries and keywords (all,
// system ones only, those the collection uses), the system statuses, and the distinct
// values of sixteen text columns of the collection. Each list is a query with a model
// of the same name with "ds" in place of "tab" (dsStatusSys for tabStatusSys).
//
// Ownership: owns its datasets and models (QObject children); the connection is not
// owned. One instance, the global DMVeloraList, is made by the main window's start
// sequence and lives until exit; tests make their own.
// Life cycle: every list is closed until its first use. The five start lists open in
// SetDataSetApplicationStart whenever a database is connected; the others open when a
// window first needs them. All of them close as soon as their connection closes or the
// module is given another one, so no list ever shows rows of a database that is no
// longer open.
// Threading: user-interface thread only.
class TDMVeloraList : public QObject
{
    Q_OBJECT
public:
    // The lists, in the order SetDataSetApplicationStart prepares them.
    enum TLookupList : int {
        llCountry,
        llKeywords,
        llCountrySys,
        llKeywordsSys,
        llStatusSys,
        llCountryInColl,
        llKeywordsInColl,
        llAlbum,
        llLocation1,
        llSeries,
        llSize,
        llIssuedBy,
        llPostmark,
        llPostmarkCity,
        llPurchaseFrom,
        llGroup,
        llColor,
        llPrintingType,
        llPrintingBy,
        llPerforation,
        llEmission,
        llFormat,
        llCount
    };

    // Runs on ADMVelora's ADConnection1 and collects update errors with its
    // ReconcileErrorHandler. Without a main data module, SetConnection gives the
    // connection (and the refresh from the web catalogue is not available).
    explicit TDMVeloraList(TDMVelora* ADMVelora = nullptr, QObject* AParent = nullptr);
    ~TDMVeloraList() override;

    // The connection every list runs on (ADConnection1 of the main data module). Giving
    // another one closes every list first.
    void SetConnection(TFbConnection* AConnection);
    TFbConnection* Connection() const { return FConnection; }

    // Update-error handler of the lists whose rows the list editors save
    // (the main data module's ReconcileErrorHandler).
    void SetReconcileErrorHandler(TDataSet::TReconcileErrorEvent AHandler);

    // Each routine (re)builds one list: closes it, sets its SQL text, update table, key
    // and handlers, and opens it when AOpen is true. A failed open raises EDataSetError
    // to the caller and leaves the list closed, its controls attached again.
    void SetDataSetCountry(bool AOpen);
    void SetDataSetKeywords(bool AOpen);
    void SetDataSetCountrySys(bool AOpen);
    void SetDataSetKeywordsSys(bool AOpen);
    void SetDataSetStatusSys(bool AOpen);
    void SetDataSetCountryInColl(bool AOpen);
    void SetDataSetKeywordsInColl(bool AOpen);
    void SetDataSetAlbum(bool AOpen);
    void SetDataSetLocation1(bool AOpen);
    void SetDataSetSeries(bool AOpen);
    void SetDataSetSize(bool AOpen);
    void SetDataSetIssuedBy(bool AOpen);
    void SetDataSetPostmark(bool AOpen);
    void SetDataSetPostmarkCity(bool AOpen);
    void SetDataSetPurchaseFrom(bool AOpen);
    void SetDataSetGroupName(bool AOpen);
    void SetDataSetColor(bool AOpen);
    void SetDataSetPrintingType(bool AOpen);
    void SetDataSetPrintingBy(bool AOpen);
    void SetDataSetPerforation(bool AOpen);
    void SetDataSetEmission(bool AOpen);
    void SetDataSetFormat(bool AOpen);
    // The same by list.
    void SetDataSet(TLookupList AList, bool AOpen);

    // After start and after another database was opened: does nothing without a
    // connected database; else opens the five start lists and prepares every other
    // list closed.
    void SetDataSetApplicationStart();

    // After a web import: reopens those lists a web import can change that are open
    // now. Closed lists stay closed.
    void SetDataSetTagsDoDefault();

    // Shows AValue at once in a distinct-value list (a value a window has just typed),
    // before any save. The row lives in memory only: it is never written back and goes
    // when the list is reopened. Does nothing when the list already holds the value.
    void AddInMemoryValue(TLookupList AList, const QString& AValue);

    // Adds the system countries and keywords of the web catalogue that the open
    // database lacks, in the catalogue language of Settings; rows already there are
    // never changed. Unless AForcedUpdate, it runs only when the lists were last
    // refreshed in another language, or more than 5 days ago, or never. The new rows
    // and the information row (languages and date) are saved in one transaction, so a
    // failed save stores no date and the refresh is tried again next time.
    // A service that does not answer (or answers with a message, which is shown)
    // refreshes nothing and raises nothing; a failed request or save raises EError.
    TLookupRefreshResult NimboUpdateLookupData(bool AForcedUpdate);

    // Closes every list (the connection is going away or changing).
    void CloseLists();

    TDataSet* List(TLookupList AList) const { return FLists[AList]; }
    TDataSetModel* Source(TLookupList AList) const { return FSources[AList]; }

    TDataSet* tabCountry;
    TDataSet* tabKeywords;
    TDataSet* tabCountrySys;
    TDataSet* tabKeywordsSys;
    TDataSet* tabStatusSys;
    TDataSet* tabCountryInColl;
    TDataSet* tabKeywordsInColl;
    TDataSet* tabAlbum;
    TDataSet* tabLocation1;
    TDataSet* tabSeries;
    TDataSet* tabSize;
    TDataSet* tabIssuedBy;
    TDataSet* tabPostmark;
    TDataSet* tabPostmarkCity;
    TDataSet* tabPurchaseFrom;
    TDataSet* tabGroup;
    TDataSet* tabColor;
    TDataSet* tabPrintingType;
    TDataSet* tabPrintingBy;
    TDataSet* tabPerforation;
    TDataSet* tabEmission;
    TDataSet* tabFormat;

    TDataSetModel* dsCountry;
    TDataSetModel* dsKeywords;
    TDataSetModel* dsCountrySys;
    TDataSetModel* dsKeywordsSys;
    TDataSetModel* dsStatusSys;
    TDataSetModel* dsCountryInColl;
    TDataSetModel* dsKeywordsInColl;
    TDataSetModel* dsAlbum;
    TDataSetModel* dsLocation1;
    TDataSetModel* dsSeries;
    TDataSetModel* dsSize;
    TDataSetModel* dsIssuedBy;
    TDataSetModel* dsPostmark;
    TDataSetModel* dsPostmarkCity;
    TDataSetModel* dsPurchaseFrom;
    TDataSetModel* dsGroup;
    TDataSetModel* dsColor;
    TDataSetModel* dsPrintingType;
    TDataSetModel* dsPrintingBy;
    TDataSetModel* dsPerforation;
    TDataSetModel* dsEmission;
    TDataSetModel* dsFormat;

private:
    // One record of the lookup reply that passed every check.
    struct TLookupEntry
    {
        int Number = 0;
        QString Name;
    };
    // Where one list's new rows go, read from its open dataset on the user-interface
    // thread, so the worker that stores them touches no dataset.
    struct TLookupTarget
    {
        QString Table;
        QString Generator;
        QSet<int> Known; // catalogue numbers already there
        int NameSize = 0;
        int NameEnSize = 0;
    };
    static TLookupTarget LookupTarget(TDataSet* AList);
    // Inserts the entries whose numbers are new in ATransaction; returns their count. Any thread.
    int InsertLookupRows(
        const TLookupTarget& ATarget, const QList<TLookupEntry>& AEntries, TFbTransaction& ATransaction);

    QPointer<TDMVelora> FDMVelora;
    std::array<TDataSet*, llCount> FLists {};
    std::array<TDataSetModel*, llCount> FSources {};
    QPointer<TFbConnection> FConnection;
    QMetaObject::Connection FDisconnectWatch;
    TDataSet::TReconcileErrorEvent FReconcileErrorHandler;
};

extern TDMVeloraList* DMVeloraList;
