/*
 * Copies an open dataset into a TReportTableSource: first the field names in field order, then
 * each row's values through RowValue, with space reserved for all rows in advance.
 */
#include "platform/report/ReportDataSetSource.h"

#include "platform/db/DataSet.h"

TReportTableSource ReportTableOf(const TDataSet& ADataSet)
{
    QStringList names;
    const int fields = ADataSet.FieldCount();
    for (int field = 0; field < fields; ++field)
        names << ADataSet.Fields(field)->FieldName();
    TReportTableSource table(names);
    const int rows = ADataSet.RecordCount();
    table.Reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QVariantList values;
        values.reserve(fields);
        for (int field = 0; field < fields; ++field)
            values << ADataSet.RowValue(row, field);
        table.AddRecord(std::move(values));
    }
    return table;
}
