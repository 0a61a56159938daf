#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <stdexcept>

// Why a request failed. Callers tell a dead network from a refusing server and
// from their own stop button, and data errors in a reply are never among these.
enum class THttpErrorKind { hekConnection, hekHttpStatus, hekAborted };

// Raised by HttpGetText. what() is the message shown to users ("Cannot open URL "
// and the URL); Detail() holds the transport's own reason for logs and tests.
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
// ConnectMs, or a transfer that moves less than one byte per second for
// LowSpeedSeconds, fails as a connection error instead of blocking forever.
struct THttpTimeouts
{
    int ConnectMs = 15000;
    int LowSpeedSeconds = 30;
};

// Process-wide; tests shorten them. Safe from any thread.
void SetHttpTimeouts(const THttpTimeouts& ATimeouts);
THttpTimeouts HttpTimeouts();

// Fetches AUrl with a GET and returns the reply body as it came (the caller
// decides how to decode it; the services answer in UTF-8). Never served from a
// cache; redirects are followed (http and https only). Blocks the calling thread
// and may run on any thread, several at once: each call has its own handle.
// Setting *AAbort makes the call give up within a fraction of a second.
// Raises EHttpError on a failed connection, an HTTP status of 400 or above, a
// reply cut short, or an abort.
QByteArray HttpGetText(const QString& AUrl, const std::atomic_bool* AAbort = nullptr);

// Told how far a transfer got: the bytes received so far and the size the server
// announced (0 while unknown). Called on the requesting thread, between reads.
using THttpProgress = std::function<void(qint64 AReceived, qint64 ATotal)>;

// The same request, reporting its progress to AProgress (may be empty).
QByteArray HttpGetText(const QString& AUrl, const std::atomic_bool* AAbort, const THttpProgress& AProgress);
