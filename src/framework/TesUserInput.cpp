/*
 * Drops user input for the lifetime of a TUserInputBlock through an application-wide event filter,
 * letting through only the events of one allowed top-level window. ProcessEventsWithoutUserInput
 * uses it to handle the pending events once while clicks and keys are discarded.
 */
#include "framework/TesUserInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

TUserInputBlock::TUserInputBlock(QWidget* AAllowed)
    : FAllowed(AAllowed)
{
    // Without an application, no filter is installed and nothing is blocked.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

TUserInputBlock::~TUserInputBlock()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool TUserInputBlock::IsUserInput(const QEvent* AEvent)
{
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // Closing a window by its caption button; a close the program makes itself is
        // not spontaneous.
        return AEvent->spontaneous();
    default:
        return false;
    }
}

// Returning true drops the event. Everything that is not input passes unchanged, so painting and
// timers go on.
bool TUserInputBlock::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (!IsUserInput(AEvent))
        return false;
    if (FAllowed) {
        const QWidget* allowedWindow = FAllowed->window();
        // The application filter also sees events sent to QWindow objects, so both kinds are
        // matched against the allowed window.
        if (const auto* widget = qobject_cast<const QWidget*>(AWatched)) {
            if (widget->window() == allowedWindow)
                return false;
        } else if (const auto* window = qobject_cast<const QWindow*>(AWatched)) {
            if (allowedWindow->windowHandle() == window)
                return false;
        }
    }
    // Without an allowed window, every input event is dropped.
    return true;
}

void ProcessEventsWithoutUserInput(QWidget* AAllowed)
{
    const TUserInputBlock block(AAllowed);
    // One pass over the pending events with input dropped; the filter is removed when block goes
    // out of scope.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
