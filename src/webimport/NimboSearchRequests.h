#pragma once

#include "framework/TesTypes.h"

#include <QString>

#include <atomic>

// The three requests of the web catalogue search: the parameter counts (which
// countries, keywords and issue years exist, with their record counts), the record
// count of a search and its record packets. Builders are pure; the request routines
// keep no state and may run on any thread (the search worker sends the record count
// and the packets, the search-parameter dialog the parameter counts).

namespace NimboSearchPath {
inline const QString ParamsCountList = QStringLiteral("/Nimbo/NimboStampSearchParamsCountList.php");
inline const QString RecCount = QStringLiteral("/Nimbo/NimboStampSearchRecCount.php");
inline const QString MainSearch = QStringLiteral("/Nimbo/NimboStampMainSearch.php");
} // namespace NimboSearchPath

// The year value that asks the catalogue for the records without an issue year.
inline const QString NimboUnknownYear = QStringLiteral("UnknownYear");

// More records than this are never fetched in one search; the user narrows the
// search (fewer years) instead.
constexpr int NimboSearchLimit = 2000;

// A reply of the catalogue that cannot be read (a record count that is not a number,
// a packet size of 0). Told apart from EHttpError, so a bad reply is never reported as
// an interrupted connection.
class ENimboDataError : public EError
{
public:
    using EError::EError;
};

// What the program tells the service about itself in a packet request. Taken from
// Settings on the user-interface thread, so a worker never reads Settings.
struct TNimboClientInfo
{
    QString OSVersion;
    QString AppVersion;
    QString Language;
};
// A snapshot of Settings (empty values while there is no Settings).
TNimboClientInfo NimboClientInfoFromSettings();

// "?&p1=<country>&p2=<keywords>&p3=<years>", each parameter bare when its value is
// blank ("?&p1=12&p2&p3").
QString BuildSearchCountQuery(const QString& ACountry, const QString& AKeywords, const QString& AIssuedYears);

// The packet request: p1 and p2 name the program, p3 and p4 its system and version,
// p5 to p9 bare, p10 the catalogue language, p11 to p13 the search (bare when blank),
// p14 the packet number counted from 1.
QString BuildMainSearchQuery(const TNimboClientInfo& AClient, const QString& ACountry, const QString& AKeywords,
    const QString& AIssuedYears, int APacketNumber);

// The parameter-count query: "?&p1[=country]&p2[=keyword]", and "&p3=1" on the
// dialog's first load.
QString BuildParamCountQuery(const QString& ACountry, const QString& AKeyword, bool AFirstLoad);

// Packet size and record count of a search, and the packets that carry it.
struct TNimboRecordCount
{
    int PacketSize = 0;
    int RecordCount = 0;
    int PacketCount = 0;
};

// Number of packets of APacketSize that hold ARecordCount records (0 for none).
// Raises ENimboDataError for a packet size below 1 or a negative count.
int NimboPacketCount(int APacketSize, int ARecordCount);

// Reads "<packet size>;<record count>". Raises ENimboDataError for anything else.
TNimboRecordCount ParseRecordCountReply(const QString& AReply);

// Sends a request to the catalogue service and returns the reply as text. Raises
// EHttpError when the connection or the server fails. Any thread.
QString NimboRequest(const QString& APathAndQuery, const std::atomic_bool* AAbort = nullptr);

// The record count of a search. Raises EHttpError or ENimboDataError. Any thread.
TNimboRecordCount RequestRecordCount(const QString& ACountry, const QString& AKeywords, const QString& AIssuedYears,
    const std::atomic_bool* AAbort = nullptr);
