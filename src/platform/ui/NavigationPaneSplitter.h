#pragma once

#include <QSplitter>

class TNavigationPane;

// The splitter between the navigation pane and the client area. The pane can be made
// narrower only down to the minimum size (50 pixels unless set otherwise) and can never
// be collapsed by dragging; the client area takes the extra width when the window grows.
// Takes ownership of both widgets. User-interface thread only.
class TNavigationPaneSplitter : public QSplitter
{
    Q_OBJECT
public:
    TNavigationPaneSplitter(TNavigationPane* APane, QWidget* AClient, QWidget* AParent = nullptr);

    TNavigationPane* Pane() const { return FPane; }
    void SetMinimumSize(int AWidth);
    int MinimumSize() const;

private:
    TNavigationPane* FPane;
};
