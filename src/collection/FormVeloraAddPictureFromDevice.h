#pragma once

#include "platform/scan/ScanDevice.h"
#include "platform/scan/ScanJob.h"

#include <QByteArray>
#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QTimer;
class TPictureView;
class TRibbon;

// "Add Image from Device": a picture from a scanner or camera, or from a JPEG file, of
// which the user keeps a part ("Move Selection to Output") and sets its brightness. The
// record editor stores the output picture (TakePictureFromDevice).
//
// The acquisition runs on a worker (TScanJob); the window never waits for it. "Stop",
// "Cancel" and closing the window stop it and return at once; a stopped acquisition
// that has not ended yet keeps only the device actions disabled. Every picture taken
// or loaded is also kept as JPEG in DMVelora->msPicFromDevice, so the next window of the
// run starts with it.
//
// Ownership: made per use by its caller, shown modally and freed by the caller. Owns its
// controls and its running acquisition. User-interface thread only.
class TfrmVeloraAddPictureFromDevice : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraAddPictureFromDevice(QWidget* APopupParent = nullptr);
    ~TfrmVeloraAddPictureFromDevice() override;

    // The picture "Save and Close" hands over: the output with its brightness; null when
    // there is none.
    QImage OutputPicture() const;

    // The device list has been read (it is read on a worker when the window opens).
    bool DeviceListReady() const { return FDeviceListReady; }
    // An acquisition runs that the user has not stopped.
    bool Acquiring() const { return FJob != nullptr; }
    // Acquisitions that were stopped but have not ended yet.
    int StoppingAcquisitions() const { return FStopping; }

    // Loads a JPEG file into the original view as after an acquisition. A file that
    // cannot be read or is no JPEG picture gives a message and changes nothing.
    bool LoadImageFile(const QString& AFileName);

    // Handlers.
    void acnSaveAndCloseExecute();
    void acnCancelExecute();
    void acnAddImageFromFileExecute();
    void acnRemoveImageExecute();
    void acnAddImageFromDeviceExecute();
    void acnStopExecute();
    void btnMoveSelectionToOutputClick();
    void tmrBrightnessTimer();
    void tmrContrastTimer();

    // The bound of one acquisition: area times resolution times depth beyond it gives a
    // message before the device starts.
    TScanLimits FScanLimits;
    // Asks for the file of "Add Image from File"; an empty answer changes nothing. The
    // open-picture dialog unless replaced (tests answer it).
    std::function<QString(QWidget*)> FOnChooseFile;

    // --- Components.
    TRibbon* dxRibbon;
    QAction* acnSaveAndClose;
    QAction* acnCancel;
    QAction* acnAddImageFromFile;
    QAction* acnRemoveImage;
    QAction* acnAddImageFromDevice;
    QAction* acnStop;
    QComboBox* cbDevice;
    QComboBox* cbColorDepth;
    QComboBox* cbResolution;
    QCheckBox* chkShowDeviceSettings;
    QSlider* tbBrightness;
    QLabel* lblContrast;
    QSlider* tbContrast;
    QPushButton* btnMoveSelectionToOutput;
    TPictureView* ieOriginalPicture;
    TPictureView* ieOutputPicture;
    QTimer* tmrBrightness;
    QTimer* tmrContrast;
    QStatusBar* stbMain;
    QLabel* stbPanel0;
    QLabel* stbPanel1;
    QProgressBar* pbAcquire;
    QPushButton* btnStop;

    // The resolutions of "Resolution:", in its order.
    static QList<int> Resolutions();

public slots:
    void reject() override;

private:
    void CreateActions();
    void CreateControls();
    void FillDeviceList();
    void DeviceListRead();
    void UpdateActions();
    // Opens the device chosen in "Device:" (kept while it stays chosen).
    std::shared_ptr<TScanDevice> ChosenDevice();
    void AcquisitionFinished(TScanJob* AJob);
    // A new original picture, taken or loaded: shown, moved to the output, kept in
    // msPicFromDevice as AJpeg.
    void TakeOriginal(const QImage& APicture, const QByteArray& AJpeg);
    void ApplyAdjustment();
    // The sizes of both pictures as JPEG, worked out on a worker.
    void ShowSizes();

    QList<TScanDeviceInfo> FDevices;
    bool FDeviceListReady = false;
    // The devices found, or why none could be looked for.
    QFutureWatcher<QPair<QList<TScanDeviceInfo>, QString>>* FDeviceListWatcher;
    std::shared_ptr<TScanDevice> FDevice;
    QPointer<TScanJob> FJob;
    int FStopping = 0;
    // Counts picture changes, so sizes worked out for an earlier picture are dropped.
    int FPictureVersion = 0;
    QFutureWatcher<QPair<qint64, qint64>>* FSizeWatcher;
};

// Runs the device window over AParent and, when the user saves an output picture,
// encodes it for storing with a record (JPEG, quality 80 and then 10 lower while larger
// than 30000 bytes, never below 10) into AJpeg. False when the user cancelled.
bool TakePictureFromDevice(QWidget* AParent, QByteArray& AJpeg);
