/*
 * Tests the country and keyword list editors on a database from the view-by fixture, with user
 * countries and records added in SetUp. Each test builds an editor over one TDMVeloraList shared
 * for the whole test. It drives the editor through On, which locates an entry, types a name and
 * triggers an action. The tests check the messages shown, the pending updates and hiding filter of
 * the shared table, and after save or cancel the stored names. They also check the country name
 * copied into collection records, and the keyword links.
 */
#include "TestMessages.h"
#include "ViewByListTestFixture.h"
#include "collection/FormVeloraListCountry.h"
#include "collection/FormVeloraListKeywords.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

// The country and keyword editors over the shared lookup lists, on a real database: the
// template's system countries and keywords, the view-by fixture's records, and a few
// countries and keywords of the user's own.

namespace {

class ListLookupEditor : public ViewByListTestFixture
{
protected:
    // Messages are cleared so that LastText and Shown hold only those of this test.
    void SetUp() override
    {
        ViewByListTestFixture::SetUp();
        TestMessages::Reset();
        // Two user countries are added with SYS 0; three collection records are then tied to
        // Ruritania, and Elbonia has none. This is what separates in-use from free entries below.
        Connection()->Execute(QStringLiteral("INSERT INTO STM_COUNTRY (NAME, SYS) VALUES ('Ruritania', 0)"));
        Connection()->Execute(QStringLiteral("INSERT INTO STM_COUNTRY (NAME, SYS) VALUES ('Elbonia', 0)"));
        Ruritania = IdOf(QStringLiteral("STM_COUNTRY"), QStringLiteral("Ruritania"));
        Elbonia = IdOf(QStringLiteral("STM_COUNTRY"), QStringLiteral("Elbonia"));
        for (int i = 0; i < 3; ++i)
            Record(Ruritania, QStringLiteral("Ruritania"), QVariant(), QVariant(), QVariant());
        // The first system country by name gives the tests an entry that they may neither rename
        // nor remove. The assertion requires the template to have at least one.
        SystemCountry
            = Value(QStringLiteral("SELECT FIRST 1 NAME FROM STM_COUNTRY WHERE SYS = 1 ORDER BY NAME")).toString();
        ASSERT_FALSE(SystemCountry.isEmpty());
        // The list data module sits over the fixture's data module and has its data sets opened
        // before any editor is built on it.
        FLists = std::make_unique<TDMVeloraList>(&FVelora.DM());
        FLists->SetDataSetApplicationStart();
    }

    // Every call makes a new editor over the same FLists. The table's pending updates and filter
    // therefore carry over from one editor to the next unless an editor saves or cancels.
    std::unique_ptr<TfrmVeloraListCountry> Countries()
    {
        return std::make_unique<TfrmVeloraListCountry>(&FVelora.DM(), FLists.get());
    }

    // Only user entries are listed, in name order, so comparisons do not depend on the template's
    // system entries.
    QStringList CountryNamesStored() const
    {
        QStringList names;
        for (const auto& row :
            Connection()->Select(QStringLiteral("SELECT NAME FROM STM_COUNTRY WHERE SYS = 0 ORDER BY NAME")).Rows)
            names << row.at(0).toString();
        return names;
    }

    // The country name stored in each collection record of the country, ordered by ID, shows
    // whether a saved rename reached every record.
    QStringList RecordCountryNames(int ACountry) const
    {
        QStringList names;
        for (const auto& row :
            Connection()
                ->Select(
                    QStringLiteral("SELECT COU_NAME FROM STM_COLLECTION WHERE COU_ID = ? ORDER BY ID"), { ACountry })
                .Rows)
            names << row.at(0).toString();
        return names;
    }

    // Types ANameText into the name box of the list's entry AEntry, then runs AAction.
    static void On(TfrmVeloraListLookup& AEditor, const QString& AEntry, const QString& ANameText, QAction* AAction)
    {
        // With an empty entry the list is not moved, which is how an Add is made. A failed ASSERT
        // here returns from On only, and the test goes on.
        if (!AEntry.isEmpty()) {
            ASSERT_TRUE(AEditor.LocateName(AEntry)) << AEntry.toStdString();
        }
        AEditor.dbeName->setText(ANameText);
        AAction->trigger();
    }

    // The one column the list shows.
    static int NameColumn(const QTableView* AList)
    {
        // The first column not hidden is returned; -1 means every column is hidden.
        for (int column = 0; column < AList->model()->columnCount(); ++column)
            if (!AList->isColumnHidden(column))
                return column;
        return -1;
    }

