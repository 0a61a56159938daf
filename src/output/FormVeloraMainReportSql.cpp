/*
 * Builds the report query as text. ReportDataSetSql joins a fixed column list, the computed
 * name-with-year, record-number, status and keyword columns, the caller's filter and the cleaned
 * order. ReportOrderBy filters the Collection window's ORDER BY down to keys this query has.
 * ReportDataSetFieldNames lists the resulting columns and must match the select list in order.
 */
#include "output/FormVeloraMainReportSql.h"

#include <QRegularExpression>
#include <QStringList>

QString ReportOrderBy(const QString& AMainOrderBy)
{
    // Matches a leading "ORDER BY" in any letter case and with any whitespace around and between
    // the two words.
    static const QRegularExpression Head(
        QStringLiteral("^\\s*ORDER\\s+BY\\s+"), QRegularExpression::CaseInsensitiveOption);
    // A key of the alias COL, or a computed column that the report query selects.
    static const QRegularExpression Key(
        QStringLiteral("^(COL\\.\"?[A-Z0-9_$]+\"?|NAME_YEAR|INDEX_AUTO_SHOW|STATUS|KEYWORDS)(\\s+(ASC|DESC))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QString keys = AMainOrderBy;
    const QRegularExpressionMatch head = Head.match(keys);
    // Text that does not start with ORDER BY, including an empty string, yields no ordering at
    // all.
    if (!head.hasMatch())
        return QString();
    keys.remove(0, head.capturedLength());
    QStringList kept;
    // The split is on every comma, so a key that itself holds a comma breaks into pieces that fail
    // Key and are dropped.
    for (const QString& item : keys.split(QLatin1Char(','))) {
        // Each key is tested trimmed but kept as written. For example, "ORDER BY COL.NAME ASC,
        // STATUS_ID DESC, NAME_YEAR" keeps "COL.NAME ASC" and " NAME_YEAR". "STATUS_ID DESC" is
        // dropped because Key must match the whole item, and "_ID" cannot follow STATUS.
        if (Key.match(item.trimmed()).hasMatch())
            kept << item;
    }
    // The leading space lets the result be appended straight after the filter.
    return kept.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + kept.join(QLatin1Char(','));
}

// The filter is inserted verbatim after the joins. The status and keyword subqueries fold each
// record's names into one value per record, and their LEFT OUTER JOINs keep records that have
// none. INDEX_AUTO_SHOW left-pads the id with zeros, so id 42 prints as "0000042".
QString ReportDataSetSql(const QString& AMainFormFilter, const QString& AMainOrderBy)
{
    // The year is cast to a text wide enough for any INTEGER, sign included: a narrower
    // cast makes the engine fail on a year of five digits or a negative one.
    return QStringLiteral("SELECT ")
        + QStringLiteral("  COL.NAME, COL.COU_NAME, COL.SERIES, COL.ISSUED_YEAR, COL.DENOMINATION, COL.PRINT_RUN, "
                         "COL.COLOR, COL.EMISSION, COL.FORMAT, COL.MICHEL_NUMBER, ")
        + QStringLiteral(
            "  COL.STANLEY_GIBBONS_NUMBER, COL.SCOTT_NUMBER, COL.CATALOG_NUMBER, COL.NIMBO_CATALOG_NUMBER, "
            "COL.CONDITION, COL.HINGED, COL.GUM_CONDITION, COL.OVERPRINT, ")
        + QStringLiteral("  COL.UNUSED, COL.ISSUED_DATE, COL.ISSUED_BY, COL.EXPIRY_YEAR, COL.EXPIRY_DATE, "
                         "COL.PERFORATION, COL.\"SIZE\", COL.SHAPE, COL.MATERIAL, COL.PRINTING_TYPE, ")
        + QStringLiteral("  COL.PRINTING_BY, COL.WATERMARKED, COL.INDEX_CUSTOM, COL.POSTMARK, COL.POSTMARK_CITY, "
                         "COL.POSTMARK_DATE, COL.LOCATION_ALBUM, COL.LOCATION_ALBUM_PAGE, ")
        + QStringLiteral("  COL.LOCATION1, COL.QUANTITY, COL.GROUP_NAME, COL.CUSTOM1, COL.CUSTOM2, COL.PURCHASE_DATE, "
                         "COL.PURCHASE_VALUE, COL.PURCHASE_QUANTITY, COL.PURCHASE_FROM, ")
        + QStringLiteral("  COL.SELL_VALUE1, COL.SELL_VALUE2, COL.SELL_VALUE3, COL.DESCRIPTION, COL.NOTE, "
                         "COL.RECORD_ADDED, COL.RECORD_LAST_EDIT, COL.UNIQUE_NUMBER, COL.IMAGE, ")
        + QStringLiteral("  COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.ISSUED_YEAR AS VARCHAR(11)), '') || "
                         "')' AS NAME_YEAR, ")
        + QStringLiteral("  RIGHT('0000000' || COL.ID, 7) AS INDEX_AUTO_SHOW,  ")
        + QStringLiteral("  STA.NAME AS STATUS, KEW.NAME AS KEYWORDS ") + QStringLiteral("FROM ")
        + QStringLiteral("  STM_COLLECTION COL ")
        + QStringLiteral("  LEFT OUTER JOIN (SELECT LNK.COL_ID, LIST(STA.NAME) AS NAME ")
        + QStringLiteral("                   FROM STM_COL_STA_LINK LNK INNER JOIN STM_STATUS STA ON (LNK.STA_ID = "
                         "STA.ID) ")
        + QStringLiteral("                   GROUP BY LNK.COL_ID) AS STA ON (STA.COL_ID = COL.ID) ")
        + QStringLiteral("  LEFT OUTER JOIN (SELECT LNK.COL_ID, LIST(KEW.NAME) AS NAME ")
        + QStringLiteral("                   FROM STM_COL_KEY_LINK LNK INNER JOIN STM_KEYWORDS KEW ON (LNK.KEY_ID = "
                         "KEW.ID) ")
        + QStringLiteral("                   GROUP BY LNK.COL_ID) AS KEW ON (KEW.COL_ID = COL.ID) ") + AMainFormFilter
        + QStringLiteral(" ") + ReportOrderBy(AMainOrderBy);
}

// SIZE is listed without the quotes the select list needs for it.
QStringList ReportDataSetFieldNames()
{
    return QStringList { "NAME", "COU_NAME", "SERIES", "ISSUED_YEAR", "DENOMINATION", "PRINT_RUN", "COLOR", "EMISSION",
        "FORMAT", "MICHEL_NUMBER", "STANLEY_GIBBONS_NUMBER", "SCOTT_NUMBER", "CATALOG_NUMBER", "NIMBO_CATALOG_NUMBER",
        "CONDITION", "HINGED", "GUM_CONDITION", "OVERPRINT", "UNUSED", "ISSUED_DATE", "ISSUED_BY", "EXPIRY_YEAR",
        "EXPIRY_DATE", "PERFORATION", "SIZE", "SHAPE", "MATERIAL", "PRINTING_TYPE", "PRINTING_BY", "WATERMARKED",
        "INDEX_CUSTOM", "POSTMARK", "POSTMARK_CITY", "POSTMARK_DATE", "LOCATION_ALBUM", "LOCATION_ALBUM_PAGE",
        "LOCATION1", "QUANTITY", "GROUP_NAME", "CUSTOM1", "CUSTOM2", "PURCHASE_DATE", "PURCHASE_VALUE",
        "PURCHASE_QUANTITY", "PURCHASE_FROM", "SELL_VALUE1", "SELL_VALUE2", "SELL_VALUE3", "DESCRIPTION", "NOTE",
        "RECORD_ADDED", "RECORD_LAST_EDIT", "UNIQUE_NUMBER", "IMAGE", "NAME_YEAR", "INDEX_AUTO_SHOW", "STATUS",
        "KEYWORDS" };
}
