/*
 * Checks in-place editing in the main grid of the Collection window, and what each action leaves
 * in the database file. SetUp switches on both MainDataStatusEdit and MainDataSetDblClickTableEdit
 * before the sample and window open, and points FTable at the Detail table view; tests that change
 * view reassign FTable. DoubleClick calls tvListOnDblClick, which decides whether editing turns on
 * (FMainGridEdit and the view's edit triggers). Type then fills the cell's editor, and LeaveRow
 * moves the current index, which hands the text over and, on another row, writes it. Results are
 * read back with Stored and from tabCollectionList and the view-by list dsViewByChecks. Later
 * tests cover the filter caption, the status group and status tree, and the widths of the search
 * box, the filter caption and the country editor.
 */
#include "CollectionWindowFixture.h"
#include "SettleLayouts.h"
#include "TestMessages.h"
#include "browse/FilterPanel.h"
#include "browse/StatusTree.h"
#include "browse/ViewByList.h"
#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesFolders.h"
#include "framework/TesMainWindow.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridEditors.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/NullableDateEdit.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>
#include <memory>

// In-place editing in the Collection window on a copy of the sample collection: what the
// user does in the grid (double click, typing, leaving the row, Enter, Escape) and what
// ends up in the database file.

namespace {

class CollectionEditing : public CollectionWindowTest
{
protected:
    void SetUp() override
    {
        // Both settings must be set before the window opens, so that a double click in the Detail
        // view may edit and status cells may be changed.
        Settings->MainDataStatusEdit = true;
        Settings->MainDataSetDblClickTableEdit = true;
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        OpenWindow();
        ASSERT_TRUE(FWindow->tabCollectionList->Active());
        // The Detail table view; tests that switch to another view set FTable to that view's
        // table.
        FTable = FWindow->tvListDetails;
    }

    QModelIndex Cell(int ARow, const char* AField) const
    {
        // Column by field name in the page's model; Type asserts that the resulting index is
        // valid.
        return FWindow->dsCollectionList->index(ARow, FWindow->dsCollectionList->ColumnOf(QString::fromLatin1(AField)));
    }

    // Types into the cell editor as a user does: the editor opens on the cell, takes the
    // text, and hands it over when the cell is left.
    void Type(int ARow, const char* AField, const QString& AText)
    {
        const QModelIndex index = Cell(ARow, AField);
        ASSERT_TRUE(index.isValid()) << AField;
        // An editor is opened only when the cell has none, so a second Type on the same cell
        // reuses the open editor.
        FTable->setCurrentIndex(index);
        if (!FTable->indexWidget(index))
            FTable->edit(index);
        // Lists of the values in use are combo boxes that take typed text as well.
        if (auto* combo = qobject_cast<QComboBox*>(FTable->indexWidget(index))) {
            // Combos here must be editable, because text is set with setEditText.
            ASSERT_TRUE(combo->isEditable()) << AField;
            combo->setEditText(AText);
            return;
        }
        // Cells with other kinds of editor, such as spin boxes or date editors, fail here; tests
        // for those cells drive the editor directly.
        auto* editor = qobject_cast<QLineEdit*>(FTable->indexWidget(index));
        ASSERT_NE(editor, nullptr) << AField;
        editor->setText(AText);
    }
    // The texts of the view-by rows that start with APrefix.
    QStringList ViewByRowsStartingWith(const QString& APrefix) const
    {
        // Rows of dsViewByChecks read like "France  (10)": the value, two spaces and the count in
        // brackets. A prefix such as "France  (" picks out one value's row.
        QStringList rows;
        const QAbstractItemModel* list = FWindow->dsViewByChecks;
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->index(row, 0).data().toString().startsWith(APrefix))
                rows << list->index(row, 0).data().toString();
        return rows;
    }
    QVariant CountryId(const char* AName) const
    {
        // A null QVariant comes back when no country has that name.
        return Connection()->SelectValue(
            QStringLiteral("SELECT ID FROM STM_COUNTRY WHERE NAME = ?"), { QString::fromLatin1(AName) });
    }
    int RowOfCountry(const char* AName) const
    {
        // First loaded row whose COU_NAME equals the name, or -1.
        TDataSet* page = FWindow->tabCollectionList;
        const int column = page->FieldByName(QStringLiteral("COU_NAME"))->Index();
        for (int row = 0; row < page->RecordCount(); ++row)
            if (page->RowValue(row, column).toString() == QLatin1String(AName))
                return row;
        return -1;
    }
    void ReloadAndWait()
    {
        // Reloads through activation and waits until the page is active again.
        FWindow->FormActivate(true);
        ASSERT_TRUE(QTest::qWaitFor([this] { return FWindow->tabCollectionList->Active(); }, 30000));
    }
    void DoubleClick(int ARow, const char* AField, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        // The cell is made current first, then the handler is called directly with the active
        // view, row, field and modifiers, instead of a mouse event.
        FTable->setCurrentIndex(Cell(ARow, AField));
        FWindow->tvListOnDblClick(FWindow->ActiveView(), ARow, QString::fromLatin1(AField), AModifiers);
    }
    // The country cell of row ARow opened by a double click as a user does; its combo
    // editor, or null.
    QComboBox* OpenCountryEditor(int ARow)
    {
        DoubleClick(ARow, "COU_NAME");
        const QModelIndex index = Cell(ARow, "COU_NAME");
        // Falls back to edit() when the double click did not open the editor. The result is null
        // when the cell's editor is not a combo.
        if (!FTable->indexWidget(index))
            FTable->edit(index);
        return qobject_cast<QComboBox*>(FTable->indexWidget(index));
    }
    // Always moves to the NAME cell of the given row, so LeaveRow on the same row only hands the
    // editor's text over and the row stays.
    void LeaveRow(int AToRow) { FTable->setCurrentIndex(Cell(AToRow, "NAME")); }
    // The tests read any edit trigger other than NoEditTriggers as editing being switched on for
    // that view.
    bool Editable() const { return FTable->editTriggers() != QAbstractItemView::NoEditTriggers; }

