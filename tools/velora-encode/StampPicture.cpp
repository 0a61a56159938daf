/*
 * Renders a stamp-like JPEG for each sample. DrawImage paints a 200 by 240 picture: paper with
 * punched perforation holes, a gradient field in a hue taken from the record, a country band, a
 * motif and shadowed white texts. DrawStampPicture then saves it as JPEG at falling quality until
 * it fits the byte limit. Each motif is a function that draws into a shared 100 by 100 box, and
 * the functions are found by name in one static map. StampMotifs lists the same names, so
 * ReadSamples can reject unknown motifs before any drawing. Shapes are filled with the paper
 * colour, so later shapes cover earlier ones and the drawing order inside each motif matters.
 */
#include "StampPicture.h"

#include "ResourceSources.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <functional>
#include <map>

namespace {

// The size of the picture in pixels.
constexpr int CWidth = 200;
constexpr int CHeight = 240;
// The strip of paper between the image edge and the coloured field. It leaves room for the
// half-holes of radius 4.5 along each edge.
constexpr int CPaperMargin = 14;
// A picture must come out strictly below this many bytes.
constexpr int CMaxPictureBytes = 20000;

// Motifs draw in a 100 x 100 box with the painter's pen and brush already set.
using TMotifPainter = std::function<void(QPainter&)>;

QPolygonF Polygon(std::initializer_list<QPointF> APoints)
{
    return QPolygonF(QVector<QPointF>(APoints));
}

void DrawCrown(QPainter& P)
{
    // The crown body is drawn first, then the band over its base, then the three balls over its
    // points. The balls are centred 2 pixels above each point.
    P.drawPolygon(Polygon({ { 10, 80 }, { 10, 30 }, { 30, 55 }, { 50, 18 }, { 70, 55 }, { 90, 30 }, { 90, 80 } }));
    P.drawRect(QRectF(8, 78, 84, 12));
    for (QPointF Tip : { QPointF(10, 28), QPointF(50, 16), QPointF(90, 28) })
        P.drawEllipse(Tip, 6, 6);
}

void DrawBuilding(QPainter& P)
{
    // The roof is drawn first, and then the body, whose top edge lies on the roof's base. Five
    // columns, 6 wide, stand at x 17, 32, 47, 62 and 77.
    P.drawPolygon(Polygon({ { 4, 34 }, { 50, 8 }, { 96, 34 } }));
    P.drawRect(QRectF(10, 34, 80, 50));
    for (int I = 0; I < 5; ++I)
        P.drawRect(QRectF(17 + I * 15, 40, 6, 40));
    P.drawRect(QRectF(2, 84, 96, 9));
}

void DrawChurch(QPainter& P)
{
    P.drawRect(QRectF(20, 48, 60, 44));
    P.drawPolygon(Polygon({ { 16, 50 }, { 50, 30 }, { 84, 50 } }));
    P.drawRect(QRectF(40, 20, 20, 40));
    P.drawPolygon(Polygon({ { 38, 22 }, { 50, 0 }, { 62, 22 } }));
    // The cross reaches above the box to y -8. DrawImage's placement keeps this inside the
    // coloured field.
    P.drawLine(QPointF(50, 0), QPointF(50, -8));
    P.drawLine(QPointF(45, -4), QPointF(55, -4));
    QPainterPath Door;
    Door.moveTo(42, 92);
    Door.lineTo(42, 76);
    // QPainterPath angles are in degrees, unlike drawChord's sixteenths. Starting at 180 and
    // sweeping -180 runs over the top, which gives a round-headed door from (42,76) to (58,76).
    Door.arcTo(QRectF(42, 68, 16, 16), 180, -180);
    Door.lineTo(58, 92);
    P.drawPath(Door);
}

void DrawCastle(QPainter& P)
{
    QPainterPath Wall;
    Wall.moveTo(20, 92);
    Wall.lineTo(20, 45);
    // Six merlons, each 5 wide and 5 high. The battlement starts at x 20 and ends at (80,45)
    // before the path drops to the ground.
    for (int I = 0; I < 6; ++I) {
        const qreal X = 20 + I * 10;
        Wall.lineTo(X, 40);
        Wall.lineTo(X + 5, 40);
        Wall.lineTo(X + 5, 45);
        Wall.lineTo(X + 10, 45);
    }
    Wall.lineTo(80, 92);
    Wall.closeSubpath();
    P.drawPath(Wall);
    for (qreal X : { 4.0, 74.0 }) {
        // The two towers are 22 wide, at x 4 and 74. Their roofs overhang by 3 pixels on each
        // side.
        P.drawRect(QRectF(X, 28, 22, 64));
        P.drawPolygon(Polygon({ { X - 3, 30 }, { X + 11, 6 }, { X + 25, 30 } }));
    }
    // drawChord takes sixteenths of a degree: 0 to 180*16 is the upper half-disc. The rectangle
    // drawn below it completes an arched gate.
    P.drawChord(QRectF(40, 66, 20, 20), 0, 180 * 16);
    P.drawRect(QRectF(40, 76, 20, 16));
}

void DrawTower(QPainter& P)
{
    // A tapering shaft with two cross-bars, topped by a small cabin and a mast.
    P.drawPolygon(Polygon({ { 22, 95 }, { 44, 12 }, { 56, 12 }, { 78, 95 } }));
    P.drawLine(QPointF(30, 65), QPointF(70, 65));
    P.drawLine(QPointF(38, 38), QPointF(62, 38));
    P.drawRect(QRectF(42, 4, 16, 10));
    P.drawLine(QPointF(50, 4), QPointF(50, -6));
}

void DrawShip(QPainter& P)
{
    P.drawPolygon(Polygon({ { 4, 66 }, { 96, 66 }, { 82, 84 }, { 18, 84 } }));
    P.drawLine(QPointF(50, 6), QPointF(50, 66));
    P.drawPolygon(Polygon({ { 48, 10 }, { 48, 60 }, { 18, 60 } }));
    P.drawPolygon(Polygon({ { 53, 16 }, { 53, 60 }, { 82, 60 } }));
    QPainterPath Waves;
    for (int I = 0; I < 5; ++I) {
        Waves.moveTo(I * 20, 94);
        Waves.quadTo(I * 20 + 5, 88, I * 20 + 10, 94);
        Waves.quadTo(I * 20 + 15, 100, I * 20 + 20, 94);
    }
    // The waves are open curves, so the brush is removed to keep them from being filled. save and
    // restore return the caller's brush.
    P.save();
    P.setBrush(Qt::NoBrush);
    P.drawPath(Waves);
    P.restore();
}

void DrawTrain(QPainter& P)
{
    // The train is built from rectangles: a long boiler, a taller cab with a window, a chimney and
    // a cow-catcher. Three wheels rest on the rail line at y 92.
    P.drawRect(QRectF(8, 42, 58, 32));
    P.drawRect(QRectF(62, 24, 30, 50));
    P.drawRect(QRectF(68, 30, 18, 14));
    P.drawRect(QRectF(16, 24, 10, 18));
    P.drawPolygon(Polygon({ { 2, 74 }, { 8, 60 }, { 8, 74 } }));
    for (qreal X : { 24.0, 48.0, 76.0 })
        P.drawEllipse(QPointF(X, 80), 10, 10);
    P.drawLine(QPointF(0, 92), QPointF(100, 92));
}

void DrawPlane(QPainter& P)
{
    // Two swept wings meet at (38,50), with a tail fin at the left. The fuselage is drawn last so
    // it covers the roots of the wings and the fin.
    P.drawPolygon(Polygon({ { 38, 50 }, { 62, 10 }, { 72, 10 }, { 60, 50 } }));
    P.drawPolygon(Polygon({ { 38, 50 }, { 62, 90 }, { 72, 90 }, { 60, 50 } }));
    P.drawPolygon(Polygon({ { 8, 50 }, { 4, 34 }, { 14, 34 }, { 22, 47 } }));
    P.drawPolygon(Polygon({ { 4, 47 }, { 82, 44 }, { 98, 50 }, { 82, 56 }, { 4, 53 } }));
}

void DrawBird(QPainter& P)
{
    P.drawPolygon(Polygon({ { 28, 50 }, { 4, 62 }, { 10, 46 } }));
    P.drawEllipse(QRectF(20, 36, 54, 32));
    P.drawEllipse(QPointF(74, 38), 14, 14);
    P.drawPolygon(Polygon({ { 86, 34 }, { 98, 40 }, { 86, 44 } }));
    // A negative sweep gives the lower half-disc, which is the wing inside the body.
    P.drawChord(QRectF(30, 30, 36, 30), 0, -180 * 16);
    P.drawLine(QPointF(44, 68), QPointF(40, 86));
    P.drawLine(QPointF(56, 68), QPointF(60, 86));
    P.save();
    // The eye is filled with the outline colour, so it shows as a solid dot.
    P.setBrush(P.pen().color());
    P.drawEllipse(QPointF(78, 35), 2.5, 2.5);
    P.restore();
}

void DrawPortrait(QPainter& P)
{
    P.save();
    P.setBrush(Qt::NoBrush);
    // The oval frame is left unfilled, so the coloured field shows between it and the bust.
    P.drawEllipse(QRectF(6, 0, 88, 100));
    P.restore();
    // The upper half of this chord gives the shoulders, from y 62 to 92. The head is drawn after
    // it and overlaps them.
    P.drawChord(QRectF(18, 62, 64, 60), 0, 180 * 16);
    P.drawEllipse(QRectF(34, 16, 32, 42));
}

void DrawNote(QPainter& P)
{
    // The slanted beam is drawn first, then the two stems and the two note heads.
    P.drawPolygon(Polygon({ { 34, 20 }, { 84, 8 }, { 84, 18 }, { 34, 30 } }));
    P.drawRect(QRectF(30, 22, 4, 56));
    P.drawRect(QRectF(80, 10, 4, 56));
    P.drawEllipse(QRectF(12, 70, 24, 16));
    P.drawEllipse(QRectF(62, 58, 24, 16));
}

void DrawBall(QPainter& P)
{
    P.drawEllipse(QPointF(50, 50), 42, 42);
    QPolygonF Pentagon;
    // Pentagon corners at radius 14, 72 degrees apart, starting straight up at -90 degrees.
    for (int I = 0; I < 5; ++I) {
        const qreal Angle = qDegreesToRadians(-90.0 + I * 72.0);
        Pentagon << QPointF(50 + 14 * qCos(Angle), 50 + 14 * qSin(Angle));
    }
    P.save();
    P.setBrush(P.pen().color());
    P.drawPolygon(Pentagon);
    P.restore();
    // Each seam runs out to 2.9 times the corner's distance from the centre, about 40.6 pixels,
    // which stays just inside the ball's radius of 42.
    for (const QPointF& Corner : Pentagon)
        P.drawLine(Corner, QPointF(50, 50) + (Corner - QPointF(50, 50)) * 2.9);
}

void DrawStar(QPainter& P)
{
    QPolygonF Star;
    // Ten points, 36 degrees apart, alternating between an outer radius of 46 and an inner radius
    // of 19. This gives a five-pointed star with one point up, centred at (50,52).
    for (int I = 0; I < 10; ++I) {
        const qreal Angle = qDegreesToRadians(-90.0 + I * 36.0);
        const qreal Radius = I % 2 == 0 ? 46 : 19;
        Star << QPointF(50 + Radius * qCos(Angle), 52 + Radius * qSin(Angle));
    }
    P.drawPolygon(Star);
}

void DrawMountain(QPainter& P)
{
    P.drawPolygon(Polygon({ { 0, 92 }, { 36, 22 }, { 60, 62 }, { 72, 44 }, { 100, 92 } }));
    P.save();
    P.setBrush(Qt::white);
    // A white cap is drawn over the peak at (36,22), on top of the filled mountain.
    P.drawPolygon(Polygon({ { 26, 42 }, { 36, 22 }, { 46, 40 }, { 40, 36 }, { 33, 44 } }));
    P.restore();
    P.drawEllipse(QPointF(84, 16), 9, 9);
}

void DrawBridge(QPainter& P)
{
    QPainterPath Bridge;
    Bridge.moveTo(0, 40);
    Bridge.lineTo(100, 40);
    Bridge.lineTo(100, 90);
    // The outline runs from right to left along the bottom, so the arches are added from I = 2
    // down to 0, at x 70, 38 and 6. Each arc starts at its right foot and sweeps 180 degrees over
    // the top to its left foot.
    for (int I = 2; I >= 0; --I) {
        const qreal Left = 6 + I * 32;
        Bridge.lineTo(Left + 26, 90);
        Bridge.arcTo(QRectF(Left, 52, 26, 70), 0, 180);
        Bridge.lineTo(Left, 90);
    }
    Bridge.lineTo(0, 90);
    Bridge.closeSubpath();
    P.drawPath(Bridge);
    // The deck rail sits on top of the bridge body, along its upper edge.
    P.drawRect(QRectF(0, 32, 100, 8));
}

void DrawFlower(QPainter& P)
{
    P.drawLine(QPointF(50, 50), QPointF(50, 98));
    P.drawEllipse(QRectF(50, 70, 22, 10));
    // Six petals are rotated about the flower centre (50,40) in steps of 60 degrees. Each lies
    // between 6 and 38 pixels above the centre. The disc drawn afterwards covers the petal roots.
    for (int I = 0; I < 6; ++I) {
        P.save();
        P.translate(50, 40);
        P.rotate(I * 60);
        P.drawEllipse(QRectF(-9, -38, 18, 32));
        P.restore();
    }
    P.drawEllipse(QPointF(50, 40), 10, 10);
}

void DrawWheel(QPainter& P)
{
    P.save();
    P.setBrush(Qt::NoBrush);
    QPen Thick = P.pen();
    // The rim alone gets three times the pen width. restore gives the spokes and the hub the
    // normal pen again.
    Thick.setWidthF(Thick.widthF() * 3);
    P.setPen(Thick);
    P.drawEllipse(QPointF(50, 50), 42, 42);
    P.restore();
    for (int I = 0; I < 8; ++I) {
        const qreal Angle = qDegreesToRadians(I * 45.0);
        P.drawLine(QPointF(50, 50), QPointF(50 + 42 * qCos(Angle), 50 + 42 * qSin(Angle)));
    }
    P.drawEllipse(QPointF(50, 50), 8, 8);
}

void DrawHorse(QPainter& P)
{
    // The legs are drawn first, so the body covers their tops.
    for (qreal X : { 26.0, 34.0, 62.0, 70.0 })
        P.drawRect(QRectF(X, 56, 6, 36));
    P.drawPolygon(Polygon({ { 22, 50 }, { 6, 70 }, { 12, 72 }, { 24, 58 } }));
    P.drawEllipse(QRectF(18, 38, 60, 28));
    P.drawPolygon(Polygon({ { 66, 44 }, { 76, 14 }, { 86, 16 }, { 78, 50 } }));
    P.drawPolygon(Polygon({ { 74, 12 }, { 96, 24 }, { 92, 32 }, { 76, 26 } }));
}

void DrawAnimal(QPainter& P)
{
    // A round face, with the nose drawn inside it.
    P.drawEllipse(QRectF(18, 30, 64, 64));
    P.drawEllipse(QPointF(50, 70), 10, 8);
    for (qreal X : { 38.0, 62.0 }) {
        P.drawEllipse(QPointF(X, 50), 8, 10);
        P.save();
        P.setBrush(P.pen().color());
        // Filled pupils sit slightly below the middle of each eye. The paws go last, at the lower
        // left and right of the face.
        P.drawEllipse(QPointF(X, 52), 3, 4);
        P.restore();
    }
    P.drawEllipse(QPointF(16, 80), 9, 7);
    P.drawEllipse(QPointF(84, 80), 9, 7);
}

void DrawLetter(QPainter& P)
{
    P.drawRect(QRectF(4, 22, 92, 60));
    // The flap is an open polyline, so it is not filled over the envelope.
    P.drawPolyline(Polygon({ { 4, 22 }, { 50, 58 }, { 96, 22 } }));
    // A small stamp in the top right corner of the envelope.
    P.drawRect(QRectF(74, 28, 16, 18));
}

void DrawClock(QPainter& P)
{
    P.drawEllipse(QPointF(50, 50), 44, 44);
    // Twelve ticks, 30 degrees apart, run between radius 36 and 42.
    for (int I = 0; I < 12; ++I) {
        const qreal Angle = qDegreesToRadians(I * 30.0);
        P.drawLine(QPointF(50 + 36 * qCos(Angle), 50 + 36 * qSin(Angle)),
            QPointF(50 + 42 * qCos(Angle), 50 + 42 * qSin(Angle)));
    }
    P.drawLine(QPointF(50, 50), QPointF(50, 18));
    P.drawLine(QPointF(50, 50), QPointF(72, 60));
}

// The map is built on first use. std::map keeps its keys sorted, so StampMotifs lists the names
// alphabetically.
const std::map<QString, TMotifPainter>& Motifs()
{
    static const std::map<QString, TMotifPainter> Painters {
        { QStringLiteral("animal"), DrawAnimal },
        { QStringLiteral("ball"), DrawBall },
        { QStringLiteral("bird"), DrawBird },
        { QStringLiteral("bridge"), DrawBridge },
        { QStringLiteral("building"), DrawBuilding },
        { QStringLiteral("castle"), DrawCastle },
        { QStringLiteral("church"), DrawChurch },
        { QStringLiteral("clock"), DrawClock },
        { QStringLiteral("crown"), DrawCrown },
        { QStringLiteral("flower"), DrawFlower },
        { QStringLiteral("horse"), DrawHorse },
        { QStringLiteral("letter"), DrawLetter },
        { QStringLiteral("mountain"), DrawMountain },
        { QStringLiteral("note"), DrawNote },
        { QStringLiteral("plane"), DrawPlane },
        { QStringLiteral("portrait"), DrawPortrait },
        { QStringLiteral("ship"), DrawShip },
        { QStringLiteral("star"), DrawStar },
        { QStringLiteral("tower"), DrawTower },
        { QStringLiteral("train"), DrawTrain },
        { QStringLiteral("wheel"), DrawWheel },
    };
    return Painters;
}

// A hue that stays the same for a record from build to build (qHash may be seeded).
int RecordHue(const TSampleRecord& ARecord)
{
    // XOR each UTF-8 byte into the hash, then multiply, with 32-bit wrap-around. The remainder mod
    // 360 gives a hue from 0 to 359 for QColor::fromHsv.
    quint32 Hash = 2166136261u;
    for (char Byte : (ARecord.UniqueNumber + ARecord.Name).toUtf8()) {
        Hash ^= static_cast<unsigned char>(Byte);
        Hash *= 16777619u;
    }
    return static_cast<int>(Hash % 360);
}

QFont PictureFont(int APixelSize, bool ABold)
{
    // A fixed family, pixel size and full hinting, so the text looks the same from build to build.
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPixelSize(APixelSize);
    Font.setBold(ABold);
    Font.setHintingPreference(QFont::PreferFullHinting);
    return Font;
}

void DrawShadowedText(QPainter& P, const QRectF& ARect, int AFlags, const QString& AText)
{
    // A translucent black copy is drawn one pixel down and right, then the white text over it. The
    // painter's pen is left white afterwards.
    P.setPen(QColor(0, 0, 0, 140));
    P.drawText(ARect.translated(1, 1), AFlags, AText);
    P.setPen(Qt::white);
    P.drawText(ARect, AFlags, AText);
}

QImage DrawImage(const TSampleSource& ASample)
{
    const TSampleRecord& Record = ASample.Record;
    const QColor Backdrop(150, 152, 158);
    const QColor Paper(252, 250, 243);
    // The same record always gets the same hue. Dark divides the value by 2.6 and is used for
    // outlines and the country text.
    const QColor Colour = QColor::fromHsv(RecordHue(Record), 140, 185);
    const QColor Dark = Colour.darker(260);

    QImage Image(CWidth, CHeight, QImage::Format_RGB32);
    // The holes are later drawn in this backdrop colour, so they look punched through the paper.
    Image.fill(Backdrop);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);

