/*
 * Tests for the filter panel shared by the Collection and Statistics windows, built from
 * TFilterPanelOptions. The first test builds one panel per window's options and checks its texts,
 * its count of search fields, whether the paging controls exist, and the heights SetOpen switches
 * between. The second opens a copy of the sample database and gives a Collection panel and a
 * Statistics-mark panel the same lookup lists. It then checks that both refill the Format check
 * list after that list is reopened. Each panel needs SetSources, then InitQuickFilter, before
 * FillFilterCheckList.
 */
#include "browse/FilterPanel.h"

#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "db/TestDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/CheckListDropDown.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

// One filter panel for the Collection and the Statistics window, each with its own texts
// and heights.

TEST(FilterPanel, EachWindowGetsItsOwnTextsAndHeights)
{
    struct TCase
    {
        const char* Window;
        TFilterPanelOptions Options;
    };
    TFilterPanelOptions collection;
    collection.SearchFields = { QStringLiteral("Search By All Fields"), QStringLiteral("Name") };
    TFilterPanelOptions statistics;
    statistics.SearchFields = { QStringLiteral("Search By All Fields") };
    statistics.SearchPlaceholder = QStringLiteral("Search Statistics");
    statistics.PageWindow = false;
    statistics.CollapsedHeight = 30;
    statistics.OpenHeight = 120;
    // The Collection case keeps the default placeholder, page window and heights, so only the
    // Statistics case overrides them.
    for (const TCase& each : { TCase { "Collection", collection }, TCase { "Statistics", statistics } }) {
        SCOPED_TRACE(each.Window);
        TFilterPanel panel(each.Options);
        // Shown so that isVisible on the parameter row reports the panel's own open state rather
        // than false for an unshown parent.
        panel.show();
        EXPECT_EQ(panel.objectName(), QStringLiteral("panFilter"));
        EXPECT_EQ(panel.dbeFilterString->placeholderText(), each.Options.SearchPlaceholder);
        EXPECT_EQ(panel.dbeFilterFields->count(), each.Options.SearchFields.size());
        EXPECT_EQ(panel.cbParFilterDate2->currentText(), QStringLiteral("Date of Expiry"));
        // Paging controls are only made for a page window, so the Statistics panel must have
        // neither the next button nor the spin box.
        EXPECT_EQ(panel.btnItemsNext != nullptr, each.Options.PageWindow);
        EXPECT_EQ(panel.findChild<QSpinBox*>(QStringLiteral("dbeParItemsFrom")) != nullptr, each.Options.PageWindow);
        // Made collapsed: only the search row.
        EXPECT_FALSE(panel.IsOpen());
        EXPECT_EQ(panel.height(), each.Options.CollapsedHeight);
        EXPECT_FALSE(panel.panFilterParams->isVisible());
        panel.SetOpen(true);
        EXPECT_TRUE(panel.panFilterParams->isVisible());
        // A negative OpenHeight gives no fixed open height, so only growth past the collapsed
        // height is checked.
        if (each.Options.OpenHeight >= 0)
            EXPECT_EQ(panel.height(), each.Options.OpenHeight);
        else
            EXPECT_GT(panel.maximumHeight(), each.Options.CollapsedHeight);
        panel.SetOpen(false);
        EXPECT_EQ(panel.height(), each.Options.CollapsedHeight);
    }
}

// Each window's panel reads its own digit of a lookup list's refresh mark: a list
// reopened with as many rows but other values refills the check lists of both.
TEST(FilterPanel, EachWindowsPanelRefillsAfterAReopenWhateverTheOtherDid)
{
    TTestVelora velora;
    velora.OpenCopy(TTestDatabase::tdSample);
    TFbConnection* connection = velora.DM().ADConnection1;
    // Clearing every format and then setting two, such as F plus each ID, leaves the Format list
    // with exactly two distinct values.
    connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET FORMAT = NULL"));
    connection->Execute(
        QStringLiteral("UPDATE STM_COLLECTION SET FORMAT = 'F' || ID WHERE ID IN (SELECT FIRST 2 ID FROM "
                       "STM_COLLECTION ORDER BY ID)"));
    TDMVeloraList lists(&velora.DM());
    TDMVeloraTemp temp;
    TFilterPanelOptions collectionOptions;
    TFilterPanelOptions statisticsOptions;
    statisticsOptions.MarkReader = lmrStatistics;
    TFilterPanel collection(collectionOptions);
    TFilterPanel statistics(statisticsOptions);
    const auto formats = [](const TFilterPanel& APanel) {
        QStringList items;
        for (int i = 0; i < APanel.dbeFilterParCheck[2]->ItemCount(); ++i)
            items << APanel.dbeFilterParCheck[2]->Description(i);
        return items;
    };
    for (TFilterPanel* panel : { &collection, &statistics }) {
        // Both panels share one lists module, so both must see the same reopened list.
        panel->SetSources(&lists, temp.cdsFilterParameters);
        panel->InitQuickFilter();
        // Index 2 has to be the Format slot, or the check-list reads below would test another
        // list.
        ASSERT_EQ(panel->cbParFilter[2]->currentText(), QStringLiteral("Format"));
        panel->FillFilterCheckList(2);
        EXPECT_EQ(formats(*panel).size(), 2);
    }
    EXPECT_EQ(lists.tabFormat->Tag, LookupListReopenedMark - 11);

    const QString last = formats(collection).last();
    // Renaming the last value to G9 keeps the list at two rows while changing its content, so a
    // refill decided by row count alone would keep the stale item.
    connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET FORMAT = 'G9' WHERE FORMAT = ?"), { last });
    // The list is reopened before either panel refills, so both must notice the same reopen
    // regardless of which refills first.
    lists.SetDataSet(TDMVeloraList::llFormat, true);
    for (TFilterPanel* panel : { &collection, &statistics }) {
        panel->FillFilterCheckList(2);
        EXPECT_TRUE(formats(*panel).contains(QStringLiteral("G9")));
        EXPECT_FALSE(formats(*panel).contains(last));
    }
}
