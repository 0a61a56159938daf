#include "collection/FormVeloraAddPictureFromDevice.h"

#include "data/DataModuleVelora.h"
#include "framework/TesActions.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesPicture.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "platform/scan/ScanJob.h"
#include "platform/scan/ScanOptionsDialog.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/PictureView.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Pictures are stored and kept as JPEG at this quality unless made smaller for storing.
constexpr int CJpegQuality = 80;

const char* const CFileFilter = "JPEG Bitmap (*.jpg *.jpeg *.jpe)";

// A size in whole kilobytes with thousands separators, as the status bar shows it.
QString KbText(qint64 ABytes)
{
    return QLocale(QLocale::English).toString(ABytes / 1024) + QStringLiteral(" Kb");
}

qint64 JpegSize(const QImage& APicture)
{
    return APicture.isNull() ? -1 : EncodeJpeg(APicture, CJpegQuality).size();
}

QString ChooseJpegFile(QWidget* AParent)
{
    return QFileDialog::getOpenFileName(AParent, QString(), QString(), QString::fromLatin1(CFileFilter));
}

} // namespace

QList<int> TfrmVeloraAddPictureFromDevice::Resolutions()
{
    return { 100, 200, 300, 600, 1200, 2400 };
}

TfrmVeloraAddPictureFromDevice::TfrmVeloraAddPictureFromDevice(QWidget* APopupParent)
    : QDialog(APopupParent)
    , FOnChooseFile(ChooseJpegFile)
{
    setObjectName(QStringLiteral("frmVeloraAddPictureFromDevice"));
    setWindowTitle(QStringLiteral("Add Image from Device"));
    // A picture of the size of a whole scanner glass is far beyond a stamp; a quarter of a
    // gigabyte still takes a page in colour at 600 dpi.
    FScanLimits.MaxBytes = qint64(256) << 20;
    CreateActions();
    CreateControls();
    resize(1000, 680);

    if (Settings) {
        dxRibbon->SetColorScheme(Settings->ColorSchemeName);
        dxRibbon->SetRibbonStyle(Settings->RibbonStyleName);
    }
    FillDeviceList();

    // The picture of the last window of this run.
    if (DMVelora && !DMVelora->msPicFromDevice.isEmpty()) {
        QImage picture;
        try {
            LoadPictureFromStream(DMVelora->msPicFromDevice, picture);
        } catch (const EInvalidGraphic&) {
            // Kept by this program; should it not decode, the window starts empty.
        }
        ieOriginalPicture->SetImage(picture);
    }
    UpdateActions();
}

TfrmVeloraAddPictureFromDevice::~TfrmVeloraAddPictureFromDevice()
{
    // The job is a child and would go with the window; stopped first, so the device
    // is released as soon as its worker notices.
    if (FJob)
        FJob->Cancel();
}

void TfrmVeloraAddPictureFromDevice::CreateActions()
{
    using T = TfrmVeloraAddPictureFromDevice;
    acnSaveAndClose = NewGuardedAction(this, "acnSaveAndClose", "Save and Close", &T::acnSaveAndCloseExecute);
    acnCancel = NewGuardedAction(this, "acnCancel", "Cancel", &T::acnCancelExecute);
    acnAddImageFromFile
        = NewGuardedAction(this, "acnAddImageFromFile", "Add Image from File", &T::acnAddImageFromFileExecute);
    acnRemoveImage = NewGuardedAction(this, "acnRemoveImage", "Remove Image", &T::acnRemoveImageExecute);
    acnAddImageFromDevice
        = NewGuardedAction(this, "acnAddImageFromDevice", "Add Image from Device", &T::acnAddImageFromDeviceExecute);
    acnStop = NewGuardedAction(this, "acnStop", "Stop", &T::acnStopExecute);
}

