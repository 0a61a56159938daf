#include "platform/scan/ScanDevice.h"

#include "platform/TerminationSignals.h"
#include "platform/scan/ScanFrames.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Calls that reach the library as a whole (start, device list, open, close) are not
// safe from two threads at once; the window lists devices while a worker may open one.
std::mutex& LibraryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Backends put handlers of their own on the signals that ask the program to end, in the
// call itself or from the reader thread a scan starts: the test backend's reader sets
// SIGTERM back to its default, so a logout after a scan would kill the program and lose
// what the user typed and the settings. Every call that may run a backend's own work (all
// but the look-ups of descriptors, parameters and the select descriptor) goes through here
// and leaves the program's handling in place when it returns. A reader that makes its
// change after sane_start has returned makes it before writing any data, so the read that
// brings the first data takes the signals back.
template <typename TCall> decltype(auto) CallBackend(TCall&& ACall)
{
    struct TReclaim
    {
        ~TReclaim() { TTerminationSignals::Reclaim(); }
    } reclaim;
    return ACall();
}

// Acquisitions under way in this process, stopped ones that have not returned included.
std::atomic_int GAcquiring { 0 };

void ShutDownLibrary()
{
    // A worker still inside a device read (a backend that never noticed its stop) would
    // have its device closed under it, or keep the ending process waiting on it. The
    // system frees the devices of an ended process in any case.
    if (GAcquiring > 0)
        return;
    std::lock_guard<std::mutex> lock(LibraryMutex());
    CallBackend([] { sane_exit(); });
}

// Starts the library once per process. A failed start is tried again on the next call.
void EnsureLibraryStarted()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::lock_guard<std::mutex> lock(LibraryMutex());
        SANE_Int version = 0;
        const SANE_Status status = CallBackend([&version] { return sane_init(&version, nullptr); });
        if (status != SANE_STATUS_GOOD)
            throw EScanError::FromStatus(status);
        // Backends keep devices and helper processes that must be released before the
        // process goes, even when the program never closes a device itself.
        std::atexit(ShutDownLibrary);
    });
}

QString Text(SANE_String_Const AText)
{
    return AText != nullptr ? QString::fromUtf8(AText) : QString();
}

double WordValue(SANE_Word AWord, SANE_Value_Type AType)
{
    return AType == SANE_TYPE_FIXED ? SANE_UNFIX(AWord) : double(AWord);
}

SANE_Word ToWord(const QVariant& AValue, SANE_Value_Type AType)
{
    switch (AType) {
    case SANE_TYPE_BOOL:
        return AValue.toBool() ? SANE_TRUE : SANE_FALSE;
    case SANE_TYPE_FIXED:
        return SANE_FIX(AValue.toDouble());
    default:
        return static_cast<SANE_Word>(std::lround(AValue.toDouble()));
    }
}

QVariant FromWord(SANE_Word AWord, SANE_Value_Type AType)
{
    switch (AType) {
    case SANE_TYPE_BOOL:
        return AWord != SANE_FALSE;
    case SANE_TYPE_FIXED:
        return SANE_UNFIX(AWord);
    default:
        return int(AWord);
    }
}

