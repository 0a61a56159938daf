#include "framework/FormVeloraDlgPicture.h"

#include "framework/TesPicture.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

QRect PictureDialogPlacement(
    const QRect& ADesktop, const QRect& AOwner, const QSize& ADesignSize, const TPictureDialogPosition& AStored)
{
    const QRect stored(AStored.Left, AStored.Top, AStored.Width, AStored.Height);
    // A stored width below 1 is as unusable as a stored height below 1.
    if (AStored.Height >= 1 && AStored.Width >= 1 && ADesktop.contains(stored))
        return stored;
    QRect centred(QPoint(0, 0), ADesignSize);
    centred.moveCenter((AOwner.isValid() ? AOwner : ADesktop).center());
    return centred;
}

namespace {

// The built-in picture for a record without one, or with one that cannot be read.
QImage NoPicture()
{
    QImage image(175, 175, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::lightGray, 3));
    painter.drawRect(image.rect().adjusted(20, 20, -21, -21));
    painter.drawLine(20, 20, 154, 154);
    painter.drawLine(154, 20, 20, 154);
    return image;
}

} // namespace

TfrmVeloraDlgPicture::TfrmVeloraDlgPicture(QWidget* APopupParent)
    // The window belongs to the window it was opened from: the desktop keeps it above that
    // one, and a modal editor that opened it does not block it (a window without parent
    // would sit below the editor, never active, never closed).
    : QWidget(APopupParent ? APopupParent->window() : nullptr, Qt::Tool)
    , FPopupParent(APopupParent)
{
    setObjectName(QStringLiteral("frmVeloraDlgPicture"));
    setWindowTitle(QStringLiteral("Picture"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    FImage = new QLabel(this);
    FImage->setObjectName(QStringLiteral("imgPicture"));
    FImage->setAlignment(Qt::AlignCenter);
    FImage->setMinimumSize(1, 1);
    rows->addWidget(FImage);
    resize(DesignWidth, DesignHeight);
}

void TfrmVeloraDlgPicture::SetPicture(const QByteArray& ABlob)
{
    QImage image;
    try {
        LoadPictureFromBlob(ABlob, image);
    } catch (const std::exception&) {
        image = QImage();
    }
    FPicture = image.isNull() ? NoPicture() : image;
    ShowScaled();
}

void TfrmVeloraDlgPicture::ShowScaled()
{
    if (FPicture.isNull() || FImage->width() < 1 || FImage->height() < 1)
        return;
    // Stretched proportionally to the window, never beyond the picture's own size.
    QSize size = FPicture.size();
    if (size.width() > FImage->width() || size.height() > FImage->height())
        size.scale(FImage->size(), Qt::KeepAspectRatio);
    FImage->setPixmap(QPixmap::fromImage(FPicture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmVeloraDlgPicture::PlaceWindow()
{
    QScreen* screen = FPopupParent ? FPopupParent->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableVirtualGeometry() : QRect();
    const QRect owner = FPopupParent ? FPopupParent->window()->frameGeometry() : QRect();
    TPictureDialogPosition stored;
    if (Settings) {
        stored.Left = Settings->PictureDialogPositionLeft;
        stored.Top = Settings->PictureDialogPositionTop;
        stored.Height = Settings->PictureDialogPositionHeight;
        stored.Width = Settings->PictureDialogPositionWidth;
    }
    const QRect place = PictureDialogPlacement(desktop, owner, QSize(DesignWidth, DesignHeight), stored);
    resize(place.size());
    move(place.topLeft());
}

void TfrmVeloraDlgPicture::StorePosition()
{
    if (FStored || !Settings)
        return;
    FStored = true;
    Settings->PictureDialogPositionLeft = x();
    Settings->PictureDialogPositionTop = y();
    Settings->PictureDialogPositionHeight = height();
    Settings->PictureDialogPositionWidth = width();
}

void TfrmVeloraDlgPicture::changeEvent(QEvent* AEvent)
{
    QWidget::changeEvent(AEvent);
    // The window lives only while it has the focus: another window clicked closes it.
    if (AEvent->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) {
        StorePosition();
        close();
    }
}

void TfrmVeloraDlgPicture::closeEvent(QCloseEvent* AEvent)
{
    StorePosition();
    QWidget::closeEvent(AEvent);
}

void TfrmVeloraDlgPicture::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    ShowScaled();
}

TfrmVeloraDlgPicture* ShowPictureDialog(const QByteArray& APicture, const QString& ACaption, QWidget* APopupParent)
{
    auto* dialog = new TfrmVeloraDlgPicture(APopupParent);
    if (!ACaption.trimmed().isEmpty())
        dialog->setWindowTitle(ACaption.trimmed());
    dialog->PlaceWindow();
    dialog->SetPicture(APicture);
    dialog->show();
    dialog->activateWindow();
    dialog->raise();
    return dialog;
}

TfrmVeloraDlgPicture* ShowPictureDialog(const TField* APictureField, const QString& ACaption, QWidget* APopupParent)
{
    return ShowPictureDialog(
        APictureField && !APictureField->IsNull() ? APictureField->AsBytes() : QByteArray(), ACaption, APopupParent);
}
