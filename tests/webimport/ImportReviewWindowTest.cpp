/*
 * Tests the review window that shows downloaded stamps from DMVeloraTemp's import table before
 * they are imported. SetUp points the user settings at a fresh folder, deletes the general ini and
 * installs a new TDMVeloraTemp as the global DMVeloraTemp. Rows go in through AddRows, and Show
 * displays the window and waits for its show timer to stop. Checks read the table directly: Shown
 * walks the rows the filter lets through, while Ticked drops the filter for a moment to see every
 * row. ReviewAndImport adds an open collection and drives the modal review with polling timers,
 * because OpenNimboSearchResults blocks until the window closes.
 */
#include "ModelTester.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraTemp.h"
#include "db/TestDatabase.h"
#include "framework/DataModuleTessel.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"
#include "webimport/FormVeloraImportDataFromWeb.h"
#include "webimport/FormVeloraImportDataFromWebImportFields.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The review window of a download over DMVeloraTemp's import table: status column, check
// actions under the view filters, what "Save and Close" leaves for the import, the field
// switches and the settings section that keeps view, picture sizes and sort keys.

namespace {

// Timeout in milliseconds for every qWaitFor in this part of the file.
constexpr int Deadline = 30000;

// One import row. Number fills ID, UNIQUE_NUMBER and the name "Stamp <Number>", and the other
// fields go to IMAGE_EXISTS, CATALOG_CODES, MICHEL_NUMBER and CHECKED. Number must stay valid
// until AddRows has copied it.
struct TRowSpec
{
    const char* Number;
    int InCollection; // -1 new, 1 already in the collection
    bool Picture;
    const char* CatalogCodes;
    const char* Michel;
    bool Checked;
};

// A left click on the visible check box of a row, in whichever view shows it.
void ClickCheckBox(TGridTableView* AView, int ARow, const QString& AField = QStringLiteral("CHECKED"))
{
    // ColumnIndex gives the view's column and ModelColumnOf maps it to the model's. The row is
    // scrolled into view before its rect is taken, so the click lands on a visible cell.
    const QModelIndex box = AView->model()->index(ARow, AView->ModelColumnOf(AView->ColumnIndex(AField)));
    ASSERT_TRUE(box.isValid());
    AView->scrollTo(box);
    QTest::mouseClick(AView->viewport(), Qt::LeftButton, Qt::NoModifier, AView->visualRect(box).center());
}
void ClickCheckBox(TGridCardView* AView, int ARow)
{
    AView->ScrollToRow(ARow);
    const QRect row = AView->CardRowRect(ARow, QStringLiteral("CHECKED"));
    // The click aims at the box's centre, taken to be half an indicator width after a 3 px inset
    // from the left edge of the card's CHECKED row.
    const int side = AView->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    QTest::mouseClick(
        AView->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 3 + side / 2, row.center().y()));
}
// Space on a row: the row is made current the way a user does, with a click on a
// cell that is not the check box, then Space.
void SpaceOn(TGridTableView* AView, int ARow)
{
    // The NAME cell is clicked rather than the box, because a click on the box would itself flip
    // the tick before Space does.
    const QModelIndex name
        = AView->model()->index(ARow, AView->ModelColumnOf(AView->ColumnIndex(QStringLiteral("NAME"))));
    AView->scrollTo(name);
    QTest::mouseClick(AView->viewport(), Qt::LeftButton, Qt::NoModifier, AView->visualRect(name).center());
    QTest::keyClick(AView, Qt::Key_Space);
}
void SpaceOn(TGridCardView* AView, int ARow)
{
    AView->ScrollToRow(ARow);
    // The click lands 8 px inside the card's bottom-right corner, away from its check box, so it
    // only makes the row current.
    QTest::mouseClick(
        AView->viewport(), Qt::LeftButton, Qt::NoModifier, AView->CardRect(ARow).bottomRight() - QPoint(8, 8));
    QTest::keyClick(AView, Qt::Key_Space);
}

class ImportReviewWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path is cleared before ForceUserStuffPath sets it. The three ini files then live in
        // that folder, and removing General.ini makes each window start from its designed view,
        // picture sizes and sort.
        Settings->UserStuffPath.clear();
        ASSERT_TRUE(ForceUserStuffPath(*Settings));
        Settings->IniGeneralUserSettings = Settings->UserStuffPath + QStringLiteral("General.ini");
        Settings->IniGridUserSettings = Settings->UserStuffPath + QStringLiteral("GridCustom.ini");
        Settings->IniGridUserSettingsDefault = Settings->UserStuffPath + QStringLiteral("GridDefault.ini");
        QFile::remove(Settings->IniGeneralUserSettings);
        FTemp = std::make_unique<TDMVeloraTemp>();
        DMVeloraTemp = FTemp.get();
        TestMessages::Reset();
    }
    void TearDown() override
    {
        // The window goes first, while the import table it shows still exists. Only then is the
        // global cleared and the module destroyed.
        FWindow.reset();
        DMVeloraTemp = nullptr;
        FTemp.reset();
    }

    void AddRows(const QList<TRowSpec>& ARows)
    {
        // All rows are built first and appended in a single call.
        QVector<TImportStampRow> rows;
        for (const TRowSpec& wanted : ARows) {
            TImportStampRow row;
            row.SetValue(QStringLiteral("ID"), QLatin1String(wanted.Number));
            row.SetValue(QStringLiteral("UNIQUE_NUMBER"), QLatin1String(wanted.Number));
            row.SetValue(QStringLiteral("NAME"), QStringLiteral("Stamp ") + QLatin1String(wanted.Number));
            row.SetValue(QStringLiteral("IN_COLLECTION"), wanted.InCollection);
            row.SetValue(QStringLiteral("IMAGE_EXISTS"), wanted.Picture);
            row.SetValue(QStringLiteral("CATALOG_CODES"), QLatin1String(wanted.CatalogCodes));
            row.SetValue(QStringLiteral("MICHEL_NUMBER"), QLatin1String(wanted.Michel));
            row.SetValue(QStringLiteral("CHECKED"), wanted.Checked);
            rows.append(row);
        }
        FTemp->AppendImportStampRows(rows);
    }

    // Shows the window (not modally) and waits until it has prepared its rows.
    TfrmVeloraImportDataFromWeb* Show()
    {
        // The window is created once and reused, so a later Show displays the same window again
        // after more rows were added.
        if (!FWindow)
            FWindow = std::make_unique<TfrmVeloraImportDataFromWeb>();
        FWindow->show();
        // A stopped show timer is taken to mean the rows are prepared. EXPECT is used because
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !FWindow->tmrFormShow->isActive(); }, Deadline));
        return FWindow.get();
    }
    TDataSet* Table() const { return FTemp->cdsImportStampData; }

    // Catalogue numbers of the rows the import table shows, in its order.
    QStringList Shown() const
    {
        QStringList numbers;
        // RecordCount and RowValue follow the active filter and sort, so the result lists only the
        // visible rows, in display order.
        const int field = Table()->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->Index();
        for (int row = 0; row < Table()->RecordCount(); ++row)
            numbers.append(Table()->RowValue(row, field).toString());
        return numbers;
    }
    QStringList Ticked() const
    {
        QStringList numbers;
        // The filter is dropped so hidden rows count too, then restored as it was.
        const bool filtered = Table()->Filtered();
        Table()->SetFiltered(false);
        const int field = Table()->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->Index();
        const int checked = Table()->FieldByName(QStringLiteral("CHECKED"))->Index();
        for (int row = 0; row < Table()->RecordCount(); ++row)
            if (Table()->RowValue(row, checked).toBool())
                numbers.append(Table()->RowValue(row, field).toString());
        Table()->SetFiltered(filtered);
        return numbers;
    }

    TTestVelora FVelora;
    std::unique_ptr<TDMVeloraTemp> FTemp;
    std::unique_ptr<TfrmVeloraImportDataFromWeb> FWindow;
};

