/*
 * Gathers the raw frames of one acquisition and builds one QImage from them, checking memory
 * limits along the way. BeginFrame rejects parameters it cannot read, checks the announced size
 * against the limits and opens a new frame. Append adds data to the last frame, cutting it off at
 * the announced height or, when the height is unknown, checking the limits again as the data
 * grows. EndFrame closes the frame so that stray data is ignored. Percent reports progress over
 * all expected frames. Image combines either one whole grey or RGB frame, or up to three
 * single-colour bands, into Mono, Grayscale8/16, RGB888 or RGBX64 pixels.
 */
#include "platform/scan/ScanFrames.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sane/sane.h>

namespace {

// True for a frame that carries one colour band; such a picture arrives as three frames.
bool IsSingleColour(int AFormat)
{
    return AFormat == SANE_FRAME_RED || AFormat == SANE_FRAME_GREEN || AFormat == SANE_FRAME_BLUE;
}

// Samples per pixel: 3 for interleaved RGB, 1 for grey or for a single band.
int Channels(int AFormat)
{
    return AFormat == SANE_FRAME_RGB ? 3 : 1;
}

qint64 NeededBytesPerLine(const TScanParameters& AParams)
{
    // Rounded up to whole bytes: 100 RGB pixels at 16 bits give (100*3*16+7)/8 = 600, and 10 grey
    // pixels at 1 bit give (10+7)/8 = 2.
    return (qint64(AParams.PixelsPerLine) * Channels(AParams.Format) * AParams.Depth + 7) / 8;
}

// Bytes of one line of the finished picture (Mono, Grayscale8/16, RGB888, RGBX64).
qint64 ImageBytesPerLine(const TScanParameters& AParams)
{
    const qint64 width = AParams.PixelsPerLine;
    // Grey keeps its packing. Everything else, single bands included, becomes 3 bytes per pixel,
    // or 8 bytes at 16 bits for RGBX64 with its fourth sample. So a 1000-pixel red band at 8 bits
    // counts 3000 bytes.
    if (AParams.Format == SANE_FRAME_GRAY)
        return AParams.Depth == 1 ? (width + 7) / 8 : width * (AParams.Depth / 8);
    return AParams.Depth == 16 ? width * 8 : width * 3;
}

// From 10 MB up the size is in whole megabytes rounded up, from 1 MB with one decimal, and below
// that in kilobytes rounded up: 15,000,000 bytes give 15 MB, 1,572,864 give 1.5 MB, 1500 give 2
// KB.
QString SizeText(qint64 ABytes)
{
    constexpr qint64 mega = qint64(1) << 20;
    if (ABytes >= 10 * mega)
        return QStringLiteral("%1 MB").arg((ABytes + mega - 1) / mega);
    if (ABytes >= mega)
        return QStringLiteral("%1 MB").arg(double(ABytes) / mega, 0, 'f', 1);
    return QStringLiteral("%1 KB").arg((ABytes + 1023) / 1024);
}

// Status 0 because the library reported no error; the data it delivered just cannot be used.
[[noreturn]] void RaiseUnreadable(const QString& AText)
{
    throw EScanError(TScanErrorKind::sekDevice, 0, AText);
}

// Turns a failed allocation or a null picture into a sekTooLarge error with advice for the user,
// instead of letting bad_alloc escape.
[[noreturn]] void RaiseOutOfMemory()
{
    throw EScanError(TScanErrorKind::sekTooLarge, 0,
        QStringLiteral("There is not enough memory for the picture. Choose a lower resolution, a lower colour "
                       "depth or a smaller area."));
}

bool Bit(const uchar* ALine, qint64 AIndex)
{
    // Bits are packed most significant first: index 9 tests mask 0x40 of byte 1.
    return (ALine[AIndex / 8] & (0x80 >> (AIndex % 8))) != 0;
}

quint16 Sample16(const uchar* ALine, qint64 AIndex)
{
    // Sixteen-bit samples come in the host's byte order; memcpy avoids an unaligned read.
    quint16 value = 0;
    std::memcpy(&value, ALine + AIndex * 2, 2);
    return value;
}

} // namespace

