#pragma once

#include <QWidget>

// The splash window shown while the main window starts: borderless, centred on the
// screen, one picture. It has no logic of its own.
//
// Ownership: made by the program start on the stack and gone when the main window is
// built, also when that fails. User-interface thread only.
class TfrmVeloraDlgStartApplication : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmVeloraDlgStartApplication(QWidget* AParent = nullptr);

    // Shows the window and paints it at once, before the long work goes on.
    void ShowAndPaint();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
};