TEST_F(ImportReviewWindow, StatusColumnShowsOnlyWhenSomeRowIsInTheCollection)
{
    TDMTessel tessel;
    // The global DMTessel is set for this test only and cleared by the scope guard on any exit.
    DMTessel = &tessel;
    const auto noTessel = qScopeGuard([] { DMTessel = nullptr; });
    // Neither row is in the collection, so the status column and both card status rows are
    // expected hidden.
    AddRows({ { "1", -1, true, "Mi: 1", "1", false }, { "2", -1, false, "", "", false } });
    TfrmVeloraImportDataFromWeb* window = Show();
    EXPECT_FALSE(window->FInCollectionFound);
    EXPECT_FALSE(window->StatusColumnVisible());
    EXPECT_FALSE(window->tvListCardDetails->RowVisible(QStringLiteral("IN_COLLECTION")));
    EXPECT_FALSE(window->tvListCardPicture->RowVisible(QStringLiteral("IN_COLLECTION")));
    window->close();

    // A third row that is already in the collection is added, and the same window is shown again.
    AddRows({ { "3", 1, false, "", "", false } });
    Show();
    EXPECT_TRUE(window->FInCollectionFound);
    EXPECT_TRUE(window->StatusColumnVisible());
    EXPECT_TRUE(window->tvListCardDetails->RowVisible(QStringLiteral("IN_COLLECTION")));
    EXPECT_TRUE(window->tvListCardPicture->RowVisible(QStringLiteral("IN_COLLECTION")));
    // The model column is the field's index in the table. Row 2 is stamp 3, the one already in the
    // collection.
    const QModelIndex status = window->tvListDetailsPicture->model()->index(
        2, Table()->FieldByName(QStringLiteral("IN_COLLECTION"))->Index());
    // The grids paint the edit value: it is the words, in both roles.
    for (int role : { int(Qt::DisplayRole), int(Qt::EditRole) }) {
        EXPECT_EQ(status.data(role).toString(), QStringLiteral("Already in Collection"));
        EXPECT_EQ(status.siblingAtRow(0).data(role).toString(), QStringLiteral("New Record"));
    }
    // Green under the check and status cells of a new row, red for the one already
    // there; the status rows of both card views likewise.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    TGridTableView* table = window->tvListDetailsPicture;
    // Expected cell colours, each compared with one pixel sampled 3 px inside the cell's top-left
    // corner, or its top-right corner on a card.
    const QColor green(187, 242, 181), red(255, 151, 151);
    const auto tableColour = [table](int ARow, const char* AField) {
        const QRect cell = table->visualRect(
            table->model()->index(ARow, table->ModelColumnOf(table->ColumnIndex(QLatin1String(AField)))));
        return QColor(table->viewport()->grab().toImage().pixel(cell.topLeft() + QPoint(3, 3)));
    };
    EXPECT_EQ(tableColour(1, "CHECKED"), green);
    EXPECT_EQ(tableColour(2, "CHECKED"), red);
    EXPECT_EQ(tableColour(1, "IN_COLLECTION"), green);
    EXPECT_EQ(tableColour(2, "IN_COLLECTION"), red);
    for (int view : { irvCardDetails, irvCardPicture }) {
        SCOPED_TRACE(view);
        window->SetActiveView(view);
        TGridCardView* cards = view == irvCardDetails ? window->tvListCardDetails : window->tvListCardPicture;
        const auto cardColour = [cards](int ARow) {
            const QRect cell = cards->CardRowRect(ARow, QStringLiteral("IN_COLLECTION"));
            if (cell.isEmpty())
                return QColor();
            return QColor(cards->viewport()->grab().toImage().pixel(cell.topRight() + QPoint(-3, 3)));
        };
        EXPECT_EQ(cardColour(1), green);
        EXPECT_EQ(cardColour(2), red);
    }
    window->SetActiveView(irvDetailsPicture);

    // The check column's header shows a picture of what a click does next, and the
    // other picture after the click.
    const int checkColumn = table->ModelColumnOf(table->ColumnIndex(QStringLiteral("CHECKED")));
    // Grabs only the check column's section of the header, so its picture can be compared before
    // and after a click.
    const auto headerPicture = [table, checkColumn] {
        QHeaderView* header = table->horizontalHeader();
        return header->viewport()
            ->grab(QRect(
                header->sectionViewportPosition(checkColumn), 0, header->sectionSize(checkColumn), header->height()))
            .toImage();
    };
    const QImage checkAll = headerPicture();
    EXPECT_FALSE(table->model()->headerData(checkColumn, Qt::Horizontal, Qt::DecorationRole).isNull());
    QHeaderView* header = table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(
            header->sectionViewportPosition(checkColumn) + header->sectionSize(checkColumn) / 2, header->height() / 2));
    // The first click on the header ticks all three rows, and the picture must change.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Ticked().size() == 3; }, Deadline));
    EXPECT_TRUE(QTest::qWaitFor([&] { return headerPicture() != checkAll; }, Deadline));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(
            header->sectionViewportPosition(checkColumn) + header->sectionSize(checkColumn) / 2, header->height() / 2));
    // The second click unticks every row and brings back the first picture.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Ticked().isEmpty(); }, Deadline));
    EXPECT_TRUE(QTest::qWaitFor([&] { return headerPicture() == checkAll; }, Deadline));

    // "Show Only New" hides the rows already there and the column with them.
    window->acnShowOnlyNew->trigger();
    EXPECT_EQ(Shown(), QStringList({ "1", "2" }));
    EXPECT_FALSE(window->StatusColumnVisible());
    EXPECT_FALSE(window->tvListCardPicture->RowVisible(QStringLiteral("IN_COLLECTION")));
    // The status counts only the two shown rows.
    EXPECT_EQ(window->StatusText(), QStringLiteral("2 Records"));
    window->acnShowOnlyNew->trigger();
    EXPECT_EQ(Shown(), QStringList({ "1", "2", "3" }));
    EXPECT_TRUE(window->StatusColumnVisible());
    EXPECT_TRUE(window->tvListCardPicture->RowVisible(QStringLiteral("IN_COLLECTION")));
}

