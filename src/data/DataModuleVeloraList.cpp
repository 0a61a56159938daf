/*
 * Holds the lookup lists as one table of definitions and builds each list from its own row. The
 * constructor makes a dataset and a model for each entry and copies their pointers into the named
 * members. SetConnection binds every list to one connection and closes them all just before that
 * connection disconnects. SetDataSet applies one definition's SQL, update table, key, generator
 * and error handler, and opens the list if asked. The start, web-import and in-memory routines all
 * index ListDefs and FLists by the same enum value, so the enum order and the table order must
 * match.
 */
#include "data/DataModuleVeloraList.h"

#include "data/DataModuleVelora.h"
#include "data/LookupRefreshMark.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"

// Global instance pointer. It starts null, and the destructor clears it only when it points at the
// instance being destroyed.
TDMVeloraList* DMVeloraList = nullptr;

namespace {

// One definition per lookup list, indexed by TLookupList. SetDataSet copies its text fields onto
// the list's dataset every time the list is rebuilt.
struct TLookupListDef
{
    // Object name given to the dataset.
    const char* DataSetName;
    // Object name given to the model built over the dataset.
    const char* SourceName;
    // Sent exactly as written, blanks included.
    const char* Sql;
    // Empty for the distinct-value lists: their rows are never written back.
    const char* UpdateTable;
    // For the distinct-value lists this is also the single selected column that AddInMemoryValue
    // locates and fills, such as SERIES for tabSeries.
    const char* KeyFields;
    // Lists that take a new row's ID from the generator as soon as it is inserted.
    const char* Generator;
    // Lists whose failed rows go to the main data module's reconcile handler.
    bool ReconcileHandler;
    // Lists whose contents a web import can change.
    bool ChangedByWebImport;
};

// Entry i defines FLists[i] and FSources[i], so the enum and this table must add and order lists
// the same way. For example, entry 19 is tabPerforation: it has no update table, and both of its
// flags are true.
const TLookupListDef ListDefs[TDMVeloraList::llCount] = {
    { "tabCountry", "dsCountry", "SELECT   * FROM   STM_COUNTRY ORDER BY   NAME ", "STM_COUNTRY", "ID", "", true,
        false },
    { "tabKeywords", "dsKeywords", "SELECT   * FROM   STM_KEYWORDS ORDER BY   NAME ", "STM_KEYWORDS", "ID", "", true,
        false },
    { "tabCountrySys", "dsCountrySys", "SELECT   * FROM   STM_COUNTRY WHERE   SYS = 1 ORDER BY   NAME ", "STM_COUNTRY",
        "ID", "STM_COUNTRY_ID_GEN", false, false },
    { "tabKeywordsSys", "dsKeywordsSys", "SELECT   * FROM   STM_KEYWORDS WHERE   SYS = 1 ORDER BY   NAME ",
        "STM_KEYWORDS", "ID", "STM_KEYWORDS_ID_GEN", false, false },
    { "tabStatusSys", "dsStatusSys", "SELECT   * FROM   STM_STATUS WHERE   SYS = 1 ORDER BY   ID ", "STM_STATUS", "ID",
        "", false, false },
    { "tabCountryInColl", "dsCountryInColl",
        "SELECT   * FROM   STM_COUNTRY WHERE   (ID IN (SELECT COU_ID FROM STM_COLLECTION)) ORDER BY   NAME ",
        "STM_COUNTRY", "ID", "", false, true },
    { "tabKeywordsInColl", "dsKeywordsInColl",
        "SELECT   * FROM   STM_KEYWORDS WHERE   ID IN (SELECT KEY_ID FROM STM_COL_KEY_LINK) ORDER BY   NAME ",
        "STM_KEYWORDS", "ID", "", false, true },
    { "tabAlbum", "dsAlbum",
        "SELECT    LOCATION_ALBUM FROM    STM_COLLECTION WHERE    NOT(LOCATION_ALBUM IS NULL) AND    (LOCATION_ALBUM "
        "<> '') GROUP BY    LOCATION_ALBUM ",
        "", "LOCATION_ALBUM", "", false, false },
    { "tabLocation1", "dsLocation1",
        "SELECT    LOCATION1 FROM    STM_COLLECTION WHERE    NOT(LOCATION1 IS NULL) AND    (LOCATION1 <> '') GROUP BY  "
        "  LOCATION1 ",
        "", "LOCATION1", "", false, false },
    { "tabSeries", "dsSeries",
        "SELECT    SERIES FROM    STM_COLLECTION WHERE    NOT(SERIES IS NULL) AND    (SERIES <> '') GROUP BY    "
        "SERIES ",
        "", "SERIES", "", false, true },
    { "tabSize", "dsSize",
        "SELECT    SIZE FROM    STM_COLLECTION WHERE    NOT(SIZE IS NULL) AND    (SIZE <> '') GROUP BY    SIZE ", "",
        "SIZE", "", false, true },
    { "tabIssuedBy", "dsIssuedBy",
        "SELECT    ISSUED_BY FROM    STM_COLLECTION WHERE    NOT(ISSUED_BY IS NULL) AND    (ISSUED_BY <> '') GROUP BY  "
        "  ISSUED_BY ",
        "", "ISSUED_BY", "", false, false },
    { "tabPostmark", "dsPostmark",
        "SELECT    POSTMARK FROM    STM_COLLECTION WHERE    NOT(POSTMARK IS NULL) AND    (POSTMARK <> '') GROUP BY    "
        "POSTMARK ",
        "", "POSTMARK", "", false, false },
    { "tabPostmarkCity", "dsPostmarkCity",
        "SELECT    POSTMARK_CITY FROM    STM_COLLECTION WHERE    NOT(POSTMARK_CITY IS NULL) AND    (POSTMARK_CITY <> "
        "'') GROUP BY    POSTMARK_CITY ",
        "", "POSTMARK_CITY", "", false, false },
    { "tabPurchaseFrom", "dsPurchaseFrom",
        "SELECT    PURCHASE_FROM FROM    STM_COLLECTION WHERE    NOT(PURCHASE_FROM IS NULL) AND    (PURCHASE_FROM <> "
        "'') GROUP BY    PURCHASE_FROM ",
        "", "PURCHASE_FROM", "", false, false },
    { "tabGroup", "dsGroup",
        "SELECT    GROUP_NAME FROM    STM_COLLECTION WHERE    NOT(GROUP_NAME IS NULL) AND    (GROUP_NAME <> '') GROUP "
        "BY    GROUP_NAME ",
        "", "GROUP_NAME", "", false, false },
    { "tabColor", "dsColor",
        "SELECT    COLOR FROM    STM_COLLECTION WHERE    NOT(COLOR IS NULL) AND    (COLOR <> '') GROUP BY    COLOR ",
        "", "COLOR", "", false, true },
    { "tabPrintingType", "dsPrintingType",
        "SELECT    PRINTING_TYPE FROM    STM_COLLECTION WHERE    NOT(PRINTING_TYPE IS NULL) AND    (PRINTING_TYPE <> "
        "'') GROUP BY    PRINTING_TYPE ",
        "", "PRINTING_TYPE", "", false, true },
    { "tabPrintingBy", "dsPrintingBy",
        "SELECT    PRINTING_BY FROM    STM_COLLECTION WHERE    NOT(PRINTING_BY IS NULL) AND    (PRINTING_BY <> '') "
        "GROUP BY    PRINTING_BY ",
        "", "PRINTING_BY", "", false, false },
    { "tabPerforation", "dsPerforation",
        "SELECT   PERFORATION FROM   STM_COLLECTION WHERE    NOT(PERFORATION IS NULL) AND    (PERFORATION <> '') GROUP "
        "BY   PERFORATION",
        "", "PERFORATION", "", true, true },
    { "tabEmission", "dsEmission",
        "SELECT   EMISSION FROM   STM_COLLECTION WHERE    NOT(EMISSION IS NULL) AND    (EMISSION <> '') GROUP BY   "
        "EMISSION",
        "", "EMISSION", "", true, true },
    { "tabFormat", "dsFormat",
        "SELECT   FORMAT FROM   STM_COLLECTION WHERE    NOT(FORMAT IS NULL) AND    (FORMAT <> '') GROUP BY   FORMAT",
        "", "FORMAT", "", true, true },
};

} // namespace

