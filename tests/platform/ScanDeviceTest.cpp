#include "platform/scan/ScanDevice.h"

#include "SaneTestBackend.h"
#include "platform/scan/ScanJob.h"

#include <QElapsedTimer>
#include <QRgba64>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

// Failure messages show a colour's four samples.
void PrintTo(const QRgba64& AColour, std::ostream* AOut)
{
    *AOut << "(" << AColour.red() << ", " << AColour.green() << ", " << AColour.blue() << ", " << AColour.alpha()
          << ")";
}

namespace {

// The test backend's "Color pattern" at its 50 dpi default over 80 by 100 mm (157 by
// 196 pixels) holds red, green and blue ramps on a grey of 85; in sixteen bits a ramp
// whose samples have different high and low bytes, so a byte-order slip shows.
// "Grid" is a chequer of 10 mm squares, white in the top left corner.
constexpr int CWidth = 157;
constexpr int CHeight = 196;

QRgba64 Rgb8(int ARed, int AGreen, int ABlue)
{
    return QRgba64::fromRgba(quint8(ARed), quint8(AGreen), quint8(ABlue), 255);
}

QRgba64 Rgb16(quint16 ARed, quint16 AGreen, quint16 ABlue)
{
    return QRgba64::fromRgba64(ARed, AGreen, ABlue, 0xffff);
}

struct TProbe
{
    QPoint Pos;
    QRgba64 Colour;
};

struct TSetting
{
    const char* Name;
    QVariant Value;
};

struct TAcquireCase
{
    const char* Label;
    std::vector<TSetting> Settings;
    QImage::Format Format;
    QSize Size; // an empty height: only the width is known beforehand
    std::vector<TProbe> Probes;
    // Every pixel has the first probe's colour.
    bool Uniform = false;
    // Asked of SetResolution, which snaps it to what the device allows.
    double Dpi = 0;
};

void PrintTo(const TAcquireCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Label;
}

class ScanDeviceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { UseSaneTestBackend(); }

    void SetUp() override
    {
        FDevice = TScanDevice::Open(QStringLiteral("test:0"));
        ASSERT_TRUE(FDevice);
        // The backend keeps a device's settings from one opening to the next within a
        // process: every test starts from the same ones.
        Apply({ { "enable-test-options", false }, { "mode", "Color" }, { "three-pass", false }, { "mode", "Gray" },
            { "depth", 8 }, { "hand-scanner", false }, { "resolution", 50 }, { "test-picture", "Solid black" },
            { "ppl-loss", 0 }, { "read-limit", false }, { "read-delay", false }, { "read-return-value", "Default" },
            { "tl-x", 0 }, { "tl-y", 0 }, { "br-x", 80 }, { "br-y", 100 } });
    }

    void Apply(const std::vector<TSetting>& ASettings)
    {
        for (const TSetting& setting : ASettings)
            FDevice->SetValue(QString::fromLatin1(setting.Name), setting.Value);
    }

    // Runs the acquisition and returns the error it raised; fails the test when it succeeded.
    EScanError ErrorOf(const TScanLimits& ALimits = {})
    {
        try {
            const QImage image = FDevice->Acquire(nullptr, {}, ALimits);
            ADD_FAILURE() << "acquisition succeeded with " << image.width() << " by " << image.height();
        } catch (const EScanError& e) {
            return e;
        }
        return EScanError(TScanErrorKind::sekDevice, 0, QString());
    }

    std::shared_ptr<TScanDevice> FDevice;
};

