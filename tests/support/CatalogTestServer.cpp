/*
 * Serves the test stamp catalogue over HTTP on the loopback interface, from a worker object
 * running on its own thread. The countries, keywords and stamps are loaded in the constructor and
 * never change afterwards. Scripts, faults, delays and version data are set from the test thread
 * under the shared mutex. For each connection, the worker reads the request head, records it in
 * Requests and wakes any waiters, then asks Answer() for a reply. The reply is then sent at once,
 * after a delay, held until ReleaseHangs, or trickled out byte by byte. Start must come before any
 * requests, and Stop joins the thread.
 */
#include "CatalogTestServer.h"

#include <QBuffer>
#include <QColor>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWaitCondition>

#include <algorithm>
#include <memory>

// The data set is compiled into the library, so the standalone runner finds it
// wherever it is started.
static void InitCatalogResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this free function at
    // global scope. The constructor calls it before it reads any file under ":/catalog/".
    Q_INIT_RESOURCE(catalog);
}

namespace {

// Records per search packet. SetPacketSize changes it, and ResetScripts restores it.
constexpr int CDefaultPacketSize = 10;

// Scripted behaviour for one path. HasReply makes Body, Status and Location replace the generated
// answer. Fault can be set with or without a reply.
struct TScript
{
    bool HasReply = false;
    QByteArray Body;
    int Status = 200;
    QString Location;
    TCatalogFault Fault = TCatalogFault::cfNone;
};

// Blank lines and lines starting with '#' are skipped. A line with the wrong number of
// tab-separated cells stops the run with qFatal.
QList<QStringList> ReadTable(const QString& AResource, int AColumns)
{
    QList<QStringList> LRows;
    QFile LFile(AResource);
    if (!LFile.open(QIODevice::ReadOnly))
        qFatal("catalogue test data missing: %s", qPrintable(AResource));
    QTextStream LStream(&LFile);
    LStream.setEncoding(QStringConverter::Utf8);
    while (!LStream.atEnd()) {
        const QString LLine = LStream.readLine();
        if (LLine.trimmed().isEmpty() || LLine.startsWith(QLatin1Char('#')))
            continue;
        QStringList LCells = LLine.split(QLatin1Char('\t'));
        if (LCells.size() != AColumns)
            qFatal(
                "catalogue test data %s: %d columns expected: %s", qPrintable(AResource), AColumns, qPrintable(LLine));
        LRows.append(LCells);
    }
    return LRows;
}

// A small picture that differs from stamp to stamp, so a test can tell them apart.
QByteArray MakePicture(const QString& ANumber)
{
    // Both hues come from the hash of the number, so the same number always gives the same
    // picture. For example, the background hue is the hash modulo 360 and the foreground hue is
    // the hash divided by 360, taken modulo 360.
    const uint LSeed = qHash(ANumber);
    const QColor LBack = QColor::fromHsv(int(LSeed % 360), 160, 230);
    const QColor LFront = QColor::fromHsv(int((LSeed / 360) % 360), 200, 120);
    QImage LImage(48, 36, QImage::Format_RGB32);
    LImage.fill(LBack);
    // Fills a 28 by 20 block in the foreground colour. Pixels where x + y is a multiple of 7 keep
    // the background, which leaves diagonal stripes.
    for (int LY = 8; LY < 28; ++LY)
        for (int LX = 10; LX < 38; ++LX)
            if ((LX + LY) % 7 != 0)
                LImage.setPixelColor(LX, LY, LFront);
    QByteArray LBytes;
    QBuffer LBuffer(&LBytes);
    LBuffer.open(QIODevice::WriteOnly);
    // Saves as JPEG at quality 75. The run stops if no JPEG writer is available.
    if (!LImage.save(&LBuffer, "JPG", 75))
        qFatal("catalogue test server: JPEG writer not available");
    return LBytes;
}

QString RecordText(const QStringList& AFields)
{
    return AFields.join(QLatin1Char(','));
}

// One list: "[[" records joined by "];[" "]]".
QString ListText(const QStringList& ARecords)
{
    return QStringLiteral("[[") + ARecords.join(QStringLiteral("];[")) + QStringLiteral("]]");
}

// The first of two lists closes with "];]|", so either half splits cleanly at the bar.
QString TwoListsText(const QStringList& AFirst, const QStringList& ASecond)
{
    // For example, TwoListsText({"a"}, {"b"}) gives "[[a];]|[[b]]".
    return QStringLiteral("[[") + AFirst.join(QStringLiteral("];[")) + QStringLiteral("];]|") + ListText(ASecond);
}

QString RawBase64(const QString& ALatin1)
{
    // toLatin1 would replace any character outside Latin-1. EncodeField escapes everything above
    // 127 first, so only ASCII reaches this point.
    return QString::fromLatin1(ALatin1.toLatin1().toBase64());
}

QSet<QString> SplitValues(const QString& AText)
{
    QSet<QString> LValues;
    // For example, " 2001, ,2003" gives {"2001", "2003"}.
    for (const QString& LValue : AText.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!LValue.trimmed().isEmpty())
            LValues.insert(LValue.trimmed());
    return LValues;
}

QByteArray ReasonPhrase(int AStatus)
{
    switch (AStatus) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 302:
        return "Found";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    default:
        // Any status not listed here still gets a reason phrase, so the status line stays well
        // formed.
        return "Status";
    }
}

} // namespace

