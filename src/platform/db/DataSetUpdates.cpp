// Cached updates of TDataSet: committing, reverting and writing the change log.
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <map>
#include <memory>

// ---------------------------------------------------------------------------
// Cached updates

void TDataSet::CommitUpdates()
{
    CheckActive();
    if (FChangeLog.empty())
        return;
    bool deleted = false;
    for (TRow* row : FChangeLog) {
        row->Logged = false;
        if (row->Status == usDeleted) {
            deleted = true;
        } else {
            row->Original = row->Current;
            row->Status = usUnmodified;
        }
    }
    FChangeLog.clear();
    // Deleted rows are in no view; they only leave the store, all in one pass.
    if (deleted)
        FRows.erase(std::remove_if(FRows.begin(), FRows.end(), [](const auto& r) { return r->Status == usDeleted; }),
            FRows.end());
    if (NotifyingValues())
        emit RowChanged(-1);
}

void TDataSet::RevertRow(TRow* ARow)
{
    ARow->Logged = false;
    if (ARow->Status == usInserted) {
        RemoveFromStore(ARow);
        return;
    }
    ARow->Current = ARow->Original;
    ARow->Status = usUnmodified;
}

void TDataSet::CancelUpdates()
{
    CheckActive();
    Cancel();
    if (FChangeLog.empty())
        return;
    const TBookmark keep = GetBookmark();
    const bool notify = Notifying();
    if (notify)
        emit BeginResetRows();
    std::vector<TRow*> log;
    log.swap(FChangeLog);
    bool inserted = false;
    for (TRow* row : log) {
        row->Logged = false;
        if (row->Status == usInserted) {
            inserted = true;
        } else {
            row->Current = row->Original;
            row->Status = usUnmodified;
        }
    }
    // Rows inserted since the last commit go, all in one pass. An insert being
    // edited was already cancelled above, so every inserted row left is logged.
    if (inserted)
        FRows.erase(std::remove_if(FRows.begin(), FRows.end(), [](const auto& r) { return r->Status == usInserted; }),
            FRows.end());
    RebuildView(keep);
    if (notify)
        emit EndResetRows();
    DoScroll();
}

void TDataSet::RevertRecord()
{
    CheckActive();
    Cancel();
    TRow* row = CurrentRecord();
    if (!row || row->Status == usUnmodified)
        return;
    UnlogChange(row);
    if (row->Status == usInserted) {
        const int pos = FCurrent;
        RemoveViewRow(pos);
        RemoveFromStore(row);
        SetCurrentNear(pos, true);
        return;
    }
    RevertRow(row);
    if (NotifyingValues())
        emit RowChanged(FCurrent);
    Reposition(row);
}

bool TDataSet::WritableChange(const TRow* ARow) const
{
    for (const auto& field : FFields) {
        const int f = field->Index();
        if ((field->ProviderFlags() & pfInUpdate) && !field->DisplayOnly() && ARow->Current[f] != ARow->Original[f])
            return true;
    }
    return false;
}

namespace {
// Names are written as they are when they are plain upper-case identifiers (as the
// engine stores unquoted names); anything else is quoted with inner quotes doubled.
QString SqlName(const QString& AName)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (plain.match(AName).hasMatch())
        return AName;
    return QLatin1Char('"') + QString(AName).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
} // namespace

// The statements of one ApplyUpdates call by their text: rows with the same changed
// columns share one prepared statement, so a bulk insert prepares a handful, not one
// per row.
struct TDataSet::TApplyStatements
{
    std::map<QString, std::unique_ptr<TFbStatement>> Prepared;
};

