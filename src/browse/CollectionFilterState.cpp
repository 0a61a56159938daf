/*
 * Reads the parts of the filter state that live in datasets: the checked status rows, the checked
 * view-by rows and the lookup values of quick-filter check lists, plus the sort options of the
 * global Settings. Each collector finds its columns by name and reads rows by index through
 * RowValue. It returns an empty result when the dataset is null or inactive, or when a required
 * column is missing.
 */
#include "browse/CollectionFilterState.h"

#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"

#include <QHash>

TSortSettings SortSettingsFromSettings()
{
    TSortSettings result;
    if (Settings) {
        result.SortName = Settings->SortName;
        result.SortSeries = Settings->SortSeries;
        result.SortCatalogNoAsInteger = Settings->SortCatalogNoAsInteger;
    }
    return result;
}

namespace {

// -1 means the column is absent; callers treat any negative index as a reason to return empty.
int FieldIndex(const TDataSet* ADataSet, const QString& AName)
{
    const TField* field = ADataSet->FindField(AName);
    return field ? field->Index() : -1;
}

bool IsChecked(const QVariant& AValue)
{
    // Only a non-null value equal to 1 counts as checked.
    return !AValue.isNull() && AValue.toInt() == 1;
}

} // namespace

QList<int> CollectCheckedStatusIds(const TDataSet* AStatusList)
{
    QList<int> result;
    if (!AStatusList || !AStatusList->Active())
        return result;
    const int checked = FieldIndex(AStatusList, QStringLiteral("CHECKED"));
    const int id = FieldIndex(AStatusList, QStringLiteral("ID"));
    if (checked < 0 || id < 0)
        return result;
    for (int row = 0; row < AStatusList->RecordCount(); ++row)
        if (IsChecked(AStatusList->RowValue(row, checked)))
            result << AStatusList->RowValue(row, id).toInt();
    return result;
}

QVector<TViewByCheck> CollectViewByChecks(const TDataSet* AFilteredBy)
{
    QVector<TViewByCheck> result;
    if (!AFilteredBy || !AFilteredBy->Active())
        return result;
    const int checked = FieldIndex(AFilteredBy, QStringLiteral("CHECKED"));
    const int sort = FieldIndex(AFilteredBy, QStringLiteral("SORT"));
    const int id = FieldIndex(AFilteredBy, QStringLiteral("ID"));
    // REC_COUNT is optional: without it every summed count is 0 instead of the call giving up.
    const int count = FieldIndex(AFilteredBy, QStringLiteral("REC_COUNT"));
    if (checked < 0 || sort < 0 || id < 0)
        return result;
    // Two value rows may carry one ID (a country whose name differs between records);
    // the filter matches the ID, so its count is theirs together.
    QHash<QString, qint64> countById;
    for (int row = 0; row < AFilteredBy->RecordCount(); ++row) {
        // The "all" and "undefined" rows are skipped, so they never add to a value's total.
        if (AFilteredBy->RowValue(row, sort).toInt() != ViewBySortValue)
            continue;
        const qint64 rowCount = count < 0 ? 0 : AFilteredBy->RowValue(row, count).toLongLong();
        // Rows sharing ID "12" with counts 3 and 5 give every checked row of that ID a RecCount of
        // 8.
        countById[AFilteredBy->RowValue(row, id).toString()] += rowCount;
    }
    for (int row = 0; row < AFilteredBy->RecordCount(); ++row) {
        if (!IsChecked(AFilteredBy->RowValue(row, checked)))
            continue;
        TViewByCheck check;
        check.Sort = AFilteredBy->RowValue(row, sort).toInt();
        check.Id = AFilteredBy->RowValue(row, id).toString();
        check.RecCount = check.Sort == ViewBySortValue ? countById.value(check.Id) : 0;
        result << check;
    }
    return result;
}

QStringList ResolveQuickFilterValues(
    const TDataSet* ALookup, const QString& AKeyField, const QStringList& ADescriptions, bool AUseId)
{
    QStringList result;
    if (!ALookup || !ALookup->Active())
        return result;
    const int key = FieldIndex(ALookup, AKeyField);
    const int id = FieldIndex(ALookup, QStringLiteral("ID"));
    if (key < 0 || (AUseId && id < 0))
        return result;
    // Looping over descriptions keeps the output in their order. The break takes only the first
    // matching lookup row, while a repeated description is added again.
    for (const QString& description : ADescriptions) {
        for (int row = 0; row < ALookup->RecordCount(); ++row) {
            const QVariant value = ALookup->RowValue(row, key);
            if (value.isNull() || value.toString() != description)
                continue;
            result << (AUseId ? ALookup->RowValue(row, id).toString() : value.toString());
            break;
        }
    }
    return result;
}
