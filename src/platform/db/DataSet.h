#pragma once

#include "platform/db/DataSetIndex.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class TDataSet;
class TFbConnection;
class TFbTransaction;

enum TFieldType : int {
    ftUnknown,
    ftString,
    ftInteger,
    ftLargeInt,
    ftFloat,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo, // text blob
    ftBlob // binary blob
};

enum TProviderFlag : unsigned { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4 };
using TProviderFlags = unsigned;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// What ApplyUpdates does after the reconcile handler has seen a failed row:
// go on with the next row, or stop applying.
enum TReconcileAction { raSkip, raAbort };

// The moments a dataset announces, one per event member of TDataSet.
enum TDataSetEvent {
    deAfterOpen,
    deBeforeClose,
    deAfterClose,
    deOnNewRecord,
    deAfterInsert,
    deBeforeEdit,
    deBeforePost,
    deAfterPost,
    deAfterCancel,
    deBeforeDelete,
    deAfterDelete,
    deAfterScroll,
    deAfterApplyUpdates
};

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

using TBookmark = quint64;

// Name of a row state as the reconcile lines show it ("rsInserted", "rsModified", ...).
QString UpdateKindName(TUpdateStatus AStatus);

// One reconcile line: "DataSet: <name>, UpdateKind: <state>, " line break "Error Message: <text>".
QString ReconcileLine(const QString& ADataSetName, TUpdateStatus AUpdateKind, const QString& AErrorText);

// Raised for every misuse of a dataset and for every failed open.
class EDataSetError : public std::runtime_error
{
public:
    explicit EDataSetError(const QString& AMessage)
        : std::runtime_error(AMessage.toStdString())
        , FMessage(AMessage)
    { }
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// A column of a dataset. Owned by its dataset; a query dataset recreates its
// fields at each open, so a pointer is valid only while the dataset stays open.
// Reads and writes go to the dataset's current row (or its edit buffer).
class TField
{
public:
    const QString& FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    int Index() const { return FIndex; }
    bool IsBlob() const { return FDataType == ftMemo || FDataType == ftBlob; }

    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& AValue) { FDisplayLabel = AValue; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue) { FVisible = AValue; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }
    bool Required() const { return FRequired; }
    void SetRequired(bool AValue) { FRequired = AValue; }

    TProviderFlags ProviderFlags() const { return FProviderFlags; }
    void SetProviderFlags(TProviderFlags AValue) { FProviderFlags = AValue; }

    // A computed column shown beside the data: writes to it never change the row's
    // state and never become pending changes. Such a field is never written back.
    bool DisplayOnly() const { return FDisplayOnly; }
    void SetDisplayOnly(bool AValue);

    // Table a query column comes from; empty for expressions and in-memory tables.
    const QString& Origin() const { return FOrigin; }
    // Column name in that table: the field name unless the query renamed the column.
    QString OriginField() const { return FOriginField.isEmpty() ? FFieldName : FOriginField; }

    // Text longer than Size() characters is cut at assignment instead of kept whole;
    // the cut keeps whole characters (LeftCharacters), as the column counts them.
    bool TruncateToSize() const { return FTruncateToSize; }
    void SetTruncateToSize(bool AValue) { FTruncateToSize = AValue; }

    QVariant AsVariant() const;
    QString AsString() const;
    int AsInteger() const;
    qlonglong AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    bool IsNull() const;
    // Value of the row as it was loaded or last committed; null for an inserted row.
    QVariant OldValue() const;

    // Writes need the dataset in edit or insert state, except for display-only fields.
    void SetValue(const QVariant& AValue);
    void SetAsString(const QString& AValue) { SetValue(AValue); }
    void SetAsInteger(int AValue) { SetValue(AValue); }
    void SetAsLargeInt(qlonglong AValue) { SetValue(AValue); }
    void SetAsFloat(double AValue) { SetValue(AValue); }
    void SetAsBoolean(bool AValue) { SetValue(AValue); }
    void SetAsDateTime(const QDateTime& AValue) { SetValue(AValue); }
    void Clear() { SetValue(QVariant()); }

private:
    friend class TDataSet;
    TField(TDataSet* ADataSet, const QString& AName, TFieldType AType, int ASize, int AIndex);

    TDataSet* FDataSet;
    QString FFieldName;
    TFieldType FDataType;
    int FSize;
    int FIndex;
    QString FDisplayLabel;
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;
    bool FDisplayOnly = false;
    bool FTruncateToSize = false;
    TProviderFlags FProviderFlags = pfInUpdate | pfInWhere;
    QString FOrigin;
    QString FOriginField;
};

