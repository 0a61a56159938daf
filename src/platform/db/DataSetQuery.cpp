// The query side of TDataSet: fetching rows, adopting them, the generator at insert.
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <QtConcurrent/QtConcurrentRun>

// Returns a future whose result is the TDataSetFetch that AdoptResult takes. Fetch reads nothing
// of the dataset, so the lambda captures only the connection pointer and copies of the statement
// text and parameters.
QFuture<TDataSetFetch> TDataSet::OpenInBackground() const
{
    // Copies only: the worker must not touch the dataset, which belongs to the UI thread.
    TFbConnection* connection = FConnection;
    const QString sql = FSQL;
    const QVariantList params = Params;
    return QtConcurrent::run([connection, sql, params] { return Fetch(connection, sql, params); });
}

void TDataSet::AdoptResult(const TDataSetFetch& AFetch)
{
    if (Active())
        Close();
    // The error is checked after Close, so a failed fetch leaves the dataset closed. The text gets
    // the dataset's name as a prefix when it has one.
    if (!AFetch.Error.isEmpty())
        throw EDataSetError(Name().isEmpty() ? AFetch.Error : Name() + QStringLiteral(": ") + AFetch.Error);

    const QStringList keys = SplitFieldList(KeyFields);
    const bool notify = Notifying();
    if (notify)
        emit BeginResetRows();
    FFields.clear();
    FRows.clear();
    FChangeLog.clear();
    FView.clear();
    FIsQuery = true;
    FTableCreated = false;
    // Each fetched column becomes a field whose index is its position in FFields. The relation and
    // column it came from are kept, so ApplyRow can write it back by its table's own column name.
    for (const TDataSetFetch::TColumn& column : AFetch.Columns) {
        // Two columns of one name (a join without aliases) keep the first, as lookups by name would.
        if (FindField(column.Name))
            continue;
        auto field
            = std::unique_ptr<TField>(new TField(this, column.Name, column.Type, column.Size, int(FFields.size())));
        field->FOrigin = column.Relation;
        field->FOriginField = column.Field;
        // The column's Required value from the fetch is not used here; every field is made
        // optional.
        field->SetRequired(false);
        if (column.Type == ftBlob || column.Type == ftMemo)
            field->SetProviderFlags(pfInUpdate);
        // With FIsQuery set, a computed column (no origin) or a column of a table other than
        // UpdateTableName becomes display-only.
        if (!InUpdateTable(field.get()))
            field->SetDisplayOnly(true);
        if (keys.contains(column.Name, Qt::CaseInsensitive))
            field->SetProviderFlags(field->ProviderFlags() | pfInKey);
        FFields.push_back(std::move(field));
    }
    const int columnCount = AFetch.Columns.size();
    FRows.reserve(AFetch.Rows.size());
    for (const QVector<QVariant>& values : AFetch.Rows) {
        auto row = std::make_unique<TRow>();
        row->Current.resize(FieldCount());
        // Skipped duplicate columns shift the rest: map by the kept fields' order.
        for (int c = 0, f = 0; c < columnCount && f < FieldCount(); ++c) {
            if (AFetch.Columns[c].Name.compare(FFields[f]->FieldName(), Qt::CaseInsensitive) != 0)
                continue;
            row->Current[f++] = values.value(c);
        }
        row->Original = row->Current;
        // Ids keep counting across opens. Order is the row's position in the fetched order.
        row->Id = FNextId++;
        row->Order = qint64(FRows.size());
        FRows.push_back(std::move(row));
    }
    FState = dsBrowse;
    try {
        ResolveIndex(FIndexName);
    } catch (const EDataSetError&) {
        // An index over columns this query no longer has is dropped, not fatal.
        ResolveIndex(QString());
    }
    RebuildView(0);
    if (notify)
        emit EndResetRows();
    FinishOpen();
}

// Example: with UpdateTableName "ORDERS", a field from "orders" is in it (case is ignored) and one
// from "CUSTOMERS" is not. An empty UpdateTableName accepts every field that has an origin. A
// field without an origin counts only when the dataset is not a query.
bool TDataSet::InUpdateTable(const TField* AField) const
{
    if (AField->Origin().isEmpty())
        return !FIsQuery;
    return UpdateTableName.isEmpty() || AField->Origin().compare(UpdateTableName, Qt::CaseInsensitive) == 0;
}

namespace {
// SmallInt and Integer share ftInteger, and Numeric is mapped like Float and Double. An enumerator
// not listed falls through to ftUnknown.
TFieldType FieldTypeOf(TFbFieldType AType)
{
    switch (AType) {
    case TFbFieldType::SmallInt:
    case TFbFieldType::Integer:
        return ftInteger;
    case TFbFieldType::BigInt:
        return ftLargeInt;
    case TFbFieldType::Float:
    case TFbFieldType::Double:
    case TFbFieldType::Numeric:
        return ftFloat;
    case TFbFieldType::Date:
        return ftDate;
    case TFbFieldType::Time:
        return ftTime;
    case TFbFieldType::Timestamp:
        return ftDateTime;
    case TFbFieldType::String:
        return ftString;
    case TFbFieldType::TextBlob:
        return ftMemo;
    case TFbFieldType::BinaryBlob:
        return ftBlob;
    case TFbFieldType::Boolean:
        return ftBoolean;
    }
    return ftUnknown;
}
} // namespace

// Never throws for a std::exception from Select: the failure is returned in Error, which
// AdoptResult then raises on the UI thread. With no open connection, no statement is run.
TDataSetFetch TDataSet::Fetch(TFbConnection* AConnection, const QString& ASQL, const QVariantList& AParams)
{
    TDataSetFetch fetch;
    if (!AConnection || !AConnection->Connected()) {
        fetch.Error = QStringLiteral("There is no open database connection.");
        return fetch;
    }
    try {
        const TFbResult result = AConnection->Select(ASQL, AParams);
        for (const TFbColumn& column : result.Columns) {
            TDataSetFetch::TColumn c;
            c.Name = column.Name;
            c.Type = FieldTypeOf(column.Type);
            c.Size = column.Size;
            c.Required = !column.Nullable;
            c.Relation = column.Relation;
            c.Field = column.Field;
            fetch.Columns << c;
        }
        fetch.Rows = result.Rows;
    } catch (const std::exception& e) {
        // The engine's text and the statement that failed.
        fetch.Error = QString::fromUtf8(e.what());
    }
    return fetch;
}

// GenId's engine error is rethrown as an EDataSetError prefixed with the dataset's name. Inside a
// TFbGeneratorBatch, the value may not be committed yet.
QVariant TDataSet::FetchGeneratorValue()
{
    if (!FConnection)
        throw EDataSetError(
            QStringLiteral("%1: There is no database connection for the generator %2.").arg(Name(), GeneratorName));
    try {
        return FConnection->GenId(GeneratorName);
    } catch (const EFbError& e) {
        throw EDataSetError(Name() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}
