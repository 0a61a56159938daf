#include "WholeProgramTest.h"
#include "browse/CollectionLoader.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "collection/FormVeloraMultiSelectStatus.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraGenerateCollection.h"
#include "framework/TesBusyScope.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridTableView.h"
#include "shell/FormVeloraMain.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>

// The record the user works on, and the records the user selected, in the Collection
// window: a status written to them, or a record deleted in the editor, leaves the user
// where the user was. The grid, the ribbon, the picker and the editor are all the
// program's own, as the user has them: the faults lay between them (a view that lost its
// current row to a refresh and took the first one when it got the focus back).

namespace {

class ProgramCurrentRecord : public WholeProgramTest
{
protected:
    // The sample collection, with AGenerated made-up records added as `velora-db generate`
    // adds them, opened in the Collection window.
    void Open(qint64 AGenerated = 0)
    {
        QString path;
        ASSERT_NO_THROW(
            path = AGenerated > 0 ? CopyWithGenerated(AGenerated) : TTestDatabase::Copy(TTestDatabase::tdSample));
        ASSERT_TRUE(StartProgramOn(path));
        FCollection = OpenCollection();
        ASSERT_NE(FCollection, nullptr);
        ASSERT_NE(Table(), nullptr);
    }

    TGridTableView* Table() const { return FCollection->TableView(FCollection->ActiveView()); }
    TDataSetModel* Model() const { return FCollection->dsCollectionList; }
    TDataSet* Page() const { return FCollection->tabCollectionList; }

    // No dialog open, no load running or waiting, no write behind a loading box. The main
    // window is active again, as the desktop makes it when a dialog over it closes (the
    // offscreen platform leaves no window active then): its focus widget gets the focus
    // back, as the user has it.
    ::testing::AssertionResult Settled()
    {
        TCollectionLoader* loader = FCollection->Loader();
        if (!WaitFor([loader] {
                return loader->FInProgress == 0 && !loader->LoadPending() && !loader->tmrPaging->isActive()
                    && !TBusyScope::Current() && !QApplication::activeModalWidget();
            }))
            return ::testing::AssertionFailure() << "the Collection window did not settle";
        if (!QApplication::activeWindow()) {
            MainWindow()->activateWindow();
            if (!QTest::qWaitForWindowActive(MainWindow()))
                return ::testing::AssertionFailure() << "the main window did not become active again";
        }
        return ::testing::AssertionSuccess();
    }

    QVariant Cell(int ARow, const QString& AField) const
    {
        return Model()->index(ARow, Model()->ColumnOf(AField)).data(Qt::EditRole);
    }
    qint64 IdOfRow(int ARow) const { return Cell(ARow, QStringLiteral("ID")).toLongLong(); }
    QString NameOfRow(int ARow) const { return Cell(ARow, QStringLiteral("NAME")).toString(); }
    // The page's current record, which the actions work on.
    qint64 CurrentId() const { return Page()->FieldByName(QStringLiteral("ID"))->AsLargeInt(); }
    // The row the grid shows as current.
    int ViewRow() const { return Table()->currentIndex().row(); }
    QString SelectionText() const { return MainWindow()->StatusBarPanel[1]->text(); }

    ::testing::AssertionResult ClickRow(int ARow, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        return ClickItem(Table(), Model()->index(ARow, Model()->ColumnOf(QStringLiteral("NAME"))), AModifiers);
    }

    // A click on the Name header until the grid is sorted by name, descending.
    void SortByNameDescending()
    {
        QHeaderView* header = Table()->horizontalHeader();
        const int column = Model()->ColumnOf(QStringLiteral("NAME"));
        ASSERT_GE(column, 0);
        for (int click = 0; click < 2 && Table()->SortDescFields().isEmpty(); ++click) {
            Table()->scrollTo(Model()->index(0, column));
            const QPoint centre(
                header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
            ASSERT_TRUE(Click(header->viewport(), centre));
            ASSERT_TRUE(Settled());
        }
        ASSERT_EQ(Table()->SortFields().size(), 1);
        ASSERT_EQ(Table()->SortDescFields(), Table()->SortFields());
    }

    QAction* AreaAction(const char* AName) const
    {
        return MainWindow()->findChild<QAction*>(QString::fromLatin1(AName));
    }

    QToolButton* EditorButton(TfrmVeloraCollectionAddSingle& AEditor, QAction* AAction) const
    {
        for (QToolButton* button : AEditor.findChildren<QToolButton*>())
            if (button->defaultAction() == AAction && button->isVisible())
                return button;
        ADD_FAILURE() << "the editor shows no button for " << AAction->objectName().toStdString();
        return nullptr;
    }

    // Edit Stamp opens the editor; the name it shows; Cancel and Close closes it.
    QString NameOpenedByEditStamp()
    {
        EXPECT_TRUE(ClickAction(AreaAction("acnCollectionEdit")));
        auto* editor = WaitForModal<TfrmVeloraCollectionAddSingle>();
        if (!editor) {
            ADD_FAILURE() << "Edit Stamp opened no editor";
            return QString();
        }
        const QString name = editor->dbeName->text();
        EXPECT_TRUE(Click(EditorButton(*editor, editor->acnCancelAndClose)));
        EXPECT_TRUE(WaitFor([editor] { return !editor->isVisible(); }));
        EXPECT_TRUE(Settled());
        return name;
    }

    static QTreeWidgetItem* ItemNamed(QTreeWidget* ATree, const QString& AName)
    {
        for (QTreeWidgetItem* item : ATree->findItems(AName, Qt::MatchExactly | Qt::MatchRecursive, 0))
            if (item->parent())
                return item;
        return nullptr;
    }
    // A click on the check box of status AName in ATree, in AColumn.
    ::testing::AssertionResult ClickStatusCheck(QTreeWidget* ATree, const QString& AName, int AColumn)
    {
        QTreeWidgetItem* item = ItemNamed(ATree, AName);
        if (!item)
            return ::testing::AssertionFailure() << "no status " << AName.toStdString();
        return ClickCheckBox(ATree, ATree->indexFromItem(item, AColumn));
    }

    static bool HasHave(qint64 ARecord)
    {
        return DMVelora->ADConnection1
                   ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COL_STA_LINK L JOIN STM_STATUS S ON S.ID = "
                                                "L.STA_ID WHERE (L.COL_ID = ?) AND (S.SYS = 1) AND (S.SYS_INDEX = 1)"),
                       { ARecord })
                   .toLongLong()
            > 0;
    }
    static bool Exists(qint64 ARecord)
    {
        return DMVelora->ADConnection1
                   ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE ID = ?"), { ARecord })
                   .toLongLong()
            > 0;
    }

