/*
 * Runs a catalogue download on a worker thread and times it. The constructor seeds progress from
 * the resume point and starts the thread. run wraps Search and turns its exceptions into a
 * TNimboFailure. Search asks for the record count and then fetches packets from the first one the
 * resume point does not cover. ReadPacket parses each packet, leaves out catalogue numbers already
 * downloaded, and publishes rows, the downloaded set and the new resume point together under
 * FLock, which the user-interface thread reads through the locked getters; TNimboRemainingTime
 * turns this run's pace into the caption.
 */
#include "webimport/NimboSearchThread.h"

#include "framework/TesPicture.h"
#include "framework/TesWeb.h"
#include "platform/db/FbConnection.h"
#include "platform/net/HttpClient.h"

#include <QElapsedTimer>
#include <QMutexLocker>

#include <cmath>

namespace {

// The line is recomputed every this many records.
constexpr int RemainingTimeStep = 20;

QString Unit(qint64 ANumber, const char* AName)
{
    // A count of 1 takes the singular ("1 Hour"); every other count, 0 included, gets an "s" ("0
    // Minutes").
    return QStringLiteral("%1 %2%3").arg(ANumber).arg(QLatin1String(AName)).arg(ANumber == 1 ? "" : "s");
}

// One clock for the whole process, so tick values of two runs compare.
qint64 NowMs()
{
    // The static is initialised once, on the first call, and C++ makes that initialisation
    // thread-safe.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

} // namespace

// ---- Remaining time ----------------------------------------------------------------

qint64 NimboSecondsLeft(int AStampCount, int ADetailsCount, int ARunDetails, float AElapsedSeconds)
{
    // With no record of this run yet there is no rate to divide by, and with the target reached
    // nothing is left.
    if (ARunDetails <= 0 || ADetailsCount >= AStampCount)
        return 0;
    // Example: 40 records of this run in 30 s give 0.75 s per record; 100 records still to go give
    // 75 s.
    const float perRecord = AElapsedSeconds / float(ARunDetails);
    // The default rounding mode takes halves to the even neighbour.
    const double left = std::nearbyint(double(AStampCount - ADetailsCount) * double(perRecord));
    return left > 0 ? qint64(left) : 0;
}

QString NimboRemainingTimeCaption(qint64 ASecondsLeft)
{
    // Example: 3725 s gives 1 hour, 2 minutes and 5 seconds, so "Remaining Time: About 1 Hour, 2
    // Minutes and 5 Seconds"; the hour part appears only when it is above 0.
    const qint64 hours = ASecondsLeft / 3600;
    const qint64 minutes = (ASecondsLeft / 60) % 60;
    const qint64 seconds = ASecondsLeft % 60;
    QString caption = QStringLiteral("Remaining Time: About ");
    if (hours > 0)
        caption += Unit(hours, "Hour") + QStringLiteral(", ");
    return caption + Unit(minutes, "Minute") + QStringLiteral(" and ") + Unit(seconds, "Second");
}

void TNimboRemainingTime::Start(qint64 ANowMs, int ADetailsCount)
{
    FStart = ANowMs;
    FElapsedSeconds = 0;
    // Rows that were there before this run are subtracted later, so only this run's records set
    // the pace.
    FDetailsAtStart = ADetailsCount;
}

bool TNimboRemainingTime::UpdateRemainingTime(int ADetailsCount, int AStampCount, qint64 ANowMs)
{
    const int runDetails = ADetailsCount - FDetailsAtStart;
    // Example: started at 40 rows, at 60 the count is a multiple of 20 and 20 rows belong to this
    // run, so it recomputes; at 40 itself runDetails is 0 and it does not.
    if (ADetailsCount <= 0 || ADetailsCount % RemainingTimeStep != 0 || runDetails <= 0)
        return false;
    // Time is added in slices and FStart moves to now, so each interval counts once; qMax keeps a
    // clock value below FStart from subtracting time.
    FElapsedSeconds += float(qMax<qint64>(0, ANowMs - FStart)) / 1000.0f;
    FStart = ANowMs;
    const QString caption
        = NimboRemainingTimeCaption(NimboSecondsLeft(AStampCount, ADetailsCount, runDetails, FElapsedSeconds));
    // An unchanged caption returns false, so callers skip writing it again.
    if (caption == FCaption)
        return false;
    FCaption = caption;
    return true;
}

// ---- Collection numbers ------------------------------------------------------------

QSet<qint64> LoadCollectionNumbers(TFbConnection* AConnection, const std::atomic_bool* AAbort)
{
    QSet<qint64> numbers;
    // Without an open connection the set stays empty, so no record is treated as already in the
    // collection.
    if (!AConnection || !AConnection->Connected())
        return numbers;
    const std::unique_ptr<TFbCursor> cursor
        = AConnection->OpenCursor(QStringLiteral("SELECT   UNIQUE_NUMBER FROM   STM_COLLECTION "), {}, nullptr, AAbort);
    QVector<QVariant> row;
    while (cursor->Fetch(row)) {
        // Null numbers are skipped, and the set keeps each number once.
        if (!row.isEmpty() && !row.first().isNull())
            numbers.insert(row.first().toLongLong());
    }
    return numbers;
}

// ---- Worker --------------------------------------------------------------------------

TNimboSearchThread::TNimboSearchThread(const TNimboSearchValues& ASearch, const TNimboLookupSnapshot& ALookups,
    const TNimboClientInfo& AClient, const TNimboResumePoint& AResume, QObject* AParent)
    : QThread(AParent)
    , FSearch(ASearch)
    , FLookups(ALookups)
    , FClient(AClient)
    , FResume(AResume)
{
    setObjectName(QStringLiteral("FNimboSearchThread"));
    // Until the service answers, progress shows the dialog's count and the resume point's
    // counters, so the bar stays where the previous run left it.
    FProgress.StampCount = ASearch.StampCount;
    FProgress.DetailsCount = AResume.DetailsCount;
    FProgress.PacketCount = AResume.PacketCount;
    FProgress.PacketNoProgress = AResume.PacketNoProgress;
    FRecordsDone = AResume.RecordsDone;
    FDownloaded = AResume.Downloaded;
    // The thread starts only after every field is set, because run may begin at once.
    start();
}

TNimboSearchThread::~TNimboSearchThread()
{
    // The forced stop is raised before waiting because every request receives &FForcedStop as its
    // abort flag, so a hanging transfer is given up and wait can return.
    FForcedStop = true;
    wait();
}

QVector<TImportStampRow> TNimboSearchThread::TakeRows()
{
    const QMutexLocker lock(&FLock);
    QVector<TImportStampRow> rows;
    // The swap leaves FRows empty, so each row is handed over once.
    rows.swap(FRows);
    return rows;
}

TNimboSearchProgress TNimboSearchThread::Progress() const
{
    const QMutexLocker lock(&FLock);
    return FProgress;
}

int TNimboSearchThread::RecordsDone() const
{
    const QMutexLocker lock(&FLock);
    return FRecordsDone;
}

QSet<qint64> TNimboSearchThread::Downloaded() const
{
    const QMutexLocker lock(&FLock);
    return FDownloaded;
}

TNimboFailure TNimboSearchThread::Failure() const
{
    const QMutexLocker lock(&FLock);
    return FFailure;
}

QString TNimboSearchThread::FailureMessage() const
{
    const QMutexLocker lock(&FLock);
    return FFailureMessage;
}

void TNimboSearchThread::SetCaption(const QString& ACaption)
{
    const QMutexLocker lock(&FLock);
    FProgress.RemainingTimeCaption = ACaption;
}

void TNimboSearchThread::run()
{
    SetCaption(QStringLiteral("Updating Lookup Data..."));
    TNimboFailure failure = TNimboFailure::nfNone;
    QString message;
    try {
        Search();
    } catch (const EHttpError& error) {
        // An aborted HTTP transfer becomes nfAborted and any other HTTP failure nfConnection; any
        // other std::exception or unknown exception becomes nfData.
        failure = error.Kind() == THttpErrorKind::hekAborted ? TNimboFailure::nfAborted : TNimboFailure::nfConnection;
        message = error.Message();
    } catch (const std::exception& error) {
        failure = TNimboFailure::nfData;
        message = QString::fromUtf8(error.what());
    } catch (...) {
        failure = TNimboFailure::nfData;
    }
    // A run the user stopped, or the program ended, was stopped, not failed, whatever
    // the request under way made of it.
    if (FStop || FForcedStop)
        failure = TNimboFailure::nfNone;
    {
        const QMutexLocker lock(&FLock);
        FFailure = failure;
        FFailureMessage = message;
        FProgress.Picture = QImage();
    }
    // The atomic flags are set after the locked results, so a reader that sees FFinished finds
    // Failure and FailureMessage already written.
    FError = failure != TNimboFailure::nfNone;
    FFinished = true;
}

void TNimboSearchThread::Search()
{
    SetCaption(QStringLiteral("Remaining Time: Calculating..."));
    const TNimboRecordCount count
        = RequestRecordCount(FSearch.Country, FSearch.Keywords, FSearch.IssuedYears, &FForcedStop);
    int recordsDone = 0;
    {
        const QMutexLocker lock(&FLock);
        FProgress.StampCount = count.RecordCount;
        FProgress.PacketCount = count.PacketCount;
        FProgress.CountKnown = true;
        if (count.RecordCount > 0)
            FProgress.Progress = QStringLiteral("%1 records found").arg(count.RecordCount);
        // Packets of the service's list that earlier runs covered; the bar starts there.
        recordsDone = qMin(FRecordsDone, count.RecordCount);
        // Example: 120 records done with packets of 50 give PacketNoProgress 2, and the loop
        // starts at packet index 2, which is requested as packet 3.
        FProgress.PacketNoProgress = recordsDone / count.PacketSize;
    }
    FRemaining.Start(NowMs(), FResume.DetailsCount);
    for (int packet = recordsDone / count.PacketSize; packet < count.PacketCount; ++packet) {
        if (FStop || FForcedStop)
            return;
        const QString reply = NimboRequest(NimboSearchPath::MainSearch
                + BuildMainSearchQuery(FClient, FSearch.Country, FSearch.Keywords, FSearch.IssuedYears, packet + 1),
            &FForcedStop);
        // A resumed run that finds another packet size skips what it already has.
        const int skip = recordsDone - packet * count.PacketSize;
        const int packetEnd = qMin((packet + 1) * count.PacketSize, count.RecordCount);
        // The last packet may be short: 130 records in packets of 50 make packet index 2 expect
        // 30.
        const int expected = packetEnd - packet * count.PacketSize;
        recordsDone = packetEnd;
        if (!ReadPacket(reply, skip, expected, recordsDone, packet + 1))
            return;
        UpdateRemainingTime();
        // The loop also ends once the downloaded rows reach the service's count, even if packets
        // remain.
        if (recordsDone >= count.RecordCount || Progress().DetailsCount >= count.RecordCount)
            break;
    }
}

bool TNimboSearchThread::ReadPacket(const QString& AReply, int ASkip, int AExpected, int ARecordsDone, int APacketNo)
{
    QStringList records;
    QStringList fields;
    SplitBracketList(AReply, records, true);
    QVector<TImportStampRow> rows;
    // Works on a copy of the downloaded set, merged back only at the end, so a forced stop partway
    // publishes none of this packet.
    QSet<qint64> downloaded = Downloaded();
    bool pictureShown = false;
    int keywordIdsDropped = 0;
    for (int index = qMax(0, ASkip); index < records.size(); ++index) {
        if (FForcedStop)
            return false;
        SplitCommaList(records.at(index), fields);
        TImportStampRow row;
        bool used = false;
        bool changed = false;
        try {
            // A record whose parse throws counts as not read, like one the parser rejects.
            used = ParsePacketRecord(fields, FLookups, row, keywordIdsDropped, &changed);
        } catch (const std::exception&) {
            used = false;
        }
        const qint64 number = used ? row.Value(QStringLiteral("UNIQUE_NUMBER")).toLongLong() : 0;
        // A repeated catalogue number is left out without counting as skipped.
        if (used && downloaded.contains(number))
            continue;
        // The packet's first picture goes with the progress; one that cannot be decoded
        // shows as none (the row keeps its bytes).
        QImage picture;
        // Only the first used record with an image in each packet is decoded for the display.
        const bool showPicture = used && !pictureShown && row.Value(QStringLiteral("IMAGE_EXISTS")).toBool();
        if (showPicture) {
            try {
                LoadPictureFromBlob(row.Value(QStringLiteral("IMAGE")).toByteArray(), picture);
            } catch (const std::exception&) {
                picture = QImage();
            }
            pictureShown = true;
        }
        // The lock is taken per record, so the user-interface thread can read progress between
        // records; DetailsCount rises at once although the rows are published only at the packet's
        // end.
        const QMutexLocker lock(&FLock);
        if (!used) {
            ++FProgress.Skipped;
        } else {
            downloaded.insert(number);
            rows.append(row);
            ++FProgress.DetailsCount;
            if (changed)
                ++FProgress.Changed;
            if (showPicture) {
                FProgress.Picture = picture;
                FProgress.StampName = row.Value(QStringLiteral("NAME")).toString();
                // The serial lets the display tell a new picture from the last one.
                ++FProgress.PictureSerial;
            }
        }
        if (FRemaining.UpdateRemainingTime(FProgress.DetailsCount, FProgress.StampCount, NowMs()))
            FProgress.RemainingTimeCaption = FRemaining.Caption();
    }
    // The rows of a packet are handed over together with the point after it, so a
    // resume never takes a record twice or leaves one out.
    const QMutexLocker lock(&FLock);
    // Records of the service's list that the reply did not carry were not read either.
    if (records.size() < AExpected)
        FProgress.Skipped += AExpected - records.size();
    FRows += rows;
    FDownloaded = downloaded;
    FRecordsDone = ARecordsDone;
    FProgress.PacketNoProgress = APacketNo;
    return true;
}

void TNimboSearchThread::UpdateRemainingTime()
{
    // Runs after each packet, under FLock like the per-record update in ReadPacket, since both
    // read and change FProgress through FRemaining.
    const QMutexLocker lock(&FLock);
    if (FRemaining.UpdateRemainingTime(FProgress.DetailsCount, FProgress.StampCount, NowMs()))
        FProgress.RemainingTimeCaption = FRemaining.Caption();
}