TScanOptionDescriptor Describe(int AIndex, const SANE_Option_Descriptor& ADesc)
{
    TScanOptionDescriptor result;
    result.Index = AIndex;
    result.Name = Text(ADesc.name);
    result.Title = Text(ADesc.title);
    result.Description = Text(ADesc.desc);
    switch (ADesc.type) {
    case SANE_TYPE_BOOL:
        result.Type = TScanValueType::svtBool;
        break;
    case SANE_TYPE_INT:
        result.Type = TScanValueType::svtInt;
        break;
    case SANE_TYPE_FIXED:
        result.Type = TScanValueType::svtFixed;
        break;
    case SANE_TYPE_STRING:
        result.Type = TScanValueType::svtString;
        break;
    case SANE_TYPE_BUTTON:
        result.Type = TScanValueType::svtButton;
        break;
    default:
        result.Type = TScanValueType::svtGroup;
        break;
    }
    static const TScanUnit units[] = { TScanUnit::suNone, TScanUnit::suPixel, TScanUnit::suBit, TScanUnit::suMm,
        TScanUnit::suDpi, TScanUnit::suPercent, TScanUnit::suMicrosecond };
    result.Unit = ADesc.unit >= 0 && ADesc.unit <= SANE_UNIT_MICROSECOND ? units[ADesc.unit] : TScanUnit::suNone;
    if (ADesc.type == SANE_TYPE_STRING)
        result.Count = ADesc.size;
    else if (ADesc.type == SANE_TYPE_BOOL || ADesc.type == SANE_TYPE_INT || ADesc.type == SANE_TYPE_FIXED)
        result.Count = std::max<int>(1, ADesc.size / int(sizeof(SANE_Word)));
    else
        result.Count = 0;
    result.Active = SANE_OPTION_IS_ACTIVE(ADesc.cap);
    result.Settable = SANE_OPTION_IS_SETTABLE(ADesc.cap);
    result.Readable = (ADesc.cap & SANE_CAP_SOFT_DETECT) != 0;
    result.Advanced = (ADesc.cap & SANE_CAP_ADVANCED) != 0;
    result.Automatic = (ADesc.cap & SANE_CAP_AUTOMATIC) != 0;
    switch (ADesc.constraint_type) {
    case SANE_CONSTRAINT_RANGE:
        if (ADesc.constraint.range != nullptr) {
            result.Constraint = TScanConstraint::scRange;
            result.Min = WordValue(ADesc.constraint.range->min, ADesc.type);
            result.Max = WordValue(ADesc.constraint.range->max, ADesc.type);
            result.Quant = WordValue(ADesc.constraint.range->quant, ADesc.type);
        }
        break;
    case SANE_CONSTRAINT_WORD_LIST:
        if (ADesc.constraint.word_list != nullptr) {
            result.Constraint = TScanConstraint::scWordList;
            // The first word is the length of the list.
            for (SANE_Word i = 1; i <= ADesc.constraint.word_list[0]; ++i)
                result.Words.append(WordValue(ADesc.constraint.word_list[i], ADesc.type));
        }
        break;
    case SANE_CONSTRAINT_STRING_LIST:
        if (ADesc.constraint.string_list != nullptr) {
            result.Constraint = TScanConstraint::scStringList;
            for (const SANE_String_Const* s = ADesc.constraint.string_list; *s != nullptr; ++s)
                result.Strings.append(Text(*s));
        }
        break;
    default:
        break;
    }
    return result;
}

// Mode names differ between backends; the first one a device offers is taken.
QStringList ModeNames(TScanPixelType AType)
{
    switch (AType) {
    case TScanPixelType::sptBlackWhite:
        return { QStringLiteral(SANE_VALUE_SCAN_MODE_LINEART), QStringLiteral("Binary"),
            QStringLiteral("Black & White"), QStringLiteral("Black and White"), QStringLiteral("Lineart"),
            QStringLiteral(SANE_VALUE_SCAN_MODE_HALFTONE) };
    case TScanPixelType::sptGrey:
        return { QStringLiteral(SANE_VALUE_SCAN_MODE_GRAY), QStringLiteral("Grayscale"), QStringLiteral("Greyscale"),
            QStringLiteral("Grey"), QStringLiteral("True Gray") };
    case TScanPixelType::sptColour:
        return { QStringLiteral(SANE_VALUE_SCAN_MODE_COLOR), QStringLiteral("Colour"), QStringLiteral("24bit Color"),
            QStringLiteral("Color24") };
    }
    return {};
}

QString FindMode(const TScanOptionDescriptor& AMode, TScanPixelType AType)
{
    for (const QString& wanted : ModeNames(AType))
        for (const QString& offered : AMode.Strings)
            if (offered.compare(wanted, Qt::CaseInsensitive) == 0)
                return offered;
    return {};
}

bool Usable(const std::optional<TScanOptionDescriptor>& AOption)
{
    return AOption && AOption->Active && AOption->Settable;
}

bool Allows(const TScanOptionDescriptor& AOption, double AValue)
{
    switch (AOption.Constraint) {
    case TScanConstraint::scWordList:
        return AOption.Words.contains(AValue);
    case TScanConstraint::scRange:
        return AValue >= AOption.Min && AValue <= AOption.Max;
    default:
        return true;
    }
}

void WaitForHelpersAtRest(SANE_Handle AHandle, const std::vector<int>& AHelpers, bool ADrain);

