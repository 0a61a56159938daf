#include "WholeProgramTest.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "framework/FormVeloraDlgPicture.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/GridTableView.h"
#include "shell/FormVeloraMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWindow>

// The picture viewer as the user opens it: from the Collection window's details pane and
// from the record editor, which is application-modal above the main window. The viewer
// must come up above the window it was opened from, take the focus, and go away when the
// user clicks back into that window.

namespace {

class ProgramPictureViewer : public WholeProgramTest
{
protected:
    // The viewers the user can see.
    static QList<TfrmVeloraDlgPicture*> VisibleViewers()
    {
        QList<TfrmVeloraDlgPicture*> viewers;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* viewer = qobject_cast<TfrmVeloraDlgPicture*>(top); viewer && viewer->isVisible())
                viewers << viewer;
        return viewers;
    }

    // Waits until exactly one viewer is visible and returns it.
    static TfrmVeloraDlgPicture* WaitForViewer()
    {
        EXPECT_TRUE(WaitFor([] { return !VisibleViewers().isEmpty(); }, 10000)) << "no viewer shows";
        const QList<TfrmVeloraDlgPicture*> viewers = VisibleViewers();
        EXPECT_EQ(viewers.size(), 1) << "visible viewers";
        return viewers.isEmpty() ? nullptr : viewers.last();
    }

    // The viewer is where the user can use it: above AOpener (the desktop keeps a window
    // above the one it belongs to), not blocked by a modal window, and the active window.
    static void ExpectUsable(TfrmVeloraDlgPicture* AViewer, QWidget* AOpener)
    {
        ASSERT_NE(AViewer, nullptr);
        const QString why = WhyUnreachable(AViewer);
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        ASSERT_NE(AViewer->windowHandle(), nullptr);
        EXPECT_EQ(AViewer->windowHandle()->transientParent(), AOpener->windowHandle()) << "not above its opener";
        EXPECT_TRUE(WaitFor([AViewer] { return QApplication::activeWindow() == AViewer; }, 10000))
            << "the viewer never became the active window";
    }

    // The Name cell of ARow in the view the Collection window shows.
    static QModelIndex NameCell(TfrmVeloraCollection* ACollection, int ARow)
    {
        return ACollection->dsCollectionList->index(ARow, ACollection->dsCollectionList->ColumnOf("NAME"));
    }

    // Clicks, as the user does, the first record of the page that has a picture; ARow
    // becomes its row.
    void SelectRecordWithPicture(TfrmVeloraCollection* ACollection, int& ARow)
    {
        TDataSet* page = ACollection->tabCollectionList;
        const int image = page->FieldByName(QStringLiteral("IMAGE"))->Index();
        ARow = 0;
        while (ARow < page->RecordCount() && page->RowValue(ARow, image).isNull())
            ++ARow;
        ASSERT_LT(ARow, page->RecordCount()) << "the sample has no record with a picture";
        TGridTableView* table = ACollection->TableView(ACollection->ActiveView());
        ASSERT_NE(table, nullptr) << "the Collection window opens with a table view";
        ASSERT_TRUE(ClickItem(table, NameCell(ACollection, ARow)));
        const int row = ARow;
        ASSERT_TRUE(WaitFor([page, row] { return page->CurrentRow() == row; }, 5000));
    }
};

TEST_F(ProgramPictureViewer, TheDetailsPanePictureOpensAboveTheMainWindowAndClosesOnAClickBack)
{
    ASSERT_TRUE(StartProgram());
    TfrmVeloraCollection* collection = OpenCollection();
    ASSERT_NE(collection, nullptr);
    int row = -1;
    ASSERT_NO_FATAL_FAILURE(SelectRecordWithPicture(collection, row));

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Click(collection->dbeImage));
        QPointer<TfrmVeloraDlgPicture> viewer = WaitForViewer();
        ASSERT_NO_FATAL_FAILURE(ExpectUsable(viewer, MainWindow()));
        ASSERT_TRUE(ClickItem(collection->TableView(collection->ActiveView()), NameCell(collection, row)));
        EXPECT_TRUE(WaitFor([&viewer] { return viewer.isNull(); }, 10000)) << "the viewer stays";
        EXPECT_EQ(QApplication::activeWindow(), MainWindow());
    }
    EXPECT_TRUE(VisibleViewers().isEmpty());
}

TEST_F(ProgramPictureViewer, TheEditorsPictureOpensAboveTheEditorAndClosesOnAClickBack)
{
    ASSERT_TRUE(StartProgram());
    TfrmVeloraCollection* collection = OpenCollection();
    ASSERT_NE(collection, nullptr);
    int row = -1;
    ASSERT_NO_FATAL_FAILURE(SelectRecordWithPicture(collection, row));
    ASSERT_TRUE(ClickAction(MainWindow()->FAreaActions.value(QStringLiteral("acnCollectionEdit"))));
    auto* editor = WaitForModal<TfrmVeloraCollectionAddSingle>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(WaitFor([editor] { return QApplication::activeWindow() == editor; }, 10000));

    // Each click shows one viewer above the editor; the click on the picture that opens
    // the next one first takes the focus from the one before, which closes it.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(Click(editor->dbeImage));
        QPointer<TfrmVeloraDlgPicture> viewer = WaitForViewer();
        ASSERT_NO_FATAL_FAILURE(ExpectUsable(viewer, editor));
        EXPECT_FALSE(viewer->Picture().isNull());
    }
    // A click back into the editor closes the viewer; the editor is where the user was.
    QPointer<TfrmVeloraDlgPicture> viewer = WaitForViewer();
    ASSERT_TRUE(Click(editor->dbeName));
    EXPECT_TRUE(WaitFor([&viewer] { return viewer.isNull(); }, 10000)) << "the viewer stays";
    EXPECT_TRUE(VisibleViewers().isEmpty());
    EXPECT_EQ(QApplication::activeWindow(), editor);
    EXPECT_EQ(QApplication::activeModalWidget(), editor);

    QToolButton* cancel = nullptr;
    for (QToolButton* button : editor->findChildren<QToolButton*>())
        if (button->defaultAction() == editor->acnCancelAndClose && button->isVisible())
            cancel = button;
    ASSERT_TRUE(Click(cancel));
    EXPECT_TRUE(WaitFor([editor] { return !editor->isVisible(); }, 10000));
}

} // namespace
