#include "SettleLayouts.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "WholeProgramTest.h"
#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Backstage.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/Ribbon.h"
#include "shell/FormVeloraMain.h"
#include "shell/VeloraStartup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>

// A record being edited in a cell of the Collection window when the user leaves its
// collection, by picking another one or by ending the program: the typed text goes into
// the record it was typed into, in the file it came from, and nowhere else.

namespace {

class PendingCellEdit : public WholeProgramTest
{
protected:
    void SetUp() override
    {
        FSecond = TTestDatabase::Copy(TTestDatabase::tdSample, QStringLiteral("Second.fdb"));
        ASSERT_TRUE(StartHere(TTestDatabase::Copy(TTestDatabase::tdSample)));
    }

    // Starts the program on APath, with the second collection in its list.
    ::testing::AssertionResult StartHere(const QString& APath)
    {
        return StartProgramOn(APath, "http://127.0.0.1:1", [this](const QString& AUserFolder) {
            AddDatabaseToList(FSecond, false);
            TIniFile general(AUserFolder + QStringLiteral("General.ini"));
            general.WriteBool(QStringLiteral("Main"), QStringLiteral("MAIN_DATASET_DBLCLICK_TABLE_EDIT"), true);
            general.WriteBool(QStringLiteral("Main"), QStringLiteral("CONFORMATION_CLOSE_APPLICATION"), false);
        });
    }

    // Double-clicks AField of ARow where APlace says and types AText into the editor that
    // opens, without Enter.
    void TypeInPlace(
        TfrmVeloraCollection* ACollection, TCellPlace APlace, int ARow, const char* AField, const QString& AText)
    {
        std::function<QWidget*()> editorOf;
        ASSERT_TRUE(OpenCellEditor(ACollection, APlace, ARow, QString::fromLatin1(AField), editorOf));
        QPointer<QLineEdit> editor = EditorLine(editorOf());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(editor) << "Ctrl+A closed the editor";
        ASSERT_TRUE(Type(AText));
        ASSERT_TRUE(editor) << "typing closed the editor";
        ASSERT_EQ(editor->text(), AText);
    }

    qint64 IdOfRow(TfrmVeloraCollection* ACollection, int ARow) const
    {
        TDataSet* page = ACollection->tabCollectionList;
        return page->RowValue(ARow, page->FieldByName(QStringLiteral("ID"))->Index()).toLongLong();
    }

    // A value as stored in the file at APath, read on a connection of the test's own.
    static QVariant StoredIn(const QString& APath, const QString& AColumn, qint64 AId)
    {
        TFbConnection connection;
        connection.SetParams(TDMVelora::ConnectionParams(APath));
        connection.Open();
        return connection.SelectValue(
            QStringLiteral("SELECT %1 FROM STM_COLLECTION WHERE ID = ?").arg(AColumn), { AId });
    }

    // Picks APath in the Data tab's "Current:" list, as the user does.
    void PickCurrentDatabase(const QString& APath)
    {
        QComboBox* combo = MainWindow()->cbDatabaseList;
        int index = -1;
        for (int item = 0; item < combo->count(); ++item)
            if (SameDatabaseFile(combo->itemData(item).toString(), APath))
                index = item;
        ASSERT_GE(index, 0);
        ASSERT_TRUE(ClickRibbonTab(MainWindow()->rtData));
        ASSERT_TRUE(WaitFor([combo] { return combo->isVisible(); }, 5000));
        ASSERT_TRUE(Click(combo));
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(WaitFor([list] { return list->isVisible(); }, 5000));
        // The open list is walked with the arrow keys and the entry taken with Enter.
        ASSERT_TRUE(Key(Qt::Key_Home));
        for (int item = 0; item < index; ++item)
            ASSERT_TRUE(Key(Qt::Key_Down));
        ASSERT_TRUE(Key(Qt::Key_Return));
    }

    void SwitchWithPendingEdit(bool ASaved);