    TQuietMainWindow FHost;
    TGridTableView* FTable = nullptr;
};

TEST_F(CollectionEditing, CellsEditedInARowAreSavedOnceTheRowIsLeft)
{
    const qint64 Id = IdOfRow(0);
    // The stamp is cleared so that today's date afterwards proves the row was written.
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_EDIT = NULL WHERE ID = ?"), { Id });
    DoubleClick(0, "NAME");
    ASSERT_TRUE(FWindow->FMainGridEdit);
    ASSERT_TRUE(Editable());
    Type(0, "NAME", QStringLiteral("the blue lady"));
    Type(0, "MICHEL_NUMBER", QStringLiteral("A123b45"));
    // Still on the row: nothing is written yet.
    EXPECT_NE(Stored(Id, QStringLiteral("NAME")).toString(), QStringLiteral("The blue lady"));

    LeaveRow(1);
    // The typed "the blue lady" is stored with a capital first letter. Its sort text "Blue lady"
    // drops the leading article and is capitalised as well.
    EXPECT_EQ(Stored(Id, QStringLiteral("NAME")).toString(), QStringLiteral("The blue lady"));
    EXPECT_EQ(Stored(Id, QStringLiteral("NAME_SORT")).toString(), QStringLiteral("Blue lady"));
    EXPECT_EQ(Stored(Id, QStringLiteral("MICHEL_NUMBER")).toString(), QStringLiteral("A123b45"));
    // From "A123b45" the derived K number is 123, the digits between the leading letter and the
    // next letter.
    EXPECT_EQ(Stored(Id, QStringLiteral("MICHEL_NUMBER_K")).toInt(), 123);
    EXPECT_EQ(Stored(Id, QStringLiteral("RECORD_LAST_EDIT")).toDate(), QDate::currentDate());
    // After the write nothing is queued, editing is off and the view is read-only again.
    EXPECT_FALSE(FWindow->tabCollectionList->UpdatesPending());
    EXPECT_FALSE(FWindow->FMainGridEdit);
    EXPECT_FALSE(Editable());
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST_F(CollectionEditing, EnterSavesTheRowAndEscapeDropsIt)
{
    const qint64 Id = IdOfRow(2);
    const QString Before = Stored(Id, QStringLiteral("COLOR")).toString();

    DoubleClick(2, "COLOR");
    Type(2, "COLOR", QStringLiteral("Escaped"));
    LeaveRow(2); // the editor hands its text over; the row stays
    // Escape drops the handed-over text from the page as well as keeping it out of the database:
    // the field no longer reads "Escaped".
    QTest::keyClick(FTable, Qt::Key_Escape);
    EXPECT_EQ(Stored(Id, QStringLiteral("COLOR")).toString(), Before);
    EXPECT_NE(FWindow->tabCollectionList->FieldByName(QStringLiteral("COLOR"))->AsString(), QStringLiteral("Escaped"));
    EXPECT_FALSE(FWindow->FMainGridEdit);

    DoubleClick(2, "COLOR");
    Type(2, "COLOR", QStringLiteral("Entered"));
    LeaveRow(2);
    // Enter writes the handed-over text and ends editing; the page is back in browse state.
    QTest::keyClick(FTable, Qt::Key_Return);
    EXPECT_EQ(Stored(Id, QStringLiteral("COLOR")).toString(), QStringLiteral("Entered"));
    EXPECT_FALSE(FWindow->FMainGridEdit);
    EXPECT_EQ(FWindow->tabCollectionList->State(), dsBrowse);
}

TEST_F(CollectionEditing, AReloadDuringAnEditSavesTheEditFirst)
{
    // Index 1 of cbViewBy is Series; setting the index alone does not switch the view-by list, so
    // activated is emitted as a user's choice would.
    FWindow->cbViewBy->setCurrentIndex(1); // Series
    emit FWindow->cbViewBy->activated(1);
    const qint64 Id = IdOfRow(0);
    DoubleClick(0, "SERIES");
    Type(0, "SERIES", QStringLiteral("Series Before Reload"));
    LeaveRow(0); // the editor hands its text over; the row stays

    // A reload of the main data while the row has a pending edit writes the edit first rather than
    // dropping it.
    FWindow->SetDataSetMain(true, -1);
    EXPECT_EQ(Stored(Id, QStringLiteral("SERIES")).toString(), QStringLiteral("Series Before Reload"));
    EXPECT_FALSE(FWindow->FMainGridEdit);
    EXPECT_FALSE(Editable());
    EXPECT_EQ(FWindow->tabCollectionList->State(), dsBrowse);
    // The view-by list learns the new value once the load is over.
    TDataSet* List = FWindow->FViewByList->tabFilteredBy;
    // Polled, because the view-by list is filled again only after the load.
    EXPECT_TRUE(QTest::qWaitFor(
        [List] { return List->Locate(QStringLiteral("ID"), QVariant(QStringLiteral("Series Before Reload"))); },
        30000));
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

// A collection closed under a pending edit by a path that did not save it first (a
// restore puts the file back, another file is opened): the edit and the old file's rows
// go; the next activation shows the file that is open then.
TEST_F(CollectionEditing, NoEditOrRowCrossesIntoTheNextCollectionOpened)
{
    const qint64 Id = IdOfRow(0);
    DoubleClick(0, "SERIES");
    Type(0, "SERIES", QStringLiteral("Not For The Next File"));
    LeaveRow(0); // the editor hands its text over; the row stays

    // A second copy of the sample is opened on the data module, as a restore or opening another
    // file would.
    const QString Second = TTestDatabase::Copy(TTestDatabase::tdSample, QStringLiteral("Second.fdb"));
    ASSERT_TRUE(DMVelora->SetConnection(Second));
    // At once nothing is pending and editing is off, so the edit was dropped, not carried over.
    EXPECT_FALSE(Page()->UpdatesPending());
    EXPECT_FALSE(FWindow->FMainGridEdit);
    EXPECT_FALSE(Editable());

    FWindow->FormActivate(false);
    // The wait ends only when the page is active, the loader has no load in progress and the
    // loader reports the second file.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return Page()->Active() && FWindow->Loader()->FInProgress == 0
                && FWindow->Loader()->FDatabaseName == QStringLiteral("Second.fdb");
        },
        30000));
    EXPECT_EQ(Page()->State(), dsBrowse);
    EXPECT_FALSE(Page()->UpdatesPending());
    // The same ID in the second file does not carry the typed series, and the page's row agrees
    // with what is stored.
    EXPECT_NE(Stored(Id, "SERIES").toString(), QStringLiteral("Not For The Next File"));
    ASSERT_TRUE(Page()->Locate(QStringLiteral("ID"), Id));
    EXPECT_EQ(Page()->FieldByName(QStringLiteral("SERIES"))->AsString(), Stored(Id, "SERIES").toString());
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
}

