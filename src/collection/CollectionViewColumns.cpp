/*
 * Builds the columns or card rows of each Collection window view from one static table of
 * definitions. Each TColumnDef row carries two bitmasks over the views: the views that hold the
 * column and the views that show it at first. CollectionViewColumns keeps the rows whose PresentIn
 * has the view's bit and turns each into a TGridColumn through MakeColumn. MakeColumn adds the
 * per-view caption, alignment, pick list, year range, text length, value format and read-only
 * flag. Picture sizes come from a fixed table indexed by view and size, which
 * CollectionPictureSizeOf searches in reverse.
 */
#include "collection/CollectionViewColumns.h"

#include "data/VeloraDatabaseSchema.h"

#include <QStringList>

namespace {

using K = TGridEditorKind;

// Visibility at design time, one bit per view.
enum : unsigned {
    // With cvDetail to cvCardPicture numbered 0 to 3, the bits are 1, 2, 4 and 8.
    vD = 1u << cvDetail,
    vDP = 1u << cvDetailPicture,
    vCD = 1u << cvCardDetail,
    vCP = 1u << cvCardPicture
};
// vTables is 3 and vAll is 15.
constexpr unsigned vTables = vD | vDP;
constexpr unsigned vAll = vD | vDP | vCD | vCP;

// Most rows set only the first five members; the rest keep the defaults below.
struct TColumnDef
{
    const char* Field;
    const char* Caption;
    K Kind;
    int Width;
    // A column that is present but has no bit here is in the view's list and starts hidden.
    unsigned VisibleIn; // views that show it at first
    // A view without this bit does not get the column at all, so the user cannot show it there
    // (IMAGE is never in Detail).
    unsigned PresentIn = vAll; // views that hold it at all
    // False for the key and technical columns, which are present but not offered to the user.
    bool Chooseable = true;
    // Captions that differ by view: card views, and Detail & Picture.
    const char* CardCaption = nullptr;
    // Null means Caption is used. Card views prefer CardCaption, so a row with only
    // DetailPictureCaption (WATERMARKED) keeps Caption on cards.
    const char* DetailPictureCaption = nullptr;
};

// Design order of tvListDetails; the other views follow it (Detail & Picture puts the
// picture first).
const TColumnDef ColumnDefs[] = {
    { "ID", "", K::Integer, 60, 0, vAll, false },
    { "INDEX_AUTO_SHOW", "Auto Index", K::Text, 80, 0 },
    { "INDEX_CUSTOM", "Custom Index", K::Text, 90, 0 },
    { "STATUS_NAME", "Status", K::Text, 70, vAll },
    { "NAME", "Name", K::Text, 200, vTables },
    { "NAME_YEAR", "Name & Year", K::Text, 220, vCD | vCP },
    { "COU_NAME", "Country", K::Lookup, 130, vD | vDP | vCD },
    { "SERIES", "Series", K::Lookup, 130, vD | vDP | vCD },
    { "ISSUED_YEAR", "Year of Issue", K::Integer, 80, vTables },
    { "DENOMINATION", "Denomination", K::Text, 90, vD | vDP | vCD },
    { "PRINT_RUN", "Print Run", K::Integer, 80, vD | vDP | vCD },
    { "COLOR", "Color", K::Lookup, 90, vTables },
    { "FORMAT", "Format", K::Lookup, 90, vD | vDP | vCD },
    { "EMISSION", "Emission", K::Lookup, 90, vTables },
    { "MICHEL_NUMBER", "Michel No.", K::Text, 80, vD | vDP | vCD },
    { "STANLEY_GIBBONS_NUMBER", "Stanley G. No.", K::Text, 90, vTables },
    { "SCOTT_NUMBER", "Scott No.", K::Text, 80, vTables },
    { "CATALOG_NUMBER", "Catalog No.", K::Text, 80, vTables },
    { "IMAGE", "Image", K::Picture, 100, vDP | vCD | vCP, vDP | vCD | vCP },
    { "ISSUED_DATE", "Date of Issue", K::Date, 90, 0 },
    { "ISSUED_BY", "Issued By", K::Lookup, 100, 0 },
    { "PRINTING_BY", "Printed by", K::Lookup, 100, 0, vAll, true, "Printed By", "Printed By" },
    { "EXPIRY_YEAR", "Year of Expiry", K::Integer, 80, 0 },
    { "EXPIRY_DATE", "Date of Expiry", K::Date, 90, 0 },
    { "CONDITION", "Condition", K::Combo, 80, 0 },
    { "HINGED", "Hinged", K::Combo, 100, 0 },
    { "GUM_CONDITION", "Gum Condition", K::Combo, 90, 0, vAll, true, "Gum Cond." },
    { "OVERPRINT", "Overprint", K::CheckBox, 60, 0 },
    { "UNUSED", "Unused", K::CheckBox, 60, 0 },
    { "PERFORATION", "Perferation", K::Lookup, 90, 0, vAll, true, "Perforation" },
    { "SIZE", "Size", K::Lookup, 80, 0 },
    { "SHAPE", "Shape", K::Combo, 80, 0 },
    { "MATERIAL", "Material", K::Combo, 80, 0 },
    { "PRINTING_TYPE", "Printing Type", K::Lookup, 90, 0 },
    { "WATERMARKED", "Watermark", K::CheckBox, 60, 0, vAll, true, nullptr, "Watermarked" },
    { "POSTMARK", "Postmark", K::Lookup, 90, 0 },
    { "POSTMARK_CITY", "Postmark City", K::Lookup, 90, 0 },
    { "POSTMARK_DATE", "Postmark Date", K::Date, 90, 0 },
    { "LOCATION_ALBUM", "Album", K::Lookup, 90, 0 },
    { "LOCATION_ALBUM_PAGE", "Album Page", K::Text, 70, 0 },
    { "LOCATION1", "Location", K::Lookup, 90, 0 },
    { "QUANTITY", "Quantity", K::Integer, 60, 0 },
    { "GROUP_NAME", "Group", K::Lookup, 90, 0 },
    { "CUSTOM1", "Custom 1", K::Text, 90, 0 },
    { "CUSTOM2", "Custom 2", K::Text, 90, 0 },
    { "PURCHASE_DATE", "Purchase Date", K::Date, 90, 0 },
    { "PURCHASE_VALUE", "Purchase Value", K::Float, 90, 0 },
    { "PURCHASE_QUANTITY", "Purchase Quantity", K::Integer, 70, 0 },
    { "PURCHASE_FROM", "Purchase From", K::Lookup, 100, 0 },
    { "SELL_VALUE1", "Selling Value 1", K::Float, 90, 0 },
    { "SELL_VALUE2", "Selling Value 2", K::Float, 90, 0 },
    { "SELL_VALUE3", "Selling Value 3", K::Float, 90, 0 },
    { "RECORD_ADDED", "Record Added", K::Date, 110, 0 },
    { "RECORD_LAST_EDIT", "Record Last Edit", K::Date, 110, 0, vAll, true, "Record Modified" },
    { "WEB_LINK1", "Web Link 1", K::Hyperlink, 150, 0 },
    { "WEB_LINK2", "Web Link 2", K::Hyperlink, 150, 0 },
    { "UNIQUE_NUMBER", "Unique Number", K::Text, 90, 0 },
    // Technical columns: sort keys of the catalogue numbers (tables only) and the status
    // indexes that draw the status icons.
    { "MICHEL_NUMBER_K", "", K::Integer, 60, 0, vTables, false },
    { "STANLEY_GIBBONS_NUMBER_K", "", K::Integer, 60, 0, vTables, false },
    { "SCOTT_NUMBER_K", "", K::Integer, 60, 0, vTables, false },
    { "STATUS_ID", "", K::Text, 60, 0, vAll, false },
};

// The fixed choices of the Combo columns, returned by PickItemsOf.
const QStringList ConditionItems { QStringLiteral("Mint"), QStringLiteral("Excellent"), QStringLiteral("Very good"),
    QStringLiteral("Good"), QStringLiteral("Average"), QStringLiteral("Poor") };
const QStringList HingedItems { QStringLiteral("Heavily Hinged"), QStringLiteral("Hinged"),
    QStringLiteral("Hinged Lightly"), QStringLiteral("Never Hinged") };
const QStringList GumConditionItems { QStringLiteral("Good"), QStringLiteral("Average"), QStringLiteral("Poor") };
const QStringList ShapeItems { QStringLiteral("Circular"), QStringLiteral("Oval"), QStringLiteral("Pentagonal"),
    QStringLiteral("Rectangular"), QStringLiteral("Rhomb"), QStringLiteral("Triangular"), QStringLiteral("Other") };
const QStringList MaterialItems { QStringLiteral("Composite"), QStringLiteral("Gold"), QStringLiteral("Metallic Foil"),
    QStringLiteral("Paper"), QStringLiteral("Plastic"), QStringLiteral("Silver"), QStringLiteral("Wood"),
    QStringLiteral("Other") };

// Case-sensitive exact match on the field name. Any other field, Combo or not, gets an empty list.
QStringList PickItemsOf(const QString& AField)
{
    if (AField == QLatin1String("CONDITION"))
        return ConditionItems;
    if (AField == QLatin1String("HINGED"))
        return HingedItems;
    if (AField == QLatin1String("GUM_CONDITION"))
        return GumConditionItems;
    if (AField == QLatin1String("SHAPE"))
        return ShapeItems;
    if (AField == QLatin1String("MATERIAL"))
        return MaterialItems;
    return {};
}

// The text in quotes, so that the number format shows it as it is; a double quote
// inside goes in single quotes.
QString QuotedLiteral(const QString& AText)
{
    // For example, a"b splits into a and b and becomes "a"'"'"b". A leading quote leaves an empty
    // first part, which is skipped, so "x becomes '"'"x". An empty text yields an empty string.
    QString quoted;
    const QStringList parts = AText.split(QLatin1Char('"'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            quoted += QStringLiteral("'\"'");
        if (!parts.at(i).isEmpty())
            quoted += QLatin1Char('"') + parts.at(i) + QLatin1Char('"');
    }
    return quoted;
}

TGridColumn MakeColumn(const TColumnDef& ADef, int AView)
{
    TGridColumn column;
    column.FieldName = QString::fromLatin1(ADef.Field);
    column.Caption = QString::fromLatin1(ADef.Caption);
    // A card caption wins in both card views. The Detail & Picture caption only applies in that
    // view; for example, PRINTING_BY reads "Printed by" only in Detail.
    if (IsCardView(AView) && ADef.CardCaption)
        column.Caption = QString::fromLatin1(ADef.CardCaption);
    else if (AView == cvDetailPicture && ADef.DetailPictureCaption)
        column.Caption = QString::fromLatin1(ADef.DetailPictureCaption);
    column.Width = ADef.Width;
    // For example, COU_NAME has VisibleIn 7, so in Card Picture (bit 8) it is present but hidden.
    column.Visible = (ADef.VisibleIn & (1u << AView)) != 0;
    column.Chooseable = ADef.Chooseable;
    // Pictures and statuses have no order of their own.
    column.Sortable = column.FieldName != QLatin1String("IMAGE") && column.FieldName != QLatin1String("STATUS_NAME")
        && column.FieldName != QLatin1String("STATUS_ID");
    column.EditorKind = ADef.Kind;
    column.PickItems = PickItemsOf(column.FieldName);
    // Year columns get the collection's allowed year range as editor limits.
    if (IsCollectionYearColumn(column.FieldName)) {
        column.MinValue = CollectionYearMin;
        column.MaxValue = CollectionYearMax;
    }
    // The editor length follows the stored size of the field in STM_COLLECTION.
    column.MaxLength = VeloraTextSize(QStringLiteral("STM_COLLECTION"), column.FieldName);
    switch (ADef.Kind) {
    case K::Integer:
    case K::Float:
        column.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case K::CheckBox:
        column.Alignment = Qt::AlignCenter;
        break;
    default:
        break;
    }
    // Value columns take the format without a currency. Only table views add a footer sum, because
    // cards have no footer.
    if (CollectionValueFields().contains(column.FieldName)) {
        column.DisplayFormat = QString::fromLatin1(CollectionValueFormat);
        if (!IsCardView(AView))
            column.FooterKind = TGridFooterKind::Sum;
    }
    // The computed and key columns are never written back.
    if (column.FieldName == QLatin1String("ID") || column.FieldName == QLatin1String("INDEX_AUTO_SHOW")
        || column.FieldName == QLatin1String("NAME_YEAR") || column.FieldName == QLatin1String("STATUS_NAME")
        || column.FieldName == QLatin1String("STATUS_ID"))
        column.ReadOnly = true;
    // Card Picture shows the name and year as a two-line memo under the picture.
    if (AView == cvCardPicture && column.FieldName == QLatin1String("NAME_YEAR")) {
        // This overrides the Text kind set from the table.
        column.EditorKind = K::Memo;
        column.LineCount = 2;
    }
    if (column.FieldName == QLatin1String("IMAGE")) {
        // IMAGE is absent from Detail, so its default branch sets nothing. With the small size,
        // the column is 100 wide in Detail & Picture. Card Detail gets width 100 over 8 lines, and
        // Card Picture gets width 0 over 10 lines.
        const TCollectionPictureSize small = CollectionPictureSize(AView, PictureSizeSmall);
        switch (AView) {
        case cvDetailPicture:
            column.Width = small.Second;
            break;
        case cvCardDetail:
            column.Width = small.First;
            column.LineCount = small.Second;
            break;
        case cvCardPicture:
            column.Width = 0;
            column.LineCount = small.Second;
            break;
        default:
            break;
        }
    }
    return column;
}

} // namespace

// The two card views: cvCardDetail and cvCardPicture.
bool IsCardView(int AView)
{
    return AView == cvCardDetail || AView == cvCardPicture;
}

// Returns the object name of each view; this matches the view names in the header's enum.
QString CollectionViewName(int AView)
{
    switch (AView) {
    case cvDetail:
        return QStringLiteral("tvListDetails");
    case cvDetailPicture:
        return QStringLiteral("tvListDetailsPicture");
    case cvCardDetail:
        return QStringLiteral("tvListCardDetails");
    case cvCardPicture:
        return QStringLiteral("tvListCardPicture");
    default:
        return QString();
    }
}

QVector<TGridColumn> CollectionViewColumns(int AView)
{
    QVector<TGridColumn> columns;
    // The check runs before any shift by AView, so a view outside 0 to 3 just yields an empty
    // list.
    if (AView < cvDetail || AView > cvCardPicture)
        return columns;
    // Rows are taken in table order, so every view keeps the design order of tvListDetails.
    for (const TColumnDef& def : ColumnDefs) {
        if (def.PresentIn & (1u << AView))
            columns.append(MakeColumn(def, AView));
    }
    // Only IMAGE moves to the front; the other columns keep their relative order.
    if (AView == cvDetailPicture) {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).FieldName == QLatin1String("IMAGE")) {
                columns.prepend(columns.takeAt(i));
                break;
            }
        }
    }
    return columns;
}

