#pragma once

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// Points the scanner library at tests/support/sane, whose dll.conf lists only the
// `test` backend: two virtual devices with settable pictures, speeds and faults, and
// none of the machine's real scanners. Call before the first scanner call of the
// process (a test fixture's SetUpTestSuite), since the library reads it once.
void UseSaneTestBackend();

// Points the scanner library at an empty configuration in the test's home folder: a
// system without any device. The same rule: before the library's first call.
void UseSaneWithoutDevices();

// Settings of the test backend's options, by name.
using TSaneSettings = std::vector<std::pair<const char*, QVariant>>;

// Opens the test device ADevice, puts every option the scanner tests touch back to the
// configuration's values, applies ASettings and closes it again. The backend keeps a
// device's settings from one opening to the next within a process, so a window that
// opens the device afterwards finds them.
void SetUpSaneTestDevice(const TSaneSettings& ASettings = {}, const QString& ADevice = QStringLiteral("test:0"));
