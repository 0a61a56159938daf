/*
 * Shows a picture in a scroll area, fitted to the view or at a free zoom, with brightness and
 * contrast applied through a 256-entry lookup table, and lets the user draw, move and resize a
 * selection kept in picture pixels. FOriginal holds the picture; UpdateAdjusted derives FAdjusted
 * from it and drops the scaled copy that paintEvent caches for zooms below 1. ImageRectInViewport,
 * ViewportPos and ImagePos convert between picture and view points. A press picks a handle with
 * HandleAt, moves and the release turn it into a rectangle with Dragged, and SetSelection clips it
 * and signals changes.
 */
#include "platform/ui/PictureView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Half-width, in view pixels, of the band around an edge or corner where the mouse grabs it.
constexpr int CHandleMargin = 4;
// Zoom runs from a hundredth to thirty-two times.
constexpr double CMinZoom = 0.01;
constexpr double CMaxZoom = 32;

// The working format of a picture: 8-bit grey stays grey, colour keeps its 8-bit layout.
QImage WorkingImage(const QImage& AImage)
{
    // Formats the adjustment handles directly are returned as they are. One-bit and 16-bit grey
    // become 8-bit grey, and any other format becomes 8-bit grey or 24-bit RGB, so the adjustment
    // loop sees only one byte per sample or 32-bit pixels.
    switch (AImage.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return AImage;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Grayscale16:
        return AImage.convertToFormat(QImage::Format_Grayscale8);
    default:
        return AImage.convertToFormat(AImage.isGrayscale() ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    }
}

std::array<uchar, 256> AdjustmentTable(int ABrightness, int AContrast)
{
    // Each sample gets the brightness added and is clipped to 0..255, then is stretched about 128
    // by the slope and clipped again. Brightness 20 and contrast 50 give slope 2, so sample 100
    // becomes 120, then 128 + (120 - 128) * 2 = 112.
    const int brightness = std::clamp(ABrightness, -100, 100);
    const int contrast = std::clamp(AContrast, -100, 100);
    // Full contrast would be an endless slope: the steepest allowed is a hundredfold.
    const double slope = contrast >= 0 ? 100.0 / std::max(1, 100 - contrast) : (100.0 + contrast) / 100.0;
    // Negative contrast flattens: -50 gives slope 0.5, and -100 gives slope 0, which turns every
    // sample into 128.
    std::array<uchar, 256> table {};
    for (int i = 0; i < 256; ++i) {
        const double bright = std::clamp(i + brightness, 0, 255);
        table[size_t(i)] = uchar(std::clamp<long>(std::lround(128 + (bright - 128) * slope), 0, 255));
    }
    return table;
}

} // namespace

QImage AdjustBrightnessContrast(const QImage& AImage, int ABrightness, int AContrast)
{
    // A null picture gives a null result.
    if (AImage.isNull())
        return {};
    QImage image = WorkingImage(AImage);
    // With nothing to change, the working copy is returned without building a table.
    if (ABrightness == 0 && AContrast == 0)
        return image;
    const std::array<uchar, 256> table = AdjustmentTable(ABrightness, AContrast);
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        // 8-bit grey and 24-bit RGB hold one byte per sample, so the table is applied to each byte
        // of the used width; any padding at the end of a line is left alone.
        if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_RGB888) {
            const int samples = image.format() == QImage::Format_RGB888 ? width * 3 : width;
            for (int i = 0; i < samples; ++i)
                line[i] = table[line[i]];
        } else {
            // 32-bit pixels: the colour samples change, the alpha stays.
            QRgb* pixels = reinterpret_cast<QRgb*>(line);
            for (int x = 0; x < width; ++x) {
                const QRgb p = pixels[x];
                pixels[x] = qRgba(table[size_t(qRed(p))], table[size_t(qGreen(p))], table[size_t(qBlue(p))], qAlpha(p));
            }
        }
    }
    return image;
}

