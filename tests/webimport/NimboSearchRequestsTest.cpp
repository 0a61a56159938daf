#include "webimport/NimboSearchRequests.h"

#include "CatalogTestServer.h"
#include "platform/net/HttpClient.h"
#include "webimport/NimboPacketParser.h"

#include <gtest/gtest.h>

// The query texts of the catalogue search, the record count and its packets, against
// our own catalogue test service on 127.0.0.1.

namespace {

TEST(NimboSearchQueries, ExactTexts)
{
    struct TCase
    {
        const char* What;
        QString Actual;
        const char* Expected;
    };
    const TNimboClientInfo client { QStringLiteral("Linux 6.1"), QStringLiteral("1017"), QStringLiteral("de") };
    // A blank or missing search value becomes a bare name without "=", and values are trimmed. "&"
    // and "=" in typed text are percent-encoded so they cannot start a parameter. In the packet
    // query, empty client fields keep their "=", p5 to p9 stay bare, and p14 carries the packet
    // number.
    const TCase cases[] = {
        { "country only", BuildSearchCountQuery(QStringLiteral("12"), QString(), QString()), "?&p1=12&p2&p3" },
        { "blank values are bare", BuildSearchCountQuery(QStringLiteral(" "), QStringLiteral("  "), QString()),
            "?&p1&p2&p3" },
        { "values trimmed, years keep their commas",
            BuildSearchCountQuery(QStringLiteral(" 14 "), QStringLiteral("3"), QStringLiteral("1985,UnknownYear")),
            "?&p1=14&p2=3&p3=1985,UnknownYear" },
        { "typed text cannot add a parameter", BuildSearchCountQuery(QStringLiteral("1&p9=x"), QString(), QString()),
            "?&p1=1%26p9%3Dx&p2&p3" },
        { "packet, everything given",
            BuildMainSearchQuery(client, QStringLiteral("14"), QStringLiteral("3"), QStringLiteral("1985,1986"), 2),
            "?&p1=1&p2=2014&p3=Linux%206.1&p4=1017&p5&p6&p7&p8&p9&p10=de&p11=14&p12=3&p13=1985,1986&p14=2" },
        { "packet, search values blank", BuildMainSearchQuery(TNimboClientInfo(), QString(), QString(), QString(), 1),
            "?&p1=1&p2=2014&p3=&p4=&p5&p6&p7&p8&p9&p10=&p11&p12&p13&p14=1" },
        { "first load", BuildParamCountQuery(QString(), QString(), true), "?&p1&p2&p3=1" },
        { "country with bare keyword", BuildParamCountQuery(QStringLiteral("76"), QString(), false), "?&p1=76&p2" },
        { "both", BuildParamCountQuery(QStringLiteral("76"), QStringLiteral("3"), false), "?&p1=76&p2=3" },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Actual, QString::fromLatin1(c.Expected)) << c.What;
}

TEST(NimboSearchQueries, RecordAndPacketCounts)
{
    struct TCase
    {
        const char* Reply;
        int PacketSize, RecordCount, PacketCount;
    };
    // The reply is "packet size;record count", and the packet count is rounded up: 250 over 100
    // gives 3. Whitespace and a line end are trimmed, and a third field is ignored. An empty
    // reply, a single field, a non-number, a packet size of zero or less, a negative count or a
    // comma separator all throw.
    const TCase good[] = {
        { "100;250", 100, 250, 3 },
        { "100;200", 100, 200, 2 },
        { "100;0", 100, 0, 0 },
        { "10;1", 10, 1, 1 },
        { " 10 ; 21 \r\n", 10, 21, 3 },
        { "25;100;extra", 25, 100, 4 },
    };
    for (const TCase& c : good) {
        const TNimboRecordCount count = ParseRecordCountReply(QString::fromLatin1(c.Reply));
        EXPECT_EQ(count.PacketSize, c.PacketSize) << c.Reply;
        EXPECT_EQ(count.RecordCount, c.RecordCount) << c.Reply;
        EXPECT_EQ(count.PacketCount, c.PacketCount) << c.Reply;
    }
    // A bad reply is a data error with a message of its own, never a crash or a
    // division by zero.
    for (const char* bad : { "", "10", "ten;many", "10;many", "0;5", "-5;10", "10;-1", "10,20" })
        EXPECT_THROW(ParseRecordCountReply(QString::fromLatin1(bad)), ENimboDataError) << bad;
}

class NimboSearchRequests : public ::testing::Test
{
protected:
    // Each test gets its own server with its URL in the environment, which TearDown removes. An
    // assertion failing here ends the test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(FServer.Start());
        qputenv("VELORA_SERVICE_URL", FServer.BaseUrl().toUtf8());
    }
    void TearDown() override { qunsetenv("VELORA_SERVICE_URL"); }
    TCatalogTestServer FServer;
};

