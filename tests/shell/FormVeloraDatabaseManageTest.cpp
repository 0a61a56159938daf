/*
 * Exercises the database management window on two real collection files, both entered in a
 * Database.ini under the home folder: mine.fdb, opened from the sample, and other.fdb, copied
 * empty. Each test clicks a button of the window and checks several results: the open file through
 * the data module, the combo list, the ini sections, the files on disk, the messages TestMessages
 * recorded, and the four flags the window sets. Message boxes are answered from TestMessages'
 * queue. Tests that queue No and then click again expect the following click to go ahead.
 */
#include "shell/FormVeloraDatabaseManage.h"

#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>
#include <memory>

// The management window on real collection files and a real Database.ini in the test's
// home folder; message boxes are answered by TestMessages.

namespace {

// Reads a whole file. The open result is not checked, so an unreadable path gives an empty array.
QByteArray Content(const QString& APath)
{
    QFile file(APath);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

class FormVeloraDatabaseManage : public ::testing::Test
{
protected:
    // The list is written before the form is made because the form fills its combo from it when
    // constructed, with the open database first. Messages from this setup are reset so that tests
    // count only their own.
    void SetUp() override
    {
        FVelora.Settings().IniDatabaseUserSettings = QDir::homePath() + QStringLiteral("/Database.ini");
        FVelora.Settings().BackupFolder = QDir::homePath() + QStringLiteral("/Velora Backup/");
        FVelora.Settings().DatabaseFolder = TTestDatabase::DefaultFolder() + QLatin1Char('/');
        FOpen = FVelora.OpenCopy(TTestDatabase::tdSample, QStringLiteral("mine.fdb"));
        FOther = TTestDatabase::Copy(TTestDatabase::tdEmpty, QStringLiteral("other.fdb"));
        AddDatabaseToList(FOpen, true);
        AddDatabaseToList(FOther, false);
        FForm.reset(new TfrmVeloraDatabaseManage);
        TestMessages::Reset();
    }

    TDMVelora& DM() const { return FVelora.DM(); }
    // Reads DatabaseName from one ini section. The value is empty when the section or key is
    // absent, as the removed second entry shows.
    QString Ini(const QString& ASection) const
    {
        return TIniFile(FVelora.Settings().IniDatabaseUserSettings)
            .ReadString(ASection, QStringLiteral("DatabaseName"), QString());
    }
    QStringList Entries() const
    {
        QStringList entries;
        for (int i = 0; i < FForm->cbDatabaseList->count(); ++i)
            entries << FForm->cbDatabaseList->itemText(i);
        return entries;
    }
    // Selects the combo entry built for the path. The ASSERT ends only this helper, not the
    // calling test, so a missing entry is reported as a failure while the test goes on.
    void Select(const QString& APath) const
    {
        FForm->cbDatabaseList->setCurrentIndex(FForm->cbDatabaseList->findText(DatabaseListEntry(APath)));
        ASSERT_GE(FForm->cbDatabaseList->currentIndex(), 0);
    }
    // Which of the flags are set, as "change restore backup list".
    QString Flags() const
    {
        QStringList flags;
        if (FForm->bDatabaseChange)
            flags << QStringLiteral("change");
        if (FForm->bDatabaseRestore)
            flags << QStringLiteral("restore");
        if (FForm->bDatabaseBackup)
            flags << QStringLiteral("backup");
        if (FForm->bDatabaseListChange)
            flags << QStringLiteral("list");
        return flags.join(QLatin1Char(' '));
    }
    // The data module knows the open database only as a folder plus a file name. They are joined
    // here so they can be compared with full paths.
    QString OpenFile() const { return DM().FDatabasePath + DM().FDatabaseName; }

    TTestVelora FVelora;
    QString FOpen;
    QString FOther;
    std::unique_ptr<TfrmVeloraDatabaseManage> FForm;
};

TEST_F(FormVeloraDatabaseManage, StartsOnGeneralWithTheListAndTheBackupFolder)
{
    EXPECT_EQ(FForm->windowTitle(), QStringLiteral("Manage Database"));
    EXPECT_EQ(FForm->pcMain->currentWidget(), FForm->tsGeneral);
    EXPECT_FALSE(FForm->pcMain->isTabVisible(FForm->pcMain->indexOf(FForm->tsProgress)));
    EXPECT_EQ(Entries(), QStringList({ DatabaseListEntry(FOpen), DatabaseListEntry(FOther) }));
    EXPECT_EQ(FForm->cbDatabaseList->currentIndex(), 0);
    EXPECT_EQ(FForm->cbDatabaseList->toolTip(), DatabaseListEntry(FOpen));
    // The tooltip follows the current entry, which is checked before and after selecting the other
    // file.
    Select(FOther);
    EXPECT_EQ(FForm->cbDatabaseList->toolTip(), DatabaseListEntry(FOther));
    EXPECT_EQ(FForm->dbeTargedDirectory->text(), FVelora.Settings().BackupFolder);
    EXPECT_EQ(Flags(), QString());
}

TEST_F(FormVeloraDatabaseManage, ChangeOpensTheSelectedDatabaseAndPutsItFirst)
{
    // Changing makes the selected file the open one, writes it as DatabaseMain, and moves its
    // entry to the top, selected.
    Select(FOther);
    FForm->btnChange->click();
    EXPECT_EQ(OpenFile(), FOther);
    EXPECT_TRUE(DM().ADConnection2->Connected());
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::DatabaseOpened());
    EXPECT_EQ(Flags(), QStringLiteral("change"));
    EXPECT_EQ(Ini(QStringLiteral("DatabaseMain")), FOther);
    EXPECT_EQ(Entries(), QStringList({ DatabaseListEntry(FOther), DatabaseListEntry(FOpen) }));
    EXPECT_EQ(FForm->cbDatabaseList->currentIndex(), 0);
}

TEST_F(FormVeloraDatabaseManage, RemoveTakesAnEntryOffButNeverTheOpenDatabase)
{
    // The open database stands first and cannot go.
    FForm->btnRemove->click();
    // The refusal is the only result: no flag is set and both entries are kept.
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::CannotRemoveOpenedDatabase());
    EXPECT_EQ(Flags(), QString());
    EXPECT_EQ(Entries().size(), 2);

