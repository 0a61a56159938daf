#include "platform/db/SaveTransaction.h"

#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <QScopeGuard>

namespace {
// A dataset that could not be applied; carries its name to the result.
class EApplyFailed : public std::runtime_error
{
public:
    EApplyFailed(const QString& ADataSet, const QString& AText)
        : std::runtime_error(AText.toStdString())
        , DataSet(ADataSet)
        , Text(AText)
    { }
    QString DataSet;
    QString Text;
};

} // namespace

QString ErrorTextOf(const std::exception& AError)
{
    if (const auto* fb = dynamic_cast<const EFbError*>(&AError))
        return fb->Message();
    if (const auto* ds = dynamic_cast<const EDataSetError*>(&AError))
        return ds->Message();
    return QString::fromUtf8(AError.what());
}

TSaveResult ApplyUpdatesAndCommit(TFbConnection& AConnection, const QList<TDataSet*>& ADataSets,
    QStringList& AReconcileErrors, const TSaveStatements& AFurther, const TSaveStatements& ABefore,
    const std::function<void()>& ABeforeRow)
{
    TSaveResult result;
    bool failed = true;
    AReconcileErrors.clear();
    std::unique_ptr<TFbTransaction> transaction;
    try {
        transaction = AConnection.StartTransaction();
        if (ABefore)
            ABefore(*transaction);
        for (TDataSet* dataSet : ADataSets) {
            QString lastError;
            // An observer for this save only; the dataset's own handler stays its owner's.
            const QMetaObject::Connection collect = QObject::connect(
                dataSet, &TDataSet::ReconcileErrorReported, [&](const QString& AError, TUpdateStatus AKind) {
                    AReconcileErrors << ReconcileLine(dataSet->Name(), AKind, AError);
                    lastError = AError;
                });
            const auto disconnect = qScopeGuard([&] { QObject::disconnect(collect); });
            const int errors = dataSet->ApplyUpdates(*transaction, 0, ABeforeRow);
            if (errors != 0)
                throw EApplyFailed(dataSet->Name(), lastError);
        }
        if (AFurther)
            AFurther(*transaction);
        transaction->Commit();
        failed = false;
    } catch (const EApplyFailed& e) {
        result.ErrorText = e.Text;
        result.FailedDataSet = e.DataSet;
    } catch (const std::exception& e) {
        result.ErrorText = ErrorTextOf(e);
    }
    if (failed) {
        // Roll back before anyone is told: the caller's message must describe a
        // database that holds none of this save.
        if (transaction && transaction->Active()) {
            try {
                transaction->Rollback();
            } catch (const std::exception&) {
                // The engine drops a transaction it cannot roll back when the
                // attachment goes; nothing of it was committed.
            }
        }
        if (result.ErrorText.isEmpty())
            result.ErrorText = QStringLiteral("The changes could not be saved.");
        return result;
    }
    // Only a committed save marks the datasets' changes as applied.
    for (TDataSet* dataSet : ADataSets)
        dataSet->CommitUpdates();
    result.Ok = true;
    return result;
}
