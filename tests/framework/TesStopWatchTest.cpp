/*
 * Tests TStopWatch against an injected nanosecond clock, so elapsed times are exact, plus one run
 * on the real clock.
 */
#include "framework/TesStopWatch.h"

#include <QThread>

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr qint64 Ms = 1000000; // nanoseconds

struct TElapsedCase
{
    qint64 Milliseconds;
    const char* Text;
};

TEST(TesStopWatch, ElapsedText)
{
    constexpr qint64 Day = 86400000;
    const TElapsedCase Cases[] = {
        { Day + 3600000 + 60000 + 1000 + 1, "1 days, 01:01:01.1" },
        { 0, "0 days, 00:00:00.0" },
        { 999, "0 days, 00:00:00.999" },
        { 23 * 3600000 + 59 * 60000 + 59 * 1000 + 50, "0 days, 23:59:59.50" },
        { 12 * Day, "12 days, 00:00:00.0" },
    };
    for (const TElapsedCase& Case : Cases)
        EXPECT_EQ(TStopWatch::FormatElapsed(Case.Milliseconds), QString::fromUtf8(Case.Text));
}

TEST(TesStopWatch, MeasuresUpToNowWhileRunningAndFreezesAtStop)
{
    auto Now = std::make_shared<qint64>(5 * Ms);
    // The shared counter lets the test move time forward, and false leaves the watch stopped until
    // Start.
    TStopWatch Watch(false, [Now] { return *Now; });
    EXPECT_FALSE(Watch.IsRunning());
    EXPECT_EQ(Watch.ElapsedMilliseconds(), 0);

    Watch.Start();
    *Now += 40 * Ms;
    EXPECT_EQ(Watch.ElapsedMilliseconds(), 40); // running: not a stale figure
    *Now += 2 * Ms + 500000;
    Watch.Stop();
    *Now += 1000 * Ms;
    EXPECT_EQ(Watch.ElapsedMilliseconds(), 42); // whole milliseconds up to the stop
    // The milliseconds figure drops the half millisecond, while the ticks keep it.
    EXPECT_EQ(Watch.ElapsedTicks(), 42 * Ms + 500000);

    Watch.Start(); // a new start measures from zero again
    EXPECT_EQ(Watch.ElapsedTicks(), 0);
    *Now += Ms;
    Watch.Stop();
    Watch.Stop(); // a second stop keeps the first stamp
    EXPECT_EQ(Watch.ElapsedMilliseconds(), 1);
}

TEST(TesStopWatch, RealClockAdvances)
{
    // Passing true starts the watch at once.
    TStopWatch Watch(true);
    EXPECT_TRUE(Watch.IsRunning());
    EXPECT_TRUE(Watch.IsHighResolution());
    QThread::msleep(20);
    Watch.Stop();
    EXPECT_GE(Watch.ElapsedMilliseconds(), 20);
    EXPECT_LT(Watch.ElapsedMilliseconds(), 5000);
}

} // namespace
