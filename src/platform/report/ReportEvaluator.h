#pragma once

#include "platform/report/ReportDataSource.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

// Sums and counts of the data rows printed so far, per scope: scope 0 is the whole
// report, scope L + 1 the group of level L (reset when its header starts).
class TReportAggregates
{
public:
    // A slot summing AField, or counting rows when AField is -1.
    int Register(int AField);
    void SetScopes(int ACount);
    void ResetFrom(int AScope);
    void Add(const IReportDataSource& ASource, int ARecord);
    QVariant Value(int ASlot, int AScope) const;

private:
    std::vector<int> FFields; // per slot
    std::vector<std::vector<double>> FValues; // per slot, per scope
    int FScopes = 1;
};

// What an expression sees while a band is laid out.
struct TReportContext
{
    const IReportDataSource* Source = nullptr;
    int Record = -1; // -1: no current record (title before any data, empty dataset)
    int Page = 1;
    int TotalPages = 0; // 0 while not yet known
    int Line = 0; // data row within the innermost group, from 1
    int RecordNo = 0; // data row within the report, from 1
    QDateTime Now;
    const TReportAggregates* Aggregates = nullptr;
    int Scope = 0; // which scope [Sum(...)] and [Count] read
};

// A text of an object with its [expressions] compiled once per preparation:
// [frDBDataset."FIELD"] (the template's dataset name), [Page], [TotalPages], [Date],
// [Time], [Line], [Record], [Sum(frDBDataset."FIELD")] and [Count] (over the group a
// group footer closes, else over the report so far); "[[" stands for a literal "[". A NULL
// field prints as nothing; fractional numbers and dates take the object's formats.
class TReportExpressionText
{
public:
    // Throws EReportError for an unknown expression or a field the source lacks; sums and
    // counts need AAggregates to register with.
    TReportExpressionText(const QString& AText, const QString& ADataSetName, const IReportDataSource* ASource,
        const QString& ANumberFormat = QString(), const QString& ADateFormat = QString(),
        TReportAggregates* AAggregates = nullptr);

    // The evaluated text. While the total page count is unknown it stands as
    // TotalPagesMark, to be replaced once every page is laid out.
    QString Evaluate(const TReportContext& AContext) const;
    // What the text sorts by: a lone field's own value (numbers as numbers, dates as
    // dates), else the evaluated text.
    QVariant SortValue(const TReportContext& AContext) const;
    // Whether the text is one field or sum and nothing else, with a number for its value:
    // the number and whether it is whole (whole numbers never take the number format). A
    // fraction is rounded to the decimals its text shows.
    bool NumberValue(const TReportContext& AContext, double* AValue, bool* AWhole) const;
    bool UsesTotalPages() const { return FUsesTotalPages; }
    // Whether the text shows nothing of the record: it is blank, or it has fields and
    // every one of them is empty (a "No. [frDBDataset."NUMBER"]" of a record without number).
    bool ShowsNothing(const TReportContext& AContext, const QString& AEvaluated) const;

    static const QString TotalPagesMark;

private:
    enum class TKind { Literal, Field, Page, TotalPages, Date, Time, Line, RecordNo, Aggregate };
    struct TSegment
    {
        TKind Kind;
        QString Literal;
        int Field = -1; // the field, or the aggregate's slot
        QString DisplayFormat = {}; // an aggregate's: that of the field it sums; other kinds leave it out
    };

    int FieldIndex(const QString& AExpression, const QString& ADataSetName, const IReportDataSource* ASource) const;

    // ADisplayFormat: the source's format for a number the template gives no format.
    QString FormatValue(const QVariant& AValue, const QString& ADisplayFormat = QString()) const;

    std::vector<TSegment> FSegments;
    QString FNumberFormat;
    QString FDateFormat;
    bool FUsesTotalPages = false;
};

// A number by a "#,##0.00" pattern: the digits after the point give the decimals, a comma
// asks for thousands separators; the locale's separators are used.
QString FormatReportNumber(double AValue, const QString& APattern);
// The decimals such a pattern shows.
int ReportNumberDecimals(const QString& APattern);
