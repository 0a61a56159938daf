#include "platform/ui/UiFont.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>

#include <gtest/gtest.h>

// Layouts are measured with one of our own families. A machine without any of them draws
// with whatever face the system falls back to, and every width is off.
TEST(UiFont, WindowsDrawWithAnInstalledUserInterfaceFamily)
{
    QLabel plain(QStringLiteral("Country"));
    QFont small = UiFont();
    small.setPointSize(8);
    QLabel sized(QStringLiteral("Country"));
    sized.setFont(small);
    for (const QFont& font : { QApplication::font(), plain.font(), sized.font() })
        EXPECT_TRUE(UiFontFamilies().contains(QFontInfo(font).family()))
            << QFontInfo(font).family().toStdString() << " is drawn; scripts/install-deps.sh installs "
            << UiFontFamilies().join(QStringLiteral(", ")).toStdString();
}
