/*
 * Shows the first-run welcome dialog: a bold heading, a tip, a picture and a Close button that
 * accepts. NavigationSketch paints the picture into a fixed-size pixmap at construction, so the
 * dialog needs no image resource. The constructor only creates the widgets and lays them out top
 * to bottom, with the last text and the Close button sharing the bottom row.
 */
#include "shell/FormVeloraDlgFirstStart.h"

#include "framework/TesResourceString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A sketch of the main window with its three navigation buttons marked, drawn here so the
// program needs no picture file for it.
QPixmap NavigationSketch()
{
    // All coordinates below lie inside this 360 by 200 pixmap; with a one-pixel pen a rect of
    // width 359 ends on pixel 359, so the outlines meet the right and bottom edges exactly (34 +
    // 165 = 199).
    QPixmap LPixmap(360, 200);
    LPixmap.fill(QColor(0xF3, 0xF6, 0xFA));
    QPainter LPainter(&LPixmap);
    LPainter.setRenderHint(QPainter::Antialiasing);
    LPainter.setPen(QColor(0x8C, 0xA0, 0xB8));
    LPainter.setBrush(QColor(0xDD, 0xE7, 0xF3));
    LPainter.drawRect(0, 0, 359, 34); // ribbon
    LPainter.setBrush(QColor(0xE8, 0xEE, 0xF6));
    LPainter.drawRect(0, 34, 100, 165); // navigation pane
    LPainter.setBrush(Qt::white);
    LPainter.drawRect(100, 34, 259, 165); // window area
    const char* const LGroups[] = { "Home", "Collection", "Statistics" };
    // The three buttons are stacked 25 pixels apart from y = 120: their tops are at 120, 145 and
    // 170, each 21 high, so the last ends at 191, inside the navigation pane that ends at 199.
    for (int LIndex = 0; LIndex < 3; ++LIndex) {
        const QRect LButton(6, 120 + LIndex * 25, 88, 21);
        LPainter.setPen(QColor(0x8C, 0xA0, 0xB8));
        LPainter.setBrush(QColor(0xFF, 0xF4, 0xC8));
        LPainter.drawRect(LButton);
        LPainter.setPen(Qt::black);
        LPainter.drawText(LButton, Qt::AlignCenter, QLatin1String(LGroups[LIndex]));
    }
    LPainter.setPen(QPen(QColor(0xD0, 0x30, 0x30), 3));
    LPainter.setBrush(Qt::NoBrush);
    // The three-pixel outline from (2, 116) to (98, 196) encloses all three buttons, which span x
    // 6 to 94 and y 120 to 191, leaving a few pixels on each side; this is the mark the tip text
    // refers to.
    LPainter.drawRoundedRect(QRect(2, 116, 96, 80), 6, 6);
    return LPixmap;
}

} // namespace

TfrmVeloraDlgFirstStart::TfrmVeloraDlgFirstStart(QWidget* AOwner)
    : QDialog(AOwner)
{
    using namespace TesResourceString;
    setObjectName(QStringLiteral("frmVeloraDlgFirstStart"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The title joins the fixed greeting, the product name and the product group with single
    // spaces.
    setWindowTitle(QStringLiteral("Welcome to") + QLatin1Char(' ') + ProductName() + QLatin1Char(' ') + ProductGroup());

    labCaption = new QLabel(QStringLiteral("Velora 2014 starting tips"), this);
    labCaption->setObjectName(QStringLiteral("labCaption"));
    QFont LFont = labCaption->font();
    LFont.setBold(true);
    LFont.setPointSizeF(LFont.pointSizeF() * 1.4);
    labCaption->setFont(LFont);
    labTip = new QLabel(QStringLiteral("Velora has three main windows: Home, Collection and Statistic.")
            + QLatin1Char('\n')
            + QStringLiteral("To navigate through them use the buttons as marked in the picture below."),
        this);
    labTip->setObjectName(QStringLiteral("labTip"));
    labTip->setWordWrap(true);
    cxImage5 = new QLabel(this);
    cxImage5->setObjectName(QStringLiteral("cxImage5"));
    // The pixmap is made once here; the layout gives this label the extra height, and the
    // alignment keeps the picture centred in it.
    cxImage5->setPixmap(NavigationSketch());
    cxImage5->setAlignment(Qt::AlignCenter);
    labTipA = new QLabel(QStringLiteral("Your stamps, your story: all of your collection in one place."), this);
    labTipA->setObjectName(QStringLiteral("labTipA"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* LButtons = new QHBoxLayout;
    // The text takes the row's spare width so the Close button stays at the right edge.
    LButtons->addWidget(labTipA, 1);
    LButtons->addWidget(btnClose);
    auto* LLayout = new QVBoxLayout(this);
    LLayout->addWidget(labCaption);
    LLayout->addWidget(labTip);
    LLayout->addWidget(cxImage5, 1);
    LLayout->addLayout(LButtons);
    setMinimumWidth(480);
}
