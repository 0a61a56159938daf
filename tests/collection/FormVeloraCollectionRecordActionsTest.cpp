/*
 * Tests the Collection window's record actions against a copy of the sample collection. Covered
 * are deletes under each confirmation setting, rollback when a write fails or Stop is clicked,
 * keyword edits on one or several records, cloning into the editor, the status tree after a
 * delete, the Ctrl+Alt+A shortcut, and hiding the download dialog. The fixture's SetUp removes all
 * keyword links, gives every record one fixed edit timestamp, picks a keyword, and opens the
 * window. Tests steer the window through the FOnRecordWrite and FOnKeywordPicker hooks, which
 * inject a failing or slow write or a keyword choice. They then compare the page, the loader and
 * direct SQL counts.
 */
#include "CollectionWindowFixture.h"
#include "TestMessages.h"
#include "browse/CollectionLoader.h"
#include "browse/StatusTree.h"
#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "collection/FormVeloraMultiSelectKeywords.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "framework/FormVeloraDlgLoading.h"
#include "framework/TesBusyScope.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "framework/TesTypes.h"
#include "framework/TesUserSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridTableView.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

// Delete, copy and keyword edits of the Collection window on a copy of the sample
// collection.

namespace {

// Fixture whose helpers read values from the loaded page and count rows straight from the
// database, so each test can check both sides of an action.
class CollectionRecordActions : public CollectionWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        // Every test starts with no keyword links, so KeywordLinks counts only the links a test
        // inserts or the window writes.
        Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_KEY_LINK"));
        // A known stamp lets the keyword tests tell a stamped record (today's date) from an
        // untouched one (2001-02-03).
        Connection()->Execute(
            QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_NIMBO_DATA_EDIT = TIMESTAMP '2001-02-03 04:05:06'"));
        // The first keyword by name is the one every test checks in the picker or links by hand.
        FKeyword = Connection()
                       ->SelectValue(QStringLiteral("SELECT FIRST 1 ID FROM STM_KEYWORDS ORDER BY NAME"))
                       .toLongLong();
        OpenWindow(QSize(1200, 800));
        // The tests select rows up to index 3, so the page must be open and hold at least six rows
        // before any test starts.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Page()->Active() && Page()->RecordCount() >= 6; }, 30000));
    }

    // Scans only the rows already loaded on the page for the given ID. It returns an invalid
    // QVariant when the record is not there, which the delete test uses as proof that a row left
    // the page.
    QVariant PageValue(qint64 AId, const char* AField) const
    {
        const int id = Page()->FieldByName(QStringLiteral("ID"))->Index();
        for (int row = 0; row < Page()->RecordCount(); ++row)
            if (Page()->RowValue(row, id).toLongLong() == AId)
                return Page()->RowValue(row, Page()->FieldByName(QString::fromLatin1(AField))->Index());
        return QVariant();
    }
    // Returns the first value of the query as a qint64, for COUNT(*) queries.
    qint64 Count(const QString& ASql, const QVariantList& AParams = {}) const
    {
        return Connection()->SelectValue(ASql, AParams).toLongLong();
    }
    qint64 Records() const { return Count(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")); }
    qint64 KeywordLinks(qint64 ARecord) const
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM STM_COL_KEY_LINK WHERE COL_ID = ?"), { ARecord });
    }
    qint64 FKeyword = 0;
};

} // namespace