TEST_F(ScanDeviceTest, ListsTheDevicesAndPicksTheDefault)
{
    // The library starts once however many threads ask first.
    std::vector<std::thread> threads;
    std::vector<int> counts(4, -1);
    for (size_t i = 0; i < counts.size(); ++i)
        threads.emplace_back([&counts, i] { counts[i] = int(ScanDevices().size()); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counts, std::vector<int>(4, 2));

    const QList<TScanDeviceInfo> devices = ScanDevices();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].Name, QStringLiteral("test:0"));
    EXPECT_EQ(devices[1].Name, QStringLiteral("test:1"));
    EXPECT_EQ(devices[0].Vendor, QStringLiteral("Noname"));
    EXPECT_EQ(devices[0].Model, QStringLiteral("frontend-tester"));
    EXPECT_EQ(devices[0].Type, QStringLiteral("virtual device"));
    EXPECT_EQ(devices[0].DisplayName(), QStringLiteral("Noname frontend-tester"));

    EXPECT_EQ(DefaultScanDeviceIndex(devices), 0);
    qputenv("SANE_DEFAULT_DEVICE", "test:1");
    EXPECT_EQ(DefaultScanDeviceIndex(devices), 1);
    qputenv("SANE_DEFAULT_DEVICE", "gone:0");
    EXPECT_EQ(DefaultScanDeviceIndex(devices), 0);
    qunsetenv("SANE_DEFAULT_DEVICE");
    EXPECT_EQ(DefaultScanDeviceIndex({}), -1);

    // Both devices open side by side; an unknown one gives the library's text.
    EXPECT_TRUE(TScanDevice::Open(QStringLiteral("test:1")));
    try {
        TScanDevice::Open(QStringLiteral("test:7"));
        ADD_FAILURE() << "an unknown device opened";
    } catch (const EScanError& e) {
        EXPECT_EQ(e.Kind(), TScanErrorKind::sekDevice);
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid argument"));
    }
}

