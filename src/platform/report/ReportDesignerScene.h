#pragma once

#include "platform/report/ReportDesignerModel.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QImage>

#include <functional>
#include <optional>

// The designer's page: the bands of the model one below the other as strips, each under
// a caption, and their objects on them. Scene units are millimetres. Moving or resizing
// with the mouse snaps to the grid and becomes one command of the model when the button
// is released; the scene is rebuilt from the model after every change.

// The mime type of a field dragged from the designer's field list: the field's name.
inline const QString ReportFieldMimeType = QStringLiteral("application/x-velora-report-field");

class TReportDesignerScene;

class TReportBandItem : public QGraphicsObject
{
public:
    TReportBandItem(TReportDesignerScene* AScene, int ABand, const QString& ACaption, qreal AWidth, qreal AHeight);

    int Band() const { return FBand; }
    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* AEvent) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent) override;

private:
    bool NearBottom(const QPointF& APos) const;

    TReportDesignerScene* FScene;
    int FBand;
    QString FCaption;
    qreal FWidth;
    qreal FHeight;
    bool FResizing = false;
};

class TReportObjectItem : public QGraphicsObject
{
public:
    TReportObjectItem(TReportDesignerScene* AScene, const TReportObjectRef& ARef, const TReportObject& AObject);

    TReportObjectRef Ref() const { return FRef; }
    // The object's box in its band's millimetres, as it stands now (while dragging too).
    QRectF ObjectRect() const;
    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

protected:
    QVariant itemChange(GraphicsItemChange AChange, const QVariant& AValue) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* AEvent) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent) override;

private:
    // Handles: 0-7 around a box from the top left clockwise; for a line 0 its start, 1 its end.
    std::vector<QPointF> HandlePoints() const;
    int HandleAt(const QPointF& APos) const;
    void PaintText(QPainter* APainter, const QRectF& ABox) const;

    TReportDesignerScene* FScene;
    TReportObjectRef FRef;
    TReportObject FObject;
    QImage FPicture; // the embedded picture, decoded once
    QSizeF FSize; // the box relative to pos(); a line's may be negative
    int FHandle = -1; // the handle being dragged
    QPointF FPressPos;
};

class TReportDesignerScene : public QGraphicsScene
{
    Q_OBJECT
public:
    static constexpr qreal CaptionHeight = 5; // above every band
    static constexpr qreal HandleSize = 1.6;

    explicit TReportDesignerScene(TReportDesignerModel* AModel, QObject* AParent = nullptr);

    TReportDesignerModel* Model() const { return FModel; }
    // The band's strip in scene millimetres, and the band at a point of the scene (-1: none).
    QRectF BandRect(int ABand) const;
    int BandAt(const QPointF& AScenePos) const;
    // Where a point of the scene lies in a band, on the grid and not above the band's top.
    QPointF PlaceInBand(int ABand, const QPointF& AScenePos) const;
    TReportObjectItem* ObjectItem(const TReportObjectRef& ARef) const;
    TReportBandItem* BandItem(int ABand) const;

    TReportObjectRef SelectedObject() const { return FSelectedObject; }
    int SelectedBand() const { return FSelectedBand; }
    void SelectObject(const TReportObjectRef& ARef);
    void SelectBand(int ABand);

    // The toolbox's object: the next click on a band places one there.
    void SetInsertKind(std::optional<TReportObjectKind> AKind) { FInsertKind = AKind; }
    std::optional<TReportObjectKind> InsertKind() const { return FInsertKind; }

    // Runs a change of the model after the mouse event that asked for it has ended: the
    // change rebuilds the scene, which must not happen under an item's own handler.
    void Later(std::function<void()> AChange);

signals:
    void SelectionMoved(); // another object or band is selected, or none
    void ObjectInserted(); // the toolbox's object was placed

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* AEvent) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* AEvent) override;
    void dropEvent(QGraphicsSceneDragDropEvent* AEvent) override;

private:
    void Rebuild();
    void TakeSelection();

    TReportDesignerModel* FModel;
    std::vector<TReportBandItem*> FBands;
    std::vector<std::vector<TReportObjectItem*>> FObjects;
    TReportObjectRef FSelectedObject;
    int FSelectedBand = -1;
    std::optional<TReportObjectKind> FInsertKind;
    bool FRebuilding = false;
};

// The caption of a band kind as the designer shows it.
QString ReportBandCaption(TReportBandKind AKind);