    TestMessages::Reset();
    Select(FOther);
    FForm->btnRemove->click();
    // Removing other.fdb sets only the list flag. Database1 keeps the open file, Database2 is
    // emptied, and the file itself stays on disk.
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::DatabaseRemoved());
    EXPECT_EQ(Flags(), QStringLiteral("list"));
    EXPECT_EQ(Entries(), QStringList({ DatabaseListEntry(FOpen) }));
    EXPECT_EQ(Ini(QStringLiteral("Database1")), FOpen);
    EXPECT_EQ(Ini(QStringLiteral("Database2")), QString());
    EXPECT_TRUE(QFileInfo::exists(FOther)); // only the entry goes
    EXPECT_EQ(OpenFile(), FOpen);
}

TEST_F(FormVeloraDatabaseManage, OpenTakesTheTypedFile)
{
    const QString third = TTestDatabase::Copy(TTestDatabase::tdEmpty, QStringLiteral("third.fdb"));

    // Nothing typed, and a file that is not there: nothing changes.
    FForm->dbeOpenDatabase->setText(QStringLiteral("   "));
    // A blank box shows no message at all. A missing file leaves the flags and the open database
    // as they were.
    FForm->btnOpen->click();
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    FForm->dbeOpenDatabase->setText(QDir::homePath() + QStringLiteral("/missing.fdb"));
    FForm->btnOpen->click();
    EXPECT_EQ(Flags(), QString());
    EXPECT_EQ(OpenFile(), FOpen);

    TestMessages::Reset();
    // Padding is trimmed before opening. The third file joins the list at the top, giving three
    // entries.
    FForm->dbeOpenDatabase->setText(QStringLiteral("  ") + third + QStringLiteral(" "));
    FForm->btnOpen->click();
    EXPECT_EQ(OpenFile(), third);
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::DatabaseOpened());
    EXPECT_EQ(Flags(), QStringLiteral("change"));
    EXPECT_EQ(Entries().first(), DatabaseListEntry(third));
    EXPECT_EQ(Entries().size(), 3);
}

