#include "CollectionWindowFixture.h"
#include "FilterPanelChecks.h"
#include "SettleLayouts.h"
#include "TestMessages.h"
#include "browse/FilterPanel.h"
#include "browse/StatusTree.h"
#include "browse/ViewByList.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/CheckListDropDown.h"
#include "platform/ui/NullableDateEdit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>
#include <memory>

// The quick filter and the search of the Collection window on the sample collection of
// a real database file: the panel's state into the page, the rules of its rows and the
// Clear Filter action.

namespace {

class CollectionFilter : public CollectionWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenSample(lsOnUse));
        FTemp = std::make_unique<TDMVeloraTemp>();
        DMVeloraTemp = FTemp.get();
        FWindow = std::make_unique<TfrmVeloraCollection>();
        connect();
        FWindow->tmrFormShowTimer();
        ASSERT_TRUE(FWindow->tabCollectionList->Active());
        FTotal = FWindow->Loader()->FRecCount;
    }

    void TearDown() override
    {
        FWindow.reset();
        DMVeloraTemp = nullptr;
        FTemp.reset();
        CollectionWindowTest::TearDown();
    }

    void connect()
    {
        QObject::connect(FWindow->tabCollectionList, &TDataSet::EventFired, [this](TDataSetEvent AEvent) {
            if (AEvent == deAfterOpen)
                ++FOpens;
        });
    }

    qint64 RecCount() const { return FWindow->Loader()->FRecCount; }
    qint64 Count(const QString& AWhere) const
    {
        return Connection()
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION COL WHERE ") + AWhere)
            .toLongLong();
    }
    TFilterPanel* Panel() const { return FWindow->panFilter; }
    void Search()
    {
        QTest::keyClick(FWindow->dbeFilterString, Qt::Key_Return);
        ASSERT_FALSE(FWindow->Loader()->LoadPending());
        // A search shows its page first and finds its count on a worker.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !FWindow->Loader()->Counting(); }, 30000));
    }
    void ChooseParameter(int ARow, const QString& ACaption)
    {
        QComboBox* combo = FWindow->cbParFilter[ARow];
        const int index = combo->findText(ACaption);
        ASSERT_GE(index, 0) << ACaption.toStdString();
        combo->setCurrentIndex(index);
    }
    int CheckItem(int ARow, const QString& ADescription)
    {
        TCheckListDropDown* check = FWindow->dbeFilterParCheck[ARow];
        for (int i = 0; i < check->ItemCount(); ++i)
            if (check->Description(i) == ADescription) {
                check->SetChecked(i, true);
                return i;
            }
        return -1;
    }

    std::unique_ptr<TDMVeloraTemp> FTemp;
    qint64 FTotal = 0;
    int FOpens = 0;
};

} // namespace

// Enter in the search box runs the search; a typed "%" matches only itself.
TEST_F(CollectionFilter, EnterSearchesForTheTypedTextWildcardsIncluded)
{
    const QVariant id = Connection()->SelectValue(QStringLiteral("SELECT MIN(ID) FROM STM_COLLECTION"));
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'Qx 100% off' WHERE ID = ?"), { id });
    Connection()->Execute(QStringLiteral(
        "UPDATE STM_COLLECTION SET NAME = 'Qx 1000 off' WHERE ID = (SELECT MAX(ID) FROM STM_COLLECTION)"));
    TestMessages::Reset();
    QTest::keyClicks(FWindow->dbeFilterString, QStringLiteral("qx 100%"));
    Search();
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(RecCount(), 1);
    EXPECT_EQ(FWindow->tabCollectionList->FieldByName(QStringLiteral("ID"))->AsVariant(), id);
    EXPECT_TRUE(FWindow->FMainFilterActive);
    EXPECT_TRUE(Panel()->Highlighted());

    // The placeholder's own words, and blanks, search for nothing.
    for (const char* text : { "Search Records", "   " }) {
        FWindow->dbeFilterString->setText(QString::fromLatin1(text));
        Search();
        EXPECT_EQ(RecCount(), FTotal) << text;
    }
}

