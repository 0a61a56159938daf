/*
 * Points the SANE library at a chosen configuration folder through SANE_CONFIG_DIR. Also resets
 * the test backend's device options to a known state. Options are set by name, in order, so a
 * later entry overrides an earlier one.
 */
#include "SaneTestBackend.h"

#include "platform/scan/ScanDevice.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

void UseSaneTestBackend()
{
    // No trailing colon: the library would then add its system folders to ours.
    qputenv("SANE_CONFIG_DIR", VELORA_SANE_TEST_CONFIG_DIR);
}

void UseSaneWithoutDevices()
{
    const QString folder = QDir::homePath() + QStringLiteral("/sane-without-devices");
    QDir().mkpath(folder);
    // An empty dll.conf lists no backend, so the library finds no device. Truncate creates or
    // empties the file, which closes when list goes out of scope.
    QFile list(folder + QStringLiteral("/dll.conf"));
    list.open(QIODevice::WriteOnly | QIODevice::Truncate);
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder));
}

void SetUpSaneTestDevice(const TSaneSettings& ASettings, const QString& ADevice)
{
    const std::shared_ptr<TScanDevice> device = TScanDevice::Open(ADevice);
    // Colour first: the three-pass options exist only in colour.
    const TSaneSettings defaults { { "enable-test-options", false }, { "mode", "Color" }, { "three-pass", false },
        { "mode", "Gray" }, { "depth", 8 }, { "hand-scanner", false }, { "resolution", 50 },
        { "test-picture", "Solid black" }, { "ppl-loss", 0 }, { "read-limit", false }, { "read-delay", false },
        { "read-return-value", "Default" }, { "select-fd", true }, { "tl-x", 0 }, { "tl-y", 0 }, { "br-x", 80 },
        { "br-y", 100 } };
    // Defaults first, then ASettings, so the test's values win: {"resolution", 100} replaces 50.
    for (const TSaneSettings* settings : { &defaults, &ASettings })
        for (const auto& [name, value] : *settings)
            device->SetValue(QString::fromLatin1(name), value);
}
