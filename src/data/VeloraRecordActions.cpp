/*
 * Runs the bulk record actions. Each one is a lambda that prepares its statements once and
 * executes them per record, and CommitRecordWrite hands it to ApplyUpdatesAndCommit, so the whole
 * batch commits or rolls back together. Delete and keyword writes first reduce duplicate IDs to
 * one each, while clone keeps its sources as given. Every action checks the stop flag before each
 * record and gathers its outcome in a local. That local reaches the caller's out-parameter only
 * when the result is Ok, so a rolled-back batch reports nothing done.
 */
#include "data/VeloraRecordActions.h"

#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraDerivedColumns.h"
#include "data/VeloraRecordLinks.h"
#include "platform/db/FbConnection.h"

#include <set>
#include <stdexcept>

namespace {

// A stop is reported by throwing from inside the write lambda, so it ends the transaction the same
// way a failed statement does.
void CheckStop(const std::atomic_bool* AStop)
{
    if (AStop && AStop->load())
        throw std::runtime_error("Stopped by the user.");
}

// One write of the record actions in one transaction: AWrite, then the caller's
// ABeforeCommit, and a last look at the stop before the commit.
TSaveResult CommitRecordWrite(TFbConnection& AConnection, QStringList& AReconcileErrors, const std::atomic_bool* AStop,
    const TSaveStatements& ABeforeCommit, const TSaveStatements& AWrite)
{
    // The empty second argument passes no dataset updates; only the statements of the lambda run.
    return ApplyUpdatesAndCommit(AConnection, {}, AReconcileErrors, [&](TFbTransaction& ATransaction) {
        AWrite(ATransaction);
        if (ABeforeCommit)
            ABeforeCommit(ATransaction);
        // Checked again after ABeforeCommit, so a stop set during the last record or the caller's
        // statements still prevents the commit.
        CheckStop(AStop);
    });
}

// Double quotes make the name a quoted identifier, which the engine matches case-sensitively, so
// AColumn must be spelled exactly as the column is stored.
QString Quoted(const QString& AColumn)
{
    return QLatin1Char('"') + AColumn + QLatin1Char('"');
}

} // namespace

// seen.insert(id).second is true only for the first occurrence of an ID. For example, [5, 3, 5]
// gives [5, 3].
QList<qint64> DistinctRecordIds(const QList<qint64>& ARecords)
{
    QList<qint64> records;
    std::set<qint64> seen;
    for (qint64 id : ARecords)
        if (seen.insert(id).second)
            records << id;
    return records;
}

TSaveResult DeleteCollectionRecords(TFbConnection& AConnection, const QList<qint64>& ARecords, int& ADeleted,
    QStringList& AReconcileErrors, const std::atomic_bool* AStop, const TSaveStatements& ABeforeCommit)
{
    const QList<qint64> records = DistinctRecordIds(ARecords);
    int deleted = 0;
    auto write = [&](TFbTransaction& ATransaction) {
        // The links go before their record: status links hold a foreign key on it.
        const auto prepare = [&](const QString& ASql) { return AConnection.Prepare(ASql, &ATransaction); };
        const auto images = prepare(QStringLiteral("DELETE FROM STM_IMAGE WHERE COL_ID = ?"));
        const auto keywords = prepare(DeleteRecordKeywordLinksSql());
        const auto statuses = prepare(DeleteRecordStatusLinksSql());
        const auto record = prepare(QStringLiteral("DELETE FROM STM_COLLECTION WHERE ID = ?"));
        for (qint64 id : records) {
            CheckStop(AStop);
            images->Execute(ATransaction, { id });
            keywords->Execute(ATransaction, { id });
            statuses->Execute(ATransaction, { id });
            // Execute returns the affected row count, so an ID that no longer exists adds 0 to the
            // count.
            deleted += int(record->Execute(ATransaction, { id }));
        }
    };
    const TSaveResult result = CommitRecordWrite(AConnection, AReconcileErrors, AStop, ABeforeCommit, write);
    // On failure or stop the deletes were rolled back, so the count gathered inside the lambda no
    // longer holds.
    ADeleted = result.Ok ? deleted : 0;
    return result;
}

