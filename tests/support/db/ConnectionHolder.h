#pragma once

#include "platform/db/FbConnection.h"

#include <QRecursiveMutex>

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
