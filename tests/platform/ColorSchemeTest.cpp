/*
 * Tests the colour-scheme functions against a window that holds a ribbon, a navigation pane with a
 * backstage view inside it, and a status bar. The tests cover the fixed list of scheme names and
 * name lookup with its fallback to Office2010Blue. They check that applying a scheme to the window
 * reaches each widget, including the nested backstage, and that the ribbon passes its scheme to an
 * attached backstage view. Preview images must differ per scheme and style. Disabled text must
 * stay readable yet fainter in both the window's palette and the application palette.
 */
#include "platform/ui/ColorScheme.h"

#include "platform/ui/Backstage.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/Ribbon.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// A window holding one of each widget the schemes colour.
struct TSchemedWindow
{
    TSchemedWindow()
    {
        Window = std::make_unique<QWidget>();
        auto* LLayout = new QVBoxLayout(Window.get());
        Ribbon = new TRibbon(Window.get());
        Pane = new TNavigationPane(Window.get());
        // The backstage is a child of the pane and is not in the layout, so a scheme applied to
        // the window must reach nested children to colour it.
        Backstage = new TBackstageView(Pane);
        StatusBar = new QStatusBar(Window.get());
        LLayout->addWidget(Ribbon);
        LLayout->addWidget(Pane);
        LLayout->addWidget(StatusBar);
    }

    std::unique_ptr<QWidget> Window;
    TRibbon* Ribbon;
    TNavigationPane* Pane;
    TBackstageView* Backstage;
    QStatusBar* StatusBar;
};

TEST(ColorScheme, EverySchemeAppliesToEveryWidgetOfTheWindow)
{
    const QStringList LNames = ColorSchemeNames();
    // Both the exact set and the order of the names are fixed here. Adding or reordering a scheme
    // breaks this test.
    ASSERT_EQ(LNames,
        (QStringList { "Office2007Blue", "Office2007Silver", "Office2007Black", "Office2010Blue", "Office2010Silver",
            "Office2010Black" }));
    TSchemedWindow W;
    for (const QString& LName : LNames) {
        SCOPED_TRACE(LName.toStdString());
        const TColorScheme& LScheme = ColorSchemeByName(LName);
        EXPECT_EQ(LScheme.Name, LName);
        // ApplyColorScheme returns the name it actually applied. This only differs from the
        // argument for unknown names.
        EXPECT_EQ(ApplyColorScheme(W.Window.get(), LName), LName);
        EXPECT_EQ(W.Ribbon->ColorSchemeName(), LName);
        EXPECT_EQ(W.Pane->ColorSchemeName(), LName);
        EXPECT_EQ(W.Backstage->ColorSchemeName(), LName);
        EXPECT_EQ(W.Window->property("colorScheme").toString(), LName);
        EXPECT_EQ(W.Window->palette().color(QPalette::Window), LScheme.ClientBackground);
        // QColor::name() gives the "#rrggbb" form, so the style sheet must contain the colour in
        // exactly that spelling.
        EXPECT_TRUE(W.StatusBar->styleSheet().contains(LScheme.StatusBar.name()));
        EXPECT_TRUE(W.Ribbon->styleSheet().contains(LScheme.Frame.name()));
        EXPECT_EQ(IsBlackScheme(LName), LName.endsWith(QLatin1String("Black")));
    }
}

TEST(ColorScheme, UnknownNamesFallBackToOffice2010Blue)
{
    TSchemedWindow W;
    // Starting from a black scheme makes each fallback to Office2010Blue a visible change.
    ApplyColorScheme(W.Window.get(), QStringLiteral("Office2007Black"));
    // An empty name, an unknown scheme, a bare colour and a near miss each count as unknown.
    for (const char* LName : { "", "Office2013White", "Blue", "Office2010Blu" }) {
        SCOPED_TRACE(LName);
        EXPECT_EQ(ColorSchemeByName(QLatin1String(LName)).Name, QStringLiteral("Office2010Blue"));
        EXPECT_FALSE(IsBlackScheme(QLatin1String(LName)));
        EXPECT_EQ(ApplyColorScheme(W.Window.get(), QLatin1String(LName)), QStringLiteral("Office2010Blue"));
        EXPECT_EQ(W.Ribbon->ColorSchemeName(), QStringLiteral("Office2010Blue"));
        // The ribbon is moved to Silver first, so the next call must move it off a valid scheme
        // back to the default.
        W.Ribbon->SetColorScheme(QStringLiteral("Office2010Silver"));
        W.Ribbon->SetColorScheme(QLatin1String(LName));
        EXPECT_EQ(W.Ribbon->ColorSchemeName(), QStringLiteral("Office2010Blue"));
    }
    // A hand-edited settings file may change the case; the scheme is still found.
    EXPECT_EQ(ColorSchemeByName(QStringLiteral(" office2010black ")).Name, QStringLiteral("Office2010Black"));
    // Even with no window to colour, the fallback name is returned.
    EXPECT_EQ(ApplyColorScheme(nullptr, QStringLiteral("Office2013White")), QStringLiteral("Office2010Blue"));
}

