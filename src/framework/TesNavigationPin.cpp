/*
 * A label that finds the main window's navigation pane when it is needed, flips the pane's
 * collapsed state on a left click, and redraws its icon and tooltip from that state. The lookup is
 * repeated on each use until it succeeds, so a pin made before the main window exists still finds
 * the pane later; showing the pin redraws it again.
 */
#include "framework/TesNavigationPin.h"

#include "framework/TesMainWindow.h"
#include "platform/ui/NavigationPane.h"

#include <QMouseEvent>
#include <QStyle>

TNavigationPin::TNavigationPin(QWidget* AParent)
    : QLabel(AParent)
{
    setCursor(Qt::PointingHandCursor);
    UpdatePicture();
}

TNavigationPane* TNavigationPin::Pane()
{
    // FPane is a QPointer, so it reads null again once the pane is destroyed, and the next call
    // searches anew.
    if (!FPane && VeloraMainWindow && VeloraMainWindow->MainWidget()) {
        FPane = VeloraMainWindow->MainWidget()->findChild<TNavigationPane*>(QStringLiteral("NavBar"));
        // A collapse made elsewhere (the pane's own button) turns the picture too.
        if (FPane)
            connect(FPane, &TNavigationPane::CollapsedChanged, this, &TNavigationPin::UpdatePicture);
    }
    return FPane;
}

void TNavigationPin::UpdatePicture()
{
    const TNavigationPane* pane = Pane();
    const bool collapsed = pane && pane->IsCollapsed();
    const QIcon icon
        = style()->standardIcon(collapsed ? QStyle::SP_TitleBarUnshadeButton : QStyle::SP_TitleBarShadeButton);
    setPixmap(icon.pixmap(16, 16));
    setToolTip(collapsed ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
}

void TNavigationPin::Toggle()
{
    if (TNavigationPane* pane = Pane())
        pane->SetCollapsed(!pane->IsCollapsed());
    UpdatePicture();
}

void TNavigationPin::mousePressEvent(QMouseEvent* AEvent)
{
    QLabel::mousePressEvent(AEvent);
    if (AEvent->button() == Qt::LeftButton)
        Toggle();
}

void TNavigationPin::showEvent(QShowEvent* AEvent)
{
    QLabel::showEvent(AEvent);
    UpdatePicture();
}
