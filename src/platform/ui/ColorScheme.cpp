/*
 * Keeps six fixed colour schemes and turns a scheme name into colours for a window, for the whole
 * application or for a small preview picture. The table is built once, on the first call to
 * Schemes, and each public function looks the name up through ColorSchemeByName, so an unknown
 * name gets the same fallback everywhere. ApplyColorScheme colours one widget tree: its palette,
 * the scheme name handed to the ribbon, backstage and navigation widgets, and a style sheet on its
 * status bars. ApplyColorSchemeToApplication sets only the application palette.
 * PaintColorSchemePreview draws a miniature window whose sizes are fractions of the pixmap's width
 * and height.
 */
#include "platform/ui/ColorScheme.h"

#include "platform/ui/Backstage.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/Ribbon.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QRadialGradient>
#include <QStatusBar>
#include <QStyle>
#include <QWidget>

#include <array>

namespace {

// An unparsable string gives an invalid QColor rather than a failure.
QColor C(const char* AHex)
{
    return QColor(QLatin1String(AHex));
}

// Frame, ribbon, tab text, active tab, active tab text, group caption, caption text, group border,
// hover, pressed, navigation pane, navigation active, status bar, status text, text,
// application button, its text, client background, black.
TColorScheme Make(const char* AName, const char* AFrame, const char* ARibbon, const char* ATabText,
    const char* ATabActive, const char* ATabActiveText, const char* AGroupCaption, const char* AGroupCaptionText,
    const char* AGroupBorder, const char* AHover, const char* APressed, const char* ANav, const char* ANavActive,
    const char* AStatus, const char* AStatusText, const char* AText, const char* AApp, const char* AAppText,
    const char* AClient, bool ABlack)
{
    // The values fill TColorScheme by aggregate initialisation, so the parameters must stay in the
    // order of the struct's fields; a field added to the struct needs a parameter at the same
    // place here.
    return TColorScheme { QString::fromLatin1(AName), C(AFrame), C(ARibbon), C(ATabText), C(ATabActive),
        C(ATabActiveText), C(AGroupCaption), C(AGroupCaptionText), C(AGroupBorder), C(AHover), C(APressed), C(ANav),
        C(ANavActive), C(AStatus), C(AStatusText), C(AText), C(AApp), C(AAppText), C(AClient), ABlack };
}

// A function-local static is built on the first call. The references that ColorSchemeByName hands
// out stay valid for the rest of the program. The array's order is the order ColorSchemeNames
// reports. A seventh Make call does not compile until the size 6 is raised.
const std::array<TColorScheme, 6>& Schemes()
{
    // clang-format off
    static const std::array<TColorScheme, 6> FSchemes = {
        Make("Office2007Blue",   "#bfdbff", "#d5e4f7", "#15428b", "#e3edfb", "#15428b", "#c2d9f1", "#3e6aaa", "#8db2e3",
             "#ffe7a2", "#ffbc6c", "#d6e8ff", "#ffd47c", "#b6d0f0", "#15428b", "#15428b", "#2a64ba", "#ffffff", "#e3efff", false),
        Make("Office2007Silver", "#d0d4dd", "#e8ebf0", "#4c535c", "#f4f5f7", "#4c535c", "#d5d9df", "#4c535c", "#a7abb0",
             "#ffe7a2", "#ffbc6c", "#e5e8ed", "#ffd47c", "#d2d6dc", "#3c3c3c", "#333333", "#6f7c8c", "#ffffff", "#f0f1f3", false),
        Make("Office2007Black",  "#454545", "#d7d9dc", "#ffffff", "#e8e9ea", "#1e1e1e", "#b8babd", "#333333", "#8e9093",
             "#ffe7a2", "#ffbc6c", "#d0d2d5", "#ffd47c", "#3b3b3b", "#ffffff", "#1e1e1e", "#3a3a3a", "#ffffff", "#d9dadc", true),
        Make("Office2010Blue",   "#cfddee", "#dbe6f4", "#1e395b", "#f1f5fb", "#1e395b", "#dbe6f4", "#3e6aaa", "#a5bfde",
             "#fde8a7", "#fbd26b", "#e4ecf7", "#fdd57a", "#cfddee", "#1e395b", "#1e395b", "#2d5f9e", "#ffffff", "#f5f8fc", false),
        Make("Office2010Silver", "#e9ecf0", "#f8f9fa", "#3b3b3b", "#ffffff", "#3b3b3b", "#f1f2f4", "#5c5c5c", "#c5c9cf",
             "#fde8a7", "#fbd26b", "#eef0f3", "#fdd57a", "#e9ecf0", "#3b3b3b", "#3b3b3b", "#3e6db5", "#ffffff", "#ffffff", false),
        Make("Office2010Black",  "#3a3a3a", "#bebebe", "#ffffff", "#d4d4d4", "#000000", "#afafaf", "#262626", "#7a7a7a",
             "#fde8a7", "#fbd26b", "#bfbfbf", "#fdd57a", "#3a3a3a", "#ffffff", "#1a1a1a", "#505050", "#ffffff", "#d6d6d6", true),
    };
    // clang-format on
    return FSchemes;
}

// The scheme's text in the active and inactive groups. QPalette::setColor without a group
// would give disabled controls the same text, so a disabled button would look like one
// that works: the disabled text lies halfway between the text and the background.
void SetSchemeText(QPalette& APalette, QPalette::ColorRole ARole, const TColorScheme& AScheme)
{
    const QColor& LText = AScheme.Text;
    const QColor& LBack = AScheme.ClientBackground;
    // Each channel is the integer mean of text and background. For text (21, 66, 139) on a
    // background of (227, 239, 255) this gives (124, 152, 197).
    const QColor LDisabled(
        (LText.red() + LBack.red()) / 2, (LText.green() + LBack.green()) / 2, (LText.blue() + LBack.blue()) / 2);
    APalette.setColor(QPalette::Active, ARole, LText);
    APalette.setColor(QPalette::Inactive, ARole, LText);
    APalette.setColor(QPalette::Disabled, ARole, LDisabled);
}

} // namespace

