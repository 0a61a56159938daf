/*
 * Tests the refresh of the system countries and keywords from a local catalogue test server into a
 * copied collection database. SetUp starts the server, exports its URL, opens a copy and seeds a
 * known state. That state has one system country and one system keyword whose numbers the server
 * also lists, plus one user country, with the information row set to "en" and no last update, so a
 * first refresh is due. The list module is built after seeding so its datasets show these rows.
 * Each test scripts the server's reply or faults, calls NimboUpdateLookupData and checks the
 * returned counts, the stored rows and the information row.
 */
#include "CatalogTestServer.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "db/TestDatabase.h"
#include "framework/TesSettings.h"
#include "framework/TesTypes.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <QDate>
#include <QTimer>

#include <gtest/gtest.h>

// The refresh of the system countries and keywords from our own catalogue test
// service on 127.0.0.1, into a real collection database.

namespace {

class NimboLookupRefresh : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server must be up before its base URL is exported for the module to use.
        ASSERT_TRUE(FServer.Start());
        qputenv("VELORA_SERVICE_URL", FServer.BaseUrl().toUtf8());
        TestMessages::Reset();
        FVelora.OpenCopy();
        // This catalogue language differs from the "en" stored below, which alone makes the first
        // refresh due.
        FVelora.Settings().NimboLanguage = QStringLiteral("de");
        // Start from a known set: one system country and keyword the service also has
        // (under an old name) and one row of the user's own.
        Exec(QStringLiteral("DELETE FROM STM_COUNTRY"));
        Exec(QStringLiteral("DELETE FROM STM_KEYWORDS"));
        // The seeded country takes the number of the server's first country, so the refresh must
        // find it present and leave its old name.
        Exec(QStringLiteral("INSERT INTO STM_COUNTRY (NAME, NAME_EN, UNIQUE_NUMBER, SYS) VALUES ('Old Name', "
                            "'Old Name', ?, 1)"),
            { FServer.Countries().first().Number.toInt() });
        Exec(QStringLiteral("INSERT INTO STM_COUNTRY (NAME, NAME_EN, SYS) VALUES ('My Land', 'My Land', 0)"));
        Exec(QStringLiteral(
                 "INSERT INTO STM_KEYWORDS (NAME, NAME_EN, UNIQUE_NUMBER, SYS) VALUES ('Old Name', 'Old Name', ?, 1)"),
            { FServer.Keywords().first().Number.toInt() });
        // Language "en" and an empty lookup date make the refresh due on both counts; SetInfo also
        // reopens the module's information dataset so it sees them.
        SetInfo(QStringLiteral("en"), QVariant());
        // Built last, so its application-start datasets load the seeded rows.
        FList = std::make_unique<TDMVeloraList>(&FVelora.DM());
        FList->SetDataSetApplicationStart();
    }
    void TearDown() override
    {
        // The list module goes first, while the data module it refers to still lives; then the URL
        // variable is removed so it does not reach the next test.
        FList.reset();
        qunsetenv("VELORA_SERVICE_URL");
    }

    qint64 Exec(const QString& ASql, const QVariantList& AParams = {})
    {
        return FVelora.DM().ADConnection1->Execute(ASql, AParams);
    }
    QVariant Value(const QString& ASql, const QVariantList& AParams = {})
    {
        return FVelora.DM().ADConnection1->SelectValue(ASql, AParams);
    }
    // Sets both languages and the last update together, then reopens the information dataset so
    // the module reads the new values instead of its cached row.
    void SetInfo(const QString& ALanguage, const QVariant& ALastUpdate)
    {
        Exec(QStringLiteral(
                 "UPDATE COM_DATABASE SET COUNTRY_LANGUAGE = ?, KEYWORDS_LANGUAGE = ?, LOOKUP_LAST_UPDATE = ?"),
            { ALanguage, ALanguage, ALastUpdate });
        FVelora.DM().SetDataSetDatabaseInfo();
    }
    QVariant StoredLastUpdate() { return Value(QStringLiteral("SELECT LOOKUP_LAST_UPDATE FROM COM_DATABASE")); }
    // Ordered by number, then name, so expected lists follow the reply's numbers; AWhere defaults
    // to a condition that keeps every row.
    QStringList Names(const QString& ATable, const QString& AWhere = QStringLiteral("1 = 1"))
    {
        const TFbResult result = FVelora.DM().ADConnection1->Select(
            QStringLiteral("SELECT NAME FROM %1 WHERE %2 ORDER BY UNIQUE_NUMBER, NAME").arg(ATable, AWhere));
        QStringList names;
        for (const auto& row : result.Rows)
            names << row.value(0).toString();
        return names;
    }
    // Counts lookup-list requests only, so probes or other paths the refresh uses do not affect
    // the checks.
    int LookupRequests() const { return FServer.RequestTargets(CatalogPath::LookupList).size(); }

    // A lookup reply in the service's grammar: the countries' list closed by "];]|",
    // then the keywords' list.
    static QByteArray Reply(const QStringList& ACountries, const QStringList& AKeywords)
    {
        // Example: countries {a, b} and keywords {k} give "[[a];[b];]|[[k]]".
        return ("[[" + ACountries.join(QStringLiteral("];[")) + "];]|[[" + AKeywords.join(QStringLiteral("];[")) + "]]")
            .toUtf8();
    }
    static QString Record(const QString& ANumber, const QString& AName)
    {
        // Both the number and the name go through the server's field encoding, the same as its own
        // default records.
        return TCatalogTestServer::EncodeField(ANumber) + QLatin1Char(',') + TCatalogTestServer::EncodeField(AName);
    }

    TCatalogTestServer FServer;
    TTestVelora FVelora;
    std::unique_ptr<TDMVeloraList> FList;
};

} // namespace

