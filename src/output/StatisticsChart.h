#pragma once

#include "output/StatisticsGroupings.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

class QCategoryAxis;
class QChart;
class QColor;
class QChartView;
class QListWidget;
class QPainter;
class QScrollBar;
class QTimer;

// The Statistics window's chart: one series "Number of Stamps" over the groups, drawn as
// a bar, column, line or pie diagram, shown a page of categories at a time with a scroll
// bar (vertical for the bar diagram, else horizontal) and the mouse wheel over the chart.
// It draws the items it is given in their order; sorting is the caller's.
//
// Category labels stay readable however many categories a page holds and however long
// their names: cut to a readable length, turned upright where they are crowded, and only
// every so many shown where even upright ones would overlap. The mouse over a category
// (its bar, column, point or label) or a slice tells the whole name and the count. The
// pie's legend is a list beside the chart that scrolls through every name.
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
    // How many items the page shows.
    int PageSize() const;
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
    // The category of the page under APoint of the chart view's viewport (a bar, column or
    // point, or its label; for the pie, the slice under the mouse); -1 for none.
    int CategoryAt(const QPoint& APoint) const;
    // The labels the category axis shows for the page, blank where it shows none (no
    // category axis: none).
    QStringList ShownAxisLabels() const;
    // The longest label the category axis shows, in characters; a longer name is cut.
    static constexpr int AxisLabelLength = 30;
    // The least size of the category labels' font, in points.
    static constexpr double MinimumLabelPoints = 6.5;

    // The pie's legend: one entry per category of the page, its whole name.
    QListWidget* lvLegend;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Rebuild();
    void UpdateScrollBars();
    void ShowHover(const QPoint& AGlobalPos, const QPoint& APoint);
    // Sets the category axis's labels for the room each category has along it now.
    void FitAxisLabels();
    QCategoryAxis* CategoryAxis() const;
    void FillLegend();

    QChartView* FView;
    QChart* FChart;
    QScrollBar* sbVertical;
    QScrollBar* sbHorizontal;
    QTimer* tmrFitLabels;
    QVector<TStatisticsItem> FItems;
    QStringList FLabels; // FItems' names made unique for the category axis
    TStatisticsDiagram FDiagram = sdBar;
    int FPerPage = 20;
    int FFirst = 0;
    bool FUpdating = false;
    int FHoverSlice = -1; // the pie slice under the mouse
};
