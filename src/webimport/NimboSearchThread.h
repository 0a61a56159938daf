#pragma once

#include "data/DataModuleVeloraTemp.h"
#include "webimport/NimboPacketParser.h"
#include "webimport/NimboSearchRequests.h"

#include <QImage>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>

class TFbConnection;

// What the user chose in the search-parameter dialog.
struct TNimboSearchValues
{
    QString Country; // the service's country identifier
    QString Keywords; // the service's keyword identifier
    QString IssuedYears; // years joined by ","
    int StampCount = 0; // the count the dialog showed
};

// Where a download continues. A new download starts at the first record; a resumed one
// after the records of the packets it already has, so no record is fetched twice.
struct TNimboResumePoint
{
    // Records of the service's list covered by the packets done so far (the bad records
    // among them too).
    int RecordsDone = 0;
    // Rows already in the import table (FiNimboDetailsCount).
    int DetailsCount = 0;
    // Catalogue numbers already in the import table; a record that comes again is left
    // out, should the service's list have moved between two runs.
    QSet<qint64> Downloaded;
    // Where the progress bar stood, so it stays there until the service answers again.
    int PacketCount = 0;
    int PacketNoProgress = 0;
};

// What the worker publishes for the progress display. A copy is taken under the
// worker's lock, so the user-interface thread never reads a half-written value.
struct TNimboSearchProgress
{
    QString RemainingTimeCaption;
    QString Progress; // "<count> records found"
    QString StampName; // the name that goes with Picture
    QImage Picture;
    int PictureSerial = 0; // changes with every new picture
    int StampCount = 0; // the service's count once it answered; before, the dialog's
    int PacketCount = 0;
    // Packets of the whole download done, those of earlier runs included, so a resumed
    // download's progress bar goes on from where it stood.
    int PacketNoProgress = 0;
    int DetailsCount = 0; // rows downloaded, earlier runs included
    int Skipped = 0; // records of this run that could not be read
    int Changed = 0; // records of this run kept with a value cut or left out
    bool CountKnown = false; // the service answered the record count
};

// How a run ended, as far as the worker knows.
enum class TNimboFailure {
    nfNone,
    nfConnection, // the service could not be reached or failed: worth resuming
    nfData, // a reply that cannot be read, or another fault
    nfAborted, // the transfer was given up because of a stop
};

// The remaining-time line. Recomputed only when the downloaded count is a positive
// multiple of 20: the time per record is taken from the records of this run only (a
// resumed run did not spend time on the earlier ones), and the time left never goes
// below zero.
class TNimboRemainingTime
{
public:
    // Starts the timing at ANowMs; ADetailsCount rows were there before this run.
    void Start(qint64 ANowMs, int ADetailsCount);
    // Returns whether the caption changed.
    bool UpdateRemainingTime(int ADetailsCount, int AStampCount, qint64 ANowMs);
    QString Caption() const { return FCaption; }
    float ElapsedSeconds() const { return FElapsedSeconds; }

private:
    qint64 FStart = 0;
    float FElapsedSeconds = 0;
    int FDetailsAtStart = 0;
    QString FCaption;
};

// Seconds left for AStampCount - ADetailsCount records at AElapsedSeconds for the
// ARunDetails records of this run, rounded to the nearest second (halves to even);
// 0 when nothing is left.
qint64 NimboSecondsLeft(int AStampCount, int ADetailsCount, int ARunDetails, float AElapsedSeconds);
// "Remaining Time: About [h Hour(s), ]m Minute(s) and s Second(s)".
QString NimboRemainingTimeCaption(qint64 ASecondsLeft);

// The catalogue numbers the open collection holds. Reads through its own cursor, so it
// may run on any thread; an abort flag ends it early (with what was read).
QSet<qint64> LoadCollectionNumbers(TFbConnection* AConnection, const std::atomic_bool* AAbort = nullptr);

// The web search worker: asks the service for the record count, fetches the packets
// one by one and turns their records into rows of the import table.
//
// Ownership and life cycle: made by the download controller, which frees it; it never
// frees itself. It starts running when it is constructed. Its destructor asks for a
// forced stop and waits for the thread to end, which the abort flag of the requests
// makes quick even when the service hangs.
// Threading: the worker works only on copies handed to it (search values, lookups with
// the collection's numbers, client information); it touches no dataset and no widget.
// The rows it makes and its progress are published under a mutex; the user-interface
// thread takes them (TakeRows, Progress) and adds the rows with AppendImportStampRows.
// The four flags are atomic: the user-interface thread writes FStop, FForcedStop and
// FFinished, the worker FError and FFinished.
class TNimboSearchThread : public QThread
{
    Q_OBJECT
public:
    TNimboSearchThread(const TNimboSearchValues& ASearch, const TNimboLookupSnapshot& ALookups,
        const TNimboClientInfo& AClient, const TNimboResumePoint& AResume, QObject* AParent = nullptr);
    ~TNimboSearchThread() override;

    // Rows made since the last call, in the service's order.
    QVector<TImportStampRow> TakeRows();
    TNimboSearchProgress Progress() const;
    // Records of the service's list covered by the packets done (the resume point).
    int RecordsDone() const;
    // Catalogue numbers of every row made, those of the resume point included.
    QSet<qint64> Downloaded() const;
    TNimboFailure Failure() const;
    QString FailureMessage() const;

    // Set by the Stop button: no further packet is fetched.
    std::atomic_bool FStop { false };
    // Set when the grace period after a stop ran out or the program ends: the request
    // under way is given up and the worker leaves at once.
    std::atomic_bool FForcedStop { false };
    // The worker has ended, or is to be treated as ended.
    std::atomic_bool FFinished { false };
    std::atomic_bool FError { false };

protected:
    void run() override;

private:
    void Search();
    // Turns one packet reply into rows; ASkip records at its start were downloaded
    // before, AExpected records of the service's list belong to it. Publishes the rows
    // with ARecordsDone and APacketNo, the point after the packet; records the reply
    // lacks (a page of garbage instead of a list) count as not read. Returns false,
    // publishing nothing, when a forced stop came in between.
    bool ReadPacket(const QString& AReply, int ASkip, int AExpected, int ARecordsDone, int APacketNo);
    void UpdateRemainingTime();
    void SetCaption(const QString& ACaption);

    const TNimboSearchValues FSearch;
    const TNimboLookupSnapshot FLookups;
    const TNimboClientInfo FClient;
    const TNimboResumePoint FResume;
    TNimboRemainingTime FRemaining;

    mutable QMutex FLock;
    // Guarded by FLock:
    TNimboSearchProgress FProgress;
    QVector<TImportStampRow> FRows;
    int FRecordsDone = 0;
    QSet<qint64> FDownloaded;
    TNimboFailure FFailure = TNimboFailure::nfNone;
    QString FFailureMessage;
};
