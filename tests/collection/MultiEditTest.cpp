/*
 * Tests "Edit Multi Stamps" and the multi-record table editor on a copy of the sample collection,
 * checking the database file (Stored) and the window's cached page (PageValue) separately. The
 * fixture hooks FOnMultiEdit and FOnMultiEditTable, so the window's actions run the dialogs
 * through a callback that fills them and answers OK or Cancel instead of waiting for a user.
 * Several tests call RunMultiEdit directly on a page of their own, with a progress callback that
 * can stop the run at a given stage and count. Later sections cover a post failure, a failed save,
 * Stop and a failed list reopen, all of which must leave nothing half-written. They also cover a
 * 1,000-record run watched through its progress box, and a copy of this binary killed mid-run to
 * show the file holds all of a run's changes or none.
 */
#include "CollectionWindowFixture.h"
#include "KilledChild.h"
#include "QtWarningRecorder.h"
#include "TestMessages.h"
#include "browse/CollectionFilterState.h"
#include "browse/ViewByList.h"
#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionMultiEdit.h"
#include "collection/FormVeloraCollectionMultiEditTable.h"
#include "collection/MultiEditRules.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/VeloraGenerateCollection.h"
#include "framework/FormVeloraDlgProgress.h"
#include "framework/TesFolders.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/PropertyGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

// "Edit Multi Stamps" on a copy of the sample collection: the dialog's choice, the rules
// each record gets, and what ends up in the database file and in the page, also when a
// record cannot be posted, the save fails or the user stops.

namespace {

class MultiEdit : public CollectionWindowTest
{
protected:
    // The cases below select rows up to 4 and open pages of 10 records, so at least 10 records are
    // required before any test starts.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        OpenWindow();
        ASSERT_TRUE(FWindow->tabCollectionList->Active());
        ASSERT_GE(FWindow->tabCollectionList->RecordCount(), 10);
    }

    // Reads the window's cached page, not the file, so it shows what the grid displays, including
    // changes not yet saved.
    QVariant PageValue(int ARow, const char* AColumn) const
    {
        TDataSet* page = FWindow->tabCollectionList;
        return page->RowValue(ARow, page->FieldByName(QString::fromLatin1(AColumn))->Index());
    }
    // Runs "Edit Multi Stamps" with the dialog filled by AFill; false: Cancel.
    void RunDialog(const std::function<void(TfrmVeloraCollectionMultiEdit&)>& AFill, bool AOk = true)
    {
        // The hook is called inside acnEditMultiExecute, while AFill and AOk still exist. Its
        // return value stands for the OK (true) or Cancel (false) button.
        FWindow->FOnMultiEdit = [&](TfrmVeloraCollectionMultiEdit& ADialog) {
            AFill(ADialog);
            return AOk;
        };
        FWindow->acnEditMultiExecute();
    }
    QVariant CountryId(const char* AName) const
    {
        return Connection()->SelectValue(
            QStringLiteral("SELECT ID FROM STM_COUNTRY WHERE NAME = ?"), { QString::fromLatin1(AName) });
    }
};

// A page of its own over the collection, as the window's page is written: key ID, changes
// cached until the save.
std::unique_ptr<TDataSet> OpenPage(TFbConnection* AConnection, int ARows)
{
    // Named like the window's page so RunMultiEdit meets the same dataset setup the window gives
    // it.
    auto page = std::make_unique<TDataSet>();
    page->setObjectName(QStringLiteral("tabCollectionList"));
    page->SetConnection(AConnection);
    // FIRST with ORDER BY ID gives the same lowest-id records each time the page opens.
    page->SetSQL(QStringLiteral("SELECT FIRST %1 * FROM STM_COLLECTION ORDER BY ID").arg(ARows));
    // UpdateTableName and KeyFields let the page write its cached changes back to STM_COLLECTION
    // by ID.
    page->UpdateTableName = QStringLiteral("STM_COLLECTION");
    page->KeyFields = QStringLiteral("ID");
    page->Open();
    return page;
}

QList<qint64> Ids(TDataSet& APage)
{
    QList<qint64> ids;
    // Walks the whole page, leaving the cursor at Eof, and returns the ids in the page's ID order.
    for (APage.First(); !APage.Eof(); APage.Next())
        ids << APage.FieldByName(QStringLiteral("ID"))->AsLargeInt();
    return ids;
}

} // namespace

// ---- The field rules --------------------------------------------------------------

TEST_F(MultiEdit, TickedFieldsFollowTheirRulesInEverySelectedRecord)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TfrmVeloraCollectionMultiEdit&)> Fill;
        // Column, expected value in the database (invalid QVariant: NULL).
        QList<std::pair<const char*, QVariant>> Expected;
        // Whether RECORD_LAST_NIMBO_DATA_EDIT must end up set. In these cases name, catalogue
        // numbers other than Scott, year and date set it; Scott, purchase value, condition and the
        // flag boxes do not.
        bool CatalogueStamp;
    };
    // Editors are addressed by field number: 1 name, 5 Michel, 6 Stanley Gibbons, 7 Scott, 9 year,
    // 10 date, 21 condition, 50 purchase value; flag boxes 0 and 1 are overprint and 2 is unused.
    // The key columns hold the leading digit run: "12a" gives 12 and "77b" gives 77. Michel
    // without digits keys -1, while Stanley Gibbons without digits keys NULL.
    const QList<TCase> cases = {
        { "name: first letter up, sort text follows", [](auto& d) { d.SetEditText(1, QStringLiteral("blue lady")); },
            { { "NAME", QStringLiteral("Blue lady") }, { "NAME_SORT", QStringLiteral("Blue lady") } }, true },
        { "michel with a letter keys its digits", [](auto& d) { d.SetEditText(5, QStringLiteral("12a")); },
            { { "MICHEL_NUMBER", QStringLiteral("12a") }, { "MICHEL_NUMBER_K", 12 } }, true },
        { "michel without digits keys -1", [](auto& d) { d.SetEditText(5, QStringLiteral("abc")); },
            { { "MICHEL_NUMBER_K", -1 } }, true },
        { "michel ticked but empty empties number and key", [](auto& d) { d.TickBox(5)->setChecked(true); },
            { { "MICHEL_NUMBER", QVariant() }, { "MICHEL_NUMBER_K", QVariant() } }, true },
        { "stanley gibbons without digits has no key", [](auto& d) { d.SetEditText(6, QStringLiteral("x")); },
            { { "STANLEY_GIBBONS_NUMBER_K", QVariant() } }, true },
        { "scott alone keys but is no catalogue change", [](auto& d) { d.SetEditText(7, QStringLiteral("77b")); },
            { { "SCOTT_NUMBER_K", 77 } }, false },
        { "year of issue as a number", [](auto& d) { d.SetEditText(9, QStringLiteral("1990")); },
            { { "ISSUED_YEAR", 1990 } }, true },
        { "an empty number editor writes null, not 0", [](auto& d) { d.TickBox(9)->setChecked(true); },
            { { "ISSUED_YEAR", QVariant() } }, true },
        { "a date", [](auto& d) { d.SetEditText(10, QStringLiteral("2001-02-03")); },
            { { "ISSUED_DATE", QDate(2001, 2, 3) } }, true },
        { "money travels as a number", [](auto& d) { d.SetEditText(50, QStringLiteral("12.5")); },
            { { "PURCHASE_VALUE", 12.5 } }, false },
        { "a fixed list", [](auto& d) { d.SetEditText(21, QStringLiteral("Very good")); },
            { { "CONDITION", QStringLiteral("Very good") } }, false },
        { "both overprint boxes: the later wins",
            [](auto& d) {
                // Both overprint boxes ticked: OVERPRINT ends as 0, the value of the second box,
                // where a ticked flag otherwise writes -1 (see unused).
                d.FlagBox(0)->setChecked(true);
                d.FlagBox(1)->setChecked(true);
            },
            { { "OVERPRINT", 0 } }, false },
        { "unused", [](auto& d) { d.FlagBox(2)->setChecked(true); }, { { "UNUSED", -1 } }, false },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Known values before each case: a NULL stamp, year 1950 and Michel 5, so a change to any
        // of them shows that this case's edit wrote it.
        Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_NIMBO_DATA_EDIT = NULL, "
                                             "ISSUED_YEAR = 1950, MICHEL_NUMBER = '5', MICHEL_NUMBER_K = 5"));
        // The direct SQL update bypasses the page, so the window reloads its page and the test
        // waits up to 30 s for it to be active again.
        FWindow->FormActivate(true);
        ASSERT_TRUE(QTest::qWaitFor([this] { return FWindow->tabCollectionList->Active(); }, 30000));
        // The page's order may follow the names an earlier case changed.
        const QList<qint64> ids = { IdOfRow(1), IdOfRow(3), IdOfRow(4) };
        // Row 2 stays unselected and must keep its year of 1950, showing that only the selected
        // records change.
        const qint64 untouched = IdOfRow(2);
        SelectRows({ 1, 3, 4 });
        RunDialog(c.Fill);
        // Any message shown during the run counts as an error; the last one is printed.
        EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
        for (const qint64 id : ids) {
            for (const auto& [column, value] : c.Expected)
                EXPECT_EQ(Stored(id, QString::fromLatin1(column)), value) << column;
            EXPECT_EQ(!Stored(id, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT")).isNull(), c.CatalogueStamp);
            // Every edited record gets today's RECORD_LAST_EDIT in every case, whatever the field.
            EXPECT_EQ(Stored(id, QStringLiteral("RECORD_LAST_EDIT")).toDate(), QDate::currentDate());
        }
        EXPECT_EQ(Stored(untouched, QStringLiteral("ISSUED_YEAR")), 1950);
        // After a successful save the page holds no cached changes.
        EXPECT_FALSE(FWindow->tabCollectionList->UpdatesPending());
    }
}

