#include "platform/ui/GridTableView.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QHeaderView>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

// A page of stamps in a real in-memory dataset, shown by a table view in a shown window.
class GridTableViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ds.setObjectName(QStringLiteral("tabCollectionList"));
        ds.AddFieldDef(QStringLiteral("ID"), ftInteger);
        ds.AddFieldDef(QStringLiteral("NAME"), ftString, 50);
        ds.AddFieldDef(QStringLiteral("COU_NAME"), ftString, 50);
        ds.AddFieldDef(QStringLiteral("SELL_VALUE1"), ftFloat);
        ds.AddFieldDef(QStringLiteral("STATUS_NAME"), ftString, 50);
        ds.AddFieldDef(QStringLiteral("NAME_SORT"), ftString, 50);
        ds.CreateDataSet();
        Add(1, "Penny Black", "United Kingdom", 1200.5);
        Add(2, "Blue Mauritius", "Mauritius", QVariant());
        Add(3, "Inverted Jenny", "United States", 2500.25);
        Add(4, "Basel Dove", "Switzerland", -100.0);
        Add(5, "penny red", "United Kingdom", 10.0);
        Add(6, "Treskilling Yellow", "Sweden", 0.0);
        ds.CommitUpdates();
        model = std::make_unique<TDataSetModel>(&ds);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);

        view = std::make_unique<TGridTableView>();
        view->AddColumn(Column("ID", "", false, false));
        view->AddColumn(Column("STATUS_NAME", "Status"));
        view->AddColumn(Column("NAME", "Name"));
        view->AddColumn(Column("COU_NAME", "Country"));
        TGridColumn value = Column("SELL_VALUE1", "Selling Value 1");
        value.EditorKind = TGridEditorKind::Float;
        value.DisplayFormat = QStringLiteral(",0.00;-,0.00");
        value.FooterKind = TGridFooterKind::Sum;
        value.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        view->AddColumn(value);
        view->AddColumn(Column("ISSUED_YEAR", "Year of Issue")); // the model lacks it
        view->setModel(model.get());
        view->resize(700, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    static TGridColumn Column(const char* AField, const char* ACaption, bool AVisible = true, bool AChooseable = true)
    {
        TGridColumn column;
        column.FieldName = QString::fromLatin1(AField);
        column.Caption = QString::fromLatin1(ACaption);
        column.Visible = AVisible;
        column.Chooseable = AChooseable;
        return column;
    }

    void Add(int AId, const char* AName, const char* ACountry, const QVariant& AValue)
    {
        ds.Append();
        ds.FieldByName("ID")->SetAsInteger(AId);
        ds.FieldByName("NAME")->SetAsString(QString::fromLatin1(AName));
        ds.FieldByName("COU_NAME")->SetAsString(QString::fromLatin1(ACountry));
        ds.FieldByName("SELL_VALUE1")->SetValue(AValue);
        ds.Post();
    }

    QPoint HeaderPoint(const char* AField) const
    {
        const int section = view->ModelColumnOf(view->ColumnIndex(QString::fromLatin1(AField)));
        QHeaderView* header = view->horizontalHeader();
        return QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2);
    }

    void ClickHeader(const char* AField, Qt::KeyboardModifiers AModifiers = {})
    {
        QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, AModifiers, HeaderPoint(AField));
    }

    void ClickRow(int ARow, Qt::KeyboardModifiers AModifiers = {})
    {
        const QModelIndex index = model->index(ARow, model->ColumnOf("NAME"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, AModifiers, view->visualRect(index).center());
    }

    TDataSet ds;
    std::unique_ptr<TDataSetModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<TGridTableView> view;
};

TEST_F(GridTableViewTest, ShowsOnlyTheDefinedColumnsInDesignOrder)
{
    EXPECT_EQ(view->VisualFieldOrder(),
        QStringList({ "ID", "STATUS_NAME", "NAME", "COU_NAME", "SELL_VALUE1", "ISSUED_YEAR" }));
    QHeaderView* header = view->horizontalHeader();
    EXPECT_TRUE(header->isSectionHidden(model->ColumnOf("ID")));
    EXPECT_FALSE(header->isSectionHidden(model->ColumnOf("NAME")));
    // A model column no column asks for stays out of sight.
    EXPECT_TRUE(header->isSectionHidden(model->ColumnOf("NAME_SORT")));
    EXPECT_EQ(view->ModelColumnOf(view->ColumnIndex("ISSUED_YEAR")), -1);
    EXPECT_EQ(header->visualIndex(model->ColumnOf("STATUS_NAME")) + 1, header->visualIndex(model->ColumnOf("NAME")));
}

