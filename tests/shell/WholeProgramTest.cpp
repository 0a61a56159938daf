#include "WholeProgramTest.h"

#include "collection/FormVeloraCollection.h"
#include "framework/TesSettings.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/NavigationPane.h"
#include "shell/FormVeloraMain.h"

#include <QDir>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>

#include <csignal>

// The program as the user starts it, and ends it from the system: the fixture's own
// promises, which every whole-program flow builds on.

namespace {

using WholeProgram = WholeProgramTest;

TEST_F(WholeProgram, StartsOnItsCollectionAndEndsOnSigtermAsOnExit)
{
    ASSERT_TRUE(StartProgram());
    // The window opens within the screen, where every click of the user lands.
    TfrmVeloraMain* main = MainWindow();
    EXPECT_TRUE(main->screen()->geometry().contains(main->geometry()))
        << main->screen()->geometry().width() << "x" << main->screen()->geometry().height();
    TfrmVeloraCollection* collection = OpenCollection();
    ASSERT_NE(collection, nullptr);
    const QString general = Settings->UserStuffPath + QStringLiteral("General.ini");
    RaiseSignal(SIGTERM);
    ASSERT_TRUE(EndProgram());
    EXPECT_EQ(TIniFile(general).ReadInteger(QStringLiteral("Main"), QStringLiteral("START_MODULE"), -1),
        TfrmVeloraMain::giCollection);
}

// A click the user could not make fails: behind a disabled parent, and in a window that
// a modal one blocks.
TEST_F(WholeProgram, AClickTheUserCouldNotMakeFails)
{
    ASSERT_TRUE(StartProgram());
    TfrmVeloraMain* main = MainWindow();
    QWidget* target = main->NavBar->Group(TfrmVeloraMain::giCollection)->Button();
    EXPECT_TRUE(WhyUnreachable(target).isEmpty()) << WhyUnreachable(target).toStdString();
    main->NavBar->setEnabled(false);
    EXPECT_TRUE(WhyUnreachable(target).contains(QStringLiteral("disabled"))) << WhyUnreachable(target).toStdString();
    EXPECT_FALSE(Click(target));
    main->NavBar->setEnabled(true);

    QWidget modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    ASSERT_TRUE(WaitFor([&modal] { return modal.isVisible(); }));
    EXPECT_FALSE(Click(target));
    EXPECT_TRUE(WhyUnreachable(target).contains(QStringLiteral("blocked"))) << WhyUnreachable(target).toStdString();
}

} // namespace
