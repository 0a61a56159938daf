#include "data/VeloraSchemaObjects.h"

#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraMarks.h"
#include "platform/db/FbConnection.h"

#include <QSet>

namespace {

// How many of AGenerators exist and how many of ATriggers are there, on their table and
// active, in one read.
int PresentObjects(
    TFbConnection* AConnection, const QStringList& AGenerators, const QVector<TVeloraTriggerDef>& ATriggers)
{
    QStringList generators;
    QStringList triggers;
    QVariantList params;
    for (const QString& generator : AGenerators) {
        generators << QStringLiteral("?");
        params << generator;
    }
    for (const TVeloraTriggerDef& trigger : ATriggers) {
        triggers << QStringLiteral("(RDB$TRIGGER_NAME = ? AND RDB$RELATION_NAME = ?)");
        params << trigger.Name << trigger.Table;
    }
    QString sql = QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN (%1))")
                      .arg(generators.join(QStringLiteral(", ")));
    if (!triggers.isEmpty())
        sql += QStringLiteral(" + (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 AND (")
            + triggers.join(QStringLiteral(" OR ")) + QStringLiteral("))");
    return AConnection->SelectValue(sql + QStringLiteral(" FROM RDB$DATABASE"), params).toInt();
}

QVector<TVeloraTriggerDef> TriggersMoving(const QStringList& AGenerators)
{
    QVector<TVeloraTriggerDef> triggers;
    for (const TVeloraTriggerDef& trigger : VeloraOwnTriggers())
        if (AGenerators.contains(trigger.Generator))
            triggers << trigger;
    return triggers;
}

bool GeneratorPresent(TFbConnection* AConnection, const QString& AName)
{
    return PresentObjects(AConnection, { AName }, {}) > 0;
}

bool TriggerPresent(TFbConnection* AConnection, const TVeloraTriggerDef& ATrigger)
{
    return AConnection
               ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ? AND "
                                            "RDB$RELATION_NAME = ? AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"),
                   { ATrigger.Name, ATrigger.Table })
               .toInt()
        > 0;
}

qint64 GeneratorValue(TFbConnection* AConnection, const QString& AName)
{
    return AConnection->SelectValue(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(AName)).toLongLong();
}

const TVeloraTriggerDef& SearchTextTrigger()
{
    static const TVeloraTriggerDef trigger { VeloraSearchTextTrigger, QStringLiteral("STM_COLLECTION"), QString(),
        VeloraSearchTextTriggerSql() };
    return trigger;
}

// The table of the search texts and its active trigger, in one read.
bool SearchTextObjectsPresent(TFbConnection* AConnection)
{
    return AConnection
               ->SelectValue(QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?) + "
                                            "(SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ? AND "
                                            "RDB$RELATION_NAME = ? AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0) FROM "
                                            "RDB$DATABASE"),
                   { VeloraSearchTextTable, SearchTextTrigger().Name, SearchTextTrigger().Table })
               .toInt()
        == 2;
}

// Makes the search texts' table when it is missing, and their trigger when it is missing,
// inactive or of another version (AOtherVersion): then every record's texts are written
// anew, in the transaction that makes the trigger, so that a file never holds the trigger
// without the texts of the records written before it (an open cut short does it all again).
int EnsureSearchTexts(TFbConnection* AConnection, bool AOtherVersion)
{
    int made = 0;
    if (AConnection
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                { VeloraSearchTextTable })
            .toInt()
        == 0) {
        AConnection->Execute(VeloraSearchTextTableSql());
        ++made;
    }
    if (made == 0 && !AOtherVersion && TriggerPresent(AConnection, SearchTextTrigger()))
        return made;
    std::unique_ptr<TFbTransaction> transaction = AConnection->StartTransaction();
    AConnection->Execute(SearchTextTrigger().Sql, {}, transaction.get());
    AConnection->Execute(QStringLiteral("DELETE FROM ") + VeloraSearchTextTable, {}, transaction.get());
    AConnection->Execute(VeloraSearchTextFillSql(), {}, transaction.get());
    transaction->Commit();
    return made + 1;
}

// The index's state in the file: -1 missing, 0 inactive, 1 active.
int IndexState(TFbConnection* AConnection, const QString& AName)
{
    const TFbResult result = AConnection->Select(
        QStringLiteral("SELECT COALESCE(RDB$INDEX_INACTIVE, 0) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"), { AName });
    if (result.Rows.isEmpty())
        return -1;
    return result.Rows.first().value(0).toInt() == 0 ? 1 : 0;
}

// Our own indexes hold nothing that could go stale: made when missing, built again when
// someone set them inactive, whatever the version of the generators and triggers.
int EnsureOwnIndexes(TFbConnection* AConnection)
{
    int made = 0;
    for (const TVeloraOwnIndexDef& index : VeloraOwnIndexes()) {
        const int state = IndexState(AConnection, index.Name);
        if (state == 1)
            continue;
        AConnection->Execute(state < 0 ? index.Sql : QStringLiteral("ALTER INDEX %1 ACTIVE").arg(index.Name));
        ++made;
    }
    return made;
}

