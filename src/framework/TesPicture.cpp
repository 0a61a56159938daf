/*
 * Recognises image formats from their first bytes, loads recognised data into a QImage through
 * Qt's matching reader, and encodes images as JPEG, lowering the quality step by step until the
 * result fits a byte limit. Detection fixes the class, and QtFormatName maps it to a Qt format
 * name; classes without a name are reported as unsupported instead of being handed to Qt. Failures
 * are thrown as EInvalidGraphic or EUnsupportedGraphic, carrying a resource text.
 */
#include "framework/TesPicture.h"

#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <cstring>

namespace {
quint16 ReadLe16(const QByteArray& ABuffer, int AOffset)
{
    // The bytes are read through quint8 so that a signed char above 0x7F does not spread its sign
    // into the high bits.
    return static_cast<quint16>(
        static_cast<quint8>(ABuffer[AOffset]) | (static_cast<quint8>(ABuffer[AOffset + 1]) << 8));
}

quint32 ReadLe32(const QByteArray& ABuffer, int AOffset)
{
    return static_cast<quint32>(ReadLe16(ABuffer, AOffset))
        | (static_cast<quint32>(ReadLe16(ABuffer, AOffset + 2)) << 16);
}

bool StartsWith(const QByteArray& ABuffer, const char* ABytes, int ALength)
{
    return ABuffer.size() >= ALength && std::memcmp(ABuffer.constData(), ABytes, ALength) == 0;
}

const char* QtFormatName(TGraphicClass AGraphicClass)
{
    // The metafile classes have no Qt name here and fall through to nullptr.
    switch (AGraphicClass) {
    case TGraphicClass::gcTiff:
        return "tiff";
    case TGraphicClass::gcJpeg:
        return "jpeg";
    case TGraphicClass::gcPng:
        return "png";
    case TGraphicClass::gcGif:
        return "gif";
    case TGraphicClass::gcIcon:
        return "ico";
    default:
        return nullptr;
    }
}
} // namespace

bool DetectGraphicClass(const QByteArray& ABuffer, TGraphicClass& AGraphicClass)
{
    AGraphicClass = TGraphicClass::gcNone;
    // Shorter data cannot hold the largest header tested below (the metafile mark at 40).
    if (ABuffer.size() < 44)
        return false;
    // The tests run in this order, and the first matching start decides: data starting with "II"
    // whose next word is not 42 gets no class, and the later tests are not tried.
    if (StartsWith(ABuffer, "II", 2)) {
        if (ReadLe16(ABuffer, 2) == 42)
            AGraphicClass = TGraphicClass::gcTiff;
    } else if (StartsWith(ABuffer, "MM", 2)) {
        if (StartsWith(ABuffer, "MM\x00\x2A", 4))
            AGraphicClass = TGraphicClass::gcTiff;
    } else if (StartsWith(ABuffer, "\xFF\xD8", 2)) {
        AGraphicClass = TGraphicClass::gcJpeg;
    } else if (StartsWith(ABuffer, "\x89PNG\r\n\x1A\n", 8)) {
        AGraphicClass = TGraphicClass::gcPng;
    } else if (ReadLe32(ABuffer, 0) == 0x9AC6CDD7u) {
        AGraphicClass = TGraphicClass::gcMetafile;
    } else if (ReadLe32(ABuffer, 0) == 1 && std::memcmp(ABuffer.constData() + 40, " EMF", 4) == 0) {
        AGraphicClass = TGraphicClass::gcEnhMetafile;
    } else if (StartsWith(ABuffer, "GIF", 3)) {
        AGraphicClass = TGraphicClass::gcGif;
    } else if (ReadLe16(ABuffer, 0) == 0 && ReadLe16(ABuffer, 2) == 1) {
        // An icon directory: reserved word 0, type 1. The type alone matches far too much.
        AGraphicClass = TGraphicClass::gcIcon;
    }
    return AGraphicClass != TGraphicClass::gcNone;
}

