#include "MainWindowTestHome.h"
#include "TestDatabase.h"
#include "browse/FilterPanel.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/DataModuleTessel.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/NavigationPaneSplitter.h"
#include "shell/FormVeloraMain.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

// The Collection window inside the main window, on a copy of the sample collection whose
// records use seven countries: a filter on all of them makes a caption far wider than
// the row it sits in.
TEST(MainWindowCollectionFilter, ALongFilterCaptionLeavesTheWindowAndThePaneTheirWidths)
{
    TTestVelora velora;
    TDMTessel tessel;
    DMTessel = &tessel;
    struct TReset
    {
        ~TReset() { DMTessel = nullptr; }
    } reset;
    qputenv("VELORA_SERVICE_URL", "http://127.0.0.1:1");
    ASSERT_TRUE(PrepareQuietMainWindowStart(velora.OpenCopy(TTestDatabase::tdSample)));
    TFbConnection* connection = DMVelora->ADConnection1;
    for (const char* country : { "Spain", "Italy" })
        connection->Execute(
            QStringLiteral("UPDATE STM_COLLECTION SET COU_ID = (SELECT ID FROM STM_COUNTRY WHERE NAME = "
                           "?), COU_NAME = ? WHERE ID = (SELECT MIN(ID) FROM STM_COLLECTION WHERE "
                           "COU_NAME = 'Germany')"),
            { QString::fromLatin1(country), QString::fromLatin1(country) });

    auto window = std::make_unique<TfrmVeloraMain>();
    frmVeloraMain = window.get();
    window->show();
    window->resize(1300, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->NavBar->SetActiveGroupIndex(TfrmVeloraMain::giCollection);
    auto* collection = qobject_cast<TfrmVeloraCollection*>(window->GroupWindow(TfrmVeloraMain::giCollection));
    ASSERT_NE(collection, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([collection] { return collection->FormShown(); }, 30000));
    window->resize(1300, 800);
    window->splNavBar->setSizes({ 220, window->splNavBar->width() - 220 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == 1300; }, 30000));
    QTest::qWait(1);
    const int windowWidth = window->width();
    const int paneWidth = window->NavBar->width();
    const int searchWidth = collection->dbeFilterString->width();
    ASSERT_GT(paneWidth, 100) << windowWidth << " " << collection->minimumSizeHint().width() << " "
                              << collection->width() << " " << window->minimumSizeHint().width();

    QAbstractItemModel* list = collection->dsViewByChecks;
    int checked = 0;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QString text = list->index(row, 0).data().toString();
        if (!text.startsWith(QLatin1Char('(')) && text.contains(QStringLiteral("  (")))
            checked += list->setData(list->index(row, 0), Qt::Checked, Qt::CheckStateRole) ? 1 : 0;
    }
    ASSERT_EQ(checked, 7);
    QLabel* caption = collection->labFilterCaption;
    ASSERT_TRUE(QTest::qWaitFor([caption] { return !caption->isHidden(); }, 30000));
    QTest::qWait(1);

    EXPECT_EQ(window->width(), windowWidth);
    EXPECT_EQ(window->NavBar->width(), paneWidth);
    EXPECT_EQ(collection->dbeFilterString->width(), searchWidth);
    // The pane can still be dragged wider and back while the filter is on.
    window->splNavBar->setSizes({ paneWidth + 120, window->splNavBar->width() - paneWidth - 120 });
    QTest::qWait(1);
    EXPECT_EQ(window->NavBar->width(), paneWidth + 120);
    window->splNavBar->setSizes({ paneWidth, window->splNavBar->width() - paneWidth });
    QTest::qWait(1);
    EXPECT_EQ(window->NavBar->width(), paneWidth);
    EXPECT_EQ(window->width(), windowWidth);

    window.reset();
    frmVeloraMain = nullptr;
}

// Home's "Search Records" switches to the Collection window with its filter panel open,
// and the ribbon's Advanced Filter pressed.
TEST(MainWindowCollectionFilter, SearchRecordsOnHomeOpensTheFilterPanel)
{
    TTestVelora velora;
    TDMTessel tessel;
    DMTessel = &tessel;
    struct TReset
    {
        ~TReset()
        {
            DMTessel = nullptr;
            frmVeloraMain = nullptr;
        }
    } reset;
    qputenv("VELORA_SERVICE_URL", "http://127.0.0.1:1");
    ASSERT_TRUE(PrepareQuietMainWindowStart(velora.OpenCopy(TTestDatabase::tdSample)));

    auto window = std::make_unique<TfrmVeloraMain>();
    frmVeloraMain = window.get();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget* home = window->GroupWindow(TfrmVeloraMain::giHome);
    ASSERT_NE(home, nullptr);
    auto* link = home->findChild<QLabel*>(QStringLiteral("lnkSearchRecords"));
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    auto* collection = qobject_cast<TfrmVeloraCollection*>(window->GroupWindow(TfrmVeloraMain::giCollection));
    ASSERT_NE(collection, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([collection] { return collection->FormShown(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([collection] { return collection->panFilter->IsOpen(); }, 30000));
    auto* ribbonAction = window->findChild<QAction*>(QStringLiteral("acnCollectionAdvancedFilter"));
    ASSERT_NE(ribbonAction, nullptr);
    EXPECT_TRUE(ribbonAction->isEnabled());
    EXPECT_TRUE(ribbonAction->isChecked());
    // The ribbon's button closes it again.
    ribbonAction->trigger();
    EXPECT_FALSE(collection->panFilter->IsOpen());
    EXPECT_FALSE(ribbonAction->isChecked());
    window.reset();
}
