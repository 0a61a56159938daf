#include "CollectionWindowFixture.h"
#include "CountsTestCollection.h"
#include "ItemViewClicks.h"
#include "browse/CollectionFields.h"
#include "browse/CollectionLoader.h"
#include "browse/CollectionQueryBuilder.h"
#include "browse/StatusTree.h"
#include "browse/ViewByList.h"
#include "collection/CollectionGridView.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// The counts the Collection window shows beside its page (list rows, status tree, page
// counter, status bar) against what the engine counts for the page's own filter, on a
// collection with shared keywords, doubled links and country names without IDs.

namespace {

constexpr int Deadline = 30000;

class CollectionWindowCounts : public CollectionWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenCollection(TTestDatabase::tdEmpty, [this](TFbConnection& AConnection) {
            FData.Fill(AConnection);
            QStringList texts;
            for (const TCollectionField* field : GroupableFields())
                if (field->GroupKind == gkValue)
                    texts << field->Column;
            FData.FillTexts(AConnection, texts);
        }));
        // Four records a page: Germany's six need two.
        Settings->PageSize = 4;
        OpenWindow();
        ASSERT_TRUE(Page()->Active());
        // The navigation panel shows in the main window's navigation pane.
        FPane = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(FPane.get());
        layout->addWidget(FWindow->NavigationPanel());
        FPane->resize(240, 700);
        FPane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FPane.get()));
    }
    void TearDown() override
    {
        if (FWindow && FPane)
            FWindow->NavigationPanel()->setParent(FWindow.get());
        FPane.reset();
        CollectionWindowTest::TearDown();
    }

    TCollectionLoader* Loader() const { return FWindow->Loader(); }
    bool Idle() const
    {
        return !FWindow->FViewByList->tmrViewByList->isActive()
            && !FWindow->FStatusTree->tmrViewByListStatus->isActive() && !Loader()->tmrPaging->isActive()
            && Loader()->FInProgress == 0 && !Loader()->LoadPending() && !Loader()->Counting();
    }
    // Waits until the page has been loaded again with another filter.
    void WaitForFilter(const QString& AOld) const
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Idle() && Loader()->MainFilter() != AOld; }, Deadline))
            << Loader()->MainFilter().toStdString();
    }

    void ChooseViewBy(const QString& ACaption)
    {
        if (FWindow->cbViewBy->currentText() == ACaption)
            return;
        FWindow->cbViewBy->setFocus();
        QTest::keyClicks(FWindow->cbViewBy, ACaption);
        ASSERT_EQ(FWindow->cbViewBy->currentText(), ACaption);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, Deadline));
    }
    void TickViewBy(const QString& AName)
    {
        QAbstractItemModel* list = FWindow->dsViewByChecks;
        const int row = RowStartingWith(list, AName + QStringLiteral("  ("));
        ASSERT_GE(row, 0) << AName.toStdString();
        const QString old = Loader()->MainFilter();
        ASSERT_TRUE(ClickCheckBox(FWindow->dbgViewBy, list->index(row, 0))) << AName.toStdString();
        ASSERT_EQ(list->index(row, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked) << AName.toStdString();
        WaitForFilter(old);
    }
    QModelIndex StatusIndex(const QString& AName) const
    {
        const QAbstractItemModel* tree = FWindow->FStatusTree->Model();
        for (int group = 0; group < tree->rowCount(); ++group) {
            const QModelIndex parent = tree->index(group, 0);
            const int row = RowStartingWith(tree, AName + QStringLiteral(" ("), parent);
            if (row >= 0)
                return tree->index(row, 0, parent);
        }
        return {};
    }
    void TickStatus(const QString& AName)
    {
        const QModelIndex index = StatusIndex(AName);
        ASSERT_TRUE(index.isValid()) << AName.toStdString();
        const QString old = Loader()->MainFilter();
        ASSERT_TRUE(ClickCheckBox(FWindow->tlViewByStatus, index)) << AName.toStdString();
        WaitForFilter(old);
    }

    // The number in "Name  (12)" or "Name (12)".
    static qint64 CountInText(const QString& AText)
    {
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\((\\d+)\\)$")).match(AText);
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    }

    QSet<qint64> IdsOf(const QString& AWhere) const
    {
        QSet<qint64> ids;
        for (const QVector<QVariant>& row :
            Connection()->Select(QStringLiteral("SELECT COL.ID FROM STM_COLLECTION COL") + AWhere).Rows)
            ids.insert(row.at(0).toLongLong());
        return ids;
    }

    // Every count shown is the engine's count of the page's filter, and the page buttons
    // reach each of those records exactly once.
    void ExpectCountsOfThePageFilter()
    {
        const QString where = Loader()->MainFilter();
        const qint64 expected = TCountsTestCollection::CountOf(*Connection(), where);
        EXPECT_EQ(Loader()->FRecCount, expected) << where.toStdString();
        EXPECT_EQ(FWindow->labItemsCount->text(), QStringLiteral("of %1").arg(expected));
        const qint64 onPage = std::min<qint64>(expected, Settings->PageSize);
        EXPECT_EQ(FStatusBar.Panels[0],
            onPage == expected ? QStringLiteral("Showing %1 Records").arg(expected)
                               : QStringLiteral("Showing %1 of %2 Records").arg(onPage).arg(expected));

        QSet<qint64> seen;
        for (int page = 0; page < 10; ++page) {
            for (int row = 0; row < Page()->RecordCount(); ++row)
                EXPECT_FALSE(seen.contains(IdOfRow(row))) << "record " << IdOfRow(row) << " on two pages";
            for (int row = 0; row < Page()->RecordCount(); ++row)
                seen.insert(IdOfRow(row));
            if (Loader()->PageWindow().To >= Loader()->FRecCount)
                break;
            const int from = Loader()->PageWindow().From;
            QTest::mouseClick(FWindow->btnItemsNext, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return Loader()->PageWindow().From != from && Idle(); }, Deadline));
        }
        EXPECT_EQ(seen, IdsOf(where)) << where.toStdString();
    }

    TCountsTestCollection FData;
    TStatusBarHost FStatusBar;
    std::unique_ptr<QWidget> FPane;
};