// Ends the device's side of a scan on every way out of Acquire, as the library asks
// after each picture, finished or not.
class TScanEnd
{
public:
    TScanEnd(void* AHandle, std::mutex& ACancelMutex, bool& AScanning, const std::atomic_bool*& AScanAbort,
        const std::atomic_bool* AAbort, std::atomic_bool& ACancelled, std::vector<int>& AHelpers)
        : FHandle(AHandle)
        , FCancelMutex(ACancelMutex)
        , FScanning(AScanning)
        , FScanAbort(AScanAbort)
        , FHelpers(AHelpers)
    {
        std::lock_guard<std::mutex> lock(FCancelMutex);
        FScanning = true;
        FScanAbort = AAbort;
        ACancelled = false;
        ++GAcquiring;
    }
    ~TScanEnd()
    {
        std::lock_guard<std::mutex> lock(FCancelMutex);
        WaitForHelpersAtRest(FHandle, FHelpers, true);
        CallBackend([this] { sane_cancel(FHandle); });
        FHelpers.clear();
        FScanning = false;
        FScanAbort = nullptr;
        --GAcquiring;
    }

private:
    void* FHandle;
    std::mutex& FCancelMutex;
    bool& FScanning;
    const std::atomic_bool*& FScanAbort;
    std::vector<int>& FHelpers;
};

// Backends that feed the data through helper threads stop them with an asynchronous
// cancellation: when the scan is stopped, and when the last byte has been read. Caught
// inside the C library (allocating or freeing its buffer, starting up, ending), such a
// thread dies holding the allocator's or the loader's lock, and every later allocation or
// new thread in the process waits for ever: the window freezes. No moment is safe by the
// clock on a loaded machine, so the helpers are watched instead: a helper is only stopped
// once it has ended or sleeps in a system call that holds no lock (waiting to write its
// data, say).

// The threads of this process now.
std::vector<int> ProcessThreads()
{
    std::vector<int> result;
    DIR* folder = opendir("/proc/self/task");
    if (folder == nullptr)
        return result;
    while (const dirent* entry = readdir(folder)) {
        const long id = std::strtol(entry->d_name, nullptr, 10);
        if (id > 0)
            result.push_back(int(id));
    }
    closedir(folder);
    std::sort(result.begin(), result.end());
    return result;
}

// Ended, or asleep in a call that waits for data or time: the C library holds none of
// its locks there. Anywhere else (not yet started, running, or in some other system
// call, which the library may make while holding a lock) is no safe moment.
bool HelperAtRest(int AThread, bool AWritingCounts)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/task/%d/syscall", AThread);
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return true;
    char text[32] = {};
    const bool read = std::fgets(text, sizeof(text), file) != nullptr;
    std::fclose(file);
    if (!read)
        return true;
    char* end = nullptr;
    const long call = std::strtol(text, &end, 10);
    if (end == text || call < 0)
        return false;
    static const long waiting[] = {
        SYS_read,
        SYS_write,
        SYS_readv,
        SYS_writev,
        SYS_ppoll,
        SYS_pselect6,
        SYS_nanosleep,
        SYS_clock_nanosleep,
        SYS_recvfrom,
        SYS_sendto,
        SYS_recvmsg,
        SYS_sendmsg,
        SYS_epoll_pwait,
#ifdef SYS_poll
        SYS_poll,
#endif
#ifdef SYS_select
        SYS_select,
#endif
#ifdef SYS_epoll_wait
        SYS_epoll_wait,
#endif
    };
    if (!AWritingCounts && (call == SYS_write || call == SYS_writev))
        return false;
    return std::find(std::begin(waiting), std::end(waiting), call) != std::end(waiting);
}

// Waits until every helper is at rest. Before a stop, a helper waiting to write into the
// channel the backend reads its data from is not: the stop closes that channel first, and the
// helper wakes to report the failed write just when the stop comes. Given ADrain, the
// data still under way is read off the channel (it is worthless after a failure or a
// stop), so such a helper finishes or moves on to a harmless wait. Bounded: a helper
// that never settles is stopped all the same rather than hold up the scan for ever.
void WaitForHelpersAtRest(SANE_Handle AHandle, const std::vector<int>& AHelpers, bool ADrain)
{
    SANE_Int channel = -1;
    if (sane_get_select_fd(AHandle, &channel) != SANE_STATUS_GOOD)
        channel = -1;
    // Before a read a helper waiting to write is harmless: the read that ends the scan
    // comes only after all its data is written.
    const bool writingCounts = channel < 0 || !ADrain;
    const auto settled = [&AHelpers, writingCounts] {
        return std::all_of(AHelpers.begin(), AHelpers.end(),
            [writingCounts](int AHelper) { return HelperAtRest(AHelper, writingCounts); });
    };
    std::vector<char> buffer(ADrain && channel >= 0 ? 64 * 1024 : 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!settled() && std::chrono::steady_clock::now() < deadline) {
        if (buffer.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        pollfd ready { channel, POLLIN, 0 };
        if (poll(&ready, 1, 2) > 0 && (ready.revents & POLLIN) != 0 && read(channel, buffer.data(), buffer.size()) <= 0)
            buffer.clear();
    }
}

} // namespace

