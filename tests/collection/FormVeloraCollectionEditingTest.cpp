#include "TestDatabase.h"
#include "TestMessages.h"
#include "browse/StatusTree.h"
#include "browse/ViewByList.h"
#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "framework/TesFolders.h"
#include "framework/TesMainWindow.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>
#include <memory>

// In-place editing in the Collection window on a copy of the sample collection: what the
// user does in the grid (double click, typing, leaving the row, Enter, Escape) and what
// ends up in the database file.

namespace {

class TEditingHost : public ITesMainWindow
{
public:
    TEditingHost() { VeloraMainWindow = this; }
    ~TEditingHost() override { VeloraMainWindow = nullptr; }
    void SetStatusBarText(int, const QString&) override { }
    void SetDatabaseLabel(const QString&) override { }
    void RefreshActiveForm() override { }
    bool Downloading(bool) override { return false; }
    QWidget* ResidentEditor() const override { return nullptr; }
    QWidget* MainWidget() override { return nullptr; }
};

class CollectionEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrepareUserFolders(*Settings));
        Settings->MainDataStatusEdit = true;
        Settings->MainDataSetDblClickTableEdit = true;
        FVelora.OpenCopy(TTestDatabase::tdSample);
        TestMessages::Reset();
        FWindow = std::make_unique<TfrmVeloraCollection>();
        FWindow->tmrFormShowTimer();
        FWindow->SetActiveView(cvDetail);
        FWindow->show();
        ASSERT_TRUE(FWindow->tabCollectionList->Active());
        FTable = FWindow->tvListDetails;
    }

    void TearDown() override { FWindow.reset(); }

    TFbConnection* Connection() const { return DMVelora->ADConnection1; }
    QVariant Stored(qint64 AId, const QString& AColumn) const
    {
        return Connection()->SelectValue(
            QStringLiteral("SELECT %1 FROM STM_COLLECTION WHERE ID = ?").arg(AColumn), { AId });
    }
    qint64 IdOfRow(int ARow) const
    {
        return FWindow->tabCollectionList
            ->RowValue(ARow, FWindow->tabCollectionList->FieldByName(QStringLiteral("ID"))->Index())
            .toLongLong();
    }
    QModelIndex Cell(int ARow, const char* AField) const
    {
        return FWindow->dsCollectionList->index(ARow, FWindow->dsCollectionList->ColumnOf(QString::fromLatin1(AField)));
    }

    // Types into the cell editor as a user does: the editor opens on the cell, takes the
    // text, and hands it over when the cell is left.
    void Type(int ARow, const char* AField, const QString& AText)
    {
        const QModelIndex index = Cell(ARow, AField);
        ASSERT_TRUE(index.isValid()) << AField;
        FTable->setCurrentIndex(index);
        if (!FTable->indexWidget(index))
            FTable->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(FTable->indexWidget(index));
        ASSERT_NE(editor, nullptr) << AField;
        editor->setText(AText);
    }
    void DoubleClick(int ARow, const char* AField, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        FTable->setCurrentIndex(Cell(ARow, AField));
        FWindow->tvListOnDblClick(FWindow->ActiveView(), ARow, QString::fromLatin1(AField), AModifiers);
    }
    void LeaveRow(int AToRow) { FTable->setCurrentIndex(Cell(AToRow, "NAME")); }
    bool Editable() const { return FTable->editTriggers() != QAbstractItemView::NoEditTriggers; }

    TTestVelora FVelora;
    TEditingHost FHost;
    std::unique_ptr<TfrmVeloraCollection> FWindow;
    TGridTableView* FTable = nullptr;
};

