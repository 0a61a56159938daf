#pragma once

// Points the scanner library at tests/support/sane, whose dll.conf lists only the
// `test` backend: two virtual devices with settable pictures, speeds and faults, and
// none of the machine's real scanners. Call before the first scanner call of the
// process (a test fixture's SetUpTestSuite), since the library reads it once.
void UseSaneTestBackend();
