/*
 * Converts between the engine's binary messages and QVariant values, for reading fetched rows and
 * for building statement input messages. FbSlots reads each column's type, length, character set,
 * scale and offsets from message metadata into TFbSlot records. FbDescribe and the readers use
 * those slots to describe columns and to decode values out of a fetched message buffer.
 * FbBindParams goes the other way in three passes: it decides how each parameter value will travel
 * (writing blobs first), rebuilds the input metadata with those types, then fills a zeroed buffer
 * laid out by that new metadata.
 */
#include "platform/db/FbEngine.h"

#include "platform/db/ZonelessDateTime.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstring>

using namespace Firebird;

namespace {
// Longest VARCHAR the engine accepts in a message.
constexpr int MaxVaryingBytes = 32765;
// Blob segments are limited to an unsigned short length.
constexpr unsigned BlobSegment = 32768;

// Worst-case bytes per character, used to turn a byte length into a character count; for example a
// UTF8 VARCHAR(10) reports 40 bytes and gives 10. Any character set not listed counts as one byte
// per character.
int BytesPerChar(unsigned ACharSet)
{
    switch (ACharSet) {
    case FbCharSetUtf8:
        return 4;
    case 3: // UNICODE_FSS
        return 3;
    default:
        return 1;
    }
}

// A null pointer gives an empty string, and surrounding blanks are removed from any name the
// engine returns.
QString TrimmedName(const char* AText)
{
    return AText ? QString::fromUtf8(AText).trimmed() : QString();
}

// Applies a decimal scale to a stored integer: 12345 with scale -2 gives 12345 / 100 = 123.45,
// while a positive scale multiplies instead.
double Scaled(qint64 AValue, int AScale)
{
    return AScale < 0 ? double(AValue) / std::pow(10.0, -AScale) : double(AValue) * std::pow(10.0, AScale);
}

// Copies through memcpy, so values at any message offset are read without relying on their
// alignment.
template <typename T> T ReadAt(const unsigned char* AMessage, unsigned AOffset)
{
    T value;
    std::memcpy(&value, AMessage + AOffset, sizeof(T));
    return value;
}

template <typename T> void WriteAt(QByteArray& ABuffer, unsigned AOffset, const T& AValue)
{
    std::memcpy(ABuffer.data() + AOffset, &AValue, sizeof(T));
}

// Reads a whole blob into memory, one segment of up to BlobSegment bytes at a time, in the given
// transaction; any engine failure becomes EFbError carrying ASql.
QByteArray ReadBlob(
    const ISC_QUAD& AId, IAttachment* AAttachment, ITransaction* ATransaction, TFbStatus& AStatus, const QString& ASql)
{
    ISC_QUAD id = AId;
    IBlob* blob = AAttachment->openBlob(AStatus.W(), ATransaction, &id, 0, nullptr);
    AStatus.Check(ASql);
    QByteArray data;
    QByteArray chunk(int(BlobSegment), Qt::Uninitialized);
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(AStatus.W(), BlobSegment, chunk.data(), &got);
        // Full and partial segments are both data: each is appended and the loop asks for the next
        // until the engine reports no more data.
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
            data.append(chunk.constData(), int(got));
            continue;
        }
        if (rc == IStatus::RESULT_NO_DATA)
            break;
        // Any other result is an error: the blob is released before Check throws with the engine's
        // message.
        blob->release();
        AStatus.Check(ASql);
        break;
    }
    // The blob is released here only when close fails, just before Check throws.
    blob->close(AStatus.W());
    if (AStatus.Failed()) {
        blob->release();
        AStatus.Check(ASql);
    }
    return data;
}

