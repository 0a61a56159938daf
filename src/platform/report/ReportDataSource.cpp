/*
 * Holds report records in memory. AddRecord fits each row to the field-name count, so every field
 * index that Value accepts exists in every record.
 */
#include "platform/report/ReportDataSource.h"

TReportTableSource::TReportTableSource(const QStringList& AFieldNames)
    : FFieldNames(AFieldNames)
{ }

void TReportTableSource::AddRecord(QVariantList AValues)
{
    // With three names, a two-value row gains an invalid QVariant and a four-value row loses its
    // last value.
    AValues.resize(FFieldNames.size());
    FRecords.push_back(std::move(AValues));
}

int TReportTableSource::FieldIndex(const QString& AFieldName) const
{
    for (int i = 0; i < FFieldNames.size(); ++i)
        if (FFieldNames[i].compare(AFieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TReportTableSource::Value(int ARecord, int AField) const
{
    if (ARecord < 0 || ARecord >= RecordCount() || AField < 0 || AField >= FFieldNames.size())
        return QVariant();
    return FRecords[size_t(ARecord)].at(AField);
}