    TfrmVeloraCollection* FCollection = nullptr;
};

// ---- Edit Status on the current record --------------------------------------------------

struct TEditStatusCase
{
    const char* Case;
    qint64 Generated; // records added to the sample collection
    bool SecondPage;
};

void PrintTo(const TEditStatusCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Case;
}

class ProgramEditStatus : public ProgramCurrentRecord, public ::testing::WithParamInterface<TEditStatusCase>
{
};

// The status is stored, and the record stays current: the grid shows it, and the next
// Edit Stamp opens it, not the first row of the page.
TEST_P(ProgramEditStatus, KeepsTheCurrentRecord)
{
    const TEditStatusCase& param = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(param.Generated));
    ASSERT_NO_FATAL_FAILURE(SortByNameDescending());
    if (param.SecondPage) {
        ASSERT_TRUE(Click(FCollection->btnItemsNext));
        ASSERT_TRUE(WaitFor([this] { return FCollection->Loader()->PageWindow().From > 0; }));
        ASSERT_TRUE(Settled());
        ASSERT_EQ(FCollection->Loader()->PageWindow().From, 1000);
    } else {
        // The record of the report.
        ASSERT_EQ(NameOfRow(4), QStringLiteral("Wembley Stadium"));
    }
    ASSERT_TRUE(ClickRow(4));
    const qint64 record = IdOfRow(4);
    const QString name = NameOfRow(4);
    ASSERT_EQ(CurrentId(), record);
    const bool hadHave = HasHave(record);

    WhenShown<TfrmVeloraMultiSelectStatus>([this](TfrmVeloraMultiSelectStatus& APicker) {
        EXPECT_TRUE(ClickStatusCheck(APicker.tvStatusList, QStringLiteral("Have"), 1));
        EXPECT_TRUE(Click(APicker.btnSaveExit));
    });
    ASSERT_TRUE(ChooseFromEditStamp("acnCollectionEditStatus"));
    ASSERT_TRUE(Settled());

    EXPECT_EQ(HasHave(record), !hadHave);
    EXPECT_EQ(CurrentId(), record);
    EXPECT_EQ(ViewRow(), 4);
    EXPECT_TRUE(Table()->selectionModel()->isRowSelected(4));
    EXPECT_EQ(NameOpenedByEditStamp(), name);
    EXPECT_EQ(CurrentId(), record);
}

INSTANTIATE_TEST_SUITE_P(Pages, ProgramEditStatus,
    ::testing::Values(TEditStatusCase { "SampleCollection", 0, false },
        TEditStatusCase { "SecondPageOfALargerCollection", 5000, true }),
    [](const ::testing::TestParamInfo<TEditStatusCase>& AInfo) { return std::string(AInfo.param.Case); });

// ---- A status set on several selected records ---------------------------------------------

struct TSelectionCase
{
    const char* Case;
    bool DetailsTab; // the status check of the details pane, else the picker of Edit Status
};

void PrintTo(const TSelectionCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Case;
}

class ProgramStatusOfSelection : public ProgramCurrentRecord, public ::testing::WithParamInterface<TSelectionCase>
{
};

