#pragma once

#include "browse/CollectionFields.h"
#include "platform/ui/GridColumn.h"

#include <QString>
#include <QVector>

// The four views of the Collection window, numbered as the VIEW key of General.ini
// stores them.
enum TCollectionView : int {
    cvDetail = 0, // tvListDetails: table
    cvDetailPicture = 1, // tvListDetailsPicture: table with the picture first
    cvCardDetail = 2, // tvListCardDetails: cards
    cvCardPicture = 3 // tvListCardPicture: small cards with a large picture
};
constexpr int CollectionViewCount = 4;

bool IsCardView(int AView);
// Object name of a view ("tvListDetails" ...); empty outside 0 to 3.
QString CollectionViewName(int AView);

// The columns (table views) or card rows (card views) of a view in their design order,
// with caption, editor kind, width, initial visibility and footer sums. Lookup editors
// carry only their kind here; the window binds their lists.
QVector<TGridColumn> CollectionViewColumns(int AView);

// The value columns whose footer sums the table views show, in footer order, and their
// number format without a currency: CollectionValueFields(), CollectionValueFormat.
// The same with the currency after the number, quoted as literal text so that a symbol
// such as "Rs." or "0,-" is never read as part of the number pattern.
QString CurrencyDisplayFormat(const QString& ACurrency);

// Picture sizes: 0 small, 1 medium, 2 large. What a size means depends on the view:
// Detail & Picture: row height (First) and IMAGE column width (Second);
// Card Detail: IMAGE row width (First) and its line count (Second);
// Card Picture: card width (First) and the IMAGE row's line count (Second).
// Detail has no pictures.
struct TCollectionPictureSize
{
    int First = 0;
    int Second = 0;
};
constexpr int PictureSizeSmall = 0;
constexpr int PictureSizeMedium = 1;
constexpr int PictureSizeLarge = 2;
// The values of a size; {0, 0} for Detail or a size outside 0 to 2.
TCollectionPictureSize CollectionPictureSize(int AView, int ASize);
// The size a view shows, told by the value that differs between the sizes (the row
// height of Detail & Picture, the IMAGE row's line count of the card views); -1 when it
// matches none of them.
int CollectionPictureSizeOf(int AView, int AMeasure);

// The fixed choices of a column (condition, hinged, gum condition, shape, material) that
// every editor of it offers; empty for other columns.
QStringList CollectionPickItems(const QString& AField);
