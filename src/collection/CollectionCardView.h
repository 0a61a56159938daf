#pragma once

#include "platform/ui/GridCardView.h"

#include <functional>

// The card view of the Collection window: a grid card view that lets the window paint
// over a card after the view painted it (the status icons).
class TCollectionCardView : public TGridCardView
{
    Q_OBJECT
public:
    using TGridCardView::TGridCardView;

    // Called after each card is painted, with the card's rectangle in viewport coordinates.
    std::function<void(QPainter& APainter, int ARow, const QRect& ACard)> FOnPaintCard;
    // The value part of a card row (the row without its caption); empty when hidden.
    QRect CardValueRect(int ARow, const QString& AFieldName) const;

protected:
    void PaintCard(QPainter& APainter, int ARow, const QRect& ARect) override;
};