// Builds one closed dataset without SQL and one model per definition. It then wires the reconcile
// handler and the connection when a main module is given.
TDMVeloraList::TDMVeloraList(TDMVelora* ADMVelora, QObject* AParent)
    : QObject(AParent)
    , FDMVelora(ADMVelora)
{
    setObjectName(QStringLiteral("DMVeloraList"));
    for (int i = 0; i < llCount; ++i) {
        // Parented to this module, so it is destroyed with it.
        auto* list = new TDataSet(this);
        list->setObjectName(QString::fromLatin1(ListDefs[i].DataSetName));
        // One handler for every list: the readers of the refresh mark learn that the
        // list was reopened and must refill their check lists.
        list->AfterOpen = [](TDataSet& ADataSet) { ADataSet.Tag = LookupListReopenedMark; };
        // The model wraps the dataset, and both are children of the module.
        auto* source = new TDataSetModel(list, this);
        source->setObjectName(QString::fromLatin1(ListDefs[i].SourceName));
        FLists[i] = list;
        FSources[i] = source;
    }
    // The named members alias the array slots: tabSeries is the same object that List(llSeries)
    // returns.
    tabCountry = FLists[llCountry];
    tabKeywords = FLists[llKeywords];
    tabCountrySys = FLists[llCountrySys];
    tabKeywordsSys = FLists[llKeywordsSys];
    tabStatusSys = FLists[llStatusSys];
    tabCountryInColl = FLists[llCountryInColl];
    tabKeywordsInColl = FLists[llKeywordsInColl];
    tabAlbum = FLists[llAlbum];
    tabLocation1 = FLists[llLocation1];
    tabSeries = FLists[llSeries];
    tabSize = FLists[llSize];
    tabIssuedBy = FLists[llIssuedBy];
    tabPostmark = FLists[llPostmark];
    tabPostmarkCity = FLists[llPostmarkCity];
    tabPurchaseFrom = FLists[llPurchaseFrom];
    tabGroup = FLists[llGroup];
    tabColor = FLists[llColor];
    tabPrintingType = FLists[llPrintingType];
    tabPrintingBy = FLists[llPrintingBy];
    tabPerforation = FLists[llPerforation];
    tabEmission = FLists[llEmission];
    tabFormat = FLists[llFormat];

    // The same mapping for the models, which Source() also returns.
    dsCountry = FSources[llCountry];
    dsKeywords = FSources[llKeywords];
    dsCountrySys = FSources[llCountrySys];
    dsKeywordsSys = FSources[llKeywordsSys];
    dsStatusSys = FSources[llStatusSys];
    dsCountryInColl = FSources[llCountryInColl];
    dsKeywordsInColl = FSources[llKeywordsInColl];
    dsAlbum = FSources[llAlbum];
    dsLocation1 = FSources[llLocation1];
    dsSeries = FSources[llSeries];
    dsSize = FSources[llSize];
    dsIssuedBy = FSources[llIssuedBy];
    dsPostmark = FSources[llPostmark];
    dsPostmarkCity = FSources[llPostmarkCity];
    dsPurchaseFrom = FSources[llPurchaseFrom];
    dsGroup = FSources[llGroup];
    dsColor = FSources[llColor];
    dsPrintingType = FSources[llPrintingType];
    dsPrintingBy = FSources[llPrintingBy];
    dsPerforation = FSources[llPerforation];
    dsEmission = FSources[llEmission];
    dsFormat = FSources[llFormat];

    // Without a main module the lists stay unconnected until a caller uses SetConnection, and no
    // reconcile handler is stored.
    if (ADMVelora) {
        // The lambda captures the QPointer, so once the main module is gone the handler does
        // nothing instead of calling into it. At this point every list still has empty SQL, so
        // SetReconcileErrorHandler only stores the handler.
        SetReconcileErrorHandler([dm = FDMVelora](TDataSet& ADataSet, const QString& AError, TUpdateStatus AKind,
                                     TReconcileAction& AAction) {
            if (dm)
                dm->ReconcileErrorHandler(ADataSet, AError, AKind, AAction);
        });
        SetConnection(ADMVelora->ADConnection1);
    }
}

