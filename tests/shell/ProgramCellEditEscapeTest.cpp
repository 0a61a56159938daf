#include "SettleLayouts.h"
#include "WholeProgramTest.h"
#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/RibbonButton.h"
#include "shell/FormVeloraMain.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>

#include <functional>
#include <ostream>

// A cell editor of the Collection window's list views left with Escape: the typed text is
// dropped and in-place editing ends there, so the next double-click on a row of the
// details pane opens that row's editor at once, without first moving to another record.

namespace {

struct TEscapeCase
{
    const char* Name;
    int View;
    const char* ViewAction; // the item of the ribbon's view menu that shows the view
};

void PrintTo(const TEscapeCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Name;
}

class ProgramCellEdit : public WholeProgramTest
{
protected:
    // Shows AView as the user does, through the ribbon's view menu.
    void ShowView(TfrmVeloraCollection* ACollection, int AView, const char* AViewAction)
    {
        if (ACollection->ActiveView() == AView)
            return;
        QAction* item = MainWindow()->FAreaActions.value(QString::fromLatin1(AViewAction));
        ASSERT_NE(item, nullptr) << AViewAction;
        ASSERT_TRUE(ChooseFromMenu(MainWindow()->btnBarSubView, item));
        ASSERT_TRUE(WaitFor([ACollection, AView] { return ACollection->ActiveView() == AView; }, 10000));
        // The view takes its place in the window first: a card view that is resized closes
        // its editor.
        SettleLayouts();
    }

    static bool NothingPending(const TDataSet* APage) { return APage->State() == dsBrowse && !APage->UpdatesPending(); }
};

class ProgramCellEditEscape : public ProgramCellEdit, public ::testing::WithParamInterface<TEscapeCase>
{
};

TEST_P(ProgramCellEditEscape, EscapeInACellEditorEndsEditingSoTheDetailsPaneOpensItsRowAtOnce)
{
    const TEscapeCase& Case = GetParam();
    ASSERT_TRUE(StartProgram());
    TfrmVeloraCollection* collection = OpenCollection();
    ASSERT_NE(collection, nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowView(collection, Case.View, Case.ViewAction));

    TDataSet* page = collection->tabCollectionList;
    const int row = 1;
    const int series = page->FieldByName(QStringLiteral("SERIES"))->Index();
    const QVariant before = page->RowValue(row, series);
    std::function<QWidget*()> editorOf;
    ASSERT_TRUE(OpenCellEditor(collection, cpView, row, QStringLiteral("SERIES"), editorOf));
    ASSERT_TRUE(Key(Qt::Key_End));
    ASSERT_TRUE(Type(QStringLiteral(" dropped")));
    ASSERT_TRUE(Key(Qt::Key_Escape));
    ASSERT_TRUE(WaitFor([&editorOf] { return editorOf() == nullptr; }, 10000)) << "Escape left the editor open";

    // The typed text is gone and nothing waits to be saved.
    EXPECT_EQ(page->RowValue(row, series), before);
    EXPECT_TRUE(WaitFor([page] { return NothingPending(page); }, 10000));
    EXPECT_EQ(page->CurrentRow(), row);

    // The same record's Name row in the details pane opens for editing.
    TPropertyGrid* details = collection->vgDetails;
    ASSERT_TRUE(OpenCellEditor(collection, cpDetails, row, QStringLiteral("NAME"), editorOf))
        << "the details pane ignored the double-click";
    EXPECT_EQ(details->EditedRowName(), QStringLiteral("vgDetailsNAME"));

    // Escape there ends that editing too, with nothing saved.
    ASSERT_TRUE(Key(Qt::Key_Escape));
    EXPECT_TRUE(WaitFor([details] { return details->ActiveEditor() == nullptr; }, 10000));
    EXPECT_TRUE(WaitFor([page] { return NothingPending(page); }, 10000));
}

// Card Picture shows no cell a double-click edits in place (picture, name and year, and
// status open the record or toggle it), so it has no case here.
INSTANTIATE_TEST_SUITE_P(Views, ProgramCellEditEscape,
    ::testing::Values(TEscapeCase { "Detail", cvDetail, "acnCollectionGridViewDetail" },
        TEscapeCase { "DetailAndImage", cvDetailPicture, "acnCollectionGridViewDetailPicture" },
        TEscapeCase { "CardDetail", cvCardDetail, "acnCollectionGridViewCardDetailPicture" }),
    [](const ::testing::TestParamInfo<TEscapeCase>& AInfo) { return std::string(AInfo.param.Name); });

// Escape in a cell editor drops only that cell's text: what an earlier cell of the record
// took stays, and the record stays open until Escape (or Enter, or another record) ends it.
TEST_F(ProgramCellEdit, EscapeInASecondCellKeepsTheFirstCellsChangeUntilEscapeOnTheView)
{
    ASSERT_TRUE(StartProgram());
    TfrmVeloraCollection* collection = OpenCollection();
    ASSERT_NE(collection, nullptr);
    TGridTableView* table = collection->TableView(collection->ActiveView());
    ASSERT_NE(table, nullptr) << "the Collection window opens with a table view";

    TDataSet* page = collection->tabCollectionList;
    const int row = 1;
    const int series = page->FieldByName(QStringLiteral("SERIES"))->Index();
    const int scott = page->FieldByName(QStringLiteral("SCOTT_NUMBER"))->Index();
    const QVariant seriesBefore = page->RowValue(row, series);
    const QVariant scottBefore = page->RowValue(row, scott);
    std::function<QWidget*()> editorOf;
    ASSERT_TRUE(OpenCellEditor(collection, cpView, row, QStringLiteral("SERIES"), editorOf));
    ASSERT_TRUE(Key(Qt::Key_End));
    ASSERT_TRUE(Type(QStringLiteral(" kept")));
    const QString typed = seriesBefore.toString() + QStringLiteral(" kept");
    // A click on another cell of the record hands the text over.
    const QModelIndex scottCell
        = collection->dsCollectionList->index(row, collection->dsCollectionList->ColumnOf("SCOTT_NUMBER"));
    ASSERT_TRUE(ClickItem(table, scottCell));
    ASSERT_TRUE(
        WaitFor([page, row, series, &typed] { return page->RowValue(row, series).toString() == typed; }, 10000));

    ASSERT_TRUE(OpenCellEditor(collection, cpView, row, QStringLiteral("SCOTT_NUMBER"), editorOf));
    ASSERT_TRUE(Type(QStringLiteral("dropped")));
    ASSERT_TRUE(Key(Qt::Key_Escape));
    ASSERT_TRUE(WaitFor([&editorOf] { return editorOf() == nullptr; }, 10000)) << "Escape left the editor open";
    EXPECT_EQ(page->RowValue(row, scott), scottBefore);
    EXPECT_EQ(page->RowValue(row, series).toString(), typed);
    EXPECT_EQ(page->State(), dsEdit);

    // Escape on the view drops the record's change; nothing was saved.
    ASSERT_TRUE(Key(Qt::Key_Escape));
    EXPECT_TRUE(WaitFor([page] { return NothingPending(page); }, 10000));
    EXPECT_EQ(page->RowValue(row, series), seriesBefore);
}

} // namespace
