#include "collection/CollectionCardView.h"

#include <algorithm>

QRect TCollectionCardView::CardValueRect(int ARow, const QString& AFieldName) const
{
    QRect rect = CardRowRect(ARow, AFieldName);
    const int index = RowIndex(AFieldName);
    if (rect.isNull() || index < 0)
        return rect;
    // As the view lays out a card row: the caption takes at most half of it.
    if (!Column(index).Caption.isEmpty() && CaptionWidth() > 0)
        rect.setLeft(rect.left() + std::min(CaptionWidth(), rect.width() / 2));
    return rect;
}

void TCollectionCardView::PaintCard(QPainter& APainter, int ARow, const QRect& ARect)
{
    TGridCardView::PaintCard(APainter, ARow, ARect);
    if (FOnPaintCard)
        FOnPaintCard(APainter, ARow, ARect);
}
