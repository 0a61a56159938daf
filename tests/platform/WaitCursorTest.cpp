#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

// The hourglass stays while any guard lives and is gone after the last one, so an early
// return or exception never leaves the program showing it.
TEST(WaitCursor, ShowsTheHourglassWhileAnyGuardLives)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        const TWaitCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            const TWaitCursor inner;
        }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    try {
        const TWaitCursor guard;
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error&) { }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Code that also runs on a worker may hold one; the cursor belongs to the
// user-interface thread and is left alone.
TEST(WaitCursor, DoesNothingOnAWorker)
{
    bool hadCursor = true;
    std::unique_ptr<QThread> worker(QThread::create([&hadCursor] {
        const TWaitCursor guard;
        hadCursor = QGuiApplication::overrideCursor() != nullptr;
    }));
    worker->start();
    worker->wait();
    EXPECT_FALSE(hadCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
