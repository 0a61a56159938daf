#include "ItemViewClicks.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

QPoint CheckBoxCentre(QAbstractItemView* AView, const QModelIndex& AIndex)
{
    if (!AIndex.isValid() || !AIndex.data(Qt::CheckStateRole).isValid())
        return QPoint(-1, -1);
    AView->scrollTo(AIndex);
    // The check box sits where the view's style puts it in the item's rectangle, as the
    // item delegate finds it when the click arrives.
    QStyleOptionViewItem option;
    option.initFrom(AView->viewport());
    option.rect = AView->visualRect(AIndex);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = AIndex.data().toString();
    option.checkState = Qt::CheckState(AIndex.data(Qt::CheckStateRole).toInt());
    const QRect box = AView->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, AView);
    if (!box.isValid() || !AView->viewport()->rect().contains(box.center()))
        return QPoint(-1, -1);
    return box.center();
}

bool ClickCheckBox(QAbstractItemView* AView, const QModelIndex& AIndex)
{
    const QPoint centre = CheckBoxCentre(AView, AIndex);
    if (centre == QPoint(-1, -1))
        return false;
    QTest::mouseClick(AView->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}