TEST_F(MultiEdit, CountryWritesItsNameAndAnEmptyCountryEmptiesBoth)
{
    const QVariant germany = CountryId("Germany");
    ASSERT_TRUE(germany.isValid());
    SelectRows({ 0, 2 });
    RunDialog([](TfrmVeloraCollectionMultiEdit& ADialog) {
        // Editor 2 is a country combo box. Choosing a country writes its id and also copies its
        // name into COU_NAME, both in the file and in the page.
        auto* combo = qobject_cast<QComboBox*>(ADialog.Editor(2));
        combo->setCurrentIndex(combo->findText(QStringLiteral("Germany")));
    });
    for (const int row : { 0, 2 }) {
        EXPECT_EQ(Stored(IdOfRow(row), QStringLiteral("COU_ID")).toLongLong(), germany.toLongLong());
        EXPECT_EQ(Stored(IdOfRow(row), QStringLiteral("COU_NAME")).toString(), QStringLiteral("Germany"));
        EXPECT_EQ(PageValue(row, "COU_NAME").toString(), QStringLiteral("Germany"));
    }
    SelectRows({ 0, 2 });
    // Ticking the country with an empty editor writes NULL to both the id and the copied name.
    RunDialog([](TfrmVeloraCollectionMultiEdit& ADialog) { ADialog.TickBox(2)->setChecked(true); });
    for (const int row : { 0, 2 }) {
        EXPECT_TRUE(Stored(IdOfRow(row), QStringLiteral("COU_ID")).isNull());
        EXPECT_TRUE(Stored(IdOfRow(row), QStringLiteral("COU_NAME")).isNull());
    }
}

TEST_F(MultiEdit, NothingTickedStampsTheLastEditOnlyAndCancelWritesNothing)
{
    // An old date makes today's stamp tell edited records apart from all the others.
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_EDIT = DATE '2001-02-03'"));
    FWindow->FormActivate(true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return FWindow->tabCollectionList->Active(); }, 30000));
    const QVariant nameBefore = Stored(IdOfRow(1), QStringLiteral("NAME"));

    SelectRows({ 1, 2 });
    // Cancel: the typed name is not written and no record gets a new RECORD_LAST_EDIT.
    RunDialog([](TfrmVeloraCollectionMultiEdit& ADialog) { ADialog.SetEditText(1, QStringLiteral("x")); }, false);
    EXPECT_EQ(Stored(IdOfRow(1), QStringLiteral("RECORD_LAST_EDIT")).toDate(), QDate(2001, 2, 3));

    SelectRows({ 1, 2 });
    // OK with nothing ticked still stamps today's date on the selected rows 1 and 2 only. Row 3
    // keeps its old date and no name changes.
    RunDialog([](TfrmVeloraCollectionMultiEdit&) {});
    EXPECT_EQ(Stored(IdOfRow(1), QStringLiteral("RECORD_LAST_EDIT")).toDate(), QDate::currentDate());
    EXPECT_EQ(Stored(IdOfRow(2), QStringLiteral("RECORD_LAST_EDIT")).toDate(), QDate::currentDate());
    EXPECT_EQ(Stored(IdOfRow(3), QStringLiteral("RECORD_LAST_EDIT")).toDate(), QDate(2001, 2, 3));
    EXPECT_EQ(Stored(IdOfRow(1), QStringLiteral("NAME")), nameBefore);
}

TEST_F(MultiEdit, OneOrNoRecordSelectedEditsTheCurrentRecord)
{
    // With a single row selected only that record is edited: exactly one record in the file holds
    // the text afterwards.
    SelectRows({ 3 });
    RunDialog([](TfrmVeloraCollectionMultiEdit& ADialog) { ADialog.SetEditText(45, QStringLiteral("only me")); });
    EXPECT_EQ(Stored(IdOfRow(3), QStringLiteral("CUSTOM1")).toString(), QStringLiteral("only me"));
    const qint64 others = Connection()
                              ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE CUSTOM1 = ?"),
                                  { QStringLiteral("only me") })
                              .toLongLong();
    EXPECT_EQ(others, 1);
}

