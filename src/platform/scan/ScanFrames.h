#pragma once

#include "platform/scan/ScanDevice.h"

#include <QByteArray>
#include <QImage>
#include <QList>

// Raises EScanError (sekTooLarge) when a picture of these parameters, with ALines
// lines (-1 while unknown: then nothing is checked), would need more memory than
// ALimits allows: the raw data as it arrives and the finished picture together.
// AGrowing tells that ALines is the height reached so far, not the announced one.
void CheckScanSize(const TScanParameters& AParams, qint64 ALines, const TScanLimits& ALimits, bool AGrowing = false);

// Collects the frames of one acquisition as the device sends them and turns them into
// one QImage. Lines may end in padding (bytes per line above what the pixels need),
// the height may be unknown until the data ends, and colour may come as one
// interleaved frame or as separate red, green and blue frames in any order.
class TScanFrameAssembler
{
public:
    explicit TScanFrameAssembler(const TScanLimits& ALimits);

    // Raises EScanError for a frame format or depth that cannot be read, for
    // parameters that contradict themselves, and for a picture beyond the limits.
    void BeginFrame(const TScanParameters& AParams);
    void Append(const char* AData, int ALength);
    void EndFrame();

    // 0..100 over every frame expected; -1 while the height is unknown.
    int Percent() const;

    // The picture from the frames received. Raises EScanError when there is none.
    QImage Image() const;

private:
    struct TFrame
    {
        TScanParameters Params;
        QByteArray Data;
    };

    int ExpectedFrames() const;
    qint64 CompleteLines(const TFrame& AFrame) const;

    TScanLimits FLimits;
    QList<TFrame> FFrames;
    bool FOpen = false;
};
