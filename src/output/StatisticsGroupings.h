#pragma once

#include "browse/CollectionFilterState.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What the Statistics window counts and how it shows the counts, as pure functions: the
// grouped SQL of each grouping field, its WHERE text, the order and pages of the chart,
// and the window's options in General.ini. No widgets, no database; safe on any thread.

// Positions of the grouping list (cbViewBy): "Status" first, then the groupable fields of
// the collection in the view-by list's order (position = view-by index + 1).
constexpr int sgStatus = 0;
constexpr int sgCountry = 1;
constexpr int sgYearOfIssue = 3;
constexpr int sgKeywords = 4;
constexpr int sgIssuedBy = 22;
constexpr int sgPurchaseFrom = 23;
constexpr int StatisticsGroupingCount = 24;

// The captions of cbViewBy in order.
QStringList StatisticsGroupingCaptions();

// The grouped count of grouping AIndex over the records that AWhere (empty, or " WHERE "
// and clauses naming the alias COL) keeps: columns ID, REC_COUNT and NAME, one row per
// group; a group whose value is NULL is left out. Empty for an index outside the list.
// AKeyLinksWhole: every keyword link is known to name a record (VeloraKeyLinksKnownWhole),
// so the keywords' counts over the whole collection need not read the records.
// ACountryNamesInStep: every record's country name is known to be its country's
// (VeloraCountryNamesInStep), so the counts by country group by the country's ID.
// AHeldValuesIndexed: the file's held-values index is active, so a text column that no
// record holds a value in is known empty without reading the records
// (BuildTextGroupCountsSql, which counts the text columns).
QString StatisticsGroupingSql(int AIndex, const QString& AWhere, bool AKeyLinksWhole = false,
    bool ACountryNamesInStep = false, bool AHeldValuesIndexed = false);

// The WHERE text of the counts: the collection's clause groups that this window has,
// status tree, field list (years, dates, quick-filter rows), status list of the filter
// panel and search box, in that order; the view-by list and the filter builder never
// restrict the counts.
QString BuildStatisticsFilter(const TCollectionFilterState& AState);

// The captions of the filter panel's search field list in this window.
QStringList StatisticsSearchFieldCaptions();
inline constexpr const char* StatisticsSearchPlaceholder = "Filter Records";

// One group as the chart and the table show it.
struct TStatisticsItem
{
    QString Id; // the group's key as text (a status or keyword ID, else the value)
    QString Name;
    qint64 Count = 0;
};

// The chart's order: by name descending, or (AByCount) by count descending with equal
// counts by name descending. Names compare as the datasets' local indexes compare text.
QVector<TStatisticsItem> SortStatisticsItems(QVector<TStatisticsItem> AItems, bool AByCount);

// The chart's category labels for ANames: a name met before gets zero-width spaces
// appended until it is unique, since a category axis merges equal labels into one
// category; the labels still read as the names.
QStringList UniqueCategoryLabels(const QStringList& ANames);

// The labels a category axis shows for ANames when only every AStep-th label has room:
// the middle one of each AStep categories (the first of each pair, the only one of one),
// so that each label has the room of its AStep categories around it; those cut to
// AMaxLength characters, the last of them "…", and unique among themselves as
// UniqueCategoryLabels makes them; empty for the others. Hovering a category tells its
// whole name.
QStringList StatisticsAxisLabels(const QStringList& ANames, int AStep, int AMaxLength);

// Items per page of the entries of parItemsPerPage ("all", "10" ... "50"): 0 for "all".
int StatisticsItemsPerPage(int AItemIndex);
QStringList StatisticsItemsPerPageCaptions();

// The first category of the page after a scroll of ALines (negative: towards the first
// category) from AFirst, kept inside 0 .. ACount - APerPage. Always 0 without paging.
int ScrollCategories(int AFirst, int ALines, int ACount, int APerPage);

// One wheel step as lines to scroll: up (-1) for a positive angle, down (1) for a
// negative one, none for 0. Touchpads send steps other than 120; only the sign counts.
int WheelScrollLines(int AAngleDelta);

enum TStatisticsDiagram { sdBar = 0, sdColumn = 1, sdLine = 2, sdPie = 3 };

// Section "Statistics" of General.ini. A value outside its list reads as the default.
struct TStatisticsSettings
{
    int Sort = 0; // item of parSortBy: 0 by name, 1 by count
    int Items = 2; // item of parItemsPerPage (20 per page)
    int View = sdBar;
};
TStatisticsSettings ReadStatisticsSettings(const QString& AIniPath);
// Raises EIniError when the file cannot be written.
void WriteStatisticsSettings(const QString& AIniPath, const TStatisticsSettings& ASettings);