TEST_F(MultiEdit, TypingTicksEmptyingUnticksAndUntickingEmpties)
{
    // A dialog made on its own, not run by the window, to check how its editors and tick boxes
    // drive each other.
    TfrmVeloraCollectionMultiEdit dialog;
    auto* name = qobject_cast<QLineEdit*>(dialog.Editor(1));
    ASSERT_NE(name, nullptr);
    // Typing ticks the field, clearing unticks it, and text of blanks only never ticks it.
    QTest::keyClicks(name, QStringLiteral("a"));
    EXPECT_TRUE(dialog.TickBox(1)->isChecked());
    name->clear();
    EXPECT_FALSE(dialog.TickBox(1)->isChecked());
    name->setText(QStringLiteral("  "));
    EXPECT_FALSE(dialog.TickBox(1)->isChecked()) << "blank text ticks nothing";

    // The reverse direction: unticking a field whose editor holds text empties the editor.
    dialog.SetEditText(43, QStringLiteral("7"));
    ASSERT_TRUE(dialog.TickBox(43)->isChecked());
    dialog.TickBox(43)->setChecked(false);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(dialog.Editor(43))->text().isEmpty());

    // Ticking by hand leaves the editor as it is.
    dialog.TickBox(4)->setChecked(true);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(dialog.Editor(4))->text().isEmpty());
    EXPECT_EQ(dialog.GetFieldName(4), QStringLiteral("DENOMINATION"));
    EXPECT_TRUE(dialog.GetFieldName(99).isEmpty());

    // A closed list opens when the user first reaches for its box.
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COLOR = 'Sepia' WHERE ID = ?"), { IdOfRow(0) });
    FLists->tabColor->Close();
    auto* color = qobject_cast<QComboBox*>(dialog.Editor(18));
    QTest::keyClick(color->lineEdit(), Qt::Key_R);
    EXPECT_TRUE(FLists->tabColor->Active());
    EXPECT_GE(color->findText(QStringLiteral("Sepia")), 0);

    dialog.SetEditText(18, QStringLiteral("Red"));
    dialog.FlagBox(4)->setChecked(true);
    dialog.chkRemovePrimaryImages->setChecked(true);
    // Clear All resets ticks, editors and the picture option alike, so Choice carries nothing
    // afterwards.
    dialog.acnClearAllExecute();
    const TMultiEditChoice choice = dialog.Choice();
    EXPECT_TRUE(choice.Ticked.isEmpty());
    EXPECT_FALSE(choice.RemoveMainPicture);
    EXPECT_TRUE(qobject_cast<QComboBox*>(dialog.Editor(18))->currentText().isEmpty());
}

// A date typed into the dialog ticks its field and is the value written; a text that is
// no date is refused in words and ticks nothing.
TEST_F(MultiEdit, TypedDatesTickTheirFieldWithTheTypedDay)
{
    TfrmVeloraCollectionMultiEdit dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&dialog] {
            if (!dialog.isActiveWindow())
                dialog.activateWindow();
            return dialog.isActiveWindow();
        },
        30000));
    // The field number of ISSUED_DATE is found by its name, since GetFieldName returns an empty
    // text for numbers without a field (as 99 above).
    int number = 1;
    while (number < 100 && dialog.GetFieldName(number) != QLatin1String("ISSUED_DATE"))
        ++number;
    auto* date = qobject_cast<TNullableDateEdit*>(dialog.Editor(number));
    ASSERT_NE(date, nullptr);
    auto* tabs = dialog.findChild<QTabWidget*>();
    // Climbs the editor's parents until one is a page of the tab widget, then shows that page so
    // the editor is visible and can take focus.
    for (QWidget* page = date; page && tabs; page = page->parentWidget())
        if (tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
    ASSERT_TRUE(QTest::qWaitFor([date] { return date->isVisible(); }, 30000));
    // The cases run in order and share the dialog. The refused February 29 keeps the value of the
    // case before it, and the tick stays set from that case. The compact form without dashes is
    // accepted as a date.
    const struct
    {
        const char* Keys;
        QDate Value;
        bool Refused;
    } cases[] = {
        { "1999-3-5", QDate(1999, 3, 5), false },
        { "2021-02-29", QDate(1999, 3, 5), true },
        { "20200517", QDate(2020, 5, 17), false },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Keys);
        TestMessages::Reset();
        date->setFocus(Qt::MouseFocusReason);
        // Ctrl+A selects the old text so the typed keys replace it; Tab leaves the editor, which
        // takes in the typed text.
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, QString::fromLatin1(each.Keys));
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(dialog.GetEditValue(number).toDate(), each.Value);
        EXPECT_TRUE(dialog.TickBox(number)->isChecked());
        EXPECT_EQ(TestMessages::Shown().size(), each.Refused ? 1 : 0);
    }
}

// ---- Failures and Stop ------------------------------------------------------------

TEST_F(MultiEdit, APostFailureOnTheFifthOfTenRecordsChangesNothing)
{
    // RunMultiEdit is called directly on a page of 10 records, without the dialog, so the hook
    // below can make one post fail.
    auto page = OpenPage(Connection(), 10);
    const QList<qint64> ids = Ids(*page);
    ASSERT_EQ(ids.size(), 10);
    QStringList namesBefore;
    for (const qint64 id : ids)
        namesBefore << Stored(id, QStringLiteral("NAME")).toString();
    int posts = 0;
    // Throwing on the fifth post stops the run midway. The outcome must be moPostFailed with the
    // exception's text after the fixed prefix, and both file and page must hold the old names for
    // all ten records.
    page->BeforePost = [&posts](TDataSet&) {
        if (++posts == 5)
            throw EDataSetError(QStringLiteral("the fifth record refuses"));
    };
    TMultiEditChoice choice;
    choice.TickField(1, QStringLiteral("Changed"));
    const TMultiEditResult result = RunMultiEdit(*Connection(), *page, ids, choice, nullptr, QStringLiteral("frm"));
    EXPECT_EQ(result.Outcome, moPostFailed);
    EXPECT_TRUE(result.ErrorText.startsWith(QStringLiteral("Error at Posting Data.")))
        << result.ErrorText.toStdString();
    EXPECT_TRUE(result.ErrorText.contains(QStringLiteral("the fifth record refuses")));
    EXPECT_FALSE(page->UpdatesPending());
    EXPECT_EQ(page->State(), dsBrowse);
    for (int i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(Stored(ids.at(i), QStringLiteral("NAME")).toString(), namesBefore.at(i));
        ASSERT_TRUE(page->Locate(QStringLiteral("ID"), ids.at(i)));
        EXPECT_EQ(page->FieldByName(QStringLiteral("NAME"))->AsString(), namesBefore.at(i));
    }
}

TEST_F(MultiEdit, StopBeforeTheSaveWritesNothing)
{
    auto page = OpenPage(Connection(), 10);
    const QList<qint64> ids = Ids(*page);
    TMultiEditChoice choice;
    choice.TickField(45, QStringLiteral("stopped"));
    // The callback gets the stage and the count done; false stops the run. Here it stops once
    // three records have been edited, before anything is saved, so the outcome is moStopped and no
    // record holds the text.
    const TMultiEditResult result = RunMultiEdit(*Connection(), *page, ids, choice, nullptr, QStringLiteral("frm"),
        [](TMultiEditStage AStage, int ADone) { return AStage != msEditing || ADone < 3; });
    EXPECT_EQ(result.Outcome, moStopped);
    EXPECT_FALSE(page->UpdatesPending());
    EXPECT_EQ(Connection()
                  ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE CUSTOM1 = 'stopped'"))
                  .toLongLong(),
        0);
}