TEST_F(ImportReviewWindow, CheckActionsWorkOnWhatTheFiltersShow)
{
    // Stamp 2 is already in the collection, stamp 3 has no picture, and stamp 4 has no codes.
    AddRows({ { "1", -1, true, "Mi: 1", "1", false }, { "2", 1, true, "Mi: 2", "", false },
        { "3", -1, false, "Mi: 3", "3", false }, { "4", -1, true, "", "", false } });
    TfrmVeloraImportDataFromWeb* window = Show();
    const auto reviewTester = WatchModel(window->tvListDetailsPicture->model());

    window->acnOnlyWithImages->trigger();
    window->acnShowOnlyNew->trigger();
    // With both filters on, only the new rows with pictures remain, and Check All ticks only
    // those.
    EXPECT_EQ(Shown(), QStringList({ "1", "4" }));
    window->acnCheckAll->trigger();
    EXPECT_EQ(Ticked(), QStringList({ "1", "4" }));
    EXPECT_EQ(FTemp->FCheckedCount, 2);
    EXPECT_EQ(window->StatusText(), QStringLiteral("2 Records  /  2 Selected Records"));
    EXPECT_FALSE(window->pbCheck->isVisible());

    // Releasing the filters keeps the ticks; "Uncheck All" then reaches every row.
    window->acnOnlyWithImages->trigger();
    window->acnShowOnlyNew->trigger();
    EXPECT_EQ(window->StatusText(), QStringLiteral("4 Records  /  2 Selected Records"));
    window->acnUncheckAll->trigger();
    EXPECT_TRUE(Ticked().isEmpty());
    EXPECT_EQ(FTemp->FCheckedCount, 0);
    EXPECT_EQ(window->StatusText(), QStringLiteral("4 Records"));

    // "Check Selected" over partly ticked rows: the count equals the ticked rows.
    window->acnCheckAll->trigger();
    TGridTableView* table = window->tvListDetailsPicture;
    // The table is sorted by name, so its first row is stamp 1. It is unticked by hand, leaving
    // three of the four rows ticked.
    Table()->First();
    Table()->Edit();
    Table()->FieldByName(QStringLiteral("CHECKED"))->SetAsBoolean(false);
    Table()->Post();
    table->setFocus();
    table->selectRow(0);
    // Rows 0 and 1 are selected. Check Selected brings the count to 4, which shows the count is
    // not raised for the row that was already ticked. Uncheck Selected then leaves stamps 3 and 4.
    table->selectionModel()->select(
        table->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window->acnCheckSelected->trigger();
    EXPECT_EQ(Ticked().size(), 4);
    EXPECT_EQ(FTemp->FCheckedCount, 4);
    window->acnUncheckSelected->trigger();
    EXPECT_EQ(Ticked(), QStringList({ "3", "4" }));
    EXPECT_EQ(FTemp->FCheckedCount, 2);
}

// Each row's box flips with a click on it, back with a second click, and with Space on
// the current row, in every view; the caption counts follow. A double click on a box is
// two clicks and opens no picture.
TEST_F(ImportReviewWindow, RowsAreTickedOneByOneWithTheMouseAndSpaceInEveryView)
{
    AddRows(
        { { "1", -1, false, "", "", false }, { "2", -1, false, "", "", false }, { "3", -1, false, "", "", false } });
    TfrmVeloraImportDataFromWeb* window = Show();
    // The window is resized before the views are visited.
    window->resize(1100, 700);
    for (int view : { irvDetailsPicture, irvCardDetails, irvCardPicture }) {
        SCOPED_TRACE(view);
        window->SetActiveView(view);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const auto click = [&](int ARow) {
            if (view == irvDetailsPicture)
                ClickCheckBox(window->tvListDetailsPicture, ARow);
            else
                ClickCheckBox(view == irvCardDetails ? window->tvListCardDetails : window->tvListCardPicture, ARow);
        };
        const auto space = [&](int ARow) {
            if (view == irvDetailsPicture)
                SpaceOn(window->tvListDetailsPicture, ARow);
            else
                SpaceOn(view == irvCardDetails ? window->tvListCardDetails : window->tvListCardPicture, ARow);
        };
        // Sequence per view: a click ticks stamp 1, Space ticks stamp 3, a click unticks stamp 1,
        // and Space unticks stamp 3. The status caption is waited for rather than read at once.
        click(0);
        EXPECT_EQ(Ticked(), QStringList({ "1" }));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window->StatusText() == QStringLiteral("3 Records  /  1 Selected Records"); }, Deadline))
            << window->StatusText().toStdString();
        space(2);
        EXPECT_EQ(Ticked(), QStringList({ "1", "3" }));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window->StatusText() == QStringLiteral("3 Records  /  2 Selected Records"); }, Deadline))
            << window->StatusText().toStdString();
        click(0);
        EXPECT_EQ(Ticked(), QStringList({ "3" }));
        space(2);
        EXPECT_TRUE(Ticked().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->StatusText() == QStringLiteral("3 Records"); }, Deadline))
            << window->StatusText().toStdString();
        EXPECT_EQ(FTemp->FCheckedCount, 0);
    }
    // Two quick clicks: ticked and unticked again, and no picture window in between.
    window->SetActiveView(irvDetailsPicture);
    TGridTableView* table = window->tvListDetailsPicture;
    const QPoint box = table
                           ->visualRect(table->model()->index(
                               1, table->ModelColumnOf(table->ColumnIndex(QStringLiteral("CHECKED")))))
                           .center();
    // A double click on row 1's box is two clicks, so the row ends up unticked again.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    EXPECT_TRUE(Ticked().isEmpty());
}