QString TScanDeviceInfo::DisplayName() const
{
    const QString text = QStringList { Vendor, Model }.join(QLatin1Char(' ')).trimmed();
    return text.isEmpty() ? Name : text;
}

QList<TScanDeviceInfo> ScanDevices(bool ALocalOnly)
{
    EnsureLibraryStarted();
    std::lock_guard<std::mutex> lock(LibraryMutex());
    const SANE_Device** list = nullptr;
    const SANE_Status status
        = CallBackend([&list, ALocalOnly] { return sane_get_devices(&list, ALocalOnly ? SANE_TRUE : SANE_FALSE); });
    if (status != SANE_STATUS_GOOD)
        throw EScanError::FromStatus(status);
    QList<TScanDeviceInfo> result;
    for (const SANE_Device** d = list; d != nullptr && *d != nullptr; ++d)
        result.append({ Text((*d)->name), Text((*d)->vendor), Text((*d)->model), Text((*d)->type) });
    return result;
}

int DefaultScanDeviceIndex(const QList<TScanDeviceInfo>& ADevices)
{
    const QString wanted = qEnvironmentVariable("SANE_DEFAULT_DEVICE");
    for (int i = 0; !wanted.isEmpty() && i < ADevices.size(); ++i)
        if (ADevices[i].Name == wanted)
            return i;
    return ADevices.isEmpty() ? -1 : 0;
}

double TScanOptionDescriptor::Snap(double AValue) const
{
    if (Constraint == TScanConstraint::scRange) {
        double value = std::clamp(AValue, Min, std::max(Min, Max));
        if (Quant > 0) {
            value = Min + std::round((value - Min) / Quant) * Quant;
            if (value > Max)
                value -= Quant;
        }
        return value;
    }
    if (Constraint == TScanConstraint::scWordList && !Words.isEmpty()) {
        double best = Words.first();
        for (double word : Words) {
            const double distance = std::abs(word - AValue);
            const double bestDistance = std::abs(best - AValue);
            if (distance < bestDistance || (distance == bestDistance && word > best))
                best = word;
        }
        return best;
    }
    return AValue;
}

std::shared_ptr<TScanDevice> TScanDevice::Open(const QString& AName)
{
    EnsureLibraryStarted();
    std::lock_guard<std::mutex> lock(LibraryMutex());
    SANE_Handle handle = nullptr;
    const SANE_Status status
        = CallBackend([&AName, &handle] { return sane_open(AName.toUtf8().constData(), &handle); });
    if (status != SANE_STATUS_GOOD)
        throw EScanError::FromStatus(status);
    return std::shared_ptr<TScanDevice>(new TScanDevice(AName, handle));
}

TScanDevice::TScanDevice(const QString& AName, void* AHandle)
    : FName(AName)
    , FHandle(AHandle)
{ }

TScanDevice::~TScanDevice()
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    std::lock_guard<std::mutex> cancelLock(FCancelMutex);
    std::lock_guard<std::mutex> libraryLock(LibraryMutex());
    CallBackend([this] { sane_close(FHandle); });
}

QList<TScanOptionDescriptor> TScanDevice::Options()
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    QList<TScanOptionDescriptor> result;
    // Option 0 holds the number of options and is itself always readable.
    SANE_Int count = 0;
    if (CallBackend([this, &count] { return sane_control_option(FHandle, 0, SANE_ACTION_GET_VALUE, &count, nullptr); })
        != SANE_STATUS_GOOD)
        return result;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* desc = sane_get_option_descriptor(FHandle, i);
        if (desc != nullptr)
            result.append(Describe(i, *desc));
    }
    return result;
}