QString TCatalogItem::Name(const QString& ALanguage) const
{
    // Only "de", after trimming, chooses the German name, and only when one exists. Every other
    // language gets the English name.
    return ALanguage.trimmed() == QLatin1String("de") && !NameDe.isEmpty() ? NameDe : NameEn;
}

QStringList TCatalogStamp::Keywords() const
{
    // Field 20 holds the keyword numbers joined by '|'.
    return Fields.value(20).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// The reply the worker sends. Fault and DelayMs control how it is sent, not what it contains.
struct TCatalogTestServer::TAnswer
{
    int Status = 200;
    QByteArray ContentType = "text/plain; charset=utf-8";
    QByteArray Body;
    QByteArray Location;
    TCatalogFault Fault = TCatalogFault::cfNone;
    int DelayMs = 0;
};

struct TCatalogTestServer::TState
{
    // Fixed after construction.
    QList<TCatalogItem> Countries;
    QList<TCatalogItem> Keywords;
    QList<TCatalogStamp> Stamps;

    // Guards every member from here down. The three lists above are read without it, because they
    // are fixed once the constructor ends.
    mutable QMutex Mutex;
    // Woken for each recorded request. WaitForRequests waits on it.
    mutable QWaitCondition RequestArrived;
    quint16 Port = 0;
    QHash<QString, TScript> Scripts;
    QString ProbeMessage;
    int PacketSize = CDefaultPacketSize;
    QString VersionCode, VersionName, VersionGroup, VersionFileName;
    QByteArray SetupFile;
    QList<TCatalogRequest> Requests;
    // Remaining counts down with each request to the path. The fault applies only to the request
    // that brings it to zero, and then the entry is removed.
    struct TCountedFault
    {
        int Remaining = 0;
        TCatalogFault Fault = TCatalogFault::cfNone;
    };
    QHash<QString, TCountedFault> CountedFaults;
    QHash<QString, int> ReplyDelays;

    void ResetScripts()
    {
        Scripts.clear();
        CountedFaults.clear();
        ReplyDelays.clear();
        ProbeMessage.clear();
        PacketSize = CDefaultPacketSize;
        VersionCode = QStringLiteral("1017");
        VersionName = QStringLiteral("Velora 2014 - 1.0 build 17");
        VersionGroup = QStringLiteral("2014");
        VersionFileName = QStringLiteral("velora2014_setup.exe");
        SetupFile.clear();
        // A fixed 200000-byte pattern, so a download test can compare the received bytes with
        // SetupFile().
        for (int LIndex = 0; LIndex < 200000; ++LIndex)
            SetupFile.append(char((LIndex * 31 + LIndex / 251) & 0xFF));
    }
};

// Lives on the server thread: owns the listening socket and the connections.
class TCatalogTestServer::TWorker : public QObject
{
public:
    explicit TWorker(TCatalogTestServer* AOwner)
        : FOwner(AOwner)
    { }

    // Server thread.
    bool Listen(quint16 APort)
    {
        // The server is a child of the worker, so it lives on the server thread. It listens only
        // on the loopback address, and port 0 lets the system choose a free port.
        FServer = new QTcpServer(this);
        if (!FServer->listen(QHostAddress::LocalHost, APort))
            return false;
        QObject::connect(FServer, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection on each signal, not just one.
            while (QTcpSocket* LSocket = FServer->nextPendingConnection())
                Accept(LSocket);
        });
        return true;
    }

    quint16 ServerPort() const { return FServer != nullptr ? FServer->serverPort() : 0; }

    // Server thread.
    void Shutdown()
    {
        FHanging.clear();
        FBuffers.clear();
        if (FServer == nullptr)
            return;
        // Disconnecting first means the disconnected handler, which removes hash entries and calls
        // deleteLater, does not run for sockets that the server's deletion is about to destroy.
        for (QTcpSocket* LSocket : FServer->findChildren<QTcpSocket*>())
            QObject::disconnect(LSocket, nullptr, this, nullptr);
        delete FServer; // its connections are its children
        FServer = nullptr;
    }

    // Server thread.
    void ReleaseHangs()
    {
        // Iterates over a copy. Send closes each socket, which can emit disconnected and remove
        // entries from FHanging during the loop.
        const auto LHanging = FHanging;
        FHanging.clear();
        for (auto LIt = LHanging.cbegin(); LIt != LHanging.cend(); ++LIt)
            Send(LIt.key(), LIt.value());
    }

private:
    void Accept(QTcpSocket* ASocket)
    {
        QObject::connect(ASocket, &QTcpSocket::readyRead, this, [this, ASocket] { Read(ASocket); });
        QObject::connect(ASocket, &QTcpSocket::disconnected, this, [this, ASocket] {
            FBuffers.remove(ASocket);
            FHanging.remove(ASocket);
            ASocket->deleteLater();
        });
    }

    void Read(QTcpSocket* ASocket)
    {
        // Collects bytes until the blank line that ends the head. A request body is never read.
        QByteArray& LBuffer = FBuffers[ASocket];
        LBuffer += ASocket->readAll();
        const qsizetype LEnd = LBuffer.indexOf("\r\n\r\n");
        if (LEnd < 0)
            return;
        const QByteArray LHead = LBuffer.left(LEnd);
        FBuffers.remove(ASocket);
        // Once the head is complete, further bytes are ignored. Each connection gets one answer
        // and is then closed.
        QObject::disconnect(ASocket, &QTcpSocket::readyRead, this, nullptr);

        // The request is recorded before it is answered, so WaitForRequests also counts requests
        // whose replies hang or are delayed.
        const TCatalogRequest LRequest = Parse(LHead);
        {
            QMutexLocker LLock(&FOwner->FState->Mutex);
            FOwner->FState->Requests.append(LRequest);
            FOwner->FState->RequestArrived.wakeAll();
        }
        const TAnswer LReply = FOwner->Answer(LRequest);
        // The reply is kept with its fault cleared. It is sent on ReleaseHangs, or dropped if the
        // client disconnects or Shutdown runs first.
        if (LReply.Fault == TCatalogFault::cfHang) {
            TAnswer LLater = LReply;
            LLater.Fault = TCatalogFault::cfNone;
            FHanging.insert(ASocket, LLater);
            return;
        }
        if (LReply.DelayMs > 0) {
            // QPointer becomes null if the client closes and the socket is deleted before the
            // timer fires, so no reply goes to a deleted socket.
            const QPointer<QTcpSocket> LSocket(ASocket);
            QTimer::singleShot(LReply.DelayMs, this, [LSocket, LReply] {
                if (LSocket)
                    Send(LSocket, LReply);
            });
            return;
        }
        Send(ASocket, LReply);
    }

    // For example, "GET /a?p1=de&x HTTP/1.1" gives Method "GET", Path "/a", Params {p1: "de"} and
    // BareParams ["x"]. Header names are lower-cased.
    static TCatalogRequest Parse(const QByteArray& AHead)
    {
        TCatalogRequest LRequest;
        const QList<QByteArray> LLines = AHead.split('\n');
        // trimmed() removes the '\r' left over from splitting the head at '\n'.
        LRequest.Line = QString::fromLatin1(LLines.value(0).trimmed());
        const QStringList LParts = LRequest.Line.split(QLatin1Char(' '));
        LRequest.Method = LParts.value(0);
        LRequest.Target = LParts.value(1);
        const QString& LTarget = LRequest.Target;
        const qsizetype LQuestion = LTarget.indexOf(QLatin1Char('?'));
        LRequest.Path = LQuestion < 0 ? LTarget : LTarget.left(LQuestion);
        LRequest.Query = LQuestion < 0 ? QString() : LTarget.mid(LQuestion + 1);
        for (const QString& LParam : LRequest.Query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype LEqual = LParam.indexOf(QLatin1Char('='));
            if (LEqual < 0)
                LRequest.BareParams.append(LParam);
            else
                LRequest.Params.insert(
                    LParam.left(LEqual), QUrl::fromPercentEncoding(LParam.mid(LEqual + 1).toLatin1()));
        }
        for (int LIndex = 1; LIndex < LLines.size(); ++LIndex) {
            const QByteArray LLine = LLines.at(LIndex).trimmed();
            const qsizetype LColon = LLine.indexOf(':');
            if (LColon > 0)
                LRequest.Headers.insert(QString::fromLatin1(LLine.left(LColon).trimmed()).toLower(),
                    QString::fromLatin1(LLine.mid(LColon + 1).trimmed()));
        }
        return LRequest;
    }

    static void Send(QTcpSocket* ASocket, const TAnswer& AReply)
    {
        TAnswer LReply = AReply;
        // The body is padded to 1000 bytes so the trickle lasts. At one byte per 500 ms, a 10-byte
        // body padded to 1000 takes about 500 seconds.
        if (LReply.Fault == TCatalogFault::cfTrickle && LReply.Body.size() < 1000)
            LReply.Body += QByteArray(1000 - LReply.Body.size(), ' ');
        QByteArray LHead = "HTTP/1.1 " + QByteArray::number(LReply.Status) + ' ' + ReasonPhrase(LReply.Status) + "\r\n";
        LHead += "Content-Type: " + LReply.ContentType + "\r\n";
        // Content-Length always states the full body size, even when cfDropMidBody later sends
        // only half of it.
        LHead += "Content-Length: " + QByteArray::number(LReply.Body.size()) + "\r\n";
        if (!LReply.Location.isEmpty())
            LHead += "Location: " + LReply.Location + "\r\n";
        LHead += "Connection: close\r\n\r\n";
        ASocket->write(LHead);
        if (LReply.Fault == TCatalogFault::cfTrickle) {
            // The timer belongs to the socket, so a closed connection or Stop() ends it.
            auto* LTimer = new QTimer(ASocket);
            // The lambda is copied into the connection, so the count of bytes sent lives in shared
            // storage that persists across timeouts.
            auto LSent = std::make_shared<qsizetype>(0);
            const QByteArray LBody = LReply.Body;
            QObject::connect(LTimer, &QTimer::timeout, ASocket, [ASocket, LTimer, LSent, LBody] {
                ASocket->write(LBody.mid(*LSent, 1));
                if (++*LSent >= LBody.size()) {
                    LTimer->stop();
                    ASocket->disconnectFromHost();
                }
            });
            LTimer->start(500);
            return;
        }
        if (LReply.Fault == TCatalogFault::cfDropMidBody)
            ASocket->write(LReply.Body.left(LReply.Body.size() / 2));
        else
            ASocket->write(LReply.Body);
        // Sends what is queued, then closes: a cut body arrives as a clean close
        // before the announced length.
        ASocket->disconnectFromHost();
    }

    TCatalogTestServer* FOwner;
    QTcpServer* FServer = nullptr;
    QHash<QTcpSocket*, QByteArray> FBuffers;
    QHash<QTcpSocket*, TAnswer> FHanging;
};

