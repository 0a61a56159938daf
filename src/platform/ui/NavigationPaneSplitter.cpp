/*
 * Places the pane left of the client area in a horizontal splitter where neither side can be
 * dragged shut; the minimum width is stored and kept by the pane itself.
 */
#include "platform/ui/NavigationPaneSplitter.h"

#include "platform/ui/NavigationPane.h"

TNavigationPaneSplitter::TNavigationPaneSplitter(TNavigationPane* APane, QWidget* AClient, QWidget* AParent)
    : QSplitter(Qt::Horizontal, AParent)
    , FPane(APane)
{
    setObjectName(QStringLiteral("NavigationPaneSplitter"));
    addWidget(APane);
    addWidget(AClient);
    setChildrenCollapsible(false);
    setCollapsible(0, false);
    setCollapsible(1, false);
    // Stretch 0 against 1: extra window width goes only to the client.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    SetMinimumSize(50);
}

void TNavigationPaneSplitter::SetMinimumSize(int AWidth)
{
    FPane->SetMinimumPaneWidth(AWidth);
}

int TNavigationPaneSplitter::MinimumSize() const
{
    return FPane->MinimumPaneWidth();
}
