#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class TDataSet;
class TFbConnection;
class TFbTransaction;

// Outcome of one save. On failure the datasets still hold every pending change.
// The engine's or the dataset layer's own message of AError (without the layers'
// prefixes); what() for any other exception.
QString ErrorTextOf(const std::exception& AError);

struct TSaveResult
{
    bool Ok = false;
    // Why the save failed: the failing row's or statement's own error text.
    QString ErrorText;
    // Name of the dataset whose changes could not be applied; empty when another step failed.
    QString FailedDataSet;
};

// Statements that belong to the same save, run after the datasets were applied.
using TSaveStatements = std::function<void(TFbTransaction&)>;

// The one way every editing window writes its cached updates:
// 1. clear AReconcileErrors; 2. start a transaction on AConnection; 3. apply each
// dataset in the given order, allowing no failed row (its reconcile line goes to
// AReconcileErrors), then run AFurther in the same transaction; 4. commit;
// ABefore runs in the same transaction before the first dataset is applied (rows that
// refer to a row the datasets delete go first);
// 5. only now mark the cached updates of every dataset as applied.
// On any failure the transaction is rolled back first and the datasets are left as
// they were, pending changes included, so the caller can cancel them or let the
// user try again. A dataset's own OnReconcileError handler still runs for each
// failed row; the lines are collected here, so it need not collect them.
// User-interface thread only (it uses the datasets).
// ABeforeRow (may be empty) runs before each row a dataset applies; an exception it raises
// fails the save like any other (a long save lets the window paint there, or is stopped).
TSaveResult ApplyUpdatesAndCommit(TFbConnection& AConnection, const QList<TDataSet*>& ADataSets,
    QStringList& AReconcileErrors, const TSaveStatements& AFurther = {}, const TSaveStatements& ABefore = {},
    const std::function<void()>& ABeforeRow = {});