// Stamps whose column 21 is "1" get a generated picture. ResetScripts then sets the default
// scripted state.
TCatalogTestServer::TCatalogTestServer()
    : FState(std::make_unique<TState>())
{
    InitCatalogResources();
    for (const QStringList& LRow : ReadTable(QStringLiteral(":/catalog/countries.txt"), 3))
        FState->Countries.append({ LRow.at(0), LRow.at(1), LRow.at(2) });
    for (const QStringList& LRow : ReadTable(QStringLiteral(":/catalog/keywords.txt"), 3))
        FState->Keywords.append({ LRow.at(0), LRow.at(1), LRow.at(2) });
    for (const QStringList& LRow : ReadTable(QStringLiteral(":/catalog/stamps.txt"), 22)) {
        TCatalogStamp LStamp;
        LStamp.Fields = LRow.mid(0, 21);
        if (LRow.at(21) == QLatin1String("1"))
            LStamp.Picture = MakePicture(LRow.at(0));
        FState->Stamps.append(LStamp);
    }
    FState->ResetScripts();
}

// Delegating to the default constructor loads the countries and keywords from the resources. Its
// resource stamps are then discarded and replaced with the generated rows.
TCatalogTestServer::TCatalogTestServer(const TCatalogGenerated& AGenerated)
    : TCatalogTestServer()
{
    FState->Stamps.clear();
    for (const QStringList& LRow : GenerateCatalogStampRows(AGenerated, FState->Countries, FState->Keywords)) {
        TCatalogStamp LStamp;
        LStamp.Fields = LRow.mid(0, 21);
        if (LRow.at(21) == QLatin1String("1"))
            LStamp.Picture = MakePicture(LRow.at(0));
        FState->Stamps.append(LStamp);
    }
}

