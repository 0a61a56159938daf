#pragma once

#include "output/StatisticsGroupings.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

class QAbstractAxis;
class QChart;
class QColor;
class QChartView;
class QPainter;
class QScrollBar;

// The Statistics window's chart: one series "Number of Stamps" over the groups, drawn as
// a bar, column, line or pie diagram, shown a page of categories at a time with a scroll
// bar (vertical for the bar diagram, else horizontal) and the mouse wheel over the chart.
// It draws the items it is given in their order; sorting is the caller's.
//
// Ownership: a widget owned by its window; owns its chart. User-interface thread only.
class TStatisticsChart : public QWidget
{
    Q_OBJECT
public:
    explicit TStatisticsChart(QWidget* AParent = nullptr);

    void SetItems(const QVector<TStatisticsItem>& AItems);
    const QVector<TStatisticsItem>& Items() const { return FItems; }
    void SetDiagram(TStatisticsDiagram ADiagram);
    TStatisticsDiagram Diagram() const { return FDiagram; }
    // 0: every category on one page.
    void SetCategoriesPerPage(int ACount);
    int CategoriesPerPage() const { return FPerPage; }
    int FirstCategory() const { return FFirst; }
    // Moves the page by ALines categories (negative: towards the first).
    void ScrollBy(int ALines);
    // The labels and counts of the page shown, in their order.
    QStringList PageLabels() const;
    QVector<qint64> PageCounts() const;
    // The scroll bar of the diagram shown (null while one page holds every category).
    QScrollBar* ActiveScrollBar() const;

    QChart* Chart() const { return FChart; }
    QChartView* ChartView() const { return FView; }
    // Draws the chart as shown into ATarget (a printed page).
    void PaintInto(QPainter& APainter, const QRectF& ATarget) const;

    static QString SeriesName() { return QStringLiteral("Number of Stamps"); }
    // The colour of the AIndex-th of ACount pie slices: neighbours, the last and the first
    // included, never share a colour.
    static QColor SliceColor(int AIndex, int ACount);
    // What hovering the AIndex-th category of the page shows: its name and count.
    QString HoverText(int AIndex) const;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Rebuild();
    void UpdateScrollBars();
    void ShowHover(int AIndex, bool AState);
    // Category labels too crowded to read turn upright, each then has the chart's height.
    void KeepLabelsReadable(QAbstractAxis* AAxis);

    QChartView* FView;
    QChart* FChart;
    QScrollBar* sbVertical;
    QScrollBar* sbHorizontal;
    QVector<TStatisticsItem> FItems;
    QStringList FLabels; // FItems' names made unique for the category axis
    TStatisticsDiagram FDiagram = sdBar;
    int FPerPage = 20;
    int FFirst = 0;
    bool FUpdating = false;
};