std::optional<TScanOptionDescriptor> TScanDevice::Option(const QString& AName)
{
    return FindOption(AName);
}

std::optional<TScanOptionDescriptor> TScanDevice::FindOption(const QString& AName)
{
    for (const TScanOptionDescriptor& option : Options())
        if (option.Type != TScanValueType::svtGroup && option.Name == AName)
            return option;
    return std::nullopt;
}

QVariant TScanDevice::Value(const QString& AName)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    const std::optional<TScanOptionDescriptor> option = FindOption(AName);
    if (!option)
        throw EScanError::FromStatus(SANE_STATUS_INVAL);
    return ReadValue(*option);
}

QVariant TScanDevice::ReadValue(const TScanOptionDescriptor& AOption)
{
    const SANE_Option_Descriptor* desc = sane_get_option_descriptor(FHandle, AOption.Index);
    if (desc == nullptr)
        throw EScanError::FromStatus(SANE_STATUS_INVAL);
    if (desc->type == SANE_TYPE_BUTTON || desc->type == SANE_TYPE_GROUP)
        return {};
    std::vector<char> buffer(std::max<size_t>(size_t(desc->size), sizeof(SANE_Word)) + 1, 0);
    const SANE_Status status = CallBackend([this, &AOption, &buffer] {
        return sane_control_option(FHandle, AOption.Index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr);
    });
    if (status != SANE_STATUS_GOOD)
        throw EScanError::FromStatus(status);
    if (desc->type == SANE_TYPE_STRING)
        return QString::fromUtf8(buffer.data());
    const int count = std::max<int>(1, desc->size / int(sizeof(SANE_Word)));
    std::vector<SANE_Word> words(size_t(count), 0);
    std::memcpy(words.data(), buffer.data(), std::min(buffer.size(), words.size() * sizeof(SANE_Word)));
    if (count == 1)
        return FromWord(words[0], desc->type);
    QVariantList list;
    for (SANE_Word word : words)
        list.append(FromWord(word, desc->type));
    return list;
}

TScanSetResult TScanDevice::SetValue(const QString& AName, const QVariant& AValue)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    const std::optional<TScanOptionDescriptor> option = FindOption(AName);
    if (!option)
        throw EScanError::FromStatus(SANE_STATUS_INVAL);
    return Control(*option, SANE_ACTION_SET_VALUE, AValue);
}

TScanSetResult TScanDevice::SetAutomatic(const QString& AName)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    const std::optional<TScanOptionDescriptor> option = FindOption(AName);
    if (!option)
        throw EScanError::FromStatus(SANE_STATUS_INVAL);
    return Control(*option, SANE_ACTION_SET_AUTO, {});
}

TScanSetResult TScanDevice::Control(const TScanOptionDescriptor& AOption, int AAction, const QVariant& AValue)
{
    const SANE_Option_Descriptor* desc = sane_get_option_descriptor(FHandle, AOption.Index);
    if (desc == nullptr)
        throw EScanError::FromStatus(SANE_STATUS_INVAL);
    std::vector<char> buffer;
    void* value = nullptr;
    if (AAction == SANE_ACTION_SET_VALUE) {
        if (desc->type == SANE_TYPE_STRING) {
            buffer.assign(size_t(std::max<SANE_Int>(desc->size, 1)), 0);
            const QByteArray text = AValue.toString().toUtf8();
            std::memcpy(buffer.data(), text.constData(), std::min<size_t>(size_t(text.size()), buffer.size() - 1));
            value = buffer.data();
        } else if (desc->type == SANE_TYPE_BOOL || desc->type == SANE_TYPE_INT || desc->type == SANE_TYPE_FIXED) {
            const int count = std::max<int>(1, desc->size / int(sizeof(SANE_Word)));
            std::vector<SANE_Word> words(size_t(count), 0);
            if (count > 1) {
                // A list sets the first values; the rest keep what the device holds.
                const QVariantList old
                    = (desc->cap & SANE_CAP_SOFT_DETECT) != 0 ? ReadValue(AOption).toList() : QVariantList();
                const QVariantList given = AValue.toList();
                for (int i = 0; i < count; ++i)
                    words[size_t(i)] = ToWord(i < given.size() ? given[i] : old.value(i), desc->type);
            } else {
                words[0] = ToWord(AValue, desc->type);
            }
            buffer.resize(words.size() * sizeof(SANE_Word));
            std::memcpy(buffer.data(), words.data(), buffer.size());
            value = buffer.data();
        }
    }
    SANE_Int info = 0;
    const SANE_Status status = CallBackend([this, &AOption, AAction, value, &info] {
        return sane_control_option(FHandle, AOption.Index, static_cast<SANE_Action>(AAction), value, &info);
    });
    if (status != SANE_STATUS_GOOD)
        throw EScanError::FromStatus(status);
    TScanSetResult result;
    result.Inexact = (info & SANE_INFO_INEXACT) != 0;
    result.ReloadOptions = (info & SANE_INFO_RELOAD_OPTIONS) != 0;
    result.ReloadParams = (info & SANE_INFO_RELOAD_PARAMS) != 0;
    const SANE_Option_Descriptor* after = sane_get_option_descriptor(FHandle, AOption.Index);
    if (after != nullptr && SANE_OPTION_IS_ACTIVE(after->cap) && (after->cap & SANE_CAP_SOFT_DETECT) != 0
        && after->type != SANE_TYPE_BUTTON && after->type != SANE_TYPE_GROUP)
        result.Value = ReadValue(AOption);
    return result;
}