// Every page load resets the model; what the user did to the columns stays.
TEST_F(GridTableViewTest, UserColumnLayoutSurvivesAModelReset)
{
    QSignalSpy changed(view.get(), &TGridTableView::ColumnsChanged);
    QHeaderView* header = view->horizontalHeader();
    header->moveSection(
        header->visualIndex(model->ColumnOf("SELL_VALUE1")), header->visualIndex(model->ColumnOf("NAME")));
    header->resizeSection(model->ColumnOf("COU_NAME"), 171);
    view->SetColumnVisible("STATUS_NAME", false);
    const QStringList order = view->VisualFieldOrder();
    EXPECT_EQ(order, QStringList({ "ID", "STATUS_NAME", "SELL_VALUE1", "NAME", "COU_NAME", "ISSUED_YEAR" }));
    EXPECT_GE(changed.count(), 2);

    ds.DisableControls();
    ds.First();
    ds.Delete();
    ds.EnableControls();
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(view->VisualFieldOrder(), order);
    EXPECT_EQ(header->visualIndex(model->ColumnOf("SELL_VALUE1")) + 1, header->visualIndex(model->ColumnOf("NAME")));
    EXPECT_EQ(header->sectionSize(model->ColumnOf("COU_NAME")), 171);
    EXPECT_TRUE(header->isSectionHidden(model->ColumnOf("STATUS_NAME")));
}

TEST_F(GridTableViewTest, FooterSumsFollowTheModel)
{
    view->SetFooterVisible(true);
    // Empty values are left out of the sum.
    EXPECT_DOUBLE_EQ(view->FooterValue("SELL_VALUE1").toDouble(), 3610.75);
    EXPECT_EQ(view->FooterText("SELL_VALUE1"), "3,610.75");

    ds.First();
    ds.Edit();
    ds.FieldByName("SELL_VALUE1")->SetAsFloat(-5000.0);
    ds.Post();
    EXPECT_EQ(view->FooterText("SELL_VALUE1"), "-2,589.75");

    ds.Delete();
    ds.Append();
    ds.FieldByName("SELL_VALUE1")->SetAsFloat(0.25);
    ds.Post();
    EXPECT_EQ(view->FooterText("SELL_VALUE1"), "2,410.50");

    // A count and the currency format of the program.
    TGridTableView counting;
    TGridColumn name = Column("NAME", "Name");
    name.FooterKind = TGridFooterKind::Count;
    counting.AddColumn(name);
    TGridColumn value = Column("SELL_VALUE1", "Value");
    value.FooterKind = TGridFooterKind::Sum;
    value.FooterFormat = QStringLiteral(",0.00 EUR;-,0.00 EUR");
    counting.AddColumn(value);
    counting.setModel(model.get());
    // The appended row has no name: a count counts values, not rows.
    EXPECT_EQ(counting.FooterText("NAME"), "5");
    EXPECT_EQ(counting.FooterText("SELL_VALUE1"), "2,410.50 EUR");
    ds.EmptyDataSet();
    EXPECT_EQ(counting.FooterText("NAME"), "0");
    EXPECT_EQ(counting.FooterText("SELL_VALUE1"), "0.00 EUR");
}

TEST(GridFormatFloat, DelphiPatterns)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct TCase
    {
        const char* Format;
        double Value;
        const char* Expected;
    };
    const TCase cases[] = {
        { ",0.00;-,0.00", 1234567.891, "1,234,567.89" },
        { ",0.00;-,0.00", -1234.5, "-1,234.50" },
        { ",0.00;-,0.00", 0.0, "0.00" },
        { ",0.00 USD;-,0.00 USD", -0.5, "-0.50 USD" },
        { "0.##", 2.5, "2.5" },
        { "0.##", 3.0, "3" },
        { "0", 1234.6, "1235" },
        { "#,##0;(#,##0);zero", -1500, "(1,500)" },
        { "#,##0;(#,##0);zero", 0, "zero" },
        { "", 1.5, "1.5" },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GridFormatFloat(QString::fromLatin1(c.Format), c.Value), QString::fromLatin1(c.Expected)) << c.Format;
}

