/*
 * Draws a report template as an editable graphics scene whose units are millimetres: each band is
 * a strip item under its caption, and each of its objects is a child item placed in the band's own
 * coordinates. Mouse moves and resizes change only the items while the button is held; on release
 * the new geometry is handed to the model through Later. The model's Changed signal runs Rebuild,
 * which deletes every item, recreates them from the template and restores the selection from
 * FSelectedObject and FSelectedBand. TakeSelection keeps those two fields in step with the scene's
 * selection and is muted while Rebuild runs. Toolbox inserts and dropped fields also go through
 * Later and then select the new object.
 */
#include "platform/report/ReportDesignerScene.h"

#include "platform/report/PreparedReport.h"

#include <QCursor>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTimer>

namespace {

const QColor SelectionColor(0, 120, 215);

// A pen of width 0 made cosmetic is one device pixel wide at any zoom; a pen of width 1 would be a
// full millimetre wide here.
QPen HairLine(const QColor& AColor, Qt::PenStyle AStyle = Qt::SolidLine)
{
    QPen pen(AColor, 0, AStyle);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

// The switch has no default, so any kind it does not list gets an empty caption.
QString ReportBandCaption(TReportBandKind AKind)
{
    switch (AKind) {
    case TReportBandKind::ReportTitle:
        return QObject::tr("Report Title");
    case TReportBandKind::PageHeader:
        return QObject::tr("Page Header");
    case TReportBandKind::GroupHeader:
        return QObject::tr("Group Header");
    case TReportBandKind::MasterData:
        return QObject::tr("Master Data");
    case TReportBandKind::GroupFooter:
        return QObject::tr("Group Footer");
    case TReportBandKind::PageFooter:
        return QObject::tr("Page Footer");
    case TReportBandKind::Summary:
        return QObject::tr("Report Summary");
    }
    return QString();
}

// ---- bands

TReportBandItem::TReportBandItem(
    TReportDesignerScene* AScene, int ABand, const QString& ACaption, qreal AWidth, qreal AHeight)
    : FScene(AScene)
    , FBand(ABand)
    , FCaption(ACaption)
    , FWidth(AWidth)
    , FHeight(AHeight)
{
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
}

QRectF TReportBandItem::boundingRect() const
{
    // The caption lies above the item's origin at negative y, and the extra 0.5 keeps the bottom
    // outline and part of NearBottom's zone inside the item, so presses there reach it.
    return QRectF(0, -TReportDesignerScene::CaptionHeight, FWidth, FHeight + TReportDesignerScene::CaptionHeight + 0.5);
}

void TReportBandItem::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF caption(0, -TReportDesignerScene::CaptionHeight, FWidth, TReportDesignerScene::CaptionHeight);
    APainter->fillRect(caption, isSelected() ? SelectionColor.lighter(170) : QColor(225, 228, 234));
    APainter->save();
    // Text is drawn in reference pixels: the painter is scaled down by pixels per millimetre and
    // the caption's millimetre box is multiplied back up, so font sizes match the reference
    // resolution.
    const qreal scale = ReportReferenceDpi / 25.4;
    APainter->scale(1 / scale, 1 / scale);
    TReportFont font;
    font.PointSize = 8;
    APainter->setFont(ReportReferenceFont(font));
    APainter->setPen(Qt::black);
    APainter->drawText(QRectF((caption.left() + 1) * scale, caption.top() * scale, (caption.width() - 2) * scale,
                           caption.height() * scale),
        Qt::AlignLeft | Qt::AlignVCenter, FCaption);
    APainter->restore();

    const QRectF area(0, 0, FWidth, FHeight);
    APainter->fillRect(area, Qt::white);
    // The grid: a faint line every 5 millimetres.
    APainter->setPen(HairLine(QColor(235, 235, 235)));
    // Both loops start at 5 and stop before the edge, so a band 12 mm high gets lines at 5 and 10
    // and its border is not drawn twice.
    for (qreal x = 5; x < FWidth; x += 5)
        APainter->drawLine(QPointF(x, 0), QPointF(x, FHeight));
    for (qreal y = 5; y < FHeight; y += 5)
        APainter->drawLine(QPointF(0, y), QPointF(FWidth, y));
    APainter->setPen(HairLine(isSelected() ? SelectionColor : QColor(160, 160, 160)));
    APainter->drawRect(area);
}

bool TReportBandItem::NearBottom(const QPointF& APos) const
{
    // Item coordinates put y = 0 at the band's top, so this is a 1 mm zone around the bottom edge;
    // the caption at negative y never counts.
    return qAbs(APos.y() - FHeight) <= 1.0;
}

void TReportBandItem::hoverMoveEvent(QGraphicsSceneHoverEvent* AEvent)
{
    setCursor(NearBottom(AEvent->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void TReportBandItem::mousePressEvent(QGraphicsSceneMouseEvent* AEvent)
{
    // A resize starts only with the left button in the bottom zone; any other press goes to the
    // base class for selection.
    FResizing = AEvent->button() == Qt::LeftButton && NearBottom(AEvent->pos());
    QGraphicsObject::mousePressEvent(AEvent);
}

void TReportBandItem::mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent)
{
    if (!FResizing)
        return QGraphicsObject::mouseMoveEvent(AEvent);
    // The height follows the pointer's y below the band's top, snapped to the grid and never below
    // 0; only the item changes until the button is released, and prepareGeometryChange must come
    // before the bounding rect grows or shrinks.
    const qreal height = std::max<qreal>(0, SnapToReportGrid(AEvent->pos().y()));
    if (height != FHeight) {
        prepareGeometryChange();
        FHeight = height;
    }
}

void TReportBandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent)
{
    // The values are copied into the lambda because SetBandHeight rebuilds the scene and deletes
    // this item before or while the change runs.
    QGraphicsObject::mouseReleaseEvent(AEvent);
    if (!FResizing)
        return;
    FResizing = false;
    TReportDesignerModel* model = FScene->Model();
    const int band = FBand;
    const qreal height = FHeight;
    FScene->Later([model, band, height] { model->SetBandHeight(band, height); });
}

// ---- objects

TReportObjectItem::TReportObjectItem(
    TReportDesignerScene* AScene, const TReportObjectRef& ARef, const TReportObject& AObject)
    : FScene(AScene)
    , FRef(ARef)
    , FObject(AObject)
    , FSize(AObject.Rect.size())
{
    // ItemSendsGeometryChanges is required for itemChange to receive ItemPositionChange, which
    // does the grid snapping.
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setPos(AObject.Rect.topLeft());
    // The picture is decoded once here; data that does not decode leaves a null image, which paint
    // shows as a grey box.
    if (AObject.Kind == TReportObjectKind::Picture && !AObject.PictureData.isEmpty())
        FPicture = QImage::fromData(AObject.PictureData);
}

QRectF TReportObjectItem::ObjectRect() const
{
    return QRectF(pos(), FSize);
}

QRectF TReportObjectItem::boundingRect() const
{
    const qreal margin = TReportDesignerScene::HandleSize;
    // A line's size may be negative, so the box is normalized first; the margin keeps handles
    // centred on corners inside the bounding rect.
    return QRectF(QPointF(0, 0), FSize).normalized().adjusted(-margin, -margin, margin, margin);
}

std::vector<QPointF> TReportObjectItem::HandlePoints() const
{
    // A line's handles are not normalized, so handle 0 stays its start and handle 1 its end
    // whatever the direction.
    if (FObject.Kind == TReportObjectKind::Line)
        return { QPointF(0, 0), QPointF(FSize.width(), FSize.height()) };
    const QRectF box = QRectF(QPointF(0, 0), FSize).normalized();
    const QPointF c = box.center();
    // Corners take even indexes and edge middles odd ones: 0 top left, 1 top, 2 top right, 3
    // right, 4 bottom right, 5 bottom, 6 bottom left, 7 left; hoverMoveEvent and mouseMoveEvent
    // rely on this order.
    return { box.topLeft(), QPointF(c.x(), box.top()), box.topRight(), QPointF(box.right(), c.y()), box.bottomRight(),
        QPointF(c.x(), box.bottom()), box.bottomLeft(), QPointF(box.left(), c.y()) };
}

int TReportObjectItem::HandleAt(const QPointF& APos) const
{
    // Only a selected object has handles, so a press on an unselected one always starts a move.
    if (!isSelected())
        return -1;
    const std::vector<QPointF> points = HandlePoints();
    // With HandleSize 1.6 the reach is 0.8 + 0.2 = 1.0 mm in each direction; on a box so small
    // that handles overlap, the lowest index wins.
    const qreal reach = TReportDesignerScene::HandleSize / 2 + 0.2;
    for (size_t i = 0; i < points.size(); ++i)
        if (qAbs(APos.x() - points[i].x()) <= reach && qAbs(APos.y() - points[i].y()) <= reach)
            return int(i);
    return -1;
}

void TReportObjectItem::PaintText(QPainter* APainter, const QRectF& ABox) const
{
    APainter->save();
    // The clip keeps text that does not fit inside the object's box.
    APainter->setClipRect(ABox);
    const qreal scale = ReportReferenceDpi / 25.4;
    APainter->scale(1 / scale, 1 / scale);
    APainter->setFont(ReportReferenceFont(FObject.Font));
    APainter->setPen(FObject.TextColor);
    const QRectF box(ABox.left() * scale, ABox.top() * scale, ABox.width() * scale, ABox.height() * scale);
    APainter->drawText(box, int(FObject.Alignment) | (FObject.WordWrap ? Qt::TextWordWrap : 0), FObject.Text);
    APainter->restore();
}

void TReportObjectItem::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF box = QRectF(QPointF(0, 0), FSize).normalized();
    // A frame width of 0 or less is drawn 0.1 mm wide, so a line object or a frame side never
    // disappears.
    const qreal frameWidth = std::max<qreal>(FObject.FrameWidth, 0.1);
    switch (FObject.Kind) {
    case TReportObjectKind::Line:
        APainter->setPen(QPen(FObject.FrameColor, frameWidth));
        APainter->drawLine(QPointF(0, 0), QPointF(FSize.width(), FSize.height()));
        break;
    case TReportObjectKind::Text:
    case TReportObjectKind::Picture:
    case TReportObjectKind::Rectangle: {
        // An invalid colour means no fill; the fill goes first so the text, picture and frame are
        // drawn over it.
        if (FObject.Fill.isValid())
            APainter->fillRect(box, FObject.Fill);
        if (FObject.Kind == TReportObjectKind::Text)
            PaintText(APainter, box);
        if (FObject.Kind == TReportObjectKind::Picture) {
            if (!FPicture.isNull())
                APainter->drawImage(box, FPicture);
            else
                APainter->fillRect(box, QColor(240, 240, 240));
        }
        // Where no frame is drawn, a dotted outline shows the object's box.
        APainter->setPen(HairLine(QColor(150, 150, 150), Qt::DotLine));
        APainter->setBrush(Qt::NoBrush);
        APainter->drawRect(box);
        APainter->setPen(QPen(FObject.FrameColor, frameWidth));
        // Each frame side is its own bit, so any mix of the four sides can be drawn.
        if (FObject.Frame & rfLeft)
            APainter->drawLine(box.topLeft(), box.bottomLeft());
        if (FObject.Frame & rfTop)
            APainter->drawLine(box.topLeft(), box.topRight());
        if (FObject.Frame & rfRight)
            APainter->drawLine(box.topRight(), box.bottomRight());
        if (FObject.Frame & rfBottom)
            APainter->drawLine(box.bottomLeft(), box.bottomRight());
        break;
    }
    }
    // Handles are drawn last so they lie over the object's own painting.
    if (isSelected()) {
        APainter->setPen(HairLine(SelectionColor));
        APainter->setBrush(Qt::white);
        const qreal half = TReportDesignerScene::HandleSize / 2;
        for (const QPointF& point : HandlePoints())
            APainter->drawRect(QRectF(point - QPointF(half, half), QSizeF(2 * half, 2 * half)));
    }
}

QVariant TReportObjectItem::itemChange(GraphicsItemChange AChange, const QVariant& AValue)
{
    // Dragged objects move from grid point to grid point.
    if (AChange == ItemPositionChange)
        return SnapToReportGrid(AValue.toPointF());
    return QGraphicsObject::itemChange(AChange, AValue);
}

void TReportObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent* AEvent)
{
    // Through the handle order, handle % 4 picks the cursor: 1 and 5 are vertical, 3 and 7
    // horizontal, 0 and 4 one diagonal, 2 and 6 the other; handle 6 gives 6 % 4 = 2, a bottom-left
    // diagonal.
    const int handle = HandleAt(AEvent->pos());
    if (handle < 0)
        setCursor(Qt::SizeAllCursor);
    else if (FObject.Kind == TReportObjectKind::Line)
        setCursor(Qt::CrossCursor);
    else
        setCursor(handle % 4 == 1 ? Qt::SizeVerCursor
                : handle % 4 == 3 ? Qt::SizeHorCursor
                : handle % 4 == 0 ? Qt::SizeFDiagCursor
                                  : Qt::SizeBDiagCursor);
}