TEST_F(NimboLookupRefresh, AddsTheNewNumbersAsSystemRowsAndLeavesTheOthers)
{
    const QList<TCatalogItem>& countries = FServer.Countries();
    const QList<TCatalogItem>& keywords = FServer.Keywords();
    ASSERT_GE(countries.size(), 3);
    ASSERT_GE(keywords.size(), 3);

    // Not forced: it runs because the catalogue language differs from the stored one.
    const TLookupRefreshResult result = FList->NimboUpdateLookupData(false);

    EXPECT_TRUE(result.Ran);
    // Exactly one lookup request, carrying the catalogue language as p1.
    EXPECT_EQ(FServer.RequestTargets(CatalogPath::LookupList),
        QStringList { QStringLiteral("/Nimbo/NimboStampLookupList.php?p1=de") });
    // One less than each list, because the first number of each was seeded; nothing in the default
    // reply is rejected.
    EXPECT_EQ(result.CountriesAdded, countries.size() - 1);
    EXPECT_EQ(result.KeywordsAdded, keywords.size() - 1);
    EXPECT_EQ(result.Skipped, 0);

    // Every new number as a system row named in the catalogue language (accents come
    // escaped and are decoded); the row already there keeps its old name.
    const struct
    {
        const char* Table;
        const QList<TCatalogItem>& Items;
    } lists[] = { { "STM_COUNTRY", countries }, { "STM_KEYWORDS", keywords } };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.Table);
        const QString table = QLatin1String(list.Table);
        for (int i = 0; i < list.Items.size(); ++i) {
            const TFbResult row = FVelora.DM().ADConnection1->Select(
                QStringLiteral("SELECT NAME, NAME_EN, SYS FROM %1 WHERE UNIQUE_NUMBER = ?").arg(table),
                { list.Items[i].Number.toInt() });
            ASSERT_EQ(row.Rows.size(), 1) << list.Items[i].Number.toStdString();
            // Index 0 is the seeded number, which keeps "Old Name". Every other row takes the
            // German name in both NAME and NAME_EN, and all rows are system rows.
            const QString name = i == 0 ? QStringLiteral("Old Name") : list.Items[i].Name(QStringLiteral("de"));
            EXPECT_EQ(row.Rows[0][0].toString(), name);
            EXPECT_EQ(row.Rows[0][1].toString(), name);
            EXPECT_EQ(row.Rows[0][2].toInt(), 1);
        }
    }
    // The user's own country survives untouched as the only non-system row.
    EXPECT_EQ(
        Names(QStringLiteral("STM_COUNTRY"), QStringLiteral("SYS = 0")), QStringList { QStringLiteral("My Land") });
    // Keywords had only the seeded row, so the total equals the server's keyword count.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_KEYWORDS")).toInt(), keywords.size());

    // Languages and date stored; the full lists show the new rows.
    const TFbResult info = FVelora.DM().ADConnection1->Select(
        QStringLiteral("SELECT COUNTRY_LANGUAGE, KEYWORDS_LANGUAGE, LOOKUP_LAST_UPDATE FROM COM_DATABASE"));
    EXPECT_EQ(info.Rows[0][0].toString(), QStringLiteral("de"));
    EXPECT_EQ(info.Rows[0][1].toString(), QStringLiteral("de"));
    // The refresh stores the language it used in both language columns, and today as its date.
    EXPECT_EQ(info.Rows[0][2].toDate(), QDate::currentDate());
    // Plus one for the user's country: the full lists are reloaded after the save, and the system
    // datasets keep no unsaved changes.
    EXPECT_EQ(FList->tabCountry->RecordCount(), countries.size() + 1);
    EXPECT_EQ(FList->tabKeywords->RecordCount(), keywords.size());
    EXPECT_FALSE(FList->tabCountrySys->UpdatesPending());
    EXPECT_FALSE(FList->tabKeywordsSys->UpdatesPending());

    // A second run in the same language the same day is not due.
    FServer.ClearRequests();
    // Same language and stored today, so the second call is not due and sends no lookup request.
    EXPECT_FALSE(FList->NimboUpdateLookupData(false).Ran);
    EXPECT_EQ(LookupRequests(), 0);
}

