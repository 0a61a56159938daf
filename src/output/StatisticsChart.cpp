#include "output/StatisticsChart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHelpEvent>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>
#include <QWheelEvent>

#include <cmath>
#include <iterator>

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
    // The pie's legend: a list of its own beside the chart, which scrolls through every
    // name; the chart's legend stops at the names its height holds.
    lvLegend = new QListWidget(this);
    lvLegend->setObjectName(QStringLiteral("lvStatisticsLegend"));
    lvLegend->setFrameShape(QFrame::NoFrame);
    lvLegend->setSelectionMode(QAbstractItemView::NoSelection);
    lvLegend->setFocusPolicy(Qt::NoFocus);
    lvLegend->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette white = lvLegend->palette();
    white.setColor(QPalette::Base, Qt::white);
    lvLegend->setPalette(white);
    lvLegend->hide();
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(FView, 0, 0);
    grid->addWidget(lvLegend, 0, 1);
    grid->addWidget(sbVertical, 0, 2);
    grid->addWidget(sbHorizontal, 1, 0, 1, 2);
    for (QScrollBar* bar : { sbVertical, sbHorizontal }) {
        bar->setSingleStep(1);
        connect(bar, &QScrollBar::valueChanged, this, [this](int AValue) {
            if (FUpdating || AValue == FFirst)
                return;
            FFirst = AValue;
            Rebuild();
        });
    }
    // Only a wheel turned over the chart scrolls it. The viewport's tooltip events are the
    // chart's: the scene would hide any tooltip its items do not carry themselves.
    FView->viewport()->installEventFilter(this);
    FView->installEventFilter(this);
    // The labels follow the room the axis has once the chart is laid out.
    tmrFitLabels = new QTimer(this);
    tmrFitLabels->setSingleShot(true);
    tmrFitLabels->setInterval(0);
    connect(tmrFitLabels, &QTimer::timeout, this, &TStatisticsChart::FitAxisLabels);
    connect(FChart, &QChart::plotAreaChanged, tmrFitLabels, qOverload<>(&QTimer::start));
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

int TStatisticsChart::PageSize() const
{
    const int count = FPerPage > 0 ? qMin(FPerPage, int(FItems.size()) - FFirst) : int(FItems.size());
    return qMax(0, count);
}

QStringList TStatisticsChart::PageLabels() const
{
    return FLabels.mid(FFirst, PageSize());
}

QVector<qint64> TStatisticsChart::PageCounts() const
{
    QVector<qint64> counts;
    for (int i = 0; i < PageSize(); ++i)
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
    // A page cannot scroll: the pie prints with the chart's own legend, the names its
    // height holds.
    const bool legend = FDiagram == sdPie;
    if (legend)
        FChart->legend()->show();
    FView->scene()->render(&APainter, ATarget, FView->sceneRect(), Qt::KeepAspectRatio);
    if (legend)
        FChart->legend()->hide();
}

bool TStatisticsChart::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FView->viewport() && AEvent->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(AEvent);
        ShowHover(help->globalPos(), help->pos());
        return true;
    }
    // A tooltip that shows follows the mouse from one category to the next.
    if (AWatched == FView->viewport() && AEvent->type() == QEvent::MouseMove && QToolTip::isVisible()) {
        const auto* mouse = static_cast<QMouseEvent*>(AEvent);
        ShowHover(mouse->globalPosition().toPoint(), mouse->position().toPoint());
    }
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
    if (AIndex < 0 || AIndex >= PageSize())
        return QString();
    return QStringLiteral("%1: %2").arg(FLabels.at(FFirst + AIndex)).arg(FItems.at(FFirst + AIndex).Count);
}