// Rows fetched for a query dataset, off the user-interface thread; handed to
// TDataSet::AdoptResult on the user-interface thread.
struct TDataSetFetch
{
    struct TColumn
    {
        QString Name;
        TFieldType Type = ftUnknown;
        int Size = 0;
        bool Required = false;
        // Empty for expressions; else the table and the column it comes from.
        QString Relation;
        QString Field;
    };
    QVector<TColumn> Columns;
    QVector<QVector<QVariant>> Rows;
    // Empty on success; else the engine's message.
    QString Error;
};

// One class for every query and every in-memory table: typed fields, rows with
// original and current values and a row state, a current row with browse, edit
// and insert states, local indexes, a client filter, cached updates written back
// with ApplyUpdates, and events.
//
// Ownership: owns its fields and rows; a connection given by SetConnection is not
// owned and must outlive the dataset's use of it. Life cycle: inactive until
// Open (query) or CreateDataSet (in-memory table). Threading: user-interface thread
// only; OpenInBackground fetches on a worker thread without touching the dataset,
// and AdoptResult installs the rows on the user-interface thread.
//
// Events: each event member has one owner, the one part of the program that may veto or
// change the row at that moment (BeforePost, OnNewRecord, a reconcile error...); nobody
// else sets it, and nobody swaps it for the time of a call. Everybody else observes:
// EventFired and ReconcileErrorReported follow the member, and any number may connect.
// The other signals are for the model adapter.
class TDataSet : public QObject
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TDataSet&)>;
    using TFilterPredicate = std::function<bool(TDataSet&)>;
    using TReconcileErrorEvent
        = std::function<void(TDataSet&, const QString& AError, TUpdateStatus AUpdateKind, TReconcileAction& AAction)>;

    explicit TDataSet(QObject* AParent = nullptr);
    ~TDataSet() override;

    QString Name() const { return objectName(); }
    int Tag = 0;

    // --- Fields (define before CreateDataSet; a query defines them at open).
    TField* AddFieldDef(const QString& AName, TFieldType AType, int ASize = 0, bool ARequired = false);
    void ClearFieldDefs();
    int FieldCount() const { return int(FFields.size()); }
    TField* Fields(int AIndex) const { return FFields.at(AIndex).get(); }
    TField* FindField(const QString& AName) const;
    // Raises EDataSetError naming the dataset and the field when there is none.
    TField* FieldByName(const QString& AName) const;

    // --- Life cycle.
    // Opens an in-memory table over the defined fields, empty.
    void CreateDataSet();
    // Query: fetches every row. In-memory table: shows its rows again.
    void Open();
    // Query: drops its rows and fields. In-memory table: keeps its rows for the next Open.
    void Close();
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool AValue) { AValue ? Open() : Close(); }
    TDataSetState State() const { return FState; }
    // A row is being edited or inserted, not yet posted.
    bool Editing() const { return FState == dsEdit || FState == dsInsert; }
    // Removes every row without leaving pending changes.
    void EmptyDataSet();

    // --- Navigation over the visible rows (filtered, in index order).
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const { return FView.empty(); }
    // Visible rows, a row being inserted included.
    int RecordCount() const { return int(FView.size()); }
    // Position of the current row from 1; 0 when there is none.
    int RecNo() const { return FCurrent < 0 ? 0 : FCurrent + 1; }
    void SetRecNo(int AValue);
    bool Locate(const QString& AFields, const QVariantList& AValues, TLocateOptions AOptions = 0);
    bool Locate(const QString& AField, const QVariant& AValue, TLocateOptions AOptions = 0)
    {
        return Locate(AField, QVariantList { AValue }, AOptions);
    }
    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark ABookmark) const;
    // Returns false, leaving the position, when the row is gone or hidden.
    bool GotoBookmark(TBookmark ABookmark);

    // --- Editing.
    void Append();
    void Insert(); // posts a pending edit first; the new row goes before the current one
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit or insert.
    void CheckBrowseMode();
    // Takes the visible row at APos off the dataset, leaving the database as it is: for a
    // row that no longer belongs to what the dataset shows. A row with a pending change,
    // or the row being edited, stays: false. The current record stays current.
    bool ForgetRow(int APos);
    TUpdateStatus UpdateStatus() const;

    // --- Cached updates.
    bool UpdatesPending() const { return !FChangeLog.empty(); }
    int ChangeCount() const { return int(FChangeLog.size()); }
    // Writes the pending changes inside ATransaction, in change-log order. Rows whose
    // only changes are in fields not written back are skipped; every statement must
    // touch exactly one row. Each failed row goes to OnReconcileError; applying stops
    // when more than AMaxErrors rows failed (AMaxErrors < 0: never). Returns the number
    // of failed rows. The cache itself is left as it is: only CommitUpdates marks it applied,
    // so that a rolled-back transaction leaves every change pending for a retry.
    // ABeforeRow (may be empty) runs before each row of the log; an exception it raises
    // ends the apply and leaves this call (a long apply lets the window paint, or stops,
    // there).
    int ApplyUpdates(TFbTransaction& ATransaction, int AMaxErrors = 0, const std::function<void()>& ABeforeRow = {});
    // The pending changes are in the database: originals := currents, deleted rows go.
    void CommitUpdates();
    // Reverts every pending change (and a pending edit).
    void CancelUpdates();
    // Reverts the pending change of the current row only.
    void RevertRecord();

    // --- Client filter: a predicate evaluated with the dataset on the candidate row.
    void SetFilter(TFilterPredicate APredicate);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool AValue);

    // --- Local indexes.
    void AddIndex(const QString& AName, const QString& AFields, const QString& ADescFields = QString(),
        TIndexOrder AOrder = TIndexOrder::Local);
    void DeleteIndex(const QString& AName);
    bool HasIndex(const QString& AName) const;
    QString IndexName() const { return FIndexName; }
    // Empty name: rows in load order. Keeps the current row.
    void SetIndexName(const QString& AName);

    // --- Controls: nested; when the last one ends the model adapter sees one reset if
    // rows came, went or moved meanwhile, one change of every row if only values changed
    // (the views keep their current row and selection), and the current row in any case.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // --- Query side.
    void SetConnection(TFbConnection* AConnection) { FConnection = AConnection; }
    TFbConnection* Connection() const { return FConnection; }
    QString SQL() const { return FSQL; }
    void SetSQL(const QString& AValue) { FSQL = AValue; }
    QVariantList Params;
    // Table that ApplyUpdates writes; columns of other tables and expressions are display-only.
    QString UpdateTableName;
    // ";"-separated key fields; they find a row in UPDATE and DELETE.
    QString KeyFields;
    // Generator that gives AutoIncField its value as soon as a row is inserted.
    QString GeneratorName;
    QString AutoIncField = QStringLiteral("ID");
    // Fetches the rows on a worker thread; touches nothing of the dataset there.
    QFuture<TDataSetFetch> OpenInBackground() const;
    // Installs fetched rows as an Open would (user-interface thread). Raises EDataSetError
    // for a failed fetch, leaving the dataset closed.
    void AdoptResult(const TDataSetFetch& AFetch);
    // Fetches the rows of a query on the calling thread (used by both opens).
    static TDataSetFetch Fetch(TFbConnection* AConnection, const QString& ASQL, const QVariantList& AParams);

    // --- Values of a visible row without moving the cursor (for the model adapter).
    QVariant RowValue(int ARow, int AField) const;
    TUpdateStatus RowStatus(int ARow) const;
    // Sets a value on a visible row: moves there, edits, writes, posts when it had to edit.
    void SetRowValue(int ARow, int AField, const QVariant& AValue);
    int CurrentRow() const { return FCurrent; }

    // --- Events.
    TNotifyEvent AfterOpen;
    TNotifyEvent BeforeClose;
    TNotifyEvent AfterClose;
    TNotifyEvent OnNewRecord;
    TNotifyEvent AfterInsert;
    TNotifyEvent BeforeEdit;
    TNotifyEvent BeforePost;
    TNotifyEvent AfterPost;
    TNotifyEvent AfterCancel;
    TNotifyEvent BeforeDelete;
    TNotifyEvent AfterDelete;
    TNotifyEvent AfterScroll;
    TNotifyEvent AfterApplyUpdates;
    TReconcileErrorEvent OnReconcileError;

