#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps user input out of work that runs on the user-interface thread and lets events
// through now and then (so the window paints and a progress box moves): while a block
// lives, every mouse, key, wheel, touch, drag, context-menu and window-close event a user
// makes is dropped on its way, except those aimed at the allowed window (a progress box
// whose Stop button must stay usable). Dropped, not deferred: a click made during a save
// never lands in the grid after it. Blocks nest. User-interface thread only.
class TUserInputBlock : public QObject
{
    Q_OBJECT
public:
    explicit TUserInputBlock(QWidget* AAllowed = nullptr);
    ~TUserInputBlock() override;
    TUserInputBlock(const TUserInputBlock&) = delete;
    TUserInputBlock& operator=(const TUserInputBlock&) = delete;

    // Whether AEvent is input a user makes (as opposed to paint, timers and posted work).
    static bool IsUserInput(const QEvent* AEvent);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QPointer<QWidget> FAllowed;
};

// Delivers the events waiting now (painting, timers, queued results, the allowed window's
// input) with all other user input dropped: the one way long work on the user-interface
// thread lets events in.
void ProcessEventsWithoutUserInput(QWidget* AAllowed = nullptr);
