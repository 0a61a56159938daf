#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <stdexcept>

// Why a request failed. Callers tell a dead network from a refusing server and
// from their own stop button, and data errors in a reply are never among these.
// A reply larger than the caller allowed is hekTooLarge; a request that outlived its
// overall deadline counts as a connection error.
enum class THttpErrorKind { hekConnection, hekHttpStatus, hekAborted, hekTooLarge };

// Raised by HttpGetText. what() is the message shown to users ("Cannot open URL "
// and the URL, or for hekTooLarge a text that names the size allowed); Detail() holds
// the transport's own reason for logs and tests.
class EHttpError : public std::runtime_error
{
public:
    EHttpError(THttpErrorKind AKind, const QString& AUrl, int AHttpStatus, const QString& ADetail);

    THttpErrorKind Kind() const { return FKind; }
    QString Url() const { return FUrl; }
    // The status the server answered with; 0 when it never answered.
    int HttpStatus() const { return FHttpStatus; }
    QString Detail() const { return FDetail; }
    QString Message() const { return QString::fromUtf8(what()); }

private:
    THttpErrorKind FKind;
    QString FUrl;
    int FHttpStatus;
    QString FDetail;
};

// Time limits of every request. A connection that cannot be made within
// ConnectMs, a transfer that moves less than one byte per second for
// LowSpeedSeconds, or a request still running after TotalSeconds (a server that
// trickles a byte now and then beats any low-speed limit) fails as a connection
// error instead of blocking forever.
struct THttpTimeouts
{
    int ConnectMs = 15000;
    int LowSpeedSeconds = 30;
    int TotalSeconds = 120;
};

// Process-wide; tests shorten them. Safe from any thread.
void SetHttpTimeouts(const THttpTimeouts& ATimeouts);
THttpTimeouts HttpTimeouts();

// What one kind of request may take: a body of at most MaxBytes (0: no cap) and,
// when TotalSeconds is above 0, that overall deadline instead of the process-wide one.
struct THttpLimits
{
    qint64 MaxBytes = qint64(64) * 1024 * 1024;
    int TotalSeconds = 0;
};

// The program is ending: every running request ends within a fraction of a second
// as aborted, and every later one fails at once, whatever flag its caller holds.
// AllowHttpRequests undoes it (tests). Safe from any thread.
void AbortAllHttpRequests();
void AllowHttpRequests();
bool HttpRequestsAborted();

// Fetches AUrl with a GET and returns the reply body as it came (the caller
// decides how to decode it; the services answer in UTF-8). Never served from a
// cache; redirects are followed (http and https only). Blocks the calling thread
// and may run on any thread, several at once: each call has its own handle.
// Setting *AAbort makes the call give up within a fraction of a second.
// Raises EHttpError on a failed connection, an HTTP status of 400 or above, a
// reply cut short, an abort, a reply past the cap or a request past its deadline.
// Without limits given, the defaults of THttpLimits hold.
QByteArray HttpGetText(const QString& AUrl, const std::atomic_bool* AAbort = nullptr);
QByteArray HttpGetText(const QString& AUrl, const std::atomic_bool* AAbort, const THttpLimits& ALimits);

// Told how far a transfer got: the bytes received so far and the size the server
// announced (0 while unknown). Called on the requesting thread, between reads.
using THttpProgress = std::function<void(qint64 AReceived, qint64 ATotal)>;

// The same request, reporting its progress to AProgress (may be empty).
QByteArray HttpGetText(const QString& AUrl, const std::atomic_bool* AAbort, const THttpProgress& AProgress,
    const THttpLimits& ALimits = THttpLimits());