    QString FSecond;
};

// Types into a Series cell of the first collection, picks the second one and checks
// that the first holds the typed text (ASaved) or its old value, the second is
// untouched, and the page shows the second as stored, with nothing pending.
void PendingCellEdit::SwitchWithPendingEdit(bool ASaved)
{
    TfrmVeloraCollection* collection = OpenCollection();
    ASSERT_NE(collection, nullptr);
    const int row = 2;
    const qint64 id = IdOfRow(collection, row);
    const QVariant firstBefore = StoredIn(FPath, QStringLiteral("SERIES"), id);
    const QVariant secondBefore = StoredIn(FSecond, QStringLiteral("SERIES"), id);
    const QVariant secondStampBefore = StoredIn(FSecond, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT"), id);

    collection->SetActiveView(cvDetail);
    ASSERT_NO_FATAL_FAILURE(TypeInPlace(collection, cpView, row, "SERIES", QStringLiteral("XDB test")));
    ASSERT_NO_FATAL_FAILURE(PickCurrentDatabase(FSecond));

    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return SameDatabaseFile(DMVelora->ADConnection1->Params().Database, FSecond); }, 30000));
    // The page is loaded again, from the second file.
    ASSERT_TRUE(QTest::qWaitFor(
        [collection] {
            return collection->Loader()->FDatabaseName == QStringLiteral("Second.fdb")
                && collection->Loader()->FInProgress == 0 && collection->tabCollectionList->RecordCount() > 0;
        },
        30000));
    EXPECT_EQ(
        StoredIn(FPath, QStringLiteral("SERIES"), id), ASaved ? QVariant(QStringLiteral("XDB test")) : firstBefore);
    EXPECT_EQ(StoredIn(FSecond, QStringLiteral("SERIES"), id), secondBefore);
    EXPECT_EQ(StoredIn(FSecond, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT"), id), secondStampBefore);
    TDataSet* page = collection->tabCollectionList;
    EXPECT_FALSE(page->UpdatesPending());
    EXPECT_EQ(page->State(), dsBrowse);
    EXPECT_FALSE(collection->FMainGridEdit);
    const int seriesColumn = page->FieldByName(QStringLiteral("SERIES"))->Index();
    const int idColumn = page->FieldByName(QStringLiteral("ID"))->Index();
    for (int pageRow = 0; pageRow < page->RecordCount(); ++pageRow) {
        if (page->RowValue(pageRow, idColumn).toLongLong() == id) {
            EXPECT_EQ(page->RowValue(pageRow, seriesColumn), secondBefore);
        }
    }
}

TEST_F(PendingCellEdit, PickingAnotherCollectionSavesTheEditIntoItsOwnCollection)
{
    ASSERT_NO_FATAL_FAILURE(SwitchWithPendingEdit(true));
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
}

// The first file refuses the value: the user is told, and the edit goes nowhere.
TEST_F(PendingCellEdit, AnEditItsOwnCollectionRefusesIsToldAndDropped)
{
    DMVelora->ADConnection1->Execute(QStringLiteral(
        "ALTER TABLE STM_COLLECTION ADD CONSTRAINT NO_XDB_SERIES CHECK (SERIES IS DISTINCT FROM 'XDB test')"));
    TestMessages::Reset();
    ASSERT_NO_FATAL_FAILURE(SwitchWithPendingEdit(false));
    ASSERT_FALSE(TestMessages::Shown().isEmpty());
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("NO_XDB_SERIES")))
        << TestMessages::LastText().toStdString();
}

