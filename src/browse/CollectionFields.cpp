/*
 * Defines one table of collection fields, from which the view-by list, the in-place edit columns
 * and the search box are derived. Grouped and Plain build an entry, and Searched adds a search
 * index, caption and SQL expression taken from VeloraSearchedFields. The lookup functions filter
 * this table by Groupable or Searchable and sort by the matching index. They return pointers into
 * the static vector, which lives until the program ends. Small helpers for value formats, year
 * columns and year input, and status text sit beside them.
 */
#include "browse/CollectionFields.h"

#include "data/VeloraDatabaseSchema.h"
#include "platform/ui/WholeNumberValidator.h"

#include <QLineEdit>

#include <algorithm>

namespace {

using L = TDMVeloraList;

TCollectionField Grouped(int AViewByIndex, const char* ACaption, const char* AColumn,
    QList<TDMVeloraList::TLookupList> ALists, bool ACatalogueData, TGroupKind AKind = gkValue)
{
    TCollectionField field;
    field.Caption = QString::fromUtf8(ACaption);
    field.Column = QString::fromLatin1(AColumn);
    field.Lists = ALists;
    field.ViewByIndex = AViewByIndex;
    field.GroupKind = AKind;
    // A field without a column, such as Keywords, can be grouped by but is never edited in place.
    field.GridEditable = !field.Column.isEmpty();
    field.CatalogueData = ACatalogueData;
    return field;
}

// The ASearchIndex-th field of the search box's list: what it compares, and how, is the
// searched field of that place (VeloraSearchedFields), which the search texts keep too.
TCollectionField Searched(TCollectionField AField, int ASearchIndex, const char* ACaption)
{
    // Search indexes start at 1, while the searched-field list starts at 0, so search index 2
    // reads element 1.
    const TVeloraSearchedField& searched = VeloraSearchedFields().at(ASearchIndex - 1);
    AField.SearchIndex = ASearchIndex;
    AField.SearchCaption = QString::fromUtf8(ACaption);
    // The expression is built against the alias COL.
    AField.SearchExpression = VeloraSearchedFieldSql(searched, QStringLiteral("COL"));
    // Copied from the searched field, so the search box compares the same way the search texts do.
    AField.SearchContains = searched.Anywhere;
    return AField;
}

TCollectionField Plain(const char* ACaption, const char* AColumn)
{
    // A plain field has no view-by index and no lookup lists; here it is only used through
    // Searched.
    TCollectionField field;
    field.Caption = QString::fromUtf8(ACaption);
    field.Column = QString::fromLatin1(AColumn);
    return field;
}

} // namespace

const QVector<TCollectionField>& CollectionFields()
{
    // Entries may stand in any order here; the lookups below sort by view-by or search index.
    static const QVector<TCollectionField> fields = {
        Searched(Grouped(vbCountry, "Country", "COU_ID", { L::llCountry, L::llCountryInColl }, true, gkCountry), 2,
            "Country"),
        Searched(Grouped(vbSeries, "Series", "SERIES", { L::llSeries }, true), 3, "Series"),
        Grouped(vbYearOfIssue, "Year of Issue", "ISSUED_YEAR", {}, true, gkYear),
        Grouped(vbKeywords, "Keywords", "", {}, false, gkKeywords),
        Grouped(vbGroup, "Group", "GROUP_NAME", { L::llGroup }, false),
        Grouped(vbAlbum, "Album", "LOCATION_ALBUM", { L::llAlbum }, false),
        Searched(Grouped(vbFormat, "Format", "FORMAT", { L::llFormat }, true), 5, "Format "),
        Searched(Grouped(vbEmission, "Emission", "EMISSION", { L::llEmission }, true), 6, "Emmission"),
        Searched(Grouped(vbColor, "Color", "COLOR", { L::llColor }, false), 4, "Color"),
        Grouped(vbPerforation, "Perforation", "PERFORATION", { L::llPerforation }, true),
        Grouped(vbSize, "Size", "SIZE", { L::llSize }, false),
        Grouped(vbShape, "Shape", "SHAPE", {}, false),
        Grouped(vbMaterial, "Material", "MATERIAL", {}, false),
        Grouped(vbPrintingType, "Printing Type", "PRINTING_TYPE", { L::llPrintingType }, true),
        Grouped(vbPrintingBy, "Printing By", "PRINTING_BY", { L::llPrintingBy }, false),
        Grouped(vbLocation, "Location", "LOCATION1", { L::llLocation1 }, false),
        Grouped(vbCondition, "Condition", "CONDITION", {}, false),
        Grouped(vbPostmark, "Postmark", "POSTMARK", { L::llPostmark }, false),
        Grouped(vbPostmarkCity, "Postmark City", "POSTMARK_CITY", { L::llPostmarkCity }, false),
        Grouped(vbHinged, "Hinged", "HINGED", {}, false),
        Grouped(vbGumCondition, "Gum Condition", "GUM_CONDITION", {}, false),
        Grouped(vbIssuedBy, "Issued By", "ISSUED_BY", { L::llIssuedBy }, false),
        Grouped(vbPurchaseFrom, "Purchase From", "PURCHASE_FROM", { L::llPurchaseFrom }, false),
        Searched(Plain("Name", "NAME"), 1, "Name"),
        Searched(Plain("Michel No.", "MICHEL_NUMBER"), 7, "Michel No."),
        Searched(Plain("Stanley G. No.", "STANLEY_GIBBONS_NUMBER"), 8, "Stanley G. No."),
        Searched(Plain("Scott No.", "SCOTT_NUMBER"), 9, "Scott No."),
        Searched(Plain("Catalog No.", "CATALOG_NUMBER"), 10, "Catalog No."),
        Searched(Plain("Custom Index", "INDEX_CUSTOM"), 11, "Custom Index"),
        Searched(Plain("Custom 1", "CUSTOM1"), 12, "Custom 1"),
        Searched(Plain("Custom 2", "CUSTOM2"), 13, "Custom 2"),
        Searched(Plain("Auto Index", "ID"), 14, "Auto Index"),
    };
    // Built once, on first use; every pointer the functions below return points into this vector.
    return fields;
}

