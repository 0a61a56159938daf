#include "data/VeloraDataVersion.h"

#include "platform/db/FbConnection.h"

const QStringList& VeloraDataVersionTables()
{
    static const QStringList tables { QStringLiteral("STM_COLLECTION"), QStringLiteral("STM_COL_STA_LINK"),
        QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("STM_COUNTRY"), QStringLiteral("STM_KEYWORDS"),
        QStringLiteral("STM_STATUS") };
    return tables;
}

QString VeloraDataVersionTriggerName(const QString& ATable)
{
    return QStringLiteral("TRG_VELORA_DV_") + ATable;
}

QString VeloraDataVersionTriggerSql(const QString& ATable)
{
    return QStringLiteral("CREATE TRIGGER %1 FOR %2 ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 32000 AS "
                          "DECLARE V BIGINT; BEGIN V = GEN_ID(%3, 1); END")
        .arg(VeloraDataVersionTriggerName(ATable), ATable, VeloraDataVersionGenerator);
}

namespace {

bool GeneratorPresent(TFbConnection* AConnection)
{
    return AConnection->SelectValue(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"),
               { VeloraDataVersionGenerator })
               .toInt()
        > 0;
}

bool TriggerPresent(TFbConnection* AConnection, const QString& ATable)
{
    return AConnection
               ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ? AND "
                                            "RDB$RELATION_NAME = ? AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"),
                   { VeloraDataVersionTriggerName(ATable), ATable })
               .toInt()
        > 0;
}

} // namespace

int EnsureVeloraDataVersion(TFbConnection* AConnection)
{
    if (!AConnection || !AConnection->Connected())
        return 0;
    int made = 0;
    if (!GeneratorPresent(AConnection)) {
        AConnection->Execute(QStringLiteral("CREATE SEQUENCE ") + VeloraDataVersionGenerator);
        ++made;
    }
    for (const QString& table : VeloraDataVersionTables())
        if (!TriggerPresent(AConnection, table)) {
            AConnection->Execute(VeloraDataVersionTriggerSql(table));
            ++made;
        }
    return made;
}

qint64 ReadVeloraDataVersion(TFbConnection* AConnection)
{
    if (!AConnection || !AConnection->Connected() || !GeneratorPresent(AConnection))
        return -1;
    // Every trigger at once, active and on its own table.
    QStringList conditions;
    QVariantList params;
    for (const QString& table : VeloraDataVersionTables()) {
        conditions << QStringLiteral("(RDB$TRIGGER_NAME = ? AND RDB$RELATION_NAME = ?)");
        params << VeloraDataVersionTriggerName(table) << table;
    }
    const int triggers = AConnection
                             ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE("
                                                          "RDB$TRIGGER_INACTIVE, 0) = 0 AND (")
                                     + conditions.join(QStringLiteral(" OR ")) + QStringLiteral(")"),
                                 params)
                             .toInt();
    if (triggers != VeloraDataVersionTables().size())
        return -1;
    return AConnection
        ->SelectValue(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(VeloraDataVersionGenerator))
        .toLongLong();
}