TEST_F(GridTableViewTest, HeaderClicksBuildTheSortLists)
{
    QSignalSpy changed(view.get(), &TGridTableView::SortChanged);

    ClickHeader("NAME");
    EXPECT_EQ(view->SortFields(), QStringList({ "NAME" }));
    EXPECT_EQ(view->SortDescFields(), QStringList());
    // Shift adds a field last, ascending; Shift on a sorted field turns it in place.
    ClickHeader("COU_NAME", Qt::ShiftModifier);
    ClickHeader("SELL_VALUE1", Qt::ShiftModifier);
    ClickHeader("COU_NAME", Qt::ShiftModifier);
    EXPECT_EQ(view->SortFields(), QStringList({ "NAME", "COU_NAME", "SELL_VALUE1" }));
    EXPECT_EQ(view->SortDescFields(), QStringList({ "COU_NAME" }));
    EXPECT_EQ(view->SortAscFields(), QStringList({ "NAME", "SELL_VALUE1" }));
    ASSERT_EQ(changed.count(), 4);
    EXPECT_EQ(changed.last().at(0).toStringList(), QStringList({ "NAME", "COU_NAME", "SELL_VALUE1" }));
    EXPECT_EQ(changed.last().at(1).toStringList(), QStringList({ "COU_NAME" }));
    bool descending = false;
    EXPECT_EQ(view->SortMark(model->ColumnOf("COU_NAME"), descending), 2);
    EXPECT_TRUE(descending);

    // A plain click replaces the lists, keeping the clicked key and turning it:
    // repeated clicks on one header go descending, ascending, descending.
    ClickHeader("COU_NAME");
    EXPECT_EQ(view->SortFields(), QStringList({ "COU_NAME" }));
    EXPECT_EQ(view->SortAscFields(), QStringList({ "COU_NAME" }));
    EXPECT_TRUE(view->SortDescFields().isEmpty());
    ClickHeader("COU_NAME");
    EXPECT_EQ(view->SortDescFields(), QStringList({ "COU_NAME" }));
    EXPECT_TRUE(view->SortAscFields().isEmpty());
    ClickHeader("COU_NAME");
    EXPECT_EQ(view->SortAscFields(), QStringList({ "COU_NAME" }));
    // Another header starts a new single ascending sort.
    ClickHeader("COU_NAME");
    ClickHeader("SELL_VALUE1");
    EXPECT_EQ(view->SortFields(), QStringList({ "SELL_VALUE1" }));
    EXPECT_EQ(view->SortAscFields(), QStringList({ "SELL_VALUE1" }));
    EXPECT_TRUE(view->SortDescFields().isEmpty());
    EXPECT_EQ(view->SortMark(model->ColumnOf("NAME"), descending), 0);
}

TEST_F(GridTableViewTest, SortKeysAreMappedAndSomeColumnsNeverSort)
{
    view->SetSortKeyFunction(
        [](const QString& AField) { return AField == QLatin1String("NAME") ? QStringLiteral("NAME_SORT") : AField; });
    const int status = view->ColumnIndex("STATUS_NAME");
    TGridColumn unsortable = view->Column(status);
    ASSERT_TRUE(unsortable.Sortable);
    view->ClearColumns();
    unsortable.Sortable = false;
    view->AddColumn(unsortable);
    view->AddColumn(Column("NAME", "Name"));
    QSignalSpy changed(view.get(), &TGridTableView::SortChanged);

    ClickHeader("STATUS_NAME");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(view->SortFields().isEmpty());

    ClickHeader("NAME");
    EXPECT_EQ(view->SortFields(), QStringList({ "NAME_SORT" }));
    // The Name column is the one marked and shaded, though its field is NAME.
    bool descending = true;
    EXPECT_EQ(view->SortMark(model->ColumnOf("NAME"), descending), 1);
    EXPECT_FALSE(descending);
    EXPECT_TRUE(view->IsSortedColumn(model->ColumnOf("NAME")));

    // A key the lists carry in neither direction sorts but shows no mark.
    view->SetSortLists({ "NAME_SORT" }, {}, {});
    EXPECT_EQ(view->SortMark(model->ColumnOf("NAME"), descending), 0);
    view->SortByColumn(view->ColumnIndex("NAME"), true);
    EXPECT_EQ(view->SortAscFields(), QStringList({ "NAME_SORT" }));
}

