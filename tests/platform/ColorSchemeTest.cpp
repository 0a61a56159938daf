#include "platform/ui/ColorScheme.h"

#include "platform/ui/Backstage.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/Ribbon.h"

#include <QImage>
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
    ASSERT_EQ(LNames,
        (QStringList { "Office2007Blue", "Office2007Silver", "Office2007Black", "Office2010Blue", "Office2010Silver",
            "Office2010Black" }));
    TSchemedWindow W;
    for (const QString& LName : LNames) {
        SCOPED_TRACE(LName.toStdString());
        const TColorScheme& LScheme = ColorSchemeByName(LName);
        EXPECT_EQ(LScheme.Name, LName);
        EXPECT_EQ(ApplyColorScheme(W.Window.get(), LName), LName);
        EXPECT_EQ(W.Ribbon->ColorSchemeName(), LName);
        EXPECT_EQ(W.Pane->ColorSchemeName(), LName);
        EXPECT_EQ(W.Backstage->ColorSchemeName(), LName);
        EXPECT_EQ(W.Window->property("colorScheme").toString(), LName);
        EXPECT_EQ(W.Window->palette().color(QPalette::Window), LScheme.ClientBackground);
        EXPECT_TRUE(W.StatusBar->styleSheet().contains(LScheme.StatusBar.name()));
        EXPECT_TRUE(W.Ribbon->styleSheet().contains(LScheme.Frame.name()));
        EXPECT_EQ(IsBlackScheme(LName), LName.endsWith(QLatin1String("Black")));
    }
}

TEST(ColorScheme, UnknownNamesFallBackToOffice2010Blue)
{
    TSchemedWindow W;
    ApplyColorScheme(W.Window.get(), QStringLiteral("Office2007Black"));
    for (const char* LName : { "", "Office2013White", "Blue", "Office2010Blu" }) {
        SCOPED_TRACE(LName);
        EXPECT_EQ(ColorSchemeByName(QLatin1String(LName)).Name, QStringLiteral("Office2010Blue"));
        EXPECT_FALSE(IsBlackScheme(QLatin1String(LName)));
        EXPECT_EQ(ApplyColorScheme(W.Window.get(), QLatin1String(LName)), QStringLiteral("Office2010Blue"));
        EXPECT_EQ(W.Ribbon->ColorSchemeName(), QStringLiteral("Office2010Blue"));
        W.Ribbon->SetColorScheme(QStringLiteral("Office2010Silver"));
        W.Ribbon->SetColorScheme(QLatin1String(LName));
        EXPECT_EQ(W.Ribbon->ColorSchemeName(), QStringLiteral("Office2010Blue"));
    }
    // A hand-edited settings file may change the case; the scheme is still found.
    EXPECT_EQ(ColorSchemeByName(QStringLiteral(" office2010black ")).Name, QStringLiteral("Office2010Black"));
    EXPECT_EQ(ApplyColorScheme(nullptr, QStringLiteral("Office2013White")), QStringLiteral("Office2010Blue"));
}

TEST(ColorScheme, TheRibbonPassesItsSchemeToItsBackstageView)
{
    TSchemedWindow W;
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
            const QByteArray LBytes(reinterpret_cast<const char*>(LPreview.constBits()), LPreview.sizeInBytes());
            EXPECT_TRUE(LSeen.insert(LBytes).second) << LName.toStdString() << " looks like another preview";
        }
    }
    // An unknown name previews the default scheme.
    EXPECT_EQ(PaintColorSchemePreview(QStringLiteral("Nonsense"), TRibbonStyle::rs2010).toImage(),
        PaintColorSchemePreview(QStringLiteral("Office2010Blue"), TRibbonStyle::rs2010).toImage());
}

} // namespace