TEST_F(MultiEdit, StopInTheProgressBoxWritesNothing)
{
    SelectRows({ 0, 1 });
    RunDialog([this](TfrmVeloraCollectionMultiEdit& ADialog) {
        ADialog.SetEditText(45, QStringLiteral("stopped"));
        // The user presses Stop as soon as the progress box shows.
        QTimer::singleShot(0, FWindow.get(), [this] {
            if (auto* stop = FWindow->findChild<QPushButton*>(QStringLiteral("btnStop")))
                stop->click();
        });
    });
    EXPECT_FALSE(FWindow->tabCollectionList->UpdatesPending());
    EXPECT_NE(PageValue(0, "CUSTOM1").toString(), QStringLiteral("stopped"));
    EXPECT_EQ(Connection()
                  ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE CUSTOM1 = 'stopped'"))
                  .toLongLong(),
        0);
    // After the stop the page is back in browse state with nothing cached.
    EXPECT_TRUE(FWindow->tabCollectionList->State() == dsBrowse);
}

TEST_F(MultiEdit, PictureRemovalAndItsRollBackWhenTheSaveFails)
{
    auto page = OpenPage(Connection(), 4);
    const QList<qint64> ids = Ids(*page);
    // The bytes are only stored, never shown, so they need not be an image. Each of the four
    // records gets a main picture, OVERPRINT -1 and two rows in STM_IMAGE.
    const QByteArray picture("not really a jpeg");
    for (const qint64 id : ids) {
        Connection()->Execute(
            QStringLiteral("UPDATE STM_COLLECTION SET IMAGE = ?, OVERPRINT = -1 WHERE ID = ?"), { picture, id });
        for (int pos = 1; pos <= 2; ++pos)
            Connection()->Execute(
                QStringLiteral("INSERT INTO STM_IMAGE (COL_ID, POS, IMAGE) VALUES (?, ?, ?)"), { id, pos, picture });
    }
    // Reopened so the page holds the pictures just written behind its back.
    page->Close();
    page->Open();
    const auto pictureRows = [this](qint64 AId) {
        return Connection()
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_IMAGE WHERE COL_ID = ?"), { AId })
            .toLongLong();
    };
    TMultiEditChoice choice;
    choice.RemoveMainPicture = true;
    choice.RemoveAdditionalPictures = true;

    // The last record's update is refused: the picture deletes go back with it.
    Connection()->ExecuteScript(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by the test'; "
                                               "SET TERM ^ ; CREATE TRIGGER T_REFUSE FOR STM_COLLECTION BEFORE UPDATE "
                                               "AS BEGIN IF (OLD.ID = %1) THEN EXCEPTION E_REFUSED; END^ SET TERM ; ^")
                                    .arg(ids.last()));
    // The trigger refuses the update of the last record, so the save fails after the picture
    // deletes of all records. The result must be moSaveFailed, with every record keeping both
    // STM_IMAGE rows and its main picture, in the file and in the page.
    TMultiEditResult result = RunMultiEdit(*Connection(), *page, ids, choice, nullptr, QStringLiteral("frm"));
    EXPECT_EQ(result.Outcome, moSaveFailed);
    EXPECT_TRUE(result.ErrorText.contains(QStringLiteral("refused by the test"))) << result.ErrorText.toStdString();
    EXPECT_FALSE(page->UpdatesPending());
    for (const qint64 id : ids) {
        EXPECT_EQ(pictureRows(id), 2);
        EXPECT_EQ(Stored(id, QStringLiteral("IMAGE")).toByteArray(), picture);
        ASSERT_TRUE(page->Locate(QStringLiteral("ID"), id));
        EXPECT_FALSE(page->FieldByName(QStringLiteral("IMAGE"))->IsNull());
    }

    // Without the trigger the same choice saves: all pictures go, while OVERPRINT keeps -1.
    Connection()->ExecuteScript(QStringLiteral("DROP TRIGGER T_REFUSE;"));
    result = RunMultiEdit(*Connection(), *page, ids, choice, nullptr, QStringLiteral("frm"));
    ASSERT_EQ(result.Outcome, moSaved) << result.ErrorText.toStdString();
    for (const qint64 id : ids) {
        EXPECT_EQ(pictureRows(id), 0);
        EXPECT_TRUE(Stored(id, QStringLiteral("IMAGE")).isNull());
        EXPECT_EQ(Stored(id, QStringLiteral("OVERPRINT")), -1) << "only pictures go";
    }
}

// The save of the colour completes first; only then is ReopenLookupLists given a lookup module on
// a connection that was never opened, and it must report the failure as text.
TEST_F(MultiEdit, AFailedListReopenAfterACommitLeavesTheSaveDone)
{
    auto page = OpenPage(Connection(), 3);
    const QList<qint64> ids = Ids(*page);
    TMultiEditChoice choice;
    choice.TickField(18, QStringLiteral("Ultramarine"));
    const TMultiEditResult result = RunMultiEdit(*Connection(), *page, ids, choice, nullptr, QStringLiteral("frm"));
    ASSERT_EQ(result.Outcome, moSaved);
    // A lookup module whose connection is gone cannot reopen its lists.
    TFbConnection closed;
    TDMVeloraList lists;
    lists.SetConnection(&closed);
    const QString failure = ReopenLookupLists(lists, choice.TickedColumns());
    EXPECT_FALSE(failure.isEmpty());
    // The failed reopen does not undo or mark again the committed save: the page has no pending
    // changes and the file holds the new colour.
    EXPECT_FALSE(page->UpdatesPending()) << "the committed changes were marked applied";
    for (const qint64 id : ids)
        EXPECT_EQ(Stored(id, QStringLiteral("COLOR")).toString(), QStringLiteral("Ultramarine"));
    // The real module reopens the list, which then offers the new colour.
    EXPECT_TRUE(ReopenLookupLists(*FLists, choice.TickedColumns()).isEmpty());
    EXPECT_TRUE(FLists->tabColor->Active());
    EXPECT_TRUE(FLists->tabColor->Locate(QStringLiteral("COLOR"), QStringLiteral("Ultramarine")));
}

// ---- The view-by list ---------------------------------------------------------------