TEST_F(CollectionEditing, AnUnchangedRowRunsNoSaveAndKeepsOtherPendingChanges)
{
    const qint64 Edited = IdOfRow(0);
    const qint64 Other = IdOfRow(3);
    // The stamp is cleared so that any statement for the unchanged row would show as a date.
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_EDIT = NULL WHERE ID = ?"), { Edited });
    // A change of another row waits in the cache, as a status mark would.
    TDataSet* Page = FWindow->tabCollectionList;
    // A record other than the edited one gets a change that is posted into the cache but not
    // written, so UpdatesPending is true.
    Page->SetRecNo(4);
    Page->Edit();
    Page->FieldByName(QStringLiteral("COLOR"))->SetAsString(QStringLiteral("Pending"));
    Page->Post();
    ASSERT_TRUE(Page->UpdatesPending());

    DoubleClick(0, "NAME");
    ASSERT_TRUE(FWindow->FMainGridEdit);
    // Leaving a row where nothing was typed runs no save. The stamp stays null, and the other
    // record's change stays in the cache without reaching the database.
    LeaveRow(1);

    EXPECT_FALSE(FWindow->FMainGridEdit);
    EXPECT_TRUE(Stored(Edited, QStringLiteral("RECORD_LAST_EDIT")).isNull()) << "no statement for an unchanged row";
    EXPECT_TRUE(Page->UpdatesPending()) << "the other row's change is still pending";
    Page->SetRecNo(4);
    EXPECT_EQ(Page->FieldByName(QStringLiteral("COLOR"))->AsString(), QStringLiteral("Pending"));
    EXPECT_NE(Stored(Other, QStringLiteral("COLOR")).toString(), QStringLiteral("Pending"));
}

