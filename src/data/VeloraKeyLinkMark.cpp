#include "data/VeloraKeyLinkMark.h"

#include "platform/db/FbConnection.h"

#include <QStringList>

namespace {

const QString RecordTrigger = QStringLiteral("TRG_VELORA_KL_COLLECTION");
const QString LinkTrigger = QStringLiteral("TRG_VELORA_KL_KEY_LINK");

// The trigger's body moves the mark when ACondition holds.
QString MarkWhen(const QString& ACondition)
{
    return QStringLiteral("DECLARE V BIGINT; BEGIN IF (%1) THEN V = GEN_ID(%2, 1); END")
        .arg(ACondition, VeloraKeyLinkMarkGenerator);
}

struct TTrigger
{
    QString Name;
    QString Table;
    QString Sql;
};

const QList<TTrigger>& Triggers()
{
    static const QList<TTrigger> triggers {
        // A record that still has keyword links is deleted or given another ID. Our own
        // delete removes the links first, in the same transaction, so it does not move it.
        { RecordTrigger, QStringLiteral("STM_COLLECTION"),
            QStringLiteral(
                "CREATE OR ALTER TRIGGER %1 FOR STM_COLLECTION ACTIVE AFTER UPDATE OR DELETE POSITION 32001 AS ")
                    .arg(RecordTrigger)
                + MarkWhen(QStringLiteral("(DELETING OR NEW.ID IS DISTINCT FROM OLD.ID) AND EXISTS (SELECT 1 FROM "
                                          "STM_COL_KEY_LINK KL WHERE KL.COL_ID = OLD.ID)")) },
        // A link written for an ID that no record has (NULL included).
        { LinkTrigger, QStringLiteral("STM_COL_KEY_LINK"),
            QStringLiteral(
                "CREATE OR ALTER TRIGGER %1 FOR STM_COL_KEY_LINK ACTIVE AFTER INSERT OR UPDATE POSITION 32001 AS ")
                    .arg(LinkTrigger)
                + MarkWhen(QStringLiteral("NOT EXISTS (SELECT 1 FROM STM_COLLECTION C WHERE C.ID = NEW.COL_ID)")) },
    };
    return triggers;
}

int Count(TFbConnection* AConnection, const QString& ASql, const QVariantList& AParams)
{
    return AConnection->SelectValue(ASql, AParams).toInt();
}

bool GeneratorPresent(TFbConnection* AConnection, const QString& AName)
{
    return Count(AConnection, QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"),
               { AName })
        > 0;
}

bool TriggerPresent(TFbConnection* AConnection, const TTrigger& ATrigger)
{
    return Count(AConnection,
               QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ? AND RDB$RELATION_NAME = ? "
                              "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"),
               { ATrigger.Name, ATrigger.Table })
        > 0;
}

// Whether both generators and every trigger are there and active, in one read.
bool Complete(TFbConnection* AConnection)
{
    QStringList triggers;
    QVariantList params { VeloraKeyLinkMarkGenerator, VeloraKeyLinkCheckedGenerator };
    for (const TTrigger& trigger : Triggers()) {
        triggers << QStringLiteral("(RDB$TRIGGER_NAME = ? AND RDB$RELATION_NAME = ?)");
        params << trigger.Name << trigger.Table;
    }
    const int present = Count(AConnection,
        QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN (?, ?)) + (SELECT "
                       "COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 AND (")
            + triggers.join(QStringLiteral(" OR ")) + QStringLiteral(")) FROM RDB$DATABASE"),
        params);
    return present == 2 + Triggers().size();
}

} // namespace

int EnsureVeloraKeyLinkMark(TFbConnection* AConnection, bool ANewFile)
{
    if (!AConnection || !AConnection->Connected())
        return 0;
    int made = 0;
    bool unknown = false;
    for (const QString& generator : { VeloraKeyLinkMarkGenerator, VeloraKeyLinkCheckedGenerator })
        if (!GeneratorPresent(AConnection, generator)) {
            AConnection->Execute(QStringLiteral("CREATE SEQUENCE ") + generator);
            ++made;
            unknown = true;
        }
    for (const TTrigger& trigger : Triggers())
        if (!TriggerPresent(AConnection, trigger)) {
            // Writes passed unseen while the trigger was missing or inactive.
            AConnection->Execute(trigger.Sql);
            ++made;
            unknown = true;
        }
    if (unknown && !ANewFile)
        // The links as they stand are not known whole until a check has found them so.
        AConnection->SelectValue(QStringLiteral("SELECT GEN_ID(%1, GEN_ID(%2, 0) - GEN_ID(%1, 0) + 1) FROM "
                                                "RDB$DATABASE")
                                     .arg(VeloraKeyLinkMarkGenerator, VeloraKeyLinkCheckedGenerator));
    return made;
}

qint64 ReadVeloraKeyLinkMark(TFbConnection* AConnection)
{
    if (!AConnection || !AConnection->Connected() || !Complete(AConnection))
        return -1;
    return AConnection
        ->SelectValue(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(VeloraKeyLinkMarkGenerator))
        .toLongLong();
}

bool VeloraKeyLinksKnownWhole(TFbConnection* AConnection)
{
    try {
        if (!AConnection || !AConnection->Connected() || !Complete(AConnection))
            return false;
        const TFbResult values
            = AConnection->Select(QStringLiteral("SELECT GEN_ID(%1, 0), GEN_ID(%2, 0) FROM RDB$DATABASE")
                                      .arg(VeloraKeyLinkMarkGenerator, VeloraKeyLinkCheckedGenerator));
        if (values.Rows.isEmpty())
            return false;
        return values.Rows.first().value(0).toLongLong() == values.Rows.first().value(1).toLongLong();
    } catch (const std::exception&) {
        // Not known: the counts keep the form that is right either way.
        return false;
    }
}

QString VeloraKeyLinkCheckSql(qint64 AMark)
{
    // Each link probes the records' primary key; the engine reads the record to learn
    // whether it exists for this transaction, so the check costs about a pass over the
    // collection, once. The count is an aggregate of its own, computed once; the checked
    // number is set by a delta to the mark read before, never beyond it.
    return QStringLiteral("SELECT O.ORPHANS AS ORPHANS, CASE WHEN O.ORPHANS = 0 THEN GEN_ID(%1, %2 - GEN_ID(%1, 0)) "
                          "END AS CHECKED FROM (SELECT COUNT(*) AS ORPHANS FROM STM_COL_KEY_LINK L WHERE NOT EXISTS "
                          "(SELECT 1 FROM STM_COLLECTION C WHERE C.ID = L.COL_ID)) O")
        .arg(VeloraKeyLinkCheckedGenerator)
        .arg(AMark);
}
