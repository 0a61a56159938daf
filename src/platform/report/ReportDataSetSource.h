#pragma once

#include "platform/report/ReportDataSource.h"

class TDataSet;

// The visible rows of an open dataset, in its current order, as plain rows a worker may
// read: a dataset is touched on its own thread only, so a report never prepares from one
// directly. Call on the dataset's thread; its current row is not moved. Texts and pictures
// are shared with the dataset's values, not copied.
TReportTableSource ReportTableOf(const TDataSet& ADataSet);
