#include "data/VeloraBackupRestore.h"

#include "HeldDatabase.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesTypes.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

// Backup and restore of the open collection through the engine's services, on real files
// in the test's home folder.

namespace {

QByteArray Content(const QString& APath)
{
    QFile file(APath);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void Write(const QString& APath, const QByteArray& AContent)
{
    QDir().mkpath(QFileInfo(APath).path());
    QFile file(APath);
    file.open(QIODevice::WriteOnly);
    file.write(AContent);
}

class VeloraBackupRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FDatabase = FVelora.OpenCopy(TTestDatabase::tdSample, QStringLiteral("mine.fdb"));
        FBackupFolder = QDir::homePath() + QStringLiteral("/Backups/");
        QDir().mkpath(FBackupFolder);
        FBackup = FBackupFolder + QStringLiteral("mine.fbk");
    }

    TDMVelora& DM() const { return FVelora.DM(); }
    // The records as far as a change after the backup would show.
    QString Records() const
    {
        return DM()
            .ADConnection1
            ->SelectValue(QStringLiteral("SELECT COUNT(*) || '/' || COALESCE(SUM(CHAR_LENGTH(NAME)), 0) || '/' "
                                         "|| COUNT(DISTINCT NAME) FROM STM_COLLECTION"))
            .toString();
    }
    void ChangeRecords() const
    {
        DM().ADConnection1->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'Changed after the backup'"));
    }
    QVariant LastBackup() const
    {
        return DM().ADConnection2->SelectValue(QStringLiteral("SELECT DATABASE_LAST_BACKUP FROM COM_DATABASE"));
    }
    // Both connections on the database file, its information row open.
    void ExpectOpen() const
    {
        EXPECT_TRUE(DM().ADConnection1->Connected());
        EXPECT_TRUE(DM().ADConnection2->Connected());
        EXPECT_EQ(DM().ADConnection1->Params().Database, FDatabase);
        EXPECT_EQ(DM().ADConnection2->Params().Database, FDatabase);
        EXPECT_EQ(DM().DatabaseFile(), FDatabase);
        EXPECT_TRUE(DM().tabDatabaseInfo->Active());
    }
    // Files a failed run must not leave behind.
    static QStringList Leftovers(const QString& AFolder)
    {
        return QDir(AFolder).entryList(
            { QStringLiteral("*.part"), QStringLiteral("*.restore"), QStringLiteral("*.old") }, QDir::Files);
    }

    TTestVelora FVelora;
    QString FDatabase;
    QString FBackupFolder;
    QString FBackup;
};

TEST_F(VeloraBackupRestore, BackupFileIsNamedAfterTheDatabaseFile)
{
    struct TCase
    {
        const char* Folder;
        const char* Database;
        const char* Expected;
    };
    const TCase cases[] = {
        { "/media/Backups", "/home/a/Stamps/mine.fdb", "/media/Backups/mine.fbk" },
        { "/media/Backups/", "/home/a/Stamps/mine.fdb", "/media/Backups/mine.fbk" },
        { "/media/Backups", "/home/a/Stamps/my.old.stamps.fdb", "/media/Backups/my.old.stamps.fbk" },
        { "/media/Backups", "/home/a/Stamps/NoExtension", "/media/Backups/NoExtension.fbk" },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(
            BackupFileName(QString::fromUtf8(c.Folder), QString::fromUtf8(c.Database)), QString::fromUtf8(c.Expected))
            << c.Folder << " " << c.Database;
}

// Back up, change the collection, restore: the records are as at the backup, every
// connection and every lookup list that was open is back on the restored file.
TEST_F(VeloraBackupRestore, RoundTripRestoresTheRecordsOfTheBackup)
{
    TDMVeloraList lists(&DM());
    lists.SetDataSetApplicationStart();
    lists.SetDataSetAlbum(true);
    ASSERT_TRUE(lists.tabCountry->Active());
    const QString records = Records();
    ASSERT_FALSE(records.startsWith(QStringLiteral("0/")));
    ASSERT_TRUE(LastBackup().isNull());

    QStringList backupLines;
    const Qt::HANDLE uiThread = QThread::currentThreadId();
    bool linesOnUiThread = true;
    // The window stays alive: its timers keep firing while the service works.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    BackupDatabase(DM(), FBackup, [&](const QString& ALine) {
        backupLines << ALine;
        linesOnUiThread = linesOnUiThread && QThread::currentThreadId() == uiThread;
    });
    timer.stop();
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(QFileInfo(FBackup).isFile());
    EXPECT_FALSE(backupLines.isEmpty());
    EXPECT_TRUE(linesOnUiThread);
    EXPECT_EQ(LastBackup().toDate(), QDate::currentDate());
    ExpectOpen(); // a backup runs while the database stays open

    ChangeRecords();
    DM().ADConnection1->Execute(QStringLiteral("UPDATE COM_DATABASE SET DATABASE_LAST_BACKUP = NULL"));
    ASSERT_NE(Records(), records);

    QStringList restoreLines;
    RestoreDatabase(DM(), &lists, FBackup, [&](const QString& ALine) { restoreLines << ALine; });
    EXPECT_FALSE(restoreLines.isEmpty());
    ExpectOpen();
    EXPECT_EQ(Records(), records);
    EXPECT_EQ(lists.Connection(), DM().ADConnection1);
    EXPECT_TRUE(lists.tabCountry->Active());
    EXPECT_TRUE(lists.tabStatusSys->Active());
    EXPECT_TRUE(lists.tabAlbum->Active());
    EXPECT_FALSE(lists.tabSeries->Active()); // closed before, closed after
    EXPECT_TRUE(Leftovers(QDir::homePath() + QStringLiteral("/Velora Database")).isEmpty());
}