TEST_F(NimboLookupRefresh, RunsOnlyWhenTheListsAreStale)
{
    const QDate today = QDate::currentDate();
    // The stored date is compared in whole days: five days old is still fresh and six is stale. A
    // missing date or another stored language makes the refresh due, and Forced ignores both.
    const struct
    {
        const char* Name;
        const char* Language;
        QVariant LastUpdate;
        bool Forced;
        bool Runs;
    } cases[] = {
        { "refreshed today", "de", today, false, false },
        { "exactly 5 days ago", "de", today.addDays(-5), false, false },
        { "6 days ago", "de", today.addDays(-6), false, true },
        { "never", "de", QVariant(), false, true },
        { "another language", "en", today, false, true },
        { "forced", "de", today, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case rewrites the information row first, so a previous run, which stores today,
        // does not carry over.
        SetInfo(QLatin1String(c.Language), c.LastUpdate);
        FServer.ClearRequests();
        EXPECT_EQ(FList->NimboUpdateLookupData(c.Forced).Ran, c.Runs);
        // A run sends exactly one lookup request; a refresh that is not due sends none.
        EXPECT_EQ(LookupRequests(), c.Runs ? 1 : 0);
    }
}

TEST_F(NimboLookupRefresh, BadRecordsAreSkippedAndCounted)
{
    // One keyword and eight country records, most of them broken: a number with letters, a blank
    // number, a record without a name field, a number too large, a name in single quotes, a
    // repeated number, and a last record written as raw fields.
    FServer.SetReply(CatalogPath::LookupList,
        Reply({ Record(QStringLiteral("301"), QStringLiteral("R\u00e9union")),
                  Record(QStringLiteral("12x"), QStringLiteral("Garbage Number")),
                  Record(QStringLiteral(" "), QStringLiteral("No Number")),
                  TCatalogTestServer::EncodeField(QStringLiteral("302")), // no name field
                  Record(QStringLiteral("9999999999"), QStringLiteral("Too Large")),
                  Record(QStringLiteral("303"), QStringLiteral("'Ivory' 'Coast'")),
                  Record(QStringLiteral("301"), QStringLiteral("Twice In The Reply")),
                  QString::fromLatin1("MzA0,") + QString::fromLatin1(QByteArray("Non\\u00a0Breaking").toBase64()) },
            { Record(QStringLiteral("70"), QStringLiteral("Trains")) }));

    // Forced, so the outcome does not depend on the stored language or date.
    const TLookupRefreshResult result = FList->NimboUpdateLookupData(true);

    // Three countries are stored and four records are counted as skipped; the repeated 301 adds no
    // second row.
    EXPECT_EQ(result.CountriesAdded, 3);
    EXPECT_EQ(result.KeywordsAdded, 1);
    EXPECT_EQ(result.Skipped, 4);
    // Accents arrive decoded, single quotes are stored as double quotes, and the escaped no-break
    // space in the last record's name is dropped.
    EXPECT_EQ(Names(QStringLiteral("STM_COUNTRY"), QStringLiteral("UNIQUE_NUMBER > 300")),
        (QStringList {
            QStringLiteral("Réunion"), QStringLiteral("\"Ivory\" \"Coast\""), QStringLiteral("NonBreaking") }));
    // The two seeded countries plus the three new ones.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COUNTRY")).toInt(), 5);
}

TEST_F(NimboLookupRefresh, NamesLongerThanTheColumnAreCutAndTheRestIsSaved)
{
    // Longer than the 150 characters of NAME, and two bytes each in UTF-8.
    const QString longName = QString(160, QChar(0x00C5));
    // Characters of two UTF-16 units each: the column counts characters, and a cut never
    // leaves half of one.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8F\x94"); // a mountain
    // Three countries: 160 Å characters, a short name, and "a" followed by 160 emoji of two UTF-16
    // units each. One keyword carries the long name.
    FServer.SetReply(CatalogPath::LookupList,
        Reply({ Record(QStringLiteral("401"), longName), Record(QStringLiteral("402"), QStringLiteral("Short")),
                  Record(QStringLiteral("403"), QLatin1Char('a') + emoji.repeated(160)) },
            { Record(QStringLiteral("71"), longName) }));

    const TLookupRefreshResult result = FList->NimboUpdateLookupData(true);

    // Names that are too long are cut, not skipped, so every record counts as added.
    EXPECT_EQ(result.CountriesAdded, 3);
    EXPECT_EQ(result.KeywordsAdded, 1);
    // Cuts keep 150 characters: 160 Å become 150, and "a" plus 160 emoji becomes "a" plus 149
    // emoji, which is 150 characters though 299 UTF-16 units.
    EXPECT_EQ(Names(QStringLiteral("STM_COUNTRY"), QStringLiteral("UNIQUE_NUMBER > 400")),
        (QStringList { longName.left(150), QStringLiteral("Short"), QLatin1Char('a') + emoji.repeated(149) }));
    // The English name column gets the same cut.
    EXPECT_EQ(Value(QStringLiteral("SELECT NAME_EN FROM STM_KEYWORDS WHERE UNIQUE_NUMBER = 71")).toString(),
        longName.left(150));
    // The cut names do not stop the save, so the date is stored.
    EXPECT_EQ(StoredLastUpdate().toDate(), QDate::currentDate());
}

// A name that is not Base64 would be stored as NULL, an escaped NUL inside the name;
// neither is a name a user can read or search for.
TEST_F(NimboLookupRefresh, NamesThatAreNotBase64OrHoldControlCharactersAreSkippedAndCounted)
{
    // Builds a record whose name field is passed through as given, bypassing the server's
    // encoding, so a malformed name can be sent.
    const auto raw = [](const char* ANumber, const QByteArray& ANameField) {
        return TCatalogTestServer::EncodeField(QString::fromLatin1(ANumber)) + QLatin1Char(',')
            + QString::fromLatin1(ANameField);
    };
    // Countries: one good, one name outside Base64, one whose decoded name holds an escaped NUL,
    // one holding a tab, and one with an empty name field. Keywords: one name outside Base64 and
    // one good.
    FServer.SetReply(CatalogPath::LookupList,
        Reply({ Record(QStringLiteral("401"), QStringLiteral("Good Land")), raw("402", "!!not*base64!!"),
                  raw("403", QByteArray("Nul\\u0000Inside").toBase64()),
                  raw("404", QByteArray("Tab\tInside").toBase64()), raw("405", QByteArray()) },
            { raw("80", "%%%"), Record(QStringLiteral("81"), QStringLiteral("Ships")) }));

    const TLookupRefreshResult result = FList->NimboUpdateLookupData(true);

    EXPECT_TRUE(result.Ran);
    EXPECT_EQ(result.CountriesAdded, 1);
    EXPECT_EQ(result.KeywordsAdded, 1);
    // One good record per list is stored; the other five are skipped and counted.
    EXPECT_EQ(result.Skipped, 5);
    EXPECT_EQ(Names(QStringLiteral("STM_COUNTRY"), QStringLiteral("UNIQUE_NUMBER > 400")),
        QStringList { QStringLiteral("Good Land") });
    EXPECT_EQ(Names(QStringLiteral("STM_KEYWORDS"), QStringLiteral("UNIQUE_NUMBER >= 80")),
        QStringList { QStringLiteral("Ships") });
    // No row in either table may have a missing or empty name, a missing English name, or a NUL
    // character inside the name.
    for (const QString& table : { QStringLiteral("STM_COUNTRY"), QStringLiteral("STM_KEYWORDS") })
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NAME IS NULL OR NAME = '' OR NAME_EN IS NULL "
                                       "OR POSITION(ASCII_CHAR(0) IN NAME) > 0")
                            .arg(table))
                      .toInt(),
            0)
            << table.toStdString();
}