TEST_F(CollectionRecordActions, DeleteAsksAsTheSettingsSayAndTakesTheSelectedRecords)
{
    struct TCase
    {
        QList<int> Rows;
        bool Confirm;
        int Answer;
        const char* Question; // empty: no question
        bool Deletes;
    };
    // Three rows with confirmation answered Yes give the plural question with the count 3 and
    // delete all three. One row answered No gives the singular question and deletes nothing. With
    // confirmation off, nothing is asked and the records go.
    const TCase cases[] = {
        { { 0, 2, 1 }, true, mrYes, "Are you sure that you want to delete all selected (3) records ?", true },
        { { 1 }, true, mrNo, "Are you sure that you want to delete the selected record?", false },
        { { 2, 0 }, false, mrYes, "", true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Question);
        // Clears the message log so Shown and LastText reflect only this case.
        TestMessages::Reset();
        Settings->ConformationDelete = c.Confirm;
        SelectRows(c.Rows);
        // IDs are read before the delete, because row indexes shift once rows are removed.
        QList<qint64> ids;
        for (int row : c.Rows)
            ids << IdOfRow(row);
        const qint64 records = Records();
        const int rows = Page()->RecordCount();
        // The loader's record count must fall with the page and the table, not only the visible
        // rows.
        const qint64 count = FWindow->Loader()->FRecCount;
        // Links go with their records.
        for (qint64 id : ids)
            Connection()->Execute(
                QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (?, ?)"), { id, FKeyword });
        // The answer is queued before the trigger, because the question is asked synchronously
        // inside the action.
        TestMessages::Queue(c.Answer);
        FWindow->acnDelete->trigger();
        if (QString::fromLatin1(c.Question).isEmpty()) {
            EXPECT_TRUE(TestMessages::Shown().isEmpty()) << qPrintable(TestMessages::LastText());
        } else {
            ASSERT_EQ(TestMessages::Shown().size(), 1);
            EXPECT_EQ(TestMessages::LastText(), QString::fromLatin1(c.Question));
        }
        // For the first case gone is 3, so the table, the page and the loader each lose exactly
        // three records. For the No case every count stays as it was.
        const int gone = c.Deletes ? int(ids.size()) : 0;
        EXPECT_EQ(Records(), records - gone);
        EXPECT_EQ(Page()->RecordCount(), rows - gone);
        EXPECT_EQ(FWindow->Loader()->FRecCount, count - gone);
        EXPECT_FALSE(Page()->UpdatesPending());
        for (qint64 id : ids) {
            EXPECT_EQ(PageValue(id, "ID").isValid(), !c.Deletes);
            // The link inserted above for each record must vanish with a deleted record and stay
            // with a kept one.
            EXPECT_EQ(KeywordLinks(id), c.Deletes ? 0 : 1);
        }
    }
}

TEST_F(CollectionRecordActions, AFailedDeleteOfSeveralRecordsRollsBackAllAndLeavesThePage)
{
    Settings->ConformationDelete = false;
    SelectRows({ 0, 1, 2 });
    const qint64 records = Records();
    const int rows = Page()->RecordCount();
    // Every record write now throws. Deleting three records must show the error once, keep all
    // three in the table and on the page, and leave no pending update.
    FWindow->FOnRecordWrite = [] { throw EError(QStringLiteral("The disk is full.")); };
    FWindow->acnDelete->trigger();
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_TRUE(TestMessages::LastText().contains("The disk is full.")) << qPrintable(TestMessages::LastText());
    EXPECT_EQ(Records(), records);
    EXPECT_EQ(Page()->RecordCount(), rows);
    EXPECT_FALSE(Page()->UpdatesPending());
}

TEST_F(CollectionRecordActions, StopEndsABulkWriteWithNothingChangedAndNothingTold)
{
    Settings->ConformationDelete = false;
    SelectRows({ 0, 1, 2, 3 });
    const qint64 records = Records();
    std::atomic_bool clicked { false };
    // The write holds its transaction until Stop was clicked in the loading box.
    FWindow->FOnRecordWrite = [&clicked] {
        const QDeadlineTimer deadline(30000);
        while (!clicked && !deadline.hasExpired())
            QThread::msleep(5);
    };
    QTimer clicker;
    clicker.setInterval(10);
    // Every 10 ms the timer looks for the current busy scope's loading dialog and clicks its Stop
    // button once, but only after the button is visible.
    QObject::connect(&clicker, &QTimer::timeout, [&clicked] {
        TBusyScope* busy = TBusyScope::Current();
        if (clicked || !busy || !busy->Dialog() || !busy->Dialog()->btnStop->isVisible())
            return;
        busy->Dialog()->btnStop->click();
        clicked = true;
    });
    clicker.start();
    FWindow->acnDelete->trigger();
    clicker.stop();
    // Stop must have been reached. The record count must be unchanged, so the whole bulk delete
    // was undone, and Stop counts as a user choice, so no message is shown.
    EXPECT_TRUE(clicked);
    EXPECT_EQ(Records(), records);
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << qPrintable(TestMessages::LastText());
}

TEST_F(CollectionRecordActions, KeywordsOfSeveralRecordsAreStoredAndShownWithoutAPendingChange)
{
    SelectRows({ 0, 1, 2 });
    const QList<qint64> ids { IdOfRow(0), IdOfRow(1), IdOfRow(2) };
    const qint64 other = IdOfRow(3);
    // With three records selected, the picker opens in list type 1. The hook checks the fixture
    // keyword and returns true to accept the choice.
    FWindow->FOnKeywordPicker = [this](TfrmVeloraMultiSelectKeywords& APicker) {
        EXPECT_EQ(APicker.FListType, 1);
        APicker.ClickCheck(FKeyword);
        return true;
    };
    FWindow->acnEditKeywords->trigger();
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << qPrintable(TestMessages::LastText());
    for (qint64 id : ids) {
        EXPECT_EQ(KeywordLinks(id), 1);
        // Both edit stamps of each edited record move to today's date.
        EXPECT_EQ(PageValue(id, "RECORD_LAST_NIMBO_DATA_EDIT").toDateTime().date(), QDate::currentDate());
        EXPECT_EQ(PageValue(id, "RECORD_LAST_EDIT").toDateTime().date(), QDate::currentDate());
    }
    // The unselected fourth row gets no link.
    EXPECT_EQ(KeywordLinks(other), 0);
    EXPECT_FALSE(Page()->UpdatesPending());
    // After the save the page is back in browse state, with nothing cached for a later apply.
    EXPECT_EQ(Page()->State(), dsBrowse);
}

TEST_F(CollectionRecordActions, AFailedKeywordSaveLeavesNoPendingRecordChangeAndSavesTheInPlaceEditAlone)
{
    SelectRows({ 1 });
    const qint64 id = IdOfRow(1);
    // An in-place edit is open on the record.
    FWindow->SetGridEditing(true);
    Page()->FieldByName(QStringLiteral("NOTE"))->SetValue(QStringLiteral("typed in the grid"));
    FWindow->FOnKeywordPicker = [this](TfrmVeloraMultiSelectKeywords& APicker) {
        // A single selected record opens the picker in list type 0.
        EXPECT_EQ(APicker.FListType, 0);
        APicker.ClickCheck(FKeyword);
        return true;
    };
    FWindow->FOnRecordWrite = [] { throw EError(QStringLiteral("The disk is full.")); };
    FWindow->EditKeywords();

    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_TRUE(TestMessages::LastText().contains("The disk is full.")) << qPrintable(TestMessages::LastText());
    EXPECT_EQ(KeywordLinks(id), 0);
    // The in-place edit was saved on its own, before the keywords.
    EXPECT_EQ(Connection()->SelectValue(QStringLiteral("SELECT NOTE FROM STM_COLLECTION WHERE ID = ?"), { id }),
        QVariant(QStringLiteral("typed in the grid")));
    // The failed keyword save left no stamp behind, stored or pending.
    EXPECT_FALSE(Page()->UpdatesPending());
    EXPECT_EQ(Page()->State(), dsBrowse);
    // The page still shows the 2001 stamp, and the SQL count below confirms that no stored record
    // holds any other stamp.
    EXPECT_EQ(PageValue(id, "RECORD_LAST_NIMBO_DATA_EDIT").toDateTime().date(), QDate(2001, 2, 3));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE RECORD_LAST_NIMBO_DATA_EDIT <> "
                                   "TIMESTAMP '2001-02-03 04:05:06'")),
        0);

    // Tried again without the fault: the same keyword is stored and shown in the details pane.
    TestMessages::Reset();
    // Without the hook the same edit succeeds. The picker hook is still set, so the same keyword
    // is checked again.
    FWindow->FOnRecordWrite = nullptr;
    FWindow->EditKeywords();
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << qPrintable(TestMessages::LastText());
    EXPECT_EQ(KeywordLinks(id), 1);
    const QString name = Connection()
                             ->SelectValue(QStringLiteral("SELECT NAME FROM STM_KEYWORDS WHERE ID = ?"), { FKeyword })
                             .toString();
    // The details pane label shows exactly the one assigned keyword's name.
    EXPECT_EQ(FWindow->labAssignedKeywords->text(), name);
    EXPECT_FALSE(Page()->UpdatesPending());
}

