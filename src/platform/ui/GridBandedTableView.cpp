/*
 * Draws a row of band captions above a table view's column headers and keeps it in step with the
 * header. The view stores each band as a caption and a list of field names. BandRects walks the
 * header in visual order and merges neighbouring sections of one band into rectangles, which the
 * band header widget paints. The base table view asks ExtraHeaderHeight how much room to reserve,
 * then passes the rectangle to LayoutExtraHeader, which places the row and shows it only while
 * bands exist. Header resizes, moves, geometry changes and column changes all repaint the row.
 */
#include "platform/ui/GridBandedTableView.h"

#include <QHeaderView>
#include <QPainter>

// The band row: paints the bands over the columns they span.
class TGridBandHeader : public QWidget
{
public:
    explicit TGridBandHeader(TGridBandedTableView* AView)
        : QWidget(AView)
        , FView(AView)
    {
        setObjectName(QStringLiteral("hdrBands"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        const TGridCellStyle& look = FView->Styles().Header;
        if (look.HasFont)
            painter.setFont(look.Font);
        // A band is painted once for every rectangle BandRects returns, so a band whose columns
        // were split by a move shows its caption over each run. The caption is elided to the box
        // width less the 4-pixel inset on either side.
        for (int band = 0; band < FView->BandCount(); ++band) {
            for (const QRect& box : FView->BandRects(band)) {
                if (look.Color.isValid())
                    painter.fillRect(box, look.Color);
                painter.setPen(palette().color(QPalette::Mid));
                painter.drawRect(box.adjusted(0, 0, -1, -1));
                painter.setPen(look.TextColor.isValid() ? look.TextColor : palette().color(QPalette::WindowText));
                painter.drawText(box.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                    painter.fontMetrics().elidedText(FView->BandCaption(band), Qt::ElideRight, box.width() - 8));
            }
        }
    }

private:
    TGridBandedTableView* FView;
};

TGridBandedTableView::TGridBandedTableView(QWidget* AParent)
    : TGridTableView(AParent)
    , FBandRow(new TGridBandHeader(this))
{
    setObjectName(QStringLiteral("tvBandedGrid"));
    // Stays hidden until LayoutExtraHeader finds at least one band.
    FBandRow->hide();
    auto repaint = [this] { FBandRow->update(); };
    connect(horizontalHeader(), &QHeaderView::sectionResized, FBandRow, repaint);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, FBandRow, repaint);
    connect(horizontalHeader(), &QHeaderView::geometriesChanged, FBandRow, repaint);
    connect(this, &TGridTableView::ColumnsChanged, FBandRow, repaint);
}

int TGridBandedTableView::AddBand(const QString& ACaption, const QStringList& AFieldNames)
{
    FBands.push_back({ ACaption, AFieldNames });
    // updateGeometries makes the table view ask ExtraHeaderHeight again, which turns from 0 to the
    // header's height once the first band exists; the returned index is the new band's position.
    updateGeometries();
    FBandRow->update();
    return int(FBands.size()) - 1;
}

void TGridBandedTableView::ClearBands()
{
    FBands.clear();
    updateGeometries();
    FBandRow->update();
}

int TGridBandedTableView::BandOf(const QString& AFieldName) const
{
    // Matches case-insensitively; a field listed in more than one band belongs to the earliest of
    // them.
    for (size_t b = 0; b < FBands.size(); ++b) {
        for (const QString& field : FBands[b].Fields) {
            if (field.compare(AFieldName, Qt::CaseInsensitive) == 0)
                return int(b);
        }
    }
    return -1;
}

QList<QRect> TGridBandedTableView::BandRects(int ABand) const
{
    QList<QRect> rects;
    const QHeaderView* header = horizontalHeader();
    QRect run;
    // Visual order makes the runs follow what the user sees after moving columns. A hidden section
    // is skipped without closing the run, so band columns separated only by hidden ones join into
    // one rectangle. A section with no column, or with a column of another band, closes the run.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        const TGridColumn* column = ColumnOfModel(logical);
        const bool inBand = column && BandOf(column->FieldName) == ABand;
        if (inBand) {
            // Example: band sections 80 wide at x 0 and 80 unite into one rectangle 160 wide; a
            // foreign section at 160 then closes it.
            const QRect cell(
                header->sectionViewportPosition(logical), 0, header->sectionSize(logical), FBandRow->height());
            run = run.isNull() ? cell : run.united(cell);
        } else if (!run.isNull()) {
            rects << run;
            run = QRect();
        }
    }
    if (!run.isNull())
        rects << run;
    return rects;
}

QWidget* TGridBandedTableView::BandRow() const
{
    return FBandRow;
}

int TGridBandedTableView::ExtraHeaderHeight() const
{
    // The band row is exactly as tall as the column header wants to be, and zero tall with no
    // bands, which removes it.
    return FBands.empty() ? 0 : horizontalHeader()->sizeHint().height();
}

void TGridBandedTableView::LayoutExtraHeader(const QRect& ARect)
{
    FBandRow->setGeometry(ARect);
    FBandRow->setVisible(!FBands.empty());
    FBandRow->update();
}