TCollectionPictureSize CollectionPictureSize(int AView, int ASize)
{
    // Rows are views starting at Detail & Picture, and columns are small, medium and large.
    static const TCollectionPictureSize Sizes[3][3] = {
        { { 80, 100 }, { 100, 130 }, { 130, 160 } }, // Detail & Picture
        { { 100, 8 }, { 150, 10 }, { 200, 12 } }, // Card Detail
        { { 150, 10 }, { 200, 12 }, { 300, 15 } }, // Card Picture
    };
    // Detail and any size outside 0 to 2 give {0, 0}, which no caller can mistake for a real size.
    if (AView < cvDetailPicture || AView > cvCardPicture || ASize < PictureSizeSmall || ASize > PictureSizeLarge)
        return {};
    // For example, Card Detail (2) at medium (1) reads row 1, column 1, giving {150, 10}.
    return Sizes[AView - cvDetailPicture][ASize];
}

int CollectionPictureSizeOf(int AView, int AMeasure)
{
    // Detail has no row in the table, so it never matches.
    if (AView < cvDetailPicture || AView > cvCardPicture)
        return -1;
    // Only the value that differs between sizes is compared. For example, Card Detail with 10
    // lines gives medium, and Detail & Picture with a row height of 130 gives large. A width is
    // never compared.
    for (int size = PictureSizeSmall; size <= PictureSizeLarge; ++size) {
        const TCollectionPictureSize values = CollectionPictureSize(AView, size);
        if ((AView == cvDetailPicture ? values.First : values.Second) == AMeasure)
            return size;
    }
    return -1;
}

QString CurrencyDisplayFormat(const QString& ACurrency)
{
    // With no currency, the plain value format is used unchanged.
    if (ACurrency.isEmpty())
        return QString::fromLatin1(CollectionValueFormat);
    // For example, Rs. gives ,0.00 "Rs.";-,0.00 "Rs.". The negative section repeats the symbol
    // after the sign and number.
    const QString symbol = QLatin1Char(' ') + QuotedLiteral(ACurrency);
    return QStringLiteral(",0.00") + symbol + QStringLiteral(";-,0.00") + symbol;
}

// This is the public access to the same lists the columns carry in PickItems.
QStringList CollectionPickItems(const QString& AField)
{
    return PickItemsOf(AField);
}