bool CloneTakesField(const QString& AFieldName)
{
    // The names are compared trimmed and without regard to case, so " id " or "Status_Id" are also
    // left out.
    static const QStringList notCopied = { QStringLiteral("ID"), QStringLiteral("INDEX_AUTO_SHOW"),
        QStringLiteral("UNIQUE_NUMBER"), QStringLiteral("UNIQUE_GUID"), QStringLiteral("RECORD_ADDED"),
        QStringLiteral("RECORD_LAST_EDIT"), QStringLiteral("STATUS_ID"), QStringLiteral("STATUS_NAME"),
        QStringLiteral("CHECKED"), QStringLiteral("NEW_SORT") };
    return !notCopied.contains(AFieldName.trimmed(), Qt::CaseInsensitive);
}

QStringList CloneCopiedColumns()
{
    QStringList columns;
    // The result has no columns when the schema has no entry for STM_COLLECTION.
    if (const TVeloraTableDef* table = FindVeloraTable(QStringLiteral("STM_COLLECTION")))
        for (const TVeloraColumnDef& column : table->Columns)
            if (CloneTakesField(column.Name))
                columns << column.Name;
    return columns;
}

TSaveResult CloneCollectionRecords(TFbConnection& AConnection, const QList<qint64>& ASources, QList<qint64>& ANewIds,
    QStringList& AReconcileErrors, const std::atomic_bool* AStop, const TSaveStatements& ABeforeCommit)
{
    ANewIds.clear();
    QList<qint64> newIds;
    QStringList columns;
    for (const QString& column : CloneCopiedColumns())
        columns << Quoted(column);
    const QString copied = columns.join(QStringLiteral(", "));
    // The casts give the placeholders in the select list a type, which the engine cannot take from
    // a column there. The %1 list appears twice, once as targets and once as the same columns read
    // from the source row.
    const QString recordSql
        = QStringLiteral("INSERT INTO STM_COLLECTION (ID, RECORD_ADDED, UNIQUE_GUID, %1) SELECT CAST(? AS INTEGER), "
                         "CAST(? AS TIMESTAMP), CAST(? AS VARCHAR(40)), %1 FROM STM_COLLECTION WHERE ID = ?")
              .arg(copied);
    // Nothing to copy: an empty save, without the caller's statements.
    if (ASources.isEmpty())
        return ApplyUpdatesAndCommit(AConnection, {}, AReconcileErrors);
    // RECORD_ADDED gets midnight of the current date, a day value with no time of day.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    auto write = [&](TFbTransaction& ATransaction) {
        // One call takes the IDs of every copy; unused ones (missing sources) stay unused,
        // as after any rolled-back insert.
        const qint64 last = AConnection.GenId(QStringLiteral("STM_COLLECTION_ID_GEN"), ASources.size());
        // GenId advances the generator by the number of sources and returns the new value. For
        // example, with the generator at 100 and three sources, last is 103 and next starts at
        // 101, giving 101, 102 and 103 in source order.
        qint64 next = last - ASources.size() + 1;
        const auto record = AConnection.Prepare(recordSql, &ATransaction);
        const auto keywords = AConnection.Prepare(
            QStringLiteral("INSERT INTO STM_COL_KEY_LINK (KEY_ID, COL_ID) SELECT KEY_ID, CAST(? AS INTEGER) FROM "
                           "STM_COL_KEY_LINK WHERE COL_ID = ?"),
            &ATransaction);
        const auto images = AConnection.Prepare(
            QStringLiteral("INSERT INTO STM_IMAGE (\"NAME\", COL_ID, NOTES, PRIMAR, IMAGE, POS) SELECT \"NAME\", "
                           "CAST(? AS INTEGER), NOTES, PRIMAR, IMAGE, POS FROM STM_IMAGE WHERE COL_ID = ?"),
            &ATransaction);
        for (qint64 source : ASources) {
            CheckStop(AStop);
            const qint64 id = next++;
            // No row inserted means the source is missing. Its ID is then consumed but unused, and
            // its keyword links and pictures are not copied.
            if (record->Execute(ATransaction, { id, today, NewGuidText(), source }) == 0)
                continue;
            keywords->Execute(ATransaction, { id, source });
            images->Execute(ATransaction, { id, source });
            newIds << id;
        }
    };
    const TSaveResult result = CommitRecordWrite(AConnection, AReconcileErrors, AStop, ABeforeCommit, write);
    if (result.Ok)
        ANewIds = newIds;
    return result;
}

