#include "output/StatisticsGroupings.h"

#include "browse/CollectionFields.h"
#include "browse/CollectionQueryBuilder.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetIndex.h"
#include "platform/ini/IniFile.h"

#include <algorithm>

namespace {

const QString Section = QStringLiteral("Statistics");

// The records grouped by the country name each keeps, as GROUP BY COU_NAME groups them,
// without sorting a million wide collated names: a record whose name is its country's
// (compared byte for byte first, the collation only for the rest) counts under the
// country's ID (an integer sort, the names joined to the few groups afterwards); any
// other record (a name of its own, or a name without an ID) counts under its own ID and
// brings its own name. The union hands the sort only the two integers; grouped by the
// record's ID first, the few records of the second kind are read back in the order they
// lie in the file. The outer grouping then merges equal names, whatever their ID, with
// the column's own collation. Records whose names are none of their countries' cost a
// read each: a file made of such records counts slower than a plain grouping by name.
QString CountryNameGroupingSql(const QString& AWhere)
{
    return QStringLiteral(
               "SELECT   COALESCE(REC.COU_NAME, CTRY.NAME) AS ID,   SUM(GRP.REC_COUNT) AS REC_COUNT,   "
               "COALESCE(REC.COU_NAME, CTRY.NAME) AS NAME FROM   (SELECT LST.REC_ID, LST.KEY_ID, COUNT(*) AS "
               "REC_COUNT FROM (SELECT COL.COU_ID + 0 AS KEY_ID, CASE WHEN COL.COU_NAME COLLATE UTF8 = "
               "CTRY.NAME COLLATE UTF8 OR COL.COU_NAME = CTRY.NAME THEN NULL ELSE COL.ID END AS REC_ID FROM "
               "STM_COLLECTION COL INNER JOIN STM_COUNTRY CTRY ON (CTRY.ID + 0 = COL.COU_ID + 0) ")
        + WhereAnd(AWhere, QStringLiteral("(COL.COU_NAME IS NOT NULL)"))
        + QStringLiteral("UNION ALL SELECT NULL, COL.ID FROM STM_COLLECTION COL ")
        + WhereAnd(AWhere, QStringLiteral("(COL.COU_ID IS NULL) AND (COL.COU_NAME IS NOT NULL)"))
        + QStringLiteral(") LST GROUP BY 1, 2) GRP   LEFT JOIN STM_COUNTRY CTRY ON (GRP.REC_ID IS NULL AND CTRY.ID = "
                         "GRP.KEY_ID)   LEFT JOIN STM_COLLECTION REC ON (REC.ID = GRP.REC_ID) WHERE "
                         "COALESCE(REC.COU_NAME, CTRY.NAME) IS NOT NULL GROUP BY 1 ");
}

// The same rows while every record's name is its country's (or it has neither): the
// records grouped by the country's ID, an integer sort that never reads the wide names,
// and the few groups given their country's name; the records without a country form the
// NULL group the join leaves out. Countries of equal names (as the column compares them)
// merge into one row, as the grouping by the records' names merges them.
QString CountryIdGroupingSql(const QString& AWhere)
{
    return QStringLiteral("SELECT   CTRY.NAME AS ID,   SUM(GRP.REC_COUNT) AS REC_COUNT,   CTRY.NAME AS NAME FROM   "
                          "(SELECT COL.COU_ID + 0 AS KEY_ID, COUNT(*) AS REC_COUNT FROM STM_COLLECTION COL ")
        + AWhere
        + QStringLiteral(
            " GROUP BY 1) GRP   INNER JOIN STM_COUNTRY CTRY ON (CTRY.ID = GRP.KEY_ID) GROUP BY CTRY.NAME ");
}

// The records of each status name: the links grouped by the status's ID (an integer sort;
// status links have a foreign key to their record, so the collection is joined only for
// the filter), then the few groups merged by name, so that two statuses of one name in
// two groups are one row the reader can tell from the others. A record counts once for
// each status it carries, both of one name included.
QString StatusNameGroupingSql(const QString& AWhere)
{
    return QStringLiteral("SELECT   STA.NAME AS ID,   SUM(STA.REC_COUNT) AS REC_COUNT,   STA.NAME AS NAME FROM   (")
        + BuildLinkGroupCountsSql(QString(), false, QStringLiteral("STM_COL_STA_LINK"), QStringLiteral("STA_ID"),
            QStringLiteral("STM_STATUS"), false, AWhere)
        + QStringLiteral(") STA GROUP BY STA.NAME ");
}

bool GroupingSql(int AIndex, const QString& AWhere, bool AKeyLinksWhole, bool ACountryNamesInStep,
    bool AHeldValuesIndexed, QString& ASql)
{
    if (AIndex == sgStatus) {
        ASql = StatusNameGroupingSql(AWhere);
        return true;
    }
    const TCollectionField* field = GroupableField(AIndex - 1);
    if (!field)
        return false;
    switch (field->GroupKind) {
    case gkYear:
        ASql = BuildIntegerGroupCountsSql(QString(), field->Column, AWhere);
        return true;
    case gkKeywords:
        ASql = BuildLinkGroupCountsSql(QString(), false, QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("KEY_ID"),
            QStringLiteral("STM_KEYWORDS"), !AKeyLinksWhole, AWhere);
        return true;
    case gkCountry:
        // The counts read by name: each record keeps a copy of its country's name.
        ASql = ACountryNamesInStep ? CountryIdGroupingSql(AWhere) : CountryNameGroupingSql(AWhere);
        return true;
    case gkValue:
        break;
    }
    ASql = BuildTextGroupCountsSql(
        AIndex == sgIssuedBy || AIndex == sgPurchaseFrom ? QStringLiteral("0 AS CHECKED,   1 AS SORT,   ") : QString(),
        field->Column, AWhere, AHeldValuesIndexed);
    return true;
}

int InList(int AValue, int ACount, int ADefault)
{
    return AValue >= 0 && AValue < ACount ? AValue : ADefault;
}

} // namespace

