#pragma once

#include "platform/net/HttpClient.h"

#include <QList>
#include <QString>
#include <QStringList>

// The program's exchange with its web services: where they are, how a query
// is written, the service probe, and the grammar of their list replies.
// Everything here keeps no state and may be called from any thread, except
// CheckInternetConnection, which shows a message and the hourglass and so
// belongs to the user-interface thread.

// The services' base address: VELORA_SERVICE_URL when set, else a built-in
// default; never with a trailing slash.
QString ServiceBaseUrl();

// The base address followed by APathAndQuery ("/Common/IsInternetConnection.php").
QString ServiceUrl(const QString& APathAndQuery);

// The kinds of reply the services send, each with its own cap and deadline: a short
// text (the probe, a version), a lookup list, a record packet of the catalogue search,
// and the setup download.
enum class TWebReplyKind { wrkMessage, wrkLookupList, wrkPacket, wrkSetup };
THttpLimits WebReplyLimits(TWebReplyKind AKind);

// Builds "path?query" for the services. Every value is trimmed and
// percent-encoded (commas, which join lists of years, stay readable), so text
// a user typed can never add parameters or break the request.
class TWebQuery
{
public:
    // With ALeadingAmpersand every parameter, the first one too, is written
    // with a leading "&" ("?&p1=12&p2"), the form the catalogue search expects.
    explicit TWebQuery(const QString& APath, bool ALeadingAmpersand = false);

    // "name=value", even when the value is empty.
    TWebQuery& AddValue(const QString& AName, const QString& AValue);
    // "name=value" when the trimmed value is not empty, else the bare "name".
    TWebQuery& AddOptional(const QString& AName, const QString& AValue);
    // The bare "name".
    TWebQuery& AddBare(const QString& AName);

    QString Text() const;

private:
    QString FPath;
    bool FLeadingAmpersand;
    QStringList FParams;
};

// Result of CheckInternetConnection.
enum TInternetConnection : int {
    icNoAnswer = 0, // the service could not be reached; nothing was shown
    icReachable = 1,
    icServiceMessage = 2 // the service sent a message, which was shown
};

// Probes the catalogue service. A reply holding "Msg" carries a notice for the
// user (from its fifth character on), shown as an information box in plain text
// (never rendered as HTML: anyone on the way could dress up a fake warning). Any failure
// gives icNoAnswer without a message; callers say what it means for them.
// Shows the hourglass while it waits. User-interface thread only.
int CheckInternetConnection();

// Splits a bracketed record list ("[[a,b];[c,d]]", or either half of a two-list
// reply cut at its first "|") into one record text per entry. Clears AList
// first when AClear is set. An empty list gives no entry.
void SplitBracketList(const QString& AText, QStringList& AList, bool AClear = true);

// Splits one record text into its fields at every ",". Clears AList first.
// An empty record gives no field.
void SplitCommaList(const QString& ARecord, QStringList& AList);