TEST_F(GridTableViewTest, IncrementalSearchFindsTheNextMatchIgnoringCase)
{
    view->setFocus();
    view->setCurrentIndex(model->index(0, model->ColumnOf("NAME")));
    QTest::keyClicks(view.get(), "PENNY R");
    EXPECT_EQ(view->CurrentRow(), 4);
    EXPECT_EQ(view->IncSearchText(), "PENNY R");
    // A character that matches nothing keeps the row and the text.
    QTest::keyClick(view.get(), Qt::Key_X);
    EXPECT_EQ(view->CurrentRow(), 4);
    EXPECT_EQ(view->IncSearchText(), "PENNY R");
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    EXPECT_EQ(view->IncSearchText(), "PENNY ");

    // Moving by other means ends the search; the next search starts at the new row and
    // wraps around the end.
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(view->CurrentRow(), 5);
    EXPECT_TRUE(view->IncSearchText().isEmpty());
    QTest::keyClicks(view.get(), "b");
    EXPECT_EQ(view->CurrentRow(), 1);
    QTest::keyClicks(view.get(), "a");
    EXPECT_EQ(view->CurrentRow(), 3);

    // Number columns do not search: the keys fall through.
    view->setCurrentIndex(model->index(0, model->ColumnOf("SELL_VALUE1")));
    QTest::keyClicks(view.get(), "2");
    EXPECT_EQ(view->CurrentRow(), 0);
    EXPECT_TRUE(view->IncSearchText().isEmpty());
}

TEST_F(GridTableViewTest, SelectionKeepsTheUsersOrder)
{
    ClickRow(3);
    ClickRow(0, Qt::ControlModifier);
    ClickRow(4, Qt::ControlModifier);
    EXPECT_EQ(view->SelectedRowsInOrder(), QList<int>({ 3, 0, 4 }));
    ClickRow(0, Qt::ControlModifier);
    EXPECT_EQ(view->SelectedRowsInOrder(), QList<int>({ 3, 4 }));
    // A range runs from the anchor towards the clicked row.
    ClickRow(4);
    ClickRow(1, Qt::ShiftModifier);
    EXPECT_EQ(view->SelectedRowsInOrder(), QList<int>({ 4, 3, 2, 1 }));
    ClickRow(2);
    EXPECT_EQ(view->SelectedRowsInOrder(), QList<int>({ 2 }));

    // Rows inserted before the selection do not change which records are selected.
    ClickRow(5, Qt::ControlModifier);
    ds.First();
    ds.Insert();
    ds.FieldByName("ID")->SetAsInteger(7);
    ds.Post();
    EXPECT_EQ(view->SelectedRowsInOrder(), QList<int>({ 3, 6 }));
}

