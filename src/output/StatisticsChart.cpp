#include "output/StatisticsChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QPieSeries>
#include <QScrollBar>
#include <QValueAxis>
#include <QWheelEvent>

TStatisticsChart::TStatisticsChart(QWidget* AParent)
    : QWidget(AParent)
{
    setObjectName(QStringLiteral("tvStatisticsChart"));
    FChart = new QChart;
    FChart->setBackgroundBrush(Qt::white);
    FChart->setPlotAreaBackgroundBrush(Qt::white);
    FChart->setPlotAreaBackgroundVisible(true);
    FChart->legend()->hide();
    FView = new QChartView(FChart, this);
    FView->setObjectName(QStringLiteral("tvStatisticsChartView"));
    FView->setRenderHint(QPainter::Antialiasing);
    FView->setBackgroundBrush(Qt::white);
    sbVertical = new QScrollBar(Qt::Vertical, this);
    sbVertical->setObjectName(QStringLiteral("sbStatisticsVertical"));
    sbHorizontal = new QScrollBar(Qt::Horizontal, this);
    sbHorizontal->setObjectName(QStringLiteral("sbStatisticsHorizontal"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(FView, 0, 0);
    grid->addWidget(sbVertical, 0, 1);
    grid->addWidget(sbHorizontal, 1, 0);
    for (QScrollBar* bar : { sbVertical, sbHorizontal }) {
        bar->setSingleStep(1);
        connect(bar, &QScrollBar::valueChanged, this, [this](int AValue) {
            if (FUpdating || AValue == FFirst)
                return;
            FFirst = AValue;
            Rebuild();
        });
    }
    // Only a wheel turned over the chart scrolls it.
    FView->viewport()->installEventFilter(this);
    FView->installEventFilter(this);
    Rebuild();
}

void TStatisticsChart::SetItems(const QVector<TStatisticsItem>& AItems)
{
    FItems = AItems;
    QStringList names;
    names.reserve(FItems.size());
    for (const TStatisticsItem& item : FItems)
        names << item.Name;
    FLabels = UniqueCategoryLabels(names);
    FFirst = 0;
    Rebuild();
}

void TStatisticsChart::SetDiagram(TStatisticsDiagram ADiagram)
{
    if (ADiagram == FDiagram)
        return;
    FDiagram = ADiagram;
    Rebuild();
}

void TStatisticsChart::SetCategoriesPerPage(int ACount)
{
    FPerPage = qMax(0, ACount);
    FFirst = ScrollCategories(FFirst, 0, int(FItems.size()), FPerPage);
    Rebuild();
}

void TStatisticsChart::ScrollBy(int ALines)
{
    const int first = ScrollCategories(FFirst, ALines, int(FItems.size()), FPerPage);
    if (first == FFirst)
        return;
    FFirst = first;
    Rebuild();
}

QStringList TStatisticsChart::PageLabels() const
{
    const int count = FPerPage > 0 ? qMin(FPerPage, int(FItems.size()) - FFirst) : int(FItems.size());
    return FLabels.mid(FFirst, qMax(0, count));
}

QVector<qint64> TStatisticsChart::PageCounts() const
{
    QVector<qint64> counts;
    const int count = int(PageLabels().size());
    for (int i = 0; i < count; ++i)
        counts << FItems.at(FFirst + i).Count;
    return counts;
}

QScrollBar* TStatisticsChart::ActiveScrollBar() const
{
    if (FPerPage <= 0 || FItems.size() <= FPerPage)
        return nullptr;
    return FDiagram == sdBar ? sbVertical : sbHorizontal;
}

void TStatisticsChart::PaintInto(QPainter& APainter, const QRectF& ATarget) const
{
    FView->scene()->render(&APainter, ATarget, FView->sceneRect(), Qt::KeepAspectRatio);
}

bool TStatisticsChart::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::Wheel && (AWatched == FView || AWatched == FView->viewport())) {
        const auto* wheel = static_cast<QWheelEvent*>(AEvent);
        const QPoint delta = wheel->angleDelta();
        ScrollBy(WheelScrollLines(delta.y() != 0 ? delta.y() : delta.x()));
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TStatisticsChart::Rebuild()
{
    FChart->removeAllSeries();
    for (QAbstractAxis* axis : FChart->axes()) {
        FChart->removeAxis(axis);
        delete axis;
    }
    const QStringList labels = PageLabels();
    const QVector<qint64> counts = PageCounts();
    qint64 highest = 0;
    for (qint64 count : counts)
        highest = qMax(highest, count);

    auto valueAxis = [&] {
        auto* axis = new QValueAxis;
        axis->setLabelFormat(QStringLiteral("%.0f"));
        axis->setRange(0, qMax<qint64>(1, highest));
        axis->applyNiceNumbers();
        return axis;
    };
    auto categoryAxis = [&] {
        auto* axis = new QBarCategoryAxis;
        axis->append(labels);
        return axis;
    };

    FChart->legend()->hide();
    switch (FDiagram) {
    case sdBar:
    case sdColumn: {
        auto* set = new QBarSet(SeriesName());
        for (qint64 count : counts)
            set->append(double(count));
        QAbstractBarSeries* series = FDiagram == sdBar ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                                       : static_cast<QAbstractBarSeries*>(new QBarSeries);
        series->append(set);
        FChart->addSeries(series);
        QBarCategoryAxis* categories = categoryAxis();
        QValueAxis* values = valueAxis();
        if (FDiagram == sdBar) {
            // The first category reads at the top, as the scroll bar's start does.
            categories->setReverse(true);
            FChart->addAxis(categories, Qt::AlignLeft);
            FChart->addAxis(values, Qt::AlignBottom);
        } else {
            FChart->addAxis(categories, Qt::AlignBottom);
            FChart->addAxis(values, Qt::AlignLeft);
        }
        series->attachAxis(categories);
        series->attachAxis(values);
        break;
    }
    case sdLine: {
        auto* series = new QLineSeries;
        series->setName(SeriesName());
        QPen pen = series->pen();
        pen.setWidth(3);
        series->setPen(pen);
        for (int i = 0; i < counts.size(); ++i)
            series->append(i, double(counts.at(i)));
        FChart->addSeries(series);
        QBarCategoryAxis* categories = categoryAxis();
        QValueAxis* values = valueAxis();
        FChart->addAxis(categories, Qt::AlignBottom);
        FChart->addAxis(values, Qt::AlignLeft);
        series->attachAxis(categories);
        series->attachAxis(values);
        break;
    }
    case sdPie: {
        auto* series = new QPieSeries;
        series->setName(SeriesName());
        for (int i = 0; i < counts.size(); ++i)
            series->append(labels.at(i), double(counts.at(i)));
        FChart->addSeries(series);
        FChart->legend()->setAlignment(Qt::AlignRight);
        FChart->legend()->setBackgroundVisible(false);
        FChart->legend()->setBorderColor(Qt::transparent);
        FChart->legend()->show();
        break;
    }
    }
    UpdateScrollBars();
}

void TStatisticsChart::UpdateScrollBars()
{
    FUpdating = true;
    QScrollBar* active = ActiveScrollBar();
    for (QScrollBar* bar : { sbVertical, sbHorizontal }) {
        bar->setVisible(bar == active);
        if (bar != active)
            continue;
        bar->setRange(0, int(FItems.size()) - FPerPage);
        bar->setPageStep(FPerPage);
        bar->setValue(FFirst);
    }
    FUpdating = false;
}