// At the window's opening size every filter button is on the toolbar (none in its
// overflow menu), no card caption is cut, every header keeps its whole caption beside a
// sort mark, and the status words and a print run of billions fit their cells.
TEST_F(ImportReviewWindow, AtTheOpeningSizeNothingIsCutOrHidden)
{
    AddRows({ { "1", -1, false, "", "", false }, { "2", 1, false, "", "", false } });
    Table()->Last();
    Table()->Edit();
    // A print run of twelve billion does not fit in 32 bits, hence the 64-bit literal. It goes on
    // the last row.
    Table()->FieldByName(QStringLiteral("PRINT_RUN"))->SetValue(12000000000LL);
    Table()->Post();
    TfrmVeloraImportDataFromWeb* window = Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* filters = window->findChild<QToolBar*>(QStringLiteral("tbFilters"));
    ASSERT_TRUE(filters);
    for (QAction* action : { window->acnShowOnlyNew, window->acnOnlyWithImages, window->acnOnlyWithCatalogNo,
             window->acnOnlyWithMichelStanley }) {
        SCOPED_TRACE(action->text().toStdString());
        QWidget* button = filters->widgetForAction(action);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isVisible());
        // Each button must lie wholly inside the toolbar's rect, so none has moved to the overflow
        // menu.
        EXPECT_TRUE(filters->rect().contains(button->geometry()));
    }
    for (TGridCardView* cards : { window->tvListCardDetails, window->tvListCardPicture }) {
        window->SetActiveView(cards == window->tvListCardDetails ? irvCardDetails : irvCardPicture);
        // A caption's room is the smaller of the caption width and half the card width less 8,
        // minus 6 px.
        const int room = qMin(cards->CaptionWidth(), (cards->CardSize().width() - 8) / 2) - 6;
        for (int row = 0; row < cards->ColumnCount(); ++row) {
            const TGridColumn column = cards->Column(row);
            if (!column.Visible || column.Caption.isEmpty())
                continue;
            SCOPED_TRACE(column.Caption.toStdString());
            EXPECT_LE(cards->fontMetrics().horizontalAdvance(column.Caption), room);
        }
        // The NAME_YEAR row has no caption, which the loop above skips.
        EXPECT_TRUE(cards->Column(cards->RowIndex(QStringLiteral("NAME_YEAR"))).Caption.isEmpty());
    }
    // A cell gives its text its width less 2 px of frame and 2 px of margin a side; a
    // header gives its caption its width less 4 px on the left and, sorted, 20 px on the
    // right for the mark.
    window->SetActiveView(irvDetailsPicture);
    TGridTableView* table = window->tvListDetailsPicture;
    const auto cellRoom
        = [table](const char* AField) { return table->Column(table->ColumnIndex(QLatin1String(AField))).Width - 8; };
    EXPECT_GE(cellRoom("PRINT_RUN"), table->fontMetrics().horizontalAdvance(QLocale().toString(12000000000LL)));
    for (const QString& status : { ImportStatusText(1), ImportStatusText(-1) })
        EXPECT_GE(cellRoom("IN_COLLECTION"), table->fontMetrics().horizontalAdvance(status)) << status.toStdString();
    const QFontMetrics header = table->horizontalHeader()->fontMetrics();
    for (int column = 0; column < table->ColumnCount(); ++column) {
        const TGridColumn shown = table->Column(column);
        if (!shown.Sortable || shown.Caption.isEmpty())
            continue;
        SCOPED_TRACE(shown.Caption.toStdString());
        // The 24 px taken off is the 4 px on the left plus 20 px for the sort mark.
        EXPECT_GE(shown.Width - 24, header.horizontalAdvance(shown.Caption));
    }
    // The status of "Card Picture" across its card.
    TGridCardView* cards = window->tvListCardPicture;
    window->SetActiveView(irvCardPicture);
    const QRect statusRow = cards->CardRowRect(1, QStringLiteral("IN_COLLECTION"));
    EXPECT_GE(statusRow.width() - 6, cards->fontMetrics().horizontalAdvance(ImportStatusText(1)));
}

TEST_F(ImportReviewWindow, SaveAndCloseLeavesTheChosenRowsForTheImport)
{
    struct TCase
    {
        const char* Name;
        bool OnlyNew, Images, CatalogNo, MichelOrStanley;
        QStringList Imported;
    };
    // Rows: 1 new, picture, codes, Michel; 2 in collection, picture; 3 new, no picture,
    // codes, no Michel; 4 new, picture, no codes; 5 new, not ticked.
    const QList<TCase> cases = {
        { "no filter", false, false, false, false, { "1", "2", "3", "4" } },
        { "only new", true, false, false, false, { "1", "3", "4" } },
        { "only with images", false, true, false, false, { "1", "2", "4" } },
        { "only with catalogue codes", false, false, true, false, { "1", "2", "3" } },
        // Rows hidden only by the Michel-or-Stanley filter are imported too.
        { "Michel or Stanley", false, false, false, true, { "1", "2", "3", "4" } },
        { "new with images", true, true, false, true, { "1", "4" } },
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // The import table is rebuilt for each case, and the same five rows go in.
        FTemp->CreateImportStampData();
        AddRows({ { "1", -1, true, "Mi: 1", "1", true }, { "2", 1, true, "Mi: 2", "", true },
            { "3", -1, false, "Mi: 3", "", true }, { "4", -1, true, "", "", true },
            { "5", -1, true, "Mi: 5", "5", false } });
        TfrmVeloraImportDataFromWeb* window = Show();
        window->acnShowOnlyNew->setChecked(test.OnlyNew);
        window->acnOnlyWithImages->setChecked(test.Images);
        window->acnOnlyWithCatalogNo->setChecked(test.CatalogNo);
        window->acnOnlyWithMichelStanley->setChecked(test.MichelOrStanley);
        // The actions are set with setChecked, which does not trigger them, so the filter is
        // applied by this explicit call.
        window->ApplyResultFilter();
        window->acnSaveClose->trigger();
        EXPECT_EQ(window->result(), QDialog::Accepted);
        EXPECT_FALSE(window->isVisible());
        // After saving, the table holds only the imported rows. Stamp 5 is never among them
        // because it is not ticked.
        EXPECT_EQ(window->FInsertedRecordCount, test.Imported.size());
        QStringList shown = Shown();
        shown.sort();
        EXPECT_EQ(shown, test.Imported);
        // The filter is dropped so the next case starts from an unfiltered table.
        Table()->SetFiltered(false);
    }
}

TEST_F(ImportReviewWindow, NothingTickedSaysSoAndStaysOpen)
{
    // Stamp 2 is ticked but has no picture, so the pictures filter hides the only ticked row.
    AddRows({ { "1", -1, true, "Mi: 1", "1", false }, { "2", -1, false, "", "", true } });
    TfrmVeloraImportDataFromWeb* window = Show();
    window->acnOnlyWithImages->trigger();
    window->acnSaveClose->trigger();
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("No Records Selected."));
    EXPECT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_TRUE(window->isVisible());
    // The refusal still leaves the table unfiltered.
    EXPECT_FALSE(Table()->Filtered());
    EXPECT_EQ(window->FInsertedRecordCount, 0);
}

