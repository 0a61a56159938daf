/*
 * Drives the add-picture-from-device window against the scanner library's test backend and JPEG
 * files in a temporary folder. The fixture points the library at the test backend once per suite
 * and empties the picture kept between windows before each test. Open configures the device with
 * SetUpSaneTestDevice, then shows a new window and waits for its device list. Teardown destroys
 * the window and waits until no scan worker runs, so the next test finds the device free. The
 * tests cover acquisitions in each mode, device errors and the memory bound, stopping and closing
 * mid-scan, status bar sizes, cuts, brightness, unreadable files, the settings dialog and the
 * picture handed on to the next window. A second fixture starts the library with no devices.
 */
#include "collection/FormVeloraAddPictureFromDevice.h"

#include "SaneTestBackend.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "framework/TesPicture.h"
#include "platform/scan/ScanJob.h"
#include "platform/scan/ScanOptionsDialog.h"
#include "platform/ui/PictureView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

// The device window on the scanner library's test backend: pictures taken on a worker
// and from JPEG files, cut, brightened, stopped, refused, and handed on.

namespace {

// The test backend at 100 dpi over its 80 by 100 mm default area.
constexpr int CWidth = 314;
// 80 mm at 100 dpi is 314.96 pixels and 100 mm is 393.7, so the whole-pixel sizes are 314 and 393.
constexpr int CHeight = 393;

// Quality 100 keeps the decoded greys near 100 and 200. EXPECT is used because a fatal assertion
// cannot sit in a function that returns a value.
QString SavedJpeg(const QString& AFolder, const QString& AName, const QImage& APicture)
{
    const QString path = AFolder + QLatin1Char('/') + AName;
    EXPECT_TRUE(APicture.save(path, "JPG", 100));
    return path;
}

// Left half grey 100, right half grey 200: a cut shows which part it came from.
QImage TwoHalves(int AWidth = 200, int AHeight = 100)
{
    QImage picture(AWidth, AHeight, QImage::Format_RGB32);
    picture.fill(QColor(100, 100, 100));
    for (int y = 0; y < AHeight; ++y)
        for (int x = AWidth / 2; x < AWidth; ++x)
            picture.setPixelColor(x, y, QColor(200, 200, 200));
    return picture;
}

int Grey(const QImage& APicture, int AX, int AY)
{
    // qGray weights the three channels, and for the equal-channel greys of TwoHalves it returns
    // the channel value itself.
    return qGray(APicture.pixel(AX, AY));
}

class AddPictureFromDevice : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { UseSaneTestBackend(); }

    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        ASSERT_TRUE(DMVelora);
        // A picture kept by an earlier test would otherwise open in this test's window, as
        // ThePictureIsCarriedToTheNextWindowAndToTheEditor relies on.
        DMVelora->msPicFromDevice.clear();
    }

    void TearDown() override
    {
        // The window goes first; the wait then covers any worker still finishing after its window
        // is gone.
        FWindow.reset();
        // No acquisition may outlive its test: the next one needs the device.
        EXPECT_TRUE(QTest::qWaitFor([] { return RunningScanJobs() == 0; }, 60000));
    }

    TfrmVeloraAddPictureFromDevice& Open(const TSaneSettings& ASettings = {})
    {
        // The previous window is destroyed before the device is set up again with ASettings.
        FWindow.reset();
        SetUpSaneTestDevice(ASettings);
        FWindow = std::make_unique<TfrmVeloraAddPictureFromDevice>();
        FWindow->show();
        // The device list is not ready when the window is built; the wait keeps the event loop
        // running until it is.
        EXPECT_TRUE(QTest::qWaitFor([this] { return FWindow->DeviceListReady(); }, 30000));
        return *FWindow;
    }

    // Starts an acquisition and waits for its end.
    void Acquire()
    {
        FWindow->acnAddImageFromDevice->trigger();
        // Acquiring turns false whether the acquisition delivered, failed or was stopped, so each
        // caller checks the outcome itself.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !FWindow->Acquiring(); }, 60000));
    }

    // The size texts come from a worker.
    bool WaitForSizes()
    {
        // Both panels must be filled; an empty one means the worker has not reported yet.
        return QTest::qWaitFor(
            [this] { return !FWindow->stbPanel0->text().isEmpty() && !FWindow->stbPanel1->text().isEmpty(); }, 30000);
    }

    TTestVelora FVelora;
    QTemporaryDir FFolder;
    std::unique_ptr<TfrmVeloraAddPictureFromDevice> FWindow;
};

