/*
 * Tests the main data module against real Firebird collection files copied into the test's home
 * folder. It covers opening a file on both connections and falling back to the main database named
 * in the user's ini list. It also checks that the open file is kept when another file fails to
 * open, that the database-information row is written, and that the language list is loaded from
 * the resource folder. The fixture's TTestVelora supplies the module and its settings, and Stored
 * reads back through a connection of its own. Failures are checked through the messages
 * TestMessages recorded.
 */
#include "data/DataModuleVelora.h"

#include "TestDatabase.h"
#include "TestMessages.h"
#include "framework/TesCodec.h"
#include "framework/TesSettings.h"
#include "framework/TesTypes.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

// The main data module on real collection files in the test's home folder.

namespace {

class DataModuleVelora : public ::testing::Test
{
protected:
    // Provides the module under test and the settings it reads; each test starts from the module
    // this fixture builds.
    TTestVelora FVelora;

    // Opens a fresh connection with the module's own connection parameters, reads the first value
    // of ASql as text and closes again, so a value counts only once it has reached the file rather
    // than the module's datasets.
    QString Stored(const QString& APath, const QString& ASql)
    {
        TFbConnection connection;
        connection.SetParams(TDMVelora::ConnectionParams(APath));
        connection.Open();
        const QString value = connection.SelectValue(ASql).toString();
        connection.Close();
        return value;
    }

    // Both connections, the name and the path all name APath (or nothing when empty).
    void ExpectOpenOn(const QString& APath)
    {
        TDMVelora& dm = FVelora.DM();
        // With no database open, both connections must be closed and name and path both empty, so
        // a failed open has left no half-set state behind.
        if (APath.isEmpty()) {
            EXPECT_FALSE(dm.ADConnection1->Connected());
            EXPECT_FALSE(dm.ADConnection2->Connected());
            EXPECT_EQ(dm.FDatabaseName, QString());
            EXPECT_EQ(dm.FDatabasePath, QString());
            return;
        }
        EXPECT_TRUE(dm.ADConnection1->Connected());
        EXPECT_TRUE(dm.ADConnection2->Connected());
        EXPECT_EQ(dm.ADConnection1->Params().Database, APath);
        EXPECT_EQ(dm.ADConnection2->Params().Database, APath);
        // The folder keeps its closing separator: a file "X/Mine.fdb" splits into "X/" and
        // "Mine.fdb", as the first test checks.
        EXPECT_EQ(dm.FDatabasePath + dm.FDatabaseName, APath);
        EXPECT_TRUE(dm.tabDatabaseInfo->Active());
        // A whole collection holds exactly one information row; this query also shows that the
        // second connection can read.
        EXPECT_EQ(dm.ADConnection2->SelectValue(QStringLiteral("SELECT COUNT(*) FROM COM_DATABASE")).toInt(), 1);
    }
};

// Creates any missing folders, writes AContent over the file and returns the absolute path, which
// the module then compares against its own path.
QString WriteFile(const QString& APath, const QByteArray& AContent)
{
    QDir().mkpath(QFileInfo(APath).path());
    QFile file(APath);
    file.open(QIODevice::WriteOnly);
    file.write(AContent);
    return QFileInfo(APath).absoluteFilePath();
}

// A collection file that lacks one column of a table, or (AColumn empty) a whole table,
// of those that are read only later than at the open.
QString CollectionWithout(const QString& ATable, const QString& AColumn)
{
    // Each variant gets its own copy, named after what it lacks, for example
    // "Without_STM_COLLECTION_WEB_LINK2.fdb", or "Without_STM_COL_KEY_LINK_TABLE.fdb" when the
    // whole table goes.
    const QString path = TTestDatabase::Copy(TTestDatabase::tdEmpty,
        QStringLiteral("Without_%1_%2.fdb").arg(ATable, AColumn.isEmpty() ? QStringLiteral("TABLE") : AColumn));
    TFbConnection connection;
    connection.SetParams(TDMVelora::ConnectionParams(path));
    connection.Open();
    // The trigger that watches the records for keyword links reads that table: it goes first.
    if (ATable == QLatin1String("STM_COL_KEY_LINK"))
        connection.ExecuteScript(QStringLiteral("DROP TRIGGER TRG_VELORA_KL_COLLECTION;"));
    // An empty AColumn drops the table; otherwise only that column goes, leaving a file that still
    // opens as Firebird but fails the module's later reads.
    if (AColumn.isEmpty())
        connection.ExecuteScript(QStringLiteral("DROP TABLE %1;").arg(ATable));
    else
        connection.ExecuteScript(QStringLiteral("ALTER TABLE %1 DROP %2;").arg(ATable, AColumn));
    connection.Close();
    return path;
}

} // namespace