TEST_F(FormVeloraDatabaseManage, CreateMakesAListedFileAndOpensItWhenAsked)
{
    struct TCase
    {
        const char* Name;
        int Answer;
        bool Opened;
        const char* Flags;
    };
    const TCase cases[] = {
        { "kept", mrNo, false, "list" },
        { "opened", mrYes, true, "change list" },
    };
    // Each case gets a new form and an empty message record, so flags from the previous case do
    // not carry over. The typed name has no extension, and the file appears with .fdb added.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FForm.reset(new TfrmVeloraDatabaseManage);
        TestMessages::Reset();
        const QString typed = QDir::homePath() + QStringLiteral("/New/") + QString::fromUtf8(c.Name);
        QDir().mkpath(QDir::homePath() + QStringLiteral("/New"));
        const QString created = typed + QStringLiteral(".fdb");
        const QString openBefore = OpenFile();

        FForm->dbeNewDatabase->setText(typed);
        // The queued answer goes to the question of whether to open the new database. No keeps the
        // previous one open and sets only the list flag; Yes adds the change flag.
        TestMessages::Queue(c.Answer);
        FForm->btnCreate->click();

        EXPECT_TRUE(QFileInfo(created).isFile());
        EXPECT_TRUE(Entries().contains(DatabaseListEntry(created)));
        EXPECT_EQ(OpenFile(), c.Opened ? created : openBefore);
        EXPECT_EQ(Flags(), QString::fromUtf8(c.Flags));
        bool asked = false;
        // Every shown message is scanned for the open question, so other messages shown during
        // creation do not affect the check.
        for (const TestMessages::TShown& shown : TestMessages::Shown()) {
            if (shown.Text != TesResourceString::DatabaseCreatedOpenQuestion())
                continue;
            asked = true;
            // A plain question box, without the question icon.
            EXPECT_EQ(shown.Type, TMsgDlgType::mtCustom);
            EXPECT_EQ(shown.Buttons, mbYes | mbNo);
        }
        EXPECT_TRUE(asked);
    }
}

TEST_F(FormVeloraDatabaseManage, CreateNeverReplacesTheOpenDatabase)
{
    // Typing the open file's own path must be refused. No flag is set, the connection stays up,
    // and COM_DATABASE still holds its one row.
    const QByteArray before = Content(FOpen);
    FForm->dbeNewDatabase->setText(FOpen);
    FForm->btnCreate->click();
    EXPECT_EQ(Flags(), QString());
    EXPECT_EQ(OpenFile(), FOpen);
    EXPECT_TRUE(DM().ADConnection1->Connected());
    EXPECT_EQ(DM().ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM COM_DATABASE")).toInt(), 1);
    EXPECT_FALSE(TestMessages::Shown().isEmpty()); // the refusal is told
}

TEST_F(FormVeloraDatabaseManage, BackupWritesTheFileNamedAfterTheDatabase)
{
    const QString folder = QDir::homePath() + QStringLiteral("/Backups");
    QDir().mkpath(folder);
    FForm->pcMain->setCurrentWidget(FForm->tsBackupRestore);
    FForm->dbeTargedDirectory->setText(folder);
    // The folder is typed without a trailing slash, and the form appends one. The backup is named
    // after the open database: mine.fbk.
    FForm->btnBackup->click();

    EXPECT_EQ(FForm->dbeTargedDirectory->text(), folder + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/mine.fbk")).isFile());
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::BackupCreated());
    EXPECT_EQ(Flags(), QStringLiteral("backup"));
    EXPECT_FALSE(FForm->dbeMemo->toPlainText().isEmpty());
    // After the work, the form stays on the backup tab, hides progress again and enables Close.
    EXPECT_EQ(FForm->pcMain->currentWidget(), FForm->tsBackupRestore);
    EXPECT_FALSE(FForm->pcMain->isTabVisible(FForm->pcMain->indexOf(FForm->tsProgress)));
    EXPECT_TRUE(FForm->btnClose->isEnabled());
    // The last-backup field of the database info table becomes today's date.
    EXPECT_EQ(DM().tabDatabaseInfo->FieldByName(QStringLiteral("DATABASE_LAST_BACKUP"))->AsVariant().toDate(),
        QDate::currentDate());
}

TEST_F(FormVeloraDatabaseManage, BackupIntoAMissingFolderOnlyWhenAgreed)
{
    const QString folder = QDir::homePath() + QStringLiteral("/Later");
    FForm->dbeTargedDirectory->setText(folder);
    // No answers the question about creating the missing folder, so no folder is made and no flag
    // is set.
    TestMessages::Queue(mrNo);
    FForm->btnBackup->click();
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::DirectoryNotExistCreate());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(Flags(), QString());

    FForm->btnBackup->click(); // Yes this time
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/mine.fbk")).isFile());
    EXPECT_EQ(Flags(), QStringLiteral("backup"));
}