void TScanDevice::SetPixelType(TScanPixelType AType)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    FPixelType = AType;
    bool oneBitGrey = false;
    const std::optional<TScanOptionDescriptor> mode = FindOption(QStringLiteral(SANE_NAME_SCAN_MODE));
    if (Usable(mode) && mode->Constraint == TScanConstraint::scStringList) {
        QString name = FindMode(*mode, AType);
        if (name.isEmpty() && AType == TScanPixelType::sptBlackWhite) {
            name = FindMode(*mode, TScanPixelType::sptGrey);
            oneBitGrey = true;
        }
        if (!name.isEmpty())
            Control(*mode, SANE_ACTION_SET_VALUE, name);
    }
    // Read after the mode: a mode change can switch the depth option on or off.
    const std::optional<TScanOptionDescriptor> depth = FindOption(QStringLiteral(SANE_NAME_BIT_DEPTH));
    if (!Usable(depth))
        return;
    const double wanted = AType == TScanPixelType::sptBlackWhite ? 1 : 8;
    if ((AType != TScanPixelType::sptBlackWhite || oneBitGrey) && Allows(*depth, wanted))
        Control(*depth, SANE_ACTION_SET_VALUE, wanted);
}

double TScanDevice::SetResolution(double ADpi)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    QStringList names { QStringLiteral(SANE_NAME_SCAN_RESOLUTION) };
    if (!Usable(FindOption(names.first())))
        names = { QStringLiteral(SANE_NAME_SCAN_X_RESOLUTION), QStringLiteral(SANE_NAME_SCAN_Y_RESOLUTION) };
    for (const QString& name : names) {
        const std::optional<TScanOptionDescriptor> option = FindOption(name);
        if (Usable(option))
            Control(*option, SANE_ACTION_SET_VALUE, option->Snap(ADpi));
    }
    return Resolution();
}

double TScanDevice::Resolution()
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    for (const char* name : { SANE_NAME_SCAN_RESOLUTION, SANE_NAME_SCAN_X_RESOLUTION }) {
        const std::optional<TScanOptionDescriptor> option = FindOption(QString::fromLatin1(name));
        if (option && option->Active && option->Readable)
            return ReadValue(*option).toDouble();
    }
    return 0;
}

TScanParameters TScanDevice::Parameters()
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    SANE_Parameters params {};
    const SANE_Status status = sane_get_parameters(FHandle, &params);
    if (status != SANE_STATUS_GOOD)
        throw EScanError::FromStatus(status);
    return { int(params.format), params.last_frame != SANE_FALSE, params.bytes_per_line, params.pixels_per_line,
        params.lines, params.depth };
}

void TScanDevice::Cancel(const std::atomic_bool* AAbort)
{
    std::lock_guard<std::mutex> lock(FCancelMutex);
    // The library allows sane_cancel beside a running sane_read: it makes the read
    // return at once instead of after the next block of data.
    if (FScanning && (AAbort == nullptr || AAbort == FScanAbort)) {
        FCancelled = true;
        WaitForHelpersAtRest(FHandle, FHelpers, true);
        CallBackend([this] { sane_cancel(FHandle); });
    }
}