// Removes the disconnect watch so the connection cannot call CloseLists on a destroyed module. It
// clears the global only if the global points here, so destroying a second instance leaves the
// first one's global in place.
TDMVeloraList::~TDMVeloraList()
{
    if (FDisconnectWatch)
        disconnect(FDisconnectWatch);
    if (DMVeloraList == this)
        DMVeloraList = nullptr;
}

// Giving the same connection again does nothing, and open lists stay open. Otherwise the lists are
// closed before they move, and the old watch is dropped so that a later disconnect of the previous
// connection no longer closes them.
void TDMVeloraList::SetConnection(TFbConnection* AConnection)
{
    if (FConnection == AConnection)
        return;
    CloseLists();
    if (FDisconnectWatch)
        disconnect(FDisconnectWatch);
    FDisconnectWatch = {};
    FConnection = AConnection;
    // Each dataset gets the connection now, and SetDataSet sets it again on every rebuild.
    for (TDataSet* list : FLists)
        list->SetConnection(AConnection);
    // Rows of a database that is going away must not stay on show, nor be saved into
    // the next one.
    if (AConnection)
        FDisconnectWatch = connect(AConnection, &TFbConnection::BeforeDisconnect, this, &TDMVeloraList::CloseLists);
}

// Stores the handler for later rebuilds and installs it at once on flagged lists that already have
// SQL, meaning lists SetDataSet has built at least once. Lists that are not yet built receive it
// when SetDataSet runs.
void TDMVeloraList::SetReconcileErrorHandler(TDataSet::TReconcileErrorEvent AHandler)
{
    FReconcileErrorHandler = std::move(AHandler);
    for (int i = 0; i < llCount; ++i) {
        if (ListDefs[i].ReconcileHandler && !FLists[i]->SQL().isEmpty())
            FLists[i]->OnReconcileError = FReconcileErrorHandler;
    }
}

