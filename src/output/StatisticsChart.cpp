#include "output/StatisticsChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGridLayout>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>

#include <cmath>
#include <QWheelEvent>

#include <functional>
#include <iterator>
#include <memory>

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

QColor TStatisticsChart::SliceColor(int AIndex, int ACount)
{
    // Twelve clearly different hues; adjacent entries differ in hue and lightness.
    static const QColor palette[]
        = { QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c), QColor(0xd6, 0x27, 0x28),
              QColor(0x94, 0x67, 0xbd), QColor(0xbc, 0xbd, 0x22), QColor(0x8c, 0x56, 0x4b), QColor(0x17, 0xbe, 0xcf),
              QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xff, 0xd9, 0x2f), QColor(0x00, 0x3f, 0x5c) };
    constexpr int size = int(std::size(palette));
    int index = AIndex % size;
    // The last slice touches the first: when it would take the first one's colour, it
    // takes one that neither it nor its other neighbour has.
    if (ACount > 1 && AIndex == ACount - 1 && index == 0)
        index = (AIndex - 1) % size == size / 2 ? size / 2 + 1 : size / 2;
    return palette[index];
}

QString TStatisticsChart::HoverText(int AIndex) const
{
    const QStringList labels = PageLabels();
    const QVector<qint64> counts = PageCounts();
    if (AIndex < 0 || AIndex >= labels.size())
        return QString();
    return QStringLiteral("%1: %2").arg(labels.at(AIndex)).arg(counts.at(AIndex));
}

void TStatisticsChart::ShowHover(int AIndex, bool AState)
{
    if (AState)
        QToolTip::showText(QCursor::pos(), HoverText(AIndex), FView);
    else
        QToolTip::hideText();
}

void TStatisticsChart::KeepLabelsReadable(QAbstractAxis* AAxis)
{
    // One step at a time while the labels are cut: upright, then smaller down to a
    // readable least size, then none (the columns still tell their names under the
    // mouse). Each step is judged once the chart has laid the axis out again.
    const QPointer<QAbstractAxis> axis(AAxis);
    const auto step = [axis] {
        if (!axis || !axis->labelsTruncated() || !axis->labelsVisible())
            return false;
        if (axis->orientation() == Qt::Horizontal && axis->labelsAngle() == 0) {
            axis->setLabelsAngle(-90);
        } else if (axis->labelsFont().pointSizeF() > 6.5) {
            QFont font = axis->labelsFont();
            font.setPointSizeF(font.pointSizeF() - 1);
            axis->setLabelsFont(font);
        } else {
            axis->setLabelsVisible(false);
        }
        return true;
    };
    auto check = std::make_shared<std::function<void()>>();
    *check = [axis, step, weak = std::weak_ptr<std::function<void()>>(check)] {
        if (step())
            if (auto again = weak.lock())
                QTimer::singleShot(20, axis, *again);
    };
    connect(AAxis, &QAbstractAxis::labelsTruncatedChanged, AAxis, [check](bool ATruncated) {
        if (ATruncated)
            (*check)();
    });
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
        // Counts are whole numbers: a step below one would mark "0 0 0 1 1 1".
        const double range = axis->max() - axis->min();
        const double step = range / qMax(1, axis->tickCount() - 1);
        if (step != std::floor(step) && range <= 10)
            axis->setTickCount(int(std::lround(range)) + 1);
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
        connect(series, &QAbstractBarSeries::hovered, this,
            [this](bool AState, int AIndex, QBarSet*) { ShowHover(AIndex, AState); });
        FChart->addSeries(series);
        QBarCategoryAxis* categories = categoryAxis();
        QValueAxis* values = valueAxis();
        if (FDiagram == sdBar) {
            // The first category reads at the top, as the scroll bar's start does.
            categories->setReverse(true);
            FChart->addAxis(categories, Qt::AlignLeft);
            FChart->addAxis(values, Qt::AlignBottom);
            KeepLabelsReadable(categories);
        } else {
            FChart->addAxis(categories, Qt::AlignBottom);
            FChart->addAxis(values, Qt::AlignLeft);
            KeepLabelsReadable(categories);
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
        series->setPointsVisible(true);
        connect(series, &QXYSeries::hovered, this,
            [this](const QPointF& APoint, bool AState) { ShowHover(qRound(APoint.x()), AState); });
        FChart->addSeries(series);
        QBarCategoryAxis* categories = categoryAxis();
        QValueAxis* values = valueAxis();
        FChart->addAxis(categories, Qt::AlignBottom);
        FChart->addAxis(values, Qt::AlignLeft);
        KeepLabelsReadable(categories);
        series->attachAxis(categories);
        series->attachAxis(values);
        break;
    }
    case sdPie: {
        auto* series = new QPieSeries;
        series->setName(SeriesName());
        for (int i = 0; i < counts.size(); ++i) {
            QPieSlice* slice = series->append(labels.at(i), double(counts.at(i)));
            slice->setBrush(SliceColor(i, int(counts.size())));
            slice->setBorderColor(Qt::white);
            connect(slice, &QPieSlice::hovered, this, [this, i](bool AState) { ShowHover(i, AState); });
        }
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