TEST_F(DataModuleVelora, OpensADatabaseOnBothConnections)
{
    TDMVelora& dm = FVelora.DM();
    // The spy is attached before the open so the label change the open emits is caught.
    QSignalSpy label(&dm, &TDMVelora::DatabaseLabelChanged);
    const QString path = TTestDatabase::Copy(TTestDatabase::tdSample, QStringLiteral("Mine.fdb"));

    EXPECT_TRUE(dm.SetConnection(path));
    ExpectOpenOn(path);
    EXPECT_EQ(dm.FDatabaseName, QStringLiteral("Mine.fdb"));
    EXPECT_EQ(dm.FDatabasePath, TTestDatabase::DefaultFolder() + QLatin1Char('/'));
    // Exactly one emission for one open, with two blanks after the colon as the expected text
    // shows.
    ASSERT_EQ(label.count(), 1);
    EXPECT_EQ(label.first().first().toString(), QStringLiteral("Current Database :  Mine.fdb"));

    // Statistics are read through the fixed ID 1 filter, hence one row; its REC_COUNT must match a
    // live count of STM_COLLECTION on the first connection.
    ASSERT_EQ(dm.tabStatistics->RecordCount(), 1);
    EXPECT_GT(dm.tabStatistics->FieldByName(QStringLiteral("REC_COUNT"))->AsInteger(), 0);
    EXPECT_EQ(dm.tabStatistics->FieldByName(QStringLiteral("REC_COUNT"))->AsInteger(),
        dm.ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toInt());
    EXPECT_EQ(dm.tabDatabaseInfo->FieldByName(QStringLiteral("DATABASE_VERSION"))->AsInteger(), 100);
    // The SQL texts are compared verbatim, spacing included, so any change to how the module
    // builds them shows up here.
    EXPECT_EQ(dm.tabDatabaseInfo->SQL(), QStringLiteral("SELECT   * FROM   COM_DATABASE "));
    EXPECT_EQ(dm.tabStatistics->SQL(), QStringLiteral("SELECT   * FROM   STM_STATISTICS WHERE   (ID = 1)"));
    // A clean open reports nothing to the user.
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST_F(DataModuleVelora, BlankNameOpensTheMainDatabaseOfTheList)
{
    TDMVelora& dm = FVelora.DM();
    // No list yet: nothing to open, nothing said.
    EXPECT_FALSE(dm.SetConnection(QStringLiteral("  ")));
    // A name of blanks counts as no name; with no ini list there is nothing to fall back to, so
    // the module stays closed.
    ExpectOpenOn(QString());
    const QString iniFile = FVelora.Settings().IniDatabaseUserSettings;
    EXPECT_EQ(iniFile, QDir::homePath() + QStringLiteral("/Documents/Velora/Database.ini"));

    const QString path = TTestDatabase::Copy();
    // Writing the copy's path under DatabaseMain/DatabaseName makes it the main database of the
    // list, which an empty name now opens.
    TIniFile(iniFile).WriteString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName"), path);
    EXPECT_TRUE(dm.SetConnection(QString()));
    ExpectOpenOn(path);
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST_F(DataModuleVelora, AFailedOpenKeepsTheOpenDatabase)
{
    TDMVelora& dm = FVelora.DM();
    const QString open = TTestDatabase::Copy(TTestDatabase::tdEmpty, QStringLiteral("Open.fdb"));
    // ASSERT, because every case below compares the module's state against this open file.
    ASSERT_TRUE(dm.SetConnection(open));

    // Firebird files that are no whole collection (one with only the tables read first and
    // none of their columns, one without a column or a table read later), and a file that
    // is no database at all.
    const QString foreign = TTestDatabase::DefaultFolder() + QStringLiteral("/Foreign.fdb");
    // An empty Firebird database: it opens, but holds none of the collection's tables.
    TFbConnection::CreateDatabase(TDMVelora::ConnectionParams(foreign));
    // Forty thousand identical bytes, a file of some size that is no database.
    const QString garbage
        = WriteFile(TTestDatabase::DefaultFolder() + QStringLiteral("/Garbage.fdb"), QByteArray(40000, '\x5a'));

    struct TCase
    {
        QString Path;
        bool Reported;
    };
    // Reported says whether the user is told: a missing file is passed over silently, while every
    // other failure shows one error.
    const TCase cases[] = {
        { TTestDatabase::DefaultFolder() + QStringLiteral("/Missing.fdb"), false },
        { foreign, true },
        { garbage, true },
        { TTestDatabase::CreateLookalike(TTestDatabase::DefaultFolder() + QStringLiteral("/Lookalike.fdb")), true },
        { CollectionWithout(QStringLiteral("STM_COLLECTION"), QStringLiteral("WEB_LINK2")), true },
        { CollectionWithout(QStringLiteral("STM_COL_KEY_LINK"), QString()), true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        // Messages are cleared per case so each case counts only its own.
        TestMessages::Reset();
        // SetConnection still returns true because a database remains open, and ExpectOpenOn
        // confirms that it is the first file, unchanged on both connections.
        EXPECT_TRUE(dm.SetConnection(c.Path));
        ExpectOpenOn(open);
        if (!c.Reported) {
            EXPECT_TRUE(TestMessages::Shown().isEmpty());
            continue;
        }
        // Exactly one error dialog, whose text starts with the fixed heading followed by the
        // driver's message; the streamed text shows the whole message when the prefix differs.
        ASSERT_EQ(TestMessages::Shown().size(), 1);
        EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
        EXPECT_TRUE(TestMessages::LastText().startsWith(QStringLiteral("Error at Opening Database.\nError Message: ")))
            << TestMessages::LastText().toStdString();
    }
}

TEST_F(DataModuleVelora, AFailedOpenWithoutAnOpenDatabaseLeavesNone)
{
    TDMVelora& dm = FVelora.DM();
    const QString garbage
        = WriteFile(TTestDatabase::DefaultFolder() + QStringLiteral("/Garbage.fdb"), "not a database");
    // With nothing open before, the failed open returns false and leaves both connections closed,
    // yet the file is still reported once.
    EXPECT_FALSE(dm.SetConnection(garbage));
    ExpectOpenOn(QString());
    EXPECT_EQ(TestMessages::Shown().size(), 1);
}

TEST_F(DataModuleVelora, InformationRowWritersStoreTheirValue)
{
    TDMVelora& dm = FVelora.DM();
    // OpenCopy opens a fresh copy and returns its path, so Stored can reread the same file.
    const QString path = FVelora.OpenCopy();

    dm.InsertCountryLanguage(QStringLiteral("de"));
    dm.InsertKeywordsLanguage(QStringLiteral("fr"));
    // The backup column keeps only the date: the time given here does not appear in the expected
    // text.
    dm.InsertDatabaseInfoBackup(QDateTime(QDate(2024, 2, 29), QTime(23, 59)));
    dm.InsertLookupLastUpdate();
    // Concatenating the four columns checks all writers in one read: the two languages run
    // together, then the backup date, then the lookup update, which takes today's date.
    EXPECT_EQ(
        Stored(path,
            QStringLiteral("SELECT COUNTRY_LANGUAGE || KEYWORDS_LANGUAGE || ' ' || DATABASE_LAST_BACKUP || ' ' || "
                           "LOOKUP_LAST_UPDATE FROM COM_DATABASE")),
        QStringLiteral("defr 2024-02-29 ") + QDate::currentDate().toString(Qt::ISODate));
    // Each writer commits its change, leaving no cached updates and no reconcile errors.
    EXPECT_FALSE(dm.tabDatabaseInfo->UpdatesPending());
    EXPECT_TRUE(dm.FReconcileErrors.isEmpty());
}

TEST_F(DataModuleVelora, AFailedInformationRowWriteRaises)
{
    TDMVelora& dm = FVelora.DM();
    const QString path = FVelora.OpenCopy();

    // Too long for the column.
    EXPECT_THROW(dm.InsertCountryLanguage(QStringLiteral("toolong")), EError);
    // The rejected value neither reached the file nor stayed in the dataset: both still hold "en",
    // and nothing is left pending.
    EXPECT_EQ(Stored(path, QStringLiteral("SELECT COUNTRY_LANGUAGE FROM COM_DATABASE")), QStringLiteral("en"));
    EXPECT_EQ(dm.tabDatabaseInfo->FieldByName(QStringLiteral("COUNTRY_LANGUAGE"))->AsString(), QStringLiteral("en"));
    EXPECT_FALSE(dm.tabDatabaseInfo->UpdatesPending());
    EXPECT_TRUE(dm.FReconcileErrors.isEmpty());

    // The row is gone underneath: the update touches nothing, which is no success either.
    dm.ADConnection2->Execute(QStringLiteral("DELETE FROM COM_DATABASE"));
    // An update that matches no row raises just as a rejected one does, and it leaves no reconcile
    // errors either.
    EXPECT_THROW(dm.InsertKeywordsLanguage(QStringLiteral("de")), EError);
    EXPECT_TRUE(dm.FReconcileErrors.isEmpty());

    // The module stays usable: the next write after a reopen works.
    dm.ADConnection2->Execute(QStringLiteral(
        "INSERT INTO COM_DATABASE (DATABASE_VERSION, COUNTRY_LANGUAGE, KEYWORDS_LANGUAGE) VALUES(100, 'en', 'en')"));
    // After the row is put back, reopening the information dataset lets the module write again,
    // and the new language reaches the file.
    dm.SetDataSetDatabaseInfo();
    dm.InsertKeywordsLanguage(QStringLiteral("it"));
    EXPECT_EQ(Stored(path, QStringLiteral("SELECT KEYWORDS_LANGUAGE FROM COM_DATABASE")), QStringLiteral("it"));
}

TEST(DataModuleVeloraLanguages, ABadLineIsSkipped)
{
    // The resource folder sits in the test's home folder; SetVeloraResourceFolder points the
    // module at it before construction.
    const QString folder = QDir::homePath() + QStringLiteral("/Resource");
    // Each good line is one Radix64-encoded "ID|native name|English name" entry. Mixed in are a
    // line outside the code, an entry of only an ID, a blank line, a CRLF ending, and an entry
    // with blanks around its fields and an escaped character.
    const QByteArray lines = EncodeRadix64(QStringLiteral("de|Deutsch|German")).toUtf8() + "\n"
        + "this is ; not | the code\n" + EncodeRadix64(QStringLiteral("en|English")).toUtf8() + "\r\n" + "\n"
        + EncodeRadix64(QStringLiteral("xx")).toUtf8() + "\n"
        + EncodeRadix64(QStringLiteral(" fr |Fran\\u00e7ais| French ")).toUtf8() + "\n";
    WriteFile(folder + QStringLiteral("/Language.dat"), lines);

    TSettings settings;
    // The global Settings points at the local object only while the module is constructed, which
    // is when the language file is read, and it is cleared before the local goes out of scope.
    Settings = &settings;
    SetVeloraResourceFolder(folder);
    TDMVelora dm;
    Settings = nullptr;

    QStringList rows;
    TDataSet& languages = *dm.cdsLanguages;
    for (languages.First(); !languages.Eof(); languages.Next())
        rows << languages.FieldByName(QStringLiteral("ID"))->AsString() + QLatin1Char('|')
                + languages.FieldByName(QStringLiteral("NAME"))->AsString() + QLatin1Char('|')
                + languages.FieldByName(QStringLiteral("NAME_UNICODE"))->AsString() + QLatin1Char('|')
                + languages.FieldByName(QStringLiteral("NAME_SHOW"))->AsString();
    // NAME holds the English name, NAME_UNICODE the native one, and NAME_SHOW joins them, so
    // "de|Deutsch|German" gives "Deutsch - German". With only one name, as for en, all three
    // fields show that name. The fr entry is trimmed and its escape decoded to ç.
    EXPECT_EQ(rows,
        QStringList(
            { QStringLiteral("de|German|Deutsch|Deutsch - German"), QStringLiteral("en|English|English|English"),
                QString::fromUtf8("fr|French|Fran\xc3\xa7"
                                  "ais|Fran\xc3\xa7"
                                  "ais - French") }));
    // The model over the dataset exposes the same three rows, and none of the skipped lines raised
    // a message.
    EXPECT_EQ(dm.dsLanguages->rowCount(), 3);
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST(DataModuleVeloraLanguages, AMissingFileIsReported)
{
    // A folder that does not exist, so Language.dat is missing.
    const QString folder = QDir::homePath() + QStringLiteral("/NoResource");
    TSettings settings;
    Settings = &settings;
    SetVeloraResourceFolder(folder);
    TDMVelora dm;
    Settings = nullptr;
    // The language dataset stays empty, and construction still completes.
    EXPECT_TRUE(dm.cdsLanguages->IsEmpty());
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    // A missing file is reported as information, not as an error: one dialog names the full path
    // and suggests a reinstall.
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(TestMessages::LastText(),
        folder + QStringLiteral("/Language.dat\nDoes not exist.\nReinstalling the application may fix this problem."));
}