TEST_F(AddPictureFromDevice, OpensWithTheDevicesAndTheFirstSettings)
{
    TfrmVeloraAddPictureFromDevice& window = Open();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Add Image from Device"));
    ASSERT_EQ(window.cbDevice->count(), 2);
    EXPECT_EQ(window.cbDevice->itemText(0), QStringLiteral("Noname frontend-tester (test:0)"));
    EXPECT_EQ(window.cbDevice->currentIndex(), 0);
    EXPECT_EQ(window.cbColorDepth->currentText(), QStringLiteral("Color (24 bit)"));
    EXPECT_EQ(window.cbColorDepth->count(), 3);
    EXPECT_EQ(window.cbResolution->currentText(), QStringLiteral("100 DPI"));
    // Index 5, 2400 DPI, is more than the device allows and is what later tests choose for the
    // snapping note.
    EXPECT_EQ(window.cbResolution->itemText(5), QStringLiteral("2400 DPI"));
    EXPECT_TRUE(window.acnAddImageFromDevice->isEnabled());
    EXPECT_TRUE(window.cbDevice->isEnabled());
    // Brightness offered, contrast kept out of sight.
    EXPECT_EQ(window.tbBrightness->minimum(), -100);
    EXPECT_EQ(window.tbBrightness->maximum(), 100);
    EXPECT_TRUE(window.tbBrightness->isVisible());
    EXPECT_FALSE(window.tbContrast->isVisible());
    // The progress bar stays hidden until an acquisition runs.
    EXPECT_FALSE(window.pbAcquire->isVisible());
    EXPECT_TRUE(window.ieOriginalPicture->IsEmpty());
}

// ColorDepth and Resolution are combo-box indexes. Going by the case labels, depth 0 is one-bit
// grey, 1 is eight-bit grey and 2 is colour; resolution 0 is 100 DPI and 5 is 2400 DPI. Probe is a
// pixel of the shown original and Colour what it must show.
struct TAcquireCase
{
    const char* Label;
    TSaneSettings Settings;
    int ColorDepth;
    int Resolution;
    QSize Size; // an empty height: only the width is known beforehand
    QPoint Probe;
    QColor Colour;
};

TEST_F(AddPictureFromDevice, TakesEveryKindOfPictureThroughItsWorker)
{
    // With ppl-loss 7 the width is 314 - 7 = 307, and the probe at 306 is its last column. In the
    // snapped case, 3 by 2 mm at 1200 dpi is 141.7 by 94.5 pixels, which gives 141 by 94 with the
    // probe on the last pixel, (140, 93). The hand scanner's height is unknown in advance, so only
    // its width is fixed.
    const TAcquireCase cases[] = {
        { "colour", { { "test-picture", "Color pattern" } }, 2, 0, { CWidth, CHeight }, { 0, 0 }, QColor(85, 85, 85) },
        { "grey one bit black", { { "test-picture", "Solid black" } }, 0, 0, { CWidth, CHeight }, { 100, 100 },
            Qt::black },
        { "grey eight bit white", { { "test-picture", "Solid white" } }, 1, 0, { CWidth, CHeight }, { 100, 100 },
            Qt::white },
        { "three-pass", { { "mode", "Color" }, { "three-pass", true }, { "test-picture", "Color pattern" } }, 2, 0,
            { CWidth, CHeight }, { 0, 0 }, QColor(85, 85, 85) },
        { "hand scanner", { { "hand-scanner", true }, { "test-picture", "Solid white" } }, 1, 0, { 433, 0 }, { 0, 0 },
            Qt::white },
        { "padded lines", { { "ppl-loss", 7 }, { "test-picture", "Solid white" } }, 2, 0, { CWidth - 7, CHeight },
            { CWidth - 8, 0 }, Qt::white },
        { "2400 dpi snapped to the device's 1200", { { "br-x", 3 }, { "br-y", 2 }, { "test-picture", "Solid white" } },
            1, 5, { 141, 94 }, { 140, 93 }, Qt::white },
    };
    for (const TAcquireCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Each case opens a new window, which destroys the previous one, so the device takes the
        // case's own settings.
        TfrmVeloraAddPictureFromDevice& window = Open(c.Settings);
        window.cbColorDepth->setCurrentIndex(c.ColorDepth);
        window.cbResolution->setCurrentIndex(c.Resolution);
        Acquire();
        EXPECT_TRUE(TestMessages::Shown().isEmpty()) << qPrintable(TestMessages::LastText());

        const QImage original = window.ieOriginalPicture->OriginalImage();
        EXPECT_EQ(original.width(), c.Size.width());
        if (c.Size.height() > 0)
            EXPECT_EQ(original.height(), c.Size.height());
        else
            EXPECT_GT(original.height(), 0);
        EXPECT_EQ(window.ieOriginalPicture->Image().pixelColor(c.Probe), c.Colour);
        // Without a selection the whole picture is the output.
        EXPECT_EQ(window.OutputPicture().size(), original.size());
        EXPECT_TRUE(window.ieOutputPicture->IsFitted());
        // The picture is kept as JPEG for the next window.
        QImage kept;
        // The kept copy is JPEG, so only its decoded size is compared and not its colours.
        LoadPictureFromStream(DMVelora->msPicFromDevice, kept);
        EXPECT_EQ(kept.size(), original.size());
        ASSERT_TRUE(WaitForSizes());
        EXPECT_TRUE(window.stbPanel0->text().startsWith(QStringLiteral("Original Image Size: ")));
        EXPECT_TRUE(window.stbPanel1->text().endsWith(QStringLiteral(" Kb")));
        EXPECT_TRUE(window.acnAddImageFromDevice->isEnabled());
    }
}