TCatalogTestServer::~TCatalogTestServer()
{
    Stop();
}

// Any earlier server is stopped first. Listen and ServerPort run on the new thread through
// blocking calls, so this returns only once listening has succeeded or failed. If it fails, Stop
// tears everything down and Port() reads 0.
bool TCatalogTestServer::Start(quint16 APort)
{
    Stop();
    auto* LThread = new QThread;
    LThread->setObjectName(QStringLiteral("CatalogTestServer"));
    FWorker = new TWorker(this);
    FWorker->moveToThread(LThread);
    LThread->start();
    bool LListening = false;
    QMetaObject::invokeMethod(
        FWorker, [&] { LListening = FWorker->Listen(APort); }, Qt::BlockingQueuedConnection);
    quint16 LPort = 0;
    QMetaObject::invokeMethod(
        FWorker, [&] { LPort = FWorker->ServerPort(); }, Qt::BlockingQueuedConnection);
    {
        QMutexLocker LLock(&FState->Mutex);
        FState->Port = LListening ? LPort : 0;
    }
    if (!LListening)
        Stop();
    return LListening;
}

// Must not be called from the server thread, because the blocking invoke would wait on itself. The
// worker is deleted here only after its thread has finished. Delayed and trickle timers end with
// the sockets that own them.
void TCatalogTestServer::Stop()
{
    if (FWorker == nullptr)
        return;
    QThread* LThread = FWorker->thread();
    QMetaObject::invokeMethod(
        FWorker, [this] { FWorker->Shutdown(); }, Qt::BlockingQueuedConnection);
    LThread->quit();
    LThread->wait();
    delete FWorker;
    FWorker = nullptr;
    delete LThread;
    QMutexLocker LLock(&FState->Mutex);
    FState->Port = 0;
}

quint16 TCatalogTestServer::Port() const
{
    QMutexLocker LLock(&FState->Mutex);
    return FState->Port;
}

QString TCatalogTestServer::BaseUrl() const
{
    // While the server is stopped, the port is 0 and the URL ends in ":0".
    return QStringLiteral("http://127.0.0.1:%1").arg(Port());
}

// Returned without locking, because the list is fixed after construction.
const QList<TCatalogItem>& TCatalogTestServer::Countries() const
{
    return FState->Countries;
}

const QList<TCatalogItem>& TCatalogTestServer::Keywords() const
{
    return FState->Keywords;
}

const QList<TCatalogStamp>& TCatalogTestServer::Stamps() const
{
    return FState->Stamps;
}

