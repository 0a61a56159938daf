#pragma once

#include "platform/scan/ScanError.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Scanners and cameras through SANE. The library is started on first use, once per
// process whatever the thread, and shut down when the process ends. Device calls on
// one TScanDevice are serialised; only Cancel may run beside an acquisition.

// One device as the library lists it. Name is what Open takes.
struct TScanDeviceInfo
{
    QString Name;
    QString Vendor;
    QString Model;
    QString Type;

    // "Vendor Model", or the name when the device gives neither.
    QString DisplayName() const;
};

// The devices attached now. ALocalOnly leaves out devices reached over the network,
// whose search can take seconds. Raises EScanError when the library cannot start.
QList<TScanDeviceInfo> ScanDevices(bool ALocalOnly = false);

// The device a user gets without choosing: SANE_DEFAULT_DEVICE when it is in the list,
// otherwise the first one; -1 for an empty list.
int DefaultScanDeviceIndex(const QList<TScanDeviceInfo>& ADevices);

enum class TScanValueType { svtBool, svtInt, svtFixed, svtString, svtButton, svtGroup };
enum class TScanUnit { suNone, suPixel, suBit, suMm, suDpi, suPercent, suMicrosecond };
enum class TScanConstraint { scNone, scRange, scWordList, scStringList };

// What a device tells about one of its settings. Values of svtFixed options are
// plain doubles here; an option whose Count is above 1 holds a list of values.
struct TScanOptionDescriptor
{
    int Index = 0;
    QString Name;
    QString Title;
    QString Description;
    TScanValueType Type = TScanValueType::svtInt;
    TScanUnit Unit = TScanUnit::suNone;
    // Number of values (words) the option holds; 1 for a single value, the buffer
    // length for a string.
    int Count = 1;
    bool Active = true;
    bool Settable = true;
    bool Readable = true;
    bool Advanced = false;
    bool Automatic = false;
    TScanConstraint Constraint = TScanConstraint::scNone;
    // scRange: the allowed span and its step (0 for any value in between).
    double Min = 0;
    double Max = 0;
    double Quant = 0;
    // scWordList: the allowed numbers; scStringList: the allowed texts.
    QList<double> Words;
    QStringList Strings;

    // The nearest value the constraint allows: clamped into a range and put on its
    // step, or the closest word of a list (the larger one on a tie). Unconstrained
    // options give AValue back.
    double Snap(double AValue) const;
};

// What the device did with a value that was set.
struct TScanSetResult
{
    // The device took a different value (the value now held is in Value).
    bool Inexact = false;
    // Other options may have changed, appeared or vanished: read the descriptors again.
    bool ReloadOptions = false;
    // The picture's size or format may have changed.
    bool ReloadParams = false;
    QVariant Value;
};

// The three colour depths a user chooses from.
enum class TScanPixelType { sptBlackWhite, sptGrey, sptColour };

// Told how far an acquisition got: 0 to 100, or -1 while the total is unknown (a hand
// scanner). Called on the acquiring thread, only when the figure changes.
using TScanProgress = std::function<void(int APercent)>;

// A bound on one acquisition, checked before any data is taken and again while data
// arrives, so a huge area at a high resolution gives a message, not a failed allocation.
struct TScanLimits
{
    // Bytes held at once: the data as it arrives and the finished picture together.
    qint64 MaxBytes = qint64(1) << 30;
};

// What the device will deliver, as the library describes it.
struct TScanParameters
{
    int Format = 0; // SANE_Frame
    bool LastFrame = true;
    int BytesPerLine = 0;
    int PixelsPerLine = 0;
    int Lines = 0; // -1 while unknown
    int Depth = 0;
};

class TScanDevice
{
public:
    // Opens the device of that name (from ScanDevices; an empty name opens the first
    // one). Raises EScanError when the device is busy, gone or refuses.
    static std::shared_ptr<TScanDevice> Open(const QString& AName);
    ~TScanDevice();

    TScanDevice(const TScanDevice&) = delete;
    TScanDevice& operator=(const TScanDevice&) = delete;

    QString Name() const { return FName; }

    // Every option (group headings included), read afresh from the device.
    QList<TScanOptionDescriptor> Options();
    std::optional<TScanOptionDescriptor> Option(const QString& AName);

    // The current value: bool, int, double or QString, a QVariantList for an option
    // holding several values. Raises EScanError for an unknown or unreadable option.
    QVariant Value(const QString& AName);
    // Sets a value (converted to the option's type) and reports what the device made
    // of it. A button is pressed with any value.
    TScanSetResult SetValue(const QString& AName, const QVariant& AValue);
    // Lets the device choose the value itself, for options that allow it.
    TScanSetResult SetAutomatic(const QString& AName);

    // Chooses the scan mode (and depth) for a colour depth. Devices name their modes
    // differently; a device without a black-and-white mode scans grey at one bit per
    // sample, and one without any of these gets the picture converted afterwards.
    void SetPixelType(TScanPixelType AType);
    // Sets the resolution (both directions), snapped to what the device allows, and
    // returns the resolution the device now holds. 0 when it has no resolution option.
    double SetResolution(double ADpi);
    double Resolution();

    TScanParameters Parameters();

    // Takes one picture: every frame of it, whatever the frame format, as a QImage
    // (Mono for one bit grey, Grayscale8/16, RGB888 or RGBX64 for colour, samples in
    // host order). Blocks the calling thread; setting *AAbort or calling Cancel stops
    // it. Raises EScanError: device errors with the library's text, sekCancelled, or
    // sekTooLarge when the picture would exceed ALimits.
    QImage Acquire(
        const std::atomic_bool* AAbort = nullptr, const TScanProgress& AProgress = {}, const TScanLimits& ALimits = {});

    // Stops a running acquisition from any thread; Acquire then raises sekCancelled.
    // Does nothing while no acquisition runs. Given AAbort, only an acquisition started
    // with that flag is stopped: a stop that comes late never hits the next picture.
    void Cancel(const std::atomic_bool* AAbort = nullptr);

private:
    TScanDevice(const QString& AName, void* AHandle);

    std::optional<TScanOptionDescriptor> FindOption(const QString& AName);
    TScanSetResult Control(const TScanOptionDescriptor& AOption, int AAction, const QVariant& AValue);
    QVariant ReadValue(const TScanOptionDescriptor& AOption);
    QImage AcquireFrames(const std::atomic_bool* AAbort, const TScanProgress& AProgress, const TScanLimits& ALimits);
    QImage MatchPixelType(QImage AImage) const;
    std::vector<int> Helpers();

    QString FName;
    void* FHandle = nullptr;
    // Serialises every call on the handle but sane_cancel.
    std::recursive_mutex FMutex;
    // Guards FScanning, so sane_cancel never meets a closed handle.
    std::mutex FCancelMutex;
    bool FScanning = false;
    // The abort flag the running acquisition was started with.
    const std::atomic_bool* FScanAbort = nullptr;
    // Set by Cancel during an acquisition: backends may end the data early instead of
    // reporting the stop, and a cut-off picture must not pass for a whole one.
    std::atomic_bool FCancelled { false };
    std::optional<TScanPixelType> FPixelType;
    // Threads the backend started for the running scan (guarded by FCancelMutex). They
    // are stopped only once at rest: see WaitForHelpersAtRest.
    std::vector<int> FHelpers;
};