QString GraphicClassName(TGraphicClass AGraphicClass)
{
    switch (AGraphicClass) {
    case TGraphicClass::gcTiff:
        return QStringLiteral("TIFF");
    case TGraphicClass::gcJpeg:
        return QStringLiteral("JPEG");
    case TGraphicClass::gcPng:
        return QStringLiteral("PNG");
    case TGraphicClass::gcMetafile:
        return QStringLiteral("Windows metafile");
    case TGraphicClass::gcEnhMetafile:
        return QStringLiteral("enhanced metafile");
    case TGraphicClass::gcGif:
        return QStringLiteral("GIF");
    case TGraphicClass::gcIcon:
        return QStringLiteral("icon");
    case TGraphicClass::gcNone:
        break;
    }
    return QString();
}

void LoadPictureFromStream(const QByteArray& AStream, QImage& APicture)
{
    // Empty data means no picture rather than an error, and the result is a null QImage.
    if (AStream.isEmpty()) {
        APicture = QImage();
        return;
    }
    TGraphicClass GraphicClass;
    if (!DetectGraphicClass(AStream, GraphicClass))
        throw EInvalidGraphic(TesResourceString::InvalidImage());
    const char* Format = QtFormatName(GraphicClass);
    if (!Format)
        throw EUnsupportedGraphic(TesResourceString::UnsupportedPicture(GraphicClassName(GraphicClass)));
    // Decoding goes into a local image, so APicture keeps its old contents whenever an exception
    // is thrown.
    QImage Picture;
    if (!Picture.loadFromData(AStream, Format))
        throw EInvalidGraphic(TesResourceString::DamagedPicture(GraphicClassName(GraphicClass)));
    APicture = Picture;
}

void LoadPictureFromBlob(const QByteArray& ABlob, QImage& APicture)
{
    LoadPictureFromStream(ABlob, APicture);
}

void LoadPictureFromBlob(const TField* ABlobField, QImage& APicture)
{
    // A missing or null field loads as empty data and gives a null image.
    LoadPictureFromStream(ABlobField && !ABlobField->IsNull() ? ABlobField->AsBytes() : QByteArray(), APicture);
}

QList<int> JpegQualitySteps(int ALowestQuality)
{
    QList<int> Steps;
    // Example: ALowestQuality 30 leaves 80, 70, 60, 50, 40, 30. A bound above 80 still leaves 80,
    // since the last step is never removed, and 0 or 1 keeps all seventeen steps.
    for (int Quality = 80; Quality >= 10; Quality -= 10)
        Steps.append(Quality);
    for (int Quality = 9; Quality >= 1; --Quality)
        Steps.append(Quality);
    while (Steps.size() > 1 && Steps.last() < ALowestQuality)
        Steps.removeLast();
    return Steps;
}

int EncodeJpegShrinking(
    const QImage& AImage, QByteArray& AStream, int ALowestQuality, qint64 AMaxBytes, QList<int>* ATried)
{
    if (AImage.isNull())
        throw EInvalidGraphic(TesResourceString::NoPictureToStore());
    int Quality = 0;
    // When no step fits AMaxBytes, the loop ends on the lowest step: AStream and the returned
    // quality are that last attempt, so the stream can still be larger than AMaxBytes.
    for (const int Step : JpegQualitySteps(ALowestQuality)) {
        Quality = Step;
        if (ATried)
            ATried->append(Step);
        AStream = EncodeJpeg(AImage, Step);
        if (AStream.size() <= AMaxBytes)
            break;
    }
    return Quality;
}

QByteArray EncodeJpeg(const QImage& AImage, int AQuality)
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, "jpeg");
    // QImageWriter takes a quality from 0 to 100; the steps used here stay between 1 and 80.
    Writer.setQuality(AQuality);
    if (!Writer.write(AImage))
        throw EInvalidGraphic(TesResourceString::PictureNotStoredAsJpeg(Writer.errorString()));
    return Bytes;
}

int ShrinkJpegToStream(const QString& APath, QByteArray& AStream, QList<int>* ATried)
{
    QImageReader Reader(APath);
    // Auto-transform applies the orientation stored in the file, so the image is encoded upright.
    Reader.setAutoTransform(true);
    const QImage Image = Reader.read();
    if (Image.isNull())
        throw EInvalidGraphic(
            TesResourceString::PictureFileUnreadable(QFileInfo(APath).fileName(), Reader.errorString()));
    return EncodeJpegShrinking(Image, AStream, FileJpegLowestQuality, MaxStoredJpegBytes, ATried);
}