    // Paper with the perforation holes punched along every edge.
    P.setPen(Qt::NoPen);
    P.setBrush(Paper);
    P.drawRect(QRectF(0, 0, CWidth, CHeight));
    P.setBrush(Backdrop);
    constexpr qreal HoleRadius = 4.5;
    // Hole centres sit on the edges, so half of each hole lies outside the image. 15 holes run
    // along the top and bottom, about 14.3 pixels apart, and 18 along each side, about 14.1 apart.
    for (int I = 0; I <= 14; ++I) {
        const qreal X = I * CWidth / 14.0;
        P.drawEllipse(QPointF(X, 0), HoleRadius, HoleRadius);
        P.drawEllipse(QPointF(X, CHeight), HoleRadius, HoleRadius);
    }
    for (int I = 0; I <= 17; ++I) {
        const qreal Y = I * CHeight / 17.0;
        P.drawEllipse(QPointF(0, Y), HoleRadius, HoleRadius);
        P.drawEllipse(QPointF(CWidth, Y), HoleRadius, HoleRadius);
    }

    // With a margin of 14, the field is 172 by 212 pixels, from (14,14) to (186,226). The gradient
    // runs from lighter at the top left to darker at the bottom right.
    const QRectF Inner(CPaperMargin, CPaperMargin, CWidth - 2 * CPaperMargin, CHeight - 2 * CPaperMargin);
    QLinearGradient Gradient(Inner.topLeft(), Inner.bottomRight());
    Gradient.setColorAt(0, Colour.lighter(125));
    Gradient.setColorAt(1, Colour.darker(125));
    P.setBrush(Gradient);
    P.drawRect(Inner);