int TStatisticsChart::CategoryAt(const QPoint& APoint) const
{
    const int count = PageSize();
    if (count == 0)
        return -1;
    if (FDiagram == sdPie)
        return FHoverSlice >= 0 && FHoverSlice < count ? FHoverSlice : -1;
    QAbstractSeries* series = FChart->series().value(0);
    if (!series)
        return -1;
    const QPointF point = FChart->mapFromScene(FView->mapToScene(APoint));
    const QRectF plot = FChart->plotArea();
    const QPointF value = FChart->mapToValue(point, series);
    // Along the category axis within the plot; across it, the plot and the labels' side.
    const bool bars = FDiagram == sdBar;
    const bool inside = bars ? point.y() >= plot.top() && point.y() <= plot.bottom() && point.x() <= plot.right()
                             : point.x() >= plot.left() && point.x() <= plot.right() && point.y() >= plot.top();
    const long index = std::lround(bars ? value.y() : value.x());
    return inside && index >= 0 && index < count ? int(index) : -1;
}

void TStatisticsChart::ShowHover(const QPoint& AGlobalPos, const QPoint& APoint)
{
    const int index = CategoryAt(APoint);
    if (index < 0)
        QToolTip::hideText();
    else
        QToolTip::showText(AGlobalPos, HoverText(index), FView->viewport());
}

QCategoryAxis* TStatisticsChart::CategoryAxis() const
{
    for (QAbstractAxis* axis : FChart->axes())
        if (auto* categories = qobject_cast<QCategoryAxis*>(axis))
            return categories;
    return nullptr;
}

QStringList TStatisticsChart::ShownAxisLabels() const
{
    QCategoryAxis* axis = CategoryAxis();
    if (!axis)
        return {};
    // Each label stands in the middle of its range, on its category.
    QStringList labels(PageSize());
    for (const QString& label : axis->categoriesLabels()) {
        const double middle = (axis->startValue(label) + axis->endValue(label)) / 2;
        const long index = std::lround(middle);
        if (index >= 0 && index < labels.size())
            labels[index] = QString(label).remove(QChar(0x200B));
    }
    return labels;
}

void TStatisticsChart::FitAxisLabels()
{
    QCategoryAxis* axis = CategoryAxis();
    const int count = PageSize();
    if (!axis || count == 0)
        return;
    QStringList names;
    for (int index = FFirst; index < FFirst + count; ++index)
        names << FItems.at(index).Name;
    // The room of the categories along the axis: the plot's once it is laid out.
    const bool bars = FDiagram == sdBar;
    QSizeF plot = FChart->plotArea().size();
    if (plot.isEmpty())
        plot = QSizeF(FView->viewport()->size()) - QSizeF(100, 100);
    const double length = std::max(1.0, bars ? plot.height() : plot.width());
    // Columns and points: labels lie along the axis while the widest fits its category,
    // else they turn upright. Upright, and beside bars, a label is a line high. The axis
    // shares its length among its labels and one more and keeps a padding of 4 pixels on
    // either side of each; a label higher than what is left it cuts to "...". So the
    // labels take a smaller font, down to a least readable size, before only every so
    // many categories shows its label.
    QFont labelFont = font();
    const auto room = [](const QFont& AFont) { return QFontMetrics(AFont).height() + 10.0; };
    bool upright = false;
    if (!bars) {
        int widest = 0;
        for (const QString& label : StatisticsAxisLabels(names, 1, AxisLabelLength))
            widest = std::max(widest, QFontMetrics(labelFont).horizontalAdvance(label));
        upright = widest + 10 > length / (count + 1);
    }
    int step = 1;
    if (bars || upright) {
        QFont smaller = labelFont;
        while (length / (count + 1) < room(smaller) && smaller.pointSizeF() - 0.5 >= MinimumLabelPoints)
            smaller.setPointSizeF(smaller.pointSizeF() - 0.5);
        if (length / (count + 1) >= room(smaller))
            labelFont = smaller;
        while (step < count && length / (std::ceil(double(count) / step) + 1) < room(labelFont))
            ++step;
    }
    axis->setLabelsFont(labelFont);
    if (!bars)
        axis->setLabelsAngle(upright ? -90 : 0);
    // Crowded bars fill their categories, else they are hairlines.
    if (auto* barSeries = qobject_cast<QAbstractBarSeries*>(FChart->series().value(0)))
        barSeries->setBarWidth(step > 1 ? 0.9 : 0.5);
    const QStringList labels = StatisticsAxisLabels(names, step, AxisLabelLength);
    QStringList shown;
    for (const QString& label : labels)
        if (!label.isEmpty())
            shown << label;
    // Each shown label has the room of its own category and of those around it that show
    // none: a range of step categories with its own in the middle, from the axis's start.
    const int first = (step - 1) / 2;
    const double start = first - step / 2.0;
    if (axis->categoriesLabels() == shown && axis->startValue() == start)
        return;
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    axis->setStartValue(start);
    for (int index = first; index < labels.size(); index += step)
        axis->append(labels.at(index), index + step / 2.0);
    axis->setRange(-0.5, count - 0.5);
    // The axis takes the room its new labels need only when the chart lays it out again.
    if (QGraphicsLayout* layout = FChart->layout())
        layout->invalidate();
}