TEST(MultiEditViewBy, ReloadOnlyWhenTheGroupedFieldWasTicked)
{
    // A reload is needed only when the ticked columns include the column the view-by list groups
    // by: GROUP_NAME for groups, COU_ID for countries, ISSUED_YEAR for years. vbNone needs none.
    const struct
    {
        int ViewBy;
        QStringList Ticked;
        bool Reload;
    } cases[] = {
        { vbGroup, { QStringLiteral("GROUP_NAME") }, true },
        { vbKeywords, { QStringLiteral("GROUP_NAME") }, false },
        { vbGroup, { QStringLiteral("NAME"), QStringLiteral("COLOR") }, false },
        { vbCountry, { QStringLiteral("COU_ID") }, true },
        { vbYearOfIssue, { QStringLiteral("ISSUED_YEAR") }, true },
        { vbNone, { QStringLiteral("COU_ID") }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewByReloadNeeded(c.ViewBy, c.Ticked), c.Reload) << c.ViewBy;
}

TEST_F(MultiEdit, TickingTheGroupedFieldReloadsTheViewByList)
{
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
    // window's handler as a user's choice would.
    FWindow->cbViewBy->setCurrentIndex(vbGroup);
    emit FWindow->cbViewBy->activated(vbGroup);
    TDataSet* list = FWindow->FViewByList->tabFilteredBy;
    ASSERT_TRUE(list->Active());
    // The new group name must not be in the list before the edit, so finding it afterwards proves
    // the reload.
    ASSERT_FALSE(list->Locate(QStringLiteral("ID"), QStringLiteral("Brand New Group")));
    SelectRows({ 0, 1 });
    RunDialog(
        [](TfrmVeloraCollectionMultiEdit& ADialog) { ADialog.SetEditText(44, QStringLiteral("Brand New Group")); });
    // The reload may finish after the run returns, so the test waits up to 30 s.
    EXPECT_TRUE(QTest::qWaitFor(
        [list] { return list->Active() && list->Locate(QStringLiteral("ID"), QStringLiteral("Brand New Group")); },
        30000));
}

// ---- The multi-record edit table --------------------------------------------------

namespace {

class MultiEditTable : public MultiEdit
{
protected:
    // Opens the table editor on the page; AWork edits and answers OK (true) or Cancel.
    void RunTable(const std::function<bool(TfrmVeloraCollectionMultiEditTable&)>& AWork)
    {
        // tmrFormShowTimer is called by hand to do the loading its timer would do. The editor must
        // then show every record of the page, not just the selected ones.
        FWindow->FOnMultiEditTable = [&](TfrmVeloraCollectionMultiEditTable& AEditor) {
            AEditor.tmrFormShowTimer();
            EXPECT_EQ(AEditor.dsCollectionList->rowCount(), FWindow->tabCollectionList->RecordCount())
                << "every record of the page, whatever the selection";
            return AWork(AEditor);
        };
        FWindow->acnEditMultiTableExecute();
    }
    // Types a value into a cell as the grid hands it over.
    static void SetCell(
        TfrmVeloraCollectionMultiEditTable& AEditor, int ARow, const char* AField, const QVariant& AValue)
    {
        // Sets the value through the model as the grid's cell editor would; a missing column or a
        // refused setData fails the test.
        TDataSetModel* model = AEditor.dsCollectionList;
        const int column = model->ColumnOf(QString::fromLatin1(AField));
        ASSERT_GE(column, 0) << AField;
        ASSERT_TRUE(model->setData(model->index(ARow, column), AValue)) << AField;
    }
    void Reload()
    {
        // Reloads the window's page after direct SQL and waits for it to be active again.
        FWindow->FormActivate(true);
        ASSERT_TRUE(QTest::qWaitFor([this] { return FWindow->tabCollectionList->Active(); }, 30000));
    }
};

} // namespace

TEST_F(MultiEditTable, BeforePostRulesOfAnEditedRow)
{
    const QVariant germany = CountryId("Germany");
    struct TCase
    {
        const char* Name;
        const char* Field;
        QVariant Value;
        QList<std::pair<const char*, QVariant>> Expected;
        bool CatalogueStamp;
    };
    // The table editor applies the same before-post rules as the dialog, except that Michel
    // without digits keys NULL here rather than -1. A country id with no country empties both the
    // id and the name.
    const QList<TCase> cases = {
        { "scott alone: key, no stamp", "SCOTT_NUMBER", QStringLiteral("77b"), { { "SCOTT_NUMBER_K", 77 } }, false },
        { "michel keys its digit run, never its text", "MICHEL_NUMBER", QStringLiteral("12a"),
            { { "MICHEL_NUMBER_K", 12 } }, true },
        { "michel without digits has no key", "MICHEL_NUMBER", QStringLiteral("abc"),
            { { "MICHEL_NUMBER_K", QVariant() } }, true },
        { "name: first letter and sort text", "NAME", QStringLiteral("zebra"),
            { { "NAME", QStringLiteral("Zebra") }, { "NAME_SORT", QStringLiteral("Zebra") } }, true },
        { "country writes its name", "COU_ID", germany, { { "COU_NAME", QStringLiteral("Germany") } }, true },
        { "an unknown country empties both", "COU_ID", 999999, { { "COU_ID", QVariant() }, { "COU_NAME", QVariant() } },
            true },
        { "condition is no catalogue data", "CONDITION", QStringLiteral("Good"),
            { { "CONDITION", QStringLiteral("Good") } }, false },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_NIMBO_DATA_EDIT = NULL"));
        Reload();
        const qint64 id = IdOfRow(0);
        RunTable([&](TfrmVeloraCollectionMultiEditTable& AEditor) {
            SetCell(AEditor, 0, c.Field, c.Value);
            // Save and Close accepts the editor only when the save succeeds, so the callback's
            // answer follows the editor's result.
            AEditor.acnSaveCloseExecute();
            return AEditor.result() == QDialog::Accepted;
        });
        EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
        for (const auto& [column, value] : c.Expected)
            EXPECT_EQ(Stored(id, QString::fromLatin1(column)), value) << column;
        EXPECT_EQ(!Stored(id, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT")).isNull(), c.CatalogueStamp);
    }
}

TEST_F(MultiEditTable, ATypedColourIsOfferedAtOnceAndTheListIsReloadedAfterTheSave)
{
    FLists->SetDataSetColor(true);
    const qint64 id = IdOfRow(2);
    // A colour typed into a cell is offered in the colour list at once, before any save, and COLOR
    // is listed among the changed columns.
    RunTable([&](TfrmVeloraCollectionMultiEditTable& AEditor) {
        SetCell(AEditor, 2, "COLOR", QStringLiteral("Chartreuse"));
        EXPECT_TRUE(FLists->tabColor->Locate(QStringLiteral("COLOR"), QStringLiteral("Chartreuse")));
        EXPECT_TRUE(AEditor.ChangedColumns().contains(QStringLiteral("COLOR")));
        AEditor.acnSaveCloseExecute();
        return true;
    });
    EXPECT_EQ(Stored(id, QStringLiteral("COLOR")).toString(), QStringLiteral("Chartreuse"));
    // Reopened from the database: the row is a stored value now, not a pending one.
    EXPECT_TRUE(FLists->tabColor->Locate(QStringLiteral("COLOR"), QStringLiteral("Chartreuse")));
    // After the save the list is read again from the file, so the colour is a stored row with
    // nothing pending.
    EXPECT_FALSE(FLists->tabColor->UpdatesPending());
}

TEST_F(MultiEditTable, TheSaveWritesExactlyTheChangedRowsAndPostsDoNotSaveOnTheirOwn)
{
    // An old date on every record: changedRows counts the records the save stamped with a new one.
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_EDIT = DATE '2001-02-03'"));
    Reload();
    const auto changedRows = [this] {
        return Connection()
            ->SelectValue(QStringLiteral(
                "SELECT COUNT(*) FROM STM_COLLECTION WHERE RECORD_LAST_EDIT IS DISTINCT FROM DATE '2001-02-03'"))
            .toLongLong();
    };
    const qint64 first = IdOfRow(1);
    const qint64 second = IdOfRow(3);
    RunTable([&](TfrmVeloraCollectionMultiEditTable& AEditor) {
        SetCell(AEditor, 1, "CUSTOM1", QStringLiteral("one"));
        SetCell(AEditor, 1, "CUSTOM2", QStringLiteral("two"));
        SetCell(AEditor, 3, "DENOMINATION", QStringLiteral("5 c"));
        // Edited but given back its own value: nothing to write.
        const QVariant name
            = AEditor.dsCollectionList->index(5, AEditor.dsCollectionList->ColumnOf("NAME")).data(Qt::EditRole);
        // NAME is set back to its own value, so row 5 must not count as changed.
        SetCell(AEditor, 5, "NAME", name);
        // Posting rows in the grid writes nothing to the file until Save and Close.
        EXPECT_EQ(changedRows(), 0) << "posted rows wait for Save and Close";
        AEditor.acnSaveCloseExecute();
        return AEditor.result() == QDialog::Accepted;
    });
    // Rows 1 and 3 were written; row 5, given its own name back, was not.
    EXPECT_EQ(changedRows(), 2);
    EXPECT_EQ(Stored(first, QStringLiteral("CUSTOM2")).toString(), QStringLiteral("two"));
    EXPECT_EQ(Stored(second, QStringLiteral("DENOMINATION")).toString(), QStringLiteral("5 c"));
    EXPECT_FALSE(FWindow->tabCollectionList->UpdatesPending());
}

TEST_F(MultiEditTable, AFailedSaveKeepsTheEditsSoTheRowCanBeMendedAndSavedAgain)
{
    const qint64 refused = IdOfRow(2);
    const qint64 other = IdOfRow(0);
    Connection()->ExecuteScript(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by the test'; "
                                               "SET TERM ^ ; CREATE TRIGGER T_REFUSE FOR STM_COLLECTION BEFORE UPDATE "
                                               "AS BEGIN IF (NEW.CUSTOM1 = 'bad') THEN EXCEPTION E_REFUSED; END^ "
                                               "SET TERM ; ^"));
    // The first save fails on row 2 and writes nothing, not even row 0. The editor stays open with
    // the edits pending, so row 2 can be mended and the second save writes both rows.
    RunTable([&](TfrmVeloraCollectionMultiEditTable& AEditor) {
        SetCell(AEditor, 0, "CUSTOM1", QStringLiteral("fine"));
        SetCell(AEditor, 2, "CUSTOM1", QStringLiteral("bad"));
        AEditor.acnSaveCloseExecute();
        EXPECT_NE(AEditor.result(), QDialog::Accepted);
        EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("refused by the test")))
            << TestMessages::LastText().toStdString();
        EXPECT_TRUE(Stored(other, QStringLiteral("CUSTOM1")).toString() != QLatin1String("fine"))
            << "nothing of the failed save stays";
        EXPECT_TRUE(FWindow->tabCollectionList->UpdatesPending()) << "the edits stay for a retry";
        SetCell(AEditor, 2, "CUSTOM1", QStringLiteral("good"));
        AEditor.acnSaveCloseExecute();
        return AEditor.result() == QDialog::Accepted;
    });
    EXPECT_EQ(Stored(other, QStringLiteral("CUSTOM1")).toString(), QStringLiteral("fine"));
    EXPECT_EQ(Stored(refused, QStringLiteral("CUSTOM1")).toString(), QStringLiteral("good"));
}

