#pragma once

#include "framework/TesMainWindow.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

class TDataSet;
class TFbConnection;

// The core that the text, HTML and picture exports share. An export is computed first
// and rendered after: the options give a TExportPlan (one statement and the cells each
// record yields), ReadExportRecords streams the records as plain rows of cell texts, and
// a writer (the delimited text of ExportText, later HTML pages) draws them.
//
// Pure functions except ReadExportRecords, which reads the database and may run on any
// thread (the connection serialises its calls).

// Which records ("Items to Export").
enum TExportItems : int {
    eiMainForm = 1, // what the Collection window's filter matches
    eiAll = 2, // every record of the collection
    eiSelected = 3 // the records selected in the Collection window
};

// One row of the export field list: the caption users read and the field's name.
struct TExportField
{
    QString Caption;
    QString FieldName;
};

// The export field list in its row order (cdsExportFieldParameters of DMVeloraTemp, or of
// a fresh TDMVeloraTemp when the global does not exist).
QVector<TExportField> ExportFieldList();
QVector<TExportField> ExportFieldList(TDataSet& AParameters);

// The fields the export offers beyond the list when the Collection window's view hands
// them over: any column of STM_COLLECTION, the computed columns of its page and KEYWORDS.
bool IsExportableViewField(const QString& AFieldName);

// The WHERE text (empty or beginning " WHERE ") and the number of records of an option.
// A selection names the IDs of the hand-over; when the hand-over has none (nothing
// selected) the selection matches no record rather than every one.
QString ExportWhereText(TExportItems AItems, const TOutputHandOver& AHandOver);
qint64 ExportItemCount(TExportItems AItems, const TOutputHandOver& AHandOver);

// The field names that may reach SQL, in the given order: names of the export field list
// and, with AViewFields, the fields of the Collection window's view. Anything else (a
// hand-edited settings file, a removed field) is left out, as are empty names.
QStringList CheckedExportFields(
    const QStringList& ANames, const QVector<TExportField>& AList, bool AViewFields = false);

// The ORDER BY text (empty or beginning " ORDER BY ") of the user's sort list. An entry is
// a field name of the export list, descending only when it ends with " DESC" (trailing
// blanks aside): "DESCRIPTION" stays ascending. KEYWORDS and IMAGE cannot sort and are
// left out, as is every name the list lacks.
QString CustomSortOrderBy(const QStringList& AEntries, const QVector<TExportField>& AList);
// The default lists of "Custom Fields" for the fields and the sort.
QStringList DefaultCustomExportFields();
QStringList DefaultCustomSortFields();

// How a writer ended; the text, HTML and picture exports add their own counts.
struct TExportResult
{
    qint64 Written = 0; // records written
    bool Completed = false; // every record written and the file in place
    bool Stopped = false; // the user stopped it
    bool OpenFailed = false; // the file could not be created at all
    QString Error; // why it failed; empty when it did not
    QString FailedFile; // the file that could not be written, when the writer names it
};

// The keywords of the records are read for this many records at a time.
inline constexpr int ExportRowBatch = 64;

// TExportPlan::Columns of the fields that come from a record's links instead of its row:
// the keywords, and in a plan of all records the system statuses, names and indexes (as
// the page's STATUS_NAME and STATUS_ID give them). Those are read for all records at once
// there: the engine keeps each text that LIST makes until the transaction ends, so reading
// them with the rows would hold one for every record of the collection.
enum TExportLinkColumn : int { elcKeywords = -1, elcStatusNames = -2, elcStatusIndexes = -3 };

// The statement and what a record yields.
struct TExportPlan
{
    QString Sql; // the rows in export order: first column COL.ID, then the value columns
    // The same in two statements, for writers that put the records in order themselves:
    // the record IDs in export order (first column), and the rows of Sql's columns in
    // the order they are stored. RowSql is set only for every record without a limit in an
    // order that only a sort gives; in an order that an index gives, Sql reads every record
    // as the engine walks the index.
    QString OrderSql;
    QString RowSql;
    QStringList Fields; // the fields that give a cell, in order
    QStringList Captions; // their header captions
    QVector<int> Columns; // per field: the statement's column, or a TExportLinkColumn
    QVector<bool> Listed; // per field: whether the export field list names it (its caption is its own)
    bool Keywords = false;
    bool AllRecords = false; // every record of the collection: the links are read for all at once
    int PictureColumn = -1; // the statement's column of COL.IMAGE, or -1 when the plan reads no picture
};

