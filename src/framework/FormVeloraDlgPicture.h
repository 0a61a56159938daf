#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

class QLabel;
class TField;

// Where the picture window stood when it was last closed: left and top of the frame,
// height and width of its client area. All 0 until the window has been used.
struct TPictureDialogPosition
{
    int Left = 0;
    int Top = 0;
    int Height = 0;
    int Width = 0;
};

// The client rectangle of a new picture window. The stored place when there is one and
// it lies wholly on the desktop; else ADesignSize centred on AOwner (the desktop when
// AOwner is empty), so a window left on a screen that is gone never opens out of sight.
QRect PictureDialogPlacement(
    const QRect& ADesktop, const QRect& AOwner, const QSize& ADesignSize, const TPictureDialogPosition& AStored);

// The picture window: one stored picture enlarged, in a sizeable tool window without
// buttons. It closes as soon as it loses the focus and then remembers its place and size
// in Settings (PictureDialogPosition*), so the next one opens where this one was left.
//
// Ownership: made by ShowPictureDialog as a window of its popup parent's window (without
// parent when none is given), deletes itself when it closes, or goes with that window.
// User-interface thread only.
class TfrmVeloraDlgPicture : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DesignWidth = 296;
    static constexpr int DesignHeight = 288;

    explicit TfrmVeloraDlgPicture(QWidget* APopupParent = nullptr);
    // A picture that cannot be decoded shows the no-picture image.
    void SetPicture(const QByteArray& ABlob);
    QImage Picture() const { return FPicture; }
    // Moves the window as PictureDialogPlacement says for the screen and Settings.
    void PlaceWindow();

protected:
    void changeEvent(QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void ShowScaled();
    void StorePosition();

    QWidget* FPopupParent;
    QLabel* FImage;
    QImage FPicture;
    bool FStored = false;
};

// Shows APicture (the bytes of a picture blob) with ACaption in a new picture window,
// modeless, and returns at once; the window frees itself when it closes.
TfrmVeloraDlgPicture* ShowPictureDialog(
    const QByteArray& APicture, const QString& ACaption, QWidget* APopupParent = nullptr);
TfrmVeloraDlgPicture* ShowPictureDialog(
    const TField* APictureField, const QString& ACaption, QWidget* APopupParent = nullptr);
