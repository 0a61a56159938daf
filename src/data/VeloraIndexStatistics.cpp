/*
 * Keeps the engine's stored index selectivities in step with the collection. UpdateIndexStatistics
 * recomputes them for every active user index, and IndexStatisticsStale compares the primary key's
 * selectivity with the stored record total. KeepIndexStatisticsCurrent runs the first only when
 * the second says so. EnsureVeloraIndexes creates the schema's missing sort indexes.
 */
#include "data/VeloraIndexStatistics.h"

#include "data/VeloraDatabaseSchema.h"
#include "platform/db/FbConnection.h"

#include <QStringList>

#include <cmath>

namespace {

// Fewer records than this may change before the plans are worth recomputing.
constexpr qint64 StaleSlack = 100;

} // namespace

void UpdateIndexStatistics(TFbConnection* AConnection)
{
    if (!AConnection || !AConnection->Connected())
        return;
    QStringList indexes;
    // Active user indexes only; system indexes and inactive ones are skipped.
    for (const QVector<QVariant>& row :
        AConnection
            ->Select(
                QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                               "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0"))
            .Rows)
        indexes << row.at(0).toString();
    // The names come from the engine's own catalogue; quoted all the same, as they may
    // hold any character.
    for (const QString& index : indexes)
        AConnection->Execute(QStringLiteral("SET STATISTICS INDEX \"%1\"")
                                 .arg(QString(index).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
}

bool IndexStatisticsStale(TFbConnection* AConnection)
{
    if (!AConnection || !AConnection->Connected())
        return false;
    const TFbResult result = AConnection->Select(QStringLiteral(
        "SELECT I.RDB$STATISTICS, (SELECT REC_COUNT FROM STM_STATISTICS WHERE ID = 1) FROM RDB$INDICES I "
        "JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "WHERE C.RDB$RELATION_NAME = 'STM_COLLECTION' AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"));
    // When STM_COLLECTION has no primary key the query gives no row, and then nothing counts as
    // stale.
    if (result.Rows.isEmpty())
        return false;
    const double selectivity = result.Rows.at(0).at(0).toDouble();
    const qint64 records = result.Rows.at(0).at(1).toLongLong();
    // A unique key's selectivity is one over the number of its keys.
    const qint64 computedAt = selectivity > 0 ? qint64(std::llround(1.0 / selectivity)) : 0;
    const qint64 difference = std::llabs(records - computedAt);
    return difference > StaleSlack && difference * 4 > std::max(records, computedAt);
}

bool KeepIndexStatisticsCurrent(TFbConnection* AConnection)
{
    if (!IndexStatisticsStale(AConnection))
        return false;
    UpdateIndexStatistics(AConnection);
    return true;
}

int EnsureVeloraIndexes(TFbConnection* AConnection)
{
    if (!AConnection || !AConnection->Connected())
        return 0;
    int made = 0;
    for (const TVeloraTableDef& table : VeloraTables()) {
        for (const TVeloraIndexDef& index : table.SortIndexes) {
            // Presence is checked by index name alone, so an index of that name on any table
            // counts as present.
            const bool present = AConnection
                                     ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE "
                                                                  "RDB$INDEX_NAME = ?"),
                                         { index.Name })
                                     .toInt()
                > 0;
            if (present)
                continue;
            AConnection->Execute(VeloraCreateIndexSql(table, index));
            ++made;
        }
    }
    return made;
}
