#pragma once

#include "framework/TesStopWatch.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>

class QLabel;
class QPushButton;

// Base of the busy boxes: a borderless modeless window, white with a flat frame, centred
// over its owner's window (or the screen). Created by the code that does the long work,
// which deletes it when the work ends. User-interface thread only.
//
// A box keeps its own enabled state whatever its owner's: a window takes the disabled
// state of its parent, and the windows around a run are disabled while it lasts, yet the
// box is the one window that must still take a click (its Stop).
class TfrmVeloraBusyBox : public QDialog
{
    Q_OBJECT
public:
    TfrmVeloraBusyBox(QWidget* AOwner, int AHeight);

    // Shows the box without making it modal, waits (briefly) until the window system has
    // mapped it and paints it, so that it shows its face before the work starts (user
    // input waits until later).
    void ShowBusy();
    // A box without owner (so that it outlives the windows the work may close) is still
    // centred over this window.
    void SetCenterOver(QWidget* AWindow) { FCenterOver = AWindow; }

    // Escape does not close a busy box: only the code doing the work may end it.
    void reject() override { }

protected:
    void changeEvent(QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void CenterOnOwner();

    QPointer<QWidget> FCenterOver;
};

// The loading box with its turning wheel. Long loops and wait loops call RefreshView
// between units of work as often as they like; the picture moves on at most once per
// 25 ms of accumulated time, so the box costs nothing however tight the loop.
class TfrmVeloraDlgLoading : public TfrmVeloraBusyBox
{
    Q_OBJECT
public:
    static constexpr int FrameCount = 12;
    static constexpr double FrameMilliseconds = 25;

    // AClock lets tests drive time by hand; by default the monotonic clock.
    explicit TfrmVeloraDlgLoading(QWidget* AOwner = nullptr, TStopWatch::TClock AClock = TStopWatch::TClock());

    void RefreshView();

    // Shows the Stop button (hidden by default: most work cannot stop half-way). A click
    // sets StopRequested and emits StopClicked; the code doing the work decides what stops.
    void SetStoppable(bool AStoppable);
    bool StopRequested() const { return FStopRequested; }

    // Number (1 to 12) of the frame shown in imgProgress.
    int ShownFrame() const;
    // The wheel's picture with spoke AIndex (0 to 11) lit; drawn, so there are no files.
    static QPixmap DrawFrame(int AIndex);

    QLabel* lblLoading;
    QLabel* imgProgress;
    QLabel* cxImage[FrameCount]; // cxImage1 to cxImage12, kept out of view
    QPushButton* btnStop;

signals:
    void StopClicked();

private:
    void ShowFrame(int AFrameNumber);

    TStopWatch StopWatch;
    int FiImageIndex = 0;
    // Fractions of a millisecond are kept, so that a loop that calls more often than once
    // a millisecond still moves the wheel.
    double FElapsedMilisecodns = 0;
    int FShownFrame = 1;
    bool FStopRequested = false;
};
