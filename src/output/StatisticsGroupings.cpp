#include "output/StatisticsGroupings.h"

#include "browse/CollectionFields.h"
#include "browse/CollectionQueryBuilder.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetIndex.h"
#include "platform/ini/IniFile.h"

#include <algorithm>

namespace {

const QString Section = QStringLiteral("Statistics");

// The statement around the window's WHERE text: Head, the WHERE text, then Tail.
struct TGroupingParts
{
    QString Head;
    QString Tail;
};

// A column of STM_COLLECTION grouped by its own value.
TGroupingParts ColumnParts(const QString& AColumn, bool AConstantColumns)
{
    TGroupingParts parts;
    parts.Head = QStringLiteral("SELECT ")
        + (AConstantColumns ? QStringLiteral("  0 AS CHECKED,   1 AS SORT, ") : QString())
        + QStringLiteral("  %1 AS ID,   COUNT(%1) AS REC_COUNT,   %1 AS NAME FROM   STM_COLLECTION COL ").arg(AColumn);
    parts.Tail = QStringLiteral("GROUP BY   %1 HAVING   COUNT(%1) > 0 ").arg(AColumn);
    return parts;
}

// Links grouped by their integer key first, the names joined to the few groups after:
// grouping a million link rows by the wide, collated name would sort them all by it.
// "+ 0" keeps the engine from walking the key's index record by record. A record counts
// once in a group however many links say so, and only records that exist count: keyword
// links have no foreign key to their record, so they are joined to the collection; status
// links have one, and need the join only for the filter's sake.
TGroupingParts LinkParts(
    const QString& ALinkTable, const QString& AKeyColumn, const QString& ANamedTable, bool AJoinRecords)
{
    TGroupingParts parts;
    parts.Head = QStringLiteral("SELECT   NAMED.ID AS ID,   GRP.REC_COUNT AS REC_COUNT,   NAMED.NAME AS NAME FROM   "
                                "(SELECT LNK.%1 + 0 AS KEY_ID, COUNT(DISTINCT LNK.COL_ID) AS REC_COUNT FROM %2 LNK ")
                     .arg(AKeyColumn, ALinkTable)
        + (AJoinRecords ? QStringLiteral("INNER JOIN STM_COLLECTION COL ON (COL.ID = LNK.COL_ID) ") : QString());
    parts.Tail = QStringLiteral("GROUP BY 1) GRP   INNER JOIN %1 NAMED ON (NAMED.ID = GRP.KEY_ID) WHERE NAMED.NAME IS "
                                "NOT NULL ")
                     .arg(ANamedTable);
    return parts;
}

bool GroupingParts(int AIndex, bool AFiltered, TGroupingParts& AParts)
{
    if (AIndex == sgStatus) {
        // By the status's ID: two statuses of one name are two groups.
        AParts = LinkParts(
            QStringLiteral("STM_COL_STA_LINK"), QStringLiteral("STA_ID"), QStringLiteral("STM_STATUS"), AFiltered);
        return true;
    }
    const TCollectionField* field = GroupableField(AIndex - 1);
    if (!field)
        return false;
    switch (field->GroupKind) {
    case gkYear:
        // Grouped as an integer, the text made of the few groups afterwards.
        AParts.Head = QStringLiteral("SELECT   CAST(GRP.YEAR_VALUE AS VARCHAR(50)) AS ID,   GRP.REC_COUNT AS REC_COUNT,   "
                                     "CAST(GRP.YEAR_VALUE AS VARCHAR(50)) AS NAME FROM   (SELECT %1 + 0 AS YEAR_VALUE, "
                                     "COUNT(%1) AS REC_COUNT FROM STM_COLLECTION COL ")
                          .arg(field->Column);
        AParts.Tail = QStringLiteral("GROUP BY 1) GRP WHERE GRP.REC_COUNT > 0 ");
        return true;
    case gkKeywords:
        AParts = LinkParts(
            QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("KEY_ID"), QStringLiteral("STM_KEYWORDS"), true);
        return true;
    case gkCountry:
        // The counts read by name: each record keeps a copy of its country's name.
        AParts = ColumnParts(QStringLiteral("COU_NAME"), false);
        return true;
    case gkValue:
        AParts = ColumnParts(field->Column, AIndex == sgIssuedBy || AIndex == sgPurchaseFrom);
        return true;
    }
    return false;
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

QString StatisticsGroupingSql(int AIndex, const QString& AWhere)
{
    TGroupingParts parts;
    if (!GroupingParts(AIndex, !AWhere.trimmed().isEmpty(), parts))
        return QString();
    return parts.Head + AWhere + parts.Tail;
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
