#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportTemplate.h"

#include <QDateTime>

#include <atomic>
#include <functional>

// Lays a template out over the records of a source into pages.
//
// Per page: the report title (first page only), the page header, then group headers,
// master data rows and group footers flowing through the page's columns, the page footer
// at the bottom; the summary after the last group footer. A band that does not fit moves
// to the next column or page; a band marked can-break, or one taller than a whole page,
// is cut at the page end, its texts between two lines. A group header starts when the
// value of its condition changes; its footer closes the group with the group's last row.
//
// Runs on any thread; reads the source only. Cancel by setting *ACancel: the result then
// has Cancelled set and the pages laid out so far. AProgress gets the count of pages
// finished. Throws EReportError when the template uses a field or expression that the
// source or the evaluator does not know.
class TReportEngine
{
public:
    using TProgress = std::function<void(int APages)>;

    static TPreparedReport Prepare(const TReportTemplate& ATemplate, const IReportDataSource& ASource,
        const std::atomic<bool>* ACancel = nullptr, const TProgress& AProgress = TProgress(),
        const QDateTime& ANow = QDateTime::currentDateTime());
};