void CheckScanSize(const TScanParameters& AParams, qint64 ALines, const TScanLimits& ALimits, bool AGrowing)
{
    if (ALines < 0)
        return;
    // Single-colour bands count three times, because the red, green and blue frames are all held
    // until Image builds the picture.
    const int frames = IsSingleColour(AParams.Format) ? 3 : 1;
    // A negative BytesPerLine counts as zero. Example: 8-bit RGB, 5000 pixels, 15000 bytes per
    // line, 7000 lines gives raw 105,000,000 bytes plus 105,000,000 for the image, 210,000,000 in
    // all, which is under the default 1 GiB.
    const qint64 raw = qint64(std::max(AParams.BytesPerLine, 0)) * ALines * frames;
    const qint64 bytes = raw + ImageBytesPerLine(AParams) * ALines;
    if (bytes <= ALimits.MaxBytes)
        return;
    const QString text = AGrowing
        ? QStringLiteral("The picture has grown to %1 by %2 pixels and needs %3 of memory, more than the %4 one "
                         "acquisition may use. Choose a lower resolution, a lower colour depth or a smaller area.")
        : QStringLiteral("The picture would be %1 by %2 pixels and need %3 of memory, more than the %4 one "
                         "acquisition may use. Choose a lower resolution, a lower colour depth or a smaller area.");
    throw EScanError(TScanErrorKind::sekTooLarge, 0,
        text.arg(AParams.PixelsPerLine).arg(ALines).arg(SizeText(bytes), SizeText(ALimits.MaxBytes)));
}

TScanFrameAssembler::TScanFrameAssembler(const TScanLimits& ALimits)
    : FLimits(ALimits)
{ }

void TScanFrameAssembler::BeginFrame(const TScanParameters& AParams)
{
    // Only grey, interleaved RGB and the three single-colour formats pass; Image relies on this
    // when it indexes bands by format.
    if (AParams.Format != SANE_FRAME_GRAY && AParams.Format != SANE_FRAME_RGB && !IsSingleColour(AParams.Format))
        RaiseUnreadable(
            QStringLiteral("The device sent the picture in a form (%1) that cannot be read.").arg(AParams.Format));
    // Image can unpack only these three depths.
    if (AParams.Depth != 1 && AParams.Depth != 8 && AParams.Depth != 16)
        RaiseUnreadable(QStringLiteral("The device sent %1 bits per sample, which cannot be read.").arg(AParams.Depth));
    // Padding beyond the needed bytes is allowed, but a shortfall would make lines overlap.
    // Because width and depth are both at least 1, this check also keeps BytesPerLine at least 1,
    // so the divisions in Append and CompleteLines never divide by zero.
    if (AParams.PixelsPerLine <= 0 || AParams.BytesPerLine < NeededBytesPerLine(AParams))
        RaiseUnreadable(
            QStringLiteral("The device described its picture inconsistently (%1 pixels in %2 bytes per line).")
                .arg(AParams.PixelsPerLine)
                .arg(AParams.BytesPerLine));
    // An unknown height (-1) passes here; Append checks it as the data grows.
    CheckScanSize(AParams, AParams.Lines, FLimits);
    TFrame frame;
    frame.Params = AParams;
    try {
        // Reserving the announced frame up front saves reallocations while appending; a failed
        // reservation becomes the sekTooLarge message.
        if (AParams.Lines > 0)
            frame.Data.reserve(qsizetype(AParams.BytesPerLine) * AParams.Lines);
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    }
    // Frames pile up in arrival order, so the three bands of a colour picture are all kept.
    FFrames.append(frame);
    FOpen = true;
}