// Creates a blob in ATransaction, writes AData into it and returns its id for the input message.
// When AText is set and the target character set is neither UTF8 nor NONE, the parameter block
// asks the engine to convert the text; otherwise the bytes are stored as given.
ISC_QUAD WriteBlob(const QByteArray& AData, bool AText, unsigned ATargetCharSet, IAttachment* AAttachment,
    ITransaction* ATransaction, TFbStatus& AStatus, const QString& ASql)
{
    // Text arrives as UTF-8; the parameter block lets the engine convert it into the
    // column's character set as it does for VARCHAR.
    const unsigned char textBpb[] = { isc_bpb_version1, isc_bpb_source_type, 1, 1, isc_bpb_target_type, 1, 1,
        isc_bpb_source_interp, 1, FbCharSetUtf8, isc_bpb_target_interp, 1, (unsigned char)ATargetCharSet };
    ISC_QUAD id;
    std::memset(&id, 0, sizeof(id));
    // Binary blobs, and text whose column is already UTF8 or NONE, are created without a parameter
    // block.
    const bool convert = AText && ATargetCharSet != FbCharSetUtf8 && ATargetCharSet != FbCharSetNone;
    IBlob* blob = AAttachment->createBlob(
        AStatus.W(), ATransaction, &id, convert ? sizeof(textBpb) : 0, convert ? textBpb : nullptr);
    AStatus.Check(ASql);
    // Writes BlobSegment - 1 bytes per segment: 70000 bytes go as 32767, 32767 and 2466. Empty
    // data writes no segment and yields an empty blob.
    for (int pos = 0; pos < AData.size(); pos += int(BlobSegment) - 1) {
        const int size = qMin(AData.size() - pos, int(BlobSegment) - 1);
        blob->putSegment(AStatus.W(), unsigned(size), AData.constData() + pos);
        if (AStatus.Failed()) {
            blob->release();
            AStatus.Check(ASql);
        }
    }
    blob->close(AStatus.W());
    if (AStatus.Failed()) {
        blob->release();
        AStatus.Check(ASql);
    }
    // The id was filled in by createBlob and stays valid for the transaction that made the blob.
    return id;
}

ISC_DATE EncodeDate(const QDate& ADate)
{
    return FbUtil()->encodeDate(unsigned(ADate.year()), unsigned(ADate.month()), unsigned(ADate.day()));
}

// The engine counts time fractions in ten-thousandths of a second, so milliseconds are multiplied
// by 10: 250 ms becomes 2500.
ISC_TIME EncodeTime(const QTime& ATime)
{
    return FbUtil()->encodeTime(
        unsigned(ATime.hour()), unsigned(ATime.minute()), unsigned(ATime.second()), unsigned(ATime.msec()) * 10);
}

QDate DecodeDate(ISC_DATE AValue)
{
    unsigned year = 0, month = 0, day = 0;
    FbUtil()->decodeDate(AValue, &year, &month, &day);
    return QDate(int(year), int(month), int(day));
}

QTime DecodeTime(ISC_TIME AValue)
{
    unsigned hours = 0, minutes = 0, seconds = 0, fractions = 0;
    FbUtil()->decodeTime(AValue, &hours, &minutes, &seconds, &fractions);
    // Fractions are divided back to milliseconds; 2507 becomes 250, so sub-millisecond precision
    // is dropped.
    return QTime(int(hours), int(minutes), int(seconds), int(fractions / 10));
}

// Raised when a text value exceeds MaxVaryingBytes and so cannot be sent as a VARCHAR at all,
// giving the caller the same error an overlong value would get from the engine.
EFbError TruncationError(int AExpected, int AActual, const QString& ASql)
{
    // Same wording and codes as the engine's own truncation error.
    return EFbError(QStringLiteral("Dynamic SQL Error\n-SQL error code = -303\n"
                                   "-arithmetic exception, numeric overflow, or string truncation\n"
                                   "-string right truncation\n-expected length %1, actual %2")
                        .arg(AExpected)
                        .arg(AActual),
        ASql, { FbGds::SqlError, FbGds::ArithExcept, FbGds::StringTruncation });
}