TEST_F(ScanDeviceTest, DescribesOptionsWithTheirConstraints)
{
    const std::optional<TScanOptionDescriptor> resolution = FDevice->Option(QStringLiteral("resolution"));
    ASSERT_TRUE(resolution);
    EXPECT_EQ(resolution->Type, TScanValueType::svtFixed);
    EXPECT_EQ(resolution->Unit, TScanUnit::suDpi);
    EXPECT_EQ(resolution->Constraint, TScanConstraint::scRange);
    EXPECT_DOUBLE_EQ(resolution->Min, 1.0);
    EXPECT_DOUBLE_EQ(resolution->Max, 1200.0);
    EXPECT_DOUBLE_EQ(resolution->Quant, 1.0);
    EXPECT_DOUBLE_EQ(FDevice->Value(QStringLiteral("resolution")).toDouble(), 50.0);

    const std::optional<TScanOptionDescriptor> mode = FDevice->Option(QStringLiteral("mode"));
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->Type, TScanValueType::svtString);
    EXPECT_EQ(mode->Strings, (QStringList { QStringLiteral("Gray"), QStringLiteral("Color") }));
    EXPECT_EQ(FDevice->Value(QStringLiteral("mode")), QVariant(QStringLiteral("Gray")));

    // Choosing colour switches the three-pass options on: the device says so.
    EXPECT_FALSE(FDevice->Option(QStringLiteral("three-pass"))->Active);
    const TScanSetResult colour = FDevice->SetValue(QStringLiteral("mode"), QStringLiteral("Color"));
    EXPECT_TRUE(colour.ReloadOptions);
    EXPECT_TRUE(colour.ReloadParams);
    EXPECT_EQ(colour.Value, QVariant(QStringLiteral("Color")));
    EXPECT_TRUE(FDevice->Option(QStringLiteral("three-pass"))->Active);

    // The test options show every kind of value and constraint.
    EXPECT_TRUE(FDevice->SetValue(QStringLiteral("enable-test-options"), true).ReloadOptions);
    const QList<TScanOptionDescriptor> options = FDevice->Options();
    const auto find = [&options](const char* AName) {
        for (const TScanOptionDescriptor& option : options)
            if (option.Name == QLatin1String(AName))
                return option;
        ADD_FAILURE() << "no option " << AName;
        return TScanOptionDescriptor();
    };
    EXPECT_TRUE(std::any_of(options.begin(), options.end(),
        [](const TScanOptionDescriptor& AOption) { return AOption.Type == TScanValueType::svtGroup; }));

    const TScanOptionDescriptor range = find("int-constraint-range");
    EXPECT_EQ(range.Type, TScanValueType::svtInt);
    EXPECT_EQ(range.Unit, TScanUnit::suPixel);
    EXPECT_EQ(range.Constraint, TScanConstraint::scRange);
    EXPECT_EQ(range.Min, 4);
    EXPECT_EQ(range.Max, 192);
    EXPECT_EQ(range.Quant, 2);

    const TScanOptionDescriptor words = find("int-constraint-word-list");
    EXPECT_EQ(words.Unit, TScanUnit::suBit);
    EXPECT_EQ(words.Constraint, TScanConstraint::scWordList);
    EXPECT_EQ(words.Words, (QList<double> { -42, -8, 0, 17, 42, 256, 65536, 16777216, 1073741824 }));

    const TScanOptionDescriptor fixedRange = find("fixed-constraint-range");
    EXPECT_EQ(fixedRange.Type, TScanValueType::svtFixed);
    EXPECT_EQ(fixedRange.Unit, TScanUnit::suMicrosecond);
    EXPECT_NEAR(fixedRange.Min, -42.17, 0.0001);
    EXPECT_DOUBLE_EQ(fixedRange.Quant, 2.0);

    const TScanOptionDescriptor strings = find("string-constraint-string-list");
    EXPECT_EQ(strings.Constraint, TScanConstraint::scStringList);
    EXPECT_EQ(strings.Strings.value(1), QStringLiteral("Second entry"));
    EXPECT_EQ(FDevice->SetValue(QStringLiteral("string-constraint-string-list"), QStringLiteral("Second entry")).Value,
        QVariant(QStringLiteral("Second entry")));

    const TScanOptionDescriptor array = find("int-constraint-array-constraint-range");
    EXPECT_GT(array.Count, 1);
    EXPECT_EQ(array.Unit, TScanUnit::suDpi);
    const QVariantList arrayValue
        = FDevice->SetValue(QStringLiteral("int-constraint-array-constraint-range"), QVariantList { 8, 10, 12 })
              .Value.toList();
    ASSERT_EQ(arrayValue.size(), array.Count);
    EXPECT_EQ(arrayValue.mid(0, 3), (QVariantList { 8, 10, 12 }));

    // An option the device may choose itself says so and takes the automatic setting.
    EXPECT_TRUE(find("bool-soft-select-soft-detect-auto").Automatic);
    EXPECT_FALSE(find("bool-soft-select-soft-detect").Automatic);
    EXPECT_NO_THROW(FDevice->SetAutomatic(QStringLiteral("bool-soft-select-soft-detect-auto")));
    EXPECT_THROW(FDevice->SetAutomatic(QStringLiteral("bool-soft-select-soft-detect")), EScanError);

    EXPECT_EQ(find("button").Type, TScanValueType::svtButton);
    EXPECT_NO_THROW(FDevice->SetValue(QStringLiteral("button"), {}));
    EXPECT_EQ(find("bool-soft-detect").Settable, false);

    // A value the device changes comes back marked inexact, with what it holds now.
    const TScanSetResult inexact = FDevice->SetValue(QStringLiteral("int-inexact"), 7);
    EXPECT_TRUE(inexact.Inexact);
    EXPECT_NE(inexact.Value, QVariant(7));
    EXPECT_EQ(inexact.Value, FDevice->Value(QStringLiteral("int-inexact")));

    // Unknown options and refused values raise with the library's text.
    EXPECT_THROW(FDevice->Value(QStringLiteral("no-such-option")), EScanError);
    EXPECT_THROW(FDevice->SetValue(QStringLiteral("bool-soft-detect"), true), EScanError);
}

TEST_F(ScanDeviceTest, SnapsValuesToWhatTheDeviceAllows)
{
    struct TCase
    {
        const char* Option;
        double Wanted;
        double Expected;
    };
    // Resolutions beyond the device go to its limit; steps and lists take the nearest.
    const TCase cases[] = {
        { "resolution", 2400, 1200 },
        { "resolution", 0.2, 1 },
        { "resolution", 299.6, 300 },
        { "int-constraint-range", 7, 8 },
        { "int-constraint-range", 500, 192 },
        { "int-constraint-range", 1, 4 },
        { "int-constraint-word-list", 20, 17 },
        { "int-constraint-word-list", 30, 42 },
        { "int-constraint-word-list", -100, -42 },
        { "int-constraint-array", 33, 33 },
    };
    FDevice->SetValue(QStringLiteral("enable-test-options"), true);
    for (const TCase& c : cases) {
        const std::optional<TScanOptionDescriptor> option = FDevice->Option(QString::fromLatin1(c.Option));
        ASSERT_TRUE(option) << c.Option;
        EXPECT_DOUBLE_EQ(option->Snap(c.Wanted), c.Expected) << c.Option << " " << c.Wanted;
    }

    EXPECT_DOUBLE_EQ(FDevice->SetResolution(2400), 1200);
    EXPECT_DOUBLE_EQ(FDevice->Resolution(), 1200);
    EXPECT_DOUBLE_EQ(FDevice->SetResolution(100), 100);
}

