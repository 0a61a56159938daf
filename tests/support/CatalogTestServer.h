#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

// Our own stand-in for the catalogue and update services, for tests and manual
// tries: plain HTTP/1.1 on 127.0.0.1, answers built from a small data set of
// countries, keywords and stamp records (tests/support/catalog), in the reply
// grammar the program reads.
//
// Life cycle and threading: the owner creates it, calls Start() and destroys it
// (or calls Stop()). The sockets live on a thread of their own, so a test may
// block in a request on its own thread while the server answers. Every public
// member may be called from any thread; scripts take effect for the next request.
namespace CatalogPath {
inline const QString Probe = QStringLiteral("/Common/IsInternetConnection.php");
inline const QString LookupList = QStringLiteral("/Nimbo/NimboStampLookupList.php");
inline const QString ParamsCountList = QStringLiteral("/Nimbo/NimboStampSearchParamsCountList.php");
inline const QString RecCount = QStringLiteral("/Nimbo/NimboStampSearchRecCount.php");
inline const QString MainSearch = QStringLiteral("/Nimbo/NimboStampMainSearch.php");
inline const QString LatestVersion = QStringLiteral("/Common/CheckUpdate_GetLatestVersion.php");
inline const QString VersionInfo = QStringLiteral("/Common/CheckUpdate.php");
// Followed by the version group ("2014").
inline const QString SetupPrefix = QStringLiteral("/Get/product/velora_");
} // namespace CatalogPath

// The year entry of the parameter counts that stands for the stamps without a year
// has this identifier; its display text begins with "Unknown".
inline const QString CatalogUnknownYearId = QStringLiteral("0");

// Faults a path can be told to show.
enum class TCatalogFault {
    cfNone,
    // Read the request and answer nothing until ReleaseHangs() or Stop().
    cfHang,
    // Announce the whole body, send half of it and close the connection.
    cfDropMidBody,
    // Send the head at once and then the body one byte every half second: fast
    // enough for any low-speed limit, too slow ever to end (a body shorter than
    // 1000 bytes is padded with trailing blanks, so it lasts over eight minutes).
    cfTrickle,
    // Answer HTTP 500.
    cfServerError,
    // Record lists get one extra record with too few fields in front; the
    // record count answers one item only.
    cfShortRecord,
    // Record lists get one extra record in front whose identifier is missing
    // (lookup list), whose count is not a number (parameter counts) or whose
    // print run is not a number (record packets); the record count answers
    // words instead of numbers.
    cfMalformedRecord,
    // Record lists get one extra record in front whose name holds "\u"
    // followed by four characters that are not hexadecimal.
    cfBadEscape,
    // Record packets get one extra record in front whose catalogue number is "X-17".
    cfBadNumber,
    // Record packets get one extra record in front without a catalogue number.
    cfNoNumber,
    // Record packets answer an HTML error page with status 200 instead of the list.
    cfGarbagePage,
};

// One request as it arrived.
struct TCatalogRequest
{
    QString Line; // the raw request line: "GET /path?query HTTP/1.1"
    QString Method;
    QString Target; // "path?query" exactly as sent
    QString Path;
    QString Query; // the raw text after "?", empty when none
    QMap<QString, QString> Headers; // names in lower case
    // Query parameters written with "=", their values percent-decoded.
    QMap<QString, QString> Params;
    // Query parameters sent bare ("&p2").
    QStringList BareParams;

    bool HasParam(const QString& AName) const { return Params.contains(AName) || BareParams.contains(AName); }
    QString Param(const QString& AName) const { return Params.value(AName); }
};

// A country or keyword of the data set.
struct TCatalogItem
{
    QString Number;
    QString NameEn;
    QString NameDe;

    // The name in a catalogue language; English for every language but "de".
    QString Name(const QString& ALanguage) const;
};

// A stamp record of the data set.
struct TCatalogStamp
{
    QStringList Fields; // the texts of the record packet's fields 0 to 20
    QByteArray Picture; // JPEG bytes; empty when the service has no picture

    QString Number() const { return Fields.value(0); }
    QString Country() const { return Fields.value(2); }
    QString Year() const { return Fields.value(7); }
    QStringList Keywords() const;
};