// Country and keyword lists filter by ID, the other lists by their quoted values; a
// checked value that has left its list adds nothing and is unchecked.
TEST_F(CollectionFilter, CheckListsFilterThePageAndAVanishedValueIsDropped)
{
    const QString country
        = Connection()
              ->SelectValue(QStringLiteral("SELECT FIRST 1 COU_NAME FROM STM_COLLECTION WHERE "
                                           "COU_ID IS NOT NULL GROUP BY COU_NAME ORDER BY COUNT(*) DESC"))
              .toString();
    const QString countryId
        = Connection()
              ->SelectValue(QStringLiteral("SELECT ID FROM STM_COUNTRY WHERE NAME = ?"), { country })
              .toString();
    ASSERT_EQ(FWindow->cbParFilter[0]->currentText(), QStringLiteral("Country"));
    FWindow->FillFilterCheckList(0);
    ASSERT_GE(CheckItem(0, country), 0);
    ChooseParameter(2, QStringLiteral("Series"));
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET SERIES = 'It''s gone' WHERE ID = (SELECT MIN(ID) "
                                         "FROM STM_COLLECTION WHERE COU_ID = ?)"),
        { countryId });
    DMVeloraList->SetDataSet(TDMVeloraList::llSeries, true);
    FWindow->FillFilterCheckList(2);
    ASSERT_GE(CheckItem(2, QStringLiteral("It's gone")), 0);
    Search();
    EXPECT_TRUE(FWindow->Loader()->MainFilter().contains(QStringLiteral(" (COL.COU_ID IN (") + countryId + ")) "));
    EXPECT_TRUE(FWindow->Loader()->MainFilter().contains(QStringLiteral(" (COL.SERIES IN ('It''s gone')) ")));
    EXPECT_EQ(RecCount(), 1);

    // The value leaves the collection, and its list after the reopen a save brings.
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET SERIES = NULL WHERE SERIES = 'It''s gone'"));
    DMVeloraList->SetDataSet(TDMVeloraList::llSeries, true);
    Search();
    EXPECT_FALSE(FWindow->Loader()->MainFilter().contains(QStringLiteral("SERIES")));
    EXPECT_TRUE(FWindow->dbeFilterParCheck[2]->CheckedIndexes().isEmpty());
    EXPECT_EQ(RecCount(), Count(QStringLiteral("COU_ID = ") + countryId));
}

// A parameter is offered in one row only, dates in none; a row shows the editor of its
// parameter, empty, and its check list fills from the new parameter's list.
TEST_F(CollectionFilter, ParameterRowsAreExclusiveAndRefillFromTheirNewList)
{
    ChooseParameter(1, QStringLiteral("Keyword"));
    for (int row : { 0, 2 }) {
        EXPECT_LT(FWindow->cbParFilter[row]->findText(QStringLiteral("Keyword")), 0) << row;
        // Given up by row 2, offered again.
        EXPECT_GE(FWindow->cbParFilter[row]->findText(QStringLiteral("Emission")), 0) << row;
    }
    EXPECT_LT(FWindow->cbParFilter[2]->findText(QStringLiteral("Country")), 0);
    for (int row = 0; row < 3; ++row)
        for (const char* date : { "Issued Date", "Expiry Date", "Postmark Date", "Purchase Date" })
            EXPECT_LT(FWindow->cbParFilter[row]->findText(QLatin1String(date)), 0) << row << date;

    // A list row turned into a text row: an empty text edit, no check list.
    FWindow->FillFilterCheckList(0);
    ASSERT_GT(FWindow->dbeFilterParCheck[0]->ItemCount(), 0);
    FWindow->dbeFilterParCheck[0]->SetChecked(0, true);
    ChooseParameter(0, QStringLiteral("Name"));
    EXPECT_FALSE(FWindow->dbeFilterParEdit[0]->isHidden());
    EXPECT_TRUE(FWindow->dbeFilterParEdit[0]->text().isEmpty());
    EXPECT_TRUE(FWindow->dbeFilterParCheck[0]->isHidden());
    EXPECT_TRUE(FWindow->dbeFilterParCheck[0]->CheckedIndexes().isEmpty());

    // Format to Color: the items of Format go, the next opening shows Color's values,
    // even where both lists have as many rows.
    const int formats
        = Connection()
              ->SelectValue(QStringLiteral("SELECT COUNT(DISTINCT FORMAT) FROM STM_COLLECTION WHERE FORMAT <> ''"))
              .toInt();
    ASSERT_GT(formats, 0);
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COLOR = NULL"));
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COLOR = 'Colour ' || ID WHERE ID IN (SELECT FIRST ")
        + QString::number(formats) + QStringLiteral(" ID FROM STM_COLLECTION ORDER BY ID)"));
    FWindow->FillFilterCheckList(2);
    ASSERT_EQ(FWindow->dbeFilterParCheck[2]->ItemCount(), formats);
    ChooseParameter(2, QStringLiteral("Color"));
    EXPECT_EQ(FWindow->dbeFilterParCheck[2]->ItemCount(), 0);
    FWindow->FillFilterCheckList(2);
    TDataSet* colors = DMVeloraList->tabColor;
    ASSERT_TRUE(colors->Active());
    ASSERT_EQ(FWindow->dbeFilterParCheck[2]->ItemCount(), colors->RecordCount());
    EXPECT_TRUE(FWindow->dbeFilterParCheck[2]->Description(0).startsWith(QStringLiteral("Colour ")));

    // A reopened list refills, keeping the checks.
    FWindow->dbeFilterParCheck[2]->SetChecked(0, true);
    const QString checked = FWindow->dbeFilterParCheck[2]->Description(0);
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COLOR = 'Zz new colour' WHERE ID = (SELECT "
                                         "MIN(ID) FROM STM_COLLECTION WHERE COLOR IS NULL)"));
    DMVeloraList->SetDataSet(TDMVeloraList::llColor, true);
    FWindow->FillFilterCheckList(2);
    EXPECT_EQ(colors->RecordCount(), formats + 1);
    EXPECT_EQ(FWindow->dbeFilterParCheck[2]->ItemCount(), colors->RecordCount());
    EXPECT_EQ(FWindow->dbeFilterParCheck[2]->CheckedDescriptions(), QStringList { checked });
}

