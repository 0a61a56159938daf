#pragma once

#include <QString>

#include <functional>

// Measures elapsed time on the monotonic clock (QElapsedTimer). A plain value object
// owned by whoever creates it; not shared between threads.
// While it runs, the readings measure up to now; after Stop they measure up to the stop.
class TStopWatch
{
public:
    // Monotonic time in nanoseconds. Tests inject their own clock to drive time by hand.
    using TClock = std::function<qint64()>;

    explicit TStopWatch(bool startOnCreate = false, TClock AClock = TClock());

    void Start();
    void Stop();

    bool IsRunning() const { return fIsRunning; }
    // Always true: QElapsedTimer falls back to the best clock the system has.
    bool IsHighResolution() const { return fIsHighResolution; }
    // Ticks are nanoseconds.
    qint64 ElapsedTicks() const;
    qint64 ElapsedMilliseconds() const;
    // "%d days, hh:nn:ss.z": whole days, then the rest of the day; milliseconds
    // without leading zeros ("1 days, 01:01:01.1").
    QString Elapsed() const;

    static QString FormatElapsed(qint64 AMilliseconds);

private:
    TClock fClock;
    bool fIsRunning = false;
    bool fIsHighResolution = true;
    qint64 fStartCount = 0;
    qint64 fStopCount = 0;
};