    // Country band at the foot, in the paper colour.
    const QRectF Band(Inner.left(), Inner.bottom() - 28, Inner.width(), 28);
    // The band covers the bottom 28 pixels of the field, from y 198 to 226.
    P.setBrush(Paper);
    P.drawRect(Band);
    P.setPen(Dark);
    P.setFont(PictureFont(13, true));
    // The country name is cut with an ellipsis to fit 164 pixels, 4 pixels clear of each band
    // edge.
    const QString Country = QFontMetrics(P.font()).elidedText(
        ASample.CountryName.toUpper(), Qt::ElideRight, static_cast<int>(Band.width()) - 8);
    P.drawText(Band, Qt::AlignCenter, Country);

    // The motif, scaled from its 100 x 100 box.
    P.save();
    // At scale 1.1 the 100 by 100 box becomes 110 pixels, from x 45 to 155, centred on the field.
    // Its top is at y 60, so the church cross at -8 lands near y 51 and the box bottom near 170.
    P.translate(Inner.center().x() - 55, Inner.top() + 46);
    P.scale(1.1, 1.1);
    QPen Outline(Dark, 2.2);
    Outline.setJoinStyle(Qt::RoundJoin);
    P.setPen(Outline);
    P.setBrush(Paper);
    // at throws std::out_of_range for an unknown name. Samples from ReadSamples have already
    // passed the motif check.
    Motifs().at(ASample.Motif)(P);
    P.restore();

