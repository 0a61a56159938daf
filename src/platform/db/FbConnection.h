#pragma once

#include "platform/db/FbError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

struct TFbConnectionParams
{
    QString Database; // file path; the embedded engine opens it directly
    QString UserName = QStringLiteral("SYSDBA");
    QString Password = QStringLiteral("masterkey");
    QString CharacterSet = QStringLiteral("UTF8"); // connection character set
};

enum class TFbIsolation {
    ReadCommitted, // record version, waits for locks up to the transaction's time-out
    Snapshot
};

enum class TFbFieldType {
    SmallInt,
    Integer,
    BigInt,
    Float,
    Double,
    Numeric, // scaled integer; delivered as double
    Date,
    Time,
    Timestamp,
    String, // CHAR and VARCHAR
    TextBlob,
    BinaryBlob,
    Boolean
};

// One column of a result (or one parameter of a statement).
struct TFbColumn
{
    QString Name; // alias as the statement names it
    QString Field; // underlying table column, empty for expressions
    QString Relation; // underlying table, empty for expressions
    TFbFieldType Type = TFbFieldType::String;
    int Size = 0; // characters for text, bytes otherwise
    bool Nullable = true;
    int Scale = 0; // digits after the decimal point, as a positive number
};

// A fully fetched result. Values: SMALLINT/INTEGER -> int, BIGINT -> qlonglong,
// FLOAT/DOUBLE/NUMERIC -> double, DATE -> QDate, TIME -> QTime, TIMESTAMP ->
// QDateTime (zoneless: the stored wall-clock time in UTC, see ZonelessDateTime.h),
// CHAR/VARCHAR and text BLOB -> QString (CHAR without its trailing pad blanks),
// binary BLOB -> QByteArray, BOOLEAN -> bool, NULL -> an invalid QVariant.
struct TFbResult
{
    QVector<TFbColumn> Columns;
    QVector<QVector<QVariant>> Rows;
};

class TFbConnection;
struct TFbSlot;

// Base of every object that holds an engine handle belonging to one attachment,
// so that closing the connection can release them before it detaches.
class TFbAttached
{
public:
    TFbAttached(const TFbAttached&) = delete;
    TFbAttached& operator=(const TFbAttached&) = delete;
    // Valid only while the connection object lives.
    TFbConnection* Connection() const { return FConnection; }

protected:
    explicit TFbAttached(TFbConnection* AConnection);
    virtual ~TFbAttached();
    // Called with the connection's lock held, right before it detaches.
    virtual void ReleaseHandles() = 0;
    // Throws when the connection was closed under this object.
    void CheckAttached() const;

    TFbConnection* FConnection;
    bool FDetached = false;

    friend class TFbConnection;
};

// A transaction on one connection. Owned by the caller (std::unique_ptr); when it is
// destroyed while still active it rolls back, so an exception never leaves a
// transaction open. Closing the connection rolls back a transaction still active.
// Same threading as its connection.
class TFbTransaction : public TFbAttached
{
public:
    ~TFbTransaction() override;

    void Commit();
    void Rollback();
    // Commits but keeps the transaction (and its snapshot) open.
    void CommitRetaining();
    bool Active() const { return FHandle != nullptr; }
    TFbIsolation Isolation() const { return FIsolation; }

    // The engine handle, for this layer's own use.
    Firebird::ITransaction* Handle() const;

private:
    friend class TFbConnection;
    TFbTransaction(
        TFbConnection* AConnection, Firebird::ITransaction* AHandle, TFbIsolation AIsolation, bool AReadOnly);
    void ReleaseHandles() override;

    Firebird::ITransaction* FHandle;
    TFbIsolation FIsolation;
    bool FReadOnly;
};

class TFbCursor;

// One fetched row packed into one buffer: each value as the engine gave it, text as its
// bytes, blobs read in full. Cheaper than a QVector<QVariant> for a reader that passes a
// great many rows on to another thread and reads most values as bytes. Value() gives what
// TFbCursor::Fetch(QVector<QVariant>&) gives. A row refers to its statement's column
// layout and is valid only while that statement lives; any thread may read it.
class TFbRow
{
public:
    int Count() const { return int(FEntries.size()); }
    bool IsNull(int AColumn) const { return FEntries[size_t(AColumn)].Size < 0; }
    QVariant Value(int AColumn) const;
    // The bytes that Value() turns into a QString (CHAR, VARCHAR, text blobs), or those of
    // a binary one; false for other types and for NULL.
    bool Text(int AColumn, QByteArrayView& AText) const;
    // A SMALLINT, INTEGER or BIGINT without decimals; false for other types and for NULL.
    bool Integer(int AColumn, qint64& AValue) const;

private:
    friend class TFbCursor;
    struct TEntry
    {
        qint32 Offset = 0;
        qint32 Size = -1; // -1: NULL
    };
    const std::vector<TFbSlot>* FSlots = nullptr;
    QByteArray FData;
    std::vector<TEntry> FEntries;
};