// Order matters: detach the controls, close, set every property, then open, so no attached view
// sees a half-configured list. The scope object reattaches the controls when it goes out of scope,
// including when Open throws.
void TDMVeloraList::SetDataSet(TLookupList AList, bool AOpen)
{
    const TLookupListDef& def = ListDefs[AList];
    TDataSet* list = FLists[AList];
    TDisableControlsScope detached(list);
    list->Close();
    list->UpdateTableName = QString::fromLatin1(def.UpdateTable);
    list->KeyFields = QString::fromLatin1(def.KeyFields);
    list->GeneratorName = QString::fromLatin1(def.Generator);
    // Lists that are not flagged get no handler, so the definition alone decides which lists
    // report failed rows.
    list->OnReconcileError = def.ReconcileHandler ? FReconcileErrorHandler : nullptr;
    // Reapplied so that a list built after a connection change still runs on the current
    // connection.
    list->SetConnection(FConnection);
    list->SetSQL(QString::fromLatin1(def.Sql));
    if (AOpen)
        list->Open();
}

// Each of these wrappers forwards to SetDataSet with its own enum value. SetDataSetGroupName uses
// llGroup.
void TDMVeloraList::SetDataSetCountry(bool AOpen)
{
    SetDataSet(llCountry, AOpen);
}

void TDMVeloraList::SetDataSetKeywords(bool AOpen)
{
    SetDataSet(llKeywords, AOpen);
}

void TDMVeloraList::SetDataSetCountrySys(bool AOpen)
{
    SetDataSet(llCountrySys, AOpen);
}

void TDMVeloraList::SetDataSetKeywordsSys(bool AOpen)
{
    SetDataSet(llKeywordsSys, AOpen);
}

void TDMVeloraList::SetDataSetStatusSys(bool AOpen)
{
    SetDataSet(llStatusSys, AOpen);
}

void TDMVeloraList::SetDataSetCountryInColl(bool AOpen)
{
    SetDataSet(llCountryInColl, AOpen);
}

void TDMVeloraList::SetDataSetKeywordsInColl(bool AOpen)
{
    SetDataSet(llKeywordsInColl, AOpen);
}

void TDMVeloraList::SetDataSetAlbum(bool AOpen)
{
    SetDataSet(llAlbum, AOpen);
}

void TDMVeloraList::SetDataSetLocation1(bool AOpen)
{
    SetDataSet(llLocation1, AOpen);
}

