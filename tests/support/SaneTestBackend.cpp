#include "SaneTestBackend.h"

#include <QtGlobal>

void UseSaneTestBackend()
{
    // No trailing colon: the library would then add its system folders to ours.
    qputenv("SANE_CONFIG_DIR", VELORA_SANE_TEST_CONFIG_DIR);
}