TEST_F(ScanDeviceTest, ChoosesModeAndDepthForEachPixelType)
{
    struct TCase
    {
        TScanPixelType Type;
        QString Mode;
        int Depth;
        QImage::Format Format;
    };
    // The test device has no black-and-white mode: it scans grey at one bit.
    const TCase cases[] = {
        { TScanPixelType::sptColour, QStringLiteral("Color"), 8, QImage::Format_RGB888 },
        { TScanPixelType::sptBlackWhite, QStringLiteral("Gray"), 1, QImage::Format_Mono },
        { TScanPixelType::sptGrey, QStringLiteral("Gray"), 8, QImage::Format_Grayscale8 },
    };
    FDevice->SetValue(QStringLiteral("depth"), 16);
    for (const TCase& c : cases) {
        FDevice->SetPixelType(c.Type);
        EXPECT_EQ(FDevice->Value(QStringLiteral("mode")), QVariant(c.Mode));
        EXPECT_EQ(FDevice->Value(QStringLiteral("depth")), QVariant(c.Depth));
        EXPECT_EQ(FDevice->Acquire().format(), c.Format) << c.Mode.toStdString() << " " << c.Depth;
    }

    // A picture in more colours than asked for is reduced to what the user chose.
    FDevice->SetPixelType(TScanPixelType::sptGrey);
    FDevice->SetValue(QStringLiteral("mode"), QStringLiteral("Color"));
    FDevice->SetValue(QStringLiteral("test-picture"), QStringLiteral("Solid white"));
    const QImage grey = FDevice->Acquire();
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(grey.pixelColor(5, 5), QColor(Qt::white));
}

class ScanAcquireTest : public ScanDeviceTest, public ::testing::WithParamInterface<TAcquireCase>
{
};

TEST_P(ScanAcquireTest, ConvertsEveryFrameFormat)
{
    const TAcquireCase& c = GetParam();
    Apply(c.Settings);
    if (c.Dpi > 0)
        FDevice->SetResolution(c.Dpi);
    std::vector<int> progress;
    const QImage image = FDevice->Acquire(nullptr, [&progress](int APercent) { progress.push_back(APercent); });

    EXPECT_EQ(image.format(), c.Format);
    EXPECT_EQ(image.width(), c.Size.width());
    if (c.Size.height() > 0)
        EXPECT_EQ(image.height(), c.Size.height());
    else
        EXPECT_GT(image.height(), 0);
    for (const TProbe& probe : c.Probes)
        EXPECT_EQ(image.pixelColor(probe.Pos).rgba64(), probe.Colour) << "at " << probe.Pos.x() << "," << probe.Pos.y();
    if (c.Uniform) {
        int different = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                different += image.pixelColor(x, y).rgba64() != c.Probes.front().Colour ? 1 : 0;
        EXPECT_EQ(different, 0);
    }

    // Progress rises to 100; a picture of unknown height reports -1 until it ends.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    if (c.Size.height() <= 0) {
        EXPECT_EQ(progress.front(), -1);
    }
}

const QRgba64 CBlack = Rgb8(0, 0, 0);
const QRgba64 CWhite = Rgb8(255, 255, 255);