// Bool is deliberately absent: FbBindParams tests it separately and sends it as 0 or 1.
bool IsIntegerVariant(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// An empty date edit hands over an invalid QDate, which Qt does not call null.
bool IsNullValue(const QVariant& AValue)
{
    // An invalid QVariant and one Qt reports as null both bind as SQL NULL.
    if (!AValue.isValid() || AValue.isNull())
        return true;
    switch (AValue.typeId()) {
    case QMetaType::QDate:
        return !AValue.toDate().isValid();
    case QMetaType::QTime:
        return !AValue.toTime().isValid();
    case QMetaType::QDateTime:
        return !AValue.toDateTime().isValid();
    default:
        return false;
    }
}

// How one parameter value travels in the input message.
struct TParam
{
    // Kind selects which member holds the value: Int for Int64, Real for Double, Flag for Boolean,
    // DateValue and TimeValue for Date, Time and Timestamp, Bytes with CharSet for Text, BlobId
    // for Blob. Null uses none.
    enum TKind { Null, Int64, Double, Boolean, Date, Time, Timestamp, Text, Blob } Kind = Null;
    qint64 Int = 0;
    double Real = 0;
    bool Flag = false;
    ISC_DATE DateValue = 0;
    ISC_TIME TimeValue = 0;
    QByteArray Bytes;
    unsigned CharSet = FbCharSetUtf8;
    ISC_QUAD BlobId {};
};
} // namespace

// Null metadata yields an empty list, which callers treat as a message with no columns.
QVector<TFbSlot> FbSlots(IMessageMetadata* AMeta, TFbStatus& AStatus)
{
    QVector<TFbSlot> slotList;
    if (!AMeta)
        return slotList;
    const unsigned count = AMeta->getCount(AStatus.W());
    AStatus.Check();
    slotList.reserve(int(count));
    for (unsigned i = 0; i < count; ++i) {
        TFbSlot slot;
        // Clearing the low bit folds the nullable form of each type into its base, so SQL_VARYING
        // + 1 compares equal to SQL_VARYING.
        slot.Type = AMeta->getType(AStatus.W(), i) & ~1u;
        slot.SubType = AMeta->getSubType(AStatus.W(), i);
        slot.Length = AMeta->getLength(AStatus.W(), i);
        // A column with a collation reports it in the high byte (772 is UTF8 with
        // UNICODE_CI); sizes and conversions only care about the character set.
        slot.CharSet = AMeta->getCharSet(AStatus.W(), i) & 0xFFu;
        slot.Scale = AMeta->getScale(AStatus.W(), i);
        slot.Offset = AMeta->getOffset(AStatus.W(), i);
        slot.NullOffset = AMeta->getNullOffset(AStatus.W(), i);
        // Errors from the seven getters are checked once per column, so a failure throws before
        // that slot is appended.
        AStatus.Check();
        slotList.append(slot);
    }
    return slotList;
}