signals:
    // After the event member of AEvent has run (whether set or not).
    void EventFired(TDataSetEvent AEvent);
    // After OnReconcileError has answered for a row that failed to apply.
    void ReconcileErrorReported(const QString& AError, TUpdateStatus AUpdateKind);

    void BeginResetRows();
    void EndResetRows();
    void BeginInsertRow(int ARow);
    void EndInsertRow();
    void BeginRemoveRow(int ARow);
    void EndRemoveRow();
    void BeginMoveRow(int AFrom, int ATo);
    void EndMoveRow();
    void RowChanged(int ARow);
    void CurrentRowChanged(int ARow);
    void ControlsFrozen();
    void ControlsThawed();

private:
    friend class TField;

    struct TRow
    {
        QVector<QVariant> Original;
        QVector<QVariant> Current;
        TUpdateStatus Status = usUnmodified;
        TBookmark Id = 0;
        qint64 Order = 0; // load and insertion order, the tie-breaker of every index
        bool Logged = false; // in the change log
    };

    TRow* CurrentRecord() const { return FCurrent >= 0 ? FView[FCurrent] : nullptr; }
    QVariant ReadValue(int AField) const;
    void WriteValue(TField* AField, const QVariant& AValue);
    QVariant ConvertValue(const TField* AField, const QVariant& AValue) const;
    void CheckActive() const;
    TRow* NewRow();
    void StartInsert(int AViewPos);
    QVariant FetchGeneratorValue();
    void ResolveIndex(const QString& AName);
    void RenumberOrder();
    void RebuildView(TBookmark AKeep);
    bool Accepts(TRow* ARow);
    bool RowLess(const TRow* ALeft, const TRow* ARight) const;
    void Reposition(TRow* ARow);
    void SetCurrent(int AIndex, bool AScrolled);
    // Takes the row at APos out of the view, telling the model.
    void RemoveViewRow(int APos);
    // After a removal: the row that took APos's place is current, or the last one.
    void SetCurrentNear(int APos, bool AScrolled);
    void DoScroll();
    void LogChange(TRow* ARow);
    void UnlogChange(TRow* ARow);
    void RevertRow(TRow* ARow);
    void RemoveFromStore(TRow* ARow);
    bool WritableChange(const TRow* ARow) const;
    bool InUpdateTable(const TField* AField) const;
    struct TApplyStatements;
    void ApplyRow(TFbTransaction& ATransaction, TRow* ARow, TApplyStatements& AStatements);
    void FinishOpen();
    int ViewIndexOf(const TRow* ARow) const;
    // Model notifications: skipped (and a reset remembered) while controls are disabled.
    bool Notifying();
    // The same for a change of values only, which leaves the rows and their order as
    // they are.
    bool NotifyingValues();
    void Fire(const TNotifyEvent& AEvent, TDataSetEvent AKind)
    {
        if (AEvent)
            AEvent(*this);
        emit EventFired(AKind);
    }

    std::vector<std::unique_ptr<TField>> FFields;
    std::vector<std::unique_ptr<TRow>> FRows; // load order, deleted rows included
    std::vector<TRow*> FView; // visible rows in index order
    std::vector<TRow*> FChangeLog;
    int FCurrent = -1;
    bool FEof = true;
    bool FBof = true;
    TDataSetState FState = dsInactive;
    QVector<QVariant> FEditBuffer;
    bool FIsQuery = false;
    bool FTableCreated = false;
    TBookmark FNextId = 1;
    TFilterPredicate FFilter;
    bool FFiltered = false;
    const TRow* FFilterRow = nullptr; // the candidate row while the filter runs
    QList<TIndexDef> FIndexes;
    QString FIndexName;
    QVector<int> FIndexFields;
    QVector<bool> FIndexDesc;
    TIndexOrder FIndexOrder = TIndexOrder::Local;
    int FDisableCount = 0;
    bool FResetPending = false;
    bool FValuesPending = false;
    TFbConnection* FConnection = nullptr;
    QString FSQL;
};

// Keeps a dataset's controls disabled for one scope, however it ends, so that long
// walks and rebuilds reach the views once. Nests like the calls it wraps.
class TDisableControlsScope
{
public:
    explicit TDisableControlsScope(TDataSet* ADataSet)
        : FDataSet(ADataSet)
    {
        if (FDataSet)
            FDataSet->DisableControls();
    }
    ~TDisableControlsScope()
    {
        if (FDataSet)
            FDataSet->EnableControls();
    }
    TDisableControlsScope(const TDisableControlsScope&) = delete;
    TDisableControlsScope& operator=(const TDisableControlsScope&) = delete;

private:
    QPointer<TDataSet> FDataSet;
};