// The ways the program ends: the window's close button, "Exit" in the backstage and a
// request to end from the system (a logout's SIGTERM). Each saves the text typed into a
// record and not yet handed over, in any view or in the details pane.
TEST_F(PendingCellEdit, TextTypedInPlaceIsSavedWhicheverWayTheProgramEnds)
{
    const auto closeButton = [](PendingCellEdit*) { MainWindow()->close(); };
    const auto exitButton = [](PendingCellEdit* ATest) { ASSERT_TRUE(ATest->ClickExit()); };
    const auto sigterm = [](PendingCellEdit* ATest) { ATest->RaiseSignal(SIGTERM); };
    const struct
    {
        const char* Way;
        std::function<void(PendingCellEdit*)> Close;
        int View;
        TCellPlace Place;
    } cases[] = {
        { "close button, Detail Picture view", closeButton, cvDetailPicture, cpView },
        { "close button, card view", closeButton, cvCardDetail, cpView },
        { "close button, details pane", closeButton, cvDetail, cpDetails },
        { "Exit, card view", exitButton, cvCardDetail, cpView },
        { "Exit, Detail view", exitButton, cvDetail, cpView },
        { "SIGTERM, card view", sigterm, cvCardDetail, cpView },
        { "SIGTERM, Detail view", sigterm, cvDetail, cpView },
        { "SIGTERM, details pane", sigterm, cvDetailPicture, cpDetails },
    };
    int round = 0;
    for (const auto& closing : cases) {
        SCOPED_TRACE(closing.Way);
        if (round++ > 0) {
            ASSERT_TRUE(
                StartHere(TTestDatabase::Copy(TTestDatabase::tdSample, QStringLiteral("Closed%1.fdb").arg(round))));
        }
        TfrmVeloraCollection* collection = OpenCollection();
        ASSERT_NE(collection, nullptr);
        collection->SetActiveView(closing.View);
        // The details pane shows the current record, the first after a load.
        const int row = closing.Place == cpDetails ? 0 : 1;
        const qint64 id = IdOfRow(collection, row);
        const QString typed = QStringLiteral("Kept %1").arg(round);
        ASSERT_NO_FATAL_FAILURE(TypeInPlace(collection, closing.Place, row, "SERIES", typed));

        ASSERT_NO_FATAL_FAILURE(closing.Close(this));
        ASSERT_TRUE(EndProgram());
        EXPECT_EQ(StoredIn(FPath, QStringLiteral("SERIES"), id).toString(), typed);
        EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
        ForgetProgramEndRequest();
        TestMessages::Reset();
    }
}

// A request to end while the record editor shows a changed record: the record is kept as
// "Save and Close" keeps it (nobody may be there to answer a question; on a desktop the
// same request would cancel the question, and ask again, for ever), the editor closes,
// and the program ends as on "Exit", writing its settings. A record the file refuses is
// told and dropped; the end goes on.
TEST_F(PendingCellEdit, ARequestToEndWithTheRecordEditorOpenSavesTheRecordAndTheSettings)
{
    for (const bool refused : { false, true }) {
        SCOPED_TRACE(refused ? "refused" : "saved");
        if (refused) {
            ASSERT_TRUE(StartHere(TTestDatabase::Copy(TTestDatabase::tdSample, QStringLiteral("Refusing.fdb"))));
            DMVelora->ADConnection1->Execute(QStringLiteral("ALTER TABLE STM_COLLECTION ADD CONSTRAINT NO_END_NAME "
                                                            "CHECK (NAME IS DISTINCT FROM 'Kept at the end')"));
        }
        const QString general = Settings->UserStuffPath + QStringLiteral("General.ini");
        TIniFile(general).DeleteKey(QStringLiteral("Main"), QStringLiteral("START_MODULE"));
        TestMessages::Reset();
        TfrmVeloraCollection* collection = OpenCollection();
        ASSERT_NE(collection, nullptr);
        const qint64 id = IdOfRow(collection, 0);
        const QVariant before = StoredIn(FPath, QStringLiteral("NAME"), id);
        auto* editor = qobject_cast<TfrmVeloraCollectionAddSingle*>(MainWindow()->ResidentEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Key(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier));
        ASSERT_TRUE(WaitFor([editor] { return editor->isVisible(); }, 30000));
        ASSERT_TRUE(Click(editor->dbeName));
        ASSERT_TRUE(Key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(Type(QStringLiteral("Kept at the end")));

        RaiseSignal(SIGTERM);
        ASSERT_TRUE(WaitFor([editor] { return !editor->isVisible(); }, 30000));
        ASSERT_TRUE(EndProgram());
        EXPECT_EQ(StoredIn(FPath, QStringLiteral("NAME"), id),
            refused ? before : QVariant(QStringLiteral("Kept at the end")));
        EXPECT_EQ(TIniFile(general).ReadInteger(QStringLiteral("Main"), QStringLiteral("START_MODULE"), -1),
            TfrmVeloraMain::giCollection);
        if (refused) {
            ASSERT_EQ(TestMessages::Shown().size(), 1);
            EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
            EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("NO_END_NAME")))
                << TestMessages::LastText().toStdString();
        } else {
            EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
        }
        ForgetProgramEndRequest();
    }
}

} // namespace
