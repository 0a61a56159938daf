/*
 * Tests collection creation against real files in the test's home folder. Each test points the
 * database list at a Database.ini in that home, calls CreateDatabase with a typed path, then
 * checks three things: the files left on disk, the messages TestMessages recorded, and the ini
 * entries read back through Listed. IsCollection reopens a finished file on a connection of its
 * own, so a file passes only if the engine can read it. Answers to any question are queued with
 * TestMessages::Queue before the call that asks it, and tests that need an open collection open a
 * copy through FVelora first.
 */
#include "HeldDatabase.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "data/SampleDataFormat.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Creating collection files for real in the test's home folder.

namespace {

class VeloraCreateDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before any test body runs, so every list entry CreateDatabase writes lands in this
        // home's ini, where Listed reads it back.
        FVelora.Settings().IniDatabaseUserSettings = QDir::homePath() + QStringLiteral("/Database.ini");
        FHome = QDir::homePath();
    }

    static QByteArray Content(const QString& APath)
    {
        // If the file cannot be opened, readAll returns an empty array, so a missing file compares
        // as empty content.
        QFile file(APath);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    static void Write(const QString& APath, const QByteArray& AContent)
    {
        // The parent folder is made first, so a test can plant a file in a folder that does not
        // exist yet.
        QDir().mkpath(QFileInfo(APath).path());
        QFile file(APath);
        file.open(QIODevice::WriteOnly);
        file.write(AContent);
    }
    // Whether APath is a collection the engine opens.
    static bool IsCollection(const QString& APath)
    {
        // Any exception from opening or querying yields false, so a missing, plain-text or
        // half-made file fails the check rather than the test.
        try {
            TFbConnection connection;
            connection.SetParams(TDMVelora::ConnectionParams(APath));
            connection.Open();
            // The file counts as a collection only if STM_STATUS holds exactly six rows; a file
            // with the table but another row count is rejected as well.
            const bool ok = connection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_STATUS")).toInt() == 6;
            connection.Close();
            return ok;
        } catch (const std::exception&) {
            return false;
        }
    }
    static QStringList FolderEntries(const QString& AFolder)
    {
        // Hidden files are listed too, and entries are sorted by name, so a leftover work file
        // shows up and comparisons with literal lists do not depend on directory order.
        return QDir(AFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QString Listed(const QString& ASection) const
    {
        // An absent section or key reads as an empty string, so "not listed" compares equal to
        // QString().
        return TIniFile(FVelora.Settings().IniDatabaseUserSettings)
            .ReadString(ASection, QStringLiteral("DatabaseName"), QString());
    }
    // A resource folder of the test's own whose sample file holds ARecords.
    QString ResourcesWithSamples(const QVector<TSampleRecord>& ARecords) const
    {
        const QString folder = FHome + QStringLiteral("/OwnResource");
        QDir().mkpath(folder);
        // The two other resource files are copied from the test resources; only SampleData.dat is
        // written from ARecords.
        for (const char* name : { "Language.dat", "DatabaseInfo.dat" })
            QFile::copy(TTestDatabase::ResourceFolder() + QLatin1Char('/') + QLatin1String(name),
                folder + QLatin1Char('/') + QLatin1String(name));
        // A failed write is recorded as a test failure, but the folder is still returned so the
        // test goes on.
        EXPECT_TRUE(WriteSampleDataFile(folder + QStringLiteral("/SampleData.dat"), ARecords));
        return folder;
    }

    TTestVelora FVelora;
    QString FHome;
};

} // namespace

TEST_F(VeloraCreateDatabase, PathRules)
{
    struct TCase
    {
        QString Typed;
        QString Made; // empty: refused as not valid
    };
    const QString stamps = FHome + QStringLiteral("/Stamps");
    // Each typed path is trimmed, including around the file name (" second  " becomes second.fdb),
    // and only its last suffix is replaced by .fdb (my.stamps.old becomes my.stamps.fdb). A bare
    // name, a folder or a relative path is refused.
    const TCase cases[] = {
        // The missing folder is one level below an existing one: it is made.
        { stamps + QStringLiteral("/mine.db"), stamps + QStringLiteral("/mine.fdb") },
        { QStringLiteral("  ") + stamps + QStringLiteral("/ second  "), stamps + QStringLiteral("/second.fdb") },
        { stamps + QStringLiteral("/my.stamps.old"), stamps + QStringLiteral("/my.stamps.fdb") },
        { QStringLiteral("mine.fdb"), QString() },
        { stamps + QStringLiteral("/"), QString() },
        { QStringLiteral("Stamps/relative.fdb"), QString() },
        { FHome + QStringLiteral("/two/levels/mine.fdb"), QString() },
    };
    // Each successful creation is expected to take the next numbered section, so the three valid
    // cases land in Database1, Database2 and Database3 in case order.
    int listed = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        TestMessages::Reset();
        const bool made = CreateDatabase(c.Typed, false);
        EXPECT_EQ(made, !c.Made.isEmpty());
        // A refused path shows only the invalid-path message, so the remaining checks do not apply
        // to it.
        if (c.Made.isEmpty()) {
            EXPECT_EQ(TestMessages::LastText(), QStringLiteral("The specified path is not valid."));
            continue;
        }
        EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
        EXPECT_TRUE(IsCollection(c.Made));
        // Listed, but not made the main database.
        EXPECT_EQ(Listed(QStringLiteral("Database%1").arg(++listed)), c.Made);
        EXPECT_EQ(Listed(QStringLiteral("DatabaseMain")), QString());
    }
    // A folder missing two levels down is refused without making even the first level.
    EXPECT_FALSE(QFileInfo::exists(FHome + QStringLiteral("/two")));
    // Nothing else was left beside the new files.
    EXPECT_EQ(FolderEntries(stamps), QStringList({ "mine.fdb", "my.stamps.fdb", "second.fdb" }));
}