struct TCountCase
{
    const char* Name;
    QString ViewBy;
    QStringList Before; // statuses ticked before the list rows
    QStringList Rows;
    QStringList After; // statuses ticked after them
};

void PrintTo(const TCountCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

class CollectionWindowCountCases : public CollectionWindowCounts, public ::testing::WithParamInterface<TCountCase>
{
};

} // namespace

// Rows ticked in the view-by list and the status tree, in the order a user might tick
// them; the counts follow the page's filter however the rows' own counts add up.
TEST_P(CollectionWindowCountCases, TheCountShownIsTheCountOfThePageFilter)
{
    const TCountCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ChooseViewBy(c.ViewBy));
    for (const QString& status : c.Before)
        ASSERT_NO_FATAL_FAILURE(TickStatus(status));
    for (const QString& row : c.Rows)
        ASSERT_NO_FATAL_FAILURE(TickViewBy(row));
    for (const QString& status : c.After)
        ASSERT_NO_FATAL_FAILURE(TickStatus(status));
    ASSERT_FALSE(Loader()->MainFilter().isEmpty());
    ExpectCountsOfThePageFilter();
}

INSTANTIATE_TEST_SUITE_P(Filters, CollectionWindowCountCases,
    ::testing::Values(TCountCase { "KeywordsThatShareRecords", QStringLiteral("Keywords"), {},
                          { QStringLiteral("Birds"), QStringLiteral("Ships") }, {} },
        TCountCase {
            "CountryWhoseRecordsPartlyLackTheName", QStringLiteral("Country"), {}, { QStringLiteral("Germany") }, {} },
        TCountCase { "StatusWithADoubledLink", QStringLiteral("Country"), { QStringLiteral("Have") }, {}, {} },
        TCountCase { "StatusThenCountry", QStringLiteral("Country"), { QStringLiteral("Wish") },
            { QStringLiteral("Austria") }, {} },
        TCountCase { "CountryThenStatus", QStringLiteral("Country"), {}, { QStringLiteral("Austria") },
            { QStringLiteral("Wish") } },
        TCountCase { "KeywordThenStatus", QStringLiteral("Keywords"), {}, { QStringLiteral("Trains") },
            { QStringLiteral("Wish") } }),
    [](const ::testing::TestParamInfo<TCountCase>& AInfo) { return std::string(AInfo.param.Name); });

// Each row of the lists counts exactly the records that ticking it alone shows.
TEST_F(CollectionWindowCounts, EveryRowCountsTheRecordsItFilters)
{
    for (const QString& field : { QStringLiteral("Country"), QStringLiteral("Keywords") }) {
        SCOPED_TRACE(field.toStdString());
        ASSERT_NO_FATAL_FAILURE(ChooseViewBy(field));
        const int index = FWindow->cbViewBy->currentIndex();
        int values = 0;
        TDataSet* list = FWindow->FViewByList->tabFilteredBy;
        const int sortField = list->FieldByName(QStringLiteral("SORT"))->Index();
        const int idField = list->FieldByName(QStringLiteral("ID"))->Index();
        const int countField = list->FieldByName(QStringLiteral("REC_COUNT"))->Index();
        const int nameField = list->FieldByName(QStringLiteral("NAME"))->Index();
        for (int row = 0; row < list->RecordCount(); ++row) {
            const int sort = list->RowValue(row, sortField).toInt();
            if (ViewByRowKind(sort) != crkValue)
                continue;
            ++values;
            const TViewByCheck check { sort, list->RowValue(row, idField).toString(), 0 };
            const QString where = QStringLiteral(" WHERE ") + BuildViewByClause(index, { check });
            const QString name = list->RowValue(row, nameField).toString();
            EXPECT_EQ(
                list->RowValue(row, countField).toLongLong(), TCountsTestCollection::CountOf(*Connection(), where))
                << name.toStdString();
            // A country none of whose records holds its name is named by the country list.
            EXPECT_FALSE(name.isEmpty()) << check.Id.toStdString();
        }
        EXPECT_EQ(values, field == QLatin1String("Country") ? 4 : 3) << "four countries, three keywords";
    }

    for (const auto& [name, id] : { std::pair { QStringLiteral("Have"), FData.Have },
             std::pair { QStringLiteral("Wish"), FData.Wish }, std::pair { QStringLiteral("Trade"), FData.Trade } }) {
        const QModelIndex index = StatusIndex(name);
        ASSERT_TRUE(index.isValid()) << name.toStdString();
        EXPECT_EQ(CountInText(index.data().toString()),
            TCountsTestCollection::CountOf(*Connection(), QStringLiteral(" WHERE ") + BuildStatusClause({ id })))
            << name.toStdString();
    }
}