TEST_F(FormVeloraDatabaseManage, RestoreBringsBackTheBackup)
{
    const QString folder = QDir::homePath() + QStringLiteral("/Backups/");
    QDir().mkpath(folder);
    FForm->dbeTargedDirectory->setText(folder);
    FForm->btnBackup->click();
    ASSERT_EQ(Flags(), QStringLiteral("backup"));
    const QString names = QStringLiteral("SELECT COUNT(DISTINCT NAME) FROM STM_COLLECTION");
    // More than one distinct name is needed so that setting them all to one value makes a change
    // the restore can visibly undo.
    const int distinct = DM().ADConnection1->SelectValue(names).toInt();
    ASSERT_GT(distinct, 1);
    DM().ADConnection1->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'Changed after the backup'"));

    // An empty box does nothing, whatever the folder box holds.
    TestMessages::Reset();
    FForm->dbeSourceFile->setText(QStringLiteral("  "));
    FForm->btnRestore->click();
    EXPECT_TRUE(TestMessages::Shown().isEmpty());

    // The first message is the restore question and the last is the success report. The flags read
    // 'restore backup' because the backup flag from the earlier click stays set.
    FForm->dbeSourceFile->setText(folder + QStringLiteral("mine.fbk"));
    FForm->btnRestore->click();
    ASSERT_GE(TestMessages::Shown().size(), 2);
    EXPECT_EQ(TestMessages::Shown().first().Text, TesResourceString::RestoreQuestion());
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::DatabaseRestored());
    EXPECT_EQ(Flags(), QStringLiteral("restore backup"));
    EXPECT_TRUE(FForm->bReconnected);
    // The restore keeps the same file open and brings the second connection back.
    EXPECT_EQ(OpenFile(), FOpen);
    EXPECT_TRUE(DM().ADConnection2->Connected());
    EXPECT_EQ(DM().ADConnection1->SelectValue(names).toInt(), distinct);
}

TEST_F(FormVeloraDatabaseManage, RestoreOfABadFileKeepsTheDatabaseOpen)
{
    const QString bad = QDir::homePath() + QStringLiteral("/bad.fbk");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no backup at all");
    file.close();
    const QString missing = QDir::homePath() + QStringLiteral("/missing.fbk");

    // A missing path gets its own message.
    FForm->dbeSourceFile->setText(missing);
    FForm->btnRestore->click();
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::SpecifiedFileNotExist());

    TestMessages::Reset();
    // A file that exists but is not a backup makes the restore fail with an error box. The flags
    // stay clear, no reconnect is reported, both connections stay up, and the form stays usable on
    // its tab.
    FForm->dbeSourceFile->setText(bad);
    FForm->btnRestore->click();
    ASSERT_FALSE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(TestMessages::Shown().last().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(TestMessages::LastText().startsWith(TesResourceString::RestoreFailed(QString())));
    EXPECT_EQ(Flags(), QString());
    EXPECT_FALSE(FForm->bReconnected);
    EXPECT_EQ(OpenFile(), FOpen);
    EXPECT_TRUE(DM().ADConnection1->Connected());
    EXPECT_TRUE(DM().ADConnection2->Connected());
    EXPECT_EQ(FForm->pcMain->currentWidget(), FForm->tsBackupRestore);
    EXPECT_TRUE(FForm->btnClose->isEnabled());
}

} // namespace
