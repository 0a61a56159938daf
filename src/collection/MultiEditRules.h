#pragma once

#include "data/DataModuleVeloraList.h"
#include "platform/db/SaveTransaction.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class TDataSet;
class TFbConnection;

// The rules of the two bulk editors of the Collection window's page: the multi-record edit
// dialog, which writes chosen values into every selected record, and the multi-record edit
// table, which edits the page's rows cell by cell. Both work on the page's cached dataset
// and write it with one ApplyUpdatesAndCommit; the lookup lists are reopened only after the
// commit. Pure data and functions over datasets; user-interface thread (datasets).

// --- The fields of the multi-record edit dialog.

enum TMultiEditKind {
    mkText, // one line of text
    mkMemo, // several lines of text
    mkCountry, // the country list: shows the name, stores the ID
    mkLookup, // a distinct-value list that takes typed text as well
    mkFixedLookup, // a distinct-value list; only its values
    mkFixedList, // a fixed list of texts; only its items
    mkLimitedList, // a fixed list of texts; typing limited to its items
    mkInteger, // a whole number
    mkYear, // a year, typed as in every editor of a year (SetYearInput)
    mkDate, // a date
    mkMoney // an amount with two decimals
};

struct TMultiEditField
{
    int Number; // pairs the tick box and its editor
    QString Label;
    QString Column;
    TMultiEditKind Kind;
    int MaxLength; // characters, or digits of a number; 0 for dates
    int Page; // 0 "General", 1 "Personal / Images"
    QString Section; // the heading of its group box
    QStringList Items; // the texts of a fixed list
    int List; // the TDMVeloraList list a lookup offers; -1 for none
};

// Every field of the dialog, page by page in control order.
const QVector<TMultiEditField>& MultiEditFields();
// The field with that number; null when there is none.
const TMultiEditField* MultiEditField(int ANumber);
// The column of the field with that number; empty when there is none.
QString MultiEditFieldName(int ANumber);

// A flag box: ticked, it writes its value into its column. The two boxes of a pair follow
// each other, the "no" box second.
struct TMultiEditFlag
{
    QString Name; // object name of the box
    QString Caption;
    QString Column;
    int Value; // -1 yes, 0 no
};
const QVector<TMultiEditFlag>& MultiEditFlags();

// What one run of the dialog writes: the ticked fields with their values, the ticked flag
// boxes, and the picture removals. Values travel typed: a QString for texts and lists, a
// qlonglong for whole numbers, years and the country ID, a double for money, a QDate for dates;
// an empty editor gives a null value, so a ticked but empty editor empties its column
// (a number column too: it becomes null, never 0).
struct TMultiEditChoice
{
    struct TEntry
    {
        int Number = 0; // a field's number, or 0 for a flag box
        int Flag = -1; // index into MultiEditFlags() for a flag box
        QVariant Value;
    };
    // In control order: the fields and flag boxes of the first page, then the second's.
    QVector<TEntry> Ticked;
    bool RemoveMainPicture = false;
    bool RemoveAdditionalPictures = false;

    void TickField(int ANumber, const QVariant& AValue);
    void TickFlag(int AFlag);
    // The columns the run writes (fields and flags), without repeats.
    QStringList TickedColumns() const;
    bool IsTicked(const QString& AColumn) const { return TickedColumns().contains(AColumn); }
    // A ticked field counts as a change of catalogue data.
    bool CatalogueDataTicked() const;
};

// Writes the choice into the current row of ARecord (in edit state): the ticked values in
// their order (of two flag boxes of one pair the later wins), the first-letter rule of name
// and series, COU_NAME from ACountries, the catalogue sort keys of ticked numbers (a Michel
// number with text but no usable digit run gives -1), NAME_YEAR, the catalogue stamp and
// the main picture removal. The post and what the dataset's BeforePost adds stay the caller's.
void ApplyMultiEditChoice(TDataSet* ARecord, const TMultiEditChoice& AChoice, const TDataSet* ACountries);

enum TMultiEditOutcome {
    moSaved, // committed; lists and view-by may follow
    moStopped, // the user stopped the run; whatever was written is rolled back
    moPostFailed, // a record could not be posted; nothing was written
    moSaveFailed // rolled back; nothing was written
};

struct TMultiEditResult
{
    TMultiEditOutcome Outcome = moStopped;
    int Edited = 0; // records of the page changed and posted
    QString ErrorText; // the message for a failure
};

// The stages of a run, as its progress hears them.
enum TMultiEditStage {
    msEditing, // the records of the page are changed in memory
    msWriting, // the changed rows are written inside the run's transaction
    msCommitting // the transaction is committed: from here on the run cannot be stopped
};

// Edits the records AIds of APage (those the page lacks are passed over) and saves them in
// one transaction on AConnection, the picture rows of the records deleted in the same
// transaction when asked. AProgress hears the run: after each identifier (msEditing, ADone
// the identifiers so far), before each row written (msWriting, ADone the rows so far) and
// once before the commit (msCommitting; its answer is not asked). It returns false to stop
// the run: what was written is rolled back. Whatever fails or stops, every change of the run
// is dropped from APage, so the database and the page stay as they were. The current row
// and the controls of APage are the caller's to keep. The error text names AFormName.
TMultiEditResult RunMultiEdit(TFbConnection& AConnection, TDataSet& APage, const QList<qint64>& AIds,
    const TMultiEditChoice& AChoice, const TDataSet* ACountries, const QString& AFormName,
    const std::function<bool(TMultiEditStage AStage, int ADone)>& AProgress = {});

// --- After a committed save.

// Reopens the lookup lists that offer the values of AColumns. Each list that fails to
// open is reported in the returned text (empty when all opened); the save itself stays
// done.
QString ReopenLookupLists(TDMVeloraList& ALists, const QStringList& AColumns);

// Whether the view-by list (showing item AViewByIndex, -1 for none) groups by one of
// AColumns and so must be reloaded. Keywords never do.
bool ViewByReloadNeeded(int AViewByIndex, const QStringList& AColumns);

// --- The multi-record edit table.

// The columns whose distinct values a lookup list offers in the table; a value typed into
// one row is offered to the others at once.
const QStringList& MultiEditTableLookupColumns();

// Before-post rules of a row edited in the table, each comparing a column's new value with
// the one loaded: COU_NAME from ACountries (an unknown country empties both), typed list
// values offered at once in ALists (in memory), NAME_YEAR, the catalogue sort keys of
// changed numbers (the digit run, else empty), the catalogue stamp. The changed columns that
// matter to the lists and the view-by list are added to AChanged. The Collection window's
// own rules (last edit, sort texts) follow in its BeforePost.
void MultiEditTableBeforePost(TDataSet& ARecord, TDMVeloraList* ALists, QSet<QString>& AChanged);

// Saves the table's edits: the pending edit posted, every cached change applied and
// committed in one transaction. On failure the changes stay pending, so the user can mend
// the row and save again; the text says why.
TSaveResult SaveMultiEditTable(TFbConnection& AConnection, TDataSet& APage, QStringList& AReconcileErrors);