void TfrmVeloraAddPictureFromDevice::CreateControls()
{
    dxRibbon = NewNamed<TRibbon>(QStringLiteral("dxRibbon"), this);
    TRibbonTab* tab = dxRibbon->AddTab(QStringLiteral("tabEdit"), QStringLiteral("Edit"));
    TRibbonGroup* actions = tab->AddGroup(QStringLiteral("Action"), QStringLiteral("grpAction"));
    actions->AddLargeButton(acnSaveAndClose);
    actions->AddLargeButton(acnCancel);
    TRibbonGroup* image = tab->AddGroup(QStringLiteral("Image"), QStringLiteral("grpImage"));
    for (QAction* a : { acnAddImageFromFile, acnRemoveImage, acnAddImageFromDevice })
        image->AddLargeButton(a);

    // The top band: the device and the picture settings.
    auto* deviceGroup
        = NewNamed<QGroupBox>(QStringLiteral("grpDeviceSettings"), QStringLiteral("Device Settings"), this);
    auto* deviceLayout = new QGridLayout(deviceGroup);
    cbDevice = NewNamed<QComboBox>(QStringLiteral("cbDevice"), deviceGroup);
    cbDevice->setMinimumWidth(260);
    cbColorDepth = NewNamed<QComboBox>(QStringLiteral("cbColorDepth"), deviceGroup);
    cbColorDepth->addItems({ QStringLiteral("Black and White (1 bit)"), QStringLiteral("Greyscale (8 bit)"),
        QStringLiteral("Color (24 bit)") });
    cbColorDepth->setCurrentIndex(2);
    cbResolution = NewNamed<QComboBox>(QStringLiteral("cbResolution"), deviceGroup);
    for (int dpi : Resolutions())
        cbResolution->addItem(QStringLiteral("%1 DPI").arg(dpi), dpi);
    cbResolution->setCurrentIndex(0);
    chkShowDeviceSettings = NewNamed<QCheckBox>(
        QStringLiteral("chkShowDeviceSettings"), QStringLiteral("Show Device Settings"), deviceGroup);
    deviceLayout->addWidget(new QLabel(QStringLiteral("Device:"), deviceGroup), 0, 0);
    deviceLayout->addWidget(cbDevice, 0, 1, 1, 3);
    deviceLayout->addWidget(new QLabel(QStringLiteral("Color Depth:"), deviceGroup), 1, 0);
    deviceLayout->addWidget(cbColorDepth, 1, 1);
    deviceLayout->addWidget(new QLabel(QStringLiteral("Resolution:"), deviceGroup), 1, 2);
    deviceLayout->addWidget(cbResolution, 1, 3);
    deviceLayout->addWidget(chkShowDeviceSettings, 2, 1, 1, 3);

    auto* pictureGroup
        = NewNamed<QGroupBox>(QStringLiteral("grpPictureSettings"), QStringLiteral("Picture Settings"), this);
    auto* pictureLayout = new QGridLayout(pictureGroup);
    auto newTrackBar = [pictureGroup](const QString& AName) {
        auto* bar = NewNamed<QSlider>(AName, Qt::Horizontal, pictureGroup);
        bar->setRange(-100, 100);
        bar->setTickInterval(10);
        bar->setTickPosition(QSlider::TicksBelow);
        bar->setValue(0);
        bar->setToolTip(QStringLiteral("0"));
        bar->setMinimumWidth(200);
        return bar;
    };
    tbBrightness = newTrackBar(QStringLiteral("tbBrightness"));
    tbContrast = newTrackBar(QStringLiteral("tbContrast"));
    lblContrast = NewNamedLabel(QStringLiteral("lblContrast"), QStringLiteral("Contrast:"), pictureGroup);
    pictureLayout->addWidget(new QLabel(QStringLiteral("Brightness:"), pictureGroup), 0, 0);
    pictureLayout->addWidget(tbBrightness, 0, 1);
    pictureLayout->addWidget(lblContrast, 1, 0);
    pictureLayout->addWidget(tbContrast, 1, 1);
    // The contrast works like the brightness but is not offered.
    lblContrast->hide();
    tbContrast->hide();

    auto* band = new QHBoxLayout;
    band->addWidget(deviceGroup);
    band->addWidget(pictureGroup);
    band->addStretch(1);

    // Dragging the bars restarts the timers, so only the position where the drag rests
    // is worked out.
    tmrBrightness = Named(new QTimer(this), QStringLiteral("tmrBrightness"));
    tmrBrightness->setSingleShot(true);
    tmrBrightness->setInterval(2);
    tmrContrast = Named(new QTimer(this), QStringLiteral("tmrContrast"));
    tmrContrast->setSingleShot(true);
    tmrContrast->setInterval(2);
    connect(tmrBrightness, &QTimer::timeout, this, Guarded(this, &TfrmVeloraAddPictureFromDevice::tmrBrightnessTimer));
    connect(tmrContrast, &QTimer::timeout, this, Guarded(this, &TfrmVeloraAddPictureFromDevice::tmrContrastTimer));
    connect(tbBrightness, &QSlider::valueChanged, tmrBrightness, qOverload<>(&QTimer::start));
    connect(tbContrast, &QSlider::valueChanged, tmrContrast, qOverload<>(&QTimer::start));

    // The pictures: the original with its selection, and the output.
    auto* originalGroup
        = NewNamed<QGroupBox>(QStringLiteral("grpOriginalImage"), QStringLiteral("Original Image"), this);
    auto* originalLayout = new QVBoxLayout(originalGroup);
    btnMoveSelectionToOutput = NewNamed<QPushButton>(
        QStringLiteral("btnMoveSelectionToOutput"), QStringLiteral("Move Selection to Output"), originalGroup);
    connect(
        btnMoveSelectionToOutput, &QPushButton::clicked, this, Guarded([this] { btnMoveSelectionToOutputClick(); }));
    ieOriginalPicture = NewNamed<TPictureView>(QStringLiteral("ieOriginalPicture"), originalGroup);
    ieOriginalPicture->SetSelectionEnabled(true);
    originalLayout->addWidget(btnMoveSelectionToOutput, 0, Qt::AlignLeft);
    originalLayout->addWidget(ieOriginalPicture, 1);
    auto* outputGroup = NewNamed<QGroupBox>(QStringLiteral("grpOutput"), QStringLiteral("Output"), this);
    auto* outputLayout = new QVBoxLayout(outputGroup);
    ieOutputPicture = NewNamed<TPictureView>(QStringLiteral("ieOutputPicture"), outputGroup);
    outputLayout->addWidget(ieOutputPicture, 1);
    auto* splitter = NewNamed<QSplitter>(QStringLiteral("splPictures"), Qt::Horizontal, this);
    splitter->addWidget(originalGroup);
    splitter->addWidget(outputGroup);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    stbMain = NewNamed<QStatusBar>(QStringLiteral("stbMain"), this);
    stbMain->setSizeGripEnabled(true);
    stbPanel0 = NewNamedLabel(QStringLiteral("stbPanel0"), QString(), stbMain);
    stbPanel0->setFixedWidth(410);
    stbPanel1 = NewNamedLabel(QStringLiteral("stbPanel1"), QString(), stbMain);
    stbMain->addWidget(stbPanel0);
    stbMain->addWidget(stbPanel1, 1);
    pbAcquire = NewNamed<QProgressBar>(QStringLiteral("pbAcquire"), stbMain);
    pbAcquire->setFixedWidth(180);
    pbAcquire->hide();
    btnStop = NewNamed<QPushButton>(QStringLiteral("btnStop"), acnStop->text(), stbMain);
    connect(btnStop, &QPushButton::clicked, acnStop, &QAction::trigger);
    btnStop->hide();
    stbMain->addPermanentWidget(pbAcquire);
    stbMain->addPermanentWidget(btnStop);

    FDeviceListWatcher = new QFutureWatcher<QPair<QList<TScanDeviceInfo>, QString>>(this);
    connect(FDeviceListWatcher, &QFutureWatcherBase::finished, this, Guarded([this] { DeviceListRead(); }));
    FSizeWatcher = new QFutureWatcher<QPair<qint64, qint64>>(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dxRibbon);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 0);
    body->addLayout(band);
    body->addWidget(splitter, 1);
    layout->addLayout(body, 1);
    layout->addWidget(stbMain);
}