TEST_F(NimboSearchRequests, RecordCountFromTheService)
{
    // With packets of 3, Austria's matches must exceed 3, and (austria + 2) / 3 rounds up, so 7
    // records give 3 packets. Exactly one count request must reach the server, with the blank
    // values bare.
    FServer.SetPacketSize(3);
    const int austria = int(FServer.Match(QStringLiteral("14"), QString(), QString()).size());
    ASSERT_GT(austria, 3);
    const TNimboRecordCount count = RequestRecordCount(QStringLiteral("14"), QString(), QString());
    EXPECT_EQ(count.PacketSize, 3);
    EXPECT_EQ(count.RecordCount, austria);
    EXPECT_EQ(count.PacketCount, (austria + 2) / 3);
    EXPECT_EQ(FServer.RequestTargets(CatalogPath::RecCount),
        QStringList { NimboSearchPath::RecCount + QStringLiteral("?&p1=14&p2&p3") });
}

TEST_F(NimboSearchRequests, DataErrorsAreToldApartFromConnectionErrors)
{
    // An unreadable reply is the data's fault ...
    for (TCatalogFault fault : { TCatalogFault::cfMalformedRecord, TCatalogFault::cfShortRecord }) {
        // Each SetFault replaces the fault on the path, and cfNone at the end shows the same
        // request succeeding again.
        FServer.SetFault(CatalogPath::RecCount, fault);
        EXPECT_THROW(RequestRecordCount(QStringLiteral("14"), QString(), QString()), ENimboDataError);
    }
    // ... a server that fails or a reply cut short is the connection's.
    for (TCatalogFault fault : { TCatalogFault::cfServerError, TCatalogFault::cfDropMidBody }) {
        FServer.SetFault(CatalogPath::RecCount, fault);
        EXPECT_THROW(RequestRecordCount(QStringLiteral("14"), QString(), QString()), EHttpError);
    }
    FServer.SetFault(CatalogPath::RecCount, TCatalogFault::cfNone);
    EXPECT_NO_THROW(RequestRecordCount(QStringLiteral("14"), QString(), QString()));
}

// Packets of a large catalogue, fetched one by one as the search worker does; the
// service fails one packet only, which must not spoil the ones around it.
TEST(NimboSearchPackets, PacketsOfALargeCatalogueAndAFaultOnOneOfThem)
{
    TCatalogTestServer server(TCatalogGenerated { 3000 });
    ASSERT_TRUE(server.Start());
    qputenv("VELORA_SERVICE_URL", server.BaseUrl().toUtf8());
    server.SetPacketSize(100);
    const TNimboClientInfo client { QStringLiteral("Linux"), QStringLiteral("1017"), QStringLiteral("en") };

    struct TCase
    {
        const char* Country;
        const char* Years;
    };
    // For each search, the numbers from all packets, in order, must equal the server's matches,
    // with nothing lost or repeated at a packet border.
    for (const TCase& c : { TCase { "14", "" }, TCase { "", "UnknownYear" }, TCase { "76", "1990,UnknownYear" } }) {
        const QString country = QString::fromLatin1(c.Country), years = QString::fromLatin1(c.Years);
        const QList<const TCatalogStamp*> expected = server.Match(country, QString(), years);
        ASSERT_FALSE(expected.isEmpty()) << c.Country << c.Years;
        const TNimboRecordCount count = RequestRecordCount(country, QString(), years);
        EXPECT_EQ(count.RecordCount, expected.size()) << c.Country << c.Years;
        QStringList numbers;
        for (int packet = 1; packet <= count.PacketCount; ++packet) {
            const TNimboPacket rows
                = ParseRecordPacket(NimboRequest(NimboSearchPath::MainSearch
                                        + BuildMainSearchQuery(client, country, QString(), years, packet)),
                    TNimboLookupSnapshot());
            EXPECT_EQ(rows.Skipped, 0);
            for (const TImportStampRow& row : rows.Rows)
                numbers.append(row.Value(QStringLiteral("UNIQUE_NUMBER")).toString());
        }
        QStringList expectedNumbers;
        for (const TCatalogStamp* stamp : expected)
            expectedNumbers.append(stamp->Number());
        EXPECT_EQ(numbers, expectedNumbers) << c.Country << c.Years;
    }

    // The fault hits one request only: packet 1 arrives whole, the first try at packet 2 fails as
    // a connection error, and the retry gets its full 100 rows.
    server.SetFaultOnRequest(CatalogPath::MainSearch, 2, TCatalogFault::cfDropMidBody);
    const auto fetch = [&](int APacket) {
        return ParseRecordPacket(
            NimboRequest(NimboSearchPath::MainSearch
                + BuildMainSearchQuery(client, QStringLiteral("14"), QString(), QString(), APacket)),
            TNimboLookupSnapshot());
    };
    EXPECT_EQ(fetch(1).Rows.size(), 100);
    EXPECT_THROW(fetch(2), EHttpError);
    EXPECT_EQ(fetch(2).Rows.size(), 100);
    qunsetenv("VELORA_SERVICE_URL");
}

} // namespace
