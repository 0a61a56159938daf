/*
 * Wraps an embedded Firebird attachment in TFbConnection, along with the objects that live on it:
 * transactions, prepared statements, cursors and compact fetched rows. Every TFbAttached registers
 * with its connection when built. Close releases the engine handles of the registered objects
 * (cursors first, then statements, then transactions) and marks them detached, so their
 * destructors do nothing and their later calls throw instead of touching a freed attachment. One
 * recursive mutex per connection serialises engine calls. CancelOperation instead uses its own
 * mutex and an atomic copy of the handle, so it can interrupt a running call. Select, Execute and
 * OpenCursor start their own short transaction when none is given. GenId can keep its values in
 * one shared transaction while a TFbGeneratorBatch lives.
 */
#include "platform/db/FbConnection.h"

#include "platform/db/FbEngine.h"
#include "platform/db/FbScript.h"

#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>

#include <atomic>
#include <cstring>

using namespace Firebird;

namespace {
using TLocker = QMutexLocker<QRecursiveMutex>;

QByteArray Utf8(const QString& AText)
{
    return AText.toUtf8();
}

// Returned, not thrown, so each caller throws it. The statement text, when given, travels with the
// error.
EFbError NotConnected(const QString& ASql = QString())
{
    return EFbError(QStringLiteral("The database connection is not open."), ASql);
}

// The parameter block of every attach: the embedded provider only, so no server
// is ever contacted, whatever the machine's configuration says.
IXpbBuilder* NewDpb(const TFbConnectionParams& AParams, TFbStatus& AStatus)
{
    // The inserts are checked once, at the end. On failure the builder is disposed before Check
    // throws; on success the caller owns it and must dispose it.
    IXpbBuilder* dpb = FbUtil()->getXpbBuilder(AStatus.W(), IXpbBuilder::DPB, nullptr, 0);
    AStatus.Check();
    dpb->insertString(AStatus.W(), isc_dpb_user_name, Utf8(AParams.UserName).constData());
    dpb->insertString(AStatus.W(), isc_dpb_password, Utf8(AParams.Password).constData());
    dpb->insertString(AStatus.W(), isc_dpb_lc_ctype,
        Utf8(AParams.CharacterSet.isEmpty() ? QStringLiteral("UTF8") : AParams.CharacterSet).constData());
    dpb->insertString(AStatus.W(), isc_dpb_config, "Providers=Engine12");
    if (AStatus.Failed()) {
        dpb->dispose();
        AStatus.Check();
    }
    return dpb;
}

// Only these two statement types have a cursor. Execute, Select and Open choose their path by this
// test.
bool IsSelectType(unsigned AType)
{
    return AType == isc_info_sql_stmt_select || AType == isc_info_sql_stmt_select_for_upd;
}

// Leading keywords of a script statement, upper case and single-spaced.
QString Keywords(const QString& AStatement, int ACount)
{
    // Example: "  create   database 'a.fdb'" with ACount 2 gives "CREATE DATABASE". A statement
    // with fewer words gives all of them.
    const QStringList words = AStatement.simplified().toUpper().split(QLatin1Char(' '));
    return words.mid(0, ACount).join(QLatin1Char(' '));
}

// isql's own settings have no meaning for the engine; a script may still carry them.
bool IsClientSetting(const QString& AStatement)
{
    // The word must end where the list ends, so "SET STATISTICS INDEX ..." is not matched and
    // still reaches the engine.
    static const QRegularExpression pattern(
        QStringLiteral("^SET\\s+(NAMES|SQL\\s+DIALECT|AUTODDL|ECHO|BAIL|WARNINGS|LIST|COUNT|STATS|PLAN|TIME)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(AStatement).hasMatch();
}

// Valid stays false when the statement does not have a quoted file name. PageSize 0 and an empty
// CharSet mean "not given"; CreateAndAttach then leaves the page size to the engine and uses UTF8.
struct TCreateStatement
{
    bool Valid = false;
    TFbConnectionParams Params;
    int PageSize = 0;
    QString CharSet;
};

// Strips one pair of enclosing single quotes and undoes doubled ones: "'it''s'" gives "it's". A
// bare word comes back unchanged.
QString Unquote(const QString& AText)
{
    QString text = AText;
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        text = text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return text;
}

// Options are searched anywhere after the file name, in any order; those not given keep the values
// of ADefaults. Example: "CREATE DATABASE 'a.fdb' USER admin PAGE_SIZE 8192" gives path a.fdb,
// user admin, page size 8192 and the default password.
TCreateStatement ParseCreateDatabase(const QString& AStatement, const TFbConnectionParams& ADefaults)
{
    static const QRegularExpression head(QStringLiteral("^CREATE\\s+(?:DATABASE|SCHEMA)\\s+'((?:[^']|'')*)'(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression user(
        QStringLiteral("\\bUSER\\s+('(?:[^']|'')*'|\\w+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression password(
        QStringLiteral("\\bPASSWORD\\s+('(?:[^']|'')*'|\\w+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pageSize(
        QStringLiteral("\\bPAGE_SIZE\\s*=?\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression charSet(
        QStringLiteral("\\bCHARACTER\\s+SET\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    TCreateStatement result;
    const QRegularExpressionMatch match = head.match(AStatement.trimmed());
    if (!match.hasMatch())
        return result;
    result.Valid = true;
    result.Params = ADefaults;
    // The captured name still has its doubled quotes; they are undone here.
    result.Params.Database = match.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
    const QString options = match.captured(2);
    if (const auto m = user.match(options); m.hasMatch())
        result.Params.UserName = Unquote(m.captured(1));
    if (const auto m = password.match(options); m.hasMatch())
        result.Params.Password = Unquote(m.captured(1));
    if (const auto m = pageSize.match(options); m.hasMatch())
        result.PageSize = m.captured(1).toInt();
    if (const auto m = charSet.match(options); m.hasMatch())
        result.CharSet = m.captured(1).toUpper();
    return result;
}
} // namespace

// ---------------------------------------------------------------------------
// TFbAttached

TFbAttached::TFbAttached(TFbConnection* AConnection)
    : FConnection(AConnection)
{
    // Under the connection's mutex, because Close and the connection's destructor walk this set.
    TLocker lock(&FConnection->FMutex);
    FConnection->FAttachedObjects.insert(this);
}

TFbAttached::~TFbAttached()
{
    // A detached object may outlive its connection, so it must not touch FConnection at all.
    if (FDetached)
        return;
    TLocker lock(&FConnection->FMutex);
    FConnection->FAttachedObjects.remove(this);
}

void TFbAttached::CheckAttached() const
{
    if (FDetached)
        throw EFbError(QStringLiteral("The database connection was closed."));
}

// ---------------------------------------------------------------------------
// TFbTransaction

TFbTransaction::TFbTransaction(
    TFbConnection* AConnection, ITransaction* AHandle, TFbIsolation AIsolation, bool AReadOnly)
    : TFbAttached(AConnection)
    , FHandle(AHandle)
    , FIsolation(AIsolation)
    , FReadOnly(AReadOnly)
{ }

TFbTransaction::~TFbTransaction()
{
    // A transaction still active when destroyed is rolled back.
    if (FDetached)
        return;
    TLocker lock(&FConnection->FMutex);
    ReleaseHandles();
}

// A successful rollback ends the handle. A failed one is released explicitly. Either way FHandle
// is cleared, so Active calls and a second release do nothing.
void TFbTransaction::ReleaseHandles()
{
    if (!FHandle)
        return;
    TFbStatus status;
    FHandle->rollback(status.W());
    if (status.Failed())
        FHandle->release();
    FHandle = nullptr;
}

// Commit, CommitRetaining and Rollback fetch the handle first, so a second call on a finished
// transaction throws "not active".
ITransaction* TFbTransaction::Handle() const
{
    CheckAttached();
    if (!FHandle)
        throw EFbError(QStringLiteral("The transaction is not active."));
    return FHandle;
}

namespace {
// Committed writable transactions of this process, on every connection.
std::atomic<quint64> GDataVersion { 0 };
} // namespace

// Counts commits of writable transactions on every connection of the process, including
// CommitRetaining and the generator transaction. Comparing two readings tells whether anything was
// committed in between.
quint64 TFbConnection::DataVersion()
{
    return GDataVersion.load();
}

// For a writable transaction, the IDs handed out in the shared generator transaction are committed
// before the rows that may carry them. The generator transaction itself skips this step.
void TFbTransaction::Commit()
{
    TLocker lock(&FConnection->FMutex);
    ITransaction* handle = Handle();
    // A read-only one cannot store an ID, so its many short commits need not wait.
    if (!FReadOnly && this != FConnection->FGeneratorTransaction.get())
        FConnection->CommitGeneratorValues();
    TFbStatus status;
    handle->commit(status.W());
    status.Check(); // on failure the transaction stays active; the caller rolls back
    // A successful commit ends the handle, so any later call on this object throws.
    FHandle = nullptr;
    if (!FReadOnly)
        ++GDataVersion;
}

// Same order as Commit, but the handle stays usable for further work, and each call counts as one
// more data version.
void TFbTransaction::CommitRetaining()
{
    TLocker lock(&FConnection->FMutex);
    ITransaction* handle = Handle();
    if (!FReadOnly)
        FConnection->CommitGeneratorValues();
    TFbStatus status;
    handle->commitRetaining(status.W());
    status.Check();
    if (!FReadOnly)
        ++GDataVersion;
}

// On failure the handle is released and Check throws; on success it is simply cleared. Either way
// the object is inactive afterwards.
void TFbTransaction::Rollback()
{
    TLocker lock(&FConnection->FMutex);
    ITransaction* handle = Handle();
    TFbStatus status;
    handle->rollback(status.W());
    if (status.Failed()) {
        // Nothing more can be done with it; the engine undoes the work when it finds
        // the transaction dead.
        handle->release();
        FHandle = nullptr;
        status.Check();
    }
    FHandle = nullptr;
}

// ---------------------------------------------------------------------------
// TFbStatement

TFbStatement::TFbStatement(TFbConnection* AConnection, const QString& ASql)
    : TFbAttached(AConnection)
    , FSql(ASql)
{ }

TFbStatement::~TFbStatement()
{
    if (FDetached)
        return;
    TLocker lock(&FConnection->FMutex);
    ReleaseHandles();
}

// The metadata objects are released before the statement is freed. A failed free falls back to
// release, as for the other handles.
void TFbStatement::ReleaseHandles()
{
    if (FInMeta)
        FInMeta->release();
    if (FOutMeta)
        FOutMeta->release();
    FInMeta = nullptr;
    FOutMeta = nullptr;
    if (FHandle) {
        TFbStatus status;
        FHandle->free(status.W());
        if (status.Failed())
            FHandle->release();
        FHandle = nullptr;
    }
}

bool TFbStatement::IsSelect() const
{
    return IsSelectType(FType);
}

bool TFbStatement::IsDdl() const
{
    return FType == isc_info_sql_stmt_ddl;
}

// The statement is prepared in dialect 3, with its metadata fetched in the same call. Each step is
// checked with the statement text for the message. FOutSlots keeps the output message layout that
// cursors and Select read values from. If a later step throws, handles already set are freed by
// the destructor.
void TFbStatement::Prepare(TFbTransaction& ATransaction)
{
    TFbStatus status;
    const QByteArray sql = Utf8(FSql);
    FHandle = FConnection->Handle()->prepare(status.W(), ATransaction.Handle(), unsigned(sql.size()), sql.constData(),
        3, IStatement::PREPARE_PREFETCH_METADATA);
    status.Check(FSql);
    FType = FHandle->getType(status.W());
    FInMeta = FHandle->getInputMetadata(status.W());
    status.Check(FSql);
    FOutMeta = FHandle->getOutputMetadata(status.W());
    status.Check(FSql);
    const QVector<TFbSlot> outSlots = FbSlots(FOutMeta, status);
    FOutSlots.assign(outSlots.begin(), outSlots.end());
    FColumns = FbDescribe(FOutMeta, outSlots, status);
    FParams = FbDescribe(FInMeta, FbSlots(FInMeta, status), status);
}

// Builds the input message for AParams into ABuffer. AMeta receives a metadata object that the
// caller releases, which here is done by TMetaGuard.
void TFbStatement::BindParams(
    TFbTransaction& ATransaction, const QVariantList& AParams, IMessageMetadata*& AMeta, QByteArray& ABuffer)
{
    TFbStatus status;
    AMeta = FbBindParams(FInMeta, AParams, FConnection->Handle(), ATransaction.Handle(), ABuffer, status, FSql);
}

namespace {
// Releases a metadata object at the end of a scope.
struct TMetaGuard
{
    IMessageMetadata* Meta = nullptr;
    ~TMetaGuard()
    {
        if (Meta)
            Meta->release();
    }
};
} // namespace

// A select is read to the end and its row count returned. Anything else is executed once: its
// output row, if any, goes to a zeroed buffer and is discarded, and the engine's affected-record
// count is returned.
qint64 TFbStatement::Execute(TFbTransaction& ATransaction, const QVariantList& AParams)
{
    TLocker lock(&FConnection->FMutex);
    CheckAttached();
    if (IsSelect())
        return Select(ATransaction, AParams).Rows.size();
    TMetaGuard inMeta;
    QByteArray inBuffer;
    BindParams(ATransaction, AParams, inMeta.Meta, inBuffer);
    TFbStatus status;
    QByteArray outBuffer;
    if (!FColumns.isEmpty()) {
        outBuffer.fill('\0', int(FOutMeta->getMessageLength(status.W())));
        status.Check(FSql);
    }
    FHandle->execute(status.W(), ATransaction.Handle(), inMeta.Meta, inBuffer.isEmpty() ? nullptr : inBuffer.data(),
        FColumns.isEmpty() ? nullptr : FOutMeta, outBuffer.isEmpty() ? nullptr : outBuffer.data());
    status.Check(FSql);
    const qint64 affected = qint64(FHandle->getAffectedRecords(status.W()));
    status.Check(FSql);
    return affected;
}

// Columns are always filled. A select gives all its rows through a cursor; another statement with
// output columns gives exactly one row from execute. One without output columns gives no rows.
TFbResult TFbStatement::Select(TFbTransaction& ATransaction, const QVariantList& AParams)
{
    TLocker lock(&FConnection->FMutex);
    CheckAttached();
    TFbResult result;
    result.Columns = FColumns;
    if (IsSelect()) {
        std::unique_ptr<TFbCursor> cursor = Open(ATransaction, AParams);
        QVector<QVariant> row;
        while (cursor->Fetch(row))
            result.Rows.append(row);
        return result;
    }
    // EXECUTE PROCEDURE and INSERT ... RETURNING give their one row through execute.
    TMetaGuard inMeta;
    QByteArray inBuffer;
    BindParams(ATransaction, AParams, inMeta.Meta, inBuffer);
    TFbStatus status;
    QByteArray outBuffer;
    if (!FColumns.isEmpty()) {
        outBuffer.fill('\0', int(FOutMeta->getMessageLength(status.W())));
        status.Check(FSql);
    }
    FHandle->execute(status.W(), ATransaction.Handle(), inMeta.Meta, inBuffer.isEmpty() ? nullptr : inBuffer.data(),
        FColumns.isEmpty() ? nullptr : FOutMeta, outBuffer.isEmpty() ? nullptr : outBuffer.data());
    status.Check(FSql);
    if (!FColumns.isEmpty()) {
        QVector<QVariant> row;
        row.reserve(int(FOutSlots.size()));
        for (const TFbSlot& slot : FOutSlots)
            row.append(FbReadValue(reinterpret_cast<const unsigned char*>(outBuffer.constData()), slot,
                FConnection->Handle(), ATransaction.Handle(), status, FSql));
        result.Rows.append(row);
    }
    return result;
}

// The cursor keeps plain pointers to this statement and to ATransaction, so both must outlive it
// unless OpenCursor gave them to the cursor. AAbort, when given, is read before each fetch.
std::unique_ptr<TFbCursor> TFbStatement::Open(
    TFbTransaction& ATransaction, const QVariantList& AParams, const std::atomic_bool* AAbort)
{
    TLocker lock(&FConnection->FMutex);
    CheckAttached();
    if (!IsSelect())
        throw EFbError(QStringLiteral("The statement returns no rows to fetch."), FSql);
    std::unique_ptr<TFbCursor> cursor(new TFbCursor(FConnection));
    cursor->FStatement = this;
    cursor->FTransaction = &ATransaction;
    cursor->FAbort = AAbort;
    TMetaGuard inMeta;
    QByteArray inBuffer;
    BindParams(ATransaction, AParams, inMeta.Meta, inBuffer);
    TFbStatus status;
    // One output message is kept; each fetchNext overwrites it, so values must be read before the
    // next fetch.
    cursor->FBuffer.fill('\0', int(FOutMeta->getMessageLength(status.W())));
    status.Check(FSql);
    cursor->FResultSet = FHandle->openCursor(
        status.W(), ATransaction.Handle(), inMeta.Meta, inBuffer.isEmpty() ? nullptr : inBuffer.data(), FOutMeta, 0);
    status.Check(FSql);
    return cursor;
}

// ---------------------------------------------------------------------------
// TFbCursor

TFbCursor::TFbCursor(TFbConnection* AConnection)
    : TFbAttached(AConnection)
{ }

// If Close did not commit an own transaction, that transaction is rolled back by its own
// destructor after this body.
TFbCursor::~TFbCursor()
{
    if (FDetached)
        return;
    TLocker lock(&FConnection->FMutex);
    ReleaseHandles();
    // The own statement and transaction go after the result set (members die after this body).
}

// A failed close falls back to release. Clearing FResultSet makes later fetches return false.
void TFbCursor::ReleaseHandles()
{
    if (!FResultSet)
        return;
    TFbStatus status;
    FResultSet->close(status.W());
    if (status.Failed())
        FResultSet->release();
    FResultSet = nullptr;
}

const QVector<TFbColumn>& TFbCursor::Columns() const
{
    return FStatement->Columns();
}

// Safe to call repeatedly and after the connection closed. It commits an own transaction from
// OpenCursor, which is read-only there, so nothing but the read ends.
void TFbCursor::Close()
{
    TLocker lock(&FConnection->FMutex);
    if (FDetached)
        return;
    ReleaseHandles();
    if (FOwnTransaction && FOwnTransaction->Active())
        FOwnTransaction->Commit();
}

// At end of data, or when AAbort is set, the cursor closes itself and returns false. An abort also
// sets FAborted, so a caller can tell an aborted fetch from the end of the data.
bool TFbCursor::FetchMessage()
{
    CheckAttached();
    if (!FResultSet)
        return false;
    if (FAbort && FAbort->load()) {
        FAborted = true;
        Close();
        return false;
    }
    TFbStatus status;
    const int rc = FResultSet->fetchNext(status.W(), FBuffer.data());
    if (rc == IStatus::RESULT_NO_DATA) {
        Close();
        return false;
    }
    status.Check(FStatement->Sql());
    return true;
}

// ARow is cleared first, so a false return leaves it empty.
bool TFbCursor::Fetch(QVector<QVariant>& ARow)
{
    TLocker lock(&FConnection->FMutex);
    ARow.clear();
    if (!FetchMessage())
        return false;
    TFbStatus status;
    ARow.reserve(int(FStatement->FOutSlots.size()));
    for (const TFbSlot& slot : FStatement->FOutSlots)
        ARow.append(FbReadValue(reinterpret_cast<const unsigned char*>(FBuffer.constData()), slot,
            FConnection->Handle(), FTransaction->Handle(), status, FStatement->Sql()));
    return true;
}

// Stores the raw bytes of every non-null column back to back in FData, with an offset and a size
// per column. Example: text "ab", then an SQL_LONG, gives entries (0, 2) and (2, 4). Entries of
// null columns are pushed unchanged. FSlots points into the statement, so the row can only be read
// while the statement lives.
bool TFbCursor::Fetch(TFbRow& ARow)
{
    TLocker lock(&FConnection->FMutex);
    ARow.FSlots = &FStatement->FOutSlots;
    ARow.FData.resize(0);
    ARow.FEntries.clear();
    if (!FetchMessage())
        return false;
    const auto* message = reinterpret_cast<const unsigned char*>(FBuffer.constData());
    ARow.FEntries.reserve(FStatement->FOutSlots.size());
    for (const TFbSlot& slot : FStatement->FOutSlots) {
        TFbRow::TEntry entry;
        if (!FbIsNull(message, slot)) {
            entry.Offset = qint32(ARow.FData.size());
            if (FbIsText(slot)) {
                const char* data = nullptr;
                int size = 0;
                // Text bytes are copied as the engine gave them, and a blob is read in full into
                // FData.
                FbTextBytes(message, slot, data, size);
                ARow.FData.append(data, size);
            } else if (slot.Type == SQL_BLOB) {
                TFbStatus status;
                ARow.FData.append(FbReadBlob(
                    message, slot, FConnection->Handle(), FTransaction->Handle(), status, FStatement->Sql()));
            } else {
                ARow.FData.append(reinterpret_cast<const char*>(message + slot.Offset), qsizetype(slot.Length));
            }
            entry.Size = qint32(ARow.FData.size() - entry.Offset);
        }
        ARow.FEntries.push_back(entry);
    }
    return true;
}

// ---------------------------------------------------------------------------
// TFbRow

QVariant TFbRow::Value(int AColumn) const
{
    // There is no bounds check: AColumn must be below the number of fetched columns.
    const TEntry& entry = FEntries[size_t(AColumn)];
    if (entry.Size < 0)
        return QVariant();
    return FbValueFromBytes((*FSlots)[size_t(AColumn)], FData.constData() + entry.Offset, entry.Size);
}

// The view points into FData and stays valid only until the next Fetch into this row. Blobs
// qualify as text.
bool TFbRow::Text(int AColumn, QByteArrayView& AText) const
{
    const TEntry& entry = FEntries[size_t(AColumn)];
    const TFbSlot& slot = (*FSlots)[size_t(AColumn)];
    if (entry.Size < 0 || (!FbIsText(slot) && slot.Type != SQL_BLOB))
        return false;
    AText = QByteArrayView(FData.constData() + entry.Offset, entry.Size);
    return true;
}

// Only unscaled SQL_SHORT, SQL_LONG and SQL_INT64 succeed, so a NUMERIC(9,2) column (scale -2)
// returns false. memcpy is used because an offset in FData has no alignment.
bool TFbRow::Integer(int AColumn, qint64& AValue) const
{
    const TEntry& entry = FEntries[size_t(AColumn)];
    const TFbSlot& slot = (*FSlots)[size_t(AColumn)];
    if (entry.Size < 0 || slot.Scale != 0)
        return false;
    const char* data = FData.constData() + entry.Offset;
    switch (slot.Type) {
    case SQL_SHORT: {
        ISC_SHORT value;
        std::memcpy(&value, data, sizeof value);
        AValue = value;
        return true;
    }
    case SQL_LONG: {
        ISC_LONG value;
        std::memcpy(&value, data, sizeof value);
        AValue = value;
        return true;
    }
    case SQL_INT64: {
        ISC_INT64 value;
        std::memcpy(&value, data, sizeof value);
        AValue = value;
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// TFbConnection

TFbConnection::TFbConnection(QObject* AParent)
    : QObject(AParent)
{ }

// Objects still registered are marked detached, so their destructors neither release handles nor
// touch this connection.
TFbConnection::~TFbConnection()
{
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; the engine frees what is left at process end.
    }
    TLocker lock(&FMutex);
    for (TFbAttached* object : std::as_const(FAttachedObjects))
        object->FDetached = true;
    FAttachedObjects.clear();
}

// FMutex makes the change wait for a running engine call. FParamsMutex lets Params be read from
// another thread without waiting on FMutex.
void TFbConnection::SetParams(const TFbConnectionParams& AParams)
{
    TLocker lock(&FMutex);
    QMutexLocker paramsLock(&FParamsMutex);
    FParams = AParams;
}

TFbConnectionParams TFbConnection::Params() const
{
    QMutexLocker paramsLock(&FParamsMutex);
    return FParams;
}

// Reads the atomic copy of the handle, so it can be called from any thread without waiting for a
// running call.
bool TFbConnection::Connected() const
{
    return FAttachmentShown.load() != nullptr;
}

// The serial is process-wide and grows with each attach, so every attachment gets a distinct
// number. Detaching leaves the old serial in place.
void TFbConnection::SetAttachment(IAttachment* AAttachment)
{
    static std::atomic<quint64> serials { 0 };
    FAttachment = AAttachment;
    FAttachmentShown = AAttachment;
    if (AAttachment)
        FAttachSerial = ++serials;
}

// Callable from any thread while another holds FMutex. Close takes FCancelMutex around the detach,
// so the handle read here is not freed mid-call. The status is ignored.
void TFbConnection::CancelOperation()
{
    QMutexLocker cancelLock(&FCancelMutex);
    IAttachment* attachment = FAttachmentShown.load();
    if (!attachment)
        return;
    // The engine allows this call while another thread's call runs on the attachment;
    // "nothing to cancel" is no failure here.
    TFbStatus status;
    attachment->cancelOperation(status.W(), fb_cancel_raise);
}

// Throws when not attached, so callers never pass a null attachment to the engine.
IAttachment* TFbConnection::Handle() const
{
    TLocker lock(&FMutex);
    CheckConnected();
    return FAttachment;
}

void TFbConnection::CheckConnected() const
{
    if (!FAttachment)
        throw NotConnected();
}

// Does nothing when already attached. The dispatcher and the parameter block are freed before the
// status is checked, so a failed attach leaks neither. AfterConnect is emitted after the lock is
// released.
void TFbConnection::Open()
{
    {
        TLocker lock(&FMutex);
        if (FAttachment)
            return;
        if (FParams.Database.trimmed().isEmpty())
            throw EFbError(QStringLiteral("No database file was given."));
        TFbStatus status;
        IXpbBuilder* dpb = NewDpb(FParams, status);
        IProvider* provider = FbMaster()->getDispatcher();
        const QByteArray path = QFile::encodeName(FParams.Database.trimmed());
        IAttachment* attachment = provider->attachDatabase(
            status.W(), path.constData(), dpb->getBufferLength(status.W()), dpb->getBuffer(status.W()));
        provider->release();
        dpb->dispose();
        if (status.Failed())
            status.Check();
        SetAttachment(attachment);
    }
    emit AfterConnect();
}

// Any current attachment is closed first. On success FParams takes AParams, so a later Open
// attaches to the new file. A page size of 0 leaves it to the engine.
void TFbConnection::CreateAndAttach(const TFbConnectionParams& AParams, int APageSize, const QString& ACharSet)
{
    Close();
    {
        TLocker lock(&FMutex);
        TFbStatus status;
        IXpbBuilder* dpb = NewDpb(AParams, status);
        if (APageSize > 0)
            dpb->insertInt(status.W(), isc_dpb_page_size, APageSize);
        dpb->insertInt(status.W(), isc_dpb_sql_dialect, 3);
        // The default character set of the new database, for every text column that
        // names none; the connection's own character set is a different thing.
        dpb->insertString(status.W(), isc_dpb_set_db_charset,
            Utf8(ACharSet.isEmpty() ? QStringLiteral("UTF8") : ACharSet).constData());
        if (status.Failed()) {
            dpb->dispose();
            status.Check();
        }
        IProvider* provider = FbMaster()->getDispatcher();
        const QByteArray path = QFile::encodeName(AParams.Database.trimmed());
        IAttachment* attachment = provider->createDatabase(
            status.W(), path.constData(), dpb->getBufferLength(status.W()), dpb->getBuffer(status.W()));
        provider->release();
        dpb->dispose();
        if (status.Failed())
            status.Check();
        SetAttachment(attachment);
        QMutexLocker paramsLock(&FParamsMutex);
        FParams = AParams;
    }
    emit AfterConnect();
}

// Uses a temporary connection, so this connection is neither closed nor attached to the new file.
// The new database always gets UTF8 as its default character set.
void TFbConnection::CreateDatabase(const TFbConnectionParams& AParams, int APageSize)
{
    TFbConnection connection;
    connection.CreateAndAttach(AParams, APageSize, QStringLiteral("UTF8"));
    connection.Close();
}

// The first test is lock-free. BeforeDisconnect is emitted while still attached, and the test is
// repeated under the lock because another thread may have closed in between. Generator values are
// committed first; failing to commit them is only logged.
void TFbConnection::Close()
{
    if (!Connected())
        return;
    emit BeforeDisconnect();
    {
        TLocker lock(&FMutex);
        if (!FAttachment)
            return;
        try {
            CommitGeneratorValues();
        } catch (const std::exception& error) {
            qWarning("Committing generator values failed: %s", error.what());
        }
        // Result sets first, then statements, then transactions: each needs the next.
        const QSet<TFbAttached*> objects = FAttachedObjects;
        // The loop runs over a copy, because objects are removed from the set inside it.
        for (int pass = 0; pass < 3; ++pass) {
            for (TFbAttached* object : objects) {
                const bool inPass = (pass == 0 && dynamic_cast<TFbCursor*>(object))
                    || (pass == 1 && dynamic_cast<TFbStatement*>(object))
                    || (pass == 2 && dynamic_cast<TFbTransaction*>(object));
                if (!inPass)
                    continue;
                object->ReleaseHandles();
                object->FDetached = true;
                FAttachedObjects.remove(object);
            }
        }
        FGeneratorTransaction.reset();
        // A cancel from another thread must not reach an attachment being freed.
        QMutexLocker cancelLock(&FCancelMutex);
        TFbStatus status;
        // A failed detach is logged and the handle released. The attachment is cleared either way,
        // so Connected becomes false.
        FAttachment->detach(status.W());
        if (status.Failed()) {
            qWarning("Detaching from the database failed: %s", EFbError::FromStatus(status.W()).what());
            FAttachment->release();
        }
        SetAttachment(nullptr);
    }
    emit AfterDisconnect();
}

// The transaction is always writable and waits at most the lock time-out, which is at least one
// second: 0 becomes 1. Snapshot gives one view for the whole transaction; otherwise it reads
// committed record versions.
std::unique_ptr<TFbTransaction> TFbConnection::StartTransaction(TFbIsolation AIsolation, int ALockTimeoutSeconds)
{
    TLocker lock(&FMutex);
    CheckConnected();
    TFbStatus status;
    IXpbBuilder* tpb = FbUtil()->getXpbBuilder(status.W(), IXpbBuilder::TPB, nullptr, 0);
    status.Check();
    if (AIsolation == TFbIsolation::Snapshot) {
        tpb->insertTag(status.W(), isc_tpb_concurrency);
    } else {
        tpb->insertTag(status.W(), isc_tpb_read_committed);
        tpb->insertTag(status.W(), isc_tpb_rec_version);
    }
    tpb->insertTag(status.W(), isc_tpb_write);
    // Never an endless wait: a lock held elsewhere fails after the time-out.
    tpb->insertTag(status.W(), isc_tpb_wait);
    tpb->insertInt(status.W(), isc_tpb_lock_timeout, qMax(1, ALockTimeoutSeconds));
    ITransaction* handle = nullptr;
    // If any insert failed, no transaction is started, the block is disposed, and Check throws.
    if (!status.Failed())
        handle
            = FAttachment->startTransaction(status.W(), tpb->getBufferLength(status.W()), tpb->getBuffer(status.W()));
    tpb->dispose();
    status.Check();
    return std::unique_ptr<TFbTransaction>(new TFbTransaction(this, handle, AIsolation, false));
}

namespace {
// A short read-only read-committed transaction for reads without the caller's one.
ITransaction* BeginReadTransaction(IAttachment* AAttachment, TFbStatus& AStatus)
{
    const unsigned char tpb[]
        = { isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_read, isc_tpb_nowait };
    ITransaction* handle = AAttachment->startTransaction(AStatus.W(), sizeof(tpb), tpb);
    AStatus.Check();
    return handle;
}
} // namespace

// Marked read-only, so its Commit neither commits generator values nor counts as a data version.
std::unique_ptr<TFbTransaction> TFbConnection::StartReadTransaction(TFbIsolation AIsolation)
{
    TLocker lock(&FMutex);
    CheckConnected();
    TFbStatus status;
    ITransaction* handle = nullptr;
    if (AIsolation == TFbIsolation::Snapshot) {
        const unsigned char tpb[] = { isc_tpb_version3, isc_tpb_concurrency, isc_tpb_read, isc_tpb_nowait };
        handle = FAttachment->startTransaction(status.W(), sizeof(tpb), tpb);
        status.Check();
    } else {
        handle = BeginReadTransaction(FAttachment, status);
    }
    return std::unique_ptr<TFbTransaction>(new TFbTransaction(this, handle, AIsolation, true));
}

// Returns nullptr instead of throwing when a lock conflict stops the start, for example when
// another transaction holds writes on one of the tables. With nowait this happens at once. Any
// other failure throws.
std::unique_ptr<TFbTransaction> TFbConnection::TryStartReservingTransaction(const QStringList& ATables)
{
    TLocker lock(&FMutex);
    CheckConnected();
    TFbStatus status;
    IXpbBuilder* tpb = FbUtil()->getXpbBuilder(status.W(), IXpbBuilder::TPB, nullptr, 0);
    status.Check();
    tpb->insertTag(status.W(), isc_tpb_read_committed);
    tpb->insertTag(status.W(), isc_tpb_rec_version);
    tpb->insertTag(status.W(), isc_tpb_read);
    tpb->insertTag(status.W(), isc_tpb_nowait);
    // A writer holds its tables' locks until it ends; a protected read conflicts with them.
    for (const QString& table : ATables) {
        tpb->insertString(status.W(), isc_tpb_lock_read, Utf8(table).constData());
        tpb->insertTag(status.W(), isc_tpb_protected);
    }
    ITransaction* handle = nullptr;
    if (!status.Failed())
        handle
            = FAttachment->startTransaction(status.W(), tpb->getBufferLength(status.W()), tpb->getBuffer(status.W()));
    tpb->dispose();
    if (status.Failed()) {
        const EFbError error = EFbError::FromStatus(status.W());
        if (error.HasGdsCode(FbGds::LockConflict))
            return nullptr;
        throw error;
    }
    return std::unique_ptr<TFbTransaction>(new TFbTransaction(this, handle, TFbIsolation::ReadCommitted, true));
}

// Without a transaction, a short read-only one is used just for preparing and committed straight
// after.
std::unique_ptr<TFbStatement> TFbConnection::Prepare(const QString& ASql, TFbTransaction* ATransaction)
{
    TLocker lock(&FMutex);
    CheckConnected();
    std::unique_ptr<TFbTransaction> own;
    if (!ATransaction) {
        own = StartReadTransaction();
        ATransaction = own.get();
    }
    std::unique_ptr<TFbStatement> statement(new TFbStatement(this, ASql));
    statement->Prepare(*ATransaction);
    if (own)
        own->Commit();
    return statement;
}

// The lock is held throughout, and the nested Prepare re-enters the recursive mutex. The statement
// is freed before the own transaction commits. On an error the own transaction is rolled back by
// its destructor.
TFbResult TFbConnection::Select(const QString& ASql, const QVariantList& AParams, TFbTransaction* ATransaction)
{
    TLocker lock(&FMutex);
    if (!FAttachment)
        throw NotConnected(ASql);
    std::unique_ptr<TFbTransaction> own;
    if (!ATransaction) {
        own = StartReadTransaction();
        ATransaction = own.get();
    }
    std::unique_ptr<TFbStatement> statement = Prepare(ASql, ATransaction);
    TFbResult result = statement->Select(*ATransaction, AParams);
    statement.reset();
    if (own)
        own->Commit();
    return result;
}

// Without a transaction, a writable one is started and committed after the statement, which counts
// as a data version.
qint64 TFbConnection::Execute(const QString& ASql, const QVariantList& AParams, TFbTransaction* ATransaction)
{
    TLocker lock(&FMutex);
    if (!FAttachment)
        throw NotConnected(ASql);
    std::unique_ptr<TFbTransaction> own;
    if (!ATransaction) {
        own = StartTransaction();
        ATransaction = own.get();
    }
    std::unique_ptr<TFbStatement> statement = Prepare(ASql, ATransaction);
    const qint64 affected = statement->Execute(*ATransaction, AParams);
    statement.reset();
    if (own)
        own->Commit(); // a failure above leaves the own transaction to roll back in its destructor
    return affected;
}

// Gives the first column of the first row, or a null value when there are no rows or no columns.
QVariant TFbConnection::SelectValue(const QString& ASql, const QVariantList& AParams, TFbTransaction* ATransaction)
{
    const TFbResult result = Select(ASql, AParams, ATransaction);
    if (result.Rows.isEmpty() || result.Rows.first().isEmpty())
        return QVariant();
    return result.Rows.first().first();
}

std::unique_ptr<TFbCursor> TFbConnection::OpenCursor(
    const QString& ASql, const QVariantList& AParams, TFbTransaction* ATransaction, const std::atomic_bool* AAbort)
{
    TLocker lock(&FMutex);
    if (!FAttachment)
        throw NotConnected(ASql);
    std::unique_ptr<TFbTransaction> own;
    if (!ATransaction) {
        own = StartReadTransaction();
        ATransaction = own.get();
    }
    std::unique_ptr<TFbStatement> statement = Prepare(ASql, ATransaction);
    std::unique_ptr<TFbCursor> cursor = statement->Open(*ATransaction, AParams, AAbort);
    // The cursor now owns the statement and any own transaction. Close commits that transaction at
    // the end of the data or on abort.
    cursor->FOwnStatement = std::move(statement);
    cursor->FOwnTransaction = std::move(own);
    return cursor;
}

// The name goes unquoted into the statement text, so only a plain identifier is accepted:
// "ORDER_ID" passes, and anything with spaces or punctuation throws. Inside a batch, values come
// from the shared generator transaction, which stays open; otherwise each value is committed at
// once.
qint64 TFbConnection::GenId(const QString& AGenerator, qint64 AIncrement)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!name.match(AGenerator).hasMatch())
        throw EFbError(QStringLiteral("\"%1\" is not a valid generator name.").arg(AGenerator));
    const QString sql = QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(AGenerator).arg(AIncrement);
    TLocker lock(&FMutex);
    if (FGeneratorBatches > 0) {
        if (!FGeneratorTransaction)
            FGeneratorTransaction = StartTransaction();
        return SelectValue(sql, {}, FGeneratorTransaction.get()).toLongLong();
    }
    std::unique_ptr<TFbTransaction> transaction = StartTransaction();
    const QVariant value = SelectValue(sql, {}, transaction.get());
    transaction->Commit();
    return value.toLongLong();
}

// Does nothing without a pending generator transaction; a read-only one never starts one.
void TFbConnection::CommitGeneratorValues()
{
    TLocker lock(&FMutex);
    if (!FGeneratorTransaction)
        return;
    // Taken first: a failed commit rolls back (the values stay used) and the next
    // GenId starts afresh.
    const std::unique_ptr<TFbTransaction> transaction = std::move(FGeneratorTransaction);
    if (transaction->Active())
        transaction->Commit();
}

// Batches nest. Only the destructor of the outermost one commits the generator values.
TFbGeneratorBatch::TFbGeneratorBatch(TFbConnection& AConnection)
    : FConnection(AConnection)
{
    TLocker lock(&FConnection.FMutex);
    ++FConnection.FGeneratorBatches;
}

TFbGeneratorBatch::~TFbGeneratorBatch()
{
    TLocker lock(&FConnection.FMutex);
    if (--FConnection.FGeneratorBatches > 0)
        return;
    try {
        FConnection.CommitGeneratorValues();
    } catch (const std::exception& error) {
        // Only a broken connection fails here, and then no save with these IDs can
        // commit either.
        qWarning("Committing generator values failed: %s", error.what());
    }
}

// CREATE DATABASE counts only as the first statement. Client settings are skipped. Other
// statements share one transaction, started when needed, which COMMIT commits and ROLLBACK drops.
// A DDL statement commits at once. On an error the open transaction is rolled back, while earlier
// commits stay, and the error is rethrown with the failing statement.
void TFbConnection::ExecuteScript(const QString& AScript)
{
    const QStringList statements = FbSplitScript(AScript);
    TLocker lock(&FMutex);
    std::unique_ptr<TFbTransaction> transaction;
    for (int i = 0; i < statements.size(); ++i) {
        const QString& statement = statements.at(i);
        try {
            if (i == 0 && Keywords(statement, 2) == QLatin1String("CREATE DATABASE")) {
                // User name and password default to the connection's current parameters.
                const TCreateStatement create = ParseCreateDatabase(statement, FParams);
                if (!create.Valid)
                    throw EFbError(
                        QStringLiteral("The file name of CREATE DATABASE must be a quoted text."), statement);
                CreateAndAttach(create.Params, create.PageSize, create.CharSet);
                continue;
            }
            if (IsClientSetting(statement))
                continue;
            const QString first = Keywords(statement, 1);
            if (first == QLatin1String("COMMIT") || first == QLatin1String("ROLLBACK")) {
                if (transaction && first == QLatin1String("COMMIT"))
                    transaction->Commit();
                // After ROLLBACK, dropping the transaction rolls it back in its destructor.
                transaction.reset();
                continue;
            }
            if (!transaction)
                transaction = StartTransaction();
            std::unique_ptr<TFbStatement> prepared = Prepare(statement, transaction.get());
            prepared->Execute(*transaction, {});
            if (prepared->IsDdl()) {
                // Later statements of the script use the new objects at once.
                prepared.reset();
                transaction->Commit();
                transaction.reset();
            }
        } catch (const EFbError& error) {
            transaction.reset();
            throw EFbError(error.Message(), statement, error.GdsCodes());
        }
    }
    if (transaction)
        transaction->Commit();
}