void TfrmVeloraAddPictureFromDevice::FillDeviceList()
{
    // Looking for devices on the network can take seconds: the list is read on a worker.
    cbDevice->clear();
    cbDevice->addItem(QStringLiteral("Searching for Devices..."));
    FDeviceListReady = false;
    FDeviceListWatcher->setFuture(QtConcurrent::run([] {
        try {
            return qMakePair(ScanDevices(), QString());
        } catch (const EScanError& e) {
            return qMakePair(QList<TScanDeviceInfo>(), e.Message());
        }
    }));
}

void TfrmVeloraAddPictureFromDevice::DeviceListRead()
{
    // A scanner library that cannot start counts as a system without devices; its
    // reason shows on the device box.
    const auto [devices, problem] = FDeviceListWatcher->result();
    FDevices = devices;
    cbDevice->clear();
    for (const TScanDeviceInfo& device : FDevices)
        cbDevice->addItem(QStringLiteral("%1 (%2)").arg(device.DisplayName(), device.Name), device.Name);
    if (FDevices.isEmpty()) {
        cbDevice->addItem(QStringLiteral("No Devices"));
        cbDevice->setCurrentIndex(0);
        if (!problem.isEmpty())
            cbDevice->setToolTip(problem);
    } else {
        cbDevice->setCurrentIndex(DefaultScanDeviceIndex(FDevices));
    }
    FDeviceListReady = true;
    UpdateActions();
}