// Builds one TFbColumn per slot, in slot order; ASlots must come from the same AMeta, since names
// are fetched by index.
QVector<TFbColumn> FbDescribe(IMessageMetadata* AMeta, const QVector<TFbSlot>& ASlots, TFbStatus& AStatus)
{
    QVector<TFbColumn> columns;
    columns.reserve(ASlots.size());
    for (int i = 0; i < ASlots.size(); ++i) {
        const TFbSlot& slot = ASlots.at(i);
        TFbColumn column;
        column.Name = TrimmedName(AMeta->getAlias(AStatus.W(), unsigned(i)));
        column.Field = TrimmedName(AMeta->getField(AStatus.W(), unsigned(i)));
        column.Relation = TrimmedName(AMeta->getRelation(AStatus.W(), unsigned(i)));
        column.Nullable = AMeta->isNullable(AStatus.W(), unsigned(i));
        AStatus.Check();
        // Without an alias, the column takes its field name.
        if (column.Name.isEmpty())
            column.Name = column.Field;
        column.Size = int(slot.Length);
        // Scale is kept as a positive count of decimal digits: an engine scale of -2 gives 2, and
        // any other scale gives 0.
        column.Scale = slot.Scale < 0 ? -slot.Scale : 0;
        switch (slot.Type) {
        case SQL_SHORT:
            column.Type = slot.Scale < 0 ? TFbFieldType::Numeric : TFbFieldType::SmallInt;
            break;
        case SQL_LONG:
            column.Type = slot.Scale < 0 ? TFbFieldType::Numeric : TFbFieldType::Integer;
            break;
        case SQL_INT64:
            column.Type = slot.Scale < 0 ? TFbFieldType::Numeric : TFbFieldType::BigInt;
            break;
        case SQL_FLOAT:
            column.Type = TFbFieldType::Float;
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            column.Type = TFbFieldType::Double;
            break;
        case SQL_TYPE_DATE:
            column.Type = TFbFieldType::Date;
            break;
        case SQL_TYPE_TIME:
            column.Type = TFbFieldType::Time;
            break;
        case SQL_TIMESTAMP:
            column.Type = TFbFieldType::Timestamp;
            break;
        case SQL_TEXT:
        case SQL_VARYING:
            column.Type = TFbFieldType::String;
            // Text size is reported in characters, not bytes, using the worst-case width of the
            // character set.
            column.Size = int(slot.Length) / BytesPerChar(slot.CharSet);
            break;
        case SQL_BLOB:
            column.Type = slot.SubType == 1 ? TFbFieldType::TextBlob : TFbFieldType::BinaryBlob;
            // Blobs have no fixed size, so their size is reported as 0.
            column.Size = 0;
            break;
        case SQL_BOOLEAN:
            column.Type = TFbFieldType::Boolean;
            break;
        default: // arrays and the untyped NULL of "? IS NULL"
            column.Type = TFbFieldType::String;
            break;
        }
        columns.append(column);
    }
    return columns;
}

bool FbIsText(const TFbSlot& ASlot)
{
    return ASlot.Type == SQL_TEXT || ASlot.Type == SQL_VARYING;
}

// Points AData into the message without copying; the result stays valid only as long as AMessage
// does.
void FbTextBytes(const unsigned char* AMessage, const TFbSlot& ASlot, const char*& AData, int& ASize)
{
    AData = reinterpret_cast<const char*>(AMessage + ASlot.Offset);
    ASize = int(ASlot.Length);
    if (ASlot.Type == SQL_VARYING) {
        // A VARCHAR starts with its two-byte length, and the data follows it.
        ASize = ReadAt<ISC_USHORT>(AMessage, ASlot.Offset);
        AData += sizeof(ISC_USHORT);
    } else if (ASlot.CharSet != FbCharSetOctets) {
        // CHAR comes padded with blanks to its full byte length; the pad is not data.
        while (ASize > 0 && AData[ASize - 1] == ' ')
            --ASize;
    }
}

// The message holds only the blob id; the content is read from the engine using it.
QByteArray FbReadBlob(const unsigned char* AMessage, const TFbSlot& ASlot, IAttachment* AAttachment,
    ITransaction* ATransaction, TFbStatus& AStatus, const QString& ASql)
{
    return ReadBlob(ReadAt<ISC_QUAD>(AMessage, ASlot.Offset), AAttachment, ATransaction, AStatus, ASql);
}

