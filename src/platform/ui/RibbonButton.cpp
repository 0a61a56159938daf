/*
 * Draws and sizes the buttons of a ribbon group and the application button of the tab row. For a
 * large button, sizeHint and paintEvent both pass the caption through LargeButtonCaption, so the
 * width that is measured matches the text that is drawn. A button bound to an action takes its
 * tool tip from the action, with the shortcut added, and refreshes it whenever the action changes.
 * The application button gets its colours from a colour scheme and its shape from the ribbon
 * style; either setter repaints it.
 */
#include "platform/ui/RibbonButton.h"

#include <QAction>
#include <QPainter>
#include <QRadialGradient>
#include <QStyleOptionToolButton>
#include <QStylePainter>

TRibbonButton::TRibbonButton(TRibbonButtonSize ASize, QWidget* AParent)
    : QToolButton(AParent)
    , FSize(ASize)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // Large buttons stretch to the full height of the group, while small ones stay at a fixed
    // height so that three of them stack in a column.
    if (FSize == TRibbonButtonSize::rbsLarge) {
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setIconSize(QSize(32, 32));
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        // On a small screen the row may still squeeze a button below its caption.
        setMinimumWidth(44);
    } else {
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setIconSize(QSize(16, 16));
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        setMinimumHeight(22);
    }
}

void TRibbonButton::BindAction(QAction* AAction)
{
    // QToolButton already follows caption, icon, enabled and checked state of its
    // default action; the shortcut is only worth showing in the tool tip.
    setDefaultAction(AAction);
    // The action's changed signal also fires on a new shortcut or tool tip, so the text is rebuilt
    // after the action has been bound as well.
    connect(AAction, &QAction::changed, this, &TRibbonButton::UpdateToolTip);
    UpdateToolTip();
}

void TRibbonButton::UpdateToolTip()
{
    QAction* LAction = defaultAction();
    if (!LAction)
        return;
    QString LTip = LAction->toolTip();
    // For example, tool tip "Save" with shortcut Ctrl+S gives "Save (Ctrl+S)", written in the
    // platform's own notation.
    if (!LAction->shortcut().isEmpty())
        LTip += QStringLiteral(" (%1)").arg(LAction->shortcut().toString(QKeySequence::NativeText));
    setToolTip(LTip);
}

QString LargeButtonCaption(const QString& ACaption, const QFontMetrics& AMetrics)
{
    // simplified() trims the caption and turns runs of whitespace into single blanks, so every
    // position found below is a real break between two words.
    const QString LCaption = ACaption.simplified();
    QString LBest = LCaption;
    int LBestWidth = AMetrics.size(Qt::TextShowMnemonic, LCaption).width();
    // Tries each blank in turn. "Sort A to Z" yields "Sort\nA to Z", "Sort A\nto Z" and "Sort A
    // to\nZ", and the narrowest result is kept. On a tie the earlier break wins, because only a
    // strictly smaller width replaces the best so far. A caption with no blank stays unchanged.
    for (int LPos = LCaption.indexOf(QLatin1Char(' ')); LPos > 0; LPos = LCaption.indexOf(QLatin1Char(' '), LPos + 1)) {
        const QString LCandidate = LCaption.left(LPos) + QLatin1Char('\n') + LCaption.mid(LPos + 1);
        const int LWidth = AMetrics.size(Qt::TextShowMnemonic, LCandidate).width();
        if (LWidth < LBestWidth) {
            LBest = LCandidate;
            LBestWidth = LWidth;
        }
    }
    return LBest;
}

QSize TRibbonButton::sizeHint() const
{
    if (FSize != TRibbonButtonSize::rbsLarge)
        return QToolButton::sizeHint();
    // The size of QToolButton for a caption under the icon, measured on the caption as
    // it is drawn.
    QStyleOptionToolButton LOption;
    initStyleOption(&LOption);
    const QFontMetrics LMetrics = fontMetrics();
    QSize LText = LMetrics.size(Qt::TextShowMnemonic, LargeButtonCaption(LOption.text, LMetrics));
    // One blank of padding on each side keeps the caption off the button's edges.
    LText.rwidth() += LMetrics.horizontalAdvance(QLatin1Char(' ')) * 2;
    int LWidth = qMax(LOption.iconSize.width(), LText.width());
    // Height is the icon, a 4-pixel gap and the caption, which may be one or two lines.
    const int LHeight = LOption.iconSize.height() + 4 + LText.height();
    // A split button needs extra width for its menu arrow. An instant drop-down does not reserve
    // that width here.
    if (popupMode() == QToolButton::MenuButtonPopup)
        LWidth += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &LOption, this);
    // The style then adds its own frame and margins around the contents size.
    return style()->sizeFromContents(QStyle::CT_ToolButton, &LOption, QSize(LWidth, LHeight), this);
}

