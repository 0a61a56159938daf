#pragma once

// Internal to the Firebird access layer: the engine's status handling and the
// conversion between engine messages and QVariant values. Not for other layers.

#include "platform/db/FbConnection.h"
#include "platform/db/FbEnvironment.h"
#include "platform/db/FbError.h"

#include <firebird/Interface.h>

// A status vector for one engine call sequence; Check() turns a failure into EFbError.
class TFbStatus
{
public:
    TFbStatus()
        : FStatus(FbMaster()->getStatus())
        , FWrapper(FStatus)
    { }
    ~TFbStatus() { FStatus->dispose(); }
    TFbStatus(const TFbStatus&) = delete;
    TFbStatus& operator=(const TFbStatus&) = delete;

    Firebird::CheckStatusWrapper* operator->() { return &FWrapper; }
    Firebird::CheckStatusWrapper* W() { return &FWrapper; }
    bool Failed() const { return (FWrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    void Clear() { FWrapper.init(); }
    void Check(const QString& ASql = QString())
    {
        if (Failed())
            throw EFbError::FromStatus(&FWrapper, ASql);
    }

private:
    Firebird::IStatus* FStatus;
    Firebird::CheckStatusWrapper FWrapper;
};

// Where one column sits in a message and what the engine put there.
struct TFbSlot
{
    unsigned Type = 0; // SQL_* without the nullable bit
    int SubType = 0;
    unsigned Length = 0; // bytes
    unsigned CharSet = 0;
    int Scale = 0; // as the engine gives it: negative for decimals
    unsigned Offset = 0;
    unsigned NullOffset = 0;
};

constexpr unsigned FbCharSetNone = 0;
constexpr unsigned FbCharSetOctets = 1;
constexpr unsigned FbCharSetUtf8 = 4;

QVector<TFbSlot> FbSlots(Firebird::IMessageMetadata* AMeta, TFbStatus& AStatus);
QVector<TFbColumn> FbDescribe(Firebird::IMessageMetadata* AMeta, const QVector<TFbSlot>& ASlots, TFbStatus& AStatus);

// Reads one value of a fetched message; blobs are read in full in ATransaction.
QVariant FbReadValue(const unsigned char* AMessage, const TFbSlot& ASlot, Firebird::IAttachment* AAttachment,
    Firebird::ITransaction* ATransaction, TFbStatus& AStatus, const QString& ASql);
// The pieces of FbReadValue, for rows kept packed (TFbRow): whether a value is NULL; the
// bytes of a CHAR or VARCHAR (CHAR without its pad unless it holds octets); a blob read in
// full; and the value of such bytes, or of a fixed-size value's own bytes.
bool FbIsNull(const unsigned char* AMessage, const TFbSlot& ASlot);
bool FbIsText(const TFbSlot& ASlot);
void FbTextBytes(const unsigned char* AMessage, const TFbSlot& ASlot, const char*& AData, int& ASize);
QByteArray FbReadBlob(const unsigned char* AMessage, const TFbSlot& ASlot, Firebird::IAttachment* AAttachment,
    Firebird::ITransaction* ATransaction, TFbStatus& AStatus, const QString& ASql);
QVariant FbValueFromBytes(const TFbSlot& ASlot, const char* AData, int ASize);

// Builds the input message for AParams from the statement's input metadata. Each
// value travels in its own type and the engine converts it to the parameter's, so
// an overlong text raises the engine's truncation error instead of being cut.
// The returned metadata belongs to the caller (release()); it is null without parameters.
Firebird::IMessageMetadata* FbBindParams(Firebird::IMessageMetadata* AInMeta, const QVariantList& AParams,
    Firebird::IAttachment* AAttachment, Firebird::ITransaction* ATransaction, QByteArray& ABuffer, TFbStatus& AStatus,
    const QString& ASql);