    P.setFont(PictureFont(20, true));
    // The denomination is drawn bold at 20 pixels in the top left, the year at 11 pixels in the
    // top right.
    DrawShadowedText(P, Inner.adjusted(7, 5, -7, 0), Qt::AlignLeft | Qt::AlignTop, Record.Denomination);
    P.setFont(PictureFont(11, false));
    DrawShadowedText(P, Inner.adjusted(7, 9, -7, 0), Qt::AlignRight | Qt::AlignTop, Record.IssuedYear);
    // The name line runs from y 178 to 196, just above the band. It uses the 11-pixel font still
    // set for the year.
    const QRectF NameLine(Inner.left() + 6, Band.top() - 20, Inner.width() - 12, 18);
    const QString Name = QFontMetrics(P.font()).elidedText(Record.Name, Qt::ElideRight, int(NameLine.width()));
    DrawShadowedText(P, NameLine, Qt::AlignCenter, Name);
    // Painting is finished before the image is returned.
    P.end();
    return Image;
}

} // namespace

QStringList StampMotifs()
{
    QStringList Names;
    // The names come in the map's sorted order. These are the only names DrawImage can draw.
    for (const auto& Entry : Motifs())
        Names.append(Entry.first);
    return Names;
}

QByteArray DrawStampPicture(const TSampleSource& ASample)
{
    const QImage Image = DrawImage(ASample);
    // The quality falls from 85 to 20 in steps of 5, at most 14 tries. The first result under the
    // limit is returned.
    for (int Quality = 85; Quality >= 20; Quality -= 5) {
        QByteArray Bytes;
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        // save fails when no JPEG writer is available, and retrying at a lower quality would not
        // help.
        if (!Image.save(&Buffer, "JPG", Quality))
            throw ESourceError(QStringLiteral("cannot write JPEG pictures (is the Qt JPEG plugin installed?)"));
        if (Bytes.size() < CMaxPictureBytes)
            return Bytes;
    }
    throw ESourceError(
        QStringLiteral("the picture of \"%1\" does not fit %2 bytes").arg(ASample.Record.Name).arg(CMaxPictureBytes));
}