// With several rows selected, "Clone Existing Stamp" still copies only the current record,
// into the editor: nothing is written until the user saves there.
TEST_F(CollectionRecordActions, CloneWithSeveralRowsSelectedCopiesTheCurrentRecordIntoTheEditor)
{
    // With rows 0 and 2 selected, row 2 is the current record, as the assertion below checks.
    SelectRows({ 0, 2 });
    const qint64 source = IdOfRow(2);
    ASSERT_EQ(Page()->FieldByName(QStringLiteral("ID"))->AsLargeInt(), source);
    const QString name = PageValue(source, "NAME").toString();
    const qint64 records = Records();
    TfrmVeloraCollectionAddSingle* editor = FWindow->SingleEditor();
    FWindow->acnAddSingleClone->trigger();
    ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->isVisible(); }, 30000));
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << qPrintable(TestMessages::LastText());
    EXPECT_EQ(Records(), records);
    // The clone is a pending insert in the editor. The table keeps its count until Save and Close.
    EXPECT_EQ(Page()->State(), dsInsert);
    EXPECT_EQ(editor->dbeName->text(), name);

    // The copy's ID is read while the page is inserting, so the stored row can be found after the
    // save.
    const qint64 copy = Page()->FieldByName(QStringLiteral("ID"))->AsLargeInt();
    editor->acnSaveAndClose->trigger();
    ASSERT_TRUE(QTest::qWaitFor([editor] { return !editor->isVisible(); }, 30000));
    EXPECT_EQ(Records(), records + 1);
    // Two records now carry the name: the source and its copy.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE NAME = ?"), { name }), 2);
    EXPECT_EQ(Connection()->SelectValue(QStringLiteral("SELECT NAME FROM STM_COLLECTION WHERE ID = ?"), { copy }),
        QVariant(name));
    EXPECT_FALSE(Page()->UpdatesPending());
}

