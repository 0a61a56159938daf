/*
 * Draws the start-up splash in code and shows it centred before the main window is built. The
 * constructor fixes the window size that the painted coordinates assume. ShowAndPaint centres the
 * window, shows it, forces an immediate paint and then handles pending events, so the picture is
 * on screen before the start-up work continues on the same thread. paintEvent paints a gradient, a
 * stamp whose perforation is background-coloured circles along its edges, and the product name and
 * group as text to its right.
 */
#include "shell/FormVeloraSplash.h"

#include "framework/TesResourceString.h"
#include "framework/TesUserInput.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TfrmVeloraDlgStartApplication::TfrmVeloraDlgStartApplication(QWidget* AParent)
    : QWidget(AParent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmVeloraDlgStartApplication"));
    // paintEvent draws at absolute coordinates, so the size must stay fixed for the picture to
    // fit.
    setFixedSize(488, 313);
}

void TfrmVeloraDlgStartApplication::ShowAndPaint()
{
    // Without a screen the window keeps its default position. For a 1920x1080 available area the
    // centre is (960,540) and rect().center() is (243,156), so the top-left lands at (717,384).
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // repaint paints synchronously rather than queueing like update(), so the picture exists
    // before long work blocks the thread.
    repaint();
    ProcessEventsWithoutUserInput(this);
}

void TfrmVeloraDlgStartApplication::paintEvent(QPaintEvent*)
{
    // Drawn rather than loaded: the picture needs no file beside the program.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    background.setColorAt(1, QColor(0x0b, 0x22, 0x3a));
    painter.fillRect(rect(), background);

    // A stamp with its perforated edge.
    const QRectF stamp(44, 70, 130, 160);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf4, 0xf1, 0xe8));
    painter.drawRect(stamp);
    // The holes use the same gradient as the backdrop, so each one matches what lies behind it.
    // They have radius 4 and are spaced every 13 px on the edge lines, so half of each circle
    // falls outside the stamp. The top row runs x = 44, 57, … 174.
    painter.setBrush(background);
    for (qreal x = stamp.left(); x <= stamp.right(); x += 13) {
        painter.drawEllipse(QPointF(x, stamp.top()), 4, 4);
        painter.drawEllipse(QPointF(x, stamp.bottom()), 4, 4);
    }
    for (qreal y = stamp.top(); y <= stamp.bottom(); y += 13) {
        painter.drawEllipse(QPointF(stamp.left(), y), 4, 4);
        painter.drawEllipse(QPointF(stamp.right(), y), 4, 4);
    }
    painter.setBrush(QColor(0xc0, 0x39, 0x2b));
    // The inner field is inset 16 px on each side: 98 x 128 at (60,86).
    painter.drawRect(stamp.adjusted(16, 16, -16, -16));

    painter.setPen(Qt::white);
    QFont title = font();
    title.setPixelSize(42);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRectF(200, 90, 270, 60), Qt::AlignLeft | Qt::AlignVCenter, TesResourceString::ProductName());
    QFont subtitle = font();
    subtitle.setPixelSize(22);
    painter.setFont(subtitle);
    painter.drawText(QRectF(200, 150, 270, 40), Qt::AlignLeft | Qt::AlignVCenter, TesResourceString::ProductGroup());
}