void TReportObjectItem::mousePressEvent(QGraphicsSceneMouseEvent* AEvent)
{
    // FPressPos lets the release tell a click from a move; a press on a handle is accepted without
    // calling the base class, so no move drag starts.
    FHandle = AEvent->button() == Qt::LeftButton ? HandleAt(AEvent->pos()) : -1;
    FPressPos = pos();
    if (FHandle >= 0) {
        AEvent->accept();
        return;
    }
    QGraphicsObject::mousePressEvent(AEvent);
}

void TReportObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent)
{
    if (FHandle < 0)
        return QGraphicsObject::mouseMoveEvent(AEvent);
    // The pointer is mapped to the band's coordinates, the same ones as pos(), and snapped.
    const QPointF point = SnapToReportGrid(mapToParent(AEvent->pos()));
    QRectF rect = ObjectRect();
    if (FObject.Kind == TReportObjectKind::Line) {
        // Handle 0 moves a line's start and keeps its end, handle 1 the reverse; the rect may
        // become inverted, which a line's negative size allows.
        rect = FHandle == 0 ? QRectF(point, rect.bottomRight()) : QRectF(rect.topLeft(), point);
    } else {
        rect = rect.normalized();
        // Handles 0, 6 and 7 move the left edge, 2 to 4 the right, 0 to 2 the top and 4 to 6 the
        // bottom; each edge stops one grid step from the opposite one, so dragging handle 4 above
        // the top leaves bottom = top + grid and the box never flips.
        if (FHandle == 0 || FHandle == 6 || FHandle == 7)
            rect.setLeft(std::min(point.x(), rect.right() - ReportDesignerGrid));
        if (FHandle >= 2 && FHandle <= 4)
            rect.setRight(std::max(point.x(), rect.left() + ReportDesignerGrid));
        if (FHandle <= 2)
            rect.setTop(std::min(point.y(), rect.bottom() - ReportDesignerGrid));
        if (FHandle >= 4 && FHandle <= 6)
            rect.setBottom(std::max(point.y(), rect.top() + ReportDesignerGrid));
    }
    prepareGeometryChange();
    FSize = rect.size();
    setPos(rect.topLeft());
}

void TReportObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent)
{
    // Copies are taken first because the queued change runs after this item may have been deleted
    // by a rebuild.
    TReportDesignerModel* model = FScene->Model();
    TReportDesignerScene* scene = FScene;
    const TReportObjectRef ref = FRef;
    // A resize ends here as one SetObjectRect with the box in band millimetres; the base class
    // release is skipped because no base drag was started.
    if (FHandle >= 0) {
        FHandle = -1;
        const QRectF rect = ObjectRect();
        scene->Later([model, ref, rect] { model->SetObjectRect(ref, rect); });
        return;
    }
    QGraphicsObject::mouseReleaseEvent(AEvent);
    // A click that did not move the object changes nothing in the model.
    if (pos() == FPressPos)
        return;
    // Dropped over another band, the object moves into it.
    const QPointF at = mapToScene(QPointF(0, 0));
    int band = scene->BandAt(at);
    if (band < 0)
        band = ref.Band;
    const QPointF inBand = scene->PlaceInBand(band, at);
    scene->Later([scene, model, ref, band, inBand] { scene->SelectObject(model->MoveObject(ref, band, inBand)); });
}

// ---- the scene

TReportDesignerScene::TReportDesignerScene(TReportDesignerModel* AModel, QObject* AParent)
    : QGraphicsScene(AParent)
    , FModel(AModel)
{
    setBackgroundBrush(QColor(128, 128, 128));
    // Every model change recreates all items; each selection change updates the stored selection.
    connect(FModel, &TReportDesignerModel::Changed, this, &TReportDesignerScene::Rebuild);
    connect(this, &QGraphicsScene::selectionChanged, this, &TReportDesignerScene::TakeSelection);
    Rebuild();
}

