/*
 * Checks that TDataSetModel shows a TDataSet as a Qt table, with each visible field as a column
 * under its display label. It also checks that edits made through setData go through the dataset's
 * Edit and Post, and that each change the dataset makes reaches views as the matching row signal,
 * under QAbstractItemModelTester. The fixture builds five committed rows with one hidden field and
 * one display-only field. Further tests cover nested DisableControls, which holds notifications
 * back until the outermost EnableControls, and a model whose dataset is deleted first.
 */
#include "platform/db/DataSetModel.h"

#include "platform/db/DataSet.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class DataSetModelTest : public ::testing::Test
{
protected:
    // HIDDEN is not shown, so the model has three columns: ID, NAME and STATUS_NAME. CommitUpdates
    // clears the five appends so every row starts as usUnmodified with no pending change.
    void SetUp() override
    {
        ds.setObjectName(QStringLiteral("cdsImportStampData"));
        ds.AddFieldDef(QStringLiteral("ID"), ftInteger)->SetDisplayLabel(QStringLiteral("No."));
        ds.AddFieldDef(QStringLiteral("NAME"), ftString, 50);
        ds.AddFieldDef(QStringLiteral("HIDDEN"), ftString, 5)->SetVisible(false);
        // Display-only values can be written through the model without an Edit, and such a write
        // never posts.
        ds.AddFieldDef(QStringLiteral("STATUS_NAME"), ftString, 50)->SetDisplayOnly(true);
        ds.CreateDataSet();
        for (int i = 1; i <= 5; ++i)
            Add(i, QStringLiteral("Stamp %1").arg(i));
        ds.CommitUpdates();
    }

    void Add(int AId, const QString& AName)
    {
        ds.Append();
        ds.FieldByName("ID")->SetAsInteger(AId);
        ds.FieldByName("NAME")->SetAsString(AName);
        ds.Post();
    }

    TDataSet ds;
};

TEST_F(DataSetModelTest, ShowsVisibleFieldsWithTheirLabels)
{
    TDataSetModel model(&ds);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "No.");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "NAME");
    // A field hidden with SetVisible(false) has no column, and ColumnOf reports -1 for it.
    EXPECT_EQ(model.ColumnOf("HIDDEN"), -1);
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "Stamp 3");
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    // Flags follow the field's ReadOnly setting on every call, so the change shows without any
    // notification from the model.
    ds.FieldByName("NAME")->SetReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(DataSetModelTest, EditsGoThroughTheDataSet)
{
    TDataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int posts = 0;
    ds.AfterPost = [&](TDataSet&) { ++posts; };

    // Model row 3 is the fourth record (RecNo 4, one-based). setData moves the dataset there,
    // edits, posts once through AfterPost and ends in dsBrowse.
    ASSERT_TRUE(model.setData(model.index(3, 1), QStringLiteral("Renamed")));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Renamed");
    EXPECT_EQ(ds.UpdateStatus(), usModified);

    // A display-only column (a check mark, a computed text) takes the value without an edit.
    ASSERT_TRUE(model.setData(model.index(1, model.ColumnOf("STATUS_NAME")), QStringLiteral("have")));
    EXPECT_EQ(posts, 1);
    // The write to the display-only column did not post, so the row it touched keeps usUnmodified.
    EXPECT_EQ(ds.RowStatus(1), usUnmodified);
    EXPECT_EQ(model.data(model.index(1, model.ColumnOf("STATUS_NAME"))).toString(), "have");

    QSignalSpy failed(&model, &TDataSetModel::EditFailed);
    // Text that cannot become an integer makes setData return false and emit EditFailed once. The
    // edit is dropped, leaving dsBrowse and only the earlier rename pending.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("not a number")));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.ChangeCount(), 1);
}

// Every kind of change the dataset can make, watched by Qt's own model checker.
TEST_F(DataSetModelTest, FollowsEveryChangeUnderTheModelTester)
{
    TDataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

    QSignalSpy current(&model, &TDataSetModel::CurrentRowChanged);
    // SetCurrentRow takes a zero-based model row and moves the dataset there. Row 5 is past the
    // last of five rows, so it is refused.
    ASSERT_TRUE(model.SetCurrentRow(3));
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);
    ds.First();
    EXPECT_EQ(current.last().at(0).toInt(), 0);
    EXPECT_FALSE(model.SetCurrentRow(5));

    // An append lands at the end, as one rowsInserted, and makes the new row (index 5) current.
    Add(6, "Stamp 6");
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(current.last().at(0).toInt(), 5);
    ds.SetRecNo(2);
    // Insert at RecNo 2 shows an empty row at model row 1 before any post, and Cancel takes it
    // away again with a rowsRemoved.
    ds.Insert();
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_TRUE(model.data(model.index(1, 0)).isNull());
    ds.FieldByName("ID")->SetAsInteger(7);
    EXPECT_EQ(model.data(model.index(1, 0)).toInt(), 7); // the edit buffer shows at once
    ds.Cancel();
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(removed.count(), 1);

    // The third argument lists the descending fields, so NAME runs from Stamp 6 down to Stamp 1.
    // Renaming Stamp 1 to Stamp 9 moves it to the top with a single rowsMoved, and renaming it
    // again to Stamp 0 sends it to row 5.
    ds.AddIndex("ByName", "NAME", "NAME");
    ds.SetIndexName("ByName");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Stamp 6");
    ds.Last(); // Stamp 1
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Stamp 9");
    ds.Post();
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Stamp 9");
    ds.First();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Stamp 0");
    ds.Post();
    EXPECT_EQ(model.data(model.index(5, 1)).toString(), "Stamp 0");

    // This deletes the row just renamed Stamp 0, which is ID 1. IDs 2 to 6 remain, so the even
    // filter keeps 2, 4 and 6.
    ds.Delete();
    EXPECT_EQ(removed.count(), 2);
    ds.SetFilter([](TDataSet& d) { return d.FieldByName("ID")->AsInteger() % 2 == 0; });
    ds.SetFiltered(true);
    EXPECT_EQ(model.rowCount(), 3);
    // CancelUpdates brings back ID 1 and drops the unposted ID 6. The reopened in-memory dataset
    // therefore shows its five committed rows.
    ds.CancelUpdates();
    ds.SetFiltered(false);
    ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
    ds.Open();
    EXPECT_EQ(model.rowCount(), 5);
}

