#pragma once

#include "browse/CollectionFilterState.h"

#include <QString>
#include <QStringList>

// The SQL texts of the Collection window's page, built from a filter state. Pure
// functions without state: no database, no widgets, safe on any thread. The WHERE and
// ORDER BY texts name only the alias COL and the computed columns of the page, so the
// Statistics, report and export windows paste them after their own SELECT over
// STM_COLLECTION COL.

// The WHERE text: empty, or " WHERE " and the clause groups joined by " AND ", in this
// order: status tree, view-by list, field list (year, dates, quick-filter rows), status
// list of the filter panel, search box, filter builder.
QString BuildMainFilter(const TCollectionFilterState& AState);

// The clause groups one by one (each empty when it does not filter). The status clause
// also restricts the counts of the view-by list.
QString BuildStatusClause(const QList<int>& ACheckedStatusIds);
QString BuildViewByClause(int AViewByIndex, const QVector<TViewByCheck>& AChecks);
// The view-by clause as the program wrote it first, with COALESCE around the column: the
// same records as BuildViewByClause, but no index can answer it, so it is kept only to
// show that the two agree.
QString BuildViewByClauseWithCoalesce(int AViewByIndex, const QVector<TViewByCheck>& AChecks);
QString BuildFieldListClause(const TCollectionFilterState& AState);
QString BuildStatusFilterClause(const QList<int>& AStatusIds);
QString BuildSearchClause(const QString& AText, const QString& APlaceholder, int AField);

// The ORDER BY text: empty, or " ORDER BY " and the sort keys joined by ",", each
// "COL." and the key (the computed columns bare), " DESC " after a descending one.
// Keys that are not plain column names are left out: the lists come from a settings
// file, and a stray text must not become part of the statement.
QString BuildOrderBy(const QStringList& ASortFields, const QStringList& ADescFields);

// The count of the records that match AWhere.
QString BuildCountSql(const QString& AWhere);

// Grouped counts for a large collection: the rows are grouped by an integer key first
// ("+ 0" makes the engine sort the keys rather than walk their index record by record)
// and the names are joined to the few groups afterwards, since grouping a million rows by
// a wide, collated name sorts them all by it. AColumnsHead is put before the ID column
// ("0 AS CHECKED, 1 AS SORT, " or nothing); ATextIds gives the ID as text.
//
// The records a link table (STM_COL_STA_LINK or STM_COL_KEY_LINK) ties to each named row
// (STM_STATUS or STM_KEYWORDS) under the filter AWhere (over STM_COLLECTION COL): each
// record once however many links say so, and only records that exist; AJoinRecords false
// leaves out the join to the collection, for links whose foreign key guarantees their
// record (or, for keyword links, VeloraKeyLinksKnownWhole) and an empty AWhere.
QString BuildLinkGroupCountsSql(const QString& AColumnsHead, bool ATextIds, const QString& ALinkTable,
    const QString& AKeyColumn, const QString& ANamedTable, bool AJoinRecords, const QString& AWhere);
// The records of each value of the integer column AColumn under AWhere, the value also as
// text in ID and NAME; records without a value give no row.
QString BuildIntegerGroupCountsSql(const QString& AColumnsHead, const QString& AColumn, const QString& AWhere);
// The records of each value of the text column AColumn of STM_COLLECTION under AWhere: the
// rows and counts of GROUP BY AColumn (values equal under the column's collation, "Red"
// and "RED", are one group; records without a value give none), the value in ID and NAME.
// Of a group's spellings NAME shows the one most of its records hold (of equally many, the
// first by bytes: "RED" before "Red"): GROUP BY shows whichever record its sort happens to
// put first, at times one spelling's letters with another's trailing blanks. AHeldValuesIndexed: the file's held-values
// index is active (VeloraOwnIndexActive), so a column no record holds a value in answers from it.
QString BuildTextGroupCountsSql(
    const QString& AColumnsHead, const QString& AColumn, const QString& AWhere, bool AHeldValuesIndexed);

// The count of the records that match the filter of AState: BuildCountSql of its WHERE,
// or, when only statuses filter, the records their links name, which an index finds
// without passing over every record, or, for a search over all fields read from the search
// texts, the texts that match (joined to their records only when other groups filter too).
QString BuildStateCountSql(const TCollectionFilterState& AState);

// ---- A search over all fields read from the search texts
// The WHERE's search clause compares fourteen columns of every record: the engine reads
// each wide record whole, however few match. A file that keeps each record's search texts
// (VeloraSearchTextTable) answers the same search from them: the count from the narrow
// texts alone, the page from the matches, joined to their records.

// The search of AState over the search texts, aliased S (Match), and the WHERE of every
// other clause group (OtherWhere: empty, or " WHERE " and the groups). Match is empty, and
// BuildMainFilter's own clause serves, unless the state searches all fields in a file that
// keeps the texts with a text they can take (VeloraSearchTextCondition).
struct TSearchTextFilter
{
    QString Match;
    QString OtherWhere;
};
TSearchTextFilter BuildSearchTextFilter(const TCollectionFilterState& AState);