QStringList ColorSchemeNames()
{
    QStringList LNames;
    // The names come out in table order.
    for (const TColorScheme& LScheme : Schemes())
        LNames << LScheme.Name;
    return LNames;
}

const TColorScheme& ColorSchemeByName(const QString& AName)
{
    // The first scheme whose name matches wins; blanks around AName are trimmed before each
    // comparison.
    const auto& LSchemes = Schemes();
    // Case is forgiven: the name may come from a settings file edited by hand.
    for (const TColorScheme& LScheme : LSchemes)
        if (LScheme.Name.compare(AName.trimmed(), Qt::CaseInsensitive) == 0)
            return LScheme;
    // If nothing matches, the default name is used.
    for (const TColorScheme& LScheme : LSchemes)
        if (LScheme.Name == QLatin1String(DefaultColorSchemeName))
            return LScheme;
    // This is reached only if the default name is missing from the table, so an edit to the table
    // still returns some scheme.
    return LSchemes.front();
}

bool IsBlackScheme(const QString& AName)
{
    // An unknown name yields the default scheme's flag, which is false.
    return ColorSchemeByName(AName).Black;
}

QString ApplyColorScheme(QWidget* AWidget, const QString& AName)
{
    const TColorScheme& LScheme = ColorSchemeByName(AName);
    // With no widget, the name is only resolved, so a caller can normalise a stored name without
    // colouring anything.
    if (!AWidget)
        return LScheme.Name;

    // The widget's own palette is the starting point, so roles this function does not set keep
    // their values.
    QPalette LPalette = AWidget->palette();
    LPalette.setColor(QPalette::Window, LScheme.ClientBackground);
    SetSchemeText(LPalette, QPalette::WindowText, LScheme);
    SetSchemeText(LPalette, QPalette::ButtonText, LScheme);
    AWidget->setPalette(LPalette);
    // Records the resolved name on the widget, not the name the caller passed.
    AWidget->setProperty("colorScheme", LScheme.Name);

    // The widgets of our own draw most of their look from the scheme; the window itself
    // may be one of them, so it is checked as well as its children.
    auto LApply = [&](auto* AOwnWidget) {
        // qobject_cast gives null for a widget of another type, which the generic lambda skips.
        if (AOwnWidget)
            AOwnWidget->SetColorScheme(LScheme.Name);
    };
    LApply(qobject_cast<TRibbon*>(AWidget));
    LApply(qobject_cast<TBackstageView*>(AWidget));
    LApply(qobject_cast<TNavigationPane*>(AWidget));
    // findChildren searches recursively, so nested widgets of these types are reached too.
    for (TRibbon* LRibbon : AWidget->findChildren<TRibbon*>())
        LApply(LRibbon);
    for (TBackstageView* LBackstage : AWidget->findChildren<TBackstageView*>())
        LApply(LBackstage);
    for (TNavigationPane* LPane : AWidget->findChildren<TNavigationPane*>())
        LApply(LPane);

    // findChildren never returns AWidget itself, so a status bar passed as AWidget is added by
    // hand.
    QList<QStatusBar*> LStatusBars = AWidget->findChildren<QStatusBar*>();
    if (auto* LSelf = qobject_cast<QStatusBar*>(AWidget))
        LStatusBars << LSelf;
    // QString::arg replaces every "%2", so the bar's text and its labels get the same colour;
    // QColor::name() gives "#rrggbb".
    const QString LStatusSheet
        = QStringLiteral("QStatusBar { background: %1; color: %2; } QStatusBar QLabel { color: %2; }")
              .arg(LScheme.StatusBar.name(), LScheme.StatusBarText.name());
    for (QStatusBar* LStatusBar : LStatusBars)
        LStatusBar->setStyleSheet(LStatusSheet);
    return LScheme.Name;
}