// A prepared statement, reusable with other parameters and in other transactions
// of the same connection. Owned by the caller; same threading as its connection.
class TFbStatement : public TFbAttached
{
public:
    ~TFbStatement() override;

    const QString& Sql() const { return FSql; }
    const QVector<TFbColumn>& Columns() const { return FColumns; }
    const QVector<TFbColumn>& ParamColumns() const { return FParams; }
    bool IsSelect() const;
    bool IsDdl() const;

    // Runs the statement and returns the number of rows it inserted, updated or deleted
    // (for a SELECT: the rows it gave).
    qint64 Execute(TFbTransaction& ATransaction, const QVariantList& AParams = {});
    // Runs the statement and fetches every row (also for EXECUTE PROCEDURE and
    // INSERT ... RETURNING, which give one row).
    TFbResult Select(TFbTransaction& ATransaction, const QVariantList& AParams = {});
    // Opens a cursor that fetches row by row; the transaction must outlive it.
    std::unique_ptr<TFbCursor> Open(
        TFbTransaction& ATransaction, const QVariantList& AParams = {}, const std::atomic_bool* AAbort = nullptr);

private:
    friend class TFbConnection;
    friend class TFbCursor;
    TFbStatement(TFbConnection* AConnection, const QString& ASql);
    void ReleaseHandles() override;
    void Prepare(TFbTransaction& ATransaction);
    // Builds the input message for the parameters (blobs are written in ATransaction).
    void BindParams(TFbTransaction& ATransaction, const QVariantList& AParams, Firebird::IMessageMetadata*& AMeta,
        QByteArray& ABuffer);

    QString FSql;
    Firebird::IStatement* FHandle = nullptr;
    Firebird::IMessageMetadata* FInMeta = nullptr;
    Firebird::IMessageMetadata* FOutMeta = nullptr;
    unsigned FType = 0;
    QVector<TFbColumn> FColumns;
    QVector<TFbColumn> FParams;
    std::vector<TFbSlot> FOutSlots;
};

// Streams the rows of a query one at a time, so an export of a million rows need
// not hold them all. Owned by the caller; must go before the transaction it runs
// in (when it runs in its own, it owns that). Each Fetch takes the connection's
// lock, so other threads may use the connection between two fetches.
class TFbCursor : public TFbAttached
{
public:
    ~TFbCursor() override;

    const QVector<TFbColumn>& Columns() const;
    // Reads the next row into ARow; false at the end, or when the abort flag was set
    // (then Aborted() is true and the cursor is closed).
    bool Fetch(QVector<QVariant>& ARow);
    // The same, the row packed (see TFbRow).
    bool Fetch(TFbRow& ARow);
    bool Aborted() const { return FAborted; }
    void Close();

private:
    friend class TFbStatement;
    friend class TFbConnection;
    TFbCursor(TFbConnection* AConnection);
    void ReleaseHandles() override;
    // Fetches the next message into FBuffer; false at the end or on abort. Lock held.
    bool FetchMessage();

    std::unique_ptr<TFbStatement> FOwnStatement; // when opened through the connection
    std::unique_ptr<TFbTransaction> FOwnTransaction;
    TFbStatement* FStatement = nullptr;
    Firebird::IResultSet* FResultSet = nullptr;
    QByteArray FBuffer;
    TFbTransaction* FTransaction = nullptr;
    const std::atomic_bool* FAbort = nullptr;
    bool FAborted = false;
};

// One attachment to a database file through the embedded engine.
//
// Ownership: a QObject, usually owned by a data module. Transactions, statements
// and cursors it hands out are owned by the caller; Close() releases their engine
// handles (rolling back what is still active), after which they only throw.
//
// Threading: the attachment may be used from any thread, one call at a time. Every
// engine call takes the connection's recursive mutex, so a worker thread can run
// a query while the user-interface thread uses the same connection; calls simply
// wait for each other. Signals are emitted on the thread that opens or closes.
//
// Errors: every failure throws EFbError carrying the engine's text and the SQL.
class TFbConnection : public QObject
{
    Q_OBJECT
public:
    explicit TFbConnection(QObject* AParent = nullptr);
    ~TFbConnection() override;

    void SetParams(const TFbConnectionParams& AParams);
    TFbConnectionParams Params() const;

    void Open();
    void Close();
    bool Connected() const;
    // Tells the attachments apart: a new value at every attach, of any connection, so
    // results read through one attachment are not taken for those of the next one to the
    // same path (a restored file, another copy).
    quint64 AttachSerial() const { return FAttachSerial; }

    std::unique_ptr<TFbTransaction> StartTransaction(
        TFbIsolation AIsolation = TFbIsolation::ReadCommitted, int ALockTimeoutSeconds = 5);
    // Read-only, no wait: for reads that change nothing. A snapshot lets several
    // statements see the same records.
    std::unique_ptr<TFbTransaction> StartReadTransaction(TFbIsolation AIsolation = TFbIsolation::ReadCommitted);
    // Read-only, read committed, no wait, with ATables reserved for protected read: it
    // starts only while no other transaction that has written to one of them is still open,
    // on any attachment (null when one is), and until it ends a new writer of them waits.
    // A moment in which every write to those tables is either committed or rolled back;
    // keep it short.
    std::unique_ptr<TFbTransaction> TryStartReservingTransaction(const QStringList& ATables);