TEST_F(CollectionEditing, AChangedViewByColumnReloadsTheViewByList)
{
    // The view-by list is switched to Series so that it lists series values.
    FWindow->cbViewBy->setCurrentIndex(1); // Series
    emit FWindow->cbViewBy->activated(1);
    TDataSet* List = FWindow->FViewByList->tabFilteredBy;
    ASSERT_TRUE(List->Active());
    const auto Listed = [List](const QString& AId) { return List->Locate(QStringLiteral("ID"), QVariant(AId)); };
    ASSERT_FALSE(Listed(QStringLiteral("Brand New Series")));

    DoubleClick(0, "SERIES");
    Type(0, "SERIES", QStringLiteral("Brand New Series"));
    LeaveRow(1);
    EXPECT_EQ(Stored(IdOfRow(0), QStringLiteral("SERIES")).toString(), QStringLiteral("Brand New Series"));
    // After the row is saved with a new series, the list holds that series at once.
    EXPECT_TRUE(Listed(QStringLiteral("Brand New Series")));
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST_F(CollectionEditing, AFailedSaveRollsBackShowsTheMessageAndLeavesTheWindowUsable)
{
    const qint64 Id = IdOfRow(0);
    const QString Before = Stored(Id, QStringLiteral("NAME")).toString();
    // Another transaction holds the row: the save cannot take its lock.
    auto Blocker = Connection()->StartTransaction();
    Connection()->Execute(
        QStringLiteral("UPDATE STM_COLLECTION SET NOTE = 'held' WHERE ID = ?"), { Id }, Blocker.get());

    DoubleClick(0, "NAME");
    Type(0, "NAME", QStringLiteral("Never stored"));
    LeaveRow(1);
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
    // The error text starts with a fixed frame naming the form, the data set and the update kind,
    // followed by the database's message.
    EXPECT_TRUE(TestMessages::LastText().startsWith(
        QStringLiteral("Error at Applying Data.\nForm: frmVeloraCollection\nDataSet: tabCollectionList, UpdateKind: "
                       "rsModified, \nError Message: ")))
        << TestMessages::LastText().toStdString();
    Blocker->Rollback();
    // After the blocker is rolled back the old name is stored, nothing is queued, the page is
    // browsing and editing is off, so the window takes a new edit.
    EXPECT_EQ(Stored(Id, QStringLiteral("NAME")).toString(), Before);
    EXPECT_FALSE(FWindow->tabCollectionList->UpdatesPending());
    EXPECT_EQ(FWindow->tabCollectionList->State(), dsBrowse);
    EXPECT_FALSE(FWindow->FMainGridEdit);
    EXPECT_FALSE(Editable());

    // The same edit goes through once the lock is gone.
    DoubleClick(0, "NAME");
    Type(0, "NAME", QStringLiteral("Stored now"));
    LeaveRow(1);
    // The count stays at one: the second save adds no message.
    EXPECT_EQ(Stored(Id, QStringLiteral("NAME")).toString(), QStringLiteral("Stored now"));
    EXPECT_EQ(TestMessages::Shown().size(), 1);
}

TEST_F(CollectionEditing, DoubleClickDecisions)
{
    const struct
    {
        // Each case sets both settings, double-clicks row 1 of the Detail Picture view and states
        // whether editing turned on and whether the cell's editor opened.
        const char* Field;
        Qt::KeyboardModifiers Modifiers;
        bool StatusEdit;
        bool TableEdit;
        bool Editing; // in-place editing switched on
        bool EditorOpen; // the clicked cell's editor opened
    } Cases[] = {
        { "NAME", Qt::NoModifier, true, true, true, true },
        { "NAME", Qt::ControlModifier, true, true, false, false },
        { "NAME", Qt::ShiftModifier, true, true, false, false },
        // The record editor's business: the grid stays read-only.
        { "NAME", Qt::NoModifier, true, false, false, false },
        { "IMAGE", Qt::NoModifier, true, true, false, false },
        // Status icons are clicked, not typed into.
        { "STATUS_NAME", Qt::NoModifier, true, false, true, false },
        { "STATUS_NAME", Qt::NoModifier, false, true, false, false },
    };
    FWindow->SetActiveView(cvDetailPicture);
    FTable = FWindow->tvListDetailsPicture;
    for (const auto& Case : Cases) {
        Settings->MainDataStatusEdit = Case.StatusEdit;
        Settings->MainDataSetDblClickTableEdit = Case.TableEdit;
        DoubleClick(1, Case.Field, Case.Modifiers);
        const QString What = QStringLiteral("%1 %2 %3/%4")
                                 .arg(QString::fromLatin1(Case.Field))
                                 .arg(int(Case.Modifiers))
                                 .arg(Case.StatusEdit)
                                 .arg(Case.TableEdit);
        EXPECT_EQ(FWindow->FMainGridEdit, Case.Editing) << What.toStdString();
        EXPECT_EQ(Editable(), Case.Editing) << What.toStdString();
        EXPECT_EQ(FTable->indexWidget(Cell(1, Case.Field)) != nullptr, Case.EditorOpen) << What.toStdString();
        // Only the view clicked is editable.
        EXPECT_EQ(FWindow->tvListDetails->editTriggers(), QAbstractItemView::NoEditTriggers);
        if (QWidget* Editor = FTable->indexWidget(Cell(1, Case.Field)))
            QTest::keyClick(Editor, Qt::Key_Escape); // closes the cell editor only
        // The second Escape, sent to the view, ends editing; FMainGridEdit must be false before
        // the next case.
        QTest::keyClick(FTable, Qt::Key_Escape); // ends the editing
        EXPECT_FALSE(FWindow->FMainGridEdit) << What.toStdString();
    }

    // A card opens the editor of the card row under the mouse.
    FWindow->SetActiveView(cvCardDetail);
    Settings->MainDataSetDblClickTableEdit = true;
    // On cards the row comes from the call's row argument (2) and the field from the card row
    // under the mouse.
    FWindow->tvListOnDblClick(cvCardDetail, 2, QStringLiteral("SERIES"), Qt::NoModifier);
    EXPECT_TRUE(FWindow->FMainGridEdit);
    EXPECT_NE(FWindow->tvListCardDetails->ActiveEditor(), nullptr);
    QTest::keyClick(FWindow->tvListCardDetails->ActiveEditor(), Qt::Key_Escape);
    QTest::keyClick(FWindow->tvListCardDetails, Qt::Key_Escape);
    EXPECT_FALSE(FWindow->FMainGridEdit);
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST_F(CollectionEditing, FilterCaptionFollowsTheNavigationChecks)
{
    QLabel* Label = FWindow->labFilterCaption;
    // With every row of the view-by list unchecked the caption is hidden and no quick filter is
    // on.
    EXPECT_TRUE(Label->isHidden());
    EXPECT_FALSE(FWindow->FQuickFilterActive);

    // A click on Germany in the view-by list; the caption follows once the page reloaded.
    QAbstractItemModel* List = FWindow->dsViewByChecks;
    int Germany = -1;
    for (int Row = 0; Row < List->rowCount(); ++Row)
        if (List->index(Row, 0).data().toString().startsWith(QStringLiteral("Germany  (")))
            Germany = Row;
    ASSERT_GE(Germany, 0);
    // Checking the row through the model acts as a user's click; the caption appears only after
    // the page has reloaded.
    ASSERT_TRUE(List->setData(List->index(Germany, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(QTest::qWaitFor([Label] { return !Label->isHidden(); }, 30000));
    EXPECT_EQ(Label->text(), QStringLiteral("Country: Germany"));
    EXPECT_EQ(Label->toolTip(), QStringLiteral("Country: Germany"));
    EXPECT_FALSE(Label->isHidden());
    EXPECT_TRUE(FWindow->FQuickFilterActive);
    // A quick filter alone colours the caption navy (0, 0, 128).
    EXPECT_TRUE(Label->styleSheet().contains(QColor(0, 0, 128).name())) << Label->styleSheet().toStdString();

    // Any other filter in force turns it red.
    FWindow->FMainFilterActive = true;
    // The colour is not recomputed on its own when FMainFilterActive is set, so
    // SetFilterCaptionColor is called directly.
    FWindow->SetFilterCaptionColor();
    EXPECT_TRUE(Label->styleSheet().contains(QColor(Qt::red).name()));

    // Another view-by field starts again from "all": no caption.
    FWindow->cbViewBy->setCurrentIndex(1);
    emit FWindow->cbViewBy->activated(1);
    // Switching to another view-by field clears the caption text and the quick filter.
    EXPECT_TRUE(Label->isHidden());
    EXPECT_TRUE(Label->text().isEmpty());
    EXPECT_FALSE(FWindow->FQuickFilterActive);
}

TEST_F(CollectionEditing, TheStatusGroupCollapsesToItsCaptionAndOpensAgain)
{
    QGroupBox* Box = FWindow->gbViewByStatus;
    // Falls back to 96 dpi when the window has no screen. The open height may not exceed
    // StatusGroupOpenHeight for that dpi.
    const qreal Dpi = FWindow->screen() ? FWindow->screen()->logicalDotsPerInch() : 96.0;
    const int Open = FWindow->StatusGroupHeight();
    ASSERT_LE(Open, StatusGroupOpenHeight(qRound(Dpi)));
    ASSERT_EQ(Box->maximumHeight(), Open);
    // Each call toggles the group: the first collapses it to StatusGroupCollapsedHeight and hides
    // the tree, the second restores the open height and shows the tree.
    FWindow->imgbtnStatusMouseDown();
    EXPECT_EQ(Box->maximumHeight(), StatusGroupCollapsedHeight);
    EXPECT_TRUE(FWindow->tlViewByStatus->isHidden());
    FWindow->imgbtnStatusMouseDown();
    EXPECT_EQ(Box->maximumHeight(), Open);
    EXPECT_FALSE(FWindow->tlViewByStatus->isHidden());
}

TEST_F(CollectionEditing, TheCountryCellEditsThroughTheCountryListAndStoresItsId)
{
    const int Row = RowOfCountry("Germany");
    ASSERT_GE(Row, 0);
    const qint64 Id = IdOfRow(Row);
    const QVariant France = CountryId("France");
    ASSERT_FALSE(France.isNull());
    // Before the edit France counts 10 records.
    ASSERT_EQ(ViewByRowsStartingWith(QStringLiteral("France  (")), QStringList { QStringLiteral("France  (10)") });

    auto* Combo = OpenCountryEditor(Row);
    ASSERT_NE(Combo, nullptr);
    // Only the list's own countries can be chosen; it starts on the record's country.
    EXPECT_FALSE(Combo->isEditable());
    EXPECT_EQ(Combo->currentText(), QStringLiteral("Germany"));
    EXPECT_GT(Combo->count(), 100);
    Combo->setCurrentIndex(Combo->findText(QStringLiteral("France")));
    ASSERT_EQ(Combo->currentText(), QStringLiteral("France"));
    QTest::keyClick(Combo, Qt::Key_Return);
    // The editor hands its value over once its own key event is done.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FWindow->FMainGridEdit; }, 30000));

    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
    // Both the country's ID and its name are stored for the record.
    EXPECT_EQ(Stored(Id, QStringLiteral("COU_ID")), France);
    EXPECT_EQ(Stored(Id, QStringLiteral("COU_NAME")).toString(), QStringLiteral("France"));
    EXPECT_FALSE(FWindow->FMainGridEdit);

    ReloadAndWait();
    // After reloading, France counts 11, one more than before, and Germany counts 10.
    EXPECT_EQ(ViewByRowsStartingWith(QStringLiteral("France  (")), QStringList { QStringLiteral("France  (11)") });
    EXPECT_EQ(ViewByRowsStartingWith(QStringLiteral("Germany  (")), QStringList { QStringLiteral("Germany  (10)") });
    // Locate returns a bool; the conversion to 0 or -1 only feeds the assertion.
    const int Reloaded = FWindow->tabCollectionList->Locate(QStringLiteral("ID"), Id) ? 0 : -1;
    ASSERT_EQ(Reloaded, 0);
    EXPECT_EQ(FWindow->tabCollectionList->FieldByName(QStringLiteral("COU_ID"))->AsVariant(), France);
    EXPECT_EQ(
        FWindow->tabCollectionList->FieldByName(QStringLiteral("COU_NAME"))->AsString(), QStringLiteral("France"));
}

TEST_F(CollectionEditing, DisplayOnlyColumnsOpenNoEditor)
{
    DoubleClick(1, "NAME");
    ASSERT_TRUE(FWindow->FMainGridEdit);
    // Both F2 and a direct edit() are tried on each display-only cell, and neither opens an
    // editor, even though editing is on.
    for (const char* Field : { "STATUS_NAME", "INDEX_AUTO_SHOW" }) {
        SCOPED_TRACE(Field);
        const QModelIndex Index = Cell(1, Field);
        ASSERT_TRUE(Index.isValid());
        FTable->setCurrentIndex(Index);
        QTest::keyClick(FTable, Qt::Key_F2);
        FTable->edit(Index);
        EXPECT_EQ(FTable->indexWidget(Index), nullptr);
    }
    // Cards alike: the status, and the name and year under the picture.
    FWindow->SetActiveView(cvCardDetail);
    for (const char* Field : { "STATUS_NAME", "NAME_YEAR" })
        EXPECT_EQ(FWindow->tvListCardDetails->EditField(1, QString::fromLatin1(Field)), nullptr) << Field;
    // Trying to edit these cells queued nothing.
    EXPECT_FALSE(FWindow->tabCollectionList->UpdatesPending());
}

TEST_F(CollectionEditing, TheCaptionUnderThePictureFollowsAnEditedYearAtOnce)
{
    const int Row = 3;
    // The load that showing the window asked for is over before a row is chosen.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FWindow->tmrFormShow->isActive(); }, 30000));
    FTable->setCurrentIndex(Cell(Row, "NAME"));
    ASSERT_EQ(FWindow->tabCollectionList->CurrentRow(), Row);
    const QString Name = FWindow->tabCollectionList->FieldByName(QStringLiteral("NAME"))->AsString();
    // The pane's caption: the name and the year in brackets.
    const QString Before = Name + QStringLiteral(" (")
        + FWindow->tabCollectionList->FieldByName(QStringLiteral("ISSUED_YEAR"))->AsString() + QLatin1Char(')');
    // The pane caption is polled until it shows the current name and year, so the later check
    // compares against a caption that had settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->dblNameYear->text() == Before; }, 30000))
        << FWindow->dblNameYear->text().toStdString();

    DoubleClick(Row, "ISSUED_YEAR");
    const QModelIndex Index = Cell(Row, "ISSUED_YEAR");
    if (!FTable->indexWidget(Index))
        FTable->edit(Index);
    auto* Spin = qobject_cast<QSpinBox*>(FTable->indexWidget(Index));
    ASSERT_NE(Spin, nullptr);
    // The year cell has a spin box editor; Enter hands its value over after the key event, hence
    // the wait.
    Spin->setValue(1871);
    QTest::keyClick(Spin, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FWindow->FMainGridEdit; }, 30000));

    EXPECT_EQ(Stored(IdOfRow(Row), QStringLiteral("ISSUED_YEAR")).toInt(), 1871);
    // Saving does not move the current row, and the caption shows the new year without a reload.
    EXPECT_EQ(FWindow->tabCollectionList->CurrentRow(), Row);
    EXPECT_EQ(FWindow->dblNameYear->text(), Name + QStringLiteral(" (1871)"));
}

// A date typed into its cell is the date stored when Enter or leaving the row ends the
// edit: a whole date, a short form, or an emptied cell.
TEST_F(CollectionEditing, ADateTypedIntoItsCellIsTheDateStored)
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FWindow->tmrFormShow->isActive(); }, 30000));
    // Each case first stores 2001-02-03 and reloads, so the editor starts from a known date, as
    // asserted. Ctrl+A selects the whole date before the keys replace it.
    const struct
    {
        int Row;
        const char* Keys;
        bool Enter; // else the row is left
        QDate Stored;
    } cases[] = {
        { 0, "1999-03-15", true, QDate(1999, 3, 15) },
        { 1, "1871-7-1", true, QDate(1871, 7, 1) },
        { 2, "1871-7-2", false, QDate(1871, 7, 2) },
        { 0, "", true, QDate() },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Keys);
        const qint64 Id = IdOfRow(each.Row);
        Connection()->Execute(
            QStringLiteral("UPDATE STM_COLLECTION SET ISSUED_DATE = '2001-02-03' WHERE ID = ?"), { Id });
        ReloadAndWait();
        DoubleClick(each.Row, "ISSUED_DATE");
        const QModelIndex Index = Cell(each.Row, "ISSUED_DATE");
        if (!FTable->indexWidget(Index))
            FTable->edit(Index);
        auto* Date = qobject_cast<TNullableDateEdit*>(FTable->indexWidget(Index));
        ASSERT_NE(Date, nullptr);
        ASSERT_EQ(Date->Date(), QDate(2001, 2, 3));
        QTest::keyClick(Date, Qt::Key_A, Qt::ControlModifier);
        if (*each.Keys)
            QTest::keyClicks(Date, QString::fromLatin1(each.Keys));
        else
            QTest::keyClick(Date, Qt::Key_Delete);
        if (each.Enter)
            QTest::keyClick(Date, Qt::Key_Return);
        else
            LeaveRow(each.Row + 1);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !FWindow->FMainGridEdit; }, 30000));
        const QVariant Stored = this->Stored(Id, QStringLiteral("ISSUED_DATE"));
        EXPECT_EQ(Stored.isNull() ? QDate() : Stored.toDate(), each.Stored);
    }
}