// A linear search. The returned pointer points into Stamps, which stays unchanged for the server's
// lifetime.
const TCatalogStamp* TCatalogTestServer::FindStamp(const QString& ANumber) const
{
    for (const TCatalogStamp& LStamp : FState->Stamps)
        if (LStamp.Number() == ANumber)
            return &LStamp;
    return nullptr;
}

// An empty country, keyword set or year set applies no filter. Every given keyword must be present
// on a stamp. The year "UnknownYear" matches stamps without a year.
QList<const TCatalogStamp*> TCatalogTestServer::Match(
    const QString& ACountry, const QString& AKeywords, const QString& AYears) const
{
    const QString LCountry = ACountry.trimmed();
    const QSet<QString> LKeywords = SplitValues(AKeywords);
    const QSet<QString> LYears = SplitValues(AYears);
    QList<const TCatalogStamp*> LResult;
    for (const TCatalogStamp& LStamp : FState->Stamps) {
        if (!LCountry.isEmpty() && LStamp.Country() != LCountry)
            continue;
        if (!LYears.isEmpty()
            && !LYears.contains(LStamp.Year().isEmpty() ? QStringLiteral("UnknownYear") : LStamp.Year()))
            continue;
        const QStringList LOwn = LStamp.Keywords();
        if (!std::all_of(
                LKeywords.cbegin(), LKeywords.cend(), [&](const QString& AKey) { return LOwn.contains(AKey); }))
            continue;
        LResult.append(&LStamp);
    }
    // Numbers are compared as strings, so "10" sorts before "9". The sort is stable, so equal
    // numbers keep the order of Stamps.
    std::stable_sort(LResult.begin(), LResult.end(),
        [](const TCatalogStamp* ALeft, const TCatalogStamp* ARight) { return ALeft->Number() < ARight->Number(); });
    return LResult;
}

QString TCatalogTestServer::EncodeField(const QString& AText)
{
    QString LEscaped;
    for (const QChar LChar : AText) {
        if (LChar.unicode() > 127)
            LEscaped += QStringLiteral("\\u%1").arg(LChar.unicode(), 4, 16, QLatin1Char('0'));
        else if (LChar == QLatin1Char('/'))
            LEscaped += QStringLiteral("\\/");
        else
            LEscaped += LChar;
    }
    return RawBase64(LEscaped);
}

// Replaces the generated answer for the path. It clears the Location left by an earlier redirect
// but keeps any fault set with SetFault.
void TCatalogTestServer::SetReply(const QString& APath, const QByteArray& ABody, int AStatus)
{
    QMutexLocker LLock(&FState->Mutex);
    TScript& LScript = FState->Scripts[APath];
    LScript.HasReply = true;
    LScript.Body = ABody;
    LScript.Status = AStatus;
    LScript.Location.clear();
}

// The fault applies to every request to the path until ClearScripts.
void TCatalogTestServer::SetFault(const QString& APath, TCatalogFault AFault)
{
    QMutexLocker LLock(&FState->Mutex);
    FState->Scripts[APath].Fault = AFault;
}

// Replaces any earlier counted fault for the path. With ANumber 2, the next request decrements the
// count to 1 and gets no fault, and the one after that gets the fault. Zero or a negative value
// never reaches zero, so the fault never fires.
void TCatalogTestServer::SetFaultOnRequest(const QString& APath, int ANumber, TCatalogFault AFault)
{
    QMutexLocker LLock(&FState->Mutex);
    FState->CountedFaults.insert(APath, { ANumber, AFault });
}

// The delay applies to every request to the path until ClearScripts.
void TCatalogTestServer::SetReplyDelay(const QString& APath, int AMilliseconds)
{
    QMutexLocker LLock(&FState->Mutex);
    FState->ReplyDelays.insert(APath, AMilliseconds);
}

// The body is cleared, so the reply carries only the 302 status and the Location.
void TCatalogTestServer::SetRedirect(const QString& APath, const QString& ALocation)
{
    QMutexLocker LLock(&FState->Mutex);
    TScript& LScript = FState->Scripts[APath];
    LScript.HasReply = true;
    LScript.Status = 302;
    LScript.Body.clear();
    LScript.Location = ALocation;
}

void TCatalogTestServer::SetProbeMessage(const QString& AText)
{
    QMutexLocker LLock(&FState->Mutex);
    FState->ProbeMessage = AText;
}

void TCatalogTestServer::SetPacketSize(int APacketSize)
{
    QMutexLocker LLock(&FState->Mutex);
    FState->PacketSize = APacketSize;
}

void TCatalogTestServer::SetLatestVersion(
    const QString& ACode, const QString& AName, const QString& AGroup, const QString& AFileName)
{
    QMutexLocker LLock(&FState->Mutex);
    FState->VersionCode = ACode;
    FState->VersionName = AName;
    FState->VersionGroup = AGroup;
    FState->VersionFileName = AFileName;
}

void TCatalogTestServer::SetSetupFile(const QByteArray& ABody)
{
    QMutexLocker LLock(&FState->Mutex);
    FState->SetupFile = ABody;
}

QByteArray TCatalogTestServer::SetupFile() const
{
    QMutexLocker LLock(&FState->Mutex);
    return FState->SetupFile;
}

