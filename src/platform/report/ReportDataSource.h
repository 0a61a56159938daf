#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// What the report engine reads its records from. The engine reads while it prepares,
// which may be on a worker thread: whoever hands a source over keeps it unchanged and
// alive until preparation ends. A null or invalid QVariant is an empty value.
class IReportDataSource
{
public:
    virtual ~IReportDataSource() = default;
    virtual int RecordCount() const = 0;
    // -1 when the source has no such field; names are compared without regard to case.
    virtual int FieldIndex(const QString& AFieldName) const = 0;
    virtual QVariant Value(int ARecord, int AField) const = 0;
};

// Records held in memory, for reports over computed tables.
class TReportTableSource : public IReportDataSource
{
public:
    explicit TReportTableSource(const QStringList& AFieldNames);

    void AddRecord(QVariantList AValues);
    void Reserve(int ACount) { FRecords.reserve(size_t(ACount)); }

    int RecordCount() const override { return int(FRecords.size()); }
    int FieldIndex(const QString& AFieldName) const override;
    QVariant Value(int ARecord, int AField) const override;

private:
    QStringList FFieldNames;
    std::vector<QVariantList> FRecords;
};