    std::unique_ptr<TFbStatement> Prepare(const QString& ASql, TFbTransaction* ATransaction = nullptr);

    // Without a transaction: a short read-only read-committed one of its own.
    TFbResult Select(const QString& ASql, const QVariantList& AParams = {}, TFbTransaction* ATransaction = nullptr);
    // Returns the affected rows. Without a transaction: one of its own, committed on
    // success and rolled back on failure.
    qint64 Execute(const QString& ASql, const QVariantList& AParams = {}, TFbTransaction* ATransaction = nullptr);
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant SelectValue(const QString& ASql, const QVariantList& AParams = {}, TFbTransaction* ATransaction = nullptr);
    // Without a transaction the cursor runs in a read-only one of its own.
    std::unique_ptr<TFbCursor> OpenCursor(const QString& ASql, const QVariantList& AParams = {},
        TFbTransaction* ATransaction = nullptr, const std::atomic_bool* AAbort = nullptr);

    // Next value of a generator. Generators stand outside transactions (a rollback never
    // takes a value back), but the new value is only safe on disk once a transaction
    // commits. Normally the call commits a small transaction of its own, which costs a
    // forced write each time; inside a TFbGeneratorBatch the calls share one
    // transaction instead (see there).
    qint64 GenId(const QString& AGenerator, qint64 AIncrement = 1);

    // Runs a script of statements (see FbSplitScript). DDL is committed at once so
    // later statements see the new objects; data statements are committed at the end
    // or by a COMMIT statement. A first statement CREATE DATABASE creates the file
    // and leaves this connection attached to it. On failure the pending data of the
    // script is rolled back and the error names the failing statement.
    void ExecuteScript(const QString& AScript);

    // Creates a database file (UTF8 default character set, dialect 3) and detaches.
    static void CreateDatabase(const TFbConnectionParams& AParams, int APageSize = 16384);
    // Counts the writable transactions this process has committed, on any connection. The
    // embedded engine gives the process its files alone, so a value that has not moved
    // means no data changed since: results computed at that value still hold.
    static quint64 DataVersion();

    // The lock every engine call of this connection takes; hold it to run several
    // calls without another thread coming in between.
    QRecursiveMutex* Mutex() const { return &FMutex; }
    Firebird::IAttachment* Handle() const;

    // Asks the engine to end the statement another thread is running on this attachment
    // (that call then fails with the engine's "operation was cancelled"). Does not wait
    // for the connection's lock, which the running statement holds; nothing when no
    // statement runs. Any thread.
    void CancelOperation();

signals:
    void AfterConnect();
    void BeforeDisconnect();
    void AfterDisconnect();

private:
    friend class TFbAttached;
    friend class TFbTransaction;
    friend class TFbGeneratorBatch;
    friend class TFbStatement;
    friend class TFbCursor;
    // Attaches to a file the script's CREATE DATABASE statement made.
    void CreateAndAttach(const TFbConnectionParams& AParams, int APageSize, const QString& ACharSet);
    void CheckConnected() const;
    // Commits the generator values of a running batch; nothing when there are none.
    void CommitGeneratorValues();

    // Connected() and Params() are asked on the user-interface thread while a worker's
    // statement holds FMutex for seconds; they read these instead, so the window never
    // waits for a worker to tell whether a database is open. Written with FMutex held.
    void SetAttachment(Firebird::IAttachment* AAttachment);
    mutable QRecursiveMutex FMutex;
    mutable QMutex FParamsMutex;
    QMutex FCancelMutex;
    TFbConnectionParams FParams;
    Firebird::IAttachment* FAttachment = nullptr;
    std::atomic<Firebird::IAttachment*> FAttachmentShown { nullptr };
    std::atomic<quint64> FAttachSerial { 0 };
    QSet<TFbAttached*> FAttachedObjects;
    int FGeneratorBatches = 0;
    std::unique_ptr<TFbTransaction> FGeneratorTransaction;
};

// Lets GenId calls on one connection share a transaction for as long as it lives, so
// that a bulk insert through datasets with a GeneratorName pays one commit for all its
// new IDs instead of one each. The shared transaction is committed before any other
// transaction of the connection that may write commits, so a row is never committed with
// an ID whose generator value was not; it is also committed when the batch ends or the
// connection closes. Nested batches join the outer one. Lives on the stack of the thread
// that inserts; same threading as the connection.
class TFbGeneratorBatch
{
public:
    explicit TFbGeneratorBatch(TFbConnection& AConnection);
    ~TFbGeneratorBatch();
    TFbGeneratorBatch(const TFbGeneratorBatch&) = delete;
    TFbGeneratorBatch& operator=(const TFbGeneratorBatch&) = delete;

private:
    TFbConnection& FConnection;
};