// The lock is released before ReleaseHangs. The worker's Read takes the same mutex, and a blocking
// call into the worker while holding it could wait forever.
void TCatalogTestServer::ClearScripts()
{
    {
        QMutexLocker LLock(&FState->Mutex);
        FState->ResetScripts();
    }
    ReleaseHangs();
}

// Does nothing while the server is stopped.
void TCatalogTestServer::ReleaseHangs()
{
    if (FWorker != nullptr)
        QMetaObject::invokeMethod(
            FWorker, [this] { FWorker->ReleaseHangs(); }, Qt::BlockingQueuedConnection);
}

// Returns a copy taken under the lock, so callers can iterate it while new requests arrive.
QList<TCatalogRequest> TCatalogTestServer::Requests() const
{
    QMutexLocker LLock(&FState->Mutex);
    return FState->Requests;
}

QStringList TCatalogTestServer::RequestLines() const
{
    QStringList LLines;
    for (const TCatalogRequest& LRequest : Requests())
        LLines.append(LRequest.Line);
    return LLines;
}

// An empty path returns the targets of all requests.
QStringList TCatalogTestServer::RequestTargets(const QString& APath) const
{
    QStringList LTargets;
    for (const TCatalogRequest& LRequest : Requests())
        if (APath.isEmpty() || LRequest.Path == APath)
            LTargets.append(LRequest.Target);
    return LTargets;
}

void TCatalogTestServer::ClearRequests()
{
    QMutexLocker LLock(&FState->Mutex);
    FState->Requests.clear();
}

// Counts every request since the last ClearRequests, not only new ones. One deadline covers all
// the waits, and the loop re-checks the count after each wake.
bool TCatalogTestServer::WaitForRequests(int ACount, int ATimeoutMs) const
{
    QDeadlineTimer LDeadline(ATimeoutMs);
    QMutexLocker LLock(&FState->Mutex);
    while (FState->Requests.size() < ACount)
        if (!FState->RequestArrived.wait(&FState->Mutex, LDeadline))
            return FState->Requests.size() >= ACount;
    return true;
}

namespace {

// Shapes of the bad records a fault puts in front of a list.
QStringList FaultRecords(TCatalogFault AFault, const QStringList& AGoodRecordFields, int AShortLength,
    int AMalformedField, const QString& AMalformedValue, int ANameField)
{
    // Record faults return one bad record built from the good fields, and all other faults return
    // none, so callers can always prepend the result. For example, cfShortRecord with AShortLength
    // 1 keeps only the first field.
    QStringList LFields = AGoodRecordFields;
    switch (AFault) {
    case TCatalogFault::cfShortRecord:
        return { RecordText(LFields.mid(0, AShortLength)) };
    case TCatalogFault::cfMalformedRecord:
        LFields[AMalformedField] = AMalformedValue;
        return { RecordText(LFields) };
    case TCatalogFault::cfBadEscape:
        LFields[ANameField] = RawBase64(QStringLiteral("Bad \\uZZZZ name"));
        return { RecordText(LFields) };
    case TCatalogFault::cfBadNumber:
        LFields[0] = RawBase64(QStringLiteral("X-17"));
        return { RecordText(LFields) };
    case TCatalogFault::cfNoNumber:
        LFields[0] = QString();
        return { RecordText(LFields) };
    default:
        return {};
    }
}

} // namespace