// AWhere and AOrderBy as the hand-over or the options give them (" WHERE ...",
// " ORDER BY ..."); they may name the alias COL and the page's computed columns.
// AFields must have gone through CheckedExportFields. ALimit > 0 reads only that many
// records (the preview). The order always ends with COL.ID, so equal keys come in one
// fixed order.
// APicture also reads each record's stored picture (TExportRecord::Picture).
TExportPlan BuildExportPlan(const QStringList& AFields, const QVector<TExportField>& AList, const QString& AWhere,
    const QString& AOrderBy, int ALimit = 0, bool APicture = false);

// The file a record's picture is exported to: its ID padded with zeros to seven digits,
// never cut (ID 10000001 must not take the file of ID 1), and ".jpg".
QString ExportPictureFileName(qint64 AId);

// The text of one value as the export writes it: in ADisplayFormat when the field has
// one (CollectionFieldDisplayFormat), else dates as yyyy-MM-dd, time stamps as
// yyyy-MM-dd HH:mm:ss, Booleans as True or False, numbers as they read.
QString ExportCellText(const QVariant& AValue, const QString& ADisplayFormat = QString());

// The statements that read the links of every record at once, for a plan of all records:
// the keywords (ID, name) in the order of their names and their links (record ID, keyword
// ID); the system statuses (ID, name, index) and their links (record ID, status ID) in
// the order the engine's LIST takes them.
QStringList AllKeywordsSql();
QStringList AllStatusesSql();

// Reads the records of APlan in their order through one forward-only cursor, their
// keywords a batch of records at a time (in a plan of all records the links of all records
// at once), and hands each record to ASink as its cells in APlan.Fields order.
// Stops early, returning false, when AAbort is set or ASink returns false; returns true
// when every record was handed over. Throws EFbError on an engine error.
bool ReadExportRecords(TFbConnection& AConnection, const TExportPlan& APlan,
    const std::function<bool(const QStringList&)>& ASink, const std::atomic_bool* AAbort = nullptr);

// One record as the export reads it.
struct TExportRecord
{
    qint64 Id = 0;
    QStringList Cells; // in APlan.Fields order
    QByteArray Picture; // the stored bytes of COL.IMAGE when the plan reads it; empty when none
    bool HasPicture = false; // the record has a picture that is not empty
};
// The same, handing over each record whole.
bool ReadExportRecords(TFbConnection& AConnection, const TExportPlan& APlan,
    const std::function<bool(const TExportRecord&)>& ASink, const std::atomic_bool* AAbort = nullptr);

// One record for writers of text: each cell as the UTF-8 bytes of TExportRecord::Cells.
// A cell may refer to the row it came from and holds only during the call that hands it.
struct TExportUtf8Record
{
    qint64 Id = 0;
    QVector<QByteArray> Cells;
};
// The records of APlan (RowSql must be set) for a writer that puts them in order itself:
// AOrder first hears the IDs of every record in export order (APlan.OrderSql), then ASink
// gets each record in the order the rows are stored, which is far quicker for the engine
// on a large collection than looking every row up in sorted order. Both statements run in
// one snapshot, so ASink gets exactly the records AOrder named. Returns and throws as
// ReadExportRecords does.
// ReadExportRecords with the records in that form.
bool ReadExportRecordsUtf8(TFbConnection& AConnection, const TExportPlan& APlan,
    const std::function<bool(const TExportUtf8Record&)>& ASink, const std::atomic_bool* AAbort = nullptr);
bool ReadExportRecordsStored(TFbConnection& AConnection, const TExportPlan& APlan,
    const std::function<void(const QVector<qint64>&)>& AOrder,
    const std::function<bool(const TExportUtf8Record&)>& ASink, const std::atomic_bool* AAbort = nullptr);
