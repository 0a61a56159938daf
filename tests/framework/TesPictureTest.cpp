/*
 * Tests picture detection, loading and JPEG shrinking in TesPicture. Test pictures are drawn in
 * memory and encoded with QImageWriter, except GIF, which EncodeGif writes by hand; hand-made
 * header bytes cover formats no writer here produces. DetectGraphicClass names the format from the
 * leading bytes. LoadPictureFromStream and LoadPictureFromBlob decode into a QImage and throw
 * EInvalidGraphic or EUnsupportedGraphic on failure, leaving the picture as it was.
 * EncodeJpegShrinking walks the qualities of JpegQualitySteps until the stream fits a byte limit.
 */
#include "framework/TesPicture.h"

#include "platform/db/DataSet.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QImage SmallPicture()
{
    // The picture is 48 by 32 with one green pixel at (5, 7) on red, and that lone pixel shows
    // whether a lossless round trip kept every pixel. Both colours are entries 0 and 1 of the
    // EncodeGif palette, so the GIF keeps them exactly.
    QImage Image(48, 32, QImage::Format_RGB32);
    Image.fill(QColor(200, 30, 40));
    Image.setPixelColor(5, 7, QColor(10, 220, 30));
    return Image;
}

// Random pixels do not compress, so this picture needs low qualities to get small.
QImage NoisyPicture(int AWidth, int AHeight)
{
    QImage Image(AWidth, AHeight, QImage::Format_RGB32);
    // A fixed seed makes the pixels, and so the encoded sizes, the same on every run.
    QRandomGenerator Random(4711);
    for (int Y = 0; Y < AHeight; ++Y)
        for (int X = 0; X < AWidth; ++X)
            Image.setPixel(X, Y, Random.generate() | 0xFF000000u);
    return Image;
}

// Qt reads GIF but cannot write it: a small writer of our own, four palette colours, with a
// clear code before every pixel so that the code width stays at three bits.
QByteArray EncodeGif(const QImage& AImage)
{
    const QRgb Palette[4] = { qRgb(200, 30, 40), qRgb(10, 220, 30), qRgb(0, 0, 0), qRgb(255, 255, 255) };
    QByteArray Data("GIF89a");
    // Word writes a 16-bit value low byte first, the order GIF stores numbers in.
    auto Word = [&Data](int AValue) {
        Data.append(char(AValue & 0xFF));
        Data.append(char(AValue >> 8));
    };
    Word(AImage.width());
    Word(AImage.height());
    Data.append(char(0x81)).append(char(0)).append(char(0)); // global table of 4 colours
    for (const QRgb Colour : Palette)
        Data.append(char(qRed(Colour))).append(char(qGreen(Colour))).append(char(qBlue(Colour)));
    Data.append(char(0x2C));
    Word(0);
    Word(0);
    Word(AImage.width());
    Word(AImage.height());
    // With a minimum code size of 2, the clear code is 4 and the end code is 5, and codes start 3
    // bits wide.
    Data.append(char(0)).append(char(2)); // no local table; LZW minimum code size 2

    QByteArray Codes;
    quint32 Bits = 0;
    int BitCount = 0;
    // Put packs each 3-bit code into the bit stream lowest bit first and emits a byte whenever 8
    // bits are ready, so Bits never holds more than 10 bits.
    auto Put = [&](int ACode) {
        Bits |= quint32(ACode) << BitCount;
        BitCount += 3;
        while (BitCount >= 8) {
            Codes.append(char(Bits & 0xFF));
            Bits >>= 8;
            BitCount -= 8;
        }
    };
    for (int Y = 0; Y < AImage.height(); ++Y)
        for (int X = 0; X < AImage.width(); ++X) {
            int Index = 0;
            // A pixel whose colour is not in the palette keeps index 0. The alpha is set before
            // comparing because qRgb gives opaque colours.
            for (int I = 0; I < 4; ++I)
                if (Palette[I] == (AImage.pixel(X, Y) | 0xFF000000u))
                    Index = I;
            Put(4); // clear
            Put(Index);
        }
    Put(5); // end of information
    // Leftover bits are flushed as a last, partly filled byte.
    if (BitCount > 0)
        Codes.append(char(Bits & 0xFF));
    // The codes are split into sub-blocks of at most 255 bytes, each led by its length. A
    // zero-length block then ends the data, and 0x3B ends the file.
    for (int Start = 0; Start < Codes.size(); Start += 255) {
        const QByteArray Block = Codes.mid(Start, 255);
        Data.append(char(Block.size())).append(Block);
    }
    Data.append(char(0)).append(char(0x3B));
    return Data;
}