TEST_F(AddPictureFromDevice, DeviceFailureAndTooLargePictureLeaveTheWindowUsable)
{
    // The same file is loaded before each acquisition so the test can see that a failure leaves it
    // in place.
    const QString file = SavedJpeg(FFolder.path(), QStringLiteral("halves.jpg"), TwoHalves());
    struct TCase
    {
        const char* Label;
        TSaneSettings Settings;
        qint64 MaxBytes;
        QString Message;
    };
    const TCase cases[] = {
        { "device I/O error", { { "read-return-value", "SANE_STATUS_IO_ERROR" } }, qint64(256) << 20,
            QStringLiteral("Error during device I/O") },
        { "device jammed", { { "read-return-value", "SANE_STATUS_JAMMED" } }, qint64(256) << 20,
            QStringLiteral("Document feeder jammed") },
        { "beyond the bound", {}, 100000,
            QStringLiteral("The picture would be 314 by 393 pixels and need 724 KB of memory, more than the 98 KB one "
                           "acquisition may use. Choose a lower resolution, a lower colour depth or a smaller area.") },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TfrmVeloraAddPictureFromDevice& window = Open(c.Settings);
        // 256 MiB lets the device cases reach their read errors. 100000 bytes is below what the
        // 314 by 393 colour picture needs, and the message gives that bound as 98 KB.
        window.FScanLimits.MaxBytes = c.MaxBytes;
        ASSERT_TRUE(window.LoadImageFile(file));
        const QByteArray kept = DMVelora->msPicFromDevice;
        // The reset drops anything shown while loading, so LastText belongs to the acquisition.
        TestMessages::Reset();
        Acquire();
        EXPECT_EQ(TestMessages::LastText(), c.Message);
        // The pictures and the kept one stay as they were; everything works again.
        EXPECT_EQ(window.ieOriginalPicture->OriginalImage().size(), QSize(200, 100));
        EXPECT_EQ(window.OutputPicture().size(), QSize(200, 100));
        EXPECT_EQ(DMVelora->msPicFromDevice, kept);
        for (QAction* action : { window.acnAddImageFromDevice, window.acnAddImageFromFile, window.acnSaveAndClose })
            EXPECT_TRUE(action->isEnabled()) << qPrintable(action->objectName());
    }

    // After a device error the device is opened afresh and delivers.
    TfrmVeloraAddPictureFromDevice& window = Open({ { "read-return-value", "SANE_STATUS_IO_ERROR" } });
    Acquire();
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("Error during device I/O"));
    // Default settings on the same window; the second acquisition must bring the full 314 by 393
    // picture.
    SetUpSaneTestDevice();
    TestMessages::Reset();
    Acquire();
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(window.ieOriginalPicture->OriginalImage().size(), QSize(CWidth, CHeight));
}