    std::unique_ptr<TDMVeloraList> FLists;
    int Ruritania = 0, Elbonia = 0;
    QString SystemCountry;
};

TEST_F(ListLookupEditor, AddAndRenameRulesWithLetterCaseAndHiddenSystemEntries)
{
    const struct
    {
        const char* Case;
        bool HideSystem;
        const char* Entry; // current entry; empty for Add
        QString Name;
        bool Refused; // "Data Already Exists."
    } Cases[] = {
        { "add a name that differs in case only", false, "", QStringLiteral("RURITANIA"), true },
        { "add a hidden system name", true, "", SystemCountry.toUpper(), true },
        { "rename to another entry's name", false, "Elbonia", QStringLiteral("ruritania"), true },
        { "rename to a hidden system name", true, "Elbonia", SystemCountry.toLower(), true },
        { "add a new name", true, "", QStringLiteral("Freedonia"), false },
    };
    // Each case cancels its editor at the end, so the next one starts with no pending updates on
    // the shared table.
    for (const auto& Case : Cases) {
        TestMessages::Reset();
        auto editor = Countries();
        editor->chkSystemItems->setChecked(Case.HideSystem);
        const bool add = QString::fromUtf8(Case.Entry).isEmpty();
        On(*editor, QString::fromUtf8(Case.Entry), Case.Name, add ? editor->acnAdd : editor->acnRename);
        // A refused name shows DataAlreadyExists and leaves nothing pending. An accepted one shows
        // no message and leaves one pending change.
        EXPECT_EQ(TestMessages::LastText(), Case.Refused ? TesResourceString::DataAlreadyExists() : QString())
            << Case.Case;
        EXPECT_EQ(FLists->tabCountry->UpdatesPending(), !Case.Refused) << Case.Case;
        // The hiding filter is back as it was.
        EXPECT_EQ(FLists->tabCountry->Filtered(), Case.HideSystem) << Case.Case;
        editor->btnCancelClick();
    }

    // Renaming an entry to its own name in other letter case changes nothing; names are
    // stored trimmed, and the box holds no more than the column.
    auto editor = Countries();
    // The name box's length matches the column, 150 characters.
    EXPECT_EQ(editor->dbeName->maxLength(), 150);
    // A rename that only changes letter case of the entry's own name makes no change at all.
    On(*editor, QStringLiteral("Elbonia"), QStringLiteral("ELBONIA"), editor->acnRename);
    EXPECT_FALSE(FLists->tabCountry->UpdatesPending());
    // The padded name is stored trimmed, and a name of spaces only adds nothing: the stored list
    // after saving has just three names.
    On(*editor, QString(), QStringLiteral("  Freedonia  "), editor->acnAdd);
    On(*editor, QString(), QStringLiteral("   "), editor->acnAdd);
    ASSERT_TRUE(editor->btnSaveExitClick());
    EXPECT_EQ(CountryNamesStored(), (QStringList { "Elbonia", "Freedonia", "Ruritania" }));
    // bRename stays false because the only rename here changed nothing.
    EXPECT_FALSE(editor->bRename);
    EXPECT_FALSE(FLists->tabCountry->Filtered());
}

TEST_F(ListLookupEditor, SystemEntriesCanNeitherBeRenamedNorRemoved)
{
    auto editor = Countries();
    // A system entry's rename and remove are both refused with their own message, and neither
    // leaves a pending change.
    On(*editor, SystemCountry, QStringLiteral("Utopia"), editor->acnRename);
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::CannotRenameSystemRecords());
    On(*editor, SystemCountry, QString(), editor->acnRemove);
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::CannotRemoveSystemRecords());
    EXPECT_FALSE(FLists->tabCountry->UpdatesPending());
    // Moving in the list puts the entry's name into the name box.
    ASSERT_TRUE(editor->LocateName(QStringLiteral("Elbonia")));
    EXPECT_EQ(editor->dbeName->text(), QStringLiteral("Elbonia"));
}

TEST_F(ListLookupEditor, ARenameReachesEveryRecordOfTheCountryWithItsFinalName)
{
    auto editor = Countries();
    // Each rename of an existing country adds its ID to slEditRecords, so renaming the same
    // country twice lists the ID twice.
    On(*editor, QStringLiteral("Ruritania"), QStringLiteral("Grand Fenwick"), editor->acnRename);
    On(*editor, QStringLiteral("Grand Fenwick"), QStringLiteral("Land o' Lakes"), editor->acnRename);
    EXPECT_EQ(editor->slEditRecords, (QStringList { QString::number(Ruritania), QString::number(Ruritania) }));
    // A country added in this window can be renamed before it is saved.
    On(*editor, QString(), QStringLiteral("Freedonia"), editor->acnAdd);
    // A country added in this window is not in slEditRecords when renamed, since no record uses it
    // yet; the list stays at 2.
    On(*editor, QStringLiteral("Freedonia"), QStringLiteral("Sylvania"), editor->acnRename);
    EXPECT_EQ(editor->slEditRecords.size(), 2);
    ASSERT_TRUE(editor->btnSaveExitClick());
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_TRUE(editor->bRename);
    EXPECT_EQ(TestMessages::Shown().size(), 0) << TestMessages::LastText().toStdString();
    EXPECT_EQ(CountryNamesStored(), (QStringList { "Elbonia", "Land o' Lakes", "Sylvania" }));
    // The records get the last name, quote included, not the intermediate Grand Fenwick.
    EXPECT_EQ(RecordCountryNames(Ruritania), QStringList(3, QStringLiteral("Land o' Lakes")));
    // Records of other countries keep theirs.
    EXPECT_EQ(RecordCountryNames(Austria), QStringList(2, QStringLiteral("Austria")));
    // The list is read again from the database.
    EXPECT_FALSE(FLists->tabCountry->UpdatesPending());
    // After saving, the table is read again: nothing is pending and the renamed entry can be found
    // by its new name.
    EXPECT_TRUE(FLists->tabCountry->Locate(QStringLiteral("NAME"), QStringLiteral("Sylvania")));
}