TEST_F(MultiEditTable, CancelLeavesNoPendingChangeBehind)
{
    const qint64 id = IdOfRow(1);
    const QVariant before = Stored(id, QStringLiteral("CUSTOM1"));
    RunTable([&](TfrmVeloraCollectionMultiEditTable& AEditor) {
        SetCell(AEditor, 1, "CUSTOM1", QStringLiteral("kept?"));
        // Answering No keeps the pending change. The callback then returns false, standing for
        // Cancel and Close, which must still drop the change from the page and the file.
        TestMessages::Queue(QMessageBox::No);
        AEditor.acnCancelChangesExecute();
        EXPECT_TRUE(FWindow->tabCollectionList->UpdatesPending()) << "No changes nothing";
        return false; // Cancel and Close
    });
    EXPECT_FALSE(FWindow->tabCollectionList->UpdatesPending());
    EXPECT_EQ(PageValue(1, "CUSTOM1"), before);
    EXPECT_EQ(Stored(id, QStringLiteral("CUSTOM1")), before);

    RunTable([&](TfrmVeloraCollectionMultiEditTable& AEditor) {
        SetCell(AEditor, 1, "CUSTOM1", QStringLiteral("dropped"));
        AEditor.acnCancelChangesExecute(); // answered Yes
        // With no answer queued, the confirmation drops the pending change at once.
        EXPECT_FALSE(FWindow->tabCollectionList->UpdatesPending());
        return false;
    });
    EXPECT_EQ(PageValue(1, "CUSTOM1"), before);
}

TEST_F(MultiEditTable, TheGridLayoutIsKeptAndDefaultsComeBack)
{
    {
        // The first editor is destroyed at the end of its block. The second editor shows the
        // hidden NAME, the shown CUSTOM1 and the image option, so the layout survives between
        // editors.
        TfrmVeloraCollectionMultiEditTable editor;
        ASSERT_TRUE(editor.tvListDetailsPicture->ColumnVisible(QStringLiteral("NAME")));
        ASSERT_FALSE(editor.tvListDetailsPicture->ColumnVisible(QStringLiteral("CUSTOM1")));
        editor.tvListDetailsPicture->SetColumnVisible(QStringLiteral("NAME"), false);
        editor.tvListDetailsPicture->SetColumnVisible(QStringLiteral("CUSTOM1"), true);
        editor.acnShowImagesExecute();
        EXPECT_TRUE(editor.acnShowImages->isChecked());
    }
    TfrmVeloraCollectionMultiEditTable editor;
    EXPECT_FALSE(editor.tvListDetailsPicture->ColumnVisible(QStringLiteral("NAME")));
    EXPECT_TRUE(editor.tvListDetailsPicture->ColumnVisible(QStringLiteral("CUSTOM1")));
    EXPECT_TRUE(editor.acnShowImages->isChecked());
    // With images shown the data rows are 80 pixels high.
    EXPECT_EQ(editor.tvListDetailsPicture->DataRowHeight(), 80);
    // Restore defaults brings back the default columns and turns the images off.
    editor.acnGridRestoreDefaults->trigger();
    EXPECT_TRUE(editor.tvListDetailsPicture->ColumnVisible(QStringLiteral("NAME")));
    EXPECT_FALSE(editor.tvListDetailsPicture->ColumnVisible(QStringLiteral("CUSTOM1")));
    EXPECT_FALSE(editor.acnShowImages->isChecked());
}

