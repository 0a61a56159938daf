#pragma once

// A folder the user may not write to, for tests of what the program tells the user then.
// Root writes past a folder's permissions, so a test that runs as root first gives up
// that power: it drops the capabilities that let a process read, write and search past
// permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER). It cannot be undone, so
// only a child process does it (RunCurrentTestInChild), before it starts any thread that
// writes files: a thread takes the capabilities of the thread that starts it. True when
// the process now meets file permissions (an ordinary user always does).
bool DropFilePermissionOverride();