TEST_F(ListLookupEditor, ACountryInUseIsRefusedAtOnceAndAFreeOneIsRemoved)
{
    auto editor = Countries();
    // Ruritania has three records, so its removal is refused at once, before any save, and nothing
    // becomes pending.
    On(*editor, QStringLiteral("Ruritania"), QString(), editor->acnRemove);
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::CountryInUse(QStringLiteral("Ruritania")));
    EXPECT_FALSE(FLists->tabCountry->UpdatesPending());
    // Renamed first and then removed: no record needs the new name.
    On(*editor, QStringLiteral("Elbonia"), QStringLiteral("Old Elbonia"), editor->acnRename);
    On(*editor, QStringLiteral("Old Elbonia"), QString(), editor->acnRemove);
    ASSERT_TRUE(editor->btnSaveExitClick());
    EXPECT_EQ(CountryNamesStored(), (QStringList { "Ruritania" }));
    EXPECT_EQ(RecordCountryNames(Ruritania), QStringList(3, QStringLiteral("Ruritania")));
}

TEST_F(ListLookupEditor, CancelAndAFailedSaveLeaveTablesAndRecordsUnchanged)
{
    {
        auto editor = Countries();
        // Cancel must undo the add, the rename and the remove, and also turn off the hiding filter
        // set here.
        editor->chkSystemItems->setChecked(true);
        On(*editor, QString(), QStringLiteral("Freedonia"), editor->acnAdd);
        On(*editor, QStringLiteral("Ruritania"), QStringLiteral("Grand Fenwick"), editor->acnRename);
        On(*editor, QStringLiteral("Elbonia"), QString(), editor->acnRemove);
        editor->btnCancelClick();
        EXPECT_EQ(editor->result(), QDialog::Rejected);
    }
    EXPECT_EQ(CountryNamesStored(), (QStringList { "Elbonia", "Ruritania" }));
    EXPECT_EQ(RecordCountryNames(Ruritania), QStringList(3, QStringLiteral("Ruritania")));
    EXPECT_FALSE(FLists->tabCountry->UpdatesPending());
    EXPECT_FALSE(FLists->tabCountry->Filtered());

    // Someone else removes the country that is renamed here: its update finds no row.
    auto editor = Countries();
    On(*editor, QString(), QStringLiteral("Freedonia"), editor->acnAdd);
    On(*editor, QStringLiteral("Elbonia"), QStringLiteral("Grand Fenwick"), editor->acnRename);
    // The row being renamed is deleted outside the editor between the edit and the save, so the
    // rename's update finds no row.
    Connection()->Execute(QStringLiteral("DELETE FROM STM_COUNTRY WHERE ID = ?"), { Elbonia });
    TestMessages::Reset();
    // The failed save shows one error and rejects the dialog. It keeps none of the batch:
    // Freedonia's add is gone as well, and nothing stays pending.
    EXPECT_FALSE(editor->btnSaveExitClick());
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_FALSE(editor->bRename);
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
    EXPECT_EQ(CountryNamesStored(), (QStringList { "Ruritania" }));
    EXPECT_FALSE(FLists->tabCountry->UpdatesPending());
}