TEST_F(ImportReviewWindow, ViewPictureSizesAndSortKeysGoBackToTheSettingsFile)
{
    AddRows({ { "2", -1, true, "", "", false }, { "1", -1, true, "", "", false }, { "3", -1, true, "", "", false } });
    TfrmVeloraImportDataFromWeb* window = Show();
    // Defaults: table view, small pictures, sorted by name.
    EXPECT_EQ(window->ActiveView(), irvDetailsPicture);
    EXPECT_EQ(window->FSortFields, QStringList({ "NAME" }));
    EXPECT_EQ(Shown(), QStringList({ "1", "2", "3" }));

    // Size 1 goes to the table view, which is active. Each card view then gets the large size, 2,
    // and the card-picture view stays active.
    window->SetPictureSize(1);
    window->acnViewCardDetails->trigger();
    window->acnPictureLarge->trigger();
    window->acnViewCardPicture->trigger();
    window->acnPictureLarge->trigger();
    // Sorting by NAME in descending order reverses the rows to 3, 2, 1.
    window->tvListDetailsPicture->SortByColumn(
        window->tvListDetailsPicture->ColumnIndex(QStringLiteral("NAME")), false);
    EXPECT_EQ(Shown(), QStringList({ "3", "2", "1" }));
    window->close();

    TIniFile ini(Settings->IniGeneralUserSettings);
    const QString section = QStringLiteral("ImportDataFromWeb");
    // The VIEW value of 2 is read back below as irvCardPicture. PICTURE1 to PICTURE3 hold the
    // table, card-details and card-picture sizes.
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("VIEW"), -1), 2);
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("PICTURE1_SIZE"), -1), 1);
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("PICTURE2_SIZE"), -1), 2);
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("PICTURE3_SIZE"), -1), 2);
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("IMPORT_DATASET_SORT_FIELDS"), QString()), QStringLiteral("NAME"));
    EXPECT_EQ(
        ini.ReadString(section, QStringLiteral("IMPORT_DATASET_SORT_DESC_FIELDS"), QString()), QStringLiteral("NAME"));

    // A fresh window reads the same back; a size outside 0 to 2 leaves the designed one.
    ini.WriteInteger(section, QStringLiteral("PICTURE1_SIZE"), 7);
    FWindow.reset();
    window = Show();
    EXPECT_EQ(window->ActiveView(), irvCardPicture);
    EXPECT_TRUE(window->acnViewCardPicture->isChecked());
    EXPECT_EQ(window->PictureSize(irvCardPicture), 2);
    // A card-picture size of 2 gives cards 300 wide.
    EXPECT_EQ(window->tvListCardPicture->CardWidth(), 300);
    EXPECT_EQ(window->PictureSize(irvCardDetails), 2);
    EXPECT_EQ(window->PictureSize(irvDetailsPicture), 0);
    EXPECT_EQ(window->tvListDetailsPicture->DataRowHeight(), 80);
    EXPECT_EQ(window->FSortDescFields, QStringList({ "NAME" }));
    EXPECT_EQ(Shown(), QStringList({ "3", "2", "1" }));
}

