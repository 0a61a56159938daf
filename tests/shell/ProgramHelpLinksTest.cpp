#include "FakeDesktopOpener.h"
#include "TestMessages.h"
#include "VirtualDisplay.h"
#include "WholeProgramTest.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/VeloraLinks.h"
#include "shell/FormVeloraHome.h"
#include "shell/FormVeloraMain.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

// Help and the maker's support page on a desktop that has no program for them: the
// desktop's opener starts, finds nothing and ends with an error, which the user is told.
// Only a program on a real display hands addresses to the desktop (the offscreen
// platform has no desktop), so the test runs itself again on an X server of its own.

namespace {

using ProgramHelpLinks = WholeProgramTest;

TEST_F(ProgramHelpLinks, AnAddressNoProgramOpensIsTold)
{
    if (!GoOnOnVirtualDisplay())
        return;

    const TFakeDesktopOpener opener(3);
    ASSERT_TRUE(opener.IsValid());
    ASSERT_TRUE(StartProgram());
    TfrmVeloraMain* main = MainWindow();
    // The help page lies beside the program, not beside this test binary.
    Settings->ApplicationPath = QFileInfo(QStringLiteral(VELORA_PROGRAM)).path() + QLatin1Char('/');
    const QString helpFile = HelpFileName(Settings->ApplicationPath);
    ASSERT_TRUE(QFileInfo(helpFile).isFile()) << helpFile.toStdString();
    auto* home = qobject_cast<TfrmVeloraHome*>(main->GroupWindow(TfrmVeloraMain::giHome));
    ASSERT_NE(home, nullptr);

    const struct
    {
        const char* Name;
        std::function<::testing::AssertionResult()> Click;
        QString Address;
    } cases[] = {
        { "ribbon Help", [&] { return ClickAction(main->acnHelpFile); }, helpFile },
        { "ribbon Online Support", [&] { return ClickAction(main->acnOnlineSupport); }, OnlineSupportUrl().toString() },
        { "Home's Get Help", [&] { return Click(home->findChild<QLabel*>(QStringLiteral("lnkGetHelp"))); }, helpFile },
        { "Home's Online Support", [&] { return Click(home->findChild<QLabel*>(QStringLiteral("lnkOnlineSupport"))); },
            OnlineSupportUrl().toString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const qsizetype shownBefore = TestMessages::Shown().size();
        const qsizetype openedBefore = opener.Opened().size();
        ASSERT_TRUE(c.Click());
        ASSERT_TRUE(WaitFor([&] { return TestMessages::Shown().size() > shownBefore; }, 15000))
            << "nothing was told; the opener was given " << opener.Opened().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(TestMessages::Shown().last().Type, TMsgDlgType::mtError);
        EXPECT_EQ(TestMessages::LastText(), TesResourceString::CannotOpenUrl(c.Address));
        EXPECT_EQ(opener.Opened().mid(openedBefore), QStringList { c.Address });
    }
}

} // namespace
