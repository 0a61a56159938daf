#pragma once

#include <QLabel>
#include <QPointer>

class TNavigationPane;

// The pin image in the header of a window's navigation panel: a click collapses or opens
// the main window's navigation pane, and the picture shows which of the two a click does
// ("Pin" while the pane is open, "Unpin" while collapsed). Without a main window it shows
// the pin and does nothing. User-interface thread only.
class TNavigationPin : public QLabel
{
    Q_OBJECT
public:
    explicit TNavigationPin(QWidget* AParent = nullptr);

    void UpdatePicture();
    void Toggle();

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    TNavigationPane* Pane();
    QPointer<TNavigationPane> FPane;
};