TEST_F(CollectionEditing, EveryGroupOfTheStatusTreeIsOpenAfterEachRebuild)
{
    QTreeView* Tree = FWindow->tlViewByStatus;
    const QAbstractItemModel* Model = Tree->model();
    ASSERT_GT(Model->rowCount(), 0);
    // Only top-level rows with children count; each of them must be expanded.
    auto AllOpen = [&] {
        for (int Row = 0; Row < Model->rowCount(); ++Row)
            if (Model->rowCount(Model->index(Row, 0)) > 0 && !Tree->isExpanded(Model->index(Row, 0)))
                return false;
        return true;
    };
    EXPECT_TRUE(AllOpen());
    // Collapsing everything by hand does not last: the reload rebuilds the tree with every group
    // open.
    Tree->collapseAll();
    ReloadAndWait();
    EXPECT_TRUE(AllOpen());
}

// A filter of seven countries and a status makes a caption far wider than its room.
TEST_F(CollectionEditing, ALongFilterCaptionIsElidedAndMovesNothing)
{
    // Rows 0 and 1 get Spain and Italy, so that the list offers more countries to check.
    for (const auto& [Record, Country] : { std::pair { 0, "Spain" }, std::pair { 1, "Italy" } })
        Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COU_ID = ?, COU_NAME = ? WHERE ID = ?"),
            { CountryId(Country), QString::fromLatin1(Country), IdOfRow(Record) });
    ReloadAndWait();
    // A fixed size, with a moment for layout to run, so the widths recorded next are the ones to
    // compare against later.
    FWindow->resize(1100, 600);
    QTest::qWait(1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return FWindow->dbeFilterString->width() > 0; }, 30000));
    const int SearchWidth = FWindow->dbeFilterString->width();
    const int FieldsWidth = FWindow->dbeFilterFields->width();
    const QSize Minimum = FWindow->minimumSizeHint();

    QAbstractItemModel* List = FWindow->dsViewByChecks;
    int Checked = 0;
    for (int Row = 0; Row < List->rowCount(); ++Row) {
        const QString Text = List->index(Row, 0).data().toString();
        // A checkable value row has the "  (" count part and does not start with a bracket;
        // exactly seven such rows are checked.
        if (!Text.startsWith(QLatin1Char('(')) && Text.contains(QStringLiteral("  (")))
            Checked += List->setData(List->index(Row, 0), Qt::Checked, Qt::CheckStateRole) ? 1 : 0;
    }
    ASSERT_EQ(Checked, 7);
    QLabel* Label = FWindow->labFilterCaption;
    ASSERT_TRUE(QTest::qWaitFor([Label] { return !Label->isHidden(); }, 30000));
    QTest::qWait(1);

    const QString Full = Label->text();
    // The full caption lists the countries in alphabetical order, and the tooltip holds the whole
    // of it.
    EXPECT_TRUE(Full.startsWith(QStringLiteral("Country: Austria, Czechia, France, Germany, Italy")))
        << Full.toStdString();
    EXPECT_EQ(Label->toolTip(), Full);
    auto* Elided = qobject_cast<TElidedLabel*>(Label);
    ASSERT_NE(Elided, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Elided->ShownText() != Full; }, 30000))
        << Elided->ShownText().toStdString();
    // chopped(1) drops the last character of the text on screen; the rest must be the start of the
    // full caption.
    EXPECT_TRUE(Full.startsWith(Elided->ShownText().chopped(1))) << Elided->ShownText().toStdString();

    // Nothing around it moved, and the window asks for no more room than before.
    EXPECT_EQ(FWindow->dbeFilterString->width(), SearchWidth);
    EXPECT_EQ(FWindow->dbeFilterFields->width(), FieldsWidth);
    EXPECT_EQ(FWindow->width(), 1100);
    // It has room enough to be read.
    EXPECT_GE(Label->width(), 120);
    EXPECT_EQ(FWindow->minimumSizeHint(), Minimum);
    // The caption ends before the first navigation button, keeps at least 120 pixels, and leaves
    // the neighbours' widths and the window's minimum size as they were.
    EXPECT_LE(Label->geometry().right(), FWindow->btnItemsPrior->geometry().left());
}