void TRibbonButton::paintEvent(QPaintEvent* AEvent)
{
    if (FSize != TRibbonButtonSize::rbsLarge) {
        QToolButton::paintEvent(AEvent);
        return;
    }
    QStylePainter LPainter(this);
    QStyleOptionToolButton LOption;
    initStyleOption(&LOption);
    LOption.text = LargeButtonCaption(LOption.text, fontMetrics());
    LPainter.drawComplexControl(QStyle::CC_ToolButton, LOption);
}

QString ButtonNameForAction(const QAction* AAction)
{
    const QString LName = AAction ? AAction->objectName() : QString();
    if (LName.startsWith(QLatin1String("acn")))
        return QStringLiteral("btn") + LName.mid(3);
    return QStringLiteral("btn") + LName;
}

TRibbonApplicationButton::TRibbonApplicationButton(QWidget* AParent)
    : QAbstractButton(AParent)
{
    setObjectName(QStringLiteral("RibbonApplicationButton"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Sets colours at construction so the button can be painted before the ribbon passes a scheme
    // of its own.
    SetColorScheme(ColorSchemeByName(QString()));
}

void TRibbonApplicationButton::SetRibbonStyle(TRibbonStyle AStyle)
{
    FStyle = AStyle;
    // The two styles give different size hints, so the layout must ask again.
    updateGeometry();
    update();
}

void TRibbonApplicationButton::SetColorScheme(const TColorScheme& AScheme)
{
    FColor = AScheme.ApplicationButton;
    FTextColor = AScheme.ApplicationButtonText;
    FBorder = AScheme.GroupBorder;
    update();
}

QSize TRibbonApplicationButton::sizeHint() const
{
    // The 2007 orb has a fixed size whatever its caption.
    if (FStyle == TRibbonStyle::rs2007)
        return QSize(46, 46);
    // In the 2010 look the tab grows with its caption but is never narrower than 48 pixels.
    const int LWidth = fontMetrics().horizontalAdvance(text()) + 28;
    return QSize(qMax(LWidth, 48), fontMetrics().height() + 10);
}

void TRibbonApplicationButton::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    P.setRenderHint(QPainter::Antialiasing);
    // Pressed darkens the base colour and hover lightens it. Pressed takes precedence when both
    // apply.
    const QColor LBase = isDown() ? FColor.darker(120) : (underMouse() ? FColor.lighter(115) : FColor);
    if (FStyle == TRibbonStyle::rs2007) {
        const QRectF LOrb = QRectF(rect()).adjusted(2, 2, -2, -2);
        // The gradient's centre sits a fifth of the orb's height above its middle, so the
        // highlight falls toward the top.
        QRadialGradient LGlow(LOrb.center() - QPointF(0, LOrb.height() / 5), LOrb.width() / 1.6);
        LGlow.setColorAt(0, LBase.lighter(170));
        LGlow.setColorAt(1, LBase);
        P.setPen(QPen(FBorder.darker(130), 1.2));
        P.setBrush(LGlow);
        P.drawEllipse(LOrb);
        // The orb carries only the first letter; the full caption is in the tool tip.
        QFont LFont = font();
        LFont.setBold(true);
        LFont.setPointSizeF(LFont.pointSizeF() * 1.3);
        P.setFont(LFont);
        P.setPen(FTextColor);
        P.drawText(LOrb, Qt::AlignCenter, text().left(1));
    } else {
        // The 2010 tab starts 2 pixels lower than the widget.
        const QRectF LTab = QRectF(rect()).adjusted(0, 2, 0, 0);
        P.setPen(Qt::NoPen);
        P.setBrush(LBase);
        P.drawRoundedRect(LTab, 2, 2);
        QFont LFont = font();
        LFont.setBold(true);
        P.setFont(LFont);
        P.setPen(FTextColor);
        P.drawText(LTab, Qt::AlignCenter, text());
    }
}