// Clear Filter reloads only when something filtered, and puts the navigation lists back
// on "all" when they had a choice.
TEST_F(CollectionFilter, ClearFilterReloadsOnlyWhenSomethingFiltered)
{
    struct TCase
    {
        const char* Name;
        std::function<void()> Set;
        bool Reloads;
    };
    const int have = Connection()->SelectValue(QStringLiteral("SELECT ID FROM STM_STATUS WHERE SYS_INDEX = 1")).toInt();
    const TCase cases[] = {
        { "Nothing", [] {}, false },
        { "TypedButNotSearched", [this] { FWindow->dbeFilterParIssuedYearFrom->setText(QStringLiteral("1900")); },
            true },
        { "StatusTree",
            [this, have] {
                FWindow->FStatusTree->SetChecked(have, true);
                FWindow->FStatusTree->tmrViewByListStatus->stop();
                FWindow->FStatusTree->SetViewByStatusChecks();
                FWindow->SetDataSetMain(true, -1);
                FWindow->SetFilterCaption();
            },
            true },
        { "ViewByList",
            [this] {
                const QString id
                    = FWindow->FViewByList->tabFilteredBy
                          ->RowValue(FWindow->FViewByList->tabFilteredBy->RecordCount() - 1,
                              FWindow->FViewByList->tabFilteredBy->FieldByName(QStringLiteral("ID"))->Index())
                          .toString();
                FWindow->FViewByList->SetChecked(id, ViewBySortValue, true);
                FWindow->FViewByList->tmrViewByList->stop();
                FWindow->FViewByList->SetViewByChecks();
                FWindow->SetDataSetMain(true, -1);
                FWindow->SetFilterCaption();
                ASSERT_LT(RecCount(), FTotal);
            },
            true },
        { "FilterBuilderStrip", [this] { FWindow->panFilterBuilder->show(); }, true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Set();
        // The panel's highlight follows its editors at every load.
        FWindow->IsQuickFilterEmpty();
        const int opens = FOpens;
        FWindow->acnClearSearch->trigger();
        EXPECT_EQ(FOpens > opens, c.Reloads);
        EXPECT_FALSE(FWindow->FMainFilterActive);
        EXPECT_FALSE(FWindow->FQuickFilterActive);
        EXPECT_TRUE(FWindow->panFilterBuilder->isHidden());
        EXPECT_TRUE(FWindow->dbeFilterParIssuedYearFrom->text().isEmpty());
        EXPECT_EQ(FWindow->FStatusTree->CheckedIds(), QList<int> { StatusAllId });
        EXPECT_FALSE(FWindow->FViewByList->SelectionActive());
        EXPECT_EQ(RecCount(), FTotal);
    }
}

TEST_F(CollectionFilter, CtrlAltXClearsTheFilterFromWithinTheWindow)
{
    const auto activate = [this] { return ActivateWindow(); };
    FWindow->show();
    ASSERT_TRUE(activate());
    FWindow->dbeFilterString->setText(QStringLiteral("Zzz no such stamp"));
    Search();
    ASSERT_EQ(RecCount(), 0);
    ASSERT_TRUE(activate());
    QWidget* box = FWindow->dbeFilterString;
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 30000));
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return RecCount() == FTotal; }, 30000));
    EXPECT_TRUE(FWindow->dbeFilterString->text().isEmpty());
}