// A list past its cap is refused with a message that says so, and nothing is stored.
TEST_F(NimboLookupRefresh, AListPastItsCapIsRefusedAndStoresNothing)
{
    // Seventeen MiB of blanks, one MiB past the 16384 KB the refresh accepts.
    FServer.SetReply(CatalogPath::LookupList, QByteArray(17 * 1024 * 1024, ' '));
    // A try block rather than EXPECT_THROW lets the message be checked; FAIL marks the case where
    // nothing was raised.
    try {
        FList->NimboUpdateLookupData(true);
        FAIL() << "no error for a list past its cap";
    } catch (const EError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("larger than the 16384 KB allowed")))
            << error.what();
    }
    // Still the two seeded countries.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COUNTRY")).toInt(), 2);
    // Passes when the stored date is null or no value at all, so either empty form counts as
    // nothing stored.
    EXPECT_FALSE(StoredLastUpdate().isValid() && !StoredLastUpdate().isNull());
}

TEST_F(NimboLookupRefresh, EmptyListsStillStoreLanguageAndDateAndAReplyWithoutBarHoldsKeywords)
{
    // Both lists empty, so Reply gives "[[];]|[[]]", which still counts as a run and stores
    // today's date.
    FServer.SetReply(CatalogPath::LookupList, Reply({}, {}));
    TLookupRefreshResult result = FList->NimboUpdateLookupData(false);
    EXPECT_TRUE(result.Ran);
    EXPECT_EQ(result.CountriesAdded + result.KeywordsAdded + result.Skipped, 0);
    EXPECT_EQ(StoredLastUpdate().toDate(), QDate::currentDate());

    // A reply without the bar is read as the keyword list alone, so its one record becomes a
    // keyword; the call is forced because today's refresh is no longer due.
    FServer.SetReply(CatalogPath::LookupList,
        QByteArray("[[") + Record(QStringLiteral("80"), QStringLiteral("Space")).toUtf8() + "]]");
    result = FList->NimboUpdateLookupData(true);
    EXPECT_EQ(result.CountriesAdded, 0);
    EXPECT_EQ(result.KeywordsAdded, 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT NAME FROM STM_KEYWORDS WHERE UNIQUE_NUMBER = 80")).toString(),
        QStringLiteral("Space"));
}

