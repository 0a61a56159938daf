#pragma once

#include "data/VeloraMarks.h"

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
// Ownership: a QObject owned by the list or window that builds the counts; the connection
// is not owned and must outlive it (a running check is dropped and waited for before the
// connection disconnects). Threading: user-interface thread; the check runs on a worker.
//
// A check that found such a link (or failed) is not run again for the same mark on the same
// attachment: it costs a pass over the collection. Opened again, the file is checked again
// (another tool may have removed the links meanwhile).
class TVeloraMarkCheck : public QObject
{
    Q_OBJECT
public:
    explicit TVeloraMarkCheck(
        TFbConnection* AConnection, QObject* AParent = nullptr, TVeloraMark AMark = TVeloraMark::KeyLinks);
    ~TVeloraMarkCheck() override;

    // Whether the mark is checked (every keyword link known to name a record, or every
    // country name known in step); when not, starts the check unless one runs. Two reads
    // of generators on the connection.
    bool Checked();
    // Whether a check runs.
    bool Running() const;
    // Drops a running check; with AWait returns once its worker has ended.
    void Cancel(bool AWait);

private:
    TFbConnection* FConnection;
    TVeloraMark FMark;
    TBackgroundStatements* FStatements;
    // The attachment and mark of the last check that did not find the links whole.
    quint64 FUnwholeAttach = 0;
    qint64 FUnwholeMark = -1;
};
