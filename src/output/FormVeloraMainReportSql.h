#pragma once

#include <QString>
#include <QStringList>

// The report window's query over the collection: pure text builders, testable without
// widgets.

// The ORDER BY handed over by the Collection window, kept to the keys that the report
// query can sort by: columns of the alias COL and the report's own computed columns.
// The page's computed columns STATUS_ID and STATUS_NAME are not in the report query, and
// sorting by them would make the whole report fail, so they are dropped. Empty when no
// key is left.
QString ReportOrderBy(const QString& AMainOrderBy);

// The query of tabCollectionList: every printable column of the record, the name with
// the year, the 7-digit record number and the record's status and keyword names, with
// AMainFormFilter (" WHERE ..." or empty) and the usable part of AMainOrderBy.
QString ReportDataSetSql(const QString& AMainFormFilter, const QString& AMainOrderBy);

// The columns of that query, in its order: what templates may print when no collection
// is open, and what the designer offers.
QStringList ReportDataSetFieldNames();