TEST_F(NimboLookupRefresh, AFailedRequestOrProbeStoresNothing)
{
    // Each case scripts one failure. A server error page or a body dropped midway raise EError. A
    // notice from the service probe is shown to the user and stops the run, and a stopped server
    // stops it silently.
    const struct
    {
        const char* Name;
        std::function<void(TCatalogTestServer&)> Script;
        bool Raises;
        bool Shown;
    } cases[] = {
        { "server error page",
            [](TCatalogTestServer& AServer) {
                AServer.SetFault(CatalogPath::LookupList, TCatalogFault::cfServerError);
            },
            true, false },
        { "reply cut short",
            [](TCatalogTestServer& AServer) {
                AServer.SetFault(CatalogPath::LookupList, TCatalogFault::cfDropMidBody);
            },
            true, false },
        { "service notice",
            [](TCatalogTestServer& AServer) { AServer.SetProbeMessage(QStringLiteral("Closed for maintenance.")); },
            false, true },
        { "no service", [](TCatalogTestServer& AServer) { AServer.Stop(); }, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Scripts from the previous case are cleared first, so only this case's fault applies.
        FServer.ClearScripts();
        TestMessages::Reset();
        c.Script(FServer);
        if (c.Raises) {
            EXPECT_THROW(FList->NimboUpdateLookupData(false), EError);
        } else {
            // The probe failures return a result with Ran false instead of raising.
            EXPECT_FALSE(FList->NimboUpdateLookupData(false).Ran);
        }
        EXPECT_EQ(TestMessages::Shown().size(), c.Shown ? 1 : 0);
        // Whatever the failure, the tables keep the seeded two countries and one keyword, and no
        // date is stored. The system country dataset still holds its one seeded row with nothing
        // pending.
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COUNTRY")).toInt(), 2);
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_KEYWORDS")).toInt(), 1);
        EXPECT_FALSE(StoredLastUpdate().isValid());
        EXPECT_FALSE(FList->tabCountrySys->UpdatesPending());
        EXPECT_EQ(FList->tabCountrySys->RecordCount(), 1);
    }
}

TEST_F(NimboLookupRefresh, AFailedSaveStoresNeitherRowsNorDateSoTheRefreshIsDueAgain)
{
    // Declares the exception the refusing trigger raises.
    Exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'Refused by the test.'"));
    // The last keyword of the reply is refused, after every country was written.
    Exec(QStringLiteral("CREATE TRIGGER STM_KEYWORDS_REFUSE FOR STM_KEYWORDS ACTIVE BEFORE INSERT POSITION 5 AS "
                        "BEGIN IF (NEW.UNIQUE_NUMBER = %1) THEN EXCEPTION E_REFUSED; END")
             .arg(FServer.Keywords().last().Number.toInt()));

    // The error reaches the caller after the countries and most keywords were sent.
    EXPECT_THROW(FList->NimboUpdateLookupData(false), EError);
    // The countries were saved in the same transaction as the refused keyword.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COUNTRY")).toInt(), 2);
    // Only the seeded keyword remains, the date is still empty and the language still "en", and
    // none of the three datasets keeps pending changes.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_KEYWORDS")).toInt(), 1);
    EXPECT_FALSE(StoredLastUpdate().isValid());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNTRY_LANGUAGE FROM COM_DATABASE")).toString(), QStringLiteral("en"));
    EXPECT_FALSE(FList->tabCountrySys->UpdatesPending());
    EXPECT_FALSE(FList->tabKeywordsSys->UpdatesPending());
    EXPECT_FALSE(FVelora.DM().tabDatabaseInfo->UpdatesPending());

    // With the trigger gone the refresh is due again, because the failed run stored neither date
    // nor language.
    Exec(QStringLiteral("DROP TRIGGER STM_KEYWORDS_REFUSE"));
    FServer.ClearRequests();
    const TLookupRefreshResult result = FList->NimboUpdateLookupData(false);
    EXPECT_TRUE(result.Ran);
    // The full set of new countries is added now, showing that the failed run left none behind.
    EXPECT_EQ(result.CountriesAdded, FServer.Countries().size() - 1);
    EXPECT_EQ(StoredLastUpdate().toDate(), QDate::currentDate());
}

TEST_F(NimboLookupRefresh, TheLanguageIsSentPercentEncoded)
{
    // A language holding "&" must travel as one value; sent raw, the server would read p1 as "de"
    // plus a separate parameter x.
    FVelora.Settings().NimboLanguage = QStringLiteral("de&x");
    FList->NimboUpdateLookupData(true);
    const QList<TCatalogRequest> requests = FServer.Requests();
    // Finds the first lookup request among everything the server recorded, whatever else the
    // refresh asked for first.
    const auto lookup = std::find_if(requests.begin(), requests.end(),
        [](const TCatalogRequest& ARequest) { return ARequest.Path == CatalogPath::LookupList; });
    ASSERT_NE(lookup, requests.end());
    EXPECT_EQ(lookup->Param(QStringLiteral("p1")), QStringLiteral("de&x"));
    EXPECT_FALSE(lookup->HasParam(QStringLiteral("x")));
}

// A list of tens of thousands of entries is read and stored away from the window: its
// timers keep running the whole time, and every entry is stored in the one save.
TEST_F(NimboLookupRefresh, ALargeListIsStoredWhileTheWindowKeepsRunning)
{
    QStringList countries;
    // Numbers 1000 through 50999, 50000 countries in all.
    for (int number = 1000; number < 51000; ++number)
        countries << Record(QString::number(number), QStringLiteral("Land %1").arg(number));
    FServer.SetReply(
        CatalogPath::LookupList, Reply(countries, { Record(QStringLiteral("70"), QStringLiteral("Trains")) }));
    int ticks = 0;
    // A 10 ms timer on this thread counts how often the event loop got to run during the call.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);

    const TLookupRefreshResult result = FList->NimboUpdateLookupData(true);

    // All 50000 countries land in the one save, alongside the one keyword.
    EXPECT_EQ(result.CountriesAdded, 50000);
    EXPECT_EQ(result.KeywordsAdded, 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COUNTRY WHERE UNIQUE_NUMBER >= 1000")).toInt(), 50000);
    EXPECT_EQ(StoredLastUpdate().toDate(), QDate::currentDate());
    // The 50000 new rows plus the seeded system country.
    EXPECT_EQ(FList->tabCountrySys->RecordCount(), 50001); // the list shows them
    // Twenty ticks of a 10 ms timer need about 200 ms during which the event loop kept running
    // instead of being blocked by the refresh.
    EXPECT_GE(ticks, 20);
}
