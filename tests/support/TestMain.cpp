#include "TestMessages.h"
#include "platform/ui/UiFont.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// Clears the recorded messages before every test.
class MessageReset : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { TestMessages::Reset(); }
};
} // namespace

// Every test binary runs headless in a home folder of its own, so settings,
// databases and lock files never touch the developer's real ones.
int main(int argc, char** argv)
{
    // A screen of a common laptop's size, so windows open at the size a user meets and the
    // main window lies within its platform window (the offscreen default is 800 x 800).
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VELORA_SOURCE_DIR "/tests/support/OffscreenScreen.json");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/velora-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray homePath = QFile::encodeName(home.path());
    qputenv("HOME", homePath);
    qputenv("XDG_CONFIG_HOME", homePath + "/.config");
    qputenv("XDG_DATA_HOME", homePath + "/.local/share");
    qputenv("XDG_CACHE_HOME", homePath + "/.cache");
    qputenv("XDG_RUNTIME_DIR", homePath + "/.runtime");
    QDir(home.path()).mkpath(QStringLiteral(".runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/.runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QApplication app(argc, argv);
    InstallUiFont();
    TestMessages::Install();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new MessageReset);
    return RUN_ALL_TESTS();
}
