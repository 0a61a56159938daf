#include "browse/FilterPanel.h"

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
    for (const TCase& each : { TCase { "Collection", collection }, TCase { "Statistics", statistics } }) {
        SCOPED_TRACE(each.Window);
        TFilterPanel panel(each.Options);
        panel.show();
        EXPECT_EQ(panel.objectName(), QStringLiteral("panFilter"));
        EXPECT_EQ(panel.dbeFilterString->placeholderText(), each.Options.SearchPlaceholder);
        EXPECT_EQ(panel.dbeFilterFields->count(), each.Options.SearchFields.size());
        EXPECT_EQ(panel.cbParFilterDate2->currentText(), QStringLiteral("Date of Expiry"));
        EXPECT_EQ(panel.btnItemsNext != nullptr, each.Options.PageWindow);
        EXPECT_EQ(panel.findChild<QSpinBox*>(QStringLiteral("dbeParItemsFrom")) != nullptr, each.Options.PageWindow);
        // Made collapsed: only the search row.
        EXPECT_FALSE(panel.IsOpen());
        EXPECT_EQ(panel.height(), each.Options.CollapsedHeight);
        EXPECT_FALSE(panel.panFilterParams->isVisible());
        panel.SetOpen(true);
        EXPECT_TRUE(panel.panFilterParams->isVisible());
        if (each.Options.OpenHeight >= 0)
            EXPECT_EQ(panel.height(), each.Options.OpenHeight);
        else
            EXPECT_GT(panel.maximumHeight(), each.Options.CollapsedHeight);
        panel.SetOpen(false);
        EXPECT_EQ(panel.height(), each.Options.CollapsedHeight);
    }
}