// "all" is found by its sort key: a value reading "all" stays unchecked.
TEST_F(CollectionFilter, ResetNavigationChecksFindsTheAllRowByItsSortKey)
{
    Connection()->Execute(
        QStringLiteral("UPDATE STM_COLLECTION SET SERIES = 'all' WHERE ID = (SELECT MIN(ID) FROM STM_COLLECTION)"));
    FWindow->cbViewBy->setCurrentIndex(vbSeries);
    FWindow->FViewByList->SetViewByIndex(vbSeries);
    FWindow->SetDataSetFilteredBy(false);
    FWindow->FViewByList->SetChecked(QStringLiteral("all"), ViewBySortValue, true);
    FWindow->FViewByList->tmrViewByList->stop();
    FWindow->FViewByList->SetViewByChecks();
    ASSERT_TRUE(FWindow->FViewByList->SelectionActive());
    FWindow->ResetNavigationChecks();
    const QVector<TCheckedRow> rows = FWindow->FViewByList->CheckedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().Kind, crkAll);
}

// Years take 0 to 9999 and dates real dates: nothing else reaches the statement.
TEST_F(CollectionFilter, BadYearsAndDatesAreRefused)
{
    QLineEdit* from = FWindow->dbeFilterParIssuedYearFrom;
    QTest::keyClicks(from, QStringLiteral("12a-"));
    EXPECT_EQ(from->text(), QStringLiteral("12"));
    from->clear();
    QTest::keyClicks(from, QStringLiteral("20201"));
    EXPECT_EQ(from->text(), QStringLiteral("2020"));
    // Text set behind the editor's back is not a year either.
    from->setText(QStringLiteral("19x"));
    FWindow->dbeFilterParIssuedYearTo->setText(QStringLiteral("-5"));
    TCollectionFilterState state = FWindow->CollectFilterState();
    EXPECT_TRUE(state.YearFrom.isEmpty());
    EXPECT_TRUE(state.YearTo.isEmpty());

    TNullableDateEdit* date = FWindow->dbeFilterParDate1;
    date->setFocus();
    QTest::keyClicks(date, QStringLiteral("2020-02-30"));
    state = FWindow->CollectFilterState();
    EXPECT_TRUE(state.Date1.isEmpty() || QDate::fromString(state.Date1, Qt::ISODate).isValid())
        << state.Date1.toStdString();
    date->SetDate(QDate(2020, 2, 29));
    EXPECT_EQ(FWindow->CollectFilterState().Date1, QStringLiteral("2020-02-29"));
    // Every part of the panel is read by the loader without an error.
    Search();
    EXPECT_TRUE(FWindow->tabCollectionList->Active());
}