INSTANTIATE_TEST_SUITE_P(TestBackend, ScanAcquireTest,
    ::testing::Values(
        TAcquireCase { "colour", { { "mode", "Color" }, { "test-picture", "Color pattern" } }, QImage::Format_RGB888,
            { CWidth, CHeight },
            { { { 0, 0 }, Rgb8(85, 85, 85) }, { { 3, 6 }, Rgb8(255, 0, 0) }, { { 3, 16 }, Rgb8(0, 255, 0) },
                { { 3, 26 }, Rgb8(0, 0, 255) }, { { 6, 2 }, Rgb8(1, 0, 0) } } },
        TAcquireCase { "grey one bit black", { { "depth", 1 }, { "test-picture", "Solid black" } }, QImage::Format_Mono,
            { CWidth, CHeight }, { { { 0, 0 }, CBlack } }, true },
        TAcquireCase { "grey one bit grid", { { "depth", 1 }, { "test-picture", "Grid" } }, QImage::Format_Mono,
            { CWidth, CHeight },
            { { { 0, 0 }, CWhite }, { { 19, 0 }, CWhite }, { { 20, 0 }, CBlack }, { { 39, 0 }, CBlack },
                { { 0, 24 }, CBlack }, { { 20, 24 }, CWhite } } },
        TAcquireCase { "grey eight bit white", { { "test-picture", "Solid white" } }, QImage::Format_Grayscale8,
            { CWidth, CHeight }, { { { 0, 0 }, CWhite } }, true },
        TAcquireCase { "grey sixteen bit", { { "depth", 16 }, { "test-picture", "Color pattern" } },
            QImage::Format_Grayscale16, { CWidth, CHeight },
            { { { 0, 0 }, Rgb16(21845, 21845, 21845) }, { { 40, 60 }, Rgb16(9272, 9272, 9272) },
                { { 10, 20 }, Rgb16(1552, 1552, 1552) } } },
        TAcquireCase { "colour sixteen bit",
            { { "mode", "Color" }, { "depth", 16 }, { "test-picture", "Color pattern" } }, QImage::Format_RGBX64,
            { CWidth, CHeight },
            { { { 0, 0 }, Rgb16(21845, 21845, 21845) }, { { 10, 20 }, Rgb16(1552, 0, 0) },
                { { 100, 100 }, Rgb16(24672, 0, 0) } } },
        TAcquireCase { "colour one bit grid", { { "mode", "Color" }, { "depth", 1 }, { "test-picture", "Grid" } },
            QImage::Format_RGB888, { CWidth, CHeight },
            { { { 0, 0 }, CWhite }, { { 20, 0 }, CBlack }, { { 20, 24 }, CWhite } } },
        TAcquireCase { "three-pass",
            { { "mode", "Color" }, { "three-pass", true }, { "three-pass-order", "BGR" },
                { "test-picture", "Color pattern" } },
            QImage::Format_RGB888, { CWidth, CHeight },
            { { { 0, 0 }, Rgb8(85, 85, 85) }, { { 3, 6 }, Rgb8(255, 0, 0) }, { { 3, 16 }, Rgb8(0, 255, 0) },
                { { 3, 26 }, Rgb8(0, 0, 255) } } },
        TAcquireCase { "three-pass sixteen bit",
            { { "mode", "Color" }, { "depth", 16 }, { "three-pass", true }, { "three-pass-order", "GRB" },
                { "test-picture", "Color pattern" } },
            QImage::Format_RGBX64, { CWidth, CHeight },
            { { { 0, 0 }, Rgb16(21845, 21845, 21845) }, { { 10, 20 }, Rgb16(1552, 0, 0) } } },
        TAcquireCase { "hand scanner", { { "hand-scanner", true }, { "test-picture", "Solid white" } },
            QImage::Format_Grayscale8, { 216, 0 }, { { { 0, 0 }, CWhite } }, true },
        TAcquireCase { "padded colour lines", { { "mode", "Color" }, { "ppl-loss", 7 }, { "test-picture", "Grid" } },
            QImage::Format_RGB888, { CWidth - 7, CHeight },
            { { { 0, 0 }, CWhite }, { { 20, 0 }, CBlack }, { { 0, 10 }, CWhite }, { { 20, 10 }, CBlack },
                { { 0, 30 }, CBlack }, { { 20, 30 }, CWhite }, { { 149, 0 }, CBlack } } },
        TAcquireCase { "padded one bit lines", { { "depth", 1 }, { "ppl-loss", 5 }, { "test-picture", "Grid" } },
            QImage::Format_Mono, { CWidth - 5, CHeight },
            { { { 0, 0 }, CWhite }, { { 20, 0 }, CBlack }, { { 0, 40 }, CWhite }, { { 20, 40 }, CBlack } } },
        TAcquireCase { "2400 dpi snapped to 1200", { { "br-x", 3 }, { "br-y", 2 }, { "test-picture", "Solid white" } },
            QImage::Format_Grayscale8, { 141, 94 }, { { { 0, 0 }, CWhite } }, true, 2400 }),
    [](const ::testing::TestParamInfo<TAcquireCase>& AInfo) {
        std::string name;
        for (const char* p = AInfo.param.Label; *p != 0; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(ScanDeviceTest, ReportsTheDeviceErrorTextAndStaysUsable)
{
    struct TCase
    {
        const char* Status;
        QString Text;
    };
    const TCase cases[] = {
        { "SANE_STATUS_IO_ERROR", QStringLiteral("Error during device I/O") },
        { "SANE_STATUS_JAMMED", QStringLiteral("Document feeder jammed") },
        { "SANE_STATUS_NO_DOCS", QStringLiteral("Document feeder out of documents") },
    };
    for (const TCase& c : cases) {
        FDevice->SetValue(QStringLiteral("read-return-value"), QString::fromLatin1(c.Status));
        const EScanError error = ErrorOf();
        EXPECT_EQ(error.Kind(), TScanErrorKind::sekDevice) << c.Status;
        EXPECT_EQ(error.Message(), c.Text);

        // The same through the worker thread, as the window uses it.
        TScanJob job(FDevice);
        QSignalSpy finished(&job, &TScanJob::Finished);
        job.Start();
        ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished.count() > 0; }, 30000));
        EXPECT_FALSE(job.Succeeded());
        EXPECT_EQ(job.ErrorKind(), TScanErrorKind::sekDevice);
        EXPECT_EQ(job.ErrorText(), c.Text);
        EXPECT_TRUE(job.Image().isNull());
    }

    // After a failure the device takes the next picture as usual.
    FDevice->SetValue(QStringLiteral("read-return-value"), QStringLiteral("Default"));
    EXPECT_EQ(FDevice->Acquire().size(), QSize(CWidth, CHeight));
}