TEST_F(MultiEditTable, TheDetailsFollowTheRowAndAColumnBroughtIntoViewGetsItsList)
{
    const qint64 id = IdOfRow(1);
    // The keywords are inserted out of alphabetical order; the details label lists them sorted and
    // joined by a comma.
    Connection()->Execute(QStringLiteral("INSERT INTO STM_KEYWORDS (NAME) VALUES ('Zz Birds')"));
    Connection()->Execute(QStringLiteral("INSERT INTO STM_KEYWORDS (NAME) VALUES ('Aa Ships')"));
    Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_KEY_LINK WHERE COL_ID = ?"), { id });
    Connection()->Execute(QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) SELECT ?, ID FROM STM_KEYWORDS "
                                         "WHERE NAME IN ('Zz Birds', 'Aa Ships')"),
        { id });
    FLists->tabPostmark->Close();
    RunTable([&](TfrmVeloraCollectionMultiEditTable& AEditor) {
        AEditor.tvListDetailsPicture->setCurrentIndex(AEditor.dsCollectionList->index(1, 0));
        // Moving to a row starts the details timer; calling its slot directly fills the details
        // without waiting.
        EXPECT_TRUE(AEditor.tmrDetails->isActive());
        AEditor.tmrDetailsTimer();
        EXPECT_EQ(AEditor.labNameYear->text(), PageValue(1, "NAME_YEAR").toString());
        AEditor.PCDetails->setCurrentIndex(1);
        EXPECT_EQ(AEditor.labAssignedKeywords->text(), QStringLiteral("Aa Ships, Zz Birds"));

        // The postmark list was closed above and stays closed until its column is brought into
        // view, which opens it.
        EXPECT_FALSE(FLists->tabPostmark->Active());
        AEditor.tvListDetailsPicture->SetColumnVisible(QStringLiteral("POSTMARK"), true);
        EXPECT_TRUE(QTest::qWaitFor([this] { return FLists->tabPostmark->Active(); }, 30000));
        return false;
    });
}

// Both editors, used by key presses, leave no model warning on the console: a list box
// with nothing chosen asks its model about no index at all, which is no fault.
TEST_F(MultiEditTable, BothEditorsLeaveNoModelWarnings)
{
    // Records the Qt warnings given while both editors are used; at the end only those containing
    // "is not valid" count.
    TQtWarningRecorder warnings;
    {
        TfrmVeloraCollectionMultiEdit dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        int boxes = 0;
        // Only editable boxes have a line edit to type into. Each gets a letter, a Down, select
        // all and Delete, which leaves it with nothing chosen.
        for (QComboBox* box : dialog.findChildren<QComboBox*>()) {
            if (!box->isEditable())
                continue;
            ++boxes;
            QTest::keyClicks(box->lineEdit(), QStringLiteral("a"));
            QTest::keyClick(box->lineEdit(), Qt::Key_Down);
            QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        }
        // More than five editable boxes must have been exercised, or the check would prove little.
        EXPECT_GT(boxes, 5);
    }
    RunTable([&](TfrmVeloraCollectionMultiEditTable& AEditor) {
        AEditor.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&AEditor));
        QTableView* grid = AEditor.tvListDetailsPicture;
        grid->setFocus();
        grid->setCurrentIndex(AEditor.dsCollectionList->index(0, 0));
        // Three moves down with the details refreshed after each, so the details pane is filled
        // for several rows.
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(grid, Qt::Key_Down);
            AEditor.tmrDetailsTimer();
        }
        return false;
    });
    const QStringList invalid = warnings.Warnings(QStringLiteral("is not valid"));
    EXPECT_TRUE(invalid.isEmpty()) << invalid.size() << " times: " << invalid.value(0).toStdString();
}

// The table editor at the size it opens with in a main window of its opening size: the
// details pane shows each caption whole, a caption and never a field's raw name.
TEST_F(MultiEditTable, TheDetailsPaneShowsItsCaptionsWhole)
{
    RunTable([&](TfrmVeloraCollectionMultiEditTable& AEditor) {
        // The size the editor opens with. Each caption must fit in the first column with two
        // indentations to spare, more than 40 captions must be shown, and none may be a raw field
        // name.
        AEditor.resize(1150, 720);
        AEditor.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&AEditor));
        QTreeWidget* pane = AEditor.vgDetails;
        QStringList captions;
        for (int category = 0; category < pane->topLevelItemCount(); ++category) {
            for (int row = 0; row < pane->topLevelItem(category)->childCount(); ++row) {
                const QString caption = pane->topLevelItem(category)->child(row)->text(0);
                captions << caption;
                SCOPED_TRACE(caption.toStdString());
                EXPECT_GE(
                    pane->columnWidth(0), 2 * pane->indentation() + pane->fontMetrics().horizontalAdvance(caption));
            }
        }
        EXPECT_GT(captions.size(), 40);
        for (const char* raw : { "DENOMINATION", "PRINT_RUN", "WATERMARKED", "POSTMARK_DATE", "EXPIRY_DATE" })
            EXPECT_FALSE(captions.contains(QString::fromLatin1(raw))) << raw;
        AEditor.hide();
        return false;
    });
}

// A country of 150 letters in the list leaves the Multi Edit dialog at its width with
// every field inside it.
TEST_F(MultiEdit, ALongCountryNameLeavesTheDialogItsWidth)
{
    // "Long" repeated 37 times is 148 letters, plus "Ab" makes 150.
    Connection()->Execute(QStringLiteral("INSERT INTO STM_COUNTRY (NAME, SYS) VALUES (?, 0)"),
        { QStringLiteral("Long").repeated(37) + QStringLiteral("Ab") });
    // The country list is closed and opened again so the dialog is built with the new long name in
    // it.
    DMVeloraList->SetDataSet(TDMVeloraList::llCountry, false);
    DMVeloraList->SetDataSet(TDMVeloraList::llCountry, true);
    SelectRows({ 0, 2 });
    RunDialog(
        [](TfrmVeloraCollectionMultiEdit& ADialog) {
            ADialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&ADialog));
            // The dialog keeps its width of 652 and does not ask for more. The right edge of every
            // visible editor among fields 0 to 59 lies inside the dialog.
            EXPECT_EQ(ADialog.width(), 652);
            EXPECT_LE(ADialog.minimumSizeHint().width(), 652);
            for (int field = 0; field < 60; ++field) {
                QWidget* editor = ADialog.Editor(field);
                if (!editor || !editor->isVisible())
                    continue;
                SCOPED_TRACE(editor->objectName().toStdString());
                EXPECT_LE(editor->mapTo(&ADialog, QPoint(editor->width(), 0)).x(), ADialog.width());
            }
            ADialog.hide();
        },
        false);
}

// ---- A long run --------------------------------------------------------------------

namespace {

// A page of 1,000 records of a generated collection, all selected as the user selects them.
class MultiEditLong : public MultiEdit
{
protected:
    // 1,100 generated records in a 1200 by 800 window. The page holds 1,000 of them, and Ctrl+A in
    // the grid selects all 1,000 as a user would. Messages are reset so only those of the run
    // count.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        TGenerateCollectionOptions options;
        options.Count = 1100;
        GenerateCollection(Connection(), options);
        OpenWindow(QSize(1200, 800));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Page()->Active() && Page()->RecordCount() == 1000; }, 60000));
        TGridTableView* table = FWindow->tvListDetails;
        table->setFocus();
        QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(table->SelectedRowsInOrder().size(), 1000);
        TestMessages::Reset();
    }
    qint64 Marked() const
    {
        return Connection()
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE CUSTOM1 = 'long run'"))
            .toLongLong();
    }
    // Runs "Edit Multi Stamps" on the selection while AWatch looks at the progress box on
    // every turn of the event loop the run lets in.
    void RunWatched(const std::function<void(TfrmVeloraDlgProgress&, QPushButton&)>& AWatch)
    {
        // A zero-interval timer fires on every turn of the event loop the run allows. It hands the
        // progress box and its Stop button to AWatch only while the box is visible.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = FWindow->findChild<TfrmVeloraDlgProgress*>();
            auto* stop = box ? box->findChild<QPushButton*>(QStringLiteral("btnStop")) : nullptr;
            if (box && stop && box->isVisible())
                AWatch(*box, *stop);
        });
        RunDialog([&](TfrmVeloraCollectionMultiEdit& ADialog) {
            ADialog.SetEditText(45, QStringLiteral("long run"));
            // The timer starts inside the dialog's fill, so it is running when the run's progress
            // box comes up.
            watch.start();
        });
    }
};

} // namespace