TPictureView::TPictureView(QWidget* AParent)
    : QAbstractScrollArea(AParent)
{
    // Tracking sends moves with no button held, so the cursor can change over the selection's
    // edges.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

void TPictureView::SetImage(const QImage& AImage)
{
    // A new picture drops the selection and the grabbed handle, and signals the empty selection
    // even when there was none.
    FOriginal = AImage;
    FSelection = QRect();
    FDragHandle = hNone;
    UpdateAdjusted();
    UpdateGeometry();
    emit SelectionChanged(FSelection);
}

void TPictureView::Clear()
{
    SetImage(QImage());
}

void TPictureView::SetAdjustment(int ABrightness, int AContrast)
{
    if (ABrightness == FBrightness && AContrast == FContrast)
        return;
    FBrightness = ABrightness;
    FContrast = AContrast;
    UpdateAdjusted();
    viewport()->update();
}

void TPictureView::UpdateAdjusted()
{
    // The cached scaled copy belongs to the old adjustment and is dropped; paintEvent rebuilds it.
    FAdjusted = AdjustBrightnessContrast(FOriginal, FBrightness, FContrast);
    FScaled = QImage();
    FScaledZoom = 0;
}

void TPictureView::SetFitted(bool AFitted)
{
    // Leaving fitted mode keeps the zoom the fit had, so the picture does not jump.
    if (!AFitted && FFitted)
        FZoom = Zoom();
    FFitted = AFitted;
    UpdateGeometry();
}

double TPictureView::Zoom() const
{
    if (!FFitted)
        return FZoom;
    // With no picture the fitted zoom is 1.
    if (FOriginal.isNull())
        return 1;
    const QSize area = viewport()->size();
    // The smaller ratio makes both sides fit: a 2000 by 1000 picture in an 800 by 600 view gives
    // min(0.4, 0.6) = 0.4.
    const double zoom = std::min(double(area.width()) / FOriginal.width(), double(area.height()) / FOriginal.height());
    return std::clamp(zoom, CMinZoom, CMaxZoom);
}

void TPictureView::SetZoom(double AZoom)
{
    // Any explicit zoom ends fitted mode.
    FFitted = false;
    FZoom = std::clamp(AZoom, CMinZoom, CMaxZoom);
    UpdateGeometry();
}

void TPictureView::SetSelectionEnabled(bool AEnabled)
{
    FSelectionEnabled = AEnabled;
    if (!AEnabled)
        ClearSelection();
}

void TPictureView::SetSelection(const QRect& ARect)
{
    // Normalized first, so a rectangle with a negative size is turned round; then clipped to the
    // picture, and an empty result becomes the one null QRect.
    const QRect clipped = ARect.normalized().intersected(FOriginal.rect());
    const QRect selection = clipped.isEmpty() ? QRect() : clipped;
    if (selection == FSelection)
        return;
    FSelection = selection;
    viewport()->update();
    emit SelectionChanged(FSelection);
}

void TPictureView::UpdateGeometry()
{
    const double zoom = Zoom();
    const QSize area = viewport()->size();
    // Rounded up so the last, partly shown picture pixel can still be scrolled into view.
    const int width = FOriginal.isNull() ? 0 : int(std::ceil(FOriginal.width() * zoom));
    const int height = FOriginal.isNull() ? 0 : int(std::ceil(FOriginal.height() * zoom));
    // Fitted, the picture never needs the bars; with them it would fit a smaller area.
    horizontalScrollBar()->setRange(0, FFitted ? 0 : std::max(0, width - area.width()));
    verticalScrollBar()->setRange(0, FFitted ? 0 : std::max(0, height - area.height()));
    // One page of scrolling is one view's width or height.
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
    viewport()->update();
}

QRectF TPictureView::ImageRectInViewport() const
{
    if (FOriginal.isNull())
        return {};
    const double zoom = Zoom();
    const QSizeF size(FOriginal.width() * zoom, FOriginal.height() * zoom);
    const QSize area = viewport()->size();
    // A picture smaller than the view is centred on whole pixels; a larger one scrolls.
    const double left
        = size.width() < area.width() ? std::floor((area.width() - size.width()) / 2) : -horizontalScrollBar()->value();
    // A 400-pixel-high picture in a 901-pixel-high view starts at floor(501 / 2) = 250; a larger
    // one is shifted up by the scroll value.
    const double top = size.height() < area.height() ? std::floor((area.height() - size.height()) / 2)
                                                     : -verticalScrollBar()->value();
    return QRectF(QPointF(left, top), size);
}

QPointF TPictureView::ViewportPos(const QPointF& AImagePos) const
{
    const QRectF rect = ImageRectInViewport();
    const double zoom = Zoom();
    // Picture point to view point: scaled by the zoom and added to the picture's top-left in the
    // view.
    return rect.topLeft() + AImagePos * zoom;
}

QPointF TPictureView::ImagePos(const QPointF& AViewportPos) const
{
    const QRectF rect = ImageRectInViewport();
    // The inverse of ViewportPos: view point to picture point, possibly outside the picture.
    return (AViewportPos - rect.topLeft()) / Zoom();
}

QRect TPictureView::ViewportSelection() const
{
    if (FSelection.isEmpty())
        return {};
    // The far corner is x + width, the edge after the last selected pixel, not QRect::right(),
    // which is one less.
    const QPointF topLeft = ViewportPos(FSelection.topLeft());
    const QPointF bottomRight
        = ViewportPos(QPointF(FSelection.x() + FSelection.width(), FSelection.y() + FSelection.height()));
    return QRectF(topLeft, bottomRight).toRect();
}

int TPictureView::HandleAt(const QPoint& APos) const
{
    const QRect rect = ViewportSelection();
    if (rect.isEmpty())
        return hNone;
    // A point within CHandleMargin of the selection, inside or outside it, can grab it.
    const QRect grab = rect.adjusted(-CHandleMargin, -CHandleMargin, CHandleMargin, CHandleMargin);
    if (!grab.contains(APos))
        return hNone;
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    int handle = hNone;
    // Left is tested before right and top before bottom, so on a selection narrower than twice the
    // margin the left or top edge wins.
    if (std::abs(APos.x() - rect.x()) <= CHandleMargin)
        handle |= hLeft;
    else if (std::abs(APos.x() - right) <= CHandleMargin)
        handle |= hRight;
    if (std::abs(APos.y() - rect.y()) <= CHandleMargin)
        handle |= hTop;
    else if (std::abs(APos.y() - bottom) <= CHandleMargin)
        handle |= hBottom;
    // Inside the selection but off its edges grabs the whole selection to move it.
    if (handle == hNone && rect.contains(APos))
        handle = hMove;
    return handle;
}

QRect TPictureView::Dragged(const QPoint& APos) const
{
    const QPointF pos = ImagePos(APos);
    const int imageWidth = FOriginal.width();
    const int imageHeight = FOriginal.height();
    // The mouse is rounded to the nearest pixel boundary and held to the picture, so no drag takes
    // a selection outside it.
    const int x = std::clamp(int(std::lround(pos.x())), 0, imageWidth);
    const int y = std::clamp(int(std::lround(pos.y())), 0, imageHeight);
    if (FDragHandle == hNone) {
        // A new selection between the press and here.
        const int startX = std::clamp(int(std::lround(FDragStart.x())), 0, imageWidth);
        const int startY = std::clamp(int(std::lround(FDragStart.y())), 0, imageHeight);
        return QRect(
            QPoint(std::min(startX, x), std::min(startY, y)), QSize(std::abs(x - startX), std::abs(y - startY)));
    }
    if (FDragHandle == hMove) {
        // Moved as a whole and kept inside the picture.
        const QPointF delta = pos - FDragStart;
        // Clamped so the moved rectangle stays whole inside the picture; a selection as wide as
        // the picture can sit only at 0.
        const int left = std::clamp(
            FDragSelection.x() + int(std::lround(delta.x())), 0, std::max(0, imageWidth - FDragSelection.width()));
        const int top = std::clamp(
            FDragSelection.y() + int(std::lround(delta.y())), 0, std::max(0, imageHeight - FDragSelection.height()));
        return QRect(QPoint(left, top), FDragSelection.size());
    }
    // An edge or a corner follows the mouse; dragged past the opposite side it turns over.
    int left = FDragSelection.x();
    int top = FDragSelection.y();
    int right = left + FDragSelection.width();
    int bottom = top + FDragSelection.height();
    // Dragging the left edge of a selection spanning 10..50 to 70 gives left 50 and width 20.
    if (FDragHandle & hLeft)
        left = x;
    if (FDragHandle & hRight)
        right = x;
    if (FDragHandle & hTop)
        top = y;
    if (FDragHandle & hBottom)
        bottom = y;
    return QRect(
        QPoint(std::min(left, right), std::min(top, bottom)), QSize(std::abs(right - left), std::abs(bottom - top)));
}

void TPictureView::UpdateCursor(const QPoint& APos)
{
    // While dragging, the cursor keeps the grabbed handle's shape even when the mouse leaves the
    // grab band.
    const int handle = FDragHandle != hNone ? FDragHandle : (FSelectionEnabled ? HandleAt(APos) : int(hNone));
    Qt::CursorShape shape = FSelectionEnabled && !FOriginal.isNull() ? Qt::CrossCursor : Qt::ArrowCursor;
    if (handle == hMove)
        shape = Qt::SizeAllCursor;
    else if (handle == (hLeft | hTop) || handle == (hRight | hBottom))
        shape = Qt::SizeFDiagCursor;
    else if (handle == (hRight | hTop) || handle == (hLeft | hBottom))
        shape = Qt::SizeBDiagCursor;
    else if (handle == hLeft || handle == hRight)
        shape = Qt::SizeHorCursor;
    else if (handle == hTop || handle == hBottom)
        shape = Qt::SizeVerCursor;
    viewport()->setCursor(shape);
}

void TPictureView::mousePressEvent(QMouseEvent* AEvent)
{
    if (!FSelectionEnabled || FOriginal.isNull() || AEvent->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(AEvent);
        return;
    }
    const QPoint pos = AEvent->position().toPoint();
    // hNone here means a press on no handle: the drag draws a new selection from this point.
    FDragHandle = HandleAt(pos);
    FDragStart = ImagePos(pos);
    // The selection at the press; moves and edge drags are worked out from it, not from each step
    // in between.
    FDragSelection = FSelection;
    FDragging = true;
    AEvent->accept();
}

void TPictureView::mouseMoveEvent(QMouseEvent* AEvent)
{
    const QPoint pos = AEvent->position().toPoint();
    if (FDragging) {
        const QRect rect = Dragged(pos);
        // While drawing, a selection of no size shows nothing but is not yet dropped.
        if (!rect.isEmpty())
            SetSelection(rect);
        else if (FDragHandle == hNone)
            SetSelection(QRect());
    }
    UpdateCursor(pos);
    AEvent->accept();
}

void TPictureView::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (!FDragging) {
        QAbstractScrollArea::mouseReleaseEvent(AEvent);
        return;
    }
    const QRect rect = Dragged(AEvent->position().toPoint());
    // A click without a drag removes the selection; an edge pushed onto its opposite
    // keeps the last selection that had a size.
    if (!rect.isEmpty())
        SetSelection(rect);
    else if (FDragHandle == hNone)
        SetSelection(QRect());
    FDragging = false;
    // Clearing the handle sends the next cursor update back to HandleAt.
    FDragHandle = hNone;
    UpdateCursor(AEvent->position().toPoint());
    AEvent->accept();
}