QRectF TReportDesignerScene::BandRect(int ABand) const
{
    const TReportTemplate& reportTemplate = FModel->Template();
    // The strip is as wide as the page between its left and right margins.
    const qreal width = reportTemplate.Page.Width - reportTemplate.Page.MarginLeft - reportTemplate.Page.MarginRight;
    qreal top = 0;
    // Each band sits under its caption: with heights 20 and 30, band 0 spans 5 to 25 and band 1
    // spans 30 to 60; an index out of range gives an empty rect.
    for (int i = 0; i < int(reportTemplate.Bands.size()); ++i) {
        top += CaptionHeight;
        if (i == ABand)
            return QRectF(0, top, width, reportTemplate.Bands[size_t(i)].Height);
        top += reportTemplate.Bands[size_t(i)].Height;
    }
    return QRectF();
}

int TReportDesignerScene::BandAt(const QPointF& AScenePos) const
{
    for (int i = 0; i < int(FModel->Template().Bands.size()); ++i) {
        const QRectF rect = BandRect(i);
        // A band's caption and its bottom edge belong to it, so every point between the
        // first caption and the last band has its band, even one of no height.
        if (AScenePos.y() >= rect.top() - CaptionHeight && AScenePos.y() <= rect.bottom()
            && AScenePos.x() >= rect.left() - 50 && AScenePos.x() <= rect.right() + 50)
            return i;
    }
    return -1;
}