TEST_F(ScanDeviceTest, CancelStopsARunningAcquisition)
{
    // Slowed down to 200 ms for each 64 KB, this 4 MB picture would take 13 seconds.
    Apply({ { "mode", "Color" }, { "resolution", 150 }, { "br-x", 200 }, { "br-y", 200 }, { "read-delay", true },
        { "read-delay-duration", 200000 } });
    TScanJob job(FDevice);
    QSignalSpy finished(&job, &TScanJob::Finished);
    std::vector<int> progress;
    QObject::connect(&job, &TScanJob::Progress, &job, [&progress](int APercent) { progress.push_back(APercent); });
    job.Start();
    // Stop it in the middle of the data, not before the first line.
    ASSERT_TRUE(QTest::qWaitFor([&progress] { return !progress.empty() && progress.back() > 0; }, 60000));
    EXPECT_TRUE(job.IsRunning());

    // A stop meant for another acquisition (one that came too late for its own) leaves
    // this one going.
    const std::atomic_bool otherAcquisition { false };
    FDevice->Cancel(&otherAcquisition);
    const int reached = progress.back();
    ASSERT_TRUE(QTest::qWaitFor([&progress, reached] { return progress.back() > reached; }, 60000));
    EXPECT_EQ(finished.count(), 0);

    QElapsedTimer timer;
    timer.start();
    // From another thread, as a stop button on a busy window would.
    std::thread([&job] { job.Cancel(); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished.count() > 0; }, 30000));
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_FALSE(job.Succeeded());
    EXPECT_EQ(job.ErrorKind(), TScanErrorKind::sekCancelled);
    EXPECT_EQ(job.ErrorText(), QStringLiteral("Operation was canceled"));
    EXPECT_LT(progress.back(), 100);

    // The device is free again and delivers the whole picture.
    Apply({ { "read-delay", false }, { "resolution", 50 }, { "br-x", 80 }, { "br-y", 100 } });
    EXPECT_EQ(FDevice->Acquire().size(), QSize(CWidth, CHeight));

    // A stop before the start ends the job without touching the device.
    TScanJob early(FDevice);
    QSignalSpy earlyFinished(&early, &TScanJob::Finished);
    early.Cancel();
    early.Start();
    ASSERT_TRUE(QTest::qWaitFor([&earlyFinished] { return earlyFinished.count() > 0; }, 30000));
    EXPECT_EQ(early.ErrorKind(), TScanErrorKind::sekCancelled);
}