TEST_F(CollectionEditing, TheViewByListGetsTheRoomTheStatusRowsLeave)
{
    // The panel as the navigation pane shows it.
    QWidget* Panel = FWindow->pnlNavBar;
    // The panel is taken out of the window and shown on its own at 240 by 700, then returned to
    // the window at the end.
    Panel->setParent(nullptr);
    Panel->resize(240, 700);
    Panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel));
    QTreeView* Tree = FWindow->tlViewByStatus;
    const QAbstractItemModel* Model = Tree->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tree->viewport()->height() > 0; }, 30000));

    // Every row of the tree shows, with no more than a row of room to spare.
    int Bottom = 0;
    int RowHeight = 0;
    // Walks every visible row of the tree to find the bottom of the last one and a row height.
    for (QModelIndex Index = Model->index(0, 0); Index.isValid(); Index = Tree->indexBelow(Index)) {
        Bottom = Tree->visualRect(Index).bottom();
        RowHeight = Tree->visualRect(Index).height();
    }
    ASSERT_GT(RowHeight, 0);
    EXPECT_LT(Bottom, Tree->viewport()->height());
    // The last row ends inside the viewport with less than two row heights to spare.
    EXPECT_LT(Tree->viewport()->height() - Bottom, 2 * RowHeight);
    // The list below takes the rest of the panel.
    EXPECT_GT(FWindow->dbgViewBy->height(), Panel->height() - FWindow->gbViewByStatus->height() - 120);
    Panel->hide();
    Panel->setParent(FWindow.get());
}