QImage TScanDevice::Acquire(const std::atomic_bool* AAbort, const TScanProgress& AProgress, const TScanLimits& ALimits)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    // Refuse an oversized picture before the device starts moving.
    const TScanParameters expected = Parameters();
    CheckScanSize(expected, expected.Lines, ALimits);
    return MatchPixelType(AcquireFrames(AAbort, AProgress, ALimits));
}

QImage TScanDevice::AcquireFrames(
    const std::atomic_bool* AAbort, const TScanProgress& AProgress, const TScanLimits& ALimits)
{
    TScanEnd end(FHandle, FCancelMutex, FScanning, FScanAbort, AAbort, FCancelled, FHelpers);
    const auto aborted = [this, AAbort] { return FCancelled || (AAbort != nullptr && AAbort->load()); };
    TScanFrameAssembler assembler(ALimits);
    int lastPercent = -2;
    const auto report = [&](int APercent) {
        if (AProgress && APercent != lastPercent) {
            lastPercent = APercent;
            AProgress(APercent);
        }
    };
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        if (aborted())
            throw EScanError::Cancelled();
        // The threads the backend starts for this frame are the ones that were not there
        // before; a stop waits for the record.
        SANE_Status status;
        {
            std::lock_guard<std::mutex> cancelLock(FCancelMutex);
            FHelpers.clear();
            const std::vector<int> before = ProcessThreads();
            status = CallBackend([this] { return sane_start(FHandle); });
            for (int thread : ProcessThreads())
                if (!std::binary_search(before.begin(), before.end(), thread))
                    FHelpers.push_back(thread);
        }
        if (status != SANE_STATUS_GOOD)
            throw aborted() ? EScanError::Cancelled() : EScanError::FromStatus(status);
        const TScanParameters params = Parameters();
        assembler.BeginFrame(params);
        report(assembler.Percent());
        // Backends that feed the data through a reader thread stop that thread as soon as
        // the last byte is read, while it may still be freeing its buffers. The last byte
        // is therefore asked for on its own, once the reader has ended or sleeps.
        const qint64 frameBytes = params.Lines >= 0 ? qint64(params.BytesPerLine) * params.Lines : -1;
        qint64 received = 0;
        for (;;) {
            if (aborted())
                throw EScanError::Cancelled();
            qint64 wanted = qint64(buffer.size());
            if (frameBytes > 0 && received < frameBytes) {
                if (frameBytes - received > 1)
                    wanted = std::min(wanted, frameBytes - received - 1);
                else
                    WaitForHelpersAtRest(FHandle, Helpers(), false);
            } else if (frameBytes < 0) {
                // Any read may be the last one when the device does not tell the height.
                WaitForHelpersAtRest(FHandle, Helpers(), false);
            }
            SANE_Int length = 0;
            status = CallBackend([this, &buffer, wanted, &length] {
                return sane_read(FHandle, reinterpret_cast<SANE_Byte*>(buffer.data()), SANE_Int(wanted), &length);
            });
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                if (aborted())
                    throw EScanError::Cancelled();
                throw EScanError::FromStatus(status);
            }
            assembler.Append(buffer.data(), length);
            received += length;
            report(assembler.Percent());
        }
        // A stop can end the data like a finished frame.
        if (aborted())
            throw EScanError::Cancelled();
        assembler.EndFrame();
        if (params.LastFrame)
            break;
    }
    QImage image = assembler.Image();
    report(100);
    return image;
}

std::vector<int> TScanDevice::Helpers()
{
    std::lock_guard<std::mutex> lock(FCancelMutex);
    return FHelpers;
}

QImage TScanDevice::MatchPixelType(QImage AImage) const
{
    if (!FPixelType)
        return AImage;
    const bool grey = AImage.format() == QImage::Format_Grayscale8 || AImage.format() == QImage::Format_Grayscale16;
    switch (*FPixelType) {
    case TScanPixelType::sptBlackWhite:
        if (AImage.format() != QImage::Format_Mono)
            return AImage.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        break;
    case TScanPixelType::sptGrey:
        if (AImage.format() == QImage::Format_Mono)
            return AImage.convertToFormat(QImage::Format_Grayscale8);
        if (!grey)
            return AImage.convertToFormat(
                AImage.format() == QImage::Format_RGBX64 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
        break;
    case TScanPixelType::sptColour:
        break;
    }
    return AImage;
}