// Decodes one value from raw bytes laid out as ASlot describes; ASize is used only for text and
// blob types, while fixed-size types read their own width from AData.
QVariant FbValueFromBytes(const TFbSlot& ASlot, const char* AData, int ASize)
{
    const auto* data = reinterpret_cast<const unsigned char*>(AData);
    switch (ASlot.Type) {
    case SQL_SHORT: {
        const auto value = ReadAt<ISC_SHORT>(data, 0);
        // A scaled integer (NUMERIC or DECIMAL) is returned as a double; an unscaled one as int,
        // or as qlonglong for BIGINT.
        return ASlot.Scale < 0 ? QVariant(Scaled(value, ASlot.Scale)) : QVariant(int(value));
    }
    case SQL_LONG: {
        const auto value = ReadAt<ISC_LONG>(data, 0);
        return ASlot.Scale < 0 ? QVariant(Scaled(value, ASlot.Scale)) : QVariant(int(value));
    }
    case SQL_INT64: {
        const auto value = ReadAt<ISC_INT64>(data, 0);
        return ASlot.Scale < 0 ? QVariant(Scaled(value, ASlot.Scale)) : QVariant(qlonglong(value));
    }
    case SQL_FLOAT:
        return QVariant(double(ReadAt<float>(data, 0)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QVariant(ReadAt<double>(data, 0));
    case SQL_TYPE_DATE:
        return QVariant(DecodeDate(ReadAt<ISC_DATE>(data, 0)));
    case SQL_TYPE_TIME:
        return QVariant(DecodeTime(ReadAt<ISC_TIME>(data, 0)));
    case SQL_TIMESTAMP: {
        const auto value = ReadAt<ISC_TIMESTAMP>(data, 0);
        // Timestamps become a ZonelessDateTime built from their date and time halves.
        return QVariant(ZonelessDateTime(DecodeDate(value.timestamp_date), DecodeTime(value.timestamp_time)));
    }
    case SQL_BOOLEAN:
        return QVariant(ReadAt<FB_BOOLEAN>(data, 0) != 0);
    case SQL_TEXT:
    case SQL_VARYING:
        // Octets text stays as bytes; every other character set is decoded as UTF-8.
        if (ASlot.CharSet == FbCharSetOctets)
            return QVariant(QByteArray(AData, ASize));
        return QVariant(QString::fromUtf8(AData, ASize));
    case SQL_BLOB:
        if (ASlot.SubType == 1 && ASlot.CharSet != FbCharSetOctets)
            return QVariant(QString::fromUtf8(AData, ASize));
        return QVariant(QByteArray(AData, ASize));
    default:
        return QVariant();
    }
}

// Decodes one column of a fetched message, returning an invalid QVariant for NULL, and reading
// blobs in full through the given attachment and transaction.
QVariant FbReadValue(const unsigned char* AMessage, const TFbSlot& ASlot, IAttachment* AAttachment,
    ITransaction* ATransaction, TFbStatus& AStatus, const QString& ASql)
{
    // A non-zero null indicator means NULL, whatever bytes sit at the value's offset.
    if (ReadAt<ISC_SHORT>(AMessage, ASlot.NullOffset) != 0)
        return QVariant();
    if (FbIsText(ASlot)) {
        const char* data = nullptr;
        int size = 0;
        FbTextBytes(AMessage, ASlot, data, size);
        return FbValueFromBytes(ASlot, data, size);
    }
    if (ASlot.Type == SQL_BLOB) {
        // Taken as it is read: a picture is not copied once more.
        const QByteArray data = FbReadBlob(AMessage, ASlot, AAttachment, ATransaction, AStatus, ASql);
        if (ASlot.SubType == 1 && ASlot.CharSet != FbCharSetOctets)
            return QVariant(QString::fromUtf8(data));
        return QVariant(data);
    }
    // Fixed-size types are decoded straight from their offset, with the slot's length as size.
    return FbValueFromBytes(ASlot, reinterpret_cast<const char*>(AMessage + ASlot.Offset), int(ASlot.Length));
}

bool FbIsNull(const unsigned char* AMessage, const TFbSlot& ASlot)
{
    return ReadAt<ISC_SHORT>(AMessage, ASlot.NullOffset) != 0;
}

// Classifies each value, writes any blobs, rebuilds the metadata with the chosen types, then fills
// ABuffer to match it. ABuffer is always cleared first, so it is empty when there are no
// parameters.
IMessageMetadata* FbBindParams(IMessageMetadata* AInMeta, const QVariantList& AParams, IAttachment* AAttachment,
    ITransaction* ATransaction, QByteArray& ABuffer, TFbStatus& AStatus, const QString& ASql)
{
    // Cleared first, so a thrown error leaves no stale message behind.
    ABuffer.clear();
    const QVector<TFbSlot> slotList = FbSlots(AInMeta, AStatus);
    // A mismatch throws before any blob is written.
    if (slotList.size() != AParams.size())
        throw EFbError(QStringLiteral("The statement has %1 parameters but %2 values were given.")
                           .arg(slotList.size())
                           .arg(AParams.size()),
            ASql);
    // Without parameters there is no message to send: null metadata is returned and ABuffer stays
    // empty.
    if (slotList.isEmpty())
        return nullptr;

    // Decide how each value travels; blobs are written now, in the caller's transaction.
    QVector<TParam> params(slotList.size());
    for (int i = 0; i < slotList.size(); ++i) {
        const TFbSlot& slot = slotList.at(i);
        const QVariant& value = AParams.at(i);
        TParam& param = params[i];
        // Checks run in order: null first, then the column type (blob, boolean), then the value's
        // own type, with anything left over sent as text.
        if (IsNullValue(value)) {
            param.Kind = TParam::Null;
        } else if (slot.Type == SQL_BLOB) {
            param.Kind = TParam::Blob;
            const bool text = slot.SubType == 1;
            const QByteArray data
                = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
            param.BlobId = WriteBlob(data, text, slot.CharSet, AAttachment, ATransaction, AStatus, ASql);
        } else if (slot.Type == SQL_BOOLEAN) {
            param.Kind = TParam::Boolean;
            param.Flag = value.toBool();
        } else if (value.typeId() == QMetaType::Bool) {
            param.Kind = TParam::Int64;
            param.Int = value.toBool() ? 1 : 0;
        } else if (IsIntegerVariant(value)) {
            param.Kind = TParam::Int64;
            param.Int = value.toLongLong();
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            param.Kind = TParam::Double;
            param.Real = value.toDouble();
        } else if (value.typeId() == QMetaType::QDate) {
            param.Kind = TParam::Date;
            param.DateValue = EncodeDate(value.toDate());
        } else if (value.typeId() == QMetaType::QTime) {
            param.Kind = TParam::Time;
            param.TimeValue = EncodeTime(value.toTime());
        } else if (value.typeId() == QMetaType::QDateTime) {
            // Stored as the wall-clock time the value shows; the engine has no zones.
            const QDateTime stamp = ZonelessDateTime(value);
            param.Kind = TParam::Timestamp;
            param.DateValue = EncodeDate(stamp.date());
            param.TimeValue = EncodeTime(stamp.time());
        } else {
            param.Kind = TParam::Text;
            // Raw bytes stay octets only for an octets column; otherwise they are sent as though
            // they were UTF-8 text.
            if (value.typeId() == QMetaType::QByteArray && slot.CharSet == FbCharSetOctets) {
                param.Bytes = value.toByteArray();
                param.CharSet = FbCharSetOctets;
            } else {
                param.Bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
            }
            // For example, 40000 bytes aimed at a UTF8 VARCHAR(100) (400 bytes) report expected
            // 100; for non-text columns the expected length is MaxVaryingBytes. The actual count
            // is in characters of the value as a string.
            if (param.Bytes.size() > MaxVaryingBytes) {
                const bool text = slot.Type == SQL_TEXT || slot.Type == SQL_VARYING;
                const int expected = text ? int(slot.Length) / BytesPerChar(slot.CharSet) : MaxVaryingBytes;
                throw TruncationError(expected, value.toString().size(), ASql);
            }
        }
    }

    // The builder starts from the statement's own input metadata, so untouched parameters keep
    // their declared types.
    IMetadataBuilder* builder = AInMeta->getBuilder(AStatus.W());
    AStatus.Check(ASql);
    for (int i = 0; i < params.size(); ++i) {
        const TParam& param = params.at(i);
        const unsigned index = unsigned(i);
        // The nullable form of the type ("+ 1"): a null is sent through the same slot.
        const auto bindAs = [&](unsigned AType, unsigned ALength) {
            builder->setType(AStatus.W(), index, AType + 1);
            builder->setLength(AStatus.W(), index, ALength);
            builder->setScale(AStatus.W(), index, 0);
        };
        switch (param.Kind) {
        case TParam::Null:
        case TParam::Blob:
            // Null and Blob keep the declared type: a null needs only its indicator, and a blob id
            // already matches a blob parameter.
            break; // keeps the parameter's own type
        case TParam::Int64:
            bindAs(SQL_INT64, sizeof(ISC_INT64));
            break;
        case TParam::Double:
            bindAs(SQL_DOUBLE, sizeof(double));
            break;
        case TParam::Boolean:
            bindAs(SQL_BOOLEAN, sizeof(FB_BOOLEAN));
            break;
        case TParam::Date:
            bindAs(SQL_TYPE_DATE, sizeof(ISC_DATE));
            break;
        case TParam::Time:
            bindAs(SQL_TYPE_TIME, sizeof(ISC_TIME));
            break;
        case TParam::Timestamp:
            bindAs(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP));
            break;
        case TParam::Text:
            // Length is at least 1, so an empty string still gets a valid VARCHAR of length 1 and
            // is sent with a stored length of 0.
            bindAs(SQL_VARYING, unsigned(qMax(1, int(param.Bytes.size()))));
            builder->setCharSet(AStatus.W(), index, param.CharSet);
            break;
        }
        // Errors are checked after each parameter's setters; the builder is released before Check
        // throws.
        if (AStatus.Failed()) {
            builder->release();
            AStatus.Check(ASql);
        }
    }
    // The builder is released whether or not getMetadata succeeded, and only then is the status
    // checked.
    IMessageMetadata* meta = builder->getMetadata(AStatus.W());
    builder->release();
    AStatus.Check(ASql);

    const unsigned length = meta->getMessageLength(AStatus.W());
    // Offsets must come from the rebuilt metadata, not AInMeta, since changed types and lengths
    // move every slot.
    const QVector<TFbSlot> bound = FbSlots(meta, AStatus);
    // A zeroed buffer of the new message length leaves the bytes no value writes as zero.
    ABuffer.fill('\0', int(length));
    for (int i = 0; i < params.size(); ++i) {
        const TParam& param = params.at(i);
        const TFbSlot& slot = bound.at(i);
        // Every parameter gets its indicator: -1 for NULL, 0 otherwise.
        WriteAt<ISC_SHORT>(ABuffer, slot.NullOffset, param.Kind == TParam::Null ? -1 : 0);
        switch (param.Kind) {
        case TParam::Null:
            break;
        case TParam::Int64:
            WriteAt<ISC_INT64>(ABuffer, slot.Offset, param.Int);
            break;
        case TParam::Double:
            WriteAt<double>(ABuffer, slot.Offset, param.Real);
            break;
        case TParam::Boolean:
            WriteAt<FB_BOOLEAN>(ABuffer, slot.Offset, param.Flag ? FB_TRUE : FB_FALSE);
            break;
        case TParam::Date:
            WriteAt<ISC_DATE>(ABuffer, slot.Offset, param.DateValue);
            break;
        case TParam::Time:
            WriteAt<ISC_TIME>(ABuffer, slot.Offset, param.TimeValue);
            break;
        case TParam::Timestamp: {
            ISC_TIMESTAMP stamp;
            stamp.timestamp_date = param.DateValue;
            stamp.timestamp_time = param.TimeValue;
            WriteAt<ISC_TIMESTAMP>(ABuffer, slot.Offset, stamp);
            break;
        }
        case TParam::Text:
            // Writes the VARCHAR length prefix, then the bytes; the bound length equals the byte
            // count (or 1 when empty), so the copy fits the slot.
            WriteAt<ISC_USHORT>(ABuffer, slot.Offset, ISC_USHORT(param.Bytes.size()));
            std::memcpy(
                ABuffer.data() + slot.Offset + sizeof(ISC_USHORT), param.Bytes.constData(), size_t(param.Bytes.size()));
            break;
        case TParam::Blob:
            // Stores the id returned by WriteBlob in the first pass.
            WriteAt<ISC_QUAD>(ABuffer, slot.Offset, param.BlobId);
            break;
        }
    }
    // The metadata returned matches ABuffer's layout, so both must be passed to the engine
    // together.
    return meta;
}