TEST_F(GridTableViewTest, ColumnChooserListsHiddenColumnsAndShowsThem)
{
    QSignalSpy changed(view.get(), &TGridTableView::ColumnsChanged);
    view->SetColumnVisible("COU_NAME", false);
    view->SetColumnChooserVisible(true);
    TGridColumnChooser* chooser = view->ColumnChooser();
    EXPECT_EQ(chooser->objectName(), "frmGridColumnChooser");
    EXPECT_EQ(chooser->windowTitle(), "Column Customization");
    // Neither the technical ID column nor a column the model lacks is offered.
    EXPECT_EQ(chooser->ListedFields(), QStringList({ "COU_NAME" }));

    chooser->ShowListedColumn("COU_NAME");
    EXPECT_TRUE(view->ColumnVisible("COU_NAME"));
    EXPECT_TRUE(chooser->ListedFields().isEmpty());
    // Shown at the end of the visible columns.
    QHeaderView* header = view->horizontalHeader();
    EXPECT_GT(header->visualIndex(model->ColumnOf("COU_NAME")), header->visualIndex(model->ColumnOf("SELL_VALUE1")));
    EXPECT_EQ(changed.count(), 2);

    // A header dragged onto the open chooser hides its column and lists it.
    chooser->move(view->mapToGlobal(QPoint(view->width() + 50, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    QWidget* headerArea = header->viewport();
    const QPoint from = HeaderPoint("COU_NAME");
    const QPoint to = headerArea->mapFromGlobal(chooser->frameGeometry().center());
    QTest::mousePress(headerArea, Qt::LeftButton, {}, from);
    QTest::mouseMove(headerArea, from + QPoint(30, 0));
    QTest::mouseMove(headerArea, to);
    QTest::mouseRelease(headerArea, Qt::LeftButton, {}, to);
    EXPECT_FALSE(view->ColumnVisible("COU_NAME"));
    EXPECT_EQ(chooser->ListedFields(), QStringList({ "COU_NAME" }));
    EXPECT_TRUE(view->SortFields().isEmpty());

    // Shown before a given column, as a drop on the header does.
    view->ShowColumn("COU_NAME", "NAME");
    EXPECT_EQ(header->visualIndex(model->ColumnOf("COU_NAME")) + 1, header->visualIndex(model->ColumnOf("NAME")));
}

TEST_F(GridTableViewTest, ViewOptionsAndIndicator)
{
    view->SetShowGridLines(false);
    EXPECT_FALSE(view->showGrid());
    view->SetShowIndicator(true);
    EXPECT_TRUE(view->verticalHeader()->isVisible());
    auto chooserButton = view->findChild<QWidget*>(QStringLiteral("btnColumnChooser"));
    ASSERT_NE(chooserButton, nullptr);
    EXPECT_TRUE(chooserButton->isVisible());
    view->SetDataRowHeight(80);
    EXPECT_EQ(view->rowHeight(0), 80);
    view->SetShowIndicator(false);
    EXPECT_FALSE(chooserButton->isVisible());
}

// Picture columns draw from the cache: one decode per row shown, however often the
// rows are painted; a changed row height asks for a new size.
TEST(GridTableViewPictures, DecodedOncePerRowAndSize)
{
    TDataSet ds;
    ds.AddFieldDef(QStringLiteral("ID"), ftInteger);
    ds.AddFieldDef(QStringLiteral("IMAGE"), ftBlob);
    ds.CreateDataSet();
    QImage image(90, 60, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    for (int i = 0; i < 200; ++i) {
        ds.Append();
        ds.FieldByName("ID")->SetAsInteger(i + 1);
        ds.FieldByName("IMAGE")->SetValue(i == 0 ? QByteArray("broken") : png);
        ds.Post();
    }
    TDataSetModel model(&ds);
    TGridTableView view;
    TGridColumn picture;
    picture.FieldName = QStringLiteral("IMAGE");
    picture.Caption = QStringLiteral("Image");
    picture.EditorKind = TGridEditorKind::Picture;
    view.AddColumn(picture);
    view.SetKeyFieldName(QStringLiteral("ID"));
    view.setModel(&model);
    view.SetDataRowHeight(80);
    view.resize(300, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    view.viewport()->repaint();
    const int shown = view.PictureCache()->DecodeCount();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 10);
    for (int i = 0; i < 5; ++i)
        view.viewport()->repaint();
    EXPECT_EQ(view.PictureCache()->DecodeCount(), shown);
    // The broken picture of the first row paints as the placeholder.
    const QImage cell = view.RowPicture(model.index(0, model.ColumnOf("IMAGE")), QSize(96, 76));
    EXPECT_EQ(cell, TGridPictureCache::NoPicture(QSize(96, 76)));

    view.SetDataRowHeight(100);
    view.viewport()->repaint();
    EXPECT_GT(view.PictureCache()->DecodeCount(), shown);
}

} // namespace

// The chooser opens beside the grid but wholly on the screen, with room above it for its
// title bar, even when the grid reaches past the screen's edge; shown again after it was
// dragged half off the screen, it comes back onto it.
TEST_F(GridTableViewTest, TheColumnChooserOpensWhollyOnScreenWithItsTitle)
{
    const QRect available = view->screen()->availableGeometry();
    view->move(available.right() - 250, available.bottom() - 120);
    view->SetColumnVisible("COU_NAME", false);
    view->SetColumnChooserVisible(true);
    TGridColumnChooser* chooser = view->ColumnChooser();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    const int title = chooser->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, chooser);
    auto onScreenWithTitle = [&] {
        const QRect frame = chooser->frameGeometry().adjusted(0, -title, 0, 0);
        EXPECT_TRUE(available.contains(frame))
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    };
    onScreenWithTitle();
    // Beside the grid: its right edge within the grid's width.
    EXPECT_LE(chooser->geometry().right(), view->mapToGlobal(QPoint(view->width(), 0)).x());

    chooser->move(available.left() - chooser->width() / 2, available.top() - 5);
    view->SetColumnChooserVisible(false);
    view->SetColumnChooserVisible(true);
    onScreenWithTitle();

    // Where the user put it, as long as it is on the screen.
    const QPoint chosen = available.center() - QPoint(chooser->width() / 2, chooser->height() / 2);
    chooser->move(chosen);
    view->SetColumnChooserVisible(false);
    view->SetColumnChooserVisible(true);
    EXPECT_EQ(chooser->pos(), chosen);
}
