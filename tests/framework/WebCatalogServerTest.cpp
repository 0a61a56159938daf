// The catalogue test server stands in for the real services in the tests of
// the lookup refresh, the web search and the update check; these checks keep
// its answers in the grammar the program reads.
#include "CatalogTestServer.h"
#include "framework/TesCodec.h"
#include "framework/TesWeb.h"
#include "platform/net/HttpClient.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// A fatal failure in SetUp keeps gtest from running the test body, so no test talks to a server
// that did not start.
class WebCatalogServerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FServer.Start()); }

    QString Get(const TWebQuery& AQuery) const
    {
        // The reply bytes are read as UTF-8 before the split helpers see them.
        return QString::fromUtf8(HttpGetText(FServer.BaseUrl() + AQuery.Text()));
    }

    // The two halves of a two-list reply, cut at its first bar, each split into records.
    static std::pair<QStringList, QStringList> SplitTwoLists(const QString& AReply)
    {
        // Example: "[[1,A];]|[[2,B]]" has its bar at index 8, giving "[[1,A];]|" with the bar and
        // "|[[2,B]]" starting with it, the two shapes SplitBracketList reads. With no bar, the
        // first list is empty and the whole reply becomes the second.
        const qsizetype LBar = AReply.indexOf(QLatin1Char('|'));
        QStringList LFirst, LSecond;
        SplitBracketList(LBar < 0 ? QString() : AReply.left(LBar + 1), LFirst);
        SplitBracketList(LBar < 0 ? AReply : AReply.mid(LBar), LSecond);
        return { LFirst, LSecond };
    }

    static QStringList Column(const QStringList& ARecords, int AField)
    {
        QStringList LValues;
        QStringList LFields;
        for (const QString& LRecord : ARecords) {
            SplitCommaList(LRecord, LFields);
            // QStringList::value gives an empty string where a record has too few fields, so a
            // short record never reads out of range; SplitCommaList replaces LFields on each call,
            // so nothing carries over between records.
            LValues.append(DecodeBase64ToText(LFields.value(AField)));
        }
        return LValues;
    }

    TCatalogTestServer FServer;
};

TEST_F(WebCatalogServerTest, RequestLogKeepsQueriesAsSent)
{
    // The true argument starts the query with "?&"; the empty optional p2 goes out as a bare name,
    // and the blanks and ampersand in p3 are percent-encoded so they cannot start a parameter.
    const TWebQuery LQuery = TWebQuery(CatalogPath::RecCount, true)
                                 .AddOptional(QStringLiteral("p1"), QStringLiteral("44"))
                                 .AddOptional(QStringLiteral("p2"), QString())
                                 .AddOptional(QStringLiteral("p3"), QStringLiteral("1985,1987 & more"));
    Get(LQuery);
    EXPECT_EQ(FServer.RequestTargets(CatalogPath::RecCount),
        QStringList { QStringLiteral("/Nimbo/NimboStampSearchRecCount.php?&p1=44&p2&p3=1985,1987%20%26%20more") });
    // Parsing decodes p3 back, lists p2 as bare, and shows that the encoded ampersand did not
    // split off a parameter called more.
    const TCatalogRequest LRequest = FServer.Requests().last();
    EXPECT_EQ(LRequest.Param(QStringLiteral("p3")), QStringLiteral("1985,1987 & more"));
    EXPECT_EQ(LRequest.BareParams, QStringList { QStringLiteral("p2") });
    EXPECT_FALSE(LRequest.HasParam(QStringLiteral("more")));
}

TEST_F(WebCatalogServerTest, LookupListHoldsCountriesThenKeywordsInTheLanguageAsked)
{
    for (const QString& LLanguage : { QStringLiteral("en"), QStringLiteral("de") }) {
        SCOPED_TRACE(qPrintable(LLanguage));
        const auto [LCountries, LKeywords]
            = SplitTwoLists(Get(TWebQuery(CatalogPath::LookupList).AddValue(QStringLiteral("p1"), LLanguage)));
        const auto LExpect = [&](const QStringList& ARecords, const QList<TCatalogItem>& AItems) {
            QStringList LNumbers, LNames;
            for (const TCatalogItem& LItem : AItems) {
                LNumbers.append(LItem.Number);
                LNames.append(LItem.Name(LLanguage));
            }
            EXPECT_EQ(Column(ARecords, 0), LNumbers);
            // Names outside ASCII travel as escapes; the program's own decoder gets them back.
            QStringList LDecodedNames;
            for (const QString& LName : Column(ARecords, 1))
                LDecodedNames.append(UnescapeWebText(LName));
            EXPECT_EQ(LDecodedNames, LNames);
        };
        LExpect(LCountries, FServer.Countries());
        LExpect(LKeywords, FServer.Keywords());
    }
    // Before unescaping, this English name still holds the literal escape text, so non-ASCII names
    // really travel escaped.
    EXPECT_TRUE(Column(
        SplitTwoLists(Get(TWebQuery(CatalogPath::LookupList).AddValue(QStringLiteral("p1"), QStringLiteral("en"))))
            .first,
        1)
                    .contains(QStringLiteral("C\\u00f4te d'Ivoire")));
}