void TScanFrameAssembler::Append(const char* AData, int ALength)
{
    // Data before BeginFrame or after EndFrame is dropped, as are empty chunks.
    if (!FOpen || ALength <= 0)
        return;
    TFrame& frame = FFrames.last();
    qint64 length = ALength;
    if (frame.Params.Lines >= 0) {
        // Data beyond the announced height has no place in the picture.
        const qint64 room = qint64(frame.Params.BytesPerLine) * frame.Params.Lines - frame.Data.size();
        // Example: 100 bytes per line, 10 lines and 950 bytes held leave room for 50, so a
        // 200-byte chunk is cut to 50 and later chunks to 0.
        length = std::min(length, std::max<qint64>(room, 0));
    } else {
        // A hand scanner's picture grows until the device stops: check as it grows.
        const qint64 lines = (frame.Data.size() + length + frame.Params.BytesPerLine - 1) / frame.Params.BytesPerLine;
        CheckScanSize(frame.Params, lines, FLimits, true);
    }
    try {
        frame.Data.append(AData, qsizetype(length));
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    }
}

void TScanFrameAssembler::EndFrame()
{
    // Until the next BeginFrame, Append ignores any further data.
    FOpen = false;
}

int TScanFrameAssembler::ExpectedFrames() const
{
    // The first frame decides: a single-colour first frame means three frames are expected,
    // anything else means one.
    return !FFrames.isEmpty() && IsSingleColour(FFrames.first().Params.Format) ? 3 : 1;
}

qint64 TScanFrameAssembler::CompleteLines(const TFrame& AFrame) const
{
    // Only whole lines count, capped at the announced height: 1050 bytes at 100 per line give 10
    // lines.
    const qint64 lines = AFrame.Data.size() / AFrame.Params.BytesPerLine;
    return AFrame.Params.Lines >= 0 ? std::min<qint64>(lines, AFrame.Params.Lines) : lines;
}

int TScanFrameAssembler::Percent() const
{
    if (FFrames.isEmpty())
        return 0;
    const TScanParameters& params = FFrames.last().Params;
    // Without a height there is no total to measure against.
    if (params.Lines < 0)
        return -1;
    // Every expected frame is assumed to be as large as the last one. Example: bands of 1000 bytes
    // with the second holding 400 give (1000+400)*100/3000 = 46.
    const qint64 frameBytes = qint64(params.BytesPerLine) * params.Lines;
    const qint64 total = frameBytes * ExpectedFrames();
    // A frame announced with zero lines has nothing to wait for, so it counts as complete.
    if (total <= 0)
        return 100;
    const qint64 done = frameBytes * (FFrames.size() - 1) + FFrames.last().Data.size();
    return int(std::clamp<qint64>(done * 100 / total, 0, 100));
}

