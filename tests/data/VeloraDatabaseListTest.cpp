/*
 * Tests the list of known databases kept in Database.ini. Each entry is a numbered section,
 * Database1, Database2 and so on, holding a DatabaseName key, and a DatabaseMain section names the
 * main database. SetUp gives each test a fresh ini under the home folder through a fixture-owned
 * TSettings installed as the global Settings, and TearDown clears that pointer again. File makes
 * real, empty files, so the list code can compare the files that paths name. Entry and Sections
 * read the ini directly, while List goes through FillDatabaseList.
 */
#include "TestMessages.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/TesSettings.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// The list of known databases in a real Database.ini of the test's home folder.

namespace {

class VeloraDatabaseList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FFolder = QDir::homePath() + QStringLiteral("/Velora Database");
        QDir().mkpath(FFolder);
        QDir().mkpath(QDir::homePath() + QStringLiteral("/Velora"));
        FSettings.IniDatabaseUserSettings = QDir::homePath() + QStringLiteral("/Velora/Database.ini");
        // Removing the ini makes every test start from an empty list.
        QFile::remove(FSettings.IniDatabaseUserSettings);
        Settings = &FSettings;
    }
    // The global points at a member of this fixture, which is destroyed after the test, so it must
    // not outlive it.
    void TearDown() override { Settings = nullptr; }

    QString Path(const QString& AName) const { return FFolder + QLatin1Char('/') + AName; }
    // A database file on disk, so that paths compare as the files they name.
    QString File(const QString& AName) const
    {
        QFile file(Path(AName));
        // Opening for writing creates the empty file, which is closed when the QFile goes out of
        // scope.
        file.open(QIODevice::WriteOnly);
        return Path(AName);
    }
    QString Entry(const QString& ASection) const
    {
        return TIniFile(FSettings.IniDatabaseUserSettings)
            .ReadString(ASection, QStringLiteral("DatabaseName"), QStringLiteral("<none>"));
    }
    QStringList Sections() const { return TIniFile(FSettings.IniDatabaseUserSettings).ReadSections(); }
    QStringList List() const
    {
        QStringList list;
        FillDatabaseList(list);
        return list;
    }

    TSettings FSettings;
    QString FFolder;
};

} // namespace

TEST_F(VeloraDatabaseList, AddingMakesNumberedEntriesAndTheMainOne)
{
    const QString a = File(QStringLiteral("A.fdb"));
    const QString b = File(QStringLiteral("B.fdb"));
    AddDatabaseToList(a, true);
    AddDatabaseToList(b, false);
    EXPECT_EQ(Entry(QStringLiteral("DatabaseMain")), a);
    EXPECT_EQ(Entry(QStringLiteral("Database1")), a);
    EXPECT_EQ(Entry(QStringLiteral("Database2")), b);

    // The same file again, however it is written, adds nothing; making it main still counts.
    AddDatabaseToList(QStringLiteral("  ") + b + QStringLiteral(" "), true);
    AddDatabaseToList(FFolder + QStringLiteral("/../Velora Database/./A.fdb"), false);
    EXPECT_EQ(Entry(QStringLiteral("Database3")), QStringLiteral("<none>"));
    EXPECT_EQ(Entry(QStringLiteral("DatabaseMain")), b);

    // Names that differ in case are two files here.
    const QString upper = File(QStringLiteral("a.fdb"));
    AddDatabaseToList(upper, false);
    EXPECT_EQ(Entry(QStringLiteral("Database3")), upper);
}

TEST_F(VeloraDatabaseList, RemovingMovesLaterEntriesDown)
{
    const QString a = File(QStringLiteral("A.fdb"));
    const QString b = File(QStringLiteral("B.fdb"));
    const QString c = File(QStringLiteral("C.fdb"));
    const QString d = File(QStringLiteral("D.fdb"));
    AddDatabaseToList(a, true);
    AddDatabaseToList(b, false);
    AddDatabaseToList(c, false);
    AddDatabaseToList(d, false);

    EXPECT_TRUE(RemoveDatabaseFromList(b));
    EXPECT_EQ(Entry(QStringLiteral("Database1")), a);
    EXPECT_EQ(Entry(QStringLiteral("Database2")), c);
    EXPECT_EQ(Entry(QStringLiteral("Database3")), d);
    // Sections are compared case-insensitively, so a leftover Database4 would be caught whatever
    // its case.
    EXPECT_FALSE(Sections().contains(QStringLiteral("Database4"), Qt::CaseInsensitive));

    // The last one goes without moving anything.
    EXPECT_TRUE(RemoveDatabaseFromList(d));
    EXPECT_FALSE(Sections().contains(QStringLiteral("Database3"), Qt::CaseInsensitive));
    // The list shows the main database first, here A, then C.
    EXPECT_EQ(List(), QStringList({ DatabaseListEntry(a), DatabaseListEntry(c) }));

    // A path that is not listed: nothing happens, nothing is said.
    EXPECT_FALSE(RemoveDatabaseFromList(Path(QStringLiteral("elsewhere.fdb"))));
    // "c.fdb" differs from the listed "C.fdb" only in case, and that is enough for no entry to
    // match.
    EXPECT_FALSE(RemoveDatabaseFromList(Path(QStringLiteral("c.fdb"))));
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(Entry(QStringLiteral("Database2")), c);
}