QPointF TReportDesignerScene::PlaceInBand(int ABand, const QPointF& AScenePos) const
{
    // A scene point at y 27 over band 1 starting at 30 gives -3 and is clamped to 0; x is snapped
    // but not clamped.
    const QPointF point = SnapToReportGrid(AScenePos - BandRect(ABand).topLeft());
    return QPointF(point.x(), std::max<qreal>(0, point.y()));
}

TReportObjectItem* TReportDesignerScene::ObjectItem(const TReportObjectRef& ARef) const
{
    // The bounds checks make a reference that outlived a rebuild, or an invalid one, give null.
    if (ARef.Band < 0 || ARef.Band >= int(FObjects.size()) || ARef.Object < 0
        || ARef.Object >= int(FObjects[size_t(ARef.Band)].size()))
        return nullptr;
    return FObjects[size_t(ARef.Band)][size_t(ARef.Object)];
}

TReportBandItem* TReportDesignerScene::BandItem(int ABand) const
{
    return ABand >= 0 && ABand < int(FBands.size()) ? FBands[size_t(ABand)] : nullptr;
}

void TReportDesignerScene::SelectObject(const TReportObjectRef& ARef)
{
    // clearSelection emits selectionChanged, so TakeSelection runs once for the clearing and again
    // for the new selection.
    clearSelection();
    if (TReportObjectItem* item = ObjectItem(ARef))
        item->setSelected(true);
}

void TReportDesignerScene::SelectBand(int ABand)
{
    clearSelection();
    if (TReportBandItem* item = BandItem(ABand))
        item->setSelected(true);
}

void TReportDesignerScene::Later(std::function<void()> AChange)
{
    // The zero-time timer runs the change once control is back in the event loop; with this scene
    // as context it is dropped if the scene is destroyed first.
    QTimer::singleShot(0, this, std::move(AChange));
}