TEST(ColorScheme, TheRibbonPassesItsSchemeToItsBackstageView)
{
    TSchemedWindow W;
    // The backstage is attached before the scheme is set, so SetColorScheme must forward to it.
    W.Ribbon->SetBackstageView(W.Backstage);
    W.Ribbon->SetColorScheme(QStringLiteral("Office2007Silver"));
    EXPECT_EQ(W.Backstage->ColorSchemeName(), QStringLiteral("Office2007Silver"));
}

TEST(ColorScheme, PreviewsDifferForEverySchemeAndStyle)
{
    std::set<QByteArray> LSeen;
    for (const QString& LName : ColorSchemeNames()) {
        for (TRibbonStyle LStyle : { TRibbonStyle::rs2007, TRibbonStyle::rs2010 }) {
            const QImage LPreview = PaintColorSchemePreview(LName, LStyle, QSize(120, 80)).toImage();
            ASSERT_EQ(LPreview.size(), QSize(120, 80));
            // The raw pixel bytes serve as the key. insert() reports false on a duplicate, so each
            // of the 6 names times 2 styles must give one of 12 distinct images.
            const QByteArray LBytes(reinterpret_cast<const char*>(LPreview.constBits()), LPreview.sizeInBytes());
            EXPECT_TRUE(LSeen.insert(LBytes).second) << LName.toStdString() << " looks like another preview";
        }
    }
    // An unknown name previews the default scheme.
    EXPECT_EQ(PaintColorSchemePreview(QStringLiteral("Nonsense"), TRibbonStyle::rs2010).toImage(),
        PaintColorSchemePreview(QStringLiteral("Office2010Blue"), TRibbonStyle::rs2010).toImage());
}

// How far the text of a rendered button stands out from its face: the largest difference
// in grey between any pixel of its middle row band and the face beside the text.
int TextContrast(const QImage& AImage)
{
    // The face colour is sampled at x = 4 on the middle row, left of the caption. For a
    // 30-pixel-high button, rows 7 to 21 are scanned, with 4 pixels of border skipped at each
    // side.
    const int LFace = qGray(AImage.pixel(4, AImage.height() / 2));
    int LContrast = 0;
    for (int y = AImage.height() / 4; y < AImage.height() * 3 / 4; ++y)
        for (int x = 4; x < AImage.width() - 4; ++x)
            LContrast = qMax(LContrast, qAbs(qGray(AImage.pixel(x, y)) - LFace));
    return LContrast;
}

// A disabled button must look disabled in every scheme: while a restore runs its Restore
// and Cancel are disabled, and a user must see that a click does nothing.
TEST(ColorScheme, DisabledButtonsLookDisabledInEveryScheme)
{
    // The application palette is global and outlives the window. It is saved here and put back at
    // the end so that later tests start from the same palette.
    const QPalette LBefore = QApplication::palette();
    for (const QString& LName : ColorSchemeNames()) {
        SCOPED_TRACE(LName.toStdString());
        ApplyColorSchemeToApplication(LName);
        TSchemedWindow W;
        ApplyColorScheme(W.Window.get(), LName);
        auto* LEnabled = new QPushButton(QStringLiteral("Restore"), W.Window.get());
        auto* LDisabled = new QPushButton(QStringLiteral("Restore"), W.Window.get());
        LDisabled->setEnabled(false);
        // The window is shown before grabbing so the buttons render with the real style and
        // palette.
        W.Window->show();
        for (QPushButton* LButton : { LEnabled, LDisabled })
            LButton->setGeometry(0, 0, 100, 30);

        // The window's own palette and the application's (every dialog's) alike.
        for (const QPalette& LPalette : { LDisabled->palette(), QApplication::palette() }) {
            for (QPalette::ColorRole LRole : { QPalette::ButtonText, QPalette::WindowText }) {
                const QColor LActive = LPalette.color(QPalette::Active, LRole);
                const QColor LOff = LPalette.color(QPalette::Disabled, LRole);
                EXPECT_NE(LOff, LActive) << LRole;
                // Only the disabled group may differ: an inactive (unfocused) window must draw its
                // text like an active one.
                EXPECT_EQ(LPalette.color(QPalette::Inactive, LRole), LActive) << LRole;
            }
        }
        // Drawn, the disabled caption is fainter, yet still there to read.
        const int LEnabledText = TextContrast(LEnabled->grab().toImage());
        const int LDisabledText = TextContrast(LDisabled->grab().toImage());
        // For example, an enabled contrast of 200 requires the disabled text to fall below 150 and
        // yet stay above 40.
        EXPECT_LT(LDisabledText, LEnabledText * 3 / 4) << LEnabledText << " " << LDisabledText;
        EXPECT_GT(LDisabledText, 40);
    }
    QApplication::setPalette(LBefore);
}

} // namespace