TEST_F(VeloraDatabaseList, TheMainDatabaseCannotBeRemoved)
{
    const QString a = File(QStringLiteral("A.fdb"));
    AddDatabaseToList(a, true);
    // The leading space is trimmed, so the path matches the main database and the removal is
    // refused with an information message.
    EXPECT_FALSE(RemoveDatabaseFromList(QStringLiteral(" ") + a));
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("You cannot remove an opened database."));
    EXPECT_EQ(Entry(QStringLiteral("Database1")), a);
    EXPECT_EQ(Entry(QStringLiteral("DatabaseMain")), a);
}

TEST_F(VeloraDatabaseList, FillShowsTheMainDatabaseFirstAndStopsAtAGap)
{
    const QString a = File(QStringLiteral("A.fdb"));
    const QString b = File(QStringLiteral("B.fdb"));
    const QString c = File(QStringLiteral("C.fdb"));
    TIniFile ini(FSettings.IniDatabaseUserSettings);
    ini.WriteString(QStringLiteral("Database1"), QStringLiteral("DatabaseName"), a);
    ini.WriteString(QStringLiteral("Database2"), QStringLiteral("DatabaseName"), b);
    // Written by hand after a gap: not part of the list.
    ini.WriteString(QStringLiteral("Database4"), QStringLiteral("DatabaseName"), c);
    ini.WriteString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName"), b);

    // Main database B comes first and is not repeated in its numbered place, so only A follows.
    // Database4 lies after the gap at 3, so it is not shown.
    EXPECT_EQ(List(), QStringList({ QStringLiteral("B.fdb - '") + b + QStringLiteral("'"), DatabaseListEntry(a) }));
    // Adding goes to the first free number, before the gap.
    AddDatabaseToList(c, false);
    EXPECT_EQ(Entry(QStringLiteral("Database3")), c);
}

TEST_F(VeloraDatabaseList, WithoutAUserFolderTheListIsLeftAlone)
{
    const QString a = File(QStringLiteral("A.fdb"));
    AddDatabaseToList(a, true);
    // With no ini path, adding, listing and removing all do nothing and show nothing. Once the
    // path is restored, A is still the main database and B was never added.
    FSettings.IniDatabaseUserSettings.clear();
    AddDatabaseToList(File(QStringLiteral("B.fdb")), true);
    EXPECT_TRUE(List().isEmpty());
    EXPECT_FALSE(RemoveDatabaseFromList(a));
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    FSettings.IniDatabaseUserSettings = QDir::homePath() + QStringLiteral("/Velora/Database.ini");
    EXPECT_EQ(Entry(QStringLiteral("DatabaseMain")), a);
    EXPECT_EQ(Entry(QStringLiteral("Database2")), QStringLiteral("<none>"));
}

TEST(VeloraDatabaseListEntry, PathOfAnEntry)
{
    const QString cases[] = {
        QStringLiteral("/home/ann/Velora Database/Velora.fdb"),
        QStringLiteral("/home/ann/it's mine - 'really'/x - 'y'.fdb"),
        QStringLiteral("/stamps.fdb"),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        const QString entry = DatabaseListEntry(path);
        // Every entry begins with the file name and " - '". The second case repeats that separator
        // inside the path, so reading the path back must not split at its first occurrence.
        EXPECT_TRUE(entry.startsWith(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral(" - '")));
        EXPECT_EQ(DatabasePathFromEntry(entry), path);
    }
    EXPECT_EQ(DatabaseListEntry(QStringLiteral("/a/mine.fdb")), QStringLiteral("mine.fdb - '/a/mine.fdb'"));
    // Text without the quoted path yields an empty path.
    EXPECT_EQ(DatabasePathFromEntry(QStringLiteral("mine.fdb")), QString());
}