void TStatisticsChart::FillLegend()
{
    lvLegend->clear();
    if (FDiagram != sdPie) {
        lvLegend->hide();
        return;
    }
    const QVector<qint64> counts = PageCounts();
    const QFontMetrics metrics = lvLegend->fontMetrics();
    const int side = metrics.height() - 4;
    int widest = 0;
    for (int i = 0; i < counts.size(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(FItems.at(FFirst + i).Name));
    // As wide as the longest name, up to two fifths of the chart; a longer name is cut
    // and read whole in its tooltip.
    const int scrollBar = lvLegend->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvLegend);
    const int around = side + 24 + scrollBar;
    const int legendWidth = std::min(widest + around, std::max(120, width() * 2 / 5));
    lvLegend->setFixedWidth(legendWidth);
    lvLegend->setIconSize(QSize(side, side));
    for (int i = 0; i < counts.size(); ++i) {
        QPixmap square(side, side);
        square.fill(SliceColor(i, int(counts.size())));
        const QString name = FItems.at(FFirst + i).Name;
        auto* entry = new QListWidgetItem(
            QIcon(square), metrics.elidedText(name, Qt::ElideRight, legendWidth - around), lvLegend);
        entry->setToolTip(HoverText(i));
    }
    lvLegend->show();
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
    // A category axis of ranges, so that a label may have the room of several categories
    // (FitAxisLabels); a category I stands at I.
    auto categoryAxis = [&] {
        auto* axis = new QCategoryAxis;
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
        axis->setRange(-0.5, qMax(0, int(labels.size())) - 0.5);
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
        QCategoryAxis* categories = categoryAxis();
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
        series->setPointsVisible(true);
        FChart->addSeries(series);
        QCategoryAxis* categories = categoryAxis();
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
        for (int i = 0; i < counts.size(); ++i) {
            QPieSlice* slice = series->append(labels.at(i), double(counts.at(i)));
            slice->setBrush(SliceColor(i, int(counts.size())));
            slice->setBorderColor(Qt::white);
            // The slice under the mouse, for the tooltip the chart shows when asked.
            connect(slice, &QPieSlice::hovered, this, [this, i](bool AState) {
                if (AState) {
                    FHoverSlice = i;
                    return;
                }
                if (FHoverSlice == i)
                    FHoverSlice = -1;
                QToolTip::hideText();
            });
        }
        FChart->addSeries(series);
        // Shown only on paper (PaintInto); on screen lvLegend is the legend.
        FChart->legend()->setAlignment(Qt::AlignRight);
        FChart->legend()->setBackgroundVisible(false);
        FChart->legend()->setBorderColor(Qt::transparent);
        break;
    }
    }
    FHoverSlice = -1;
    FillLegend();
    FitAxisLabels();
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
