#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class TDataSet;

// Rows that the navigation lists add to the values read from the database. The status
// tree marks them by ID; the view-by list by SORT, because its ID column holds the
// grouped values themselves and a real value may read "all" or "undefined".
constexpr int StatusAllId = -1;
constexpr int StatusUndefinedId = -2;
constexpr int ViewBySortAll = -10;
constexpr int ViewBySortUndefined = -9;
constexpr int ViewBySortValue = 1;

// Positions of the view-by field list (cbViewBy).
enum TViewByIndex {
    vbNone = -1,
    vbCountry = 0,
    vbSeries = 1,
    vbYearOfIssue = 2,
    vbKeywords = 3,
    vbGroup = 4,
    vbAlbum = 5,
    vbFormat = 6,
    vbEmission = 7,
    vbColor = 8,
    vbPerforation = 9,
    vbSize = 10,
    vbShape = 11,
    vbMaterial = 12,
    vbPrintingType = 13,
    vbPrintingBy = 14,
    vbLocation = 15,
    vbCondition = 16,
    vbPostmark = 17,
    vbPostmarkCity = 18,
    vbHinged = 19,
    vbGumCondition = 20,
    vbIssuedBy = 21,
    vbPurchaseFrom = 22,
    vbLast = vbPurchaseFrom
};

// A checked row of the view-by list.
struct TViewByCheck
{
    int Sort = ViewBySortValue; // ViewBySortAll, ViewBySortUndefined or ViewBySortValue
    QString Id; // the grouped value as text (a country or keyword ID for those two fields)
    // Records of this value as the list counted them (under the status tree's choice only);
    // rows of the list that share the ID are added up, since the filter matches them all.
    qint64 RecCount = 0;

    bool IsAll() const { return Sort == ViewBySortAll; }
    bool IsUndefined() const { return Sort == ViewBySortUndefined; }
};

// One of the three quick-filter rows of the filter panel.
struct TQuickFilterRow
{
    QString ParameterName; // the row's combo text
    // Whether ParameterName is a parameter of the filter-parameter list, and its SQL column.
    bool IsParameter = false;
    QString ParameterFieldName;
    bool TextVisible = false;
    QString Text;
    bool CheckVisible = false;
    // Display text of the check list: blank when nothing is checked.
    QString CheckText;
    // The checked items found in the parameter's lookup list: the lookup row's ID for
    // "Country" and "Keyword", the value of its shown column for every other parameter.
    QStringList CheckValues;
};

// The sort options of Settings that decide which column a sort key names.
struct TSortSettings
{
    bool SortName = false;
    bool SortSeries = false;
    bool SortCatalogNoAsInteger = false;
};

// Everything the WHERE and ORDER BY builders read, taken from the controls of the
// Collection (or Statistics) window in one place, so that the builders are pure
// functions and both windows share them. A plain value: copy it freely, any thread.
struct TCollectionFilterState
{
    // (a) Navigation status tree: IDs of the checked rows, StatusAllId and
    // StatusUndefinedId included. Empty when the tree is not open.
    QList<int> CheckedStatusIds;

    // (b) View-by list: the chosen field (vbNone when the combo is empty) and the checked
    // rows in list order. Empty when the list is not open.
    int ViewByIndex = vbCountry;
    QVector<TViewByCheck> ViewByChecks;

    // (c) Year range: 0 year of issue, 1 year of expiry; texts as typed (may be empty).
    int YearColumn = 0;
    QString YearFrom;
    QString YearTo;
    // Date ranges: item of each date-kind combo (0 to 5) and the date texts ("yyyy-mm-dd").
    int DateColumn1 = 0;
    int DateColumn2 = 1;
    QString Date1;
    QString Date2;
    TQuickFilterRow QuickFilter[3];

    // (d) Status list of the filter panel: IDs of the checked statuses.
    QList<int> StatusFilterIds;

    // (e) Search box as it stands, its placeholder, and the item of the field combo.
    QString SearchText;
    QString SearchPlaceholder = QStringLiteral("Search Records");
    int SearchField = 0;

    // (f) Filter builder.
    bool FilterBuilderEnabled = false;
    QString FilterBuilderText;

    // The open file keeps each record's search texts (TDMVelora::SearchTextsKept): the page
    // and count of a search over all fields may read them.
    bool SearchTextsKept = false;

    // Sort keys in priority order, with the subsets sorted each way.
    QStringList SortFields;
    QStringList SortAscFields;
    QStringList SortDescFields;
    TSortSettings SortSettings;
};

// The sort options of the global Settings (all off when there is none).
TSortSettings SortSettingsFromSettings();

// --- Collectors: the parts of the state that come from datasets, read without moving
// their current row and without firing their events. User-interface thread.

// IDs of the checked rows of the status tree (tabViewByStatusList); empty when it is closed.
QList<int> CollectCheckedStatusIds(const TDataSet* AStatusList);

// The checked rows of the view-by list (tabFilteredBy) in its order; empty when it is closed.
QVector<TViewByCheck> CollectViewByChecks(const TDataSet* AFilteredBy);

// The lookup values of the checked items of a quick-filter check list: for each
// description in ADescriptions (in order) the row of ALookup whose AKeyField holds it;
// the row's ID when AUseId (countries and keywords), else the key column's value.
// Descriptions without a row are left out; when none is found the caller clears the list.
QStringList ResolveQuickFilterValues(
    const TDataSet* ALookup, const QString& AKeyField, const QStringList& ADescriptions, bool AUseId);
