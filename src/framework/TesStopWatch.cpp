/*
 * Measures elapsed nanoseconds on an injected clock, or by default on one process-wide
 * QElapsedTimer, and formats milliseconds as days and a time of day.
 */
#include "framework/TesStopWatch.h"

#include <QElapsedTimer>

namespace {
qint64 MonotonicNow()
{
    // Started on the first call, so readings are nanoseconds since then and only their differences
    // mean anything.
    static const QElapsedTimer Reference = [] {
        QElapsedTimer Timer;
        Timer.start();
        return Timer;
    }();
    return Reference.nsecsElapsed();
}
} // namespace

TStopWatch::TStopWatch(bool startOnCreate, TClock AClock)
    : fClock(AClock ? std::move(AClock) : TClock(&MonotonicNow))
{
    if (startOnCreate)
        Start();
}

void TStopWatch::Start()
{
    fStartCount = fClock();
    fStopCount = fStartCount;
    fIsRunning = true;
}

void TStopWatch::Stop()
{
    // A second Stop keeps the first stop time.
    if (!fIsRunning)
        return;
    fStopCount = fClock();
    fIsRunning = false;
}

qint64 TStopWatch::ElapsedTicks() const
{
    return (fIsRunning ? fClock() : fStopCount) - fStartCount;
}

qint64 TStopWatch::ElapsedMilliseconds() const
{
    // Truncates: 1999999 ns is 1 ms.
    return ElapsedTicks() / 1000000;
}

QString TStopWatch::Elapsed() const
{
    return FormatElapsed(ElapsedMilliseconds());
}

QString TStopWatch::FormatElapsed(qint64 AMilliseconds)
{
    constexpr qint64 MsPerDay = 24 * 60 * 60 * 1000;
    // Example: 90061001 ms is 1 day with 3661001 ms left, which is 1 h, 1 min, 1 s and 1 ms,
    // giving "1 days, 01:01:01.1".
    const qint64 Days = AMilliseconds / MsPerDay;
    qint64 Rest = AMilliseconds % MsPerDay;
    const qint64 Ms = Rest % 1000;
    Rest /= 1000;
    const qint64 Seconds = Rest % 60;
    Rest /= 60;
    const qint64 Minutes = Rest % 60;
    const qint64 Hours = Rest / 60;
    return QStringLiteral("%1 days, %2:%3:%4.%5")
        .arg(Days)
        .arg(Hours, 2, 10, QLatin1Char('0'))
        .arg(Minutes, 2, 10, QLatin1Char('0'))
        .arg(Seconds, 2, 10, QLatin1Char('0'))
        .arg(Ms);
}
