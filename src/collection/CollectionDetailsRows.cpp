/*
 * Holds the row layout of the details view as data: two fixed tables of categories, each a row
 * name, a caption and its fields in order, one for the details view and one for the multi-edit
 * table, whose rows also carry their own captions. The remaining functions map a field to its row
 * name and its caption and tell which rows are never edited. DetailsRowCaption looks first at
 * fixed exceptions, then at the collection fields, and falls back to the detail view column's
 * caption or to the field name itself.
 */
#include "collection/CollectionDetailsRows.h"

#include "browse/CollectionFields.h"
#include "collection/CollectionViewColumns.h"

#include <QStringList>

#include <utility>

const QVector<TDetailsCategory>& DetailsCategories()
{
    // Turns Latin-1 literals into a category; RowCaptions stays empty in this table, so its
    // captions come from DetailsRowCaption.
    const auto category = [](const char* AName, const char* ACaption, std::initializer_list<const char*> AFields) {
        TDetailsCategory result { QString::fromLatin1(AName), QString::fromLatin1(ACaption), {} };
        for (const char* field : AFields)
            result.Fields << QString::fromLatin1(field);
        return result;
    };
    // Built once, on the first call, and returned by reference on every call after it.
    static const QVector<TDetailsCategory> categories = {
        category("vgDetailsCategoryGeneral", "General",
            { "NAME", "COU_NAME", "SERIES", "ISSUED_YEAR", "DENOMINATION", "PRINT_RUN", "COLOR", "FORMAT", "EMISSION",
                "QUANTITY", "GROUP_NAME" }),
        category("vgDetailsCategoryCatalog", "Catalog",
            { "MICHEL_NUMBER", "STANLEY_GIBBONS_NUMBER", "SCOTT_NUMBER", "CATALOG_NUMBER" }),
        category("vgDetailsCategorySizeShape", "Size / Shape",
            { "SIZE", "SHAPE", "MATERIAL", "PERFORATION", "PRINTING_TYPE", "PRINTING_BY", "WATERMARKED", "OVERPRINT" }),
        category("vgDetailsCategoryCondition", "Condition", { "CONDITION", "HINGED", "GUM_CONDITION", "UNUSED" }),
        category("vgDetailsCategoryPostmark", "Postmark", { "POSTMARK", "POSTMARK_CITY", "POSTMARK_DATE" }),
        category("vgDetailsCategoryIssuedExpiry", "Issued / Expiry",
            { "ISSUED_DATE", "ISSUED_BY", "EXPIRY_YEAR", "EXPIRY_DATE" }),
        category("vgDetailsCategoryIndex", "Index",
            { "INDEX_AUTO_SHOW", "INDEX_CUSTOM", "UNIQUE_NUMBER", "RECORD_ADDED", "RECORD_LAST_EDIT" }),
        category("vgDetailsCategoryAlbum", "Album", { "LOCATION_ALBUM", "LOCATION_ALBUM_PAGE", "LOCATION1" }),
        category("vgDetailsCategoryPurchase", "Purchase",
            { "PURCHASE_DATE", "PURCHASE_VALUE", "PURCHASE_QUANTITY", "PURCHASE_FROM" }),
        category("vgDetailsCategorySell", "Sell", { "SELL_VALUE1", "SELL_VALUE2", "SELL_VALUE3" }),
        category("vgDetailsCategoryCustom", "Custom", { "CUSTOM1", "CUSTOM2" }),
        category("vgDetailsCategoryLinks", "Links", { "WEB_LINK1", "WEB_LINK2" }),
        category("vgDetailsCategoryNotes", "Notes", { "NOTE" }),
    };
    return categories;
}