void TfrmVeloraAddPictureFromDevice::UpdateActions()
{
    const bool acquiring = Acquiring();
    const bool deviceFree = FDeviceListReady && !FDevices.isEmpty() && !acquiring && FStopping == 0;
    acnAddImageFromDevice->setEnabled(deviceFree);
    for (QWidget* w : { static_cast<QWidget*>(cbDevice), static_cast<QWidget*>(cbColorDepth),
             static_cast<QWidget*>(cbResolution), static_cast<QWidget*>(chkShowDeviceSettings) })
        w->setEnabled(deviceFree);
    // A picture arriving must not meet another one loaded or removed meanwhile.
    for (QAction* a : { acnSaveAndClose, acnAddImageFromFile, acnRemoveImage })
        a->setEnabled(!acquiring);
    btnMoveSelectionToOutput->setEnabled(!acquiring);
    pbAcquire->setVisible(acquiring);
    btnStop->setVisible(acquiring);
    acnStop->setEnabled(acquiring);
}

std::shared_ptr<TScanDevice> TfrmVeloraAddPictureFromDevice::ChosenDevice()
{
    const QString name = cbDevice->currentData().toString();
    if (!FDevice || FDevice->Name() != name) {
        // The one open before goes first: a device is opened by one program part at a time.
        FDevice.reset();
        FDevice = TScanDevice::Open(name);
    }
    return FDevice;
}

void TfrmVeloraAddPictureFromDevice::acnAddImageFromDeviceExecute()
{
    if (!acnAddImageFromDevice->isEnabled())
        return;
    ieOriginalPicture->ClearSelection();
    ieOriginalPicture->SetFitted(true);
    std::shared_ptr<TScanDevice> device;
    const int wantedDpi = cbResolution->currentData().toInt();
    try {
        TWaitCursor wait;
        device = ChosenDevice();
        device->SetPixelType(static_cast<TScanPixelType>(cbColorDepth->currentIndex()));
        const double dpi = device->SetResolution(wantedDpi);
        stbPanel0->setText(dpi > 0 && int(dpi) != wantedDpi
                ? QStringLiteral("%1 DPI is the nearest resolution the device allows.").arg(dpi)
                : QString());
    } catch (const EScanError& e) {
        // The device is gone or refuses: opened again next time.
        FDevice.reset();
        TMessageService::Error(e.Message(), this);
        return;
    }
    if (chkShowDeviceSettings->isChecked()) {
        TScanOptionsDialog dialog(device, this);
        dialog.SetAcceptText(QStringLiteral("Scan"));
        if (dialog.exec() != QDialog::Accepted) {
            ShowSizes();
            return;
        }
    }

    auto* job = new TScanJob(device, FScanLimits, this);
    // Kept for the next window; encoded on the worker, so a large scan costs no pause.
    // JPEG holds eight bits a sample: a sixteen-bit picture is brought to them first.
    job->SetPostProcessing(
        [](const QImage& APicture) { return EncodeJpeg(AdjustBrightnessContrast(APicture, 0, 0), CJpegQuality); });
    connect(job, &TScanJob::Progress, this, [this](int APercent) {
        if (APercent < 0) {
            pbAcquire->setRange(0, 0);
        } else {
            pbAcquire->setRange(0, 100);
            pbAcquire->setValue(APercent);
        }
    });
    connect(job, &TScanJob::Finished, this, Guarded([this, job] { AcquisitionFinished(job); }));
    FJob = job;
    pbAcquire->setRange(0, 100);
    pbAcquire->setValue(0);
    UpdateActions();
    job->Start();
}