void ApplyColorSchemeToApplication(const QString& AName)
{
    const TColorScheme& scheme = ColorSchemeByName(AName);
    // Built on the style's own palette, so that a change of scheme leaves nothing of the
    // one before.
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, scheme.ClientBackground);
    SetSchemeText(palette, QPalette::WindowText, scheme);
    // Unlike ApplyColorScheme, this also sets the Button background, because it colours every
    // widget in the application.
    palette.setColor(QPalette::Button, scheme.ClientBackground);
    SetSchemeText(palette, QPalette::ButtonText, scheme);
    QApplication::setPalette(palette);
}

QPixmap PaintColorSchemePreview(const QString& AName, TRibbonStyle AStyle, const QSize& ASize)
{
    const TColorScheme& S = ColorSchemeByName(AName);
    // Each side is raised on its own to at least 40 by 30, so the fractions below never give
    // shapes smaller than a pixel.
    QPixmap LPixmap(ASize.expandedTo(QSize(40, 30)));
    const qreal W = LPixmap.width();
    const qreal H = LPixmap.height();
    LPixmap.fill(S.ClientBackground);

    QPainter P(&LPixmap);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(Qt::NoPen);

    // With the default 160 by 100 size, the tab row ends at 18, the ribbon body at 48, and the
    // status bar starts at 90.
    const qreal LTabRow = H * 0.18;
    const qreal LBodyBottom = H * 0.48;
    const qreal LStatusTop = H * 0.9;

    // Frame with the tab row, then the ribbon body with two groups.
    P.fillRect(QRectF(0, 0, W, LTabRow), S.Frame);
    QLinearGradient LBody(0, LTabRow, 0, LBodyBottom);
    LBody.setColorAt(0, S.TabActive);
    LBody.setColorAt(1, S.RibbonBackground);
    P.fillRect(QRectF(0, LTabRow, W, LBodyBottom - LTabRow), LBody);

    qreal LTabLeft = W * 0.08;
    if (AStyle == TRibbonStyle::rs2007) {
        // The round orb overlaps the tab row and the body.
        const QRectF LOrb(W * 0.01, H * 0.02, LTabRow * 1.6, LTabRow * 1.6);
        QRadialGradient LGlow(LOrb.center(), LOrb.width() / 2);
        LGlow.setColorAt(0, S.ApplicationButton.lighter(160));
        LGlow.setColorAt(1, S.ApplicationButton);
        P.setBrush(LGlow);
        P.setPen(QPen(S.GroupBorder, 1));
        P.drawEllipse(LOrb);
        // The tabs start 2% of the width past the orb. At a width of 160 that is 30.4 plus 3.2,
        // which is 33.6.
        LTabLeft = LOrb.right() + W * 0.02;
    } else {
        P.fillRect(QRectF(W * 0.01, LTabRow * 0.3, W * 0.1, LTabRow * 0.7), S.ApplicationButton);
        LTabLeft = W * 0.13;
    }
    // There are three tabs, spaced 13% of the width apart and each 11% wide. The first is drawn as
    // the active tab; the others are only a TabText bar that stands for a caption.
    for (int LTab = 0; LTab < 3; ++LTab) {
        const QRectF LRect(LTabLeft + LTab * W * 0.13, LTabRow * 0.3, W * 0.11, LTabRow * 0.7);
        if (LTab == 0) {
            P.setPen(QPen(S.GroupBorder, 1));
            P.setBrush(S.TabActive);
            const qreal LRadius = AStyle == TRibbonStyle::rs2007 ? 3 : 0.5;
            P.drawRoundedRect(LRect, LRadius, LRadius);
        } else {
            // The inset of 2% of the width on each side, and of 35% of the tab's height top and
            // bottom, leaves a thin bar inside the tab's rectangle.
            P.fillRect(LRect.adjusted(W * 0.02, LRect.height() * 0.35, -W * 0.02, -LRect.height() * 0.35), S.TabText);
        }
    }

    const qreal LGroupTop = LTabRow + H * 0.03;
    for (int LGroup = 0; LGroup < 2; ++LGroup) {
        // Two groups, each 27% of the width, start at 2% and 32%. Each leaves a gap of 3% of the
        // height above and below inside the body.
        const QRectF LRect(W * 0.02 + LGroup * W * 0.3, LGroupTop, W * 0.27, LBodyBottom - LGroupTop - H * 0.03);
        P.setPen(QPen(S.GroupBorder, 1));
        P.setBrush(Qt::NoBrush);
        // In the rs2007 style a group is a rounded box; otherwise only its right-hand separator
        // line is drawn.
        if (AStyle == TRibbonStyle::rs2007)
            P.drawRoundedRect(LRect, 3, 3);
        else
            P.drawLine(LRect.topRight(), LRect.bottomRight());
        P.setPen(Qt::NoPen);
        const QRectF LCaption(
            LRect.left(), LRect.bottom() - LRect.height() * 0.22, LRect.width(), LRect.height() * 0.22);
        P.fillRect(LCaption, S.GroupCaption);
        // Each group gets one button shape, in the pressed colour in the first group and the hover
        // colour in the second.
        P.fillRect(QRectF(LRect.left() + W * 0.02, LRect.top() + H * 0.03, W * 0.07, LRect.height() * 0.5),
            LGroup == 0 ? S.ButtonPressed : S.ButtonHover);
    }

    // Navigation pane with its active group button, then the status bar.
    const QRectF LNav(0, LBodyBottom + H * 0.02, W * 0.25, LStatusTop - LBodyBottom - H * 0.04);
    P.fillRect(LNav, S.NavigationPane);
    P.fillRect(QRectF(LNav.left(), LNav.bottom() - LNav.height() * 0.2, LNav.width(), LNav.height() * 0.2),
        S.NavigationActive);
    P.fillRect(QRectF(0, LStatusTop, W, H - LStatusTop), S.StatusBar);
    P.fillRect(
        QRectF(W * 0.7, LStatusTop + (H - LStatusTop) * 0.35, W * 0.25, (H - LStatusTop) * 0.3), S.StatusBarText);
    // Painting is ended before the pixmap is returned, so the returned copy holds every stroke.
    P.end();
    return LPixmap;
}