QByteArray Encode(const QImage& AImage, const char* AFormat, int AQuality = -1)
{
    if (QByteArray(AFormat) == "gif")
        return EncodeGif(AImage);
    QByteArray Data;
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, AFormat);
    // A quality of -1, the default, leaves the choice to the writer.
    Writer.setQuality(AQuality);
    // A failed write is reported, but the data written so far are still returned, so the caller's
    // own check fails too.
    EXPECT_TRUE(Writer.write(AImage)) << AFormat << ' ' << Writer.errorString().toStdString();
    return Data;
}

QByteArray Header(const QByteArray& AStart, int ASize = 64)
{
    QByteArray Data = AStart;
    // The data are filled with 'x' up to ASize bytes in all, so detectors that read past the magic
    // bytes find enough data.
    Data.append(QByteArray(ASize - AStart.size(), 'x'));
    return Data;
}

struct TFileCase
{
    const char* Format;
    TGraphicClass Expected;
};

TEST(TesPicture, DetectsRealPictureFiles)
{
    const TFileCase Cases[] = {
        { "png", TGraphicClass::gcPng }, { "jpeg", TGraphicClass::gcJpeg }, { "gif", TGraphicClass::gcGif },
        { "tiff", TGraphicClass::gcTiff }, { "ico", TGraphicClass::gcIcon },
        { "bmp", TGraphicClass::gcNone }, // bitmaps are not stored pictures
    };
    for (const TFileCase& Case : Cases) {
        // Found starts as gcJpeg rather than gcNone, so the bitmap case passes only if the call
        // writes gcNone instead of leaving Found untouched.
        TGraphicClass Found = TGraphicClass::gcJpeg;
        const bool Known = DetectGraphicClass(Encode(SmallPicture(), Case.Format), Found);
        EXPECT_EQ(Found, Case.Expected) << Case.Format;
        // The return value says whether a stored format was found.
        EXPECT_EQ(Known, Case.Expected != TGraphicClass::gcNone) << Case.Format;
    }
}

struct THeaderCase
{
    const char* Name;
    QByteArray Data;
    TGraphicClass Expected;
};

TEST(TesPicture, DetectsByHeaderBytes)
{
    // The EMF case needs 1 in the first four bytes and " EMF" at offset 40; NotEmf has only the
    // first part.
    QByteArray Emf = Header(QByteArray("\x01\x00\x00\x00", 4));
    Emf.replace(40, 4, " EMF");
    QByteArray NotEmf = Header(QByteArray("\x01\x00\x00\x00", 4));
    // The byte-order pairs show that TIFF needs 42 in the byte order its "II" or "MM" mark names.
    // The JPEG pair shows that detection needs at least 44 bytes before it accepts a JPEG.
    const THeaderCase Cases[] = {
        { "TIFF little-endian", Header(QByteArray("II\x2A\x00", 4)), TGraphicClass::gcTiff },
        { "II without 42", Header(QByteArray("II\x2B\x00", 4)), TGraphicClass::gcNone },
        { "TIFF big-endian", Header(QByteArray("MM\x00\x2A", 4)), TGraphicClass::gcTiff },
        { "MM without 42", Header(QByteArray("MM\x2A\x00", 4)), TGraphicClass::gcNone },
        { "Windows metafile", Header(QByteArray("\xD7\xCD\xC6\x9A", 4)), TGraphicClass::gcMetafile },
        { "enhanced metafile", Emf, TGraphicClass::gcEnhMetafile },
        { "1 without EMF mark", NotEmf, TGraphicClass::gcNone },
        { "icon directory", Header(QByteArray("\x00\x00\x01\x00", 4)), TGraphicClass::gcIcon },
        // Any file whose second word happens to be 1 is no icon.
        { "second word 1 only", Header(QByteArray("ab\x01\x00", 4)), TGraphicClass::gcNone },
        { "text", Header("Hello, world"), TGraphicClass::gcNone },
        { "JPEG cut to 43 bytes", Encode(SmallPicture(), "jpeg").left(43), TGraphicClass::gcNone },
        { "JPEG cut to 44 bytes", Encode(SmallPicture(), "jpeg").left(44), TGraphicClass::gcJpeg },
        { "empty", QByteArray(), TGraphicClass::gcNone },
    };
    for (const THeaderCase& Case : Cases) {
        TGraphicClass Found = TGraphicClass::gcNone;
        DetectGraphicClass(Case.Data, Found);
        EXPECT_EQ(Found, Case.Expected) << Case.Name;
    }
}