TEST_F(CollectionEditing, CellsEditedInARowAreSavedOnceTheRowIsLeft)
{
    const qint64 Id = IdOfRow(0);
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_EDIT = NULL WHERE ID = ?"), { Id });
    DoubleClick(0, "NAME");
    ASSERT_TRUE(FWindow->FMainGridEdit);
    ASSERT_TRUE(Editable());
    Type(0, "NAME", QStringLiteral("the blue lady"));
    Type(0, "MICHEL_NUMBER", QStringLiteral("A123b45"));
    // Still on the row: nothing is written yet.
    EXPECT_NE(Stored(Id, QStringLiteral("NAME")).toString(), QStringLiteral("The blue lady"));

    LeaveRow(1);
    EXPECT_EQ(Stored(Id, QStringLiteral("NAME")).toString(), QStringLiteral("The blue lady"));
    EXPECT_EQ(Stored(Id, QStringLiteral("NAME_SORT")).toString(), QStringLiteral("Blue lady"));
    EXPECT_EQ(Stored(Id, QStringLiteral("MICHEL_NUMBER")).toString(), QStringLiteral("A123b45"));
    EXPECT_EQ(Stored(Id, QStringLiteral("MICHEL_NUMBER_K")).toInt(), 123);
    EXPECT_EQ(Stored(Id, QStringLiteral("RECORD_LAST_EDIT")).toDate(), QDate::currentDate());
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
    QTest::keyClick(FTable, Qt::Key_Escape);
    EXPECT_EQ(Stored(Id, QStringLiteral("COLOR")).toString(), Before);
    EXPECT_NE(FWindow->tabCollectionList->FieldByName(QStringLiteral("COLOR"))->AsString(), QStringLiteral("Escaped"));
    EXPECT_FALSE(FWindow->FMainGridEdit);

    DoubleClick(2, "COLOR");
    Type(2, "COLOR", QStringLiteral("Entered"));
    LeaveRow(2);
    QTest::keyClick(FTable, Qt::Key_Return);
    EXPECT_EQ(Stored(Id, QStringLiteral("COLOR")).toString(), QStringLiteral("Entered"));
    EXPECT_FALSE(FWindow->FMainGridEdit);
    EXPECT_EQ(FWindow->tabCollectionList->State(), dsBrowse);
}

