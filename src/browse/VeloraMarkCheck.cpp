#include "browse/VeloraMarkCheck.h"

#include "browse/BackgroundStatements.h"
#include "platform/db/FbConnection.h"

TVeloraMarkCheck* TVeloraMarkCheck::Of(TFbConnection* AConnection)
{
    if (!AConnection)
        return nullptr;
    if (auto* check = AConnection->findChild<TVeloraMarkCheck*>(QString(), Qt::FindDirectChildrenOnly))
        return check;
    return new TVeloraMarkCheck(AConnection);
}

bool TVeloraMarkCheck::Checked(TFbConnection* AConnection, TVeloraMark AMark)
{
    TVeloraMarkCheck* check = Of(AConnection);
    return check && check->Checked(AMark);
}

TVeloraMarkCheck::TVeloraMarkCheck(TFbConnection* AConnection)
    : QObject(AConnection)
    , FConnection(AConnection)
    , FStatements(new TBackgroundStatements(this, AConnection))
{ }

TVeloraMarkCheck::~TVeloraMarkCheck()
{
    FStatements->Cancel(true);
}

bool TVeloraMarkCheck::Checked(TVeloraMark AMark)
{
    if (!FConnection->Connected())
        return false;
    const TVeloraMarkState state = ReadVeloraMarkState(FConnection, AMark);
    if (state.IsChecked())
        return true;
    // Without its triggers (a file not yet given them) a check would tell nothing lasting.
    if (state.Mark < 0)
        return false;
    const TUnsound unsound = FUnsound.value(int(AMark));
    if (FConnection->AttachSerial() == unsound.Attach && state.Mark == unsound.Mark)
        return false;
    if (FStatements->Running()) {
        if (FRunning != AMark && !FWaiting.contains(AMark))
            FWaiting << AMark;
        return false;
    }
    // Never two at once: one whose result just came may not have ended yet.
    FStatements->WaitForWorkers();
    Start(AMark, state.Mark);
    return false;
}

bool TVeloraMarkCheck::Running() const
{
    return FStatements->Running();
}

void TVeloraMarkCheck::Start(TVeloraMark AMark, qint64 AMarkRead)
{
    FRunning = AMark;
    const quint64 attach = FConnection->AttachSerial();
    FStatements->StartWork(
        FConnection->Params(),
        [AMark](TFbConnection& AConnection, const std::atomic_bool& ADropped) -> QVector<TDataSetFetch> {
            const qint64 found = RunVeloraMarkCheck(&AConnection, AMark, &ADropped);
            // No settled moment came: no verdict.
            if (found < 0)
                return {};
            TDataSetFetch fetch;
            fetch.Rows = { { found } };
            return { fetch };
        },
        [this, AMark, attach, AMarkRead](
            const QVector<TDataSetFetch>& AFetches) { Arrived(AMark, attach, AMarkRead, AFetches); });
}

void TVeloraMarkCheck::Arrived(
    TVeloraMark AMark, quint64 AAttach, qint64 AMarkRead, const QVector<TDataSetFetch>& AFetches)
{
    // A sound outcome is in the file. Any other leaves the counts as they are, with the join.
    if (!AFetches.isEmpty()) {
        const TDataSetFetch& fetch = AFetches.first();
        const bool sound = fetch.Error.isEmpty() && !fetch.Rows.isEmpty() && !fetch.Rows.first().isEmpty()
            && fetch.Rows.first().first().toLongLong() == 0;
        if (!sound)
            FUnsound[int(AMark)] = { AAttach, AMarkRead };
    }
    // The next one asked for starts now; the others follow it.
    while (!FWaiting.isEmpty() && !FStatements->Running())
        Checked(FWaiting.takeFirst());
}
