#include "data/VeloraMarks.h"

#include "platform/db/FbConnection.h"

#include <QStringList>

namespace {

// The trigger's body moves AMark's generator when ACondition holds.
QString MarkWhen(const QString& AGenerator, const QString& ACondition)
{
    return QStringLiteral("DECLARE V BIGINT; BEGIN IF (%1) THEN V = GEN_ID(%2, 1); END").arg(ACondition, AGenerator);
}

struct TTrigger
{
    QString Name;
    QString Table;
    QString Sql;
};

struct TMarkDef
{
    QString Mark;
    QString Checked;
    QList<TTrigger> Triggers;
    // Counts what would make the fast counts wrong.
    QString CountSql;
};

TTrigger Trigger(const QString& AName, const QString& ATable, const QString& AEvents, const QString& AGenerator,
    const QString& ACondition)
{
    return { AName, ATable,
        QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR %2 ACTIVE AFTER %3 POSITION 32001 AS ")
                .arg(AName, ATable, AEvents)
            + MarkWhen(AGenerator, ACondition) };
}

const TMarkDef& Def(TVeloraMark AMark)
{
    static const TMarkDef keyLinks {
        VeloraKeyLinkMarkGenerator,
        VeloraKeyLinkCheckedGenerator,
        {
            // A record that still has keyword links is deleted or given another ID. Our own
            // delete removes the links first, in the same transaction, so it does not move it.
            Trigger(QStringLiteral("TRG_VELORA_KL_COLLECTION"), QStringLiteral("STM_COLLECTION"),
                QStringLiteral("UPDATE OR DELETE"), VeloraKeyLinkMarkGenerator,
                QStringLiteral("(DELETING OR NEW.ID IS DISTINCT FROM OLD.ID) AND EXISTS (SELECT 1 FROM "
                               "STM_COL_KEY_LINK KL WHERE KL.COL_ID = OLD.ID)")),
            // A link written for an ID that no record has (NULL included).
            Trigger(QStringLiteral("TRG_VELORA_KL_KEY_LINK"), QStringLiteral("STM_COL_KEY_LINK"),
                QStringLiteral("INSERT OR UPDATE"), VeloraKeyLinkMarkGenerator,
                QStringLiteral("NOT EXISTS (SELECT 1 FROM STM_COLLECTION C WHERE C.ID = NEW.COL_ID)")),
        },
        // Each link probes the records' primary key; the engine reads the record to learn
        // whether it exists for this transaction, so the check costs about a pass over the
        // collection, once.
        QStringLiteral("SELECT COUNT(*) AS FOUND FROM STM_COL_KEY_LINK L WHERE NOT EXISTS (SELECT 1 FROM "
                       "STM_COLLECTION C WHERE C.ID = L.COL_ID)"),
    };
    // A record is in step when it has neither country nor name, or the country its ID
    // names has that name (compared as the column compares, so a name differing only in
    // case is in step: the counts show the country's spelling for it either way). A country
    // without a name is out of step too: the counts by ID then need not read the names at
    // all, which costs a third of their time.
    static const QString recordInStep
        = QStringLiteral("(%1.COU_ID IS NULL AND %1.COU_NAME IS NULL) OR EXISTS (SELECT 1 FROM STM_COUNTRY CT WHERE "
                         "CT.ID = %1.COU_ID AND CT.NAME = %1.COU_NAME)");
    static const TMarkDef countryNames {
        VeloraCountryNameMarkGenerator,
        VeloraCountryNameCheckedGenerator,
        {
            // A record written with a name that is not its country's (a name without an ID,
            // an ID without a name included).
            Trigger(QStringLiteral("TRG_VELORA_CN_COLLECTION"), QStringLiteral("STM_COLLECTION"),
                QStringLiteral("INSERT OR UPDATE"), VeloraCountryNameMarkGenerator,
                QStringLiteral("(INSERTING OR NEW.COU_ID IS DISTINCT FROM OLD.COU_ID OR NEW.COU_NAME IS DISTINCT "
                               "FROM OLD.COU_NAME) AND NOT (")
                    + recordInStep.arg(QStringLiteral("NEW")) + QStringLiteral(")")),
            // A country that records name renamed, given another ID or deleted. The program's
            // rename writes the records' names in the same transaction, but whichever goes
            // first sees the other unequal: a rename costs one check.
            Trigger(QStringLiteral("TRG_VELORA_CN_COUNTRY"), QStringLiteral("STM_COUNTRY"),
                QStringLiteral("UPDATE OR DELETE"), VeloraCountryNameMarkGenerator,
                QStringLiteral("(DELETING OR NEW.ID IS DISTINCT FROM OLD.ID OR NEW.NAME IS DISTINCT FROM OLD.NAME) "
                               "AND EXISTS (SELECT 1 FROM STM_COLLECTION C WHERE C.COU_ID = OLD.ID)")),
        },
        // A pass over the records, each probing the countries' primary key.
        QStringLiteral("SELECT COUNT(*) AS FOUND FROM STM_COLLECTION COL WHERE NOT (")
            + recordInStep.arg(QStringLiteral("COL")) + QStringLiteral(")"),
    };
    return AMark == TVeloraMark::CountryNames ? countryNames : keyLinks;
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
bool Complete(TFbConnection* AConnection, const TMarkDef& ADef)
{
    QStringList triggers;
    QVariantList params { ADef.Mark, ADef.Checked };
    for (const TTrigger& trigger : ADef.Triggers) {
        triggers << QStringLiteral("(RDB$TRIGGER_NAME = ? AND RDB$RELATION_NAME = ?)");
        params << trigger.Name << trigger.Table;
    }
    const int present = Count(AConnection,
        QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN (?, ?)) + (SELECT "
                       "COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 AND (")
            + triggers.join(QStringLiteral(" OR ")) + QStringLiteral(")) FROM RDB$DATABASE"),
        params);
    return present == 2 + ADef.Triggers.size();
}

} // namespace