int EnsureGeneratorsAndTriggers(TFbConnection* AConnection, bool ANewFile)
{
    // Opened files mostly hold them all at this version: three reads then suffice.
    if (!ReadVeloraGenerators(AConnection, VeloraOwnGenerators()).isEmpty() && SearchTextObjectsPresent(AConnection))
        return 0;
    const bool otherVersion = !GeneratorPresent(AConnection, VeloraObjectsVersionGenerator)
        || GeneratorValue(AConnection, VeloraObjectsVersionGenerator) != VeloraObjectsVersion;
    int made = 0;
    // The generators whose values can no longer be vouched for.
    QSet<QString> unsure;
    for (const QString& generator : VeloraOwnGenerators())
        if (!GeneratorPresent(AConnection, generator)) {
            AConnection->Execute(QStringLiteral("CREATE SEQUENCE ") + generator);
            ++made;
            unsure << generator;
        }
    for (const TVeloraTriggerDef& trigger : VeloraOwnTriggers())
        if (otherVersion || !TriggerPresent(AConnection, trigger)) {
            // Writes passed unseen while it was missing or inactive, or were seen otherwise.
            AConnection->Execute(trigger.Sql);
            ++made;
            unsure << trigger.Generator;
        }
    // The search texts move no generator: what they hold is written anew with their trigger.
    made += EnsureSearchTexts(AConnection, otherVersion);
    if (!ANewFile) {
        for (const TVeloraMark mark : { TVeloraMark::KeyLinks, TVeloraMark::CountryNames })
            if (unsure.contains(VeloraMarkGenerator(mark)) || unsure.contains(VeloraMarkCheckedGenerator(mark)))
                // The file as it stands is not known sound until a check has found it so.
                AConnection->SelectValue(QStringLiteral("SELECT GEN_ID(%1, GEN_ID(%2, 0) - GEN_ID(%1, 0) + 1) FROM "
                                                        "RDB$DATABASE")
                                             .arg(VeloraMarkGenerator(mark), VeloraMarkCheckedGenerator(mark)));
        if (unsure.contains(VeloraDataVersionGenerator))
            AConnection->SelectValue(
                QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(VeloraDataVersionGenerator));
    }
    // Last: until here, the next open does it all again.
    AConnection->SelectValue(QStringLiteral("SELECT GEN_ID(%1, %2 - GEN_ID(%1, 0)) FROM RDB$DATABASE")
                                 .arg(VeloraObjectsVersionGenerator)
                                 .arg(VeloraObjectsVersion));
    return made;
}

} // namespace

int EnsureVeloraSchemaObjects(TFbConnection* AConnection, bool ANewFile)
{
    if (!AConnection || !AConnection->Connected())
        return 0;
    // The indexes last: a file that cannot take one (read-only) still gets what the
    // counts' trust rests on.
    const int made = EnsureGeneratorsAndTriggers(AConnection, ANewFile);
    return made + EnsureOwnIndexes(AConnection);
}

bool VeloraOwnIndexActive(TFbConnection* AConnection, const QString& AName)
{
    return AConnection && AConnection->Connected() && IndexState(AConnection, AName) == 1;
}

bool VeloraSearchTextsKept(TFbConnection* AConnection)
{
    if (!AConnection || !AConnection->Connected())
        return false;
    return SearchTextObjectsPresent(AConnection)
        && !ReadVeloraGenerators(AConnection, { VeloraObjectsVersionGenerator }).isEmpty();
}

QVector<qint64> ReadVeloraGenerators(TFbConnection* AConnection, const QStringList& AGenerators)
{
    if (!AConnection || !AConnection->Connected())
        return {};
    QStringList generators = AGenerators;
    if (!generators.contains(VeloraObjectsVersionGenerator))
        generators << VeloraObjectsVersionGenerator;
    const QVector<TVeloraTriggerDef> triggers = TriggersMoving(generators);
    if (PresentObjects(AConnection, generators, triggers) != generators.size() + triggers.size())
        return {};
    QStringList values;
    for (const QString& generator : generators)
        values << QStringLiteral("GEN_ID(%1, 0)").arg(generator);
    const TFbResult result = AConnection->Select(
        QStringLiteral("SELECT ") + values.join(QStringLiteral(", ")) + QStringLiteral(" FROM RDB$DATABASE"));
    if (result.Rows.isEmpty()
        || result.Rows.first().value(int(generators.indexOf(VeloraObjectsVersionGenerator))).toLongLong()
            != VeloraObjectsVersion)
        return {};
    QVector<qint64> read;
    for (int i = 0; i < AGenerators.size(); ++i)
        read << result.Rows.first().value(i).toLongLong();
    return read;
}