TEST_F(CollectionEditing, TheSearchHintIsReadWholeAtAnyWidthTheWindowTakes)
{
    QLineEdit* Search = FWindow->dbeFilterString;
    ASSERT_EQ(Search->placeholderText(), QStringLiteral("Search Records"));
    // Width in pixels of the placeholder text, which the text area must hold whole.
    const int Needed = Search->fontMetrics().horizontalAdvance(Search->placeholderText());
    FWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    // Collapsed, the box carries its own Search and Clear buttons; open, the panel's.
    for (const bool Open : { false, true }) {
        // The filter panel is toggled by a click on its button until it is in the state under
        // test.
        if (FWindow->panFilter->IsOpen() != Open)
            QTest::mouseClick(FWindow->panFilter->imgbtnFilter, Qt::LeftButton);
        ASSERT_EQ(FWindow->panFilter->IsOpen(), Open);
        for (const int Width : { FWindow->minimumSizeHint().width(), 900, 1300 }) {
            SCOPED_TRACE(testing::Message() << "open " << Open << " width " << Width);
            FWindow->resize(Width, 600);
            // The window cannot shrink below its minimum size hint, so the width it takes is the
            // larger of the two.
            const int Taken = qMax(Width, FWindow->minimumSizeHint().width());
            ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->width() == Taken; }, 5000)) << FWindow->width();
            SettleLayouts();
            // The text area of the box: from its left edge to its first button that shows,
            // less frame and margins.
            int Right = Search->width();
            for (const QToolButton* Button : Search->findChildren<QToolButton*>())
                if (Button->isVisible())
                    Right = qMin(Right, Button->x());
            EXPECT_GE(Right - 2 * Search->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 4, Needed);
        }
    }
}

} // namespace