// A date typed into the panel filters by that very day; a text that is no date is refused
// in words and the date before it stays; an emptied date filters no more.
TEST_F(CollectionFilter, TypedDatesFilterByTheDayTyped)
{
    Connection()->Execute(QStringLiteral(
        "UPDATE STM_COLLECTION SET ISSUED_DATE = '1999-03-15' WHERE ID = (SELECT MIN(ID) FROM STM_COLLECTION)"));
    Connection()->Execute(QStringLiteral(
        "UPDATE STM_COLLECTION SET ISSUED_DATE = '2000-01-01' WHERE ID = (SELECT MAX(ID) FROM STM_COLLECTION)"));
    FWindow->show();
    FWindow->acnAdvancedSearch->trigger();
    ASSERT_TRUE(Panel()->IsOpen());
    ASSERT_EQ(FWindow->cbParFilterDate1->currentText(), QStringLiteral("Date of Issue"));
    TNullableDateEdit* date = FWindow->dbeFilterParDate1;
    const struct
    {
        const char* Keys;
        qint64 Records;
        bool Refused;
    } cases[] = {
        { "1999-03-15", 1, false },
        { "2000-1-1", 1, false },
        { "1999-02-30", 1, true },
        { "", FTotal, false },
        { "1999", FTotal, true },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Keys);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                if (!FWindow->isActiveWindow() && !FWindow->Loader()->FInProgress)
                    FWindow->activateWindow();
                return FWindow->isActiveWindow();
            },
            30000));
        TestMessages::Reset();
        QTest::mouseClick(date->lineEdit(), Qt::LeftButton);
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        if (*each.Keys)
            QTest::keyClicks(date, QString::fromLatin1(each.Keys));
        else
            QTest::keyClick(date, Qt::Key_Delete);
        QTest::mouseClick(Panel()->btnSearch, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !FWindow->Loader()->Counting() && !FWindow->Loader()->LoadPending(); }, 30000));
        EXPECT_EQ(RecCount(), each.Records);
        EXPECT_EQ(TestMessages::Shown().size(), each.Refused ? 1 : 0) << TestMessages::LastText().toStdString();
    }
}

// Home's "Search Records" opens the panel with the focus in the search box.
TEST_F(CollectionFilter, SearchRecordsFromHomeOpensThePanel)
{
    FWindow->show();
    FWindow->FTakeExternalCalls = [] {
        TfrmVeloraCollection::TExternalCalls calls;
        calls.AdvancedSearch = true;
        return calls;
    };
    EXPECT_FALSE(Panel()->IsOpen());
    FWindow->tmrExecuteExternalCallTimer();
    EXPECT_TRUE(Panel()->IsOpen());
    EXPECT_TRUE(FWindow->acnAdvancedSearch->isChecked());
    EXPECT_TRUE(Panel()->btnSearch->isVisible());
    FWindow->acnAdvancedSearch->trigger();
    EXPECT_FALSE(Panel()->IsOpen());
    EXPECT_FALSE(FWindow->acnAdvancedSearch->isChecked());
}

// The status list offers the statuses records carry, in group and status order, keeps
// its checks across a refill and drops a status no record carries any more.
TEST_F(CollectionFilter, StatusListShowsTheStatusesInUseAndFiltersByThem)
{
    const TFbResult statuses = Connection()->Select(
        QStringLiteral("SELECT ID FROM STM_STATUS WHERE SYS = 1 AND IS_GROUP = 0 ORDER BY SYS_INDEX"));
    ASSERT_GE(statuses.Rows.size(), 2);
    const int have = statuses.Rows.at(0).at(0).toInt();
    const int wish = statuses.Rows.at(1).at(0).toInt();
    Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK"));
    for (const auto& [offset, status] : { std::pair { 0, have }, { 1, have }, { 2, wish } })
        Connection()->Execute(QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) SELECT FIRST 1 SKIP ")
                + QString::number(offset) + QStringLiteral(" ID, ? FROM STM_COLLECTION ORDER BY ID"),
            { status });
    // The same rows as grouping every link by status.
    const TFbResult grouped = Connection()->Select(
        QStringLiteral("SELECT   S.NAME,   S.ID FROM   (SELECT ID, POS FROM STM_STATUS WHERE IS_GROUP = 1) G   "
                       "INNER JOIN STM_STATUS S ON (G.ID = S.GROUP_ID)   INNER JOIN STM_COL_STA_LINK LNK ON (S.ID = "
                       "LNK.STA_ID) GROUP BY    S.ID, S.NAME, G.POS, S.POS ORDER BY   G.POS, S.POS "));
    EXPECT_EQ(Connection()->Select(StatusFilterSql()).Rows, grouped.Rows);

    FWindow->SetStatusFilter();
    TCheckListDropDown* list = FWindow->dbeFilterParStatus;
    ASSERT_EQ(list->ItemCount(), 2);
    EXPECT_EQ(list->Tag(0).toInt(), have);
    list->SetChecked(0, true);
    list->SetChecked(1, true);
    Search();
    EXPECT_EQ(RecCount(), 3);

    Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE STA_ID = ?"), { have });
    FWindow->SetStatusFilter();
    ASSERT_EQ(list->ItemCount(), 1);
    EXPECT_EQ(list->CheckedTags(), QVariantList { wish });
    Search();
    EXPECT_EQ(RecCount(), 1);

    // Backspace in the list clears every check at once.
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_TRUE(list->CheckedIndexes().isEmpty());
}

