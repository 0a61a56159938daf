/*
 * Tests backup and restore through FbBackup and FbRestore against a database that SetUp fills with
 * one row holding non-ASCII text and a 100000-byte blob. Both functions take connection parameters
 * and a backup file, and errors arrive as EFbError. An optional callback receives progress lines.
 * LeftoverWorkFiles checks that no *.part file remains after success or failure. The tests cover
 * backing up an open database, restoring over it once closed, rejecting broken or missing backups
 * without touching the database, and failing on unusable targets and sources.
 */
#include "platform/db/FbService.h"

#include "FbTestDatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
class FbServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPath = FbTestPath(QStringLiteral("stamps"));
        FBackup = QDir::homePath() + QStringLiteral("/backups/stamps.fbk");
        // mkpath creates the backups folder so that FBackup has an existing folder to go into.
        QDir().mkpath(QDir::homePath() + QStringLiteral("/backups"));
        FConnection.ExecuteScript(FbTestScript(FPath));
        FConnection.Execute(QStringLiteral("INSERT INTO ITEMS (NAME, IMAGE) VALUES (?, ?)"),
            { QStringLiteral("Penny Black – Größe"), QByteArray(100000, '\x7f') });
    }

    // Collects the names of *.part files in the home and backups folders. Any result means a work
    // file was left behind.
    QStringList LeftoverWorkFiles() const
    {
        QStringList found;
        for (const QString& folder : { QDir::homePath(), QDir::homePath() + QStringLiteral("/backups") })
            for (const QString& name : QDir(folder).entryList({ QStringLiteral("*.part") }, QDir::Files))
                found << name;
        return found;
    }

    QString FPath;
    QString FBackup;
    TFbConnection FConnection;
};
} // namespace

TEST_F(FbServiceTest, BackupOfTheOpenDatabaseRestoresOverIt)
{
    QStringList lines;
    FbBackup({ FPath }, FBackup, [&](const QString& ALine) { lines << ALine; });
    EXPECT_TRUE(QFile::exists(FBackup));
    EXPECT_FALSE(lines.isEmpty());
    ASSERT_TRUE(FConnection.Connected()); // the backup ran beside the open connection

    // A second backup to the same name replaces the first.
    FbBackup({ FPath }, FBackup);
    // Replacing an existing backup must not leave a *.part file behind.
    EXPECT_TRUE(LeftoverWorkFiles().isEmpty());

    // The delete is committed, so any row after the restore can only come from the backup. Close
    // comes first because the restore writes over the file.
    FConnection.Execute(QStringLiteral("DELETE FROM ITEMS"));
    FConnection.Close();
    lines.clear();
    FbRestore(FBackup, { FPath }, [&](const QString& ALine) { lines << ALine; });
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_TRUE(LeftoverWorkFiles().isEmpty());

    FConnection.Open();
    const TFbResult result = FConnection.Select(QStringLiteral("SELECT NAME, IMAGE FROM ITEMS"));
    ASSERT_EQ(result.Rows.size(), 1);
    EXPECT_EQ(result.Rows[0][0], QVariant(QStringLiteral("Penny Black – Größe")));
    EXPECT_EQ(result.Rows[0][1].toByteArray().size(), 100000);
    EXPECT_EQ(FConnection.SelectValue(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE")),
        QVariant(QStringLiteral("UTF8")));
}

TEST_F(FbServiceTest, FailedRestoreLeavesTheDatabaseAsItWas)
{
    // A backup cut short: the engine's own service reports success for it.
    FbBackup({ FPath }, FBackup);
    const QString truncated = QDir::homePath() + QStringLiteral("/backups/truncated.fbk");
    {
        QFile whole(FBackup);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile file(truncated);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Half of the valid backup stands for a backup that was cut short.
        file.write(whole.read(whole.size() / 2));
    }
    // The database is closed so that each restore attempt could replace it.
    FConnection.Close();
    const QString garbage = QDir::homePath() + QStringLiteral("/backups/garbage.fbk");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(50000, 'x'));
    }
    for (const QString& source : { truncated, garbage, QDir::homePath() + QStringLiteral("/backups/missing.fbk") }) {
        SCOPED_TRACE(source.toStdString());
        try {
            FbRestore(source, { FPath });
            ADD_FAILURE() << "restored";
        } catch (const EFbError& error) {
            EXPECT_FALSE(error.Message().isEmpty());
        }
    }
    EXPECT_TRUE(LeftoverWorkFiles().isEmpty());
    FConnection.Open();
    // The single row from SetUp is still there after all three attempts.
    EXPECT_EQ(FConnection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM ITEMS")), QVariant(qlonglong(1)));
}

TEST_F(FbServiceTest, BackupIntoAMissingFolderFails)
{
    const QString target = QDir::homePath() + QStringLiteral("/no/such/folder/stamps.fbk");
    // The folder does not exist, so the backup fails and leaves no file at the target.
    EXPECT_THROW(FbBackup({ FPath }, target), EFbError);
    EXPECT_FALSE(QFile::exists(target));
    // A missing source database also fails and does not create FBackup.
    EXPECT_THROW(FbBackup({ FbTestPath(QStringLiteral("missing")) }, FBackup), EFbError);
    EXPECT_FALSE(QFile::exists(FBackup));
}