void TPictureView::wheelEvent(QWheelEvent* AEvent)
{
    // Without Ctrl, or with no picture, the wheel scrolls as usual.
    if (!(AEvent->modifiers() & Qt::ControlModifier) || FOriginal.isNull()) {
        QAbstractScrollArea::wheelEvent(AEvent);
        return;
    }
    // Zooms about the point under the mouse.
    const QPointF pos = AEvent->position();
    const QPointF anchor = ImagePos(pos);
    // One notch either way zooms by 1.25 or 0.8, which undo each other.
    const double factor = AEvent->angleDelta().y() > 0 ? 1.25 : 0.8;
    SetZoom(Zoom() * factor);
    // After zooming, the anchor point has drifted from under the mouse; the scroll bars are
    // shifted by the drift to bring it back, which works only where the picture is larger than the
    // view and scrolls.
    const QPointF moved = ViewportPos(anchor) - pos;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(std::lround(moved.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(moved.y())));
    AEvent->accept();
}

void TPictureView::resizeEvent(QResizeEvent* AEvent)
{
    QAbstractScrollArea::resizeEvent(AEvent);
    // A resize changes the fitted zoom and the scroll ranges.
    UpdateGeometry();
}

void TPictureView::paintEvent(QPaintEvent*)
{
    if (FAdjusted.isNull())
        return;
    QPainter painter(viewport());
    const QRectF target = ImageRectInViewport();
    const double zoom = Zoom();
    if (zoom < 1) {
        // Scaled once per zoom: scaling a large scan on every paint would make dragging
        // the selection crawl.
        if (FScaled.isNull() || FScaledZoom != zoom) {
            // Scaled to the rounded target size, at least one pixel each way.
            FScaled = FAdjusted.scaled(std::max(1, int(std::lround(target.width()))),
                std::max(1, int(std::lround(target.height()))), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            FScaledZoom = zoom;
        }
        painter.drawImage(target.topLeft(), FScaled);
    } else {
        // At a zoom of 1 and above, the painter scales while it draws.
        painter.drawImage(target, FAdjusted);
    }
    const QRect selection = ViewportSelection();
    if (selection.isEmpty())
        return;
    // A white line under a black dashed one shows on light and dark pictures alike.
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(selection);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(selection);
    // Grips on the corners and the middles of the edges.
    const int right = selection.x() + selection.width();
    const int bottom = selection.y() + selection.height();
    const int middleX = selection.x() + selection.width() / 2;
    const int middleY = selection.y() + selection.height() / 2;
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    for (const QPoint& grip : { QPoint(selection.x(), selection.y()), QPoint(middleX, selection.y()),
             QPoint(right, selection.y()), QPoint(right, middleY), QPoint(right, bottom), QPoint(middleX, bottom),
             QPoint(selection.x(), bottom), QPoint(selection.x(), middleY) })
        painter.drawRect(QRect(grip - QPoint(3, 3), QSize(6, 6)));
}