// A later backup replaces the earlier one of the same name, and never leaves a
// half-written file beside it.
TEST_F(VeloraBackupRestore, LaterBackupReplacesTheEarlierOne)
{
    Write(FBackup, QByteArray("an earlier backup"));
    BackupDatabase(DM(), FBackup);
    EXPECT_NE(Content(FBackup), QByteArray("an earlier backup"));
    EXPECT_GT(QFileInfo(FBackup).size(), 1000);
    EXPECT_TRUE(Leftovers(FBackupFolder).isEmpty());
}

// A bad file is never restored over the collection: the database keeps its records
// and stays open on both connections, and the user gets a clear message.
TEST_F(VeloraBackupRestore, BadBackupLeavesTheOpenDatabaseIntact)
{
    BackupDatabase(DM(), FBackup);
    const QByteArray good = Content(FBackup);
    ASSERT_GT(good.size(), 4096);

    // A Firebird backup of a database that is no collection.
    const QString otherDatabase = QDir::homePath() + QStringLiteral("/other.fdb");
    TFbConnection::CreateDatabase(TDMVelora::ConnectionParams(otherDatabase));
    FbBackup(TDMVelora::ConnectionParams(otherDatabase), FBackupFolder + QStringLiteral("other.fbk"));

    struct TCase
    {
        const char* Name;
        QByteArray Content;
    };
    // One of a database with the tables a collection is first read from, but not their columns.
    const QString lookalike = TTestDatabase::CreateLookalike(QDir::homePath() + QStringLiteral("/lookalike.fdb"));
    FbBackup(TDMVelora::ConnectionParams(lookalike), FBackupFolder + QStringLiteral("lookalike.fbk"));

    const TCase cases[] = {
        { "truncated.fbk", good.left(good.size() / 2) },
        { "text.fbk", QByteArray("This is a letter, not a backup.\n") },
        { "empty.fbk", QByteArray() },
        { "other.fbk", Content(FBackupFolder + QStringLiteral("other.fbk")) },
        { "lookalike.fbk", Content(FBackupFolder + QStringLiteral("lookalike.fbk")) },
    };
    ChangeRecords(); // so that a restore of the good backup would show
    const QString records = Records();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = FBackupFolder + QString::fromUtf8(c.Name);
        Write(file, c.Content);
        try {
            RestoreDatabase(DM(), nullptr, file);
            ADD_FAILURE() << "restored a bad backup";
        } catch (const EError& e) {
            EXPECT_TRUE(e.Message().startsWith(TesResourceString::RestoreFailed(QString())))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("The database is unchanged.")))
                << e.Message().toStdString();
        }
        // Refused before the database was closed: no reopen was tried, none failed.
        EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
        ExpectOpen();
        EXPECT_EQ(Records(), records);
        EXPECT_TRUE(Leftovers(QDir::homePath() + QStringLiteral("/Velora Database")).isEmpty());
    }
    EXPECT_EQ(Content(FBackupFolder + QStringLiteral("truncated.fbk")), good.left(good.size() / 2));
}

// The engine cannot write the new backup: the message says so, the earlier backup and
// the last-backup date stay as they were.
TEST_F(VeloraBackupRestore, FailedBackupKeepsTheEarlierOne)
{
    Write(FBackup, QByteArray("the last good backup"));
    // The folder refuses the new file: where the backup is written before it takes its
    // name stands a folder (a read-only folder would not stop a test run as root).
    QDir().mkpath(FBackup + QStringLiteral(".part/x"));
    try {
        BackupDatabase(DM(), FBackup);
        ADD_FAILURE() << "the backup reported success";
    } catch (const EError& e) {
        EXPECT_TRUE(e.Message().startsWith(TesResourceString::BackupFailed(QString()))) << e.Message().toStdString();
    }
    EXPECT_EQ(Content(FBackup), QByteArray("the last good backup"));
    EXPECT_TRUE(LastBackup().isNull());
    ExpectOpen();
}

TEST_F(VeloraBackupRestore, BackupNeverReplacesTheDatabaseItself)
{
    // A collection whose own name ends in ".fbk" would be its backup's target.
    FDatabase = FVelora.OpenCopy(TTestDatabase::tdEmpty, QStringLiteral("odd.fbk"));
    const QByteArray before = Content(FDatabase);
    const QString target = BackupFileName(QFileInfo(FDatabase).path(), FDatabase);
    ASSERT_EQ(target, FDatabase);
    EXPECT_THROW(BackupDatabase(DM(), target), EError);
    EXPECT_EQ(Content(FDatabase), before);
    ExpectOpen();
}