TEST_F(WebCatalogServerTest, FaultsPutOneBadRecordInFront)
{
    struct TCase
    {
        TCatalogFault Fault;
        int FieldCount;
        int Field;
        QString Value;
    };
    // Each fault adds one bad record ahead of the countries: one field holding "998", three fields
    // with an empty first field, or a name whose escape has non-hex digits.
    const TCase LCases[] = {
        { TCatalogFault::cfShortRecord, 1, 0, QStringLiteral("998") },
        { TCatalogFault::cfMalformedRecord, 3, 0, QString() },
        { TCatalogFault::cfBadEscape, 3, 1, QStringLiteral("Bad \\uZZZZ name") },
    };
    for (const TCase& LCase : LCases) {
        SCOPED_TRACE(int(LCase.Fault));
        FServer.SetFault(CatalogPath::LookupList, LCase.Fault);
        const auto [LCountries, LKeywords] = SplitTwoLists(
            Get(TWebQuery(CatalogPath::LookupList).AddValue(QStringLiteral("p1"), QStringLiteral("en"))));
        // ASSERT here guarantees at least one country record, so first() below is never called on
        // an empty list.
        ASSERT_EQ(LCountries.size(), FServer.Countries().size() + 1);
        EXPECT_EQ(LKeywords.size(), FServer.Keywords().size());
        QStringList LFields;
        SplitCommaList(LCountries.first(), LFields);
        EXPECT_EQ(LFields.size(), LCase.FieldCount);
        EXPECT_EQ(DecodeBase64ToText(LFields.value(LCase.Field)), LCase.Value);
    }
}

TEST_F(WebCatalogServerTest, PacketsCarryEveryMatchOnce)
{
    FServer.SetPacketSize(4);
    const QString LCount = Get(TWebQuery(CatalogPath::RecCount, true)
                                   .AddOptional(QStringLiteral("p1"), QString())
                                   .AddOptional(QStringLiteral("p2"), QStringLiteral("3"))
                                   .AddOptional(QStringLiteral("p3"), QString()));
    const QList<const TCatalogStamp*> LExpected = FServer.Match(QString(), QStringLiteral("3"), QString());
    ASSERT_GT(LExpected.size(), 4);
    // The count reply is the packet size, a semicolon, then the number of matches.
    EXPECT_EQ(LCount, QStringLiteral("4;%1").arg(LExpected.size()));

    QStringList LNumbers;
    QSet<QString> LWithPicture;
    // (N + 3) / 4 is the packet count rounded up, plus one packet asked past the end: for 9
    // matches packets 1 to 4 are fetched, and the last must add nothing or the comparison below
    // fails.
    for (int LPacket = 1; LPacket <= (LExpected.size() + 3) / 4 + 1; ++LPacket) {
        QStringList LRecords;
        SplitBracketList(Get(TWebQuery(CatalogPath::MainSearch, true)
                                 .AddValue(QStringLiteral("p10"), QStringLiteral("en"))
                                 .AddOptional(QStringLiteral("p12"), QStringLiteral("3"))
                                 .AddValue(QStringLiteral("p14"), QString::number(LPacket))),
            LRecords);
        QStringList LFields;
        for (const QString& LRecord : LRecords) {
            SplitCommaList(LRecord, LFields);
            // Field 0 is the number, field 21 is "1" when a picture follows, and field 23 holds
            // the picture as Base64 of raw bytes, hence QByteArray rather than the text decoder.
            ASSERT_EQ(LFields.size(), 24);
            LNumbers.append(DecodeBase64ToText(LFields.at(0)));
            if (DecodeBase64ToText(LFields.at(21)) == QLatin1String("1")) {
                EXPECT_EQ(
                    QByteArray::fromBase64(LFields.at(23).toLatin1()), FServer.FindStamp(LNumbers.last())->Picture);
                LWithPicture.insert(LNumbers.last());
            }
        }
    }
    QStringList LExpectedNumbers;
    for (const TCatalogStamp* LStamp : LExpected)
        LExpectedNumbers.append(LStamp->Number());
    // Same numbers in the same order means every match came exactly once across the packets.
    EXPECT_EQ(LNumbers, LExpectedNumbers);
    // At least one record must have taken the picture branch, or the byte check above never ran.
    EXPECT_FALSE(LWithPicture.isEmpty());
}

} // namespace
