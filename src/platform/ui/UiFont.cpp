/*
 * Builds and installs the application font from a fixed list of families.
 */
#include "UiFont.h"

#include <QApplication>

QStringList UiFontFamilies()
{
    return { QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans") };
}

QFont UiFont(const QFont& AFont)
{
    QFont Result = AFont;
    Result.setFamilies(UiFontFamilies());
    // The style hint guides the fallback when neither family is present.
    Result.setStyleHint(QFont::SansSerif);
    return Result;
}

void InstallUiFont()
{
    QApplication::setFont(UiFont(QApplication::font()));
}