// The row of empty texts shows what it counts when ticked, and "(undefined)" adds the
// records without a value. Under "Have" the row holds empty texts alone (G1, A2), beside
// two records without a value (G2, G5). The list, its check box and the page are the
// window's own; nothing of the main window takes part in what a tick filters, so the
// window alone shows it.
TEST_F(CollectionWindowCounts, TheRowOfEmptyTextsShowsTheRecordsItCounts)
{
    ASSERT_NO_FATAL_FAILURE(TickStatus(QStringLiteral("Have")));
    for (const QString& field : { QStringLiteral("Series"), QStringLiteral("Purchase From") }) {
        SCOPED_TRACE(field.toStdString());
        ASSERT_NO_FATAL_FAILURE(ChooseViewBy(field));
        QAbstractItemModel* list = FWindow->dsViewByChecks;
        const int empty = RowStartingWith(list, QStringLiteral("  ("));
        ASSERT_GE(empty, 0);
        EXPECT_EQ(CountInText(list->index(empty, 0).data().toString()), 2);

        QString old = Loader()->MainFilter();
        ASSERT_TRUE(ClickCheckBox(FWindow->dbgViewBy, list->index(empty, 0)));
        ASSERT_NO_FATAL_FAILURE(WaitForFilter(old));
        EXPECT_EQ(FStatusBar.Panels[0], QStringLiteral("Showing 2 Records")) << Loader()->MainFilter().toStdString();
        ExpectCountsOfThePageFilter();

        old = Loader()->MainFilter();
        ASSERT_TRUE(
            ClickCheckBox(FWindow->dbgViewBy, list->index(RowStartingWith(list, QStringLiteral("(undefined)")), 0)));
        ASSERT_NO_FATAL_FAILURE(WaitForFilter(old));
        EXPECT_EQ(FStatusBar.Panels[0], QStringLiteral("Showing 4 Records")) << Loader()->MainFilter().toStdString();
        ExpectCountsOfThePageFilter();

        // Back to "(all)" for the next field.
        old = Loader()->MainFilter();
        ASSERT_TRUE(ClickCheckBox(FWindow->dbgViewBy, list->index(RowStartingWith(list, QStringLiteral("(all)")), 0)));
        ASSERT_NO_FATAL_FAILURE(WaitForFilter(old));
    }
}

// The status bar's count of selected records follows every click, with or without
// Shift and Ctrl, and a new page leaves no count of rows that are gone.
TEST_F(CollectionWindowCounts, TheSelectedCountFollowsEveryClickAndEveryLoad)
{
    TGridTableView* table = FWindow->tvListDetails;
    const int column = table->ModelColumnOf(table->ColumnIndex(QStringLiteral("NAME")));
    auto click = [&](int ARow, Qt::KeyboardModifiers AModifiers) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, AModifiers,
            table->visualRect(table->model()->index(ARow, column)).center());
    };
    auto shown = [this]() -> QString {
        const int selected = FWindow->GridView(FWindow->ActiveView())->SelectedRowsInOrder().size();
        return selected > 1 ? QStringLiteral("%1 Selected Records").arg(selected) : QString();
    };
    ASSERT_EQ(Page()->RecordCount(), 4);
    const struct
    {
        int Row;
        Qt::KeyboardModifiers Modifiers;
    } steps[] = {
        { 0, Qt::NoModifier },
        { 2, Qt::ControlModifier },
        { 3, Qt::ShiftModifier },
        { 0, Qt::ShiftModifier },
        { 1, Qt::ControlModifier },
        { 1, Qt::NoModifier },
        { 3, Qt::ControlModifier },
    };
    int several = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Row);
        click(step.Row, step.Modifiers);
        EXPECT_EQ(FStatusBar.Panels[1], shown());
        several += shown().isEmpty() ? 0 : 1;
    }
    EXPECT_GE(several, 4) << "the clicks selected several rows most of the time";
    EXPECT_EQ(FStatusBar.Panels[1], QStringLiteral("2 Selected Records"));

    // The next page: the selected rows are gone, and so is their count.
    QTest::mouseClick(FWindow->btnItemsNext, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Loader()->PageWindow().From == 4 && Idle(); }, Deadline));
    EXPECT_EQ(FStatusBar.Panels[1], shown());
    click(0, Qt::NoModifier);
    click(1, Qt::ControlModifier);
    EXPECT_EQ(FStatusBar.Panels[1], QStringLiteral("2 Selected Records")) << shown().toStdString();
}