TEST(TesPicture, LoadsEachDecodableFormat)
{
    for (const char* Format : { "png", "gif", "tiff", "ico", "jpeg" }) {
        QImage Picture;
        LoadPictureFromStream(Encode(SmallPicture(), Format), Picture);
        ASSERT_FALSE(Picture.isNull()) << Format;
        EXPECT_EQ(Picture.size(), QSize(48, 32)) << Format;
        // Size must match for every format, but the odd pixel is checked only where the format is
        // lossless.
        if (QByteArray(Format) != "jpeg") { // lossless formats keep the odd pixel
            EXPECT_EQ(Picture.pixelColor(5, 7).rgb(), QColor(10, 220, 30).rgb()) << Format;
        }
    }
}

TEST(TesPicture, LoadEmptyClearsAndFailuresKeepThePicture)
{
    QImage Picture = SmallPicture();
    // An empty blob clears the picture rather than leaving the old one.
    LoadPictureFromBlob(QByteArray(), Picture);
    EXPECT_TRUE(Picture.isNull());

    Picture = SmallPicture();
    try {
        // A bitmap is detected as gcNone, and loading turns that into EInvalidGraphic with the
        // generic message.
        LoadPictureFromStream(Encode(SmallPicture(), "bmp"), Picture);
        FAIL() << "a bitmap was accepted";
    } catch (const EInvalidGraphic& Error) {
        EXPECT_EQ(Error.Message(), QStringLiteral("Invalid image"));
    }
    EXPECT_EQ(Picture.size(), QSize(48, 32));

    // A PNG cut short in its data is detected as PNG, then fails to decode.
    const QByteArray Damaged = Encode(NoisyPicture(64, 64), "png").left(100);
    try {
        LoadPictureFromStream(Damaged, Picture);
        FAIL() << "a damaged PNG was accepted";
    } catch (const EUnsupportedGraphic&) {
        FAIL() << "damage is not an unsupported format";
    } catch (const EInvalidGraphic& Error) {
        EXPECT_TRUE(Error.Message().contains(QStringLiteral("PNG"))) << Error.what();
    }
    // Both failures leave the earlier picture in place.
    EXPECT_EQ(Picture.size(), QSize(48, 32));
}

TEST(TesPicture, LoadFromTheBlobFieldOfTheCurrentRow)
{
    // The table has one blob column and two rows, and the second row never gets an IMAGE value.
    TDataSet Pictures;
    Pictures.setObjectName(QStringLiteral("tabPictures"));
    Pictures.AddFieldDef(QStringLiteral("IMAGE"), ftBlob);
    Pictures.CreateDataSet();
    Pictures.Append();
    Pictures.FieldByName(QStringLiteral("IMAGE"))->SetValue(Encode(SmallPicture(), "png"));
    Pictures.Post();
    Pictures.Append(); // a row without picture
    Pictures.Post();

    QImage Picture;
    Pictures.First();
    // The field form reads the value of the current row only, so moving the cursor changes which
    // picture loads.
    LoadPictureFromBlob(Pictures.FieldByName(QStringLiteral("IMAGE")), Picture);
    EXPECT_EQ(Picture.size(), QSize(48, 32));
    Pictures.Next();
    LoadPictureFromBlob(Pictures.FieldByName(QStringLiteral("IMAGE")), Picture);
    // A row without a value clears the picture.
    EXPECT_TRUE(Picture.isNull());
}

