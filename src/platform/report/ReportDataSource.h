#pragma once

#include <QHash>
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

    // The display format (",0.00;-,0.00", as the grids take it) a number of AField is
    // written in where the template gives no number format of its own: the program's
    // money columns show two decimals, never the engine's single-precision noise.
    // Empty: as the number comes. Set before the source is handed over; a source that
    // wraps another hands on the other's.
    virtual QString DisplayFormat(int AField) const { return FDisplayFormats.value(AField); }
    void SetDisplayFormat(const QString& AFieldName, const QString& AFormat)
    {
        const int field = FieldIndex(AFieldName);
        if (field >= 0)
            FDisplayFormats.insert(field, AFormat);
    }

private:
    QHash<int, QString> FDisplayFormats;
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