// All mutable state is copied under the lock, and the reply is then built without it. The
// precedence is: a non-GET request gets 405, then cfServerError gives 500, then a scripted reply,
// then the generated reply for the path. The fault stays on the answer, so scripted replies can
// still hang, trickle or be cut.
TCatalogTestServer::TAnswer TCatalogTestServer::Answer(const TCatalogRequest& ARequest) const
{
    TAnswer LAnswer;
    TScript LScript;
    QString LProbeMessage;
    int LPacketSize;
    QString LVersionCode, LVersionName, LVersionGroup, LVersionFileName;
    QByteArray LSetupFile;
    {
        QMutexLocker LLock(&FState->Mutex);
        LScript = FState->Scripts.value(ARequest.Path);
        const auto LCounted = FState->CountedFaults.find(ARequest.Path);
        // The count goes down on every request to the path, including non-GET ones.
        if (LCounted != FState->CountedFaults.end() && --LCounted->Remaining == 0) {
            LScript.Fault = LCounted->Fault;
            FState->CountedFaults.erase(LCounted);
        }
        LAnswer.DelayMs = FState->ReplyDelays.value(ARequest.Path);
        LProbeMessage = FState->ProbeMessage;
        LPacketSize = FState->PacketSize;
        LVersionCode = FState->VersionCode;
        LVersionName = FState->VersionName;
        LVersionGroup = FState->VersionGroup;
        LVersionFileName = FState->VersionFileName;
        LSetupFile = FState->SetupFile;
    }
    LAnswer.Fault = LScript.Fault;
    if (ARequest.Method != QLatin1String("GET")) {
        LAnswer.Status = 405;
        return LAnswer;
    }
    if (LScript.Fault == TCatalogFault::cfServerError) {
        LAnswer.Status = 500;
        LAnswer.Body = "Internal Server Error";
        return LAnswer;
    }
    if (LScript.HasReply) {
        LAnswer.Status = LScript.Status;
        LAnswer.Body = LScript.Body;
        LAnswer.Location = LScript.Location.toUtf8();
        return LAnswer;
    }

    const TCatalogFault LFault = LScript.Fault;
    const QString& LPath = ARequest.Path;
    QString LText;
    // The probe answers "OK", or "Msg:" followed by the probe message when one is set.
    if (LPath == CatalogPath::Probe) {
        LText = LProbeMessage.isEmpty() ? QStringLiteral("OK") : QStringLiteral("Msg:") + LProbeMessage;
    } else if (LPath == CatalogPath::LookupList) {
        // Number, name in the catalogue language, and the record count the
        // program does not read.
        const QString LLanguage = ARequest.Param(QStringLiteral("p1"));
        // Counts over all stamps, regardless of any request parameters.
        const auto LRecords = [&](const QList<TCatalogItem>& AItems, bool AKeyword) {
            QStringList LResult;
            for (const TCatalogItem& LItem : AItems) {
                int LCount = 0;
                for (const TCatalogStamp& LStamp : FState->Stamps)
                    LCount += AKeyword ? LStamp.Keywords().contains(LItem.Number) : LStamp.Country() == LItem.Number;
                LResult.append(RecordText({ EncodeField(LItem.Number), EncodeField(LItem.Name(LLanguage)),
                    EncodeField(QString::number(LCount)) }));
            }
            return LResult;
        };
        QStringList LCountries = LRecords(FState->Countries, false);
        const QStringList LBad = FaultRecords(LFault,
            { EncodeField(QStringLiteral("998")), EncodeField(QStringLiteral("Nowhere")),
                EncodeField(QStringLiteral("0")) },
            1, 0, QString(), 1);
        // Any bad record goes in front of the real ones.
        LCountries = LBad + LCountries;
        LText = TwoListsText(LCountries, LRecords(FState->Keywords, true));
    } else if (LPath == CatalogPath::ParamsCountList) {
        const QString LCountry = ARequest.Param(QStringLiteral("p1")).trimmed();
        const QString LKeyword = ARequest.Param(QStringLiteral("p2")).trimmed();
        const bool LFirstLoad = ARequest.Param(QStringLiteral("p3")).trimmed() == QLatin1String("1");
        // Countries or keywords behind the matching stamps: identifier, name,
        // display text with the count, count; sorted by name.
        const auto LItemCounts = [&](const QList<const TCatalogStamp*>& AStamps, bool AKeyword) {
            QStringList LResult;
            QList<TCatalogItem> LItems = AKeyword ? FState->Keywords : FState->Countries;
            // Sorted by English name, and the English name is sent regardless of language.
            std::sort(LItems.begin(), LItems.end(),
                [](const TCatalogItem& ALeft, const TCatalogItem& ARight) { return ALeft.NameEn < ARight.NameEn; });
            for (const TCatalogItem& LItem : LItems) {
                int LCount = 0;
                for (const TCatalogStamp* LStamp : AStamps)
                    LCount += AKeyword ? LStamp->Keywords().contains(LItem.Number) : LStamp->Country() == LItem.Number;
                // Items with no matching stamps are left out.
                if (LCount > 0)
                    LResult.append(RecordText({ EncodeField(LItem.Number), EncodeField(LItem.NameEn),
                        EncodeField(QStringLiteral("%1 (%2)").arg(LItem.NameEn).arg(LCount)),
                        EncodeField(QString::number(LCount)) }));
            }
            return LResult;
        };
        // Issue years: year, display text with the count, count; newest first.
        const auto LYearCounts = [&](const QList<const TCatalogStamp*>& AStamps) {
            QMap<QString, int> LCounts;
            int LUnknown = 0;
            for (const TCatalogStamp* LStamp : AStamps)
                if (!LStamp->Year().isEmpty())
                    ++LCounts[LStamp->Year()];
                else
                    ++LUnknown;
            QStringList LResult;
            // QMap iterates in ascending order, and prepend reverses it. For example, years 1999
            // and 2001 come out as 2001 first.
            for (auto LIt = LCounts.cbegin(); LIt != LCounts.cend(); ++LIt)
                LResult.prepend(RecordText(
                    { EncodeField(LIt.key()), EncodeField(QStringLiteral("%1 (%2)").arg(LIt.key()).arg(LIt.value())),
                        EncodeField(QString::number(LIt.value())) }));
            // The stamps without a year under an entry worded unlike the others.
            if (LUnknown > 0)
                LResult.append(RecordText(
                    { EncodeField(CatalogUnknownYearId), EncodeField(QStringLiteral("Unknown year (%1)").arg(LUnknown)),
                        EncodeField(QString::number(LUnknown)) }));
            return LResult;
        };
        const QStringList LBadItem = FaultRecords(LFault,
            { EncodeField(QStringLiteral("997")), EncodeField(QStringLiteral("Nowhere")),
                EncodeField(QStringLiteral("Nowhere (1)")), EncodeField(QStringLiteral("1")) },
            2, 3, RawBase64(QStringLiteral("many")), 1);
        const QList<const TCatalogStamp*> LAll = Match(QString(), QString(), QString());
        // The first load lists countries and keywords over all stamps. A country alone lists that
        // country's keywords and years. A keyword, with or without a country, lists the matching
        // years. Otherwise the keywords of all stamps are listed.
        if (LFirstLoad)
            LText = TwoListsText(LBadItem + LItemCounts(LAll, false), LItemCounts(LAll, true));
        else if (!LCountry.isEmpty() && LKeyword.isEmpty()) {
            const QList<const TCatalogStamp*> LOfCountry = Match(LCountry, QString(), QString());
            LText = TwoListsText(LBadItem + LItemCounts(LOfCountry, true), LYearCounts(LOfCountry));
        } else if (!LKeyword.isEmpty())
            LText = ListText(LBadItem + LYearCounts(Match(LCountry, LKeyword, QString())));
        else
            LText = ListText(LBadItem + LItemCounts(LAll, true));
    } else if (LPath == CatalogPath::RecCount) {
        const int LCount = int(Match(ARequest.Param(QStringLiteral("p1")), ARequest.Param(QStringLiteral("p2")),
            ARequest.Param(QStringLiteral("p3")))
                                   .size());
        // cfShortRecord sends the count without the packet size. cfMalformedRecord sends values
        // that are not numbers. Normally the reply is "packet size;count", for example "10;57".
        if (LFault == TCatalogFault::cfShortRecord)
            LText = QString::number(LCount);
        else if (LFault == TCatalogFault::cfMalformedRecord)
            LText = QStringLiteral("ten;many");
        else
            LText = QStringLiteral("%1;%2").arg(LPacketSize).arg(LCount);
    } else if (LPath == CatalogPath::MainSearch) {
        bool LNumberOk = false;
        // Packets are numbered from 1. With a packet size of 10, packet 3 covers matches 20 to 29.
        // A packet past the end gives "[[]]".
        const int LPacket = ARequest.Param(QStringLiteral("p14")).trimmed().toInt(&LNumberOk);
        if (!LNumberOk || LPacket < 1 || LPacketSize < 1) {
            LAnswer.Status = 400;
            LAnswer.Body = "packet number missing";
            return LAnswer;
        }
        const QList<const TCatalogStamp*> LMatches = Match(ARequest.Param(QStringLiteral("p11")),
            ARequest.Param(QStringLiteral("p12")), ARequest.Param(QStringLiteral("p13")));
        QStringList LRecords;
        for (const TCatalogStamp* LStamp : LMatches.mid((LPacket - 1) * LPacketSize, LPacketSize)) {
            QStringList LFields;
            for (const QString& LField : LStamp->Fields)
                LFields.append(EncodeField(LField));
            // After the 21 fields come the picture flag, the image URL and the raw picture bytes
            // in Base64, making 24 fields in all.
            const bool LPicture = !LStamp->Picture.isEmpty();
            LFields.append(EncodeField(LPicture ? QStringLiteral("1") : QStringLiteral("0")));
            LFields.append(LPicture ? EncodeField(
                               BaseUrl() + QStringLiteral("/Nimbo/Images/") + LStamp->Number() + QStringLiteral(".jpg"))
                                    : QString());
            LFields.append(QString::fromLatin1(LStamp->Picture.toBase64()));
            LRecords.append(RecordText(LFields));
        }
        // Every other fault adds a 24-field broken record in front of the list. For cfGarbagePage
        // it adds none, because FaultRecords returns nothing for that fault and the page replaces
        // the list anyway.
        if (LFault != TCatalogFault::cfNone && LFault != TCatalogFault::cfHang && LFault != TCatalogFault::cfDropMidBody
            && LFault != TCatalogFault::cfTrickle) {
            QStringList LFields;
            for (int LIndex = 0; LIndex < 24; ++LIndex)
                LFields.append(QString());
            LFields[0] = EncodeField(QStringLiteral("999999"));
            LFields[1] = EncodeField(QStringLiteral("Broken record"));
            LFields[12] = EncodeField(QStringLiteral("1000"));
            LFields[21] = EncodeField(QStringLiteral("0"));
            // A short length of 23 drops the last field of the broken record.
            LRecords = FaultRecords(LFault, LFields, 23, 12, RawBase64(QStringLiteral("many")), 1) + LRecords;
        }
        LText = LFault == TCatalogFault::cfGarbagePage
            ? QStringLiteral("<html><head><title>Error</title></head><body><h1>Service busy</h1></body></html>")
            : ListText(LRecords);
    } else if (LPath == CatalogPath::LatestVersion) {
        LText = LVersionCode;
    } else if (LPath == CatalogPath::VersionInfo) {
        // Sends "name|code|group|file name;".
        LText = QStringList { LVersionName, LVersionCode, LVersionGroup, LVersionFileName }.join(QLatin1Char('|'))
            + QLatin1Char(';');
    } else if (LPath == CatalogPath::SetupPrefix + LVersionGroup) {
        LAnswer.ContentType = "application/octet-stream";
        LAnswer.Body = LSetupFile;
        return LAnswer;
    } else {
        // Any path not listed here gets 404.
        LAnswer.Status = 404;
        LAnswer.Body = "Not Found";
        return LAnswer;
    }
    LAnswer.Body = LText.toUtf8();
    return LAnswer;
}
