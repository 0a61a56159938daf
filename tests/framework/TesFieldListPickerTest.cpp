#include "framework/TesFieldListPicker.h"

#include "ModelTester.h"
#include "framework/TesFieldList.h"
#include "platform/db/DataSet.h"
#include "platform/ui/GridTableView.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QStringList Captions(TFieldListPicker& APicker)
{
    QStringList captions;
    TDataSet* list = APicker.FieldList();
    for (int r = 0; r < list->RecordCount(); ++r)
        captions << list->RowValue(r, list->FieldByName(QStringLiteral("ParameterName"))->Index()).toString();
    return captions;
}

QString CurrentCaption(TFieldListPicker& APicker)
{
    return APicker.FieldList()->FieldByName(QStringLiteral("ParameterName"))->AsString();
}

// Sends a mouse event to the grid as the window system would.
void Mouse(TGridTableView* AGrid, QEvent::Type AType, const QPoint& APoint, Qt::MouseButtons AButtons)
{
    QMouseEvent event(AType, APoint, AGrid->viewport()->mapToGlobal(APoint), Qt::LeftButton, AButtons, Qt::NoModifier);
    QApplication::sendEvent(AGrid->viewport(), &event);
}

QPoint CellCentre(TGridTableView* AGrid, int ARow, int AColumn)
{
    return AGrid->visualRect(AGrid->model()->index(ARow, AColumn)).center();
}

class FieldListPickerTest : public ::testing::Test
{
protected:
    void Show(TFieldListPicker& APicker)
    {
        for (const char* name : { "Name", "Country", "Year", "Value" })
            APicker.AddField(QString::fromLatin1(name), QString::fromLatin1(name).toUpper());
        APicker.resize(400, 300);
        APicker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&APicker));
    }
};

// The export pickers' opening state, then a sort picker worked by clicks: the check
// box chooses, the arrow turns the direction, the buttons and a drag reorder.
TEST_F(FieldListPickerTest, ChosenFieldsComeFirstAndClicksChooseAndMove)
{
    TFieldListPicker picker(TFieldListPickerKind::Sort);
    Show(picker);
    const auto tester = WatchModel(picker.Grid()->model());
    picker.MarkSelectedFields({ "YEAR DESC", "GONE", "NAME" });
    EXPECT_EQ(Captions(picker), (QStringList { "Year", "Name", "Country", "Value" }));
    ASSERT_EQ(picker.SelectedSortFields().size(), 2);
    EXPECT_EQ(picker.SelectedSortFields()[0].FieldName, "YEAR");
    EXPECT_TRUE(picker.SelectedSortFields()[0].Descending);
    EXPECT_FALSE(picker.SelectedSortFields()[1].Descending);

    TGridTableView* grid = picker.Grid();
    auto modelColumn
        = [grid](const char* AField) { return grid->ModelColumnOf(grid->ColumnIndex(QString::fromLatin1(AField))); };
    const int check = modelColumn("Selected");
    const int caption = modelColumn("ParameterName");
    const int order = modelColumn("SortOrder");
    // Choosing "Value" makes it ascending; its arrow turns it descending.
    Mouse(grid, QEvent::MouseButtonPress, CellCentre(grid, 3, check), Qt::LeftButton);
    Mouse(grid, QEvent::MouseButtonRelease, CellCentre(grid, 3, check), Qt::NoButton);
    EXPECT_EQ(CurrentCaption(picker), "Value");
    EXPECT_EQ(picker.FieldList()->FieldByName(QStringLiteral("SortOrder"))->AsInteger(), 1);
    Mouse(grid, QEvent::MouseButtonPress, CellCentre(grid, 3, order), Qt::LeftButton);
    Mouse(grid, QEvent::MouseButtonRelease, CellCentre(grid, 3, order), Qt::NoButton);
    // Chosen rows are read in their order, whatever their place among the others.
    EXPECT_EQ(picker.SelectedFieldNames(), (QStringList { "YEAR", "NAME", "VALUE" }));
    EXPECT_TRUE(picker.SelectedSortFields()[2].Descending);

    // The buttons move the current row and the grid stays on it.
    picker.findChild<QToolButton*>(QStringLiteral("btnFieldFirst"))->click();
    EXPECT_EQ(Captions(picker), (QStringList { "Value", "Year", "Name", "Country" }));
    EXPECT_EQ(grid->currentIndex().row(), 0);
    picker.findChild<QToolButton*>(QStringLiteral("btnFieldDown"))->click();
    EXPECT_EQ(Captions(picker), (QStringList { "Year", "Value", "Name", "Country" }));
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(picker.acnFieldLast->toolTip(), "Move Field to Last");

    // A drag of "Country" onto "Year" puts it there.
    Mouse(grid, QEvent::MouseButtonPress, CellCentre(grid, 3, caption), Qt::LeftButton);
    Mouse(grid, QEvent::MouseMove, CellCentre(grid, 2, caption), Qt::LeftButton);
    Mouse(grid, QEvent::MouseMove, CellCentre(grid, 0, caption), Qt::LeftButton);
    Mouse(grid, QEvent::MouseButtonRelease, CellCentre(grid, 0, caption), Qt::NoButton);
    EXPECT_EQ(Captions(picker), (QStringList { "Country", "Year", "Value", "Name" }));
    EXPECT_EQ(picker.SelectedFieldNames(), (QStringList { "YEAR", "VALUE", "NAME" }));

    // Unchoosing a field takes its direction away.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, caption));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(CurrentCaption(picker), "Year");
    EXPECT_EQ(picker.FieldList()->FieldByName(QStringLiteral("SortOrder"))->AsInteger(), -1);
    EXPECT_EQ(picker.SelectedFieldNames(), (QStringList { "VALUE", "NAME" }));
}

TEST_F(FieldListPickerTest, FieldPickerWithoutNamesKeepsListOrder)
{
    TFieldListPicker picker(TFieldListPickerKind::Fields);
    Show(picker);
    picker.MarkSelectedFields({});
    EXPECT_EQ(Captions(picker), (QStringList { "Name", "Country", "Year", "Value" }));
    EXPECT_TRUE(picker.SelectedFieldNames().isEmpty());
    // A field picker knows no direction: " DESC" is part of the name, which is missing.
    picker.MarkSelectedFields({ "VALUE DESC", "COUNTRY" });
    EXPECT_EQ(picker.SelectedFieldNames(), (QStringList { "COUNTRY" }));
}

// Only a trailing " DESC" (in any case) turns a sort field round; a field whose name
// merely contains the letters stays ascending.
TEST(FieldListPicker, SortDirectionComesFromTheEndOfTheName)
{
    TFieldListPicker picker(TFieldListPickerKind::Sort);
    picker.AddField(QStringLiteral("Description"), QStringLiteral("DESCRIPTION"));
    picker.AddField(QStringLiteral("Name"), QStringLiteral("NAME"));
    picker.AddField(QStringLiteral("Year"), QStringLiteral("YEAR"));
    picker.MarkSelectedFields({ QStringLiteral(" NAME desc "), QStringLiteral("DESCRIPTION") });
    const QList<TPickedSortField> fields = picker.SelectedSortFields();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].FieldName, "NAME");
    EXPECT_TRUE(fields[0].Descending);
    EXPECT_EQ(fields[1].FieldName, "DESCRIPTION");
    EXPECT_FALSE(fields[1].Descending);
    EXPECT_EQ(Captions(picker), (QStringList { "Name", "Description", "Year" }));
}

} // namespace
