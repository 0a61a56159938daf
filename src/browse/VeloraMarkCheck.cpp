#include "browse/VeloraMarkCheck.h"

#include "browse/BackgroundStatements.h"
#include "platform/db/FbConnection.h"

TVeloraMarkCheck::TVeloraMarkCheck(TFbConnection* AConnection, QObject* AParent, TVeloraMark AMark)
    : QObject(AParent)
    , FConnection(AConnection)
    , FMark(AMark)
    , FStatements(new TBackgroundStatements(this, AConnection))
{ }

TVeloraMarkCheck::~TVeloraMarkCheck()
{
    Cancel(true);
}

bool TVeloraMarkCheck::Checked()
{
    if (!FConnection || !FConnection->Connected())
        return false;
    const TVeloraMarkState state = ReadVeloraMarkState(FConnection, FMark);
    if (state.IsChecked())
        return true;
    if (FStatements->Running())
        return false;
    const qint64 mark = state.Mark;
    // Without its triggers (a file not yet given them) a check would tell nothing lasting.
    if (mark < 0)
        return false;
    const quint64 attach = FConnection->AttachSerial();
    if (attach == FUnwholeAttach && mark == FUnwholeMark)
        return false;
    // A whole outcome is in the file. Any other leaves the counts as they are, with the join.
    FStatements->Start(FConnection->Params(), { VeloraMarkCheckSql(FMark, mark) },
        [this, attach, mark](const QVector<TDataSetFetch>& AFetches) {
            const TDataSetFetch fetch = AFetches.value(0);
            const bool whole = fetch.Error.isEmpty() && !fetch.Rows.isEmpty() && !fetch.Rows.first().isEmpty()
                && fetch.Rows.first().first().toLongLong() == 0;
            if (!whole) {
                FUnwholeAttach = attach;
                FUnwholeMark = mark;
            }
        });
    return false;
}

bool TVeloraMarkCheck::Running() const
{
    return FStatements->Running();
}

void TVeloraMarkCheck::Cancel(bool AWait)
{
    FStatements->Cancel(AWait);
}