TEST_F(VeloraCreateDatabase, ReplacingAnExistingFileAsksFirst)
{
    const QString target = FHome + QStringLiteral("/Stamps/Old.fdb");
    Write(target, "old content");

    // The queued answer declines the replace question, which must leave the old file and the list
    // untouched.
    TestMessages::Queue(mrNo);
    EXPECT_FALSE(CreateDatabase(target, false));
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(TestMessages::LastText(),
        QStringLiteral("File ") + target + QStringLiteral(" already exists.\nDo you want to replace it?"));
    EXPECT_EQ(Content(target), QByteArray("old content"));
    EXPECT_EQ(Listed(QStringLiteral("Database1")), QString());

    TestMessages::Queue(mrYes);
    EXPECT_TRUE(CreateDatabase(target, false));
    EXPECT_TRUE(IsCollection(target));
    // After the replacement the folder holds only the target, so no work file was left beside it.
    EXPECT_EQ(FolderEntries(FHome + QStringLiteral("/Stamps")), QStringList { "Old.fdb" });
}

TEST_F(VeloraCreateDatabase, TheOpenDatabaseIsNeverReplaced)
{
    TDMVelora& dm = FVelora.DM();
    const QString open = FVelora.OpenCopy(TTestDatabase::tdSample);
    const qlonglong records
        = dm.ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toLongLong();

    // Named through another spelling of the same file, and without its extension.
    const QString typed = QFileInfo(open).path() + QStringLiteral("/../Velora Database/Velora");
    EXPECT_FALSE(CreateDatabase(typed, false));
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(
        TestMessages::LastText(), QStringLiteral("The file cannot be replaced!\nTry with a different database name."));
    EXPECT_TRUE(dm.ADConnection1->Connected());
    EXPECT_EQ(
        dm.ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toLongLong(), records);
}

// Another program (another home, another instance) holds the collection: the file is
// neither replaced nor asked about, and it can be replaced once that program let it go.
TEST_F(VeloraCreateDatabase, ADatabaseOpenInAnotherProgramIsNeverReplaced)
{
    const QString target = TTestDatabase::Copy(TTestDatabase::tdSample, QStringLiteral("Shared.fdb"));
    EXPECT_FALSE(DatabaseOpenElsewhere(target));
    {
        // The held database is released when this block ends, which the second half of the test
        // relies on.
        THeldDatabase other(target);
        EXPECT_TRUE(DatabaseOpenElsewhere(target));
        const QByteArray before = Content(target);

        EXPECT_FALSE(CreateDatabase(target, false));
        ASSERT_EQ(TestMessages::Shown().size(), 1);
        EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtWarning);
        EXPECT_EQ(TestMessages::LastText(), TesResourceString::DatabaseOpenElsewhere(target));
        EXPECT_EQ(Content(target), before);
        // Only the original file is in the folder, so nothing was created beside it while it was
        // held.
        EXPECT_EQ(FolderEntries(TTestDatabase::DefaultFolder()), QStringList { "Shared.fdb" });
        EXPECT_EQ(Listed(QStringLiteral("Database1")), QString());
    }
    // Released: the usual question, and the file is replaced.
    EXPECT_FALSE(DatabaseOpenElsewhere(target));
    // Reset clears the earlier warning, so the single shown message counted below is the replace
    // question.
    TestMessages::Reset();
    TestMessages::Queue(mrYes);
    EXPECT_TRUE(CreateDatabase(target, false));
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtConfirmation);
    EXPECT_TRUE(IsCollection(target));
}

