#include "framework/FormVeloraDlgLoading.h"

#include "framework/TesResourceString.h"
#include "framework/TesUserInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <QtMath>

namespace {
// How long a new box may take to be mapped before the work starts anyway.
constexpr int ExposeWaitMilliseconds = 500;
} // namespace

TfrmVeloraBusyBox::TfrmVeloraBusyBox(QWidget* AOwner, int AHeight)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(false);
    setFixedSize(290, AHeight);
    QPalette White = palette();
    White.setColor(QPalette::Window, Qt::white);
    setPalette(White);
    setAutoFillBackground(true);
}

void TfrmVeloraBusyBox::changeEvent(QEvent* AEvent)
{
    QDialog::changeEvent(AEvent);
    // Disabling a widget disables its child windows too; a disabled state that came from
    // the owner is undone, one set on the box itself stays. Qt lets a window be enabled
    // under a disabled parent (a control it would not), and the owner's later enabling
    // finds the box enabled and leaves it so.
    if (AEvent->type() == QEvent::EnabledChange && !isEnabled() && !testAttribute(Qt::WA_ForceDisabled))
        setEnabled(true);
}

void TfrmVeloraBusyBox::ShowBusy()
{
    show();
    raise();
    // Until the window system has mapped the new window, a repaint draws nowhere: the box
    // would stay a black rectangle while the work that follows keeps the thread busy.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < ExposeWaitMilliseconds) {
        ProcessEventsWithoutUserInput(this);
        if (!windowHandle()->isExposed())
            QThread::msleep(2);
    }
    repaint();
    ProcessEventsWithoutUserInput(this);
}

void TfrmVeloraBusyBox::paintEvent(QPaintEvent* AEvent)
{
    QDialog::paintEvent(AEvent);
    QPainter Painter(this);
    Painter.setPen(QColor(160, 160, 160));
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmVeloraBusyBox::showEvent(QShowEvent* AEvent)
{
    CenterOnOwner();
    QDialog::showEvent(AEvent);
}

void TfrmVeloraBusyBox::CenterOnOwner()
{
    QRect Area;
    if (FCenterOver)
        Area = FCenterOver->window()->frameGeometry();
    else if (parentWidget())
        Area = parentWidget()->window()->frameGeometry();
    else if (QScreen* Screen = QGuiApplication::primaryScreen())
        Area = Screen->availableGeometry();
    if (Area.isValid())
        move(Area.center() - rect().center());
}

TfrmVeloraDlgLoading::TfrmVeloraDlgLoading(QWidget* AOwner, TStopWatch::TClock AClock)
    : TfrmVeloraBusyBox(AOwner, 97)
    , StopWatch(false, std::move(AClock))
{
    setObjectName(QStringLiteral("frmVeloraDlgLoading"));
    lblLoading = new QLabel(TesResourceString::LoadingBoxText(), this);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    imgProgress = new QLabel(this);
    imgProgress->setObjectName(QStringLiteral("imgProgress"));
    imgProgress->setFixedSize(32, 32);
    for (int I = 0; I < FrameCount; ++I) {
        cxImage[I] = new QLabel(this);
        cxImage[I]->setObjectName(QStringLiteral("cxImage%1").arg(I + 1));
        cxImage[I]->setPixmap(DrawFrame(I));
        cxImage[I]->hide();
    }
    btnStop = new QPushButton(TesResourceString::StopCaption(), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->hide();
    connect(btnStop, &QPushButton::clicked, this, [this] {
        FStopRequested = true;
        btnStop->setEnabled(false);
        emit StopClicked();
    });
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(24, 16, 24, 16);
    Layout->setSpacing(16);
    Layout->addWidget(imgProgress);
    Layout->addWidget(lblLoading, 1);
    Layout->addWidget(btnStop);

    StopWatch.Start();
    ShowFrame(1);
}

void TfrmVeloraDlgLoading::RefreshView()
{
    StopWatch.Stop();
    FElapsedMilisecodns += StopWatch.ElapsedTicks() / 1e6;
    if (FElapsedMilisecodns > FrameMilliseconds) {
        FElapsedMilisecodns = 0;
        if (FiImageIndex < FrameCount - 1) {
            ShowFrame(FiImageIndex + 2);
            ++FiImageIndex;
        } else {
            ShowFrame(1);
            FiImageIndex = 0;
        }
        if (isVisible())
            repaint();
    }
    StopWatch.Start();
}

void TfrmVeloraDlgLoading::SetStoppable(bool AStoppable)
{
    btnStop->setVisible(AStoppable);
}

int TfrmVeloraDlgLoading::ShownFrame() const
{
    return FShownFrame;
}

void TfrmVeloraDlgLoading::ShowFrame(int AFrameNumber)
{
    FShownFrame = AFrameNumber;
    imgProgress->setPixmap(cxImage[AFrameNumber - 1]->pixmap());
}

QPixmap TfrmVeloraDlgLoading::DrawFrame(int AIndex)
{
    QPixmap Frame(32, 32);
    Frame.fill(Qt::transparent);
    QPainter Painter(&Frame);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.translate(16, 16);
    for (int Spoke = 0; Spoke < FrameCount; ++Spoke) {
        // The lit spoke is darkest; the ones behind it fade like a tail.
        const int Behind = (AIndex - Spoke + FrameCount) % FrameCount;
        const int Shade = Behind < 4 ? 40 + Behind * 45 : 215;
        Painter.save();
        Painter.rotate(Spoke * 360.0 / FrameCount);
        Painter.setPen(QPen(QColor(Shade, Shade, Shade), 3, Qt::SolidLine, Qt::RoundCap));
        Painter.drawLine(QPointF(0, -7), QPointF(0, -13));
        Painter.restore();
    }
    return Frame;
}
