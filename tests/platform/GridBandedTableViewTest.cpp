/*
 * Tests the band row of TGridBandedTableView. Bands are named sets of columns, given by field name
 * and drawn just above the horizontal header. BandRects reports one rectangle for each run of
 * adjacent visible columns of a band, so moving a column away splits a band and hiding columns
 * narrows or removes it.
 */
#include "platform/ui/GridBandedTableView.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(GridBandedTableView, BandsSpanTheirVisibleColumns)
{
    QStandardItemModel model(3, 5);
    const QStringList fields { "NAME", "COU_NAME", "PURCHASE_DATE", "PURCHASE_VALUE", "SELL_VALUE1" };
    for (int c = 0; c < fields.size(); ++c)
        model.setHeaderData(c, Qt::Horizontal, fields[c], Qt::UserRole);
    TGridBandedTableView view;
    for (const QString& field : fields) {
        TGridColumn column;
        column.FieldName = field;
        column.Caption = field;
        column.Width = 80;
        view.AddColumn(column);
    }
    view.setModel(&model);
    view.AddBand(QStringLiteral("Stamp"), { "NAME", "COU_NAME" });
    const int purchase = view.AddBand(QStringLiteral("Purchase"), { "PURCHASE_DATE", "PURCHASE_VALUE" });
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // The band row sits right above the column header.
    QWidget* bands = view.BandRow();
    ASSERT_TRUE(bands->isVisible());
    EXPECT_EQ(bands->geometry().bottom() + 1, view.horizontalHeader()->geometry().top());

    QHeaderView* header = view.horizontalHeader();
    auto left = [&](int AColumn) { return header->sectionViewportPosition(AColumn); };
    ASSERT_EQ(view.BandRects(purchase).size(), 1);
    EXPECT_EQ(view.BandRects(purchase)[0].left(), left(2));
    // Two adjacent 80-pixel columns give one rectangle 160 wide, starting at column 2's position.
    // A column in no band gives -1.
    EXPECT_EQ(view.BandRects(purchase)[0].width(), 160);
    EXPECT_EQ(view.BandOf("SELL_VALUE1"), -1);

    // A column moved out of its band splits it; hidden columns take no room.
    header->moveSection(header->visualIndex(3), header->visualIndex(4));
    QList<QRect> rects = view.BandRects(purchase);
    ASSERT_EQ(rects.size(), 2);
    EXPECT_EQ(rects[0].left(), left(2));
    EXPECT_EQ(rects[1].left(), left(3));
    view.SetColumnVisible("NAME", false);
    // Band 0 is Stamp, the first added. With NAME hidden only COU_NAME's 80 pixels remain, and
    // with both hidden the band has no rectangle.
    ASSERT_EQ(view.BandRects(0).size(), 1);
    EXPECT_EQ(view.BandRects(0)[0].width(), 80);
    view.SetColumnVisible("COU_NAME", false);
    EXPECT_TRUE(view.BandRects(0).isEmpty());
}

} // namespace
