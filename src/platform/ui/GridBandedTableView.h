#pragma once

#include "platform/ui/GridTableView.h"

class TGridBandHeader;

// A table view with a row of bands above the column headers: each band has a caption
// and spans the visible columns of its fields, wherever the user moved them (a band
// whose columns were moved apart shows over each run of them). Everything else is the
// table view's. A widget; owns its band row. User-interface thread only.
class TGridBandedTableView : public TGridTableView
{
    Q_OBJECT
public:
    explicit TGridBandedTableView(QWidget* AParent = nullptr);

    int AddBand(const QString& ACaption, const QStringList& AFieldNames);
    void ClearBands();
    int BandCount() const { return int(FBands.size()); }
    QString BandCaption(int ABand) const { return FBands.at(ABand).Caption; }
    // The band that holds a field, -1 for none.
    int BandOf(const QString& AFieldName) const;
    // Where a band is drawn, in the band row's coordinates: one rectangle per run of
    // adjacent visible columns, left to right; empty when none of them is visible.
    QList<QRect> BandRects(int ABand) const;
    QWidget* BandRow() const;

protected:
    int ExtraHeaderHeight() const override;
    void LayoutExtraHeader(const QRect& ARect) override;

private:
    struct TBand
    {
        QString Caption;
        QStringList Fields;
    };
    std::vector<TBand> FBands;
    TGridBandHeader* FBandRow;
};
