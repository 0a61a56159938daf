/*
 * Builds the query strings of the three catalogue requests, sends them through HttpGetText and
 * reads the record-count reply. Client details are copied from Settings into TNimboClientInfo, so
 * building a packet query reads no settings. RequestRecordCount chains the count query,
 * NimboRequest and ParseRecordCountReply, which also derives the packet count. A reply that cannot
 * be read raises ENimboDataError, while transport failures come as EHttpError from the request.
 */
#include "webimport/NimboSearchRequests.h"

#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesWeb.h"
#include "platform/net/HttpClient.h"

namespace {

// A whole number as the service writes it; blanks around it are allowed.
bool ReadCount(const QString& AText, int& AValue)
{
    bool ok = false;
    // toInt reports failure both for text that is not a number and for a value outside the int
    // range.
    AValue = AText.trimmed().toInt(&ok);
    return ok;
}

} // namespace

TNimboClientInfo NimboClientInfoFromSettings()
{
    TNimboClientInfo info;
    // Without Settings every field stays an empty string.
    if (Settings) {
        info.OSVersion = Settings->OSVersion;
        info.AppVersion = Settings->AppVersion;
        info.Language = Settings->NimboLanguage;
    }
    return info;
}

QString BuildSearchCountQuery(const QString& ACountry, const QString& AKeywords, const QString& AIssuedYears)
{
    return TWebQuery(QString(), true)
        .AddOptional(QStringLiteral("p1"), ACountry)
        .AddOptional(QStringLiteral("p2"), AKeywords)
        .AddOptional(QStringLiteral("p3"), AIssuedYears)
        .Text();
}

QString BuildMainSearchQuery(const TNimboClientInfo& AClient, const QString& ACountry, const QString& AKeywords,
    const QString& AIssuedYears, int APacketNumber)
{
    TWebQuery query(QString(), true);
    query.AddValue(QStringLiteral("p1"), TesResourceString::ProductApplicationID())
        .AddValue(QStringLiteral("p2"), TesResourceString::ProductGroup())
        .AddValue(QStringLiteral("p3"), AClient.OSVersion)
        .AddValue(QStringLiteral("p4"), AClient.AppVersion);
    // p5 to p9 are always sent bare, so the search values stay at p11 to p13 and the packet number
    // at p14.
    for (int bare = 5; bare <= 9; ++bare)
        query.AddBare(QStringLiteral("p%1").arg(bare));
    return query.AddValue(QStringLiteral("p10"), AClient.Language)
        .AddOptional(QStringLiteral("p11"), ACountry)
        .AddOptional(QStringLiteral("p12"), AKeywords)
        .AddOptional(QStringLiteral("p13"), AIssuedYears)
        .AddValue(QStringLiteral("p14"), QString::number(APacketNumber))
        .Text();
}

QString BuildParamCountQuery(const QString& ACountry, const QString& AKeyword, bool AFirstLoad)
{
    TWebQuery query(QString(), true);
    query.AddOptional(QStringLiteral("p1"), ACountry).AddOptional(QStringLiteral("p2"), AKeyword);
    // On later loads p3 is left out entirely rather than sent bare.
    if (AFirstLoad)
        query.AddValue(QStringLiteral("p3"), QStringLiteral("1"));
    return query.Text();
}

int NimboPacketCount(int APacketSize, int ARecordCount)
{
    if (APacketSize < 1 || ARecordCount < 0)
        throw ENimboDataError(
            TesResourceString::UnreadableCatalogueReply(QStringLiteral("%1;%2").arg(APacketSize).arg(ARecordCount)));
    // Rounds up: 2000 records in packets of 50 give 40 packets, 2001 give 41, and 0 records give
    // 0.
    return ARecordCount / APacketSize + (ARecordCount % APacketSize != 0 ? 1 : 0);
}

TNimboRecordCount ParseRecordCountReply(const QString& AReply)
{
    const QStringList items = AReply.trimmed().split(QLatin1Char(';'));
    TNimboRecordCount result;
    // Items after the second are ignored: "50;120;x" reads packet size 50 and 120 records, giving
    // 3 packets. A packet size of 0 reads here but raises in NimboPacketCount.
    if (items.size() < 2 || !ReadCount(items.at(0), result.PacketSize) || !ReadCount(items.at(1), result.RecordCount))
        throw ENimboDataError(TesResourceString::UnreadableCatalogueReply(AReply.trimmed().left(100)));
    result.PacketCount = NimboPacketCount(result.PacketSize, result.RecordCount);
    return result;
}

QString NimboRequest(const QString& APathAndQuery, const std::atomic_bool* AAbort)
{
    // The reply bytes are taken as UTF-8; AAbort goes on to HttpGetText so a stop can end the
    // transfer.
    return QString::fromUtf8(HttpGetText(ServiceUrl(APathAndQuery), AAbort));
}

TNimboRecordCount RequestRecordCount(
    const QString& ACountry, const QString& AKeywords, const QString& AIssuedYears, const std::atomic_bool* AAbort)
{
    return ParseRecordCountReply(
        NimboRequest(NimboSearchPath::RecCount + BuildSearchCountQuery(ACountry, AKeywords, AIssuedYears), AAbort));
}