namespace {

// In a view of any row height, the country editor's button stands beside the name, not
// over it, and is no taller than a line.
TEST_F(CollectionEditing, TheCountryEditorsButtonLeavesTheNameInSight)
{
    // Both table views are checked, because their rows have different heights.
    for (const int view : { cvDetail, cvDetailPicture }) {
        SCOPED_TRACE(view);
        FWindow->SetActiveView(view);
        FTable = view == cvDetail ? FWindow->tvListDetails : FWindow->tvListDetailsPicture;
        const int Row = RowOfCountry("Germany");
        ASSERT_GE(Row, 0);
        auto* Combo = OpenCountryEditor(Row);
        ASSERT_NE(Combo, nullptr);
        const QModelIndex Index = Cell(Row, "COU_NAME");
        QToolButton* Button = GridEditorButton(Combo);
        ASSERT_NE(Button, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Button->isVisible() && Combo->width() > 0; }, 30000));
        QStyleOptionComboBox Option;
        Option.initFrom(Combo);
        const QRect Field
            = Combo->style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, Combo);
        // A short and a long country name must each end left of the button, measured from the
        // combo's edit field.
        for (const char* Name : { "Germany", "Afghanistan" }) {
            SCOPED_TRACE(Name);
            Combo->setCurrentIndex(Combo->findText(QString::fromLatin1(Name)));
            EXPECT_LE(
                Field.left() + Combo->fontMetrics().horizontalAdvance(Combo->currentText()), Button->geometry().left());
        }
        // The button is at most 8 pixels taller than a line of text and lies inside the combo.
        EXPECT_LE(Button->height(), Button->fontMetrics().height() + 8);
        EXPECT_TRUE(Combo->rect().contains(Button->geometry()));
        // Escape closes the editor; the wait for its widget to go ensures the next view starts
        // without an editor.
        QTest::keyClick(Combo, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !FTable->indexWidget(Index); }, 30000));
    }
}

} // namespace