TEST_F(AddPictureFromDevice, StopFreesTheWindowAtOnce)
{
    // A second per block: this picture would take minutes.
    const TSaneSettings slow { { "resolution", 150 }, { "br-x", 200 }, { "br-y", 200 }, { "read-delay", true },
        { "read-delay-duration", 1000000 } };
    TfrmVeloraAddPictureFromDevice& window = Open(slow);
    // The loaded file is the picture that has to survive the stop.
    ASSERT_TRUE(window.LoadImageFile(SavedJpeg(FFolder.path(), QStringLiteral("halves.jpg"), TwoHalves())));
    window.acnAddImageFromDevice->trigger();
    // The scan runs on a worker, so trigger returns while the acquisition is still under way.
    ASSERT_TRUE(window.Acquiring());
    EXPECT_TRUE(window.pbAcquire->isVisible());
    EXPECT_TRUE(window.btnStop->isVisible());
    // While it runs, nothing may replace the picture it will bring.
    EXPECT_FALSE(window.acnAddImageFromFile->isEnabled());
    EXPECT_FALSE(window.acnSaveAndClose->isEnabled());
    EXPECT_FALSE(window.acnAddImageFromDevice->isEnabled());
    // Stopped while the backend's reader pauses between blocks.
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.pbAcquire->value() > 0; }, 60000));

    QTest::mouseClick(window.btnStop, Qt::LeftButton);
    // Free at once: nothing waited for the device.
    EXPECT_FALSE(window.Acquiring());
    EXPECT_FALSE(window.btnStop->isVisible());
    EXPECT_TRUE(window.acnAddImageFromFile->isEnabled());
    EXPECT_TRUE(window.acnSaveAndClose->isEnabled());
    EXPECT_EQ(window.ieOriginalPicture->OriginalImage().size(), QSize(200, 100));
    // The worker may still be finishing its block. While StoppingAcquisitions counts it, the
    // device action stays off; if it has already ended, there is nothing to check.
    if (window.StoppingAcquisitions() > 0) {
        EXPECT_FALSE(window.acnAddImageFromDevice->isEnabled());
    }

    // The device comes back once its worker has ended; no message for a stop.
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.acnAddImageFromDevice->isEnabled(); }, 60000));
    EXPECT_EQ(window.StoppingAcquisitions(), 0);
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(window.ieOriginalPicture->OriginalImage().size(), QSize(200, 100));

    // Closing during an acquisition returns at once as well; the worker ends by itself.
    window.acnAddImageFromDevice->trigger();
    ASSERT_TRUE(window.Acquiring());
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.pbAcquire->value() > 0; }, 60000));
    // Cancel rejects the dialog at once. The window is destroyed while the worker may still run,
    // and the wait below shows the worker ends without it.
    window.acnCancel->trigger();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_FALSE(window.Acquiring());
    FWindow.reset();
    EXPECT_TRUE(QTest::qWaitFor([] { return RunningScanJobs() == 0; }, 60000));
}