TEST_F(VeloraCreateDatabase, AFailureLeavesNoFileAndTheOldOneIntact)
{
    TDMVelora& dm = FVelora.DM();
    const QString open = FVelora.OpenCopy();

    // A sample record that links a status the new database does not have: the sample
    // import fails after the schema and the lookups are in place.
    TSampleRecord record;
    record.Name = QStringLiteral("Broken");
    record.StatusIds = QStringLiteral("999");
    // Resources now come from the test's own folder, so the sample import reads the one broken
    // record.
    SetVeloraResourceFolder(ResourcesWithSamples({ record }));

    const QString target = FHome + QStringLiteral("/Stamps/Precious.fdb");
    Write(target, "precious");
    TestMessages::Queue(mrYes);
    // Passing true asks for the sample import. The first message shown is the replace question,
    // answered yes; the second is the error, hence two messages in all.
    EXPECT_FALSE(CreateDatabase(target, true));

    // The old content and the lone folder entry show that the failed creation never replaced the
    // target and left no partial file.
    EXPECT_EQ(Content(target), QByteArray("precious"));
    EXPECT_EQ(FolderEntries(FHome + QStringLiteral("/Stamps")), QStringList { "Precious.fdb" });
    ASSERT_EQ(TestMessages::Shown().size(), 2);
    EXPECT_EQ(TestMessages::Shown().last().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(TestMessages::LastText().startsWith(QStringLiteral("Error at Creating Database.\nError Message: ")))
        << TestMessages::LastText().toStdString();
    EXPECT_EQ(Listed(QStringLiteral("Database1")), QString());

    // The second connection is back on the open database, and open as before.
    EXPECT_TRUE(dm.ADConnection2->Connected());
    EXPECT_EQ(dm.ADConnection2->Params().Database, open);
    // COM_DATABASE of the open collection still answers with its one row, so the connection is
    // usable and not just flagged as connected.
    EXPECT_EQ(dm.ADConnection2->SelectValue(QStringLiteral("SELECT COUNT(*) FROM COM_DATABASE")).toInt(), 1);
}

TEST_F(VeloraCreateDatabase, TheSecondConnectionReturnsToTheOpenDatabase)
{
    TDMVelora& dm = FVelora.DM();
    const QString open = FVelora.OpenCopy();
    // The name has no extension, and its folder under the home does not exist yet; creation must
    // still succeed.
    EXPECT_TRUE(CreateDatabase(FHome + QStringLiteral("/Stamps/New"), false));
    EXPECT_TRUE(dm.ADConnection1->Connected());
    EXPECT_TRUE(dm.ADConnection2->Connected());
    EXPECT_EQ(dm.ADConnection2->Params().Database, open);
    EXPECT_EQ(dm.ADConnection2->SelectValue(QStringLiteral("SELECT COUNT(*) FROM COM_DATABASE")).toInt(), 1);
    // The data module's own record of the open file still names it after the creation.
    EXPECT_EQ(dm.FDatabasePath + dm.FDatabaseName, open);
}

TEST_F(VeloraCreateDatabase, WithoutTheLookupFileNothingIsMade)
{
    // The empty folder has no DatabaseInfo.dat, and the error message names that missing file.
    const QString folder = FHome + QStringLiteral("/Empty");
    QDir().mkpath(folder);
    SetVeloraResourceFolder(folder);
    EXPECT_FALSE(CreateDatabase(FHome + QStringLiteral("/Stamps/mine.fdb"), false));
    EXPECT_EQ(TestMessages::LastText(),
        folder
            + QStringLiteral("/DatabaseInfo.dat\nDoes not exist.\nReinstalling the application may fix this problem."));
    // The Stamps folder was never made, so the resource check runs before any folder is created.
    EXPECT_FALSE(QFileInfo::exists(FHome + QStringLiteral("/Stamps")));
}
