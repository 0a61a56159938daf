#pragma once

#include "platform/report/ReportDataSource.h"

class TDataSet;

// Reads the visible rows of an open dataset, in the dataset's current order. The dataset
// must not change while a report prepares from it (the caller keeps its controls
// disabled); the dataset's current row is never moved.
class TReportDataSetSource : public IReportDataSource
{
public:
    explicit TReportDataSetSource(const TDataSet* ADataSet);

    int RecordCount() const override;
    int FieldIndex(const QString& AFieldName) const override;
    QVariant Value(int ARecord, int AField) const override;

private:
    const TDataSet* FDataSet;
};
