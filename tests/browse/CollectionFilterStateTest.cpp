/*
 * Tests how the window's lists become filter state: view-by checks from a navigation list, checked
 * status IDs from the status tree, and quick-filter values looked up in a lookup list. Each test
 * builds an in-memory TDataSet with hand-made rows. The view-by test also checks that reading the
 * list keeps its current row and fires no scroll event, and that a closed list yields nothing.
 */
#include "browse/CollectionFilterState.h"

#include "platform/db/DataSet.h"

#include <gtest/gtest.h>

// Collecting the state from the navigation lists and the lookup lists: the checked rows,
// read without moving the lists' current rows.

namespace {

// A view-by list as the window builds it: the added rows first, then the values.
void FillViewBy(TDataSet& AList)
{
    // Only CHECKED, SORT, ID and REC_COUNT are filled by add; NAME stays null.
    AList.AddFieldDef(QStringLiteral("CHECKED"), ftInteger);
    AList.AddFieldDef(QStringLiteral("SORT"), ftInteger);
    AList.AddFieldDef(QStringLiteral("ID"), ftString, 50);
    AList.AddFieldDef(QStringLiteral("REC_COUNT"), ftInteger);
    AList.AddFieldDef(QStringLiteral("NAME"), ftString, 50);
    AList.CreateDataSet();
    const auto add = [&AList](int AChecked, int ASort, const QString& AId, int ACount) {
        AList.Append();
        AList.FieldByName(QStringLiteral("CHECKED"))->SetAsInteger(AChecked);
        AList.FieldByName(QStringLiteral("SORT"))->SetAsInteger(ASort);
        AList.FieldByName(QStringLiteral("ID"))->SetAsString(AId);
        AList.FieldByName(QStringLiteral("REC_COUNT"))->SetAsInteger(ACount);
        AList.Post();
    };
    // Rows are told apart by SORT, not by ID. They are the unchecked all row, the checked
    // undefined row, and then the values.
    add(0, ViewBySortAll, QStringLiteral("all"), 0);
    add(1, ViewBySortUndefined, QStringLiteral("undefined"), 0);
    // A real value that reads "all", and one ID on two rows (a country under two names).
    add(1, ViewBySortValue, QStringLiteral("all"), 4);
    add(1, ViewBySortValue, QStringLiteral("12"), 10);
    add(0, ViewBySortValue, QStringLiteral("12"), 3);
    add(0, ViewBySortValue, QStringLiteral("40"), 7);
}

} // namespace

TEST(CollectionFilterState, ViewByChecksAreToldBySortAndAddUpSharedIds)
{
    TDataSet list;
    FillViewBy(list);
    // Row 5 is made current and a scroll counter is hooked only after filling, so any move during
    // collection would show.
    list.SetRecNo(5);
    int scrolls = 0;
    list.AfterScroll = [&scrolls](TDataSet&) { ++scrolls; };

    // Three checks come back: the undefined row, the value 'all' with its 4 records, and ID 12
    // with 10 + 3 = 13. The unchecked twin's count is added to the checked row.
    const QVector<TViewByCheck> checks = CollectViewByChecks(&list);
    ASSERT_EQ(checks.size(), 3);
    EXPECT_TRUE(checks.at(0).IsUndefined());
    EXPECT_FALSE(checks.at(1).IsAll());
    EXPECT_EQ(checks.at(1).Id, QStringLiteral("all"));
    EXPECT_EQ(checks.at(1).RecCount, 4);
    EXPECT_EQ(checks.at(2).RecCount, 13);
    EXPECT_EQ(list.RecNo(), 5);
    EXPECT_EQ(scrolls, 0);

    // A closed list yields no checks.
    list.Close();
    EXPECT_TRUE(CollectViewByChecks(&list).isEmpty());
}

TEST(CollectionFilterState, CheckedStatusesIncludeTheAddedRows)
{
    TDataSet tree;
    tree.AddFieldDef(QStringLiteral("ID"), ftInteger);
    tree.AddFieldDef(QStringLiteral("CHECKED"), ftInteger);
    tree.CreateDataSet();
    // A null CHECKED counts as unchecked. The unchecked StatusAllId row is left out and the
    // checked StatusUndefinedId row is kept, in the tree's order.
    for (const auto& row : { std::pair<int, QVariant> { 2, 1 }, { 3, QVariant() }, { 4, 0 }, { StatusAllId, 0 },
             { StatusUndefinedId, 1 } }) {
        tree.Append();
        tree.FieldByName(QStringLiteral("ID"))->SetAsInteger(row.first);
        tree.FieldByName(QStringLiteral("CHECKED"))->SetValue(row.second);
        tree.Post();
    }
    EXPECT_EQ(CollectCheckedStatusIds(&tree), (QList<int> { 2, StatusUndefinedId }));
    EXPECT_TRUE(CollectCheckedStatusIds(nullptr).isEmpty());
}

TEST(CollectionFilterState, QuickFilterValuesComeFromTheLookupList)
{
    TDataSet countries;
    countries.AddFieldDef(QStringLiteral("ID"), ftInteger);
    countries.AddFieldDef(QStringLiteral("NAME"), ftString, 50);
    countries.CreateDataSet();
    for (const auto& row : { std::pair<int, QString> { 12, "Austria" }, { 40, "France" }, { 41, "O'Land" } }) {
        countries.Append();
        countries.FieldByName(QStringLiteral("ID"))->SetAsInteger(row.first);
        countries.FieldByName(QStringLiteral("NAME"))->SetAsString(row.second);
        countries.Post();
    }
    // 'Gone' is missing from the list and drops out; the rest keep the order of the checked names,
    // O'Land before Austria.
    const QStringList checked { QStringLiteral("O'Land"), QStringLiteral("Gone"), QStringLiteral("Austria") };
    // With the last argument true the matching IDs come back as text; with false the names
    // themselves come back.
    EXPECT_EQ(ResolveQuickFilterValues(&countries, QStringLiteral("NAME"), checked, true),
        (QStringList { QStringLiteral("41"), QStringLiteral("12") }));
    EXPECT_EQ(ResolveQuickFilterValues(&countries, QStringLiteral("NAME"), checked, false),
        (QStringList { QStringLiteral("O'Land"), QStringLiteral("Austria") }));
    // Nothing found: the caller clears the row's check list and the row adds no clause.
    EXPECT_TRUE(
        ResolveQuickFilterValues(&countries, QStringLiteral("NAME"), { QStringLiteral("Gone") }, true).isEmpty());
}
