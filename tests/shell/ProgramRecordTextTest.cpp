#include "SettleLayouts.h"
#include "TestMessages.h"
#include "WholeProgramTest.h"
#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "data/DataModuleVelora.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/Ribbon.h"
#include "shell/FormVeloraMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

// Text a user types into a record: how the record editor tidies it when the box is left,
// and how much of it the in-place editors of the Collection window take.

namespace {

class ProgramRecordText : public WholeProgramCollectionTest
{
protected:
};

// Leaving the name or the series box upper-cases the first letter of its text, a to z
// only; the rest stays as typed, and that is what is stored.
TEST_F(ProgramRecordText, TheRecordEditorCapitalisesTheNameAndTheSeriesWhenLeft)
{
    auto* editor = qobject_cast<TfrmVeloraCollectionAddSingle*>(MainWindow()->ResidentEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(ClickAction(MainAction("acnCollectionEdit")));
    ASSERT_TRUE(WaitFor([editor] { return editor->isVisible() && editor->isActiveWindow(); }));
    const qint64 id = CurrentId();
    const struct
    {
        QWidget* Box;
        const char* Column;
        const char* Typed;
        const char* Stored;
    } cases[] = {
        { editor->dbeName, "NAME", "penny black", "Penny black" },
        { editor->dbeSeries, "SERIES", "definitives of 1840", "Definitives of 1840" },
        { editor->dbeSeries, "SERIES", "élan", "élan" },
        { editor->dbeSeries, "SERIES", "1840 issue", "1840 issue" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Column) + " '" + c.Typed + "'");
        ASSERT_TRUE(TypeInto(c.Box, QString()));
        ASSERT_TRUE(Key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(Type(QString::fromUtf8(c.Typed)));
        ASSERT_TRUE(Key(Qt::Key_Tab));
        auto* combo = qobject_cast<QComboBox*>(c.Box);
        const QString shown = combo ? combo->currentText() : static_cast<QLineEdit*>(c.Box)->text();
        EXPECT_EQ(shown, QString::fromUtf8(c.Stored));
        ASSERT_TRUE(ClickAction(editor->acnSave, editor->dxRibbon));
        EXPECT_EQ(Stored(id, QString::fromLatin1(c.Column)).toString(), QString::fromUtf8(c.Stored));
    }
    ASSERT_TRUE(ClickAction(editor->acnCancelAndClose, editor->dxRibbon));
    EXPECT_TRUE(WaitFor([editor] { return !editor->isVisible(); }));
}

// The editors of the grid's cells and of the details pane take no more characters than
// the column holds, as the record editor's boxes: what the user sees typed is what is
// stored, and the save never fails on a text too long for its column.
TEST_F(ProgramRecordText, CellEditorsStopAtTheSizeOfTheirColumn)
{
    const QString typed = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"); // 30 characters
    TDataSet* page = FCollection->tabCollectionList;
    const struct
    {
        const char* Name;
        bool Details; // the details pane, else a cell of the table view
        const char* Field;
        int Size;
    } cases[] = {
        { "cell of Catalog No.", false, "CATALOG_NUMBER", 20 },
        { "cell of Michel No.", false, "MICHEL_NUMBER", 20 },
        { "cell of Series", false, "SERIES", 200 },
        { "pane row Catalog No.", true, "CATALOG_NUMBER", 20 },
        { "pane row Custom 1", true, "CUSTOM1", 50 },
    };
    if (FCollection->ActiveView() != cvDetail) {
        ASSERT_TRUE(ChooseFromMenu(MainWindow()->findChild<QToolButton*>(QStringLiteral("btnBarSubView")),
            MainAction("acnCollectionGridViewDetail")));
    }
    TGridTableView* table = FCollection->TableView(cvDetail);
    ASSERT_EQ(FCollection->ActiveView(), cvDetail);
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TestMessages::Reset();
        const QString field = QString::fromLatin1(c.Field);
        // Each case on a record of its own, so each write is its own.
        ++row;
        ASSERT_TRUE(ClickItem(
            table, FCollection->dsCollectionList->index(row, page->FieldByName(QStringLiteral("NAME"))->Index())));
        ASSERT_TRUE(WaitFor([page, row] { return page->CurrentRow() == row; }, 5000));
        const qint64 id = CurrentId();
        std::function<QWidget*()> editorOf;
        ASSERT_TRUE(OpenCellEditor(FCollection, c.Details ? cpDetails : cpView, row, field, editorOf));
        QPointer<QLineEdit> line = EditorLine(editorOf());
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(Key(Qt::Key_A, Qt::ControlModifier));
        // Typed in full, and longer than the smallest column by half again.
        const QString text = c.Size > typed.size() ? typed + typed : typed;
        ASSERT_TRUE(Type(text));
        ASSERT_TRUE(line);
        const QString expected = text.left(c.Size);
        EXPECT_EQ(line->text(), expected);
        ASSERT_TRUE(Key(Qt::Key_Return));
        ASSERT_TRUE(WaitFor([this] { return !FCollection->FMainGridEdit && !FCollection->FDetailsEdit; }, 5000));
        EXPECT_EQ(Stored(id, field).toString(), expected);
        EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
    }
}

// A number emptied in a cell, of the table or of the details pane, is stored as no value:
// the blank the cell shows for one, not the number it had before.
TEST_F(ProgramRecordText, AnEmptiedNumberCellStoresNoValue)
{
    struct TCase
    {
        const char* Field;
        TCellPlace Place;
    };
    const TCase cases[] = { { "ISSUED_YEAR", cpView }, { "PRINT_RUN", cpView }, { "ISSUED_YEAR", cpDetails },
        { "PRINT_RUN", cpDetails } };
    TDataSet* page = FCollection->tabCollectionList;
    TGridTableView* table = FCollection->TableView(FCollection->ActiveView());
    ASSERT_NE(table, nullptr) << "the Collection window opens with a table view";
    const int name = page->FieldByName(QStringLiteral("NAME"))->Index();
    int row = 0;
    for (const TCase& c : cases) {
        const QString field = QString::fromLatin1(c.Field);
        SCOPED_TRACE(field.toStdString() + (c.Place == cpView ? " in the table" : " in the details pane"));
        // A record of its own for each case, with a value to empty.
        const int column = page->FieldByName(field)->Index();
        do
            ++row;
        while (row < page->RecordCount() && page->RowValue(row, column).isNull());
        ASSERT_LT(row, page->RecordCount());
        ASSERT_TRUE(ClickItem(table, FCollection->dsCollectionList->index(row, name)));
        ASSERT_TRUE(WaitFor([page, row] { return page->CurrentRow() == row; }, 5000));
        const qint64 id = CurrentId();
        ASSERT_FALSE(Stored(id, field).isNull());

        std::function<QWidget*()> editorOf;
        ASSERT_TRUE(OpenCellEditor(FCollection, c.Place, row, field, editorOf));
        ASSERT_TRUE(Key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(Key(Qt::Key_Delete));
        ASSERT_TRUE(Key(Qt::Key_Return));
        ASSERT_TRUE(WaitFor([this] { return !FCollection->FMainGridEdit && !FCollection->FDetailsEdit; }, 5000));
        EXPECT_TRUE(WaitFor([this, id, &field] { return Stored(id, field).isNull(); }, 5000))
            << Stored(id, field).toString().toStdString();
        EXPECT_TRUE(page->RowValue(row, column).isNull());
        EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
    }
}

} // namespace