QImage TScanFrameAssembler::Image() const
{
    // A device that sends a whole picture in one frame needs no other frame; otherwise
    // the red, green and blue frames make the picture together, in whatever order.
    const TFrame* whole = nullptr;
    const TFrame* bands[3] = { nullptr, nullptr, nullptr };
    for (const TFrame& frame : FFrames) {
        // A later whole frame replaces an earlier one, and a repeated band replaces the earlier
        // band of the same colour.
        if (frame.Params.Format == SANE_FRAME_GRAY || frame.Params.Format == SANE_FRAME_RGB)
            whole = &frame;
        else
            bands[frame.Params.Format - SANE_FRAME_RED] = &frame;
    }
    qint64 width = 0;
    qint64 height = 0;
    if (whole != nullptr) {
        width = whole->Params.PixelsPerLine;
        height = CompleteLines(*whole);
    } else {
        bool first = true;
        for (const TFrame* band : bands) {
            if (band == nullptr)
                continue;
            // Bands that differ in size are cut to the smallest width and height, so that every
            // band fills the whole area.
            width = first ? band->Params.PixelsPerLine : std::min<qint64>(width, band->Params.PixelsPerLine);
            height = first ? CompleteLines(*band) : std::min(height, CompleteLines(*band));
            first = false;
        }
    }
    // Raised when not one complete line arrived.
    if (width <= 0 || height <= 0)
        RaiseUnreadable(QStringLiteral("The device sent no picture."));

    QImage::Format format = QImage::Format_RGB888;
    // Bands take their depth from the first frame received: an 8-bit first band gives RGB888 even
    // when a later band is 16-bit.
    const TScanParameters& params = whole != nullptr ? whole->Params : FFrames.first().Params;
    if (whole != nullptr && params.Format == SANE_FRAME_GRAY)
        format = params.Depth == 1 ? QImage::Format_Mono
            : params.Depth == 8    ? QImage::Format_Grayscale8
                                   : QImage::Format_Grayscale16;
    else if (params.Depth == 16)
        format = QImage::Format_RGBX64;
    QImage image;
    try {
        image = QImage(int(width), int(height), format);
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    }
    // QImage reports a failed allocation as a null image, so both failure paths end in the same
    // message.
    if (image.isNull())
        RaiseOutOfMemory();

    if (whole != nullptr) {
        const uchar* data = reinterpret_cast<const uchar*>(whole->Data.constData());
        const qint64 bpl = params.BytesPerLine;
        if (params.Format == SANE_FRAME_GRAY) {
            if (params.Depth == 1)
                // A set bit is black in a one-bit grey picture, the reverse of a grey level.
                image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
            // Only the bytes the pixels need are copied, so the device's line padding never
            // reaches the picture.
            const qint64 used = NeededBytesPerLine(params);
            for (qint64 y = 0; y < height; ++y)
                std::memcpy(image.scanLine(int(y)), data + y * bpl, size_t(used));
        } else {
            for (qint64 y = 0; y < height; ++y) {
                const uchar* line = data + y * bpl;
                uchar* out = image.scanLine(int(y));
                if (params.Depth == 8) {
                    // 8-bit RGB already matches RGB888's byte order, so each line is copied as it
                    // is.
                    std::memcpy(out, line, size_t(width * 3));
                } else if (params.Depth == 16) {
                    quint16* out16 = reinterpret_cast<quint16*>(out);
                    for (qint64 x = 0; x < width; ++x) {
                        // Pixel x reads samples 3x, 3x+1 and 3x+2 and spreads them over four
                        // 16-bit slots, with the fourth set to full.
                        out16[x * 4] = Sample16(line, x * 3);
                        out16[x * 4 + 1] = Sample16(line, x * 3 + 1);
                        out16[x * 4 + 2] = Sample16(line, x * 3 + 2);
                        out16[x * 4 + 3] = 0xffff;
                    }
                } else {
                    // One bit per colour sample: a set bit is full intensity.
                    for (qint64 i = 0; i < width * 3; ++i)
                        out[i] = Bit(line, i) ? 255 : 0;
                }
            }
        }
        return image;
    }

    // Starting from black leaves a colour at zero when its band never arrived.
    image.fill(Qt::black);
    for (int channel = 0; channel < 3; ++channel) {
        const TFrame* band = bands[channel];
        if (band == nullptr)
            continue;
        const uchar* data = reinterpret_cast<const uchar*>(band->Data.constData());
        const qint64 bpl = band->Params.BytesPerLine;
        const int depth = band->Params.Depth;
        for (qint64 y = 0; y < height; ++y) {
            const uchar* line = data + y * bpl;
            uchar* out = image.scanLine(int(y));
            for (qint64 x = 0; x < width; ++x) {
                if (format == QImage::Format_RGBX64) {
                    quint16* out16 = reinterpret_cast<quint16*>(out);
                    // A band of another depth than the first one is scaled to 16 bits.
                    out16[x * 4 + channel] = depth == 16 ? Sample16(line, x)
                        : depth == 8                     ? quint16(line[x] * 257)
                                                         : (Bit(line, x) ? 0xffff : 0);
                    // Each channel pass sets the fourth sample again; it stays full either way.
                    out16[x * 4 + 3] = 0xffff;
                } else {
                    // Going down to 8 bits, a 16-bit sample keeps its high byte: 0x1234 gives
                    // 0x12.
                    out[x * 3 + channel] = depth == 8 ? line[x]
                        : depth == 16                 ? uchar(Sample16(line, x) >> 8)
                                                      : (Bit(line, x) ? 255 : 0);
                }
            }
        }
    }
    return image;
}
