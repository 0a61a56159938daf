#pragma once

#include "framework/TesTypes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Picture routines: telling a stored picture's format from its first bytes, decoding it,
// and re-encoding JPEG pictures until they are small enough to store. They work on QImage
// and byte arrays only, so worker threads may call them as well as the window thread.

class TField;

enum class TGraphicClass { gcNone, gcTiff, gcJpeg, gcPng, gcMetafile, gcEnhMetafile, gcGif, gcIcon };

// Raised for data that is no picture of a known format, or that fails to decode; its
// message is meant for the user.
class EInvalidGraphic : public EError
{
public:
    using EError::EError;
};

// A picture of a known format that cannot be decoded on this system (Windows metafiles).
// Callers show the no-picture image and the message instead.
class EUnsupportedGraphic : public EInvalidGraphic
{
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// Tells the format from the first bytes; needs at least 44 of them. Bitmap files and
// anything unknown give false and gcNone.
bool DetectGraphicClass(const QByteArray& ABuffer, TGraphicClass& AGraphicClass);
QString GraphicClassName(TGraphicClass AGraphicClass);

// Decodes a stored picture into APicture. Empty data clears the picture. Unknown data
// raises EInvalidGraphic("Invalid image"); a damaged picture raises EInvalidGraphic with
// the reason; a metafile raises EUnsupportedGraphic. APicture is left unchanged on failure.
void LoadPictureFromStream(const QByteArray& AStream, QImage& APicture);
// The same for the contents of a picture blob, or of the blob field's current value
// (a null field or a null value clears the picture).
void LoadPictureFromBlob(const QByteArray& ABlob, QImage& APicture);
void LoadPictureFromBlob(const TField* ABlobField, QImage& APicture);

// Largest size in bytes of a JPEG picture as it is stored with a record.
constexpr qint64 MaxStoredJpegBytes = 30000;
// Lowest JPEG quality for pictures from a scanner or camera; file pictures go down to 1.
constexpr int DeviceJpegLowestQuality = 10;
constexpr int FileJpegLowestQuality = 1;

// The qualities tried in turn: 80, 70 ... 10, then 9 ... 1, none below ALowestQuality.
QList<int> JpegQualitySteps(int ALowestQuality);

// AImage as JPEG bytes at AQuality (1 to 100). Raises EInvalidGraphic when encoding fails.
QByteArray EncodeJpeg(const QImage& AImage, int AQuality);

// Encodes AImage as JPEG at the first quality of JpegQualitySteps and then at each next
// one while the result is larger than AMaxBytes; the last encoding stays even when it is
// still too large. Returns the quality of the encoding left in AStream. ATried, when
// given, receives every quality tried. Raises EInvalidGraphic when encoding fails.
int EncodeJpegShrinking(const QImage& AImage, QByteArray& AStream, int ALowestQuality,
    qint64 AMaxBytes = MaxStoredJpegBytes, QList<int>* ATried = nullptr);

// Loads the picture file APath and shrinks it into AStream with the file-picture lowest
// quality. Raises EInvalidGraphic with the file name when the file cannot be read.
int ShrinkJpegToStream(const QString& APath, QByteArray& AStream, QList<int>* ATried = nullptr);