TEST_F(DataSetModelTest, DisabledControlsNestAndEndWithOneReset)
{
    TDataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // The calls nest, so only the second EnableControls ends the detached span. Until then the
    // model keeps reporting the old five rows.
    ds.DisableControls();
    ds.DisableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    Add(6, "Stamp 6");
    Add(7, "Stamp 7");
    ds.First();
    ds.Delete();
    // The views still see the old rows until the end.
    EXPECT_EQ(model.rowCount(), 5);
    ds.EnableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    EXPECT_EQ(resets.count(), 0);
    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());

    // Everything held back arrives as one modelReset, with no inserts or data changes. That gives
    // five rows, plus two appended, minus Stamp 1 deleted: six rows, starting with Stamp 2.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Stamp 2");

    // A walk that changes nothing keeps the views as they are and tells the new row.
    QSignalSpy current(&model, &TDataSetModel::CurrentRowChanged);
    // Moving the cursor alone while detached causes no reset. Only the final position is reported:
    // Eof rests on the last of six rows, index 5.
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) { }
    EXPECT_EQ(current.count(), 0);
    ds.EnableControls();
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.last().at(0).toInt(), 5);
    Add(8, "Stamp 8");
    EXPECT_EQ(model.rowCount(), 7);

    // The scope helper enables them again when a rebuild fails half-way.
    try {
        // The scope disables controls and enables them again when it is destroyed during
        // unwinding. The delete made inside it therefore still ends in one reset and six rows.
        TDisableControlsScope detached(&ds);
        ds.First();
        ds.Delete();
        throw EDataSetError("rebuild failed");
    } catch (const EDataSetError&) { }
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model.rowCount(), 6);
}

// Values written while the controls are off, display-only ones or posted ones, leave the
// rows where they are: a view keeps the current row and the selection the user made, and
// repaints every row once. A row that comes or goes meanwhile still resets it.
TEST_F(DataSetModelTest, ValuesWrittenWhileDetachedKeepTheViewsCurrentRowAndSelection)
{
    TDataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->setCurrentIndex(model.index(3, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Index() is the field's place among all fields, hidden ones included, and it is what
    // SetRowValue takes. STATUS_NAME is field 3 but model column 2.
    const int status = ds.FieldByName("STATUS_NAME")->Index();
    const int name = ds.FieldByName("NAME")->Index();

    ds.DisableControls();
    ds.SetRowValue(1, status, QStringLiteral("Have"));
    ds.SetRowValue(4, name, QStringLiteral("Renamed"));
    ds.SetRecNo(4);
    ds.EnableControls();

    // Value-only changes while detached end as one dataChanged spanning rows 0 to 4 and every
    // column, rather than a reset. That is why the view's current index and its selected rows 1
    // and 3 survive.
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed.first().at(1).toModelIndex(), model.index(4, model.columnCount() - 1));
    EXPECT_EQ(model.data(model.index(1, model.ColumnOf("STATUS_NAME"))).toString(), "Have");
    EXPECT_EQ(model.data(model.index(4, 1)).toString(), "Renamed");
    EXPECT_EQ(view.currentIndex(), model.index(3, 1));
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(view.selectionModel()->isRowSelected(row), row == 1 || row == 3) << row;

    ds.DisableControls();
    ds.SetRowValue(0, name, QStringLiteral("Renamed too"));
    // A row added in the same detached span turns the result into a reset, with no further
    // dataChanged.
    Add(6, "Stamp 6");
    ds.EnableControls();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.rowCount(), 6);
}

} // namespace

namespace {
// Deleting the dataset first resets the model once and leaves it empty: no rows, no columns and
// invalid data.
TEST(DataSetModelLifeTest, ModelOutlivesItsDataSet)
{
    auto* dataSet = new TDataSet;
    dataSet->AddFieldDef(QStringLiteral("ID"), ftInteger);
    dataSet->CreateDataSet();
    dataSet->Append();
    dataSet->Post();
    TDataSetModel model(dataSet);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    delete dataSet;
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
}
} // namespace