// Five records selected with Ctrl+click, the last one current: the status goes to all five,
// and the selection, its count in the status bar and the current record stay.
TEST_P(ProgramStatusOfSelection, KeepsTheSelectionAndTheCurrentRecord)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(SortByNameDescending());
    const QList<int> rows { 8, 1, 6, 3, 4 };
    ASSERT_TRUE(ClickRow(rows.first()));
    for (int row : rows.mid(1))
        ASSERT_TRUE(ClickRow(row, Qt::ControlModifier));
    ASSERT_EQ(Table()->SelectedRowsInOrder(), rows);
    const QString selection = SelectionText();
    ASSERT_EQ(selection, QStringLiteral("5 Selected Records"));
    QList<qint64> records;
    for (int row : rows)
        records << IdOfRow(row);
    const qint64 current = IdOfRow(4);
    ASSERT_EQ(CurrentId(), current);

    bool have = true;
    if (GetParam().DetailsTab) {
        QTabBar* tabs = FCollection->PC1->tabBar();
        const int page = FCollection->PC1->indexOf(FCollection->PC1->findChild<QWidget*>("tsKeywordsStatus"));
        ASSERT_TRUE(Click(tabs, tabs->tabRect(page).center()));
        QTreeWidget* tree = FCollection->dbgStatus;
        ASSERT_TRUE(WaitFor([tree] { return tree->isVisible() && ItemNamed(tree, QStringLiteral("Have")); }));
        // The tree shows the current record's statuses; the click turns Have over for all.
        have = ItemNamed(tree, QStringLiteral("Have"))->checkState(0) != Qt::Checked;
        ASSERT_TRUE(ClickStatusCheck(tree, QStringLiteral("Have"), 0));
    } else {
        WhenShown<TfrmVeloraMultiSelectStatus>([this](TfrmVeloraMultiSelectStatus& APicker) {
            // Three states, each starting as "leave as is": one click sets Have on all.
            EXPECT_TRUE(ClickStatusCheck(APicker.tvStatusList, QStringLiteral("Have"), 1));
            EXPECT_TRUE(Click(APicker.btnSaveExit));
        });
        ASSERT_TRUE(ChooseFromEditStamp("acnCollectionEditStatus"));
    }
    ASSERT_TRUE(WaitFor([&records, have] {
        return std::all_of(records.cbegin(), records.cend(), [have](qint64 AId) { return HasHave(AId) == have; });
    }));
    ASSERT_TRUE(Settled());

    EXPECT_EQ(Table()->SelectedRowsInOrder(), rows);
    EXPECT_EQ(SelectionText(), selection);
    EXPECT_EQ(CurrentId(), current);
    EXPECT_EQ(ViewRow(), 4);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramStatusOfSelection,
    ::testing::Values(TSelectionCase { "DetailsTabCheck", true }, TSelectionCase { "EditStatusPicker", false }),
    [](const ::testing::TestParamInfo<TSelectionCase>& AInfo) { return std::string(AInfo.param.Case); });

// ---- Delete in the editor --------------------------------------------------------------

struct TDeleteCase
{
    const char* Case;
    int Row; // -1: the page's last row
};

void PrintTo(const TDeleteCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Case;
}

class ProgramEditorDelete : public ProgramCurrentRecord, public ::testing::WithParamInterface<TDeleteCase>
{
};

// The record after the deleted one in the page's order takes its place and becomes
// current, in the editor and, once it is closed, in the grid; after the page's last record
// the one before it does. The page is not read again from its first row.
TEST_P(ProgramEditorDelete, LeavesTheNeighbourCurrent)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(SortByNameDescending());
    const int rowCount = Model()->rowCount();
    const int row = GetParam().Row < 0 ? rowCount - 1 : GetParam().Row;
    const int neighbourRow = row + 1 < rowCount ? row + 1 : row - 1;
    const qint64 record = IdOfRow(row);
    const qint64 neighbour = IdOfRow(neighbourRow);
    const QString neighbourName = NameOfRow(neighbourRow);
    ASSERT_TRUE(ClickRow(row));

    ASSERT_TRUE(ClickAction(AreaAction("acnCollectionEdit")));
    auto* editor = WaitForModal<TfrmVeloraCollectionAddSingle>();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->dbeName->text(), NameOfRow(row));
    ASSERT_TRUE(Click(EditorButton(*editor, editor->acnDelete)));
    ASSERT_TRUE(WaitFor([editor, &neighbourName] { return editor->dbeName->text() == neighbourName; }));
    ASSERT_TRUE(Click(EditorButton(*editor, editor->acnCancelAndClose)));
    ASSERT_TRUE(WaitFor([editor] { return !editor->isVisible(); }));
    ASSERT_TRUE(Settled());

    EXPECT_FALSE(Exists(record));
    EXPECT_EQ(MainWindow()->StatusBarPanel[0]->text(), QStringLiteral("Showing %1 Records").arg(rowCount - 1));
    EXPECT_EQ(CurrentId(), neighbour);
    EXPECT_EQ(IdOfRow(ViewRow()), neighbour);
    EXPECT_EQ(ViewRow(), std::min(row, rowCount - 2));
    EXPECT_EQ(NameOpenedByEditStamp(), neighbourName);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProgramEditorDelete,
    ::testing::Values(TDeleteCase { "RowFive", 4 }, TDeleteCase { "LastRow", -1 }),
    [](const ::testing::TestParamInfo<TDeleteCase>& AInfo) { return std::string(AInfo.param.Case); });

} // namespace
