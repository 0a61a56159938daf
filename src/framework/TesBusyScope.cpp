#include "framework/TesBusyScope.h"

#include "framework/FormVeloraDlgLoading.h"
#include "framework/TesSystem.h"
#include "framework/TesUserInput.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {
TBusyScope* GCurrentScope = nullptr;
constexpr int WaitTickMilliseconds = 25;
} // namespace

TBusyScope::TBusyScope(QWidget* AMainForm, QWidget* AForm)
    : FMainForm(AMainForm)
    , FForm(AForm)
    , FFocus(AMainForm, AForm)
    , FOuter(GCurrentScope)
{
    if (FOuter) {
        FDialog = FOuter->FDialog;
    } else {
        // Not owned by either window: the box must outlive a window closed by the work.
        FDialog = new TfrmVeloraDlgLoading(nullptr);
        FDialog->SetCenterOver(AForm ? AForm : AMainForm);
        FOwnsDialog = true;
    }
    GCurrentScope = this;
    DisableFormControls(FMainForm, FForm);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (FOwnsDialog)
        FDialog->ShowBusy();
}

TBusyScope::~TBusyScope()
{
    QApplication::restoreOverrideCursor();
    EnableFormControls(FMainForm, FForm);
    FFocus.Restore();
    if (FOwnsDialog)
        delete FDialog.data();
    GCurrentScope = FOuter;
}

TfrmVeloraDlgLoading* TBusyScope::Dialog() const
{
    return FDialog;
}

void TBusyScope::RefreshView() const
{
    if (FDialog)
        FDialog->RefreshView();
}

TBusyScope* TBusyScope::Current()
{
    return GCurrentScope;
}

bool TesBusyScopeDetail::RunWaitLoop(const std::function<bool()>& ADone,
    const std::function<void(const std::function<void()>&)>& AConnectDone, TfrmVeloraDlgLoading* ADialog)
{
    QEventLoop Loop;
    bool Ended = false;
    const std::function<void()> Finish = [&Loop, &Ended] {
        Ended = true;
        Loop.quit();
    };
    QPointer<TfrmVeloraDlgLoading> Dialog(ADialog);
    QTimer Tick;
    Tick.setInterval(WaitTickMilliseconds);
    QObject::connect(&Tick, &QTimer::timeout, &Loop, [&] {
        if (Dialog)
            Dialog->RefreshView();
        if (ADone())
            Finish();
    });
    if (AConnectDone)
        AConnectDone(Finish);
    // Hooked up first, asked second: a worker that ends in between is not missed.
    if (ADone())
        return true;
    Tick.start();
    // Behind a busy box the box alone takes input (its Stop button): a click elsewhere
    // must not start another action inside the work being waited for.
    std::unique_ptr<TUserInputBlock> Block;
    if (ADialog)
        Block = std::make_unique<TUserInputBlock>(ADialog);
    Loop.exec();
    // Otherwise the loop ended because the application is quitting.
    return Ended || ADone();
}

bool WaitForWorker(QThread* AThread, TfrmVeloraDlgLoading* ADialog)
{
    if (!AThread)
        return true;
    QObject Receiver; // lives in this thread, so the end signal arrives queued here
    const bool Ended
        = TesBusyScopeDetail::RunWaitLoop([AThread] { return AThread->isFinished() || !AThread->isRunning(); },
            [AThread, &Receiver](const std::function<void()>& AFinish) {
                QObject::connect(AThread, &QThread::finished, &Receiver, AFinish, Qt::QueuedConnection);
            },
            ADialog);
    // The end signal comes just before the thread's last instructions.
    if (Ended)
        AThread->wait();
    return Ended;
}

bool WaitUntil(const std::function<bool()>& ADone, TfrmVeloraDlgLoading* ADialog)
{
    return TesBusyScopeDetail::RunWaitLoop(ADone, nullptr, ADialog);
}

void RunInBackground(const std::function<void()>& AWork)
{
    RunInBackground([&AWork](const std::atomic_bool&) { AWork(); });
}

void RunInBackground(const std::function<void(const std::atomic_bool& AAbort)>& AWork)
{
    std::atomic_bool Abort { false };
    if (!qApp || QThread::currentThread() != qApp->thread()) {
        AWork(Abort);
        return;
    }
    std::exception_ptr Error;
    // A thread of its own rather than a pool thread: the work may take minutes and must
    // not hold a thread that background opens are waiting for.
    std::unique_ptr<QThread> Worker(QThread::create([&] {
        try {
            AWork(Abort);
        } catch (...) {
            Error = std::current_exception();
        }
    }));
    Worker->start();
    TBusyScope* Busy = TBusyScope::Current();
    if (!WaitForWorker(Worker.get(), Busy ? Busy->Dialog() : nullptr))
        Abort = true; // the program quits: work that can stop, stops
    // Also then the worker is waited for: the work uses our locals.
    Worker->wait();
    if (Error)
        std::rethrow_exception(Error);
}
