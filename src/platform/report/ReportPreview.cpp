/*
 * Shows a prepared report in a scroll area, one page at a time, with an optional list of page
 * thumbnails beside it and a page label below. TReportPreview holds the shared report, the page
 * index and the zoom, and hands them to TReportPageCanvas through UpdatePage after every page,
 * report or zoom change. The canvas renders its page once into an image and reuses it until the
 * next SetPage. TReportThumbnailModel renders a thumbnail only when the list view asks for it and
 * caches it. In the fit modes the zoom is recomputed from the viewport on each new report, resize
 * or thumbnail toggle.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/ReportRenderer.h"

#include <QAbstractListModel>
#include <QCache>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Bounds for every zoom: ApplyZoom and FitZoom clamp to them, and ZoomIn and ZoomOut stop at them.
constexpr qreal MinZoom = 0.25;
constexpr qreal MaxZoom = 5;
constexpr int PageMargin = 10; // pixels of grey around the page
// Thumbnail width in pixels; the icon is 1.5 times as tall and the list is 40 pixels wider than
// this.
constexpr int ThumbnailWidth = 110;

} // namespace

// Paints one page at the preview's zoom, kept as a picture until page or zoom change.
class TReportPageCanvas : public QWidget
{
public:
    explicit TReportPageCanvas(QWidget* AParent)
        : QWidget(AParent)
    {
        setObjectName(QStringLiteral("ReportPageCanvas"));
    }

    // Dropping the cached image makes the next paint render the new page. Resizing to the page
    // plus margins gives the scroll area its scroll range.
    void SetPage(const TPreparedReport* AReport, int APage, qreal AZoom)
    {
        FReport = AReport;
        FPage = APage;
        FZoom = AZoom;
        FCache = QImage();
        resize(CanvasSize());
        update();
    }

    // Converts the page's millimetres to logical pixels at the current zoom, for example 210 mm at
    // 96 dpi and zoom 1 gives 794 pixels. The result is empty when there is no report or page.
    QSize PageSizePixels() const
    {
        if (!FReport || FPage < 0)
            return QSize();
        const QSizeF size = FReport->Pages[size_t(FPage)].Size;
        return QSize(qRound(size.width() * PixelsPerMillimetre()), qRound(size.height() * PixelsPerMillimetre()));
    }

    // One millimetre is 1/25.4 inch, so 96 dpi at zoom 2 gives about 7.56 pixels per millimetre.
    qreal PixelsPerMillimetre() const { return FZoom * logicalDpiX() / 25.4; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The dark fill forms the grey border and is all that shows when there is no page.
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        if (!FReport || FPage < 0)
            return;
        const QSize pageSize = PageSizePixels();
        const qreal ratio = devicePixelRatioF();
        // The image is made in device pixels (page size times the device pixel ratio) and tagged
        // with that ratio, so drawImage shows it at logical size but sharp on high-density
        // screens.
        if (FCache.isNull()) {
            FCache = QImage(pageSize * ratio, QImage::Format_RGB32);
            FCache.setDevicePixelRatio(ratio);
            FCache.fill(Qt::white);
            QPainter pagePainter(&FCache);
            pagePainter.setRenderHints(
                QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            TReportRenderer(*FReport).DrawPage(pagePainter, FPage, QRectF(QPointF(0, 0), QSizeF(pageSize)));
        }
        // The page is centred across the canvas and starts PageMargin below its top. A black
        // rectangle drawn first, offset by 3 pixels, shows as a shadow at its right and bottom.
        const QPoint origin((width() - pageSize.width()) / 2, PageMargin);
        painter.fillRect(QRect(origin + QPoint(3, 3), pageSize), Qt::black);
        painter.drawImage(origin, FCache);
    }

private:
    QSize CanvasSize() const
    {
        const QSize page = PageSizePixels();
        // Without a page the canvas shrinks to one pixel, so the scroll area shows no scroll
        // range.
        if (page.isEmpty())
            return QSize(1, 1);
        return page + QSize(2 * PageMargin, 2 * PageMargin);
    }

    const TPreparedReport* FReport = nullptr;
    int FPage = -1;
    qreal FZoom = 1;
    QImage FCache;
};

// Page numbers with small pictures of the pages, drawn when a view asks for them.
class TReportThumbnailModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // The reset tells views that all rows changed, and clearing the cache drops thumbnails of the
    // previous report.
    void SetReport(const TPreparedReport* AReport)
    {
        beginResetModel();
        FReport = AReport;
        FCache.clear();
        endResetModel();
    }

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override
    {
        return AParent.isValid() || !FReport ? 0 : FReport->PageCount();
    }

    // Gives the page number, counted from 1, as the text and the rendered page as the icon. A
    // page's picture is rendered the first time a view asks for it.
    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        if (!FReport || !AIndex.isValid() || AIndex.row() >= FReport->PageCount())
            return QVariant();
        if (ARole == Qt::DisplayRole)
            return QString::number(AIndex.row() + 1);
        if (ARole == Qt::DecorationRole) {
            if (const QPixmap* cached = FCache.object(AIndex.row()))
                return *cached;
            // Picks a resolution that makes the page exactly ThumbnailWidth pixels wide, for
            // example 110 × 25.4 / 210 ≈ 13.3 dpi for a 210 mm page.
            const qreal dpi = ThumbnailWidth * 25.4 / FReport->Pages[size_t(AIndex.row())].Size.width();
            auto* pixmap = new QPixmap(QPixmap::fromImage(RenderReportPage(*FReport, AIndex.row(), dpi)));
            // The copy is taken before insert because the cache takes ownership of the pixmap and
            // may delete it at any time.
            const QPixmap result = *pixmap;
            FCache.insert(AIndex.row(), pixmap);
            return result;
        }
        return QVariant();
    }

private:
    const TPreparedReport* FReport = nullptr;
    // Each thumbnail costs 1, so at most 200 stay cached. The cache is mutable so the const data()
    // can fill it.
    mutable QCache<int, QPixmap> FCache { 200 };
};

// The canvas is created with the scroll area as its parent, and setWidget then makes it the
// scrolled content. UpdatePage at the end shows "Page: 0 of 0" before any report is set.
TReportPreview::TReportPreview(QWidget* AParent)
    : QWidget(AParent)
    , FScroll(new QScrollArea(this))
    , FCanvas(new TReportPageCanvas(FScroll))
    , FThumbnails(new QListView(this))
    , FThumbnailModel(new TReportThumbnailModel(this))
    , FPageLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("ReportPreview"));
    FScroll->setObjectName(QStringLiteral("ReportPreviewScroll"));
    FScroll->setWidget(FCanvas);
    FScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FScroll->setBackgroundRole(QPalette::Dark);
    FThumbnails->setObjectName(QStringLiteral("ReportThumbnails"));
    FThumbnails->setModel(FThumbnailModel);
    FThumbnails->setViewMode(QListView::IconMode);
    FThumbnails->setFlow(QListView::TopToBottom);
    FThumbnails->setWrapping(false);
    FThumbnails->setUniformItemSizes(true);
    FThumbnails->setIconSize(QSize(ThumbnailWidth, ThumbnailWidth * 3 / 2));
    // The 40 pixels beyond the icon width leave room for the item spacing and the list's own
    // scroll bar.
    FThumbnails->setFixedWidth(ThumbnailWidth + 40);
    FThumbnails->setMovement(QListView::Static);
    FThumbnails->hide();
    connect(FThumbnails, &QListView::clicked, this, &TReportPreview::ThumbnailClicked);
    FPageLabel->setObjectName(QStringLiteral("lblReportPage"));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(FThumbnails);
    row->addWidget(FScroll, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row, 1);
    column->addWidget(FPageLabel);
    UpdatePage();
}

TReportPreview::~TReportPreview() = default;

// FPage is set before FitZoom because FitZoom measures the current page. FZoom is assigned
// directly here, so ZoomChanged is not emitted on a new report.
void TReportPreview::SetReport(std::shared_ptr<const TPreparedReport> AReport)
{
    FReport = std::move(AReport);
    FPage = FReport && FReport->PageCount() > 0 ? 0 : -1;
    FThumbnailModel->SetReport(FReport.get());
    if (FZoomMode != TReportZoomMode::Custom)
        FZoom = FitZoom(FZoomMode);
    UpdatePage();
}

void TReportPreview::Clear()
{
    SetReport(nullptr);
}

int TReportPreview::PageCount() const
{
    return FReport ? FReport->PageCount() : 0;
}

// APageNo counts from 1 and is clamped, so with 5 pages both 0 and 99 are valid and select the
// first and the last page. Asking for the current page changes nothing and does not scroll.
void TReportPreview::SetPageNo(int APageNo)
{
    if (PageCount() == 0)
        return;
    const int page = qBound(0, APageNo - 1, PageCount() - 1);
    if (page == FPage)
        return;
    FPage = page;
    UpdatePage();
    // A new page is always shown from its top.
    FScroll->verticalScrollBar()->setValue(0);
}

void TReportPreview::SetZoom(qreal AZoom)
{
    FZoomMode = TReportZoomMode::Custom;
    ApplyZoom(AZoom, true);
}

void TReportPreview::SetZoomMode(TReportZoomMode AMode)
{
    FZoomMode = AMode;
    if (AMode != TReportZoomMode::Custom)
        ApplyZoom(FitZoom(AMode), false);
}

// For example, 0.5 becomes 0.75 and keeps the scroll position, while 0.25 becomes 0.5 and jumps to
// the top. Any fit mode ends here.
void TReportPreview::ZoomIn()
{
    FZoomMode = TReportZoomMode::Custom;
    const qreal zoom = qMin(MaxZoom, FZoom + 0.25);
    ApplyZoom(zoom, zoom >= 0.75);
}

void TReportPreview::ZoomOut()
{
    FZoomMode = TReportZoomMode::Custom;
    const qreal zoom = qMax(MinZoom, FZoom - 0.25);
    ApplyZoom(zoom, zoom >= 0.75);
}

bool TReportPreview::ThumbnailsVisible() const
{
    return !FThumbnails->isHidden();
}

// Showing or hiding the list changes the width left to the scroll area, so a fit zoom is
// recomputed.
void TReportPreview::SetThumbnailsVisible(bool AVisible)
{
    FThumbnails->setVisible(AVisible);
    if (FZoomMode != TReportZoomMode::Custom)
        ApplyZoom(FitZoom(FZoomMode), false);
}

void TReportPreview::ScrollBy(int APixels)
{
    QScrollBar* bar = FScroll->verticalScrollBar();
    // The scroll bar clamps the value to its range, so scrolling past either end stops there.
    bar->setValue(bar->value() + APixels);
}

QString TReportPreview::PageText() const
{
    return QStringLiteral("Page: %1 of %2").arg(PageNo()).arg(PageCount());
}

qreal TReportPreview::VerticalPosition() const
{
    const QScrollBar* bar = FScroll->verticalScrollBar();
    // Without a scroll range the position is 0, which also avoids dividing by zero.
    return bar->maximum() > 0 ? qreal(bar->value()) / bar->maximum() : 0;
}

// In the fit modes a resize changes the zoom and jumps to the page top. A custom zoom is left as
// it is.
void TReportPreview::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    if (FZoomMode != TReportZoomMode::Custom)
        ApplyZoom(FitZoom(FZoomMode), false);
}

// The position is read before UpdatePage resizes the canvas and changes the scroll range. For
// example, 300 of a maximum of 600 is 0.5, and after the zoom with a maximum of 1000 it becomes
// 500. The page is updated even when the zoom did not change; only the signal depends on it.
void TReportPreview::ApplyZoom(qreal AZoom, bool AKeepPosition)
{
    const qreal zoom = qBound(MinZoom, AZoom, MaxZoom);
    const qreal position = VerticalPosition();
    const bool changed = !qFuzzyCompare(zoom, FZoom);
    FZoom = zoom;
    UpdatePage();
    QScrollBar* bar = FScroll->verticalScrollBar();
    bar->setValue(AKeepPosition ? qRound(position * bar->maximum()) : 0);
    if (changed)
        emit ZoomChanged(FZoom);
}

// Divides the free viewport by the page size at zoom 1. PageWidth reserves room for a vertical
// scroll bar, because the page will then be taller than the view. WholePage takes the smaller of
// the width and height ratios so all of the page fits. For example, 784 free pixels for a page of
// 794 pixels gives about 0.99. Without a page the current zoom is kept.
qreal TReportPreview::FitZoom(TReportZoomMode AMode) const
{
    if (!FReport || FPage < 0)
        return FZoom;
    const QSizeF page = FReport->Pages[size_t(FPage)].Size * (logicalDpiX() / 25.4);
    const QSize viewport = FScroll->maximumViewportSize() - QSize(2 * PageMargin, 2 * PageMargin);
    const qreal scrollBar = FScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const qreal byWidth = (viewport.width() - (AMode == TReportZoomMode::PageWidth ? scrollBar : 0)) / page.width();
    const qreal byHeight = viewport.height() / page.height();
    const qreal zoom = AMode == TReportZoomMode::PageWidth ? byWidth : qMin(byWidth, byHeight);
    return qBound(MinZoom, zoom, MaxZoom);
}

void TReportPreview::UpdatePage()
{
    FCanvas->SetPage(FReport.get(), FPage, FZoom);
    FPageLabel->setText(PageText());
    if (FPage >= 0)
        FThumbnails->setCurrentIndex(FThumbnailModel->index(FPage));
    // PageChanged is emitted on every update, including zoom and report changes, not only when the
    // page changes.
    emit PageChanged(PageNo(), PageCount());
}

void TReportPreview::ThumbnailClicked(const QModelIndex& AIndex)
{
    if (AIndex.isValid())
        SetPageNo(AIndex.row() + 1);
}
