#pragma once

#include "platform/db/FbConnection.h"

#include <QRecursiveMutex>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Stands in for a slow statement: the test's own thread takes a connection's lock, so
// every worker that reaches the engine through that connection waits until Release(),
// while the test's thread itself (the lock is recursive) goes on using the connection.
// Release it from the same thread, for instance from a timer that fires while a window
// waits for its worker.
class TConnectionHolder
{
public:
    explicit TConnectionHolder(TFbConnection* AConnection)
        : FMutex(AConnection->Mutex())
    {
        FMutex->lock();
    }
    ~TConnectionHolder() { Release(); }
    TConnectionHolder(const TConnectionHolder&) = delete;
    TConnectionHolder& operator=(const TConnectionHolder&) = delete;

    void Release()
    {
        if (FHeld) {
            FHeld = false;
            FMutex->unlock();
        }
    }
    bool Held() const { return FHeld; }

private:
    QRecursiveMutex* FMutex;
    bool FHeld = true;
};

// Stands in for a worker's slow statement: a thread of its own takes the connection's
// lock, so that every other thread, the test's user-interface thread too, waits for it
// until Release() (or until AMaxMilliseconds have passed, so that a window that wrongly
// waits for it fails its test rather than hanging it).
class TWorkerConnectionHolder
{
public:
    explicit TWorkerConnectionHolder(TFbConnection* AConnection, int AMaxMilliseconds = 20000)
        : FThread([this, Mutex = AConnection->Mutex(), AMaxMilliseconds] {
            Mutex->lock();
            std::unique_lock<std::mutex> lock(FState);
            FHeld = true;
            FChanged.notify_all();
            FChanged.wait_for(lock, std::chrono::milliseconds(AMaxMilliseconds), [this] { return FRelease; });
            FHeld = false;
            Mutex->unlock();
        })
    {
        std::unique_lock<std::mutex> lock(FState);
        FChanged.wait(lock, [this] { return FHeld; });
    }
    ~TWorkerConnectionHolder()
    {
        Release();
        FThread.join();
    }
    TWorkerConnectionHolder(const TWorkerConnectionHolder&) = delete;
    TWorkerConnectionHolder& operator=(const TWorkerConnectionHolder&) = delete;

    void Release()
    {
        std::lock_guard<std::mutex> lock(FState);
        FRelease = true;
        FChanged.notify_all();
    }
    bool Held() const
    {
        std::lock_guard<std::mutex> lock(FState);
        return FHeld;
    }

private:
    mutable std::mutex FState;
    std::condition_variable FChanged;
    bool FHeld = false;
    bool FRelease = false;
    std::thread FThread; // last: it starts at once and uses the members above
};