TEST_F(ListLookupEditor, RemovingAKeywordInUseAlsoRemovesItsLinks)
{
    Connection()->Execute(QStringLiteral("INSERT INTO STM_KEYWORDS (NAME, SYS) VALUES ('Mine', 0)"));
    const int mine = IdOf(QStringLiteral("STM_KEYWORDS"), QStringLiteral("Mine"));
    // Mine is linked to two records. The links of other keywords are counted first, so the check
    // can show that the removal touches only Mine's links.
    Link(QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("KEY_ID"), { { R1, mine }, { R3, mine } });
    const auto links = [this](const QString& AWhere) {
        return Value(QStringLiteral("SELECT COUNT(*) FROM STM_COL_KEY_LINK WHERE ") + AWhere).toInt();
    };
    const int others = links(QStringLiteral("KEY_ID <> %1").arg(mine));
    FLists->SetDataSetKeywords(true);

    TfrmVeloraListKeywords editor(&FVelora.DM(), FLists.get());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Keywords"));
    // Unlike a country in use, a keyword in use is removed without a message, and saving also
    // deletes its links.
    On(editor, QStringLiteral("Mine"), QString(), editor.acnRemove);
    EXPECT_EQ(TestMessages::Shown().size(), 0);
    ASSERT_TRUE(editor.btnSaveExitClick());
    EXPECT_FALSE(Value(QStringLiteral("SELECT ID FROM STM_KEYWORDS WHERE NAME = 'Mine'")).isValid());
    EXPECT_EQ(links(QStringLiteral("KEY_ID = %1").arg(mine)), 0);
    EXPECT_EQ(links(QStringLiteral("KEY_ID <> %1").arg(mine)), others);
}

// The list shows its names in the order the engine sorts them everywhere else (view-by
// list, Statistics, the multi-record edit): "Åland Islands" next to "Afghanistan", new
// names in their place.
TEST_F(ListLookupEditor, NamesAreInTheEnginesOrder)
{
    // élan is inserted directly and the country data set is reloaded, so the editor's list
    // includes it.
    Connection()->Execute(QStringLiteral("INSERT INTO STM_COUNTRY (NAME, SYS) VALUES ('élan', 0)"));
    FLists->SetDataSetCountry(true);
    auto editor = Countries();
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    On(*editor, QString(), QStringLiteral("Zuid"), editor->acnAdd);
    On(*editor, QString(), QStringLiteral("Ébène"), editor->acnAdd);
    // Zuid and Ébène were only added in the editor. They are inserted directly as well, so the
    // engine's ordered query has the same names to compare with.
    Connection()->Execute(QStringLiteral("INSERT INTO STM_COUNTRY (NAME, SYS) VALUES ('Zuid', 0)"));
    Connection()->Execute(QStringLiteral("INSERT INTO STM_COUNTRY (NAME, SYS) VALUES ('Ébène', 0)"));
    QStringList engine;
    for (const auto& row : Connection()->Select(QStringLiteral("SELECT NAME FROM STM_COUNTRY ORDER BY NAME")).Rows)
        engine << row.at(0).toString();
    // The assertion requires Åland Islands to be present and not first, so the entry before it can
    // be read. That entry being Afghanistan shows the engine's collation at work.
    ASSERT_GT(engine.indexOf(QStringLiteral("Åland Islands")), 0);
    EXPECT_EQ(engine.at(engine.indexOf(QStringLiteral("Åland Islands")) - 1), QStringLiteral("Afghanistan"));

    QStringList shown;
    const QAbstractItemModel* list = editor->dbgList->model();
    const int name = NameColumn(editor->dbgList);
    for (int row = 0; row < list->rowCount(); ++row)
        shown << list->index(row, name).data().toString();
    EXPECT_EQ(shown, engine);
    editor->btnCancelClick();
}

// With the system entries hidden, a click on the one row left shows its name.
TEST_F(ListLookupEditor, AClickOnTheOnlyRowLeftShowsItsName)
{
    Connection()->Execute(QStringLiteral("INSERT INTO STM_KEYWORDS (NAME, SYS) VALUES ('Mine', 0)"));
    FLists->SetDataSetKeywords(true);
    TfrmVeloraListKeywords editor(&FVelora.DM(), FLists.get());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    ASSERT_NE(editor.dbeName->text(), QStringLiteral("Mine"));
    QCheckBox* hide = editor.chkSystemItems;
    // The click lands half the box's height from its left and top, inside the check box's square.
    QTest::mouseClick(hide, Qt::LeftButton, {}, QPoint(hide->height() / 2, hide->height() / 2));
    ASSERT_TRUE(hide->isChecked());
    QTableView* list = editor.dbgList;
    // With the system entries hidden, the only row left is Mine, the one user keyword.
    ASSERT_EQ(list->model()->rowCount(), 1);
    const QModelIndex only = list->model()->index(0, NameColumn(list));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(only).center());
    EXPECT_EQ(editor.dbeName->text(), QStringLiteral("Mine"));
    EXPECT_EQ(list->currentIndex().row(), 0);
    // Shown again, the system entries take their places and the row stays chosen.
    QTest::mouseClick(hide, Qt::LeftButton, {}, QPoint(hide->height() / 2, hide->height() / 2));
    ASSERT_GT(list->model()->rowCount(), 1);
    EXPECT_EQ(editor.dbeName->text(), list->currentIndex().data().toString());
    editor.btnCancelClick();
}

} // namespace
