#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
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
    for (const int LSignal : CaughtSignals)
        ::signal(LSignal, SIG_DFL);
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

    struct sigaction LAction = {};
    LAction.sa_handler = &OnSignal;
    sigemptyset(&LAction.sa_mask);
    LAction.sa_flags = SA_RESTART;
    for (const int LSignal : CaughtSignals)
        ::sigaction(LSignal, &LAction, nullptr);
    FInstalled = true;
    return true;
}

void TTerminationSignals::ReadSignal()
{
    unsigned char LByte = 0;
    if (::read(SignalSockets[1], &LByte, 1) == 1)
        emit TerminationRequested(int(LByte));
}