TEST_F(VeloraBackupRestore, NothingRunsWithoutAnOpenDatabase)
{
    DM().ADConnection2->Close();
    DM().ADConnection1->Close();
    EXPECT_FALSE(HasOpenDatabase(DM()));
    EXPECT_THROW(BackupDatabase(DM(), FBackup), EError);
    EXPECT_FALSE(QFileInfo::exists(FBackup));
    EXPECT_THROW(RestoreDatabase(DM(), nullptr, FBackup), EError);
}

// At start, the work files of a backup or restore that was killed go; files of other
// names, real backups and the work of another program that has its database open stay.
TEST_F(VeloraBackupRestore, LeftoverWorkFilesOfKilledBackupsAndRestoresAreRemoved)
{
    FVelora.Settings().IniDatabaseUserSettings = QDir::homePath() + QStringLiteral("/Database.ini");
    FVelora.Settings().BackupFolder = FBackupFolder;
    const QString held = TTestDatabase::Copy(TTestDatabase::tdEmpty, QStringLiteral("held.fdb"));
    AddDatabaseToList(FDatabase, true);
    AddDatabaseToList(held, false);
    const QString folder = QFileInfo(FDatabase).path() + QLatin1Char('/');

    const QStringList removed = { folder + QStringLiteral("mine.fdb.restore.part"),
        folder + QStringLiteral("mine.fdb.restore"), FBackupFolder + QStringLiteral("mine.fbk.part") };
    const QStringList kept = { folder + QStringLiteral("held.fdb.restore.part"),
        FBackupFolder + QStringLiteral("held.fbk.part"), folder + QStringLiteral("unknown.fdb.restore.part"),
        folder + QStringLiteral("mine.fdb.part"), FBackupFolder + QStringLiteral("notes.fbk.part"),
        FBackupFolder + QStringLiteral("mine.fbk"), QDir::homePath() + QStringLiteral("/mine.fdb.restore.part") };
    for (const QString& file : removed + kept)
        Write(file, QByteArray("left behind"));

    THeldDatabase other(held);
    RemoveLeftoverWorkFiles();

    for (const QString& file : removed)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString& file : kept)
        EXPECT_EQ(Content(file), QByteArray("left behind")) << file.toStdString();
    ExpectOpen();

    // Once the other program has let its database go, its leftovers go too.
    other.Release();
    RemoveLeftoverWorkFiles();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("held.fdb.restore.part")));
    EXPECT_FALSE(QFileInfo::exists(FBackupFolder + QStringLiteral("held.fbk.part")));
}

TEST(VeloraBackupRestoreQuestions, BackupFolderIsCreatedOnlyWhenTheUserAgrees)
{
    struct TCase
    {
        const char* Name;
        const char* Folder; // below the home folder
        int Answer;
        bool Result;
        bool Exists;
        QString LastMessage;
    };
    const TCase cases[] = {
        { "present", "Backups", mrYes, true, true, QString() },
        { "declined", "New", mrNo, false, false, TesResourceString::DirectoryNotExistCreate() },
        { "created", "New", mrYes, true, true, TesResourceString::DirectoryNotExistCreate() },
        { "one level only", "Missing/New", mrYes, false, false, TesResourceString::CannotCreateDirectory() },
    };
    QDir().mkpath(QDir::homePath() + QStringLiteral("/Backups"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = QDir::homePath() + QLatin1Char('/') + QString::fromUtf8(c.Folder) + QLatin1Char('/');
        QDir(folder).removeRecursively();
        if (QString::fromUtf8(c.Name) == QStringLiteral("present"))
            QDir().mkpath(folder);
        TestMessages::Reset();
        TestMessages::Queue(c.Answer);
        EXPECT_EQ(EnsureBackupFolder(folder), c.Result);
        EXPECT_EQ(QFileInfo(folder).isDir(), c.Exists);
        EXPECT_EQ(TestMessages::LastText(), c.LastMessage);
    }
}

TEST(VeloraBackupRestoreQuestions, RestoreAsksFirstThenNeedsTheFile)
{
    const QString present = QDir::homePath() + QStringLiteral("/present.fbk");
    Write(present, QByteArray("x"));
    const QString missing = QDir::homePath() + QStringLiteral("/missing.fbk");

    TestMessages::Reset();
    TestMessages::Queue(mrNo);
    EXPECT_FALSE(ConfirmRestore(present));
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().at(0).Text, TesResourceString::RestoreQuestion());

    TestMessages::Reset();
    EXPECT_FALSE(ConfirmRestore(missing));
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::SpecifiedFileNotExist());

    TestMessages::Reset();
    EXPECT_TRUE(ConfirmRestore(present));
    EXPECT_EQ(TestMessages::Shown().size(), 1);
}

} // namespace
