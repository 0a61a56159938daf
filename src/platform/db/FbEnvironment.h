#pragma once

#include <QString>

namespace Firebird {
class IMaster;
class IUtil;
} // namespace Firebird

// Prepares the process for the embedded engine; idempotent and thread-safe.
// It must run before the first attach: the engine reads FIREBIRD_LOCK once.
// The lock folder is private to the user (0700), so a Firebird server running
// on the machine under another account can neither block nor see our locks.
// Every attach made through this layer also forces the embedded provider in its
// parameter block, so no server is ever contacted.
void FbPrepareEnvironment();

// The folder that FbPrepareEnvironment chose for the engine's lock files.
QString FbLockFolder();

// The engine's master interface (prepares the environment on first use).
Firebird::IMaster* FbMaster();
Firebird::IUtil* FbUtil();