int EnsureVeloraMark(TFbConnection* AConnection, TVeloraMark AMark, bool ANewFile)
{
    if (!AConnection || !AConnection->Connected())
        return 0;
    const TMarkDef& def = Def(AMark);
    // Opened files mostly have them all: one read of the system tables then suffices.
    if (Complete(AConnection, def))
        return 0;
    int made = 0;
    bool unknown = false;
    for (const QString& generator : { def.Mark, def.Checked })
        if (!GeneratorPresent(AConnection, generator)) {
            AConnection->Execute(QStringLiteral("CREATE SEQUENCE ") + generator);
            ++made;
            unknown = true;
        }
    for (const TTrigger& trigger : def.Triggers)
        if (!TriggerPresent(AConnection, trigger)) {
            // Writes passed unseen while the trigger was missing or inactive.
            AConnection->Execute(trigger.Sql);
            ++made;
            unknown = true;
        }
    if (unknown && !ANewFile)
        // The file as it stands is not known sound until a check has found it so.
        AConnection->SelectValue(QStringLiteral("SELECT GEN_ID(%1, GEN_ID(%2, 0) - GEN_ID(%1, 0) + 1) FROM "
                                                "RDB$DATABASE")
                                     .arg(def.Mark, def.Checked));
    return made;
}

int EnsureVeloraMarks(TFbConnection* AConnection, bool ANewFile)
{
    return EnsureVeloraMark(AConnection, TVeloraMark::KeyLinks, ANewFile)
        + EnsureVeloraMark(AConnection, TVeloraMark::CountryNames, ANewFile);
}

TVeloraMarkState ReadVeloraMarkState(TFbConnection* AConnection, TVeloraMark AMark)
{
    const TMarkDef& def = Def(AMark);
    TVeloraMarkState state;
    try {
        if (!AConnection || !AConnection->Connected() || !Complete(AConnection, def))
            return state;
        const TFbResult values = AConnection->Select(
            QStringLiteral("SELECT GEN_ID(%1, 0), GEN_ID(%2, 0) FROM RDB$DATABASE").arg(def.Mark, def.Checked));
        if (!values.Rows.isEmpty()) {
            state.Mark = values.Rows.first().value(0).toLongLong();
            state.Checked = values.Rows.first().value(1).toLongLong();
        }
    } catch (const std::exception&) {
        // Not known: the counts keep the form that is right either way.
        state = TVeloraMarkState();
    }
    return state;
}

qint64 ReadVeloraMark(TFbConnection* AConnection, TVeloraMark AMark)
{
    return ReadVeloraMarkState(AConnection, AMark).Mark;
}

bool VeloraMarkChecked(TFbConnection* AConnection, TVeloraMark AMark)
{
    return ReadVeloraMarkState(AConnection, AMark).IsChecked();
}

QString VeloraMarkCheckSql(TVeloraMark AMark, qint64 AMarkValue)
{
    // The count is an aggregate of its own, computed once; the checked number is set by a
    // delta to the mark read before, never beyond it.
    const TMarkDef& def = Def(AMark);
    return QStringLiteral("SELECT O.FOUND AS FOUND, CASE WHEN O.FOUND = 0 THEN GEN_ID(%1, %2 - GEN_ID(%1, 0)) END AS "
                          "CHECKED FROM (%3) O")
        .arg(def.Checked)
        .arg(AMarkValue)
        .arg(def.CountSql);
}
