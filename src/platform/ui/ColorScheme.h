#pragma once

#include "platform/ui/RibbonStyle.h"

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// One colour scheme of the ribbon window: every colour the ribbon, the backstage view,
// the navigation pane, the status bar and plain windows take from it.
struct TColorScheme
{
    QString Name;
    QColor Frame; // tab row, title strip, quick-access bar
    QColor RibbonBackground; // body of the ribbon under the tabs
    QColor TabText; // captions of the inactive tabs (on Frame)
    QColor TabActive; // background of the active tab
    QColor TabActiveText;
    QColor GroupCaption; // caption strip of a ribbon group
    QColor GroupCaptionText;
    QColor GroupBorder;
    QColor ButtonHover;
    QColor ButtonPressed; // pressed and checked buttons
    QColor NavigationPane;
    QColor NavigationActive; // the active group's button in the navigation pane
    QColor StatusBar;
    QColor StatusBarText;
    QColor Text; // ordinary text on the window background
    QColor ApplicationButton;
    QColor ApplicationButtonText;
    QColor ClientBackground; // window background behind plain controls
    bool Black = false; // dark frame and status bar: labels there need white text
};

// The default scheme and the one an unknown name falls back to.
inline constexpr const char* DefaultColorSchemeName = "Office2010Blue";

// "Office2007Blue", "Office2007Silver", "Office2007Black", "Office2010Blue",
// "Office2010Silver", "Office2010Black", in this order.
QStringList ColorSchemeNames();

// The scheme of that name, compared without regard to case and surrounding blanks;
// an empty or unknown name gives the default scheme, so a settings file edited by hand
// can never leave the window without colours.
const TColorScheme& ColorSchemeByName(const QString& AName);

// True for the two black schemes (after the fallback for unknown names).
bool IsBlackScheme(const QString& AName);

// Colours a plain window: its palette, and the ribbon, backstage view, navigation pane
// and status bars found below it. Returns the name of the scheme really applied.
QString ApplyColorScheme(QWidget* AWidget, const QString& AName);

// Makes the scheme's window colours the application's palette, so that every dialog and
// message box, whoever its owner, follows the scheme the main window shows.
void ApplyColorSchemeToApplication(const QString& AName);

// A small picture of a ribbon window in that scheme and style, for the settings
// window to show next to its choices. Safe to call without any window on screen.
QPixmap PaintColorSchemePreview(const QString& AName, TRibbonStyle AStyle, const QSize& ASize = QSize(160, 100));