TSaveResult WriteKeywordLinks(TFbConnection& AConnection, const QList<qint64>& ARecords,
    const QVector<TKeywordLinkChange>& AChanges, bool ARemoveExisting, const QDateTime& AStamp, QList<qint64>& ATouched,
    QStringList& AReconcileErrors, const std::atomic_bool* AStop, const TSaveStatements& ABeforeCommit)
{
    ATouched.clear();
    const QList<qint64> records = DistinctRecordIds(ARecords);
    QList<qint64> touched;
    // RECORD_LAST_EDIT takes midnight of AStamp's date, while RECORD_LAST_NIMBO_DATA_EDIT takes
    // AStamp itself.
    const QDateTime day(AStamp.date(), QTime(0, 0));
    auto write = [&](TFbTransaction& ATransaction) {
        // The list is cleared inside the write, so it holds only what the run that reaches the
        // commit touched.
        touched.clear();
        const auto prepare
            = [&](const char* ASql) { return AConnection.Prepare(QString::fromLatin1(ASql), &ATransaction); };
        const auto removeAll = prepare("DELETE FROM STM_COL_KEY_LINK WHERE COL_ID = ?");
        const auto existing = prepare("SELECT KEY_ID FROM STM_COL_KEY_LINK WHERE (COL_ID = ?)");
        const auto insert = prepare("INSERT INTO STM_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (?, ?)");
        const auto remove = prepare("DELETE FROM STM_COL_KEY_LINK WHERE (COL_ID = ?) AND (KEY_ID = ?)");
        const auto stamp
            = prepare("UPDATE STM_COLLECTION SET RECORD_LAST_NIMBO_DATA_EDIT = ?, RECORD_LAST_EDIT = ? WHERE ID = ?");
        for (qint64 id : records) {
            CheckStop(AStop);
            bool touchedRecord = false;
            std::set<qint64> linked;
            if (ARemoveExisting) {
                removeAll->Execute(ATransaction, { id });
                touchedRecord = true;
            } else {
                // Without ARemoveExisting, the record's current links seed the set, so a given
                // keyword it already has is not inserted again.
                for (const auto& row : existing->Select(ATransaction, { id }).Rows)
                    linked.insert(row.at(0).toLongLong());
            }
            for (const TKeywordLinkChange& change : AChanges) {
                if (change.Give) {
                    // For example, with existing links {7} and changes Give 7, Give 9, Take 7:
                    // Give 7 is skipped, 9 is inserted, and 7 is deleted, leaving {9}.
                    if (linked.insert(change.KeywordId).second) {
                        insert->Execute(ATransaction, { change.KeywordId, id });
                        touchedRecord = true;
                    }
                } else if (!ARemoveExisting) {
                    // The delete runs whether or not the link exists, and the record counts as
                    // touched either way.
                    remove->Execute(ATransaction, { id, change.KeywordId });
                    linked.erase(change.KeywordId);
                    touchedRecord = true;
                }
            }
            // The stamp's row count is 0 for an ID with no record, so such IDs stay out of
            // ATouched.
            if (touchedRecord && stamp->Execute(ATransaction, { AStamp, day, id }) > 0)
                touched << id;
        }
    };
    const TSaveResult result = CommitRecordWrite(AConnection, AReconcileErrors, AStop, ABeforeCommit, write);
    if (result.Ok)
        ATouched = touched;
    return result;
}