TEST_F(CollectionRecordActions, TheStatusTreeFollowsADelete)
{
    // The system status whose links the tree shows in its "Have" row. Three records are linked to
    // it below, after all other status links are removed.
    const qint64 have = Connection()
                            ->SelectValue(QStringLiteral("SELECT ID FROM STM_STATUS WHERE SYS = 1 AND SYS_INDEX = 1"))
                            .toLongLong();
    Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK"));
    for (int row : { 0, 1, 2 })
        Connection()->Execute(
            QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), { IdOfRow(row), have });
    // The text of the tree's "Have" row.
    const auto haveRow = [this] {
        // Walks the tree's two levels, groups and their children, and returns the first child text
        // starting with "Have". It returns an empty string while the tree is not filled.
        const QAbstractItemModel* model = FWindow->FStatusTree->Model();
        for (int g = 0; g < model->rowCount(); ++g)
            for (int s = 0; s < model->rowCount(model->index(g, 0)); ++s) {
                const QString text = model->index(s, 0, model->index(g, 0)).data().toString();
                if (text.startsWith(QLatin1String("Have")))
                    return text;
            }
        return QString();
    };
    // Activating the form fills the status tree, which must first show the three links.
    FWindow->FormActivate(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return haveRow() == "Have (3)"; }, 30000)) << qPrintable(haveRow());
    Settings->ConformationDelete = false;
    SelectRows({ 0, 2 });
    FWindow->acnDelete->trigger();
    // Deleting two of the three linked records must drop the count to one, without any explicit
    // refresh.
    EXPECT_TRUE(QTest::qWaitFor([&] { return haveRow() == "Have (1)"; }, 30000)) << qPrintable(haveRow());
}