// A catalogue made up in place of the data set's stamps, for searches of thousands of
// records: the data set's countries and keywords, AStampCount stamps numbered from
// 500001, every 13th without an issue year, every 25th with a picture. The same count
// gives the same catalogue.
struct TCatalogGenerated
{
    int StampCount = 5000;
};

// The records of a generated catalogue as rows of the stamps table (fields 0 to 20 and
// the picture flag); exposed so tests can state what the service holds.
QList<QStringList> GenerateCatalogStampRows(
    const TCatalogGenerated& AGenerated, const QList<TCatalogItem>& ACountries, const QList<TCatalogItem>& AKeywords);

class TCatalogTestServer
{
public:
    TCatalogTestServer();
    // Serves the generated catalogue in place of the data set's stamps.
    explicit TCatalogTestServer(const TCatalogGenerated& AGenerated);
    ~TCatalogTestServer();
    TCatalogTestServer(const TCatalogTestServer&) = delete;
    TCatalogTestServer& operator=(const TCatalogTestServer&) = delete;

    // Listens on 127.0.0.1 at APort (0: a free port the system picks). False
    // when the port cannot be taken.
    bool Start(quint16 APort = 0);
    // Closes every connection, hanging ones too. Called by the destructor.
    void Stop();
    quint16 Port() const;
    // "http://127.0.0.1:<port>", without a trailing slash.
    QString BaseUrl() const;

    // The data set the answers are built from.
    const QList<TCatalogItem>& Countries() const;
    const QList<TCatalogItem>& Keywords() const;
    const QList<TCatalogStamp>& Stamps() const;
    const TCatalogStamp* FindStamp(const QString& ANumber) const;
    // The stamps a search matches, in the order the packets carry them. Empty
    // values match everything; AKeywords and AYears may list several values
    // joined by ",": a stamp must carry every keyword and have one of the years
    // ("UnknownYear" stands for the stamps without a year).
    QList<const TCatalogStamp*> Match(const QString& ACountry, const QString& AKeywords, const QString& AYears) const;

    // Field encoding of the service: characters outside ASCII become "\u" and
    // four hexadecimal digits, "/" becomes "\/", the result is Base64 text.
    static QString EncodeField(const QString& AText);

    // Scripts. A scripted reply replaces the answer of a path, whatever the query.
    void SetReply(const QString& APath, const QByteArray& ABody, int AStatus = 200);
    void SetFault(const QString& APath, TCatalogFault AFault);
    // APath answers "302 Found" pointing at ALocation (a path of this server or a full URL).
    void SetRedirect(const QString& APath, const QString& ALocation);
    // The probe answers "Msg:" followed by AText.
    void SetProbeMessage(const QString& AText);
    // Only the ANumber-th request of APath from now on (1: the next one) shows AFault;
    // the others get their normal answer. Cleared by ClearScripts().
    void SetFaultOnRequest(const QString& APath, int ANumber, TCatalogFault AFault);
    // Requests of APath are answered AMilliseconds after they arrived (0: at once).
    void SetReplyDelay(const QString& APath, int AMilliseconds);
    // Records per packet (10 at start).
    void SetPacketSize(int APacketSize);
    // What the update service offers (at start: the version the program has,
    // 1017 in group 2014).
    void SetLatestVersion(const QString& ACode, const QString& AName, const QString& AGroup, const QString& AFileName);
    // The body of the setup download of the offered group.
    void SetSetupFile(const QByteArray& ABody);
    QByteArray SetupFile() const;
    // Back to the answers of the data set; releases hanging requests.
    void ClearScripts();
    // Hanging requests get their normal answer now.
    void ReleaseHangs();

    // Every request so far, oldest first.
    QList<TCatalogRequest> Requests() const;
    // Their raw request lines.
    QStringList RequestLines() const;
    // "path?query" of each request (only those of APath when given), exactly as sent.
    QStringList RequestTargets(const QString& APath = QString()) const;
    void ClearRequests();
    // Waits until at least ACount requests arrived; false on time-out.
    bool WaitForRequests(int ACount, int ATimeoutMs) const;

private:
    class TWorker;
    friend class TWorker;
    // Builds the answer of a request from the data set and the scripts.
    struct TAnswer;
    TAnswer Answer(const TCatalogRequest& ARequest) const;

    struct TState;
    std::unique_ptr<TState> FState;
    TWorker* FWorker = nullptr;
};
