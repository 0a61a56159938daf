#include "platform/report/ReportDataSetSource.h"

#include "platform/db/DataSet.h"

TReportDataSetSource::TReportDataSetSource(const TDataSet* ADataSet)
    : FDataSet(ADataSet)
{ }

int TReportDataSetSource::RecordCount() const
{
    return FDataSet ? FDataSet->RecordCount() : 0;
}

int TReportDataSetSource::FieldIndex(const QString& AFieldName) const
{
    if (!FDataSet)
        return -1;
    const TField* field = FDataSet->FindField(AFieldName);
    return field ? field->Index() : -1;
}

QVariant TReportDataSetSource::Value(int ARecord, int AField) const
{
    return FDataSet ? FDataSet->RowValue(ARecord, AField) : QVariant();
}