TEST_F(ImportReviewWindow, SwitchedOffFieldsAreListedAndResetAtTheNextShowing)
{
    AddRows({ { "1", -1, true, "", "", false } });
    TfrmVeloraImportDataFromWeb* window = Show();
    EXPECT_FALSE(window->labIgnoredField->isVisible());

    // In the dialog: a click on Country's box, Space on Keyword's row, a click and a
    // second click on Color's box (it stays on), then OK.
    int fieldRows = 0;
    QString firstCaption;
    // The dialog is modal, so the timer queued on the window does the work once the dialog is
    // open.
    QTimer::singleShot(0, window, [&] {
        auto* dialog = window->findChild<TfrmVeloraImportDataFromWebImportFields*>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        fieldRows = dialog->cdsFieldList->RecordCount();
        firstCaption = dialog->cdsFieldList
                           ->RowValue(0, dialog->cdsFieldList->FieldByName(QStringLiteral("ParameterName"))->Index())
                           .toString();
        const auto rowOf = [dialog](const QString& ACaption) {
            const int field = dialog->cdsFieldList->FieldByName(QStringLiteral("ParameterName"))->Index();
            for (int row = 0; row < dialog->cdsFieldList->RecordCount(); ++row)
                if (dialog->cdsFieldList->RowValue(row, field).toString() == ACaption)
                    return row;
            return -1;
        };
        // A click on Country's box and Space on Keyword's row switch both fields off. Two clicks
        // on Color's box leave Color on.
        ClickCheckBox(dialog->tvFieldList, rowOf(QStringLiteral("Country")), QStringLiteral("Selected"));
        const int keyword = rowOf(QStringLiteral("Keyword"));
        QTest::mouseClick(dialog->tvFieldList->viewport(), Qt::LeftButton, Qt::NoModifier,
            dialog->tvFieldList
                ->visualRect(dialog->tvFieldList->model()->index(
                    keyword, dialog->cdsFieldList->FieldByName(QStringLiteral("ParameterName"))->Index()))
                .center());
        QTest::keyClick(dialog->tvFieldList, Qt::Key_Space);
        ClickCheckBox(dialog->tvFieldList, rowOf(QStringLiteral("Color")), QStringLiteral("Selected"));
        ClickCheckBox(dialog->tvFieldList, rowOf(QStringLiteral("Color")), QStringLiteral("Selected"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    window->acnImportFields->trigger();
    // The dialog lists 18 fields, with Color first.
    EXPECT_EQ(fieldRows, 18);
    EXPECT_EQ(firstCaption, QStringLiteral("Color"));
    EXPECT_FALSE(window->FImportFields.FbCountry);
    EXPECT_FALSE(window->FImportFields.FbKeywords);
    EXPECT_TRUE(window->FImportFields.FbColor);
    EXPECT_TRUE(window->FImportFields.FbDescription);
    EXPECT_TRUE(window->labIgnoredField->isVisible());
    // The ignored fields are listed by caption and joined with ", ".
    EXPECT_EQ(window->labIgnoredFieldList->text(), QStringLiteral("Country, Keyword"));

    window->close();
    // Showing the window again switches every field back on and hides the label.
    Show();
    EXPECT_TRUE(window->FImportFields.FbCountry);
    EXPECT_FALSE(window->labIgnoredField->isVisible());
}

} // namespace

namespace {

// The whole hand-over on a real collection: the review opens with the ticked rows
// counted, "Save and Close" imports them; a failed import reports the engine's message,
// stores nothing and keeps every downloaded row for another try.
class ReviewAndImport : public ImportReviewWindow
{
protected:
    // Runs AWork once the modal review shows its rows.
    void WhenShown(std::function<void()> AWork)
    {
        // Polls every 20 ms, with the timer parented to the window. The poll waits until the
        // window is visible and its show timer has stopped, then stops and deletes itself before
        // running AWork, so the work runs only once.
        auto* poll = new QTimer(FWindow.get());
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, AWork] {
            if (!FWindow->isVisible() || FWindow->tmrFormShow->isActive())
                return;
            poll->stop();
            poll->deleteLater();
            AWork();
        });
        poll->start();
    }
    // Presses "Save and Close" once the modal review shows its rows; records its status.
    void SaveWhenShown()
    {
        WhenShown([this] {
            // The status is read before Save and Close, which closes the window.
            FStatus = FWindow->StatusText();
            FWindow->acnSaveClose->trigger();
        });
    }
    qint64 Records() const
    {
        // Counts every record in the collection's STM_COLLECTION table.
        return FVelora.DM()
            .ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION"))
            .toLongLong();
    }
    QString FStatus;
};

// A review of 600 rows ticked row by row, with clicks on the boxes of rows far apart and
// Space on others, in the table and a card view: exactly those rows are imported.
TEST_F(ReviewAndImport, SixHundredRowsTickedByHandImportExactlyThoseRows)
{
    FVelora.OpenCopy();
    FWindow = std::make_unique<TfrmVeloraImportDataFromWeb>();
    // The QByteArrays stay alive in this list, so the constData pointers handed to TRowSpec remain
    // valid through AddRows.
    QList<QByteArray> numbers;
    for (int i = 0; i < 600; ++i)
        numbers.append(QByteArray::number(5000 + i));
    QList<TRowSpec> rows;
    for (const QByteArray& number : numbers)
        rows.append({ number.constData(), -1, false, "", "", false });
    AddRows(rows);
    const qint64 before = Records();

    WhenShown([this] {
        TGridTableView* table = FWindow->tvListDetailsPicture;
        // The clicks tick rows 0, 299 and 599, and 299 is then unticked. Space ticks rows 1 and
        // 450, and in the card view a click ticks 598 and Space ticks 2. That makes six rows:
        // 5000, 5001, 5002, 5450, 5598 and 5599.
        for (int row : { 0, 299, 599 })
            ClickCheckBox(table, row);
        ClickCheckBox(table, 299); // and off again
        SpaceOn(table, 1);
        SpaceOn(table, 450);
        FWindow->SetActiveView(irvCardPicture);
        ClickCheckBox(FWindow->tvListCardPicture, 598);
        SpaceOn(FWindow->tvListCardPicture, 2);
        // Not ASSERT: the window must still be closed below, or the test waits in its loop.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return FWindow->StatusText().endsWith(QLatin1String("6 Selected Records")); }, Deadline));
        FStatus = FWindow->StatusText();
        FWindow->acnSaveClose->trigger();
        if (FWindow->isVisible())
            FWindow->reject(); // nothing was ticked
    });
    // This blocks in the modal review until it closes, and it returns the number of records
    // imported.
    EXPECT_EQ(OpenNimboSearchResults(*FWindow, nullptr), 6);
    EXPECT_EQ(FStatus, QStringLiteral("600 Records  /  6 Selected Records"));
    EXPECT_EQ(FVelora.DM()
                  .ADConnection1
                  ->SelectValue(QStringLiteral("SELECT LIST(UNIQUE_NUMBER, ',') FROM (SELECT UNIQUE_NUMBER FROM "
                                               "STM_COLLECTION WHERE UNIQUE_NUMBER BETWEEN 5000 AND 5599 ORDER BY 1)"))
                  .toString(),
        QStringLiteral("5000,5001,5002,5450,5598,5599"));
    EXPECT_EQ(Records(), before + 6);
}

// Chosen rows marked "Already in Collection": one question before the import; No (and
// Enter on the real box) imports only the new rows, Yes imports them all.
TEST_F(ReviewAndImport, RowsAlreadyInTheCollectionAreImportedAgainOnlyWhenAskedTo)
{
    FVelora.OpenCopy();
    FWindow = std::make_unique<TfrmVeloraImportDataFromWeb>();
    struct TCase
    {
        const char* Name;
        // Answer given to the question through TestMessages.
        int Answer; // mrNone: Enter on the real message box
        // Expected number of records added.
        int Imported;
    };
    const QList<TCase> cases = { { "Yes", mrYes, 3 }, { "No", mrNo, 1 }, { "Enter on the box", mrNone, 1 } };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        FTemp->CreateImportStampData();
        TestMessages::Reset();
        // Stamp 91 is new and ticked, 92 and 93 are in the collection and ticked, and 94 is not
        // ticked. So Yes imports 3 and No imports only stamp 91.
        AddRows({ { "91", -1, false, "", "", true }, { "92", 1, false, "", "", true }, { "93", 1, false, "", "", true },
            { "94", -1, false, "", "", false } });
        const qint64 before = Records();
        if (test.Answer == mrNone) {
            // No answerer: the real box comes up; Enter gives its default answer.
            TMessageService::SetAnswerer(nullptr);
            auto* press = new QTimer(FWindow.get());
            press->setInterval(20);
            QObject::connect(press, &QTimer::timeout, press, [press] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                press->stop();
                press->deleteLater();
                QTest::keyClick(box, Qt::Key_Return);
            });
            press->start();
        } else {
            TestMessages::Queue(test.Answer);
        }
        SaveWhenShown();
        EXPECT_EQ(OpenNimboSearchResults(*FWindow, nullptr), test.Imported);
        // The test answerer is installed again after a run that used the real box.
        TestMessages::Install();
        if (test.Answer != mrNone) {
            ASSERT_EQ(TestMessages::Shown().size(), 1);
            EXPECT_EQ(TestMessages::LastText(),
                QStringLiteral("2 of the chosen records are already in the collection.\n"
                               "Import them again as new records? (No imports only the new records.)"));
            // The question is asked with No as its default button.
            EXPECT_TRUE(TestMessages::Shown().first().Buttons & mbDefaultNo);
        }
        EXPECT_EQ(Records(), before + test.Imported);
        // The new stamp 91 is imported exactly once, whatever the answer.
        EXPECT_EQ(FVelora.DM()
                      .ADConnection1
                      ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE UNIQUE_NUMBER = 91"))
                      .toLongLong(),
            1);
        // The imported stamps are deleted so the next case starts from the same count.
        FVelora.DM().ADConnection1->Execute(
            QStringLiteral("DELETE FROM STM_COLLECTION WHERE UNIQUE_NUMBER BETWEEN 91 AND 94"));
    }
}