TEST_F(ScanDeviceTest, AJobLeftRunningNeverHoldsUpItsOwner)
{
    // A finished job hands over its picture and what its post-processing made of it.
    {
        TScanJob job(FDevice);
        job.SetPostProcessing([](const QImage& APicture) { return QByteArray::number(APicture.width()); });
        QSignalSpy finished(&job, &TScanJob::Finished);
        job.Start();
        EXPECT_TRUE(job.IsRunning());
        ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished.count() > 0; }, 30000));
        EXPECT_TRUE(job.Succeeded());
        EXPECT_EQ(job.PostProcessed(), QByteArray::number(CWidth));
    }

    // Dropped while its worker is still busy (here in a post-processing held up on
    // purpose, as a device that never notices a stop would hold it), the job returns at
    // once; the worker ends by itself later and the device is free again.
    std::atomic_bool entered { false };
    std::atomic_bool release { false };
    auto job = std::make_unique<TScanJob>(FDevice);
    job->SetPostProcessing([&entered, &release](const QImage&) {
        entered = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return QByteArray();
    });
    job->Start();
    ASSERT_TRUE(QTest::qWaitFor([&entered] { return entered.load(); }, 30000));
    job.reset();
    EXPECT_EQ(RunningScanJobs(), 1);
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([] { return RunningScanJobs() == 0; }, 30000));
    EXPECT_EQ(FDevice->Acquire().size(), QSize(CWidth, CHeight));
}

TEST_F(ScanDeviceTest, RefusesPicturesBeyondTheBound)
{
    // The whole glass at the highest resolution in sixteen-bit colour: over a gigabyte.
    Apply({ { "mode", "Color" }, { "depth", 16 }, { "br-x", 200 }, { "br-y", 200 } });
    FDevice->SetResolution(2400);
    EScanError error = ErrorOf();
    EXPECT_EQ(error.Kind(), TScanErrorKind::sekTooLarge);
    EXPECT_EQ(error.Message(),
        QStringLiteral("The picture would be 9448 by 9448 pixels and need 1192 MB of memory, more than the 1024 MB "
                       "one acquisition may use. Choose a lower resolution, a lower colour depth or a smaller area."));

    // A hand scanner's picture is stopped as soon as it grows past the bound. The test
    // backend's reader thread pauses between blocks: stopping it while it writes can
    // hang the test backend itself.
    Apply({ { "mode", "Gray" }, { "depth", 8 }, { "br-x", 80 }, { "br-y", 100 }, { "hand-scanner", true },
        { "read-delay", true }, { "read-delay-duration", 10000 } });
    FDevice->SetResolution(100);
    error = ErrorOf(TScanLimits { 20000 });
    EXPECT_EQ(error.Kind(), TScanErrorKind::sekTooLarge);
    EXPECT_TRUE(error.Message().startsWith(QStringLiteral("The picture has grown to 433 by ")))
        << qPrintable(error.Message());

    // Through the worker, the message reaches the window the same way.
    Apply({ { "hand-scanner", false }, { "read-delay", false } });
    FDevice->SetResolution(50);
    TScanJob job(FDevice, TScanLimits { 1000 });
    QSignalSpy finished(&job, &TScanJob::Finished);
    job.Start();
    ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished.count() > 0; }, 30000));
    EXPECT_EQ(job.ErrorKind(), TScanErrorKind::sekTooLarge);
    EXPECT_TRUE(job.ErrorText().contains(QStringLiteral("smaller area")));

    // Within the bound the same device delivers.
    EXPECT_EQ(FDevice->Acquire().size(), QSize(CWidth, CHeight));
}

} // namespace