// An acquisition that brings no picture (stopped, failed, or its device settings cancelled)
// leaves the status bar telling the sizes of the pictures shown, not its note on the
// resolution it asked for. The status bar is the window's own: the editor above it changes
// nothing of what it shows, so the window is tested alone.
TEST_F(AddPictureFromDevice, AnAcquisitionWithoutAPictureLeavesTheSizesOfThePicturesShown)
{
    const QString file = SavedJpeg(FFolder.path(), QStringLiteral("halves.jpg"), TwoHalves());
    // The note the window shows while asking the device for 2400 DPI.
    const QString note = QStringLiteral("1200 DPI is the nearest resolution the device allows.");
    enum TEnd { Stopped, Failed, SettingsCancelled };
    const struct
    {
        const char* Label;
        TSaneSettings Settings;
        TEnd End;
    } cases[] = {
        // A second per block: stopped long before its end.
        { "stopped", { { "br-x", 20 }, { "br-y", 20 }, { "read-delay", true }, { "read-delay-duration", 1000000 } },
            Stopped },
        { "device error", { { "br-x", 3 }, { "br-y", 2 }, { "read-return-value", "SANE_STATUS_IO_ERROR" } }, Failed },
        { "device settings cancelled", { { "br-x", 3 }, { "br-y", 2 } }, SettingsCancelled },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TfrmVeloraAddPictureFromDevice& window = Open(c.Settings);
        ASSERT_TRUE(window.LoadImageFile(file));
        // The baseline is taken once the sizes are filled, so it is never blank.
        ASSERT_TRUE(WaitForSizes());
        const QString sizes = window.stbPanel0->text();
        ASSERT_TRUE(sizes.startsWith(QStringLiteral("Original Image Size: "))) << qPrintable(sizes);
        window.cbColorDepth->setCurrentIndex(1);
        window.cbResolution->setCurrentIndex(5); // 2400 DPI, which the device has not
        // The settings dialog is shown only in the case that cancels it.
        window.chkShowDeviceSettings->setChecked(c.End == SettingsCancelled);
        QString noteShown;
        if (c.End == SettingsCancelled)
            QTimer::singleShot(0, [&window, &noteShown] {
                noteShown = window.stbPanel0->text();
                if (auto* dialog = qobject_cast<TScanOptionsDialog*>(QApplication::activeModalWidget()))
                    dialog->reject();
            });
        TestMessages::Reset();
        window.acnAddImageFromDevice->trigger();
        if (c.End == Stopped) {
            ASSERT_TRUE(window.Acquiring());
            noteShown = window.stbPanel0->text();
            // Stopped while the backend's reader pauses between blocks.
            ASSERT_TRUE(QTest::qWaitFor([&window] { return window.pbAcquire->value() > 0; }, 60000));
            QTest::mouseClick(window.btnStop, Qt::LeftButton);
        } else if (c.End == Failed) {
            // Read straight after trigger, while the failing acquisition is still running.
            noteShown = window.stbPanel0->text();
            ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.Acquiring(); }, 60000));
            EXPECT_EQ(TestMessages::LastText(), QStringLiteral("Error during device I/O"));
        }
        EXPECT_EQ(noteShown, note);
        // The panel returns to the file's sizes, possibly only after a worker has reported, so the
        // test waits for it.
        EXPECT_TRUE(QTest::qWaitFor([&window, &sizes] { return window.stbPanel0->text() == sizes; }, 30000))
            << qPrintable(window.stbPanel0->text());
        EXPECT_EQ(window.ieOriginalPicture->OriginalImage().size(), QSize(200, 100));
        // The device is free again before the next case.
        ASSERT_TRUE(QTest::qWaitFor([&window] { return window.acnAddImageFromDevice->isEnabled(); }, 60000));
    }
}