// A press on a parameter's check list fills it before it opens; Delete clears its checks.
TEST_F(CollectionFilter, CheckListsFillOnPressAndClearOnDelete)
{
    TCheckListDropDown* check = FWindow->dbeFilterParCheck[0];
    FWindow->show();
    ASSERT_EQ(check->ItemCount(), 0);
    QTest::mousePress(check, Qt::LeftButton);
    check->hidePopup();
    QTest::mouseRelease(check, Qt::LeftButton);
    ASSERT_TRUE(DMVeloraList->tabCountryInColl->Active());
    EXPECT_EQ(check->ItemCount(), DMVeloraList->tabCountryInColl->RecordCount());
    ASSERT_GT(check->ItemCount(), 1);
    check->SetChecked(0, true);
    check->SetChecked(1, true);
    QTest::keyClick(check, Qt::Key_Delete);
    EXPECT_TRUE(check->CheckedIndexes().isEmpty());
    EXPECT_EQ(check->ItemCount(), DMVeloraList->tabCountryInColl->RecordCount());
}

// The box's clear button reloads only when the panel filtered; else it empties the box.
TEST_F(CollectionFilter, TheSearchClearButtonReloadsOnlyAfterAFilter)
{
    const struct
    {
        const char* Name;
        bool Searched;
    } cases[] = { { "TypedOnly", false }, { "Searched", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FWindow->dbeFilterString->setText(QStringLiteral("Zzz no such stamp"));
        if (c.Searched) {
            Search();
            ASSERT_EQ(RecCount(), 0);
        }
        const int opens = FOpens;
        Panel()->actSearchBoxClear->trigger();
        EXPECT_EQ(FOpens > opens, c.Searched);
        EXPECT_TRUE(FWindow->dbeFilterString->text().isEmpty());
        EXPECT_TRUE(FWindow->FFilterString.isEmpty());
        EXPECT_EQ(RecCount(), FTotal);
    }
}

// The click that opens a check list ticks nothing, though the open list lies under the
// pointer when the button comes up; a click in the open list ticks the item clicked.
TEST_F(CollectionFilter, TheClickThatOpensACheckListTicksNothing)
{
    FWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    if (!Panel()->IsOpen())
        FWindow->acnAdvancedSearch->trigger();
    FWindow->SetStatusFilter();
    for (TCheckListDropDown* list : { FWindow->dbeFilterParStatus, FWindow->dbeFilterParCheck[0] }) {
        SCOPED_TRACE(list->objectName().toStdString());
        // The list is clicked once it has its full height and the panel has grown to show
        // it whole.
        ASSERT_TRUE(QTest::qWaitFor(
            [list] {
                return list->isVisible() && list->height() >= list->minimumSizeHint().height()
                    && list->visibleRegion().boundingRect() == list->rect();
            },
            30000));
        // Through the window, as the pointer's press and release arrive.
        QTest::mouseClick(
            FWindow->windowHandle(), Qt::LeftButton, Qt::NoModifier, list->mapTo(FWindow.get(), list->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->view()->isVisible(); }, 30000));
        ASSERT_GT(list->ItemCount(), 1);
        EXPECT_TRUE(list->CheckedIndexes().isEmpty());

        QAbstractItemView* view = list->view();
        const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
        QWindow* popup = view->window()->windowHandle();
        ASSERT_TRUE(popup);
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, view->viewport()->mapTo(view->window(), second));
        EXPECT_EQ(list->CheckedIndexes(), QList<int> { 1 });
        EXPECT_TRUE(view->isVisible()) << "the list stays open for more ticks";
        list->hidePopup();
    }
}

// The panel opened by its arrow in a Collection window of the size it has in a main window
// at that window's opening size.
TEST_F(CollectionFilter, TheOpenPanelShowsWholeDatesACaptionedStatusListAndEvenRows)
{
    FWindow->resize(1025, 560);
    FWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    FWindow->SetStatusFilter();
    QTest::mouseClick(Panel()->imgbtnFilter, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Panel()->panFilterParams->isVisible(); }, 5000));
    SettleLayouts();
    FilterPanelChecks::ExpectUsable(Panel());
}