int TDataSet::ApplyUpdates(TFbTransaction& ATransaction, int AMaxErrors, const std::function<void()>& ABeforeRow)
{
    TApplyStatements statements;
    CheckActive();
    CheckBrowseMode();
    int errors = 0;
    // Copied: a reconcile handler may look at the dataset, never at a log that moves.
    const std::vector<TRow*> log = FChangeLog;
    for (TRow* row : log) {
        if (ABeforeRow)
            ABeforeRow();
        if (row->Status == usModified && !WritableChange(row))
            continue;
        QString error;
        try {
            ApplyRow(ATransaction, row, statements);
            continue;
        } catch (const EFbError& e) {
            error = e.Message();
        } catch (const EDataSetError& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        ++errors;
        TReconcileAction action = raSkip;
        if (OnReconcileError) {
            // The handler reads the failed row's values through the fields.
            const TRow* saved = FFilterRow;
            FFilterRow = row;
            const auto restore = qScopeGuard([&] { FFilterRow = saved; });
            OnReconcileError(*this, error, row->Status, action);
        }
        emit ReconcileErrorReported(error, row->Status);
        if (action == raAbort || (AMaxErrors >= 0 && errors > AMaxErrors))
            break;
    }
    Fire(AfterApplyUpdates, deAfterApplyUpdates);
    return errors;
}

void TDataSet::ApplyRow(TFbTransaction& ATransaction, TRow* ARow, TApplyStatements& AStatements)
{
    if (UpdateTableName.trimmed().isEmpty())
        throw EDataSetError(QStringLiteral("%1: There is no table to write the changes to.").arg(Name()));
    const QString table = SqlName(UpdateTableName.trimmed());
    QVector<const TField*> writable;
    for (const auto& field : FFields) {
        if (!field->DisplayOnly() && (field->ProviderFlags() & pfInUpdate) && InUpdateTable(field.get()))
            writable << field.get();
    }

    QString sql;
    QVariantList params;
    auto addWhere = [&] {
        QVector<const TField*> keys;
        const QStringList keyNames = SplitFieldList(KeyFields);
        for (const QString& name : keyNames)
            keys << FieldByName(name);
        if (keys.isEmpty()) {
            for (const auto& field : FFields) {
                if (field->ProviderFlags() & pfInKey)
                    keys << field.get();
            }
        }
        if (keys.isEmpty()) {
            for (const TField* field : writable) {
                if ((field->ProviderFlags() & pfInWhere) && !field->IsBlob())
                    keys << field;
            }
        }
        if (keys.isEmpty())
            throw EDataSetError(QStringLiteral("%1: There are no key fields to find the row by.").arg(Name()));
        QStringList terms;
        for (const TField* key : keys) {
            const QVariant& original = ARow->Original[key->Index()];
            if (original.isNull()) {
                terms << SqlName(key->OriginField()) + QStringLiteral(" IS NULL");
            } else {
                terms << SqlName(key->OriginField()) + QStringLiteral(" = ?");
                params << original;
            }
        }
        sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    };

    switch (ARow->Status) {
    case usInserted: {
        // Null columns are left out, so the table's defaults and triggers fill them.
        QStringList names;
        QStringList marks;
        for (const TField* field : writable) {
            const QVariant& value = ARow->Current[field->Index()];
            if (value.isNull())
                continue;
            names << SqlName(field->OriginField());
            marks << QStringLiteral("?");
            params << value;
        }
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        break;
    }
    case usModified: {
        QStringList sets;
        for (const TField* field : writable) {
            const int f = field->Index();
            if (ARow->Current[f] == ARow->Original[f])
                continue;
            sets << SqlName(field->OriginField()) + QStringLiteral(" = ?");
            params << ARow->Current[f];
        }
        sql = QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", ")));
        addWhere();
        break;
    }
    case usDeleted:
        sql = QStringLiteral("DELETE FROM %1").arg(table);
        addWhere();
        break;
    case usUnmodified:
        return;
    }

    TFbConnection* connection = ATransaction.Connection();
    std::unique_ptr<TFbStatement>& statement = AStatements.Prepared[sql];
    if (!statement)
        statement = connection->Prepare(sql, &ATransaction);
    // An INSERT with VALUES adds exactly one row. An UPDATE or DELETE may hit several:
    // a savepoint lets such a statement be taken back on its own, so the rows applied
    // before it stay valid when the caller goes on.
    const bool single = ARow->Status == usInserted;
    if (!single)
        connection->Execute(QStringLiteral("SAVEPOINT DATASET_APPLY_ROW"), {}, &ATransaction);
    const qint64 affected = statement->Execute(ATransaction, params);
    if (!single && affected > 1)
        connection->Execute(QStringLiteral("ROLLBACK TO SAVEPOINT DATASET_APPLY_ROW"), {}, &ATransaction);
    // Zero rows means someone else changed or removed the row; more would change
    // rows the user never saw. Either way this row's change is not what was meant.
    if (affected != 1)
        throw EDataSetError(
            QStringLiteral("The change touched %1 rows instead of one; the row may have been changed or removed "
                           "by someone else.")
                .arg(affected));
}