TEST_F(CollectionEditing, AReloadDuringAnEditSavesTheEditFirst)
{
    FWindow->cbViewBy->setCurrentIndex(1); // Series
    emit FWindow->cbViewBy->activated(1);
    const qint64 Id = IdOfRow(0);
    DoubleClick(0, "SERIES");
    Type(0, "SERIES", QStringLiteral("Series Before Reload"));
    LeaveRow(0); // the editor hands its text over; the row stays

    FWindow->SetDataSetMain(true, -1);
    EXPECT_EQ(Stored(Id, QStringLiteral("SERIES")).toString(), QStringLiteral("Series Before Reload"));
    EXPECT_FALSE(FWindow->FMainGridEdit);
    EXPECT_FALSE(Editable());
    EXPECT_EQ(FWindow->tabCollectionList->State(), dsBrowse);
    // The view-by list learns the new value once the load is over.
    TDataSet* List = FWindow->FViewByList->tabFilteredBy;
    QTest::qWaitFor(
        [List] { return List->Locate(QStringLiteral("ID"), QVariant(QStringLiteral("Series Before Reload"))); }, 30000);
    EXPECT_TRUE(List->Locate(QStringLiteral("ID"), QVariant(QStringLiteral("Series Before Reload"))));
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST_F(CollectionEditing, AnUnchangedRowRunsNoSaveAndKeepsOtherPendingChanges)
{
    const qint64 Edited = IdOfRow(0);
    const qint64 Other = IdOfRow(3);
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_EDIT = NULL WHERE ID = ?"), { Edited });
    // A change of another row waits in the cache, as a status mark would.
    TDataSet* Page = FWindow->tabCollectionList;
    Page->SetRecNo(4);
    Page->Edit();
    Page->FieldByName(QStringLiteral("COLOR"))->SetAsString(QStringLiteral("Pending"));
    Page->Post();
    ASSERT_TRUE(Page->UpdatesPending());

    DoubleClick(0, "NAME");
    ASSERT_TRUE(FWindow->FMainGridEdit);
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
    EXPECT_TRUE(TestMessages::LastText().startsWith(
        QStringLiteral("Error at Applying Data.\nForm: frmVeloraCollection\nDataSet: tabCollectionList, UpdateKind: "
                       "rsModified, \nError Message: ")))
        << TestMessages::LastText().toStdString();
    Blocker->Rollback();
    EXPECT_EQ(Stored(Id, QStringLiteral("NAME")).toString(), Before);
    EXPECT_FALSE(FWindow->tabCollectionList->UpdatesPending());
    EXPECT_EQ(FWindow->tabCollectionList->State(), dsBrowse);
    EXPECT_FALSE(FWindow->FMainGridEdit);
    EXPECT_FALSE(Editable());

    // The same edit goes through once the lock is gone.
    DoubleClick(0, "NAME");
    Type(0, "NAME", QStringLiteral("Stored now"));
    LeaveRow(1);
    EXPECT_EQ(Stored(Id, QStringLiteral("NAME")).toString(), QStringLiteral("Stored now"));
    EXPECT_EQ(TestMessages::Shown().size(), 1);
}

TEST_F(CollectionEditing, DoubleClickDecisions)
{
    const struct
    {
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
        QTest::keyClick(FTable, Qt::Key_Escape); // ends the editing
        EXPECT_FALSE(FWindow->FMainGridEdit) << What.toStdString();
    }

    // A card opens the editor of the card row under the mouse.
    FWindow->SetActiveView(cvCardDetail);
    Settings->MainDataSetDblClickTableEdit = true;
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
    EXPECT_TRUE(Label->isHidden());
    EXPECT_FALSE(FWindow->FQuickFilterActive);

    // A click on Germany in the view-by list; the caption follows once the page reloaded.
    QAbstractItemModel* List = FWindow->dsViewByChecks;
    int Germany = -1;
    for (int Row = 0; Row < List->rowCount(); ++Row)
        if (List->index(Row, 0).data().toString().startsWith(QStringLiteral("Germany  (")))
            Germany = Row;
    ASSERT_GE(Germany, 0);
    ASSERT_TRUE(List->setData(List->index(Germany, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(QTest::qWaitFor([Label] { return !Label->isHidden(); }, 30000));
    EXPECT_EQ(Label->text(), QStringLiteral("Country: Germany"));
    EXPECT_EQ(Label->toolTip(), QStringLiteral("Country: Germany"));
    EXPECT_FALSE(Label->isHidden());
    EXPECT_TRUE(FWindow->FQuickFilterActive);
    EXPECT_TRUE(Label->styleSheet().contains(QColor(0, 0, 128).name())) << Label->styleSheet().toStdString();

    // Any other filter in force turns it red.
    FWindow->FMainFilterActive = true;
    FWindow->SetFilterCaptionColor();
    EXPECT_TRUE(Label->styleSheet().contains(QColor(Qt::red).name()));

    // Another view-by field starts again from "all": no caption.
    FWindow->cbViewBy->setCurrentIndex(1);
    emit FWindow->cbViewBy->activated(1);
    EXPECT_TRUE(Label->isHidden());
    EXPECT_TRUE(Label->text().isEmpty());
    EXPECT_FALSE(FWindow->FQuickFilterActive);
}

TEST_F(CollectionEditing, TheStatusGroupCollapsesToItsCaptionAndOpensAgain)
{
    QGroupBox* Box = FWindow->gbViewByStatus;
    const qreal Dpi = FWindow->screen() ? FWindow->screen()->logicalDotsPerInch() : 96.0;
    const int Open = StatusGroupOpenHeight(qRound(Dpi));
    ASSERT_EQ(Box->maximumHeight(), Open);
    FWindow->imgbtnStatusMouseDown();
    EXPECT_EQ(Box->maximumHeight(), StatusGroupCollapsedHeight);
    EXPECT_TRUE(FWindow->tlViewByStatus->isHidden());
    FWindow->imgbtnStatusMouseDown();
    EXPECT_EQ(Box->maximumHeight(), Open);
    EXPECT_FALSE(FWindow->tlViewByStatus->isHidden());
}

} // namespace