QStringList StatisticsGroupingCaptions()
{
    QStringList captions { QStringLiteral("Status") };
    for (const TCollectionField* field : GroupableFields())
        captions << field->Caption;
    return captions;
}

QString StatisticsGroupingSql(
    int AIndex, const QString& AWhere, bool AKeyLinksWhole, bool ACountryNamesInStep, bool AHeldValuesIndexed)
{
    QString sql;
    return GroupingSql(AIndex, AWhere, AKeyLinksWhole, ACountryNamesInStep, AHeldValuesIndexed, sql) ? sql : QString();
}

QString BuildStatisticsFilter(const TCollectionFilterState& AState)
{
    const QString groups[] = {
        BuildStatusClause(AState.CheckedStatusIds),
        BuildFieldListClause(AState),
        BuildStatusFilterClause(AState.StatusFilterIds),
        BuildSearchClause(AState.SearchText, AState.SearchPlaceholder, AState.SearchField),
    };
    QString result;
    for (const QString& group : groups) {
        if (group.trimmed().isEmpty())
            continue;
        result += (result.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + group;
    }
    return result;
}

QStringList StatisticsSearchFieldCaptions()
{
    QStringList captions = SearchFieldCaptions();
    captions.first() = QStringLiteral("Filter By All Fields");
    if (captions.size() > 1)
        captions.last() = QStringLiteral("Index");
    return captions;
}

QVector<TStatisticsItem> SortStatisticsItems(QVector<TStatisticsItem> AItems, bool AByCount)
{
    const auto nameDescending = [](const TStatisticsItem& A, const TStatisticsItem& B) {
        return CompareFieldValues(ftString, A.Name, B.Name) > 0;
    };
    std::stable_sort(AItems.begin(), AItems.end(), nameDescending);
    if (AByCount)
        std::stable_sort(AItems.begin(), AItems.end(),
            [](const TStatisticsItem& A, const TStatisticsItem& B) { return A.Count > B.Count; });
    return AItems;
}

QStringList UniqueCategoryLabels(const QStringList& ANames)
{
    QStringList labels;
    labels.reserve(ANames.size());
    QSet<QString> used;
    for (const QString& name : ANames) {
        QString label = name;
        while (used.contains(label))
            label += QChar(0x200B);
        used.insert(label);
        labels << label;
    }
    return labels;
}

QStringList StatisticsAxisLabels(const QStringList& ANames, int AStep, int AMaxLength)
{
    const int step = std::max(1, AStep);
    const int first = (step - 1) / 2;
    QStringList cut;
    for (int index = first; index < ANames.size(); index += step) {
        const QString& name = ANames.at(index);
        cut << (name.size() > AMaxLength && AMaxLength > 1 ? name.left(AMaxLength - 1).trimmed() + QChar(0x2026)
                                                           : name);
    }
    const QStringList unique = UniqueCategoryLabels(cut);
    QStringList labels;
    labels.reserve(ANames.size());
    for (int index = 0; index < ANames.size(); ++index)
        labels << (index % step == first ? unique.at(index / step) : QString());
    return labels;
}

QStringList StatisticsItemsPerPageCaptions()
{
    return { QStringLiteral("all"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
        QStringLiteral("40"), QStringLiteral("50") };
}

int StatisticsItemsPerPage(int AItemIndex)
{
    return AItemIndex >= 1 && AItemIndex <= 5 ? AItemIndex * 10 : 0;
}

int ScrollCategories(int AFirst, int ALines, int ACount, int APerPage)
{
    if (APerPage <= 0 || ACount <= APerPage)
        return 0;
    return std::clamp(AFirst + ALines, 0, ACount - APerPage);
}

int WheelScrollLines(int AAngleDelta)
{
    return AAngleDelta > 0 ? -1 : (AAngleDelta < 0 ? 1 : 0);
}

TStatisticsSettings ReadStatisticsSettings(const QString& AIniPath)
{
    TStatisticsSettings settings;
    if (AIniPath.isEmpty())
        return settings;
    const TIniFile ini(AIniPath);
    const TStatisticsSettings defaults;
    settings.Sort = InList(ini.ReadInteger(Section, QStringLiteral("SORT"), defaults.Sort), 2, defaults.Sort);
    settings.Items = InList(ini.ReadInteger(Section, QStringLiteral("ITEMS"), defaults.Items),
        int(StatisticsItemsPerPageCaptions().size()), defaults.Items);
    settings.View = InList(ini.ReadInteger(Section, QStringLiteral("VIEW"), defaults.View), 4, defaults.View);
    return settings;
}

void WriteStatisticsSettings(const QString& AIniPath, const TStatisticsSettings& ASettings)
{
    if (AIniPath.isEmpty())
        return;
    TIniFile ini(AIniPath);
    ini.BeginUpdate();
    ini.WriteInteger(Section, QStringLiteral("SORT"), ASettings.Sort);
    ini.WriteInteger(Section, QStringLiteral("ITEMS"), ASettings.Items);
    ini.WriteInteger(Section, QStringLiteral("VIEW"), ASettings.View);
    ini.EndUpdate();
}