void TfrmVeloraAddPictureFromDevice::acnStopExecute()
{
    if (!FJob)
        return;
    // Nothing waits for the device to notice: the window is free at once, and only the
    // device stays out of reach until the stopped acquisition has ended.
    FJob->Cancel();
    FJob = nullptr;
    ++FStopping;
    UpdateActions();
    // The note on the resolution belonged to the acquisition; the pictures shown are told.
    ShowSizes();
}

void TfrmVeloraAddPictureFromDevice::AcquisitionFinished(TScanJob* AJob)
{
    AJob->deleteLater();
    if (AJob != FJob) {
        // One the user stopped: its picture, if any came, is not wanted any more.
        --FStopping;
        UpdateActions();
        return;
    }
    FJob = nullptr;
    UpdateActions();
    if (!AJob->Succeeded()) {
        // The original and the output stay as they were, and the status bar tells them.
        ShowSizes();
        if (AJob->ErrorKind() != TScanErrorKind::sekCancelled)
            TMessageService::Error(AJob->ErrorText(), this);
        if (AJob->ErrorKind() == TScanErrorKind::sekDevice)
            FDevice.reset();
        return;
    }
    TakeOriginal(AJob->Image(), AJob->PostProcessed());
}

void TfrmVeloraAddPictureFromDevice::TakeOriginal(const QImage& APicture, const QByteArray& AJpeg)
{
    ieOriginalPicture->SetFitted(true);
    ieOriginalPicture->SetImage(APicture);
    ieOriginalPicture->SetAdjustment(tbBrightness->value(), tbContrast->value());
    // The zoom that fitted stays, but the view no longer follows its size.
    ieOriginalPicture->SetFitted(false);
    ieOutputPicture->SetFitted(true);
    btnMoveSelectionToOutputClick();
    if (DMVelora)
        DMVelora->msPicFromDevice = AJpeg;
}

bool TfrmVeloraAddPictureFromDevice::LoadImageFile(const QString& AFileName)
{
    const QString name = QFileInfo(AFileName).fileName();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        TMessageService::Error(TesResourceString::PictureFileUnreadable(name, file.errorString()), this);
        return false;
    }
    const QByteArray bytes = file.readAll();
    TGraphicClass kind = TGraphicClass::gcNone;
    QImage picture;
    try {
        if (!DetectGraphicClass(bytes, kind) || kind != TGraphicClass::gcJpeg)
            throw EInvalidGraphic(TesResourceString::InvalidImage());
        TWaitCursor wait;
        LoadPictureFromStream(bytes, picture);
    } catch (const EInvalidGraphic& e) {
        TMessageService::Error(TesResourceString::PictureFileUnreadable(name, e.Message()), this);
        return false;
    }
    // The file's own bytes are the JPEG kept for the next window.
    TakeOriginal(picture, bytes);
    return true;
}

void TfrmVeloraAddPictureFromDevice::acnAddImageFromFileExecute()
{
    if (Acquiring())
        return;
    const QString fileName = FOnChooseFile ? FOnChooseFile(this) : QString();
    if (!fileName.isEmpty())
        LoadImageFile(fileName);
}