TEST_F(AddPictureFromDevice, SelectionIsMovedToTheOutput)
{
    TfrmVeloraAddPictureFromDevice& window = Open();
    const QString file = SavedJpeg(FFolder.path(), QStringLiteral("halves.jpg"), TwoHalves(400, 200));
    QString asked;
    // This stands in for the file dialog; it records that it was asked and returns the saved file.
    window.FOnChooseFile = [&asked, file](QWidget*) { return asked = file; };
    window.acnAddImageFromFile->trigger();
    ASSERT_EQ(asked, file);
    ASSERT_TRUE(WaitForSizes());

    // Drawn with the mouse on the right half, then moved onto the left one.
    TPictureView* view = window.ieOriginalPicture;
    // At zoom 1 picture and viewport match pixel for pixel, and `at` maps picture points to
    // viewport points.
    view->SetZoom(1);
    const auto at = [view](int AX, int AY) { return view->ViewportPos(QPointF(AX, AY)).toPoint(); };
    const auto drag = [view](const QPoint& AFrom, const QPoint& ATo) {
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, AFrom);
        QTest::mouseMove(view->viewport(), ATo);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, ATo);
    };
    // The drag spans 80 by 60 pixels inside the right half, which starts at x 200 in the 400-pixel
    // picture.
    drag(at(250, 50), at(330, 110));
    ASSERT_EQ(view->Selection(), QRect(250, 50, 80, 60));
    QTest::mouseClick(window.btnMoveSelectionToOutput, Qt::LeftButton);
    EXPECT_EQ(window.OutputPicture().size(), QSize(80, 60));
    // The output's centre, (40, 30), is grey 200; the tolerance of 2 allows for JPEG.
    EXPECT_NEAR(Grey(window.OutputPicture(), 40, 30), 200, 2);

    // A drag that starts inside the selection moves it by the drag offset, (-200, +10), from (250,
    // 50) to (50, 60), and keeps its size.
    drag(at(290, 80), at(90, 90));
    ASSERT_EQ(view->Selection(), QRect(50, 60, 80, 60));
    QTest::mouseClick(window.btnMoveSelectionToOutput, Qt::LeftButton);
    EXPECT_NEAR(Grey(window.OutputPicture(), 40, 30), 100, 2);

    // The status bar tells the size of each picture as JPEG.
    ASSERT_TRUE(WaitForSizes());
    // The panels show the byte count of a quality-80 JPEG divided by 1024, with integer division.
    const qint64 output = EncodeJpeg(window.OutputPicture(), 80).size();
    EXPECT_EQ(window.stbPanel1->text(), QStringLiteral("Output Image Size: %1 Kb").arg(output / 1024));
    const qint64 original = EncodeJpeg(view->Image(), 80).size();
    EXPECT_EQ(window.stbPanel0->text(), QStringLiteral("Original Image Size: %1 Kb").arg(original / 1024));

    // "Remove Image" empties both, and then there is nothing to save.
    window.acnRemoveImageExecute();
    EXPECT_TRUE(window.ieOriginalPicture->IsEmpty());
    EXPECT_TRUE(window.OutputPicture().isNull());
    EXPECT_TRUE(window.stbPanel0->text().isEmpty());
    EXPECT_TRUE(window.stbPanel1->text().isEmpty());
    window.acnSaveAndClose->trigger();
    // With no output there is nothing to save, so Save and Close ends the dialog as Rejected.
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST_F(AddPictureFromDevice, BrightnessIsWorkedFromTheKeptPictureWithoutTheClipboard)
{
    // Text the user owns on the clipboard, checked at the end to show that brightness never passed
    // through it.
    QApplication::clipboard()->setText(QStringLiteral("the user's own"));
    TfrmVeloraAddPictureFromDevice& window = Open();
    ASSERT_TRUE(window.LoadImageFile(SavedJpeg(FFolder.path(), QStringLiteral("halves.jpg"), TwoHalves())));
    const int dark = Grey(window.ieOriginalPicture->OriginalImage(), 10, 10);
    const int light = Grey(window.ieOriginalPicture->OriginalImage(), 150, 10);

    // Setting the slider starts tmrBrightness, and the picture changes when the timer fires, so
    // the wait needs both the new brightness and an idle timer.
    const auto setBrightness = [&window](int AValue) {
        window.tbBrightness->setValue(AValue);
        return QTest::qWaitFor(
            [&window, AValue] {
                return window.ieOutputPicture->Brightness() == AValue && !window.tmrBrightness->isActive();
            },
            30000);
    };
    // Back and forth: each position is worked from the picture as it was taken.
    for (int value : { 50, 60, 50 })
        ASSERT_TRUE(setBrightness(value));
    EXPECT_EQ(window.tbBrightness->toolTip(), QStringLiteral("50"));
    // After 50, 60, 50 the pixel is dark + 50, not dark + 160, so each position is worked from the
    // kept original.
    EXPECT_EQ(Grey(window.ieOriginalPicture->Image(), 10, 10), dark + 50);
    EXPECT_EQ(Grey(window.OutputPicture(), 10, 10), dark + 50);
    EXPECT_EQ(Grey(window.OutputPicture(), 150, 10), std::min(255, light + 50));
    ASSERT_TRUE(setBrightness(100));
    ASSERT_TRUE(setBrightness(0));
    // At 100 the light half, 200 + 100, clips to 255. Returning to 0 gives 200 again only because
    // the work starts from the kept picture.
    EXPECT_EQ(Grey(window.OutputPicture(), 150, 10), light);

    // A part moved to the output takes the brightness set, from the kept picture.
    ASSERT_TRUE(setBrightness(-40));
    // The 20 by 20 corner lies in the dark half.
    window.ieOriginalPicture->SetSelection(QRect(0, 0, 20, 20));
    QTest::mouseClick(window.btnMoveSelectionToOutput, Qt::LeftButton);
    EXPECT_EQ(Grey(window.OutputPicture(), 10, 10), dark - 40);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's own"));
}