TEST(TesPicture, MetafilesAreReportedAsUnsupportedNotCrashing)
{
    // The 200 bytes leave room for the EMF mark at offset 40.
    QByteArray Emf = Header(QByteArray("\x01\x00\x00\x00", 4), 200);
    Emf.replace(40, 4, " EMF");
    for (const QByteArray& Data : { Header(QByteArray("\xD7\xCD\xC6\x9A", 4), 200), Emf }) {
        QImage Picture;
        try {
            LoadPictureFromStream(Data, Picture);
            FAIL() << "a metafile was decoded";
        } catch (const EUnsupportedGraphic& Error) {
            EXPECT_TRUE(Error.Message().contains(QStringLiteral("metafile"))) << Error.what();
        }
        // The picture stays null: nothing half-decoded is handed back.
        EXPECT_TRUE(Picture.isNull());
    }
}

TEST(TesPicture, QualityStepsStopAtTheLowestQuality)
{
    // The lists show steps of 10 from 80 down to 10, then steps of 1 down to the lowest quality.
    EXPECT_EQ(JpegQualitySteps(DeviceJpegLowestQuality), QList<int>({ 80, 70, 60, 50, 40, 30, 20, 10 }));
    EXPECT_EQ(JpegQualitySteps(FileJpegLowestQuality),
        QList<int>({ 80, 70, 60, 50, 40, 30, 20, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 }));
}

TEST(TesPicture, ShrinkingStopsAtTheFirstQualityThatFits)
{
    const QImage Noisy = NoisyPicture(320, 240);
    const qint64 At20 = Encode(Noisy, "jpeg", 20).size();
    const qint64 At10 = Encode(Noisy, "jpeg", 10).size();
    // The assertion makes the midpoint of the two sizes a limit that quality 10 meets and quality
    // 20 does not.
    ASSERT_LT(At10, At20);

    struct TCase
    {
        const char* Name;
        int Lowest;
        qint64 MaxBytes;
        QList<int> Tried;
    };
    // With a limit of 1 byte nothing fits, so the walk runs to the last step: 10 for devices and 1
    // for files. The returned quality is the last one tried in every case.
    const TCase Cases[] = {
        { "fits at once", FileJpegLowestQuality, 100000000, { 80 } },
        { "fits only below 20", FileJpegLowestQuality, (At10 + At20) / 2, { 80, 70, 60, 50, 40, 30, 20, 10 } },
        { "device never below 10", DeviceJpegLowestQuality, 1, { 80, 70, 60, 50, 40, 30, 20, 10 } },
        { "file down to 1", FileJpegLowestQuality, 1, JpegQualitySteps(1) },
    };
    for (const TCase& Case : Cases) {
        QByteArray Stream;
        QList<int> Tried;
        const int Quality = EncodeJpegShrinking(Noisy, Stream, Case.Lowest, Case.MaxBytes, &Tried);
        EXPECT_EQ(Tried, Case.Tried) << Case.Name;
        EXPECT_EQ(Quality, Case.Tried.last()) << Case.Name;
        // The last encoding stays, fitting or not, and is a whole picture.
        QImage Decoded;
        // LoadPictureFromStream throws on a broken stream, so this load also checks that the kept
        // encoding decodes.
        LoadPictureFromStream(Stream, Decoded);
        EXPECT_EQ(Decoded.size(), Noisy.size()) << Case.Name;
    }
}

TEST(TesPicture, ShrinkJpegFileIntoStream)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("big.jpg"));
    ASSERT_TRUE(NoisyPicture(400, 300).save(Path, "jpeg", 95));

    QByteArray Stream;
    QList<int> Tried;
    const int Quality = ShrinkJpegToStream(Path, Stream, &Tried);
    // The shrink re-encodes from quality 80, whatever quality the file was saved at.
    EXPECT_EQ(Tried.first(), 80);
    // Either the stream fits MaxStoredJpegBytes or the walk reached quality 1 without fitting.
    EXPECT_TRUE(Stream.size() <= MaxStoredJpegBytes || Quality == 1);
    TGraphicClass Found;
    EXPECT_TRUE(DetectGraphicClass(Stream, Found));
    EXPECT_EQ(Found, TGraphicClass::gcJpeg);

    try {
        // A missing file throws EInvalidGraphic, and its message gives the file name in single
        // quotes.
        ShrinkJpegToStream(Dir.filePath(QStringLiteral("missing.jpg")), Stream);
        FAIL() << "a missing file was read";
    } catch (const EInvalidGraphic& Error) {
        EXPECT_TRUE(Error.Message().contains(QStringLiteral("'missing.jpg'"))) << Error.what();
    }
}

} // namespace