// How many records the sample of a walk reads.
inline constexpr int SearchSampleSize = 500;
// The sample that tells how soon a walk in the order APageOrderBy meets the matches of
// AMatch: SAMPLED (the records read, the first SearchSampleSize of that order), MATCHED
// (how many of them AMatch keeps) and TOTAL (the records of the collection, as its stored
// count holds them). Matches need not be spread evenly: a text that starts the names of
// the search lies where those names sort, and a walk by name meets none before them.
QString BuildSearchSampleSql(const QString& AMatch, const QString& APageOrderBy);
// Whether the page of a search in a walked order is read from its matches (each one found
// in the texts, fetched and sorted) rather than by walking the order over the records until
// ARecordsNeeded of them matched, by a sample of the walk's first ASampled records of which
// ASampleMatches matched, in a collection of ATotal records. A walk reads every record it
// passes, about as costly as fetching one match; reading a text costs about a tenth of
// either. A walk whose sample met no match is taken to pass every record.
bool SearchPageFromMatches(qint64 ASampled, qint64 ASampleMatches, qint64 ATotal, qint64 ARecordsNeeded);

// "FIRST n SKIP m" for the records AFrom (inclusive, from 0) to ATo (exclusive).
QString BuildPagingText(int AFrom, int ATo);

// The ORDER BY of the page: AOrderBy ended by COL.ID, so that records whose sort keys are
// equal keep one order from page to page (otherwise FIRST and SKIP may repeat or skip them).
// The ID goes the keys' way when they all go one way and an index holds them and then the
// ID that way: the engine then walks that index instead of sorting. Without such an index,
// keys that all ascend and lead one of the table's indexes stay as they are: the engine
// walks that index, which keeps equal keys in record order.
QString BuildPageOrderBy(const QString& AOrderBy, const QStringList& ASortFields, const QStringList& ADescFields);

// The page order read backwards (every key the other way), for pages nearer the end than
// the start: the last page is the first of the reversed order, and the engine skips the
// fewer records. Empty when APageOrderBy does not end with the ID, as only a total order
// reversed gives the same pages.
QString BuildReversedOrderBy(const QString& APageOrderBy);

// AWhere (empty, or " WHERE " and clauses) with ACondition added, and a blank after it.
QString WhereAnd(const QString& AWhere, const QString& ACondition);

// Whether the engine walks an index for AOrderBy (empty, or " ORDER BY " and plain columns
// of COL, such as a page's order of BuildPageOrderBy) instead of sorting the records: no
// order, the primary key, or keys all one way that an index of the table leads with. A
// walked read stops once a page is full; a sorted one sorts every record that matches.
bool OrderWalksAnIndex(const QString& AOrderBy);

// The page: every column of STM_COLLECTION and the computed NAME_YEAR, INDEX_AUTO_SHOW,
// STATUS_ID, STATUS_NAME and NEW_SORT, limited by APagingText. With ASearchMatch (of
// BuildSearchTextFilter, AWhere then its OtherWhere) the records are those the search texts
// match, found first and sorted.
QString BuildPageSql(const QString& APagingText, const QString& AWhere, const QString& APageOrderBy,
    const QString& ASearchMatch = QString());

// The column of a view-by field ("COL.COU_ID", ...); empty for Keywords and out of range.
QString ViewByColumn(int AViewByIndex);

// The column a sort key of field AFieldName names under the sort settings: the integer
// keys of the catalogue numbers, the sort texts of name and series.
QString SortKeyOfField(const QString& AFieldName, const TSortSettings& ASettings);

// NAME_YEAR, INDEX_AUTO_SHOW, STATUS_ID and STATUS_NAME: columns of the page query, not
// of the table.
bool IsComputedSortColumn(const QString& AName);

// The counts beside the page: the view-by list and the status tree. All the statements that
// count records are built here.

// The SELECT that groups the records by the field of AIndex and counts them, with AWhere
// (empty, or " WHERE " and a clause) between the head and "GROUP BY ". Empty for an index
// out of range. Only values some record holds form rows: COUNT skips missing values, so
// records without a value are reached through the "(undefined)" row. An AWhere that is
// " WHERE " and BuildStatusClause of statuses alone gives the same rows read from the
// status links instead. AKeyLinksWhole: every keyword link is known to name a record
// (VeloraKeyLinksKnownWhole), so the keywords' rows over the whole collection need not read
// the records to leave out links whose record is gone.
QString ViewByListSql(int AIndex, const QString& AWhere = QString(), bool AKeyLinksWhole = false);

// The statements that build the status tree: the groups in use, and each status in use
// with the number of records linked to it.
QString StatusGroupSql();
QString StatusListSql();
