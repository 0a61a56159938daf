#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>

// The picture with brightness and contrast changed, each from -100 to 100 (0 leaves it
// as it is): the brightness is added to every colour sample, then the contrast spreads
// the samples from the middle grey (or draws them to it). Works on 8-bit grey and colour;
// other formats are first brought to those (one bit and 16-bit grey to 8-bit grey,
// anything else to 24-bit colour). Safe on any thread.
QImage AdjustBrightnessContrast(const QImage& AImage, int ABrightness, int AContrast);

// A picture view with zoom, an optional selection rectangle that the user draws, moves
// and resizes with the mouse, and a brightness and contrast always applied to the
// picture as it was given (never to an earlier result, so changing them back and forth
// loses nothing).
//
// Geometry is in picture pixels: Selection() is a part of the picture, never beyond it.
// Owned by its parent widget. User-interface thread only.
class TPictureView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TPictureView(QWidget* AParent = nullptr);

    // The picture as given; the shown one is OriginalImage with the adjustment.
    void SetImage(const QImage& AImage);
    void Clear();
    bool IsEmpty() const { return FOriginal.isNull(); }
    QImage OriginalImage() const { return FOriginal; }
    // What the view shows: the picture with its brightness and contrast.
    QImage Image() const { return FAdjusted; }

    void SetAdjustment(int ABrightness, int AContrast);
    int Brightness() const { return FBrightness; }
    int Contrast() const { return FContrast; }

    // Fitted, the picture is scaled to the view's size (up or down) and follows it.
    void SetFitted(bool AFitted);
    bool IsFitted() const { return FFitted; }
    // Screen pixels per picture pixel. Setting a zoom ends the fitting.
    double Zoom() const;
    void SetZoom(double AZoom);

    // Without selection the mouse only scrolls and zooms (Ctrl and the wheel).
    void SetSelectionEnabled(bool AEnabled);
    // The selected part of the picture; empty when nothing is selected.
    QRect Selection() const { return FSelection; }
    // Clipped to the picture; an empty rectangle removes the selection.
    void SetSelection(const QRect& ARect);
    void ClearSelection() { SetSelection(QRect()); }

    // Where a picture pixel is shown in the viewport, and back.
    QPointF ViewportPos(const QPointF& AImagePos) const;
    QPointF ImagePos(const QPointF& AViewportPos) const;

signals:
    void SelectionChanged(const QRect& ASelection);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    // What a press on the selection grabs: its inside, one of its edges or corners.
    enum THandle { hNone = 0, hLeft = 1, hTop = 2, hRight = 4, hBottom = 8, hMove = 16 };

    void UpdateAdjusted();
    void UpdateGeometry();
    QRectF ImageRectInViewport() const;
    QRect ViewportSelection() const;
    int HandleAt(const QPoint& APos) const;
    QRect Dragged(const QPoint& APos) const;
    void UpdateCursor(const QPoint& APos);

    QImage FOriginal;
    QImage FAdjusted;
    // The shown picture scaled down to the zoom, so a large scan paints quickly.
    mutable QImage FScaled;
    mutable double FScaledZoom = 0;
    int FBrightness = 0;
    int FContrast = 0;
    bool FFitted = true;
    double FZoom = 1;
    bool FSelectionEnabled = false;
    QRect FSelection;
    // The drag under way: what was grabbed (hNone: a new selection is drawn), where, and
    // the selection at that moment.
    bool FDragging = false;
    int FDragHandle = hNone;
    QPointF FDragStart;
    QRect FDragSelection;
};
