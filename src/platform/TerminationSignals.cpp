#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int CaughtSignals[] = { SIGTERM, SIGINT, SIGHUP };

// Written by the handler, read by the notifier; one pair for the process because signal
// handlers are process-wide.
int SignalSockets[2] = { -1, -1 };

void OnSignal(int ASignal)
{
    const int LSavedErrno = errno;
    const unsigned char LByte = static_cast<unsigned char>(ASignal);
    // Nothing else here is async-signal-safe; a full pipe only loses a repeated request.
    [[maybe_unused]] const ssize_t LWritten = ::write(SignalSockets[0], &LByte, 1);
    errno = LSavedErrno;
}

// Whether an instance has the signals now, and the setting of their handlers: Reclaim runs
// on the threads that call the scanner library, beside Install and the destructor.
std::mutex& HandlersMutex()
{
    static std::mutex mutex;
    return mutex;
}
bool HandlersInstalled = false;

// Puts OnSignal on every caught signal, or (AOnlyReplaced) only on those whose handler is
// another one now. Called with HandlersMutex held.
void TakeSignals(bool AOnlyReplaced)
{
    struct sigaction action = {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int caught : CaughtSignals) {
        struct sigaction current = {};
        if (AOnlyReplaced && ::sigaction(caught, nullptr, &current) == 0 && current.sa_handler == &OnSignal)
            continue;
        ::sigaction(caught, &action, nullptr);
    }
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject* AParent)
    : QObject(AParent)
{
    setObjectName(QStringLiteral("TerminationSignals"));
}

TTerminationSignals::~TTerminationSignals()
{
    if (!FInstalled)
        return;
    {
        const std::lock_guard<std::mutex> lock(HandlersMutex());
        HandlersInstalled = false;
        for (const int LSignal : CaughtSignals)
            ::signal(LSignal, SIG_DFL);
    }
    delete FNotifier;
    ::close(SignalSockets[0]);
    ::close(SignalSockets[1]);
    SignalSockets[0] = SignalSockets[1] = -1;
}

bool TTerminationSignals::Install()
{
    if (!FInstalled) {
        if (SignalSockets[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0)
            return false;
        ::fcntl(SignalSockets[0], F_SETFL, ::fcntl(SignalSockets[0], F_GETFL) | O_NONBLOCK);
        FNotifier = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
        connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::ReadSignal);
    }

    const std::lock_guard<std::mutex> lock(HandlersMutex());
    TakeSignals(false);
    HandlersInstalled = true;
    FInstalled = true;
    return true;
}

void TTerminationSignals::Reclaim()
{
    const std::lock_guard<std::mutex> lock(HandlersMutex());
    if (HandlersInstalled)
        TakeSignals(true);
}

void TTerminationSignals::ReadSignal()
{
    unsigned char LByte = 0;
    if (::read(SignalSockets[1], &LByte, 1) == 1)
        emit TerminationRequested(int(LByte));
}