TEST_F(ReviewAndImport, ImportsTheTickedRowsOrKeepsThemWhenTheImportFails)
{
    FVelora.OpenCopy();
    FWindow = std::make_unique<TfrmVeloraImportDataFromWeb>();
    AddRows({ { "81", -1, true, "Mi: 1", "1", true }, { "82", -1, false, "", "", false },
        { "83", -1, false, "", "", true } });
    const qint64 before = Records();

    // A trigger that raises an exception before any insert into STM_COLLECTION, so the import
    // fails with the engine's message.
    FVelora.DM().ADConnection1->ExecuteScript(QStringLiteral(
        "CREATE EXCEPTION E_NO_RECORDS 'records refused';\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER T_NO_RECORDS FOR STM_COLLECTION BEFORE INSERT AS BEGIN EXCEPTION E_NO_RECORDS; END^\n"
        "SET TERM ; ^\n"));
    SaveWhenShown();
    // Nothing is imported. Stamps 81 and 83 are the two ticked rows out of three.
    EXPECT_EQ(OpenNimboSearchResults(*FWindow, nullptr), 0);
    EXPECT_EQ(FStatus, QStringLiteral("3 Records  /  2 Selected Records"));
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("records refused")))
        << TestMessages::LastText().toStdString();
    // Nothing was stored, the table is unfiltered, and it still holds all three downloaded rows.
    EXPECT_EQ(Records(), before);
    EXPECT_FALSE(Table()->Filtered());
    EXPECT_EQ(Table()->RecordCount(), 3);

    // With the trigger dropped, the same window is saved again, and both ticked rows are stored
    // without a message.
    FVelora.DM().ADConnection1->Execute(QStringLiteral("DROP TRIGGER T_NO_RECORDS"));
    TestMessages::Reset();
    SaveWhenShown();
    EXPECT_EQ(OpenNimboSearchResults(*FWindow, nullptr), 2);
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(Records(), before + 2);
    EXPECT_EQ(FVelora.DM()
                  .ADConnection1
                  ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE UNIQUE_NUMBER IN (81, 83)"))
                  .toLongLong(),
        2);
    // After a successful import, the import table is left empty and unfiltered.
    EXPECT_TRUE(Table()->IsEmpty());
    EXPECT_FALSE(Table()->Filtered());
}

} // namespace