void TDMVeloraList::SetDataSetSeries(bool AOpen)
{
    SetDataSet(llSeries, AOpen);
}

void TDMVeloraList::SetDataSetSize(bool AOpen)
{
    SetDataSet(llSize, AOpen);
}

void TDMVeloraList::SetDataSetIssuedBy(bool AOpen)
{
    SetDataSet(llIssuedBy, AOpen);
}

void TDMVeloraList::SetDataSetPostmark(bool AOpen)
{
    SetDataSet(llPostmark, AOpen);
}

void TDMVeloraList::SetDataSetPostmarkCity(bool AOpen)
{
    SetDataSet(llPostmarkCity, AOpen);
}

void TDMVeloraList::SetDataSetPurchaseFrom(bool AOpen)
{
    SetDataSet(llPurchaseFrom, AOpen);
}

void TDMVeloraList::SetDataSetGroupName(bool AOpen)
{
    SetDataSet(llGroup, AOpen);
}

void TDMVeloraList::SetDataSetColor(bool AOpen)
{
    SetDataSet(llColor, AOpen);
}

void TDMVeloraList::SetDataSetPrintingType(bool AOpen)
{
    SetDataSet(llPrintingType, AOpen);
}

void TDMVeloraList::SetDataSetPrintingBy(bool AOpen)
{
    SetDataSet(llPrintingBy, AOpen);
}

void TDMVeloraList::SetDataSetPerforation(bool AOpen)
{
    SetDataSet(llPerforation, AOpen);
}

void TDMVeloraList::SetDataSetEmission(bool AOpen)
{
    SetDataSet(llEmission, AOpen);
}

void TDMVeloraList::SetDataSetFormat(bool AOpen)
{
    SetDataSet(llFormat, AOpen);
}

// Without a connected database it returns and leaves the lists untouched. Otherwise every list is
// rebuilt, and only indexes 0 to llStatusSys are opened: i = 4 opens tabStatusSys, while i = 5
// leaves tabCountryInColl closed. An open that throws stops the loop, and the later lists stay as
// they were.
void TDMVeloraList::SetDataSetApplicationStart()
{
    if (!FConnection || !FConnection->Connected())
        return;
    for (int i = 0; i < llCount; ++i)
        SetDataSet(TLookupList(i), i <= llStatusSys);
}

// Rebuilds only lists that are both flagged ChangedByWebImport and active now. The reopen fires
// AfterOpen again, so check-list readers see the reopened mark.
void TDMVeloraList::SetDataSetTagsDoDefault()
{
    for (int i = 0; i < llCount; ++i) {
        if (ListDefs[i].ChangedByWebImport && FLists[i]->Active())
            SetDataSet(TLookupList(i), true);
    }
}

// Lists that have an update table are refused with an exception. For a distinct-value list, a
// closed list or an empty value is ignored without error.
void TDMVeloraList::AddInMemoryValue(TLookupList AList, const QString& AValue)
{
    TDataSet* list = FLists[AList];
    // Distinct-value lists are recognised by an empty UpdateTable, and testing its first character
    // checks for that.
    if (ListDefs[AList].UpdateTable[0] != '\0')
        throw EDataSetError(QStringLiteral("%1: Only lists of distinct values take rows in memory.").arg(list->Name()));
    if (!list->Active() || AValue.isEmpty())
        return;
    // For these lists KeyFields is the one column the query selects, for example COLOR for
    // tabColor.
    const QString field = QString::fromLatin1(ListDefs[AList].KeyFields);
    // The column compares without regard to case, so the list shows one spelling only.
    if (list->Locate(field, AValue, loCaseInsensitive))
        return;
    // Append, set and post put the row into the dataset's own rows, so attached views show it at
    // once.
    list->Append();
    list->FieldByName(field)->SetAsString(AValue);
    list->Post();
    // Nothing pending: a save that happens to include the list finds nothing to write.
    list->CommitUpdates();
}

// Closes every list whatever its state. SetConnection calls it before switching, and the
// BeforeDisconnect signal of the current connection also triggers it.
void TDMVeloraList::CloseLists()
{
    for (TDataSet* list : FLists)
        list->Close();
}