// Unlike DetailsCategories, rows bring their own captions, ISSUED_YEAR sits in two categories,
// DESCRIPTION is added, and QUANTITY, GROUP_NAME, OVERPRINT and PRINTING_BY are placed in other
// categories.
const QVector<TDetailsCategory>& MultiEditTableDetailsCategories()
{
    // Each row as a field and its caption.
    using TRow = std::pair<const char*, const char*>;
    const auto category = [](const char* AName, const char* ACaption, std::initializer_list<TRow> ARows) {
        TDetailsCategory result { QString::fromLatin1(AName), QString::fromLatin1(ACaption), {} };
        // Fields and RowCaptions grow in step, so entry i of one belongs to entry i of the other.
        for (const TRow& row : ARows) {
            result.Fields << QString::fromLatin1(row.first);
            result.RowCaptions << QString::fromLatin1(row.second);
        }
        return result;
    };
    static const QVector<TDetailsCategory> categories = {
        category("vgDetailsCategoryGeneral", "General",
            { { "NAME", "Name" }, { "COU_NAME", "Country" }, { "SERIES", "Series" }, { "ISSUED_YEAR", "Year of Issue" },
                { "DENOMINATION", "Denomination" }, { "PRINT_RUN", "Print Run" }, { "COLOR", "Color" },
                { "FORMAT", "Format" }, { "EMISSION", "Emission" } }),
        category("vgDetailsCategoryCatalog", "Catalog",
            { { "MICHEL_NUMBER", "Michel No." }, { "STANLEY_GIBBONS_NUMBER", "Stanley G. No." },
                { "SCOTT_NUMBER", "Scott No." }, { "CATALOG_NUMBER", "Catalog No." } }),
        category("vgDetailsCategorySizeShape", "Size / Shape",
            { { "PERFORATION", "Perforation" }, { "SIZE", "Size" }, { "SHAPE", "Shape" }, { "MATERIAL", "Material" },
                { "PRINTING_TYPE", "Printing Type" }, { "WATERMARKED", "Watermark" } }),
        category("vgDetailsCategoryCondition", "Condition",
            { { "CONDITION", "Condition" }, { "HINGED", "Hinged" }, { "GUM_CONDITION", "Gum Condition" },
                { "OVERPRINT", "Overprint" }, { "UNUSED", "Unused" } }),
        category("vgDetailsCategoryPostmark", "Postmark",
            { { "POSTMARK", "Postmark" }, { "POSTMARK_CITY", "Postmark City" }, { "POSTMARK_DATE", "Postmark Date" } }),
        category("vgDetailsCategoryIssuedExpiry", "Issued / Expiry",
            { { "ISSUED_YEAR", "Year of Issue" }, { "ISSUED_DATE", "Date of Issue" }, { "ISSUED_BY", "Issued By" },
                { "PRINTING_BY", "Printed By" }, { "EXPIRY_YEAR", "Year of Expiry" },
                { "EXPIRY_DATE", "Date of Expiry" } }),
        category("vgDetailsCategoryIndex", "Index",
            { { "INDEX_AUTO_SHOW", "Auto Index" }, { "INDEX_CUSTOM", "Custom Index" },
                { "UNIQUE_NUMBER", "Unique No." } }),
        category("vgDetailsCategoryAlbum", "Album",
            { { "LOCATION_ALBUM", "Album" }, { "LOCATION_ALBUM_PAGE", "Album Page" }, { "LOCATION1", "Location" },
                { "QUANTITY", "Quantity" } }),
        category("vgDetailsCategoryPurchase", "Purchase",
            { { "PURCHASE_DATE", "Date" }, { "PURCHASE_VALUE", "Price" }, { "PURCHASE_QUANTITY", "Quantity" },
                { "PURCHASE_FROM", "From" } }),
        category("vgDetailsCategorySell", "Sell",
            { { "SELL_VALUE1", "Selling Value 1" }, { "SELL_VALUE2", "Selling Value 2" },
                { "SELL_VALUE3", "Selling Value 3" } }),
        category("vgDetailsCategoryCustom", "Custom",
            { { "GROUP_NAME", "Group" }, { "CUSTOM1", "Custom 1" }, { "CUSTOM2", "Custom 2" } }),
        category("vgDetailsCategoryLinks", "Links", { { "WEB_LINK1", "Web Link 1" }, { "WEB_LINK2", "Web Link 2" } }),
        category("vgDetailsCategoryNotes", "Notes", { { "DESCRIPTION", "Description" }, { "NOTE", "Note" } }),
    };
    return categories;
}

QString DetailsRowName(const QString& AFieldName)
{
    // The one exception to the prefix rule, and the name DetailsRowNeverEdited checks; every other
    // field is prefixed, e.g. "NOTE" gives "vgDetailsNOTE".
    if (AFieldName == QLatin1String("INDEX_AUTO_SHOW"))
        return QStringLiteral("vgDetailsINDEX_AUTO");
    return QStringLiteral("vgDetails") + AFieldName;
}

QString DetailsRowCaption(const QString& AFieldName, const QString& AViewCaption)
{
    // Fixed captions for these two fields come before any lookup.
    if (AFieldName == QLatin1String("UNIQUE_NUMBER"))
        return QStringLiteral("Unique No.");
    if (AFieldName == QLatin1String("NOTE"))
        return QStringLiteral("Notes");
    // The country row shows the copied name of the country that COU_ID stores.
    const QString column = AFieldName == QLatin1String("COU_NAME") ? QStringLiteral("COU_ID") : AFieldName;
    // The first collection field with that column and a non-empty caption wins; with none, the
    // caption passed in is returned.
    for (const TCollectionField& field : CollectionFields())
        if (field.Column == column && !field.Caption.isEmpty())
            return field.Caption;
    return AViewCaption;
}

QString DetailsRowCaption(const QString& AFieldName)
{
    // Built once; a field missing from the detail columns falls back to its own name, e.g. "FOO"
    // gives "FOO" unless a collection field gives it a caption.
    static const QVector<TGridColumn> columns = CollectionViewColumns(cvDetail);
    for (const TGridColumn& column : columns)
        if (column.FieldName == AFieldName)
            return DetailsRowCaption(AFieldName, column.Caption);
    return DetailsRowCaption(AFieldName, AFieldName);
}

bool DetailsRowNeverEdited(const QString& ARowName)
{
    // Takes row names, not field names: pass the result of DetailsRowName, e.g.
    // DetailsRowName("INDEX_AUTO_SHOW").
    return ARowName == QLatin1String("vgDetailsINDEX_AUTO") || ARowName == QLatin1String("vgDetailsUNIQUE_NUMBER");
}

QString DetailsNameYear(const QString& AName, const QString& AYearText)
{
    // An empty name gives an empty text whatever the year; e.g. "Alpha" with "1840" gives "Alpha
    // (1840)", and with no year "Alpha" alone.
    if (AName.isEmpty())
        return QString();
    return AYearText.isEmpty() ? AName : AName + QStringLiteral(" (") + AYearText + QLatin1Char(')');
}
