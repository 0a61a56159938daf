/*
 * Maps style names to ribbon styles and back; only the exact text "2010" selects the 2010 look.
 */
#include "platform/ui/RibbonStyle.h"

TRibbonStyle RibbonStyleFromName(const QString& AName)
{
    return AName == QLatin1String("2010") ? TRibbonStyle::rs2010 : TRibbonStyle::rs2007;
}

QString RibbonStyleName(TRibbonStyle AStyle)
{
    return AStyle == TRibbonStyle::rs2010 ? QStringLiteral("2010") : QStringLiteral("2007");
}