TEST_F(AddPictureFromDevice, AFileThatIsNoReadableJpegChangesNothing)
{
    TfrmVeloraAddPictureFromDevice& window = Open();
    ASSERT_TRUE(window.LoadImageFile(SavedJpeg(FFolder.path(), QStringLiteral("good.jpg"), TwoHalves())));
    const QByteArray kept = DMVelora->msPicFromDevice;

    QImage png(50, 50, QImage::Format_RGB32);
    png.fill(Qt::red);
    // PNG data under a .jpg name.
    png.save(FFolder.filePath(QStringLiteral("picture.jpg")), "PNG");
    QByteArray broken = EncodeJpeg(TwoHalves(), 90);
    // The first 200 bytes stay as they are; every byte after them is overwritten with one repeated
    // value.
    for (qsizetype i = 200; i < broken.size(); ++i)
        broken[i] = char(0x5a);
    // The QFile closes when the lambda returns, so the data is on disk before the load.
    const auto write = [this](const QString& AName, const QByteArray& AData) {
        QFile file(FFolder.filePath(AName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AData);
        return file.fileName();
    };
    struct TCase
    {
        const char* Label;
        QString Path;
    };
    const TCase cases[] = {
        { "a PNG named .jpg", FFolder.filePath(QStringLiteral("picture.jpg")) },
        { "a damaged JPEG", write(QStringLiteral("broken.jpg"), broken) },
        { "an empty file", write(QStringLiteral("empty.jpg"), QByteArray()) },
        { "text", write(QStringLiteral("notes.jpe"), QByteArray(100, 'x')) },
        { "a missing file", FFolder.filePath(QStringLiteral("gone.jpg")) },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TestMessages::Reset();
        // Each load returns false and shows exactly one error naming the file. The window's
        // pictures and the kept JPEG stay as the good file left them.
        EXPECT_FALSE(window.LoadImageFile(c.Path));
        ASSERT_EQ(TestMessages::Shown().size(), 1);
        EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
        EXPECT_TRUE(TestMessages::LastText().startsWith(
            QStringLiteral("The picture file '%1' cannot be read: ").arg(QFileInfo(c.Path).fileName())))
            << qPrintable(TestMessages::LastText());
        EXPECT_EQ(window.ieOriginalPicture->OriginalImage().size(), QSize(200, 100));
        EXPECT_EQ(window.OutputPicture().size(), QSize(200, 100));
        EXPECT_EQ(DMVelora->msPicFromDevice, kept);
    }
}

TEST_F(AddPictureFromDevice, ShowDeviceSettingsAsksBeforeTheAcquisition)
{
    // Opened with a solid black test picture, which the dialog later changes.
    TfrmVeloraAddPictureFromDevice& window = Open({ { "test-picture", "Solid black" } });
    window.cbColorDepth->setCurrentIndex(1);
    window.chkShowDeviceSettings->setChecked(true);
    // The dialog shows the settings the window chose; its changes count for the picture.
    QString shownResolution;
    // Schedules a callback for the dialog's modal loop. It records the resolution shown, switches
    // the test picture to Solid white as a user's choice would, then accepts or rejects the
    // dialog.
    const auto answer = [&shownResolution](bool AScan) {
        QTimer::singleShot(0, [&shownResolution, AScan] {
            auto* dialog = qobject_cast<TScanOptionsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shownResolution = dialog->Editor(QStringLiteral("resolution"))->property("value").toString();
            auto* picture = qobject_cast<QComboBox*>(dialog->Editor(QStringLiteral("test-picture")));
            ASSERT_NE(picture, nullptr);
            emit picture->activated(picture->findText(QStringLiteral("Solid white")));
            if (AScan)
                dialog->accept();
            else
                dialog->reject();
        });
    };
    answer(false);
    window.acnAddImageFromDevice->trigger();
    // A rejected dialog means no acquisition, and the window stays empty.
    EXPECT_FALSE(window.Acquiring());
    EXPECT_TRUE(window.ieOriginalPicture->IsEmpty());
    // 100 is the resolution the window itself chose at index 0.
    EXPECT_EQ(shownResolution, QStringLiteral("100"));

    answer(true);
    Acquire();
    ASSERT_FALSE(window.ieOriginalPicture->IsEmpty());
    // The pixel is white although the device was set to black, so the dialog's change reached the
    // scan.
    EXPECT_EQ(window.ieOriginalPicture->Image().pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(AddPictureFromDevice, ThePictureIsCarriedToTheNextWindowAndToTheEditor)
{
    {
        TfrmVeloraAddPictureFromDevice& first = Open({ { "test-picture", "Color pattern" } });
        Acquire();
        ASSERT_FALSE(first.ieOriginalPicture->IsEmpty());
    }
    ASSERT_FALSE(DMVelora->msPicFromDevice.isEmpty());
    // The next window starts with it, with nothing in the output yet.
    TfrmVeloraAddPictureFromDevice& second = Open();
    EXPECT_EQ(second.ieOriginalPicture->OriginalImage().size(), QSize(CWidth, CHeight));
    EXPECT_TRUE(second.OutputPicture().isNull());
    // Destroyed so that the window TakePictureFromDevice opens is the only modal one.
    FWindow.reset();

    // Through the editor's entry: Save and Close without an output is a cancel; with a
    // cut, the cut comes back as JPEG small enough to store.
    struct TCase
    {
        const char* Label;
        QRect Selection; // null: nothing moved to the output
        bool Expected;
    };
    const TCase cases[] = {
        { "no output", QRect(), false },
        { "a cut", QRect(10, 20, 120, 90), true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // TakePictureFromDevice blocks in its own modal window. The timer fires every 10 ms inside
        // that loop until the window and its device list are ready, then stops itself and acts as
        // the user would.
        auto* timer = new QTimer;
        timer->setInterval(10);
        // The timer is the connection's context, so deleting it below also drops the lambda.
        QObject::connect(timer, &QTimer::timeout, timer, [timer, c] {
            auto* window = qobject_cast<TfrmVeloraAddPictureFromDevice*>(QApplication::activeModalWidget());
            if (window == nullptr || !window->DeviceListReady())
                return;
            timer->stop();
            if (!c.Selection.isNull()) {
                window->ieOriginalPicture->SetSelection(c.Selection);
                window->btnMoveSelectionToOutputClick();
            }
            window->acnSaveAndClose->trigger();
        });
        timer->start();
        QByteArray jpeg;
        EXPECT_EQ(TakePictureFromDevice(nullptr, jpeg), c.Expected);
        delete timer;
        if (!c.Expected) {
            EXPECT_TRUE(jpeg.isEmpty());
            continue;
        }
        QImage stored;
        LoadPictureFromStream(jpeg, stored);
        EXPECT_EQ(stored.size(), c.Selection.size());
        // The returned JPEG must fit MaxStoredJpegBytes.
        EXPECT_LE(jpeg.size(), MaxStoredJpegBytes);
    }
}

// A system without scanners: the device list says so and only files can be loaded.
class AddPictureWithoutDevices : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { UseSaneWithoutDevices(); }
    TTestVelora FVelora;
};

TEST_F(AddPictureWithoutDevices, ShowsNoDevicesAndLoadsFilesOnly)
{
    if (!ScanDevices().isEmpty())
        GTEST_SKIP() << "the scanner library was started with the test backend earlier in this process";
    // A window of its own on the stack; this fixture has none.
    TfrmVeloraAddPictureFromDevice window;
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.DeviceListReady(); }, 30000));
    ASSERT_EQ(window.cbDevice->count(), 1);
    EXPECT_EQ(window.cbDevice->currentText(), QStringLiteral("No Devices"));
    EXPECT_FALSE(window.acnAddImageFromDevice->isEnabled());
    // The action is disabled, so its handler is called directly; even then no acquisition starts.
    window.acnAddImageFromDeviceExecute();
    EXPECT_FALSE(window.Acquiring());
    EXPECT_TRUE(window.acnAddImageFromFile->isEnabled());
}

} // namespace
