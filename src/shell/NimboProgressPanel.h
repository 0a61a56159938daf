#pragma once

#include <QColor>
#include <QFrame>

#include <functional>

// The gradient panel at the bottom of the main window that shows a web download while
// its dialog is hidden. Paints its two colours top to bottom; a double click on it, or
// on a label watched with WatchDoubleClicks, runs FOnDoubleClick.
// Owned by the main window's panNimboProgress. User-interface thread only.
class TNimboProgressPanel : public QFrame
{
public:
    explicit TNimboProgressPanel(QWidget* AParent = nullptr);

    void SetColors(const QColor& AColor1, const QColor& AColor2);
    QColor Color1() const { return FColor1; }
    QColor Color2() const { return FColor2; }
    // A double click on AWidget counts as one on the panel.
    void WatchDoubleClicks(QWidget* AWidget);

    std::function<void()> FOnDoubleClick;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void DoubleClicked();

    QColor FColor1;
    QColor FColor2;
};
