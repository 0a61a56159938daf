#pragma once

#include "data/VeloraMarks.h"
#include "platform/db/DataSet.h"

#include <QHash>
#include <QList>
#include <QObject>

class TBackgroundStatements;
class TFbConnection;

// Tells whether a mark of the file is checked (VeloraMarkChecked): for the keyword links,
// whether the keyword counts over the whole collection may leave out the join with the
// records; for the country names, whether the counts by country may group by the
// country's ID. While it is not, it runs the mark's check on an attachment of its own, so
// that once nothing out of step is found the next counts are the fast ones. Anything
// found keeps the full form: the counts stay right.
//
// One per connection (Of), shared by every list and window that counts through it: one
// check of the file runs at a time, so no two set a checked number at once (each sets it by
// a difference to its value). A check asked for while another runs follows it.
//
// The check reads its mark settled (ReadVeloraMarkSettled): while a write to the tables the
// mark's triggers watch stays open, on any attachment, it waits a little and then gives up
// without a verdict, and the next count asks again.
//
// Ownership: a child of the connection, made at first use; a running check is dropped and
// waited for before the connection disconnects. Threading: user-interface thread; the
// check runs on a worker.
//
// A check that found such a link (or failed) is not run again for the same mark on the same
// attachment: it costs a pass over the collection. Opened again, the file is checked again
// (another tool may have removed the links meanwhile).
class TVeloraMarkCheck : public QObject
{
    Q_OBJECT
public:
    // The checker of AConnection; null for a null connection.
    static TVeloraMarkCheck* Of(TFbConnection* AConnection);
    // Checked(AMark) of AConnection's checker; false for a null connection.
    static bool Checked(TFbConnection* AConnection, TVeloraMark AMark);

    ~TVeloraMarkCheck() override;

    // Whether AMark is checked; when not, starts its check unless it runs, or queues it
    // behind the one that runs. Two reads of generators on the connection.
    bool Checked(TVeloraMark AMark);
    // Whether a check runs.
    bool Running() const;

private:
    explicit TVeloraMarkCheck(TFbConnection* AConnection);
    void Start(TVeloraMark AMark, qint64 AMarkRead);
    void Arrived(TVeloraMark AMark, quint64 AAttach, qint64 AMarkRead, const QVector<TDataSetFetch>& AFetches);

    TFbConnection* FConnection;
    TBackgroundStatements* FStatements;
    TVeloraMark FRunning = TVeloraMark::KeyLinks;
    // Marks asked for while another one's check ran.
    QList<TVeloraMark> FWaiting;
    // Per mark, the attachment and mark of the last check that did not find the file sound.
    struct TUnsound
    {
        quint64 Attach = 0;
        qint64 Mark = -1;
    };
    QHash<int, TUnsound> FUnsound;
};