void TReportDesignerScene::Rebuild()
{
    // clear() deletes selected items and emits selectionChanged; without the flag TakeSelection
    // would wipe the stored selection before it is restored below.
    FRebuilding = true;
    clear();
    FBands.clear();
    FObjects.clear();
    const TReportTemplate& reportTemplate = FModel->Template();
    for (int i = 0; i < int(reportTemplate.Bands.size()); ++i) {
        const TReportBand& band = reportTemplate.Bands[size_t(i)];
        const QRectF rect = BandRect(i);
        QString caption = ReportBandCaption(band.Kind);
        if (!band.Condition.isEmpty())
            caption += QStringLiteral(": ") + band.Condition;
        auto* bandItem = new TReportBandItem(this, i, caption, rect.width(), rect.height());
        bandItem->setPos(rect.topLeft());
        addItem(bandItem);
        FBands.push_back(bandItem);
        FObjects.emplace_back();
        for (int j = 0; j < int(band.Objects.size()); ++j) {
            // Objects are child items of their band, so their positions are band-relative and move
            // with it.
            auto* objectItem = new TReportObjectItem(this, { i, j }, band.Objects[size_t(j)]);
            objectItem->setParentItem(bandItem);
            FObjects.back().push_back(objectItem);
        }
    }
    const qreal width = reportTemplate.Page.Width - reportTemplate.Page.MarginLeft - reportTemplate.Page.MarginRight;
    // With no bands the scene is 50 mm high; the scene rect leaves 10 mm around the page and 20 mm
    // below the last band.
    const qreal height = reportTemplate.Bands.empty() ? 50 : BandRect(int(reportTemplate.Bands.size()) - 1).bottom();
    setSceneRect(QRectF(-10, -10, width + 20, height + 30));
    // A band is selected again only when no object reference was stored, so an object whose item
    // is gone does not fall back to its band.
    if (TReportObjectItem* item = ObjectItem(FSelectedObject))
        item->setSelected(true);
    else if (TReportBandItem* item = BandItem(FSelectedBand); item && !FSelectedObject.IsValid())
        item->setSelected(true);
    FRebuilding = false;
    // TakeSelection then reads what is actually selected and emits SelectionMoved.
    TakeSelection();
}

void TReportDesignerScene::TakeSelection()
{
    if (FRebuilding)
        return;
    FSelectedObject = {};
    FSelectedBand = -1;
    const QList<QGraphicsItem*> items = selectedItems();
    if (!items.isEmpty()) {
        // Only the first selected item is read; selecting an object also sets its band.
        if (auto* object = dynamic_cast<TReportObjectItem*>(items.first())) {
            FSelectedObject = object->Ref();
            FSelectedBand = FSelectedObject.Band;
        } else if (auto* band = dynamic_cast<TReportBandItem*>(items.first())) {
            FSelectedBand = band->Band();
        }
    }
    // Emitted on every call, even when the selection did not change.
    emit SelectionMoved();
}

void TReportDesignerScene::mousePressEvent(QGraphicsSceneMouseEvent* AEvent)
{
    const int band = BandAt(AEvent->scenePos());
    // In insert mode a left click on any band places one object; the kind is reset at once, so
    // each click after placement selects or drags as usual.
    if (FInsertKind && AEvent->button() == Qt::LeftButton && band >= 0) {
        const TReportObject object
            = TReportDesignerModel::NewObject(*FInsertKind, PlaceInBand(band, AEvent->scenePos()));
        FInsertKind.reset();
        Later([this, band, object] { SelectObject({ band, FModel->AddObject(band, object) }); });
        // ObjectInserted is emitted before the queued AddObject has run.
        emit ObjectInserted();
        AEvent->accept();
        return;
    }
    QGraphicsScene::mousePressEvent(AEvent);
}

void TReportDesignerScene::dragEnterEvent(QGraphicsSceneDragDropEvent* AEvent)
{
    // Only drags that carry field data are accepted.
    AEvent->setAccepted(AEvent->mimeData()->hasFormat(ReportFieldMimeType));
}

void TReportDesignerScene::dragMoveEvent(QGraphicsSceneDragDropEvent* AEvent)
{
    // Over gaps outside every band the drop is refused, so the cursor shows that no drop is
    // possible there.
    const bool accepted = AEvent->mimeData()->hasFormat(ReportFieldMimeType) && BandAt(AEvent->scenePos()) >= 0;
    AEvent->setAccepted(accepted);
    if (accepted)
        AEvent->setDropAction(Qt::CopyAction);
}

void TReportDesignerScene::dropEvent(QGraphicsSceneDragDropEvent* AEvent)
{
    const int band = BandAt(AEvent->scenePos());
    // The field's name is read as UTF-8; an empty name or no band under the pointer ignores the
    // drop.
    const QString field = QString::fromUtf8(AEvent->mimeData()->data(ReportFieldMimeType));
    if (band < 0 || field.isEmpty()) {
        AEvent->ignore();
        return;
    }
    const QPointF at = PlaceInBand(band, AEvent->scenePos());
    AEvent->setDropAction(Qt::CopyAction);
    AEvent->accept();
    Later([this, band, field, at] { SelectObject({ band, FModel->AddField(band, field, at) }); });
}