void TfrmVeloraAddPictureFromDevice::btnMoveSelectionToOutputClick()
{
    // Straight from the kept original: no clipboard, so the user's stays as it was.
    const QImage original = ieOriginalPicture->OriginalImage();
    const QRect selection = ieOriginalPicture->Selection();
    ieOutputPicture->SetImage(selection.isEmpty() ? original : original.copy(selection));
    ieOutputPicture->SetAdjustment(tbBrightness->value(), tbContrast->value());
    ieOutputPicture->SetFitted(true);
    ShowSizes();
}

void TfrmVeloraAddPictureFromDevice::ShowSizes()
{
    const int version = ++FPictureVersion;
    const QImage original = ieOriginalPicture->Image();
    const QImage output = ieOutputPicture->Image();
    stbPanel0->clear();
    stbPanel1->clear();
    if (original.isNull() && output.isNull())
        return;
    // Encoding a large scan takes a moment: done on a worker, shown when it is ready, and
    // only if the pictures have not changed meanwhile.
    disconnect(FSizeWatcher, nullptr, this, nullptr);
    connect(FSizeWatcher, &QFutureWatcherBase::finished, this, Guarded([this, version] {
        if (version != FPictureVersion)
            return;
        const QPair<qint64, qint64> sizes = FSizeWatcher->result();
        if (sizes.first >= 0)
            stbPanel0->setText(QStringLiteral("Original Image Size: ") + KbText(sizes.first));
        if (sizes.second >= 0)
            stbPanel1->setText(QStringLiteral("Output Image Size: ") + KbText(sizes.second));
    }));
    FSizeWatcher->setFuture(QtConcurrent::run([original, output] {
        try {
            return qMakePair(JpegSize(original), JpegSize(output));
        } catch (const EInvalidGraphic&) {
            return qMakePair(qint64(-1), qint64(-1));
        }
    }));
}

void TfrmVeloraAddPictureFromDevice::tmrBrightnessTimer()
{
    tmrBrightness->stop();
    tbBrightness->setToolTip(QString::number(tbBrightness->value()));
    ApplyAdjustment();
}

void TfrmVeloraAddPictureFromDevice::tmrContrastTimer()
{
    tmrContrast->stop();
    tbContrast->setToolTip(QString::number(tbContrast->value()));
    ApplyAdjustment();
}

void TfrmVeloraAddPictureFromDevice::ApplyAdjustment()
{
    // Each view works from the picture it was given, never from an earlier result.
    TWaitCursor wait;
    ieOriginalPicture->SetAdjustment(tbBrightness->value(), tbContrast->value());
    ieOutputPicture->SetAdjustment(tbBrightness->value(), tbContrast->value());
}

void TfrmVeloraAddPictureFromDevice::acnRemoveImageExecute()
{
    if (Acquiring())
        return;
    ++FPictureVersion;
    ieOriginalPicture->Clear();
    ieOutputPicture->Clear();
    stbPanel0->clear();
    stbPanel1->clear();
}

QImage TfrmVeloraAddPictureFromDevice::OutputPicture() const
{
    return ieOutputPicture->Image();
}

void TfrmVeloraAddPictureFromDevice::acnSaveAndCloseExecute()
{
    if (Acquiring())
        return;
    if (ieOutputPicture->IsEmpty())
        reject();
    else
        accept();
}

void TfrmVeloraAddPictureFromDevice::acnCancelExecute()
{
    reject();
}

void TfrmVeloraAddPictureFromDevice::reject()
{
    // Closing never waits for the device.
    if (FJob)
        acnStopExecute();
    QDialog::reject();
}

bool TakePictureFromDevice(QWidget* AParent, QByteArray& AJpeg)
{
    TfrmVeloraAddPictureFromDevice window(AParent);
    if (window.exec() != QDialog::Accepted)
        return false;
    const QImage picture = window.OutputPicture();
    if (picture.isNull())
        return false;
    TWaitCursor wait;
    EncodeJpegShrinking(picture, AJpeg, DeviceJpegLowestQuality);
    return true;
}
