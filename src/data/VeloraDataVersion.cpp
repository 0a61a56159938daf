/*
 * Reads the data version and file stamp generators of a collection file, and writes a fresh random
 * stamp into that file; a state whose generators cannot be read keeps its defaults, Version -1 and
 * Stamp 0.
 */
#include "data/VeloraDataVersion.h"

#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraSchemaObjects.h"
#include "platform/db/FbConnection.h"

#include <QRandomGenerator>

qint64 ReadVeloraDataVersion(TFbConnection* AConnection)
{
    return ReadVeloraFileState(AConnection).Version;
}

TVeloraFileState ReadVeloraFileState(TFbConnection* AConnection)
{
    TVeloraFileState state;
    const QVector<qint64> values
        = ReadVeloraGenerators(AConnection, { VeloraDataVersionGenerator, VeloraFileStampGenerator });
    // A result of any other size leaves Version at -1, so the state is not known.
    if (values.size() == 2) {
        state.Version = values.at(0);
        state.Stamp = values.at(1);
    }
    return state;
}

TVeloraFileState StampVeloraFile(TFbConnection* AConnection)
{
    if (!ReadVeloraFileState(AConnection).Known())
        return TVeloraFileState();
    // Never 0, the value of a file that was never stamped.
    const qint64 stamp = qint64(QRandomGenerator::system()->bounded(quint64(1), quint64(1) << 62));
    // A generator's new value is safe on disk once a transaction that writes commits.
    std::unique_ptr<TFbTransaction> transaction = AConnection->StartTransaction();
    // GEN_ID adds its second argument, so adding the stamp minus the current value sets the
    // generator to the stamp: at 5 with a stamp of 100 it adds 95 and lands on 100.
    AConnection->SelectValue(QStringLiteral("SELECT GEN_ID(%1, %2 - GEN_ID(%1, 0)) FROM RDB$DATABASE")
                                 .arg(VeloraFileStampGenerator)
                                 .arg(stamp),
        {}, transaction.get());
    transaction->Commit();
    return ReadVeloraFileState(AConnection);
}