// Stop, pressed well into the run (rows are being written), rolls back every change and
// says so. The window alone shows the rollback; that the user can reach Stop with the
// main window around it is shown in the whole program (ProgramStop in test_shell).
TEST_F(MultiEditLong, StopRollsBackTheWholeRunAndSaysSo)
{
    bool pressed = false;
    RunWatched([&](TfrmVeloraDlgProgress& ABox, QPushButton& AStop) {
        // Presses Stop once, the first time the bar reaches 60 percent of its maximum; a maximum
        // of 1,000 gives 600.
        if (pressed || ABox.ProgressBar->value() < ABox.ProgressBar->maximum() * 6 / 10)
            return;
        pressed = true;
        // A real mouse click on the button's centre, not a call to its slot.
        QTest::mouseClick(&AStop, Qt::LeftButton, Qt::NoModifier, AStop.rect().center());
    });
    ASSERT_TRUE(pressed);
    EXPECT_EQ(Marked(), 0);
    EXPECT_FALSE(Page()->UpdatesPending());
    EXPECT_EQ(Page()->State(), dsBrowse);
    // Exactly one message, an information that the run was stopped, and no record keeps the text.
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::MultiEditStopped());
}

// While the records are committed Stop cannot act and says so by being off; the run then
// stores every record.
TEST_F(MultiEditLong, DuringTheCommitStopIsOff)
{
    QList<bool> stopEnabledWhileSaving;
    RunWatched([&](TfrmVeloraDlgProgress& ABox, QPushButton& AStop) {
        // Records whether Stop is enabled on each turn while the status reads "Saving Records...".
        // Stop must never be enabled in that stage, and all 1,000 records end up marked.
        if (ABox.labStatus->text() == QLatin1String("Saving Records..."))
            stopEnabledWhileSaving << AStop.isEnabled();
    });
    ASSERT_FALSE(stopEnabledWhileSaving.isEmpty());
    EXPECT_FALSE(stopEnabledWhileSaving.contains(true));
    EXPECT_EQ(Marked(), 1000);
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
}

// ---- Killed mid-run ----------------------------------------------------------------

namespace {

// Names of the environment variables that pass the database path and the stop flag to the child
// run.
const char KillChildDatabase[] = "VELORA_MULTI_EDIT_CHILD_DATABASE";
const char KillChildStop[] = "VELORA_MULTI_EDIT_CHILD_STOP";

} // namespace

// The half that is killed: this binary started again by the test below. It runs a
// multi-record edit over a page of 1,000 records, tells how far it is, and waits for the
// end.
TEST(MultiEditKilledChild, DISABLED_Run)
{
    // The child refuses to run unless the parent set the database variable.
    const QString database = qEnvironmentVariable(KillChildDatabase);
    ASSERT_FALSE(database.isEmpty()) << "started only by MultiEditKilled";
    // Stop is on only when the variable is exactly "1".
    const bool stop = qgetenv(KillChildStop) == "1";
    TFbConnection connection;
    connection.SetParams(TDMVelora::ConnectionParams(database));
    connection.Open();
    auto page = OpenPage(&connection, 1000);
    TMultiEditChoice choice;
    choice.TickField(45, QStringLiteral("killed"));
    // At the 500th written row the child tells the parent it is writing or stopping; when stopping
    // it returns false, which rolls the run back. It also tells the parent when it reaches the
    // commit.
    const TMultiEditResult result = RunMultiEdit(connection, *page, Ids(*page), choice, nullptr, QStringLiteral("frm"),
        [stop](TMultiEditStage AStage, int ADone) {
            if (AStage == msWriting) {
                if (ADone == 500) {
                    SayToParent(stop ? "stopping" : "writing");
                    if (stop)
                        return false;
                }
                // Slow enough for the other side to act while rows are being written.
                QThread::msleep(2);
            } else if (AStage == msCommitting) {
                SayToParent("committing");
            }
            return true;
        });
    // Reports the outcome and then sleeps, so the parent's kill always ends the process.
    SayToParent(result.Outcome == moSaved ? "saved" : "not saved");
    // Nothing is closed: the end is the kill.
    QThread::sleep(60);
}

// A kill -9 while the rows are written, while a Stop rolls them back, or at the commit
// leaves the file with either none or all of the run's changes.
TEST(MultiEditKilled, AKillLeavesAllBeforeOrAllAfter)
{
    struct TCase
    {
        const char* Name;
        bool Stop;
        const char* KillAt;
        bool AllAfterAllowed;
    } cases[] = {
        { "WhileWriting", false, "writing", false },
        { "DuringStop", true, "stopping", false },
        { "AtTheCommit", false, "committing", true },
    };
    // A copy of the sample with 1,000 generated records. Both of the module's connections are
    // closed, so the test holds no connection to the file while a child runs.
    TTestVelora velora;
    const QString database = velora.OpenCopy(TTestDatabase::tdSample, QStringLiteral("Killed.fdb"));
    TGenerateCollectionOptions options;
    options.Count = 1000;
    GenerateCollection(velora.DM().ADConnection1, options);
    velora.DM().ADConnection2->Close();
    velora.DM().ADConnection1->Close();

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            // Starts this binary again running only the disabled child test, with the variables
            // for this case. KillAt must succeed for the check to mean anything, and the child
            // object is gone by the end of the block.
            TKilledChild child(QStringLiteral("MultiEditKilledChild.DISABLED_Run"),
                { { QString::fromLatin1(KillChildDatabase), database },
                    { QString::fromLatin1(KillChildStop), c.Stop ? QStringLiteral("1") : QStringLiteral("0") } });
            ASSERT_TRUE(child.KillAt(c.KillAt));
        }

        // A fresh connection reads the file as the killed child left it.
        TFbConnection check;
        check.SetParams(TDMVelora::ConnectionParams(database));
        check.Open();
        const qint64 marked
            = check.SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE CUSTOM1 = 'killed'"))
                  .toLongLong();
        // A kill at the commit may land just before or just after it, so either 0 or 1,000 marked
        // records is allowed, never a number in between. The other kills must leave 0.
        if (c.AllAfterAllowed)
            EXPECT_TRUE(marked == 0 || marked == 1000) << marked;
        else
            EXPECT_EQ(marked, 0);
        // Back to all-before for the next case.
        check.Execute(QStringLiteral("UPDATE STM_COLLECTION SET CUSTOM1 = NULL WHERE CUSTOM1 = 'killed'"));
        check.Close();
    }
}
