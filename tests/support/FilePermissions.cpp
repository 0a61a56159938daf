/*
 * Removes the three capabilities that let a process pass file permissions from the calling
 * thread's effective, permitted and inheritable sets, using raw capget and capset calls.
 */
#include "FilePermissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

bool DropFilePermissionOverride()
{
    // The system calls themselves: libcap is not among the program's dependencies.
    __user_cap_header_struct header {};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER }) {
        // Capabilities are stored as 32-bit words: CAP_FOWNER, number 3, is bit 3 (mask 8) of
        // data[0].
        const unsigned bit = 1u << (capability % 32);
        data[capability / 32].effective &= ~bit;
        data[capability / 32].permitted &= ~bit;
        data[capability / 32].inheritable &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}
