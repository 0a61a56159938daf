#pragma once

#include "framework/TesSystem.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>

class QThread;
class TfrmVeloraDlgLoading;

// Marks a stretch of long work on the user-interface thread: shows the loading box,
// disables the controls of up to two windows (each control gets its earlier state back,
// and the one the user was in the focus), and shows the hourglass. Everything is undone
// when the scope ends, also when an exception leaves it. Scopes nest: an inner scope
// shares the outer one's loading box.
// Lives on the stack of the user-interface thread only.
class TBusyScope
{
public:
    explicit TBusyScope(QWidget* AMainForm, QWidget* AForm = nullptr);
    ~TBusyScope();
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

    // The loading box of the outermost scope (null once it was closed elsewhere).
    TfrmVeloraDlgLoading* Dialog() const;
    // Moves the wheel on; long loops call it between units of work.
    void RefreshView() const;

    // The innermost running scope, or null.
    static TBusyScope* Current();

private:
    QPointer<QWidget> FMainForm;
    QPointer<QWidget> FForm;
    TFocusKeeper FFocus;
    QPointer<TfrmVeloraDlgLoading> FDialog;
    bool FOwnsDialog = false;
    TBusyScope* FOuter = nullptr;
};

// Waits for a worker without blocking the window and without spinning a core: runs an
// event loop until the worker ends, moving the wheel of ADialog (may be null) on a timer.
// With a dialog, user input reaches only that dialog while the wait lasts (TUserInputBlock).
// Returns false when the wait ended because the application is quitting.
bool WaitForWorker(QThread* AThread, TfrmVeloraDlgLoading* ADialog);
// The same for a worker that only sets a flag: ADone is asked on every timer tick.
bool WaitUntil(const std::function<bool()>& ADone, TfrmVeloraDlgLoading* ADialog);

// Runs AWork on a thread of its own and waits for it with WaitForWorker (the wheel of the
// current busy scope, if any, keeps turning), so the window keeps painting while a slow
// server or a long service is at work. An exception of AWork is raised again here as it
// was. Called away from the user-interface thread, AWork simply runs in place.
void RunInBackground(const std::function<void()>& AWork);
// The same for work that can be cut short (web requests pass the flag to HttpGetText):
// when the wait ends early because the program is quitting, AAbort is set and only the
// moment the work needs to notice it is waited for, so a slow server never keeps an
// ended program alive.
void RunInBackground(const std::function<void(const std::atomic_bool& AAbort)>& AWork);

namespace TesBusyScopeDetail {
// Runs the wait loop. AConnectDone receives the function that ends the wait and hooks
// it to the worker's end signal; ADone is asked at the start and on every tick.
bool RunWaitLoop(const std::function<bool()>& ADone,
    const std::function<void(const std::function<void()>&)>& AConnectDone, TfrmVeloraDlgLoading* ADialog);
}

template <typename T> bool WaitForWorker(const QFuture<T>& AFuture, TfrmVeloraDlgLoading* ADialog)
{
    QFutureWatcher<T> Watcher;
    return TesBusyScopeDetail::RunWaitLoop([&AFuture] { return AFuture.isFinished(); },
        [&](const std::function<void()>& AFinish) {
            QObject::connect(&Watcher, &QFutureWatcherBase::finished, &Watcher, AFinish);
            Watcher.setFuture(AFuture);
        },
        ADialog);
}