namespace {

// Counts the main window's openings of the search-parameter dialog.
class TWebSearchHost : public TQuietMainWindow
{
public:
    // Accepts every kind of dialog but counts only the search-parameter one.
    bool OpenWebSearchDialog(TWebSearchDialog AKind) override
    {
        if (AKind == wsSearchParameters)
            ++Opened;
        return true;
    }
    int Opened = 0;
};

} // namespace

// Ctrl+Alt+A opens the web search from within the window, with the focus in the grid
// or in the search box.
TEST_F(CollectionRecordActions, CtrlAltAOpensTheWebSearchFromTheGridAndTheSearchBox)
{
    TWebSearchHost host;
    const auto activate = [this] { return ActivateWindow(); };
    // The same shortcut is tried once with the focus in the grid and once in the filter box.
    for (QWidget* target :
        { static_cast<QWidget*>(FWindow->tvListDetails), static_cast<QWidget*>(FWindow->dbeFilterString) }) {
        SCOPED_TRACE(target->objectName().toStdString());
        const int before = host.Opened;
        // The window is activated again each time, since the key click goes only to a focused
        // widget in the active window.
        ASSERT_TRUE(activate());
        target->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([target] { return target->hasFocus(); }, 30000));
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
        // Each press must open exactly one more search-parameter dialog.
        EXPECT_TRUE(QTest::qWaitFor([&] { return host.Opened == before + 1; }, 30000));
    }
}

namespace {

// Counts the main window's requests to hide the web download's dialog.
class TDownloadDialogHost : public TQuietMainWindow
{
public:
    void HideDownloadDialog() override { ++Hidden; }
    int Hidden = 0;
};

} // namespace

// Add, Clone, Edit Stamp, Delete, the two multi-record edits and the output hand-over first have the
// main window hide the web download's dialog, so it does not stay in front of them.
TEST_F(CollectionRecordActions, RecordActionsHideTheDownloadDialogFirst)
{
    TDownloadDialogHost host;
    // Whatever window an action opens is closed again at once.
    QTimer closer;
    // Every 20 ms any active modal QDialog is rejected, so actions that open a dialog return to
    // the loop.
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start();
    struct TCase
    {
        const char* Name;
        QAction* Action;
    };
    const QList<TCase> cases = { { "Add Stamp Manually", FWindow->acnAddSingle },
        { "Clone", FWindow->acnAddSingleClone }, { "Edit Stamp", FWindow->acnEditSingle },
        { "Delete", FWindow->acnDelete }, { "Edit Multi", FWindow->acnEditMulti },
        { "Edit Multi Table", FWindow->acnEditMultiTable }, { "Export to text", FWindow->acnExportDataToTXT } };
    // A record is chosen the way a user chooses it.
    TGridTableView* grid = FWindow->tvListDetails;
    // Clicks the centre of row 0, column 1, so a record is current and the record actions become
    // enabled.
    QTest::mouseClick(
        grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(0, 1)).center());
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Each action is waited for until enabled, since a previous action may leave the window
        // busy for a moment.
        ASSERT_TRUE(QTest::qWaitFor([&test] { return test.Action->isEnabled(); }, 30000));
        // Queues No for the delete question, so the Delete case keeps every record.
        TestMessages::Queue(mrNo); // the delete question
        const int before = host.Hidden;
        test.Action->trigger();
        // The hide request must happen exactly once per action, and already by the time trigger
        // returns.
        EXPECT_EQ(host.Hidden, before + 1);
        // If an action opened the single-record editor, the test waits until the closer has hidden
        // it before the next action.
        if (auto* editor = FWindow->findChild<QDialog*>(QStringLiteral("frmVeloraCollectionAddSingle"))) {
            ASSERT_TRUE(QTest::qWaitFor([editor] { return !editor->isVisible(); }, 30000));
        }
    }
    EXPECT_EQ(Records(), Count(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")));
}
