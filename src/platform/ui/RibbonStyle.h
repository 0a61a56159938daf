#pragma once

#include <QString>

// The two looks of the ribbon. They differ in the application button (a round orb
// in the 2007 look, a coloured tab in the 2010 look) and in how tabs and groups are drawn.
enum class TRibbonStyle { rs2007, rs2010 };

// "2010" (exactly) gives the 2010 look; any other text, the 2007 look. Settings files
// written by older versions hold "2007" or nothing at all, and both must still load.
TRibbonStyle RibbonStyleFromName(const QString& AName);
QString RibbonStyleName(TRibbonStyle AStyle);