QVector<const TCollectionField*> GroupableFields()
{
    QVector<const TCollectionField*> result;
    for (const TCollectionField& field : CollectionFields())
        if (field.Groupable())
            result << &field;
    // stable_sort keeps the table's order among fields that have equal indexes.
    std::stable_sort(result.begin(), result.end(),
        [](const TCollectionField* A, const TCollectionField* B) { return A->ViewByIndex < B->ViewByIndex; });
    return result;
}

QVector<const TCollectionField*> SearchableFields()
{
    QVector<const TCollectionField*> result;
    for (const TCollectionField& field : CollectionFields())
        if (field.Searchable())
            result << &field;
    std::stable_sort(result.begin(), result.end(),
        [](const TCollectionField* A, const TCollectionField* B) { return A->SearchIndex < B->SearchIndex; });
    return result;
}

QStringList SearchFieldCaptions()
{
    // Position 0 is the all-fields entry. The search indexes run from 1 to 14 without gaps, so the
    // caption at position n belongs to search index n.
    QStringList captions { QStringLiteral("Search By All Fields") };
    for (const TCollectionField* field : SearchableFields())
        captions << field->SearchCaption;
    return captions;
}

const TCollectionField* GroupableField(int AViewByIndex)
{
    // Linear scan; returns nullptr when no groupable field has that view-by index.
    for (const TCollectionField& field : CollectionFields())
        if (field.Groupable() && field.ViewByIndex == AViewByIndex)
            return &field;
    return nullptr;
}

const TCollectionField* SearchableField(int ASearchIndex)
{
    for (const TCollectionField& field : CollectionFields())
        if (field.Searchable() && field.SearchIndex == ASearchIndex)
            return &field;
    return nullptr;
}

QStringList CollectionValueFields()
{
    return { QStringLiteral("SELL_VALUE1"), QStringLiteral("SELL_VALUE2"), QStringLiteral("SELL_VALUE3"),
        QStringLiteral("PURCHASE_VALUE") };
}

QString CollectionFieldDisplayFormat(const QString& AColumn)
{
    // Only the four value columns get CollectionValueFormat; every other column gets an empty
    // format.
    return CollectionValueFields().contains(AColumn) ? QString::fromLatin1(CollectionValueFormat) : QString();
}

bool IsCollectionYearColumn(const QString& AColumn)
{
    return AColumn == QLatin1String("ISSUED_YEAR") || AColumn == QLatin1String("EXPIRY_YEAR");
}

void SetYearInput(QLineEdit* AEdit)
{
    // The validator is parented to the edit, which deletes it. The length is capped at the number
    // of digits in CollectionYearMax, so a four-digit maximum allows four characters.
    AEdit->setValidator(new TWholeNumberValidator(CollectionYearMin, CollectionYearMax, AEdit));
    AEdit->setMaxLength(int(QString::number(CollectionYearMax).size()));
}

QString StatusDisplayText(const QString& AStatusName)
{
    // The argument is copied first because replace works in place. Commas become "/ ", so
    // "Mint,Used" shows as "Mint/ Used".
    return QString(AStatusName).replace(QLatin1Char(','), QStringLiteral("/ "));
}
