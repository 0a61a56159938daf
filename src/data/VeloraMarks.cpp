#include "data/VeloraMarks.h"

#include "data/VeloraSchemaObjects.h"
#include "platform/db/FbConnection.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

struct TMarkDef
{
    QString Mark;
    QString Checked;
    // Counts what would make the fast counts wrong.
    QString CountSql;
};

const TMarkDef& Def(TVeloraMark AMark)
{
    // Each link probes the records' primary key; the engine reads the record to learn
    // whether it exists for this transaction, so the check costs about a pass over the
    // collection, once.
    static const TMarkDef keyLinks { VeloraKeyLinkMarkGenerator, VeloraKeyLinkCheckedGenerator,
        QStringLiteral("SELECT COUNT(*) AS FOUND FROM STM_COL_KEY_LINK L WHERE NOT EXISTS (SELECT 1 FROM "
                       "STM_COLLECTION C WHERE C.ID = L.COL_ID)") };
    // A pass over the records, each probing the countries' primary key.
    static const TMarkDef countryNames { VeloraCountryNameMarkGenerator, VeloraCountryNameCheckedGenerator,
        QStringLiteral("SELECT COUNT(*) AS FOUND FROM STM_COLLECTION COL WHERE NOT (")
            + VeloraCountryNameInStepSql(QStringLiteral("COL")) + QStringLiteral(")") };
    return AMark == TVeloraMark::CountryNames ? countryNames : keyLinks;
}

// The tables whose triggers move AMark.
QStringList MarkTables(TVeloraMark AMark)
{
    QStringList tables;
    for (const TVeloraTriggerDef& trigger : VeloraOwnTriggers())
        if (trigger.Generator == Def(AMark).Mark && !tables.contains(trigger.Table))
            tables << trigger.Table;
    return tables;
}

} // namespace

QString VeloraMarkGenerator(TVeloraMark AMark)
{
    return Def(AMark).Mark;
}

QString VeloraMarkCheckedGenerator(TVeloraMark AMark)
{
    return Def(AMark).Checked;
}

TVeloraMarkState ReadVeloraMarkState(TFbConnection* AConnection, TVeloraMark AMark)
{
    const TMarkDef& def = Def(AMark);
    TVeloraMarkState state;
    try {
        const QVector<qint64> values = ReadVeloraGenerators(AConnection, { def.Mark, def.Checked });
        if (values.size() == 2) {
            state.Mark = values.at(0);
            state.Checked = values.at(1);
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

qint64 ReadVeloraMarkSettled(TFbConnection* AConnection, TVeloraMark AMark, const std::atomic_bool* AStop, int AWaitMs)
{
    // Only the mark of a file that can vouch for it.
    if (ReadVeloraMark(AConnection, AMark) < 0)
        return -1;
    const QStringList tables = MarkTables(AMark);
    const QDeadlineTimer deadline(AWaitMs);
    for (;;) {
        if (AStop && *AStop)
            return -1;
        // While it is open no write to the tables is: every one before it has ended.
        if (std::unique_ptr<TFbTransaction> settled = AConnection->TryStartReservingTransaction(tables)) {
            const QString& mark = Def(AMark).Mark;
            const qint64 value = AConnection
                                     ->SelectValue(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(mark),
                                         {}, settled.get())
                                     .toLongLong();
            settled->Commit();
            return value;
        }
        if (deadline.hasExpired())
            return -1;
        QThread::msleep(20);
    }
}

QString VeloraMarkCheckSql(TVeloraMark AMark, qint64 AMarkValue)
{
    // The count is an aggregate of its own, computed once; the checked number is set by a
    // delta to the mark read before, never beyond it while one check runs at a time.
    const TMarkDef& def = Def(AMark);
    return QStringLiteral("SELECT O.FOUND AS FOUND, CASE WHEN O.FOUND = 0 THEN GEN_ID(%1, %2 - GEN_ID(%1, 0)) END AS "
                          "CHECKED FROM (%3) O")
        .arg(def.Checked)
        .arg(AMarkValue)
        .arg(def.CountSql);
}

qint64 RunVeloraMarkCheck(TFbConnection* AConnection, TVeloraMark AMark, const std::atomic_bool* AStop, int AWaitMs)
{
    const qint64 mark = ReadVeloraMarkSettled(AConnection, AMark, AStop, AWaitMs);
    if (mark < 0)
        return -1;
    return AConnection->SelectValue(VeloraMarkCheckSql(AMark, mark)).toLongLong();
}
