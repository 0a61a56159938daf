/*
 * Builds the modeless download progress dialog and updates it from the search's progress records.
 * The constructor lays out a spinner and a heading, a busy bar, and the remaining-time and count
 * labels, which stay hidden until the first progress. It also lays out the stamp name with its
 * picture, and a link label beside two buttons. Each ShowProgress call refreshes the texts and
 * sets the bar from the packet count. It replaces the picture only when the name or picture serial
 * changed, then steps the spinner. The buttons and the link only call out: Stop and Hide to the
 * hooks the owner sets, and the link to the service's base address.
 */
#include "webimport/FormVeloraDlgDownload.h"

#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "framework/TesWeb.h"
#include "framework/VeloraLinks.h"
#include "platform/ui/NamedWidget.h"
#include "webimport/NimboSearchThread.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int SpinnerFrames = 12;
constexpr int SpinnerSize = 16;
const QSize PictureSize(220, 160);

void MakeBold(QLabel* ALabel, int APointSizeStep = 0)
{
    QFont font = ALabel->font();
    font.setBold(true);
    // A font sized in pixels reports a point size of -1. It keeps its size and only turns bold.
    if (APointSizeStep != 0 && font.pointSize() > 0)
        font.setPointSize(font.pointSize() + APointSizeStep);
    ALabel->setFont(font);
}

} // namespace

QString NimboProgressText(const TNimboSearchProgress& AProgress)
{
    // When RecordsNotRead gives no text, the progress text stands alone. Otherwise the two are
    // joined with a comma, or the note stands alone when there is no progress text.
    const QString notRead = TesResourceString::RecordsNotRead(AProgress.Skipped, AProgress.Changed);
    if (notRead.isEmpty())
        return AProgress.Progress;
    return AProgress.Progress.isEmpty() ? notRead : AProgress.Progress + QStringLiteral(", ") + notRead;
}

QPixmap TfrmVeloraDlgDownload::SpinnerFrame(int AIndex)
{
    // The twelve frames are drawn once, on first use, and shared by every dialog. The
    // function-local static is initialised only once.
    static const QList<QPixmap> frames = [] {
        QList<QPixmap> made;
        for (int frame = 0; frame < SpinnerFrames; ++frame) {
            QPixmap pixmap(SpinnerSize, SpinnerSize);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(SpinnerSize / 2.0, SpinnerSize / 2.0);
            for (int dot = 0; dot < SpinnerFrames; ++dot) {
                // The lit dot moves one place per frame; the ones behind it fade.
                const int age = (frame - dot + SpinnerFrames) % SpinnerFrames;
                painter.setBrush(QColor(40, 90, 160, qMax(40, 255 - age * 22)));
                painter.setPen(Qt::NoPen);
                painter.save();
                // Each dot sits 30 degrees further round, 5.5 pixels from the centre of the
                // 16-pixel frame.
                painter.rotate(dot * 360.0 / SpinnerFrames);
                painter.drawEllipse(QPointF(0, -5.5), 1.6, 1.6);
                painter.restore();
            }
            made.append(pixmap);
        }
        return made;
    }();
    // The double modulo maps any index, negative ones too, into 0 to 11. For example -1 gives ((-1
    // % 12) + 12) % 12 = 11.
    return frames.at(((AIndex % SpinnerFrames) + SpinnerFrames) % SpinnerFrames);
}

TfrmVeloraDlgDownload::TfrmVeloraDlgDownload(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmVeloraDlgDownload"));
    setWindowTitle(QStringLiteral("Downloading Information"));
    // A title bar without a close button, since CustomizeWindowHint is combined only with
    // WindowTitleHint.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);

    imgProgress = NewNamed<QLabel>(QStringLiteral("imgProgress"), this);
    imgProgress->setPixmap(SpinnerFrame(0));
    labHeading = NewNamedLabel(
        QStringLiteral("labHeading"), QStringLiteral("Please wait while stamp data is being downloaded..."), this);
    MakeBold(labHeading);
    ProgressBar = NewNamed<QProgressBar>(QStringLiteral("ProgressBar"), this);
    // A range of 0 to 0 makes the bar a busy indicator until ShowProgress sets the packet count as
    // its maximum.
    ProgressBar->setRange(0, 0);
    ProgressBar->setTextVisible(false);
    // The remaining time keeps to one line; the count beside it gives way.
    labRemainingTime = NewNamedLabel(QStringLiteral("labRemainingTime"), QString(), this);
    MakeBold(labRemainingTime);
    labRemainingTime->hide();
    labProgressCount = NewNamedLabel(QStringLiteral("labProgressCount"), QString(), this, true);
    MakeBold(labProgressCount);
    labProgressCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labProgressCount->hide();
    labStampName = NewNamedLabel(QStringLiteral("labStampName"), QString(), this, true);
    MakeBold(labStampName, 2);
    labStampName->hide();
    Image1 = NewNamed<QLabel>(QStringLiteral("Image1"), this);
    Image1->setFixedSize(PictureSize);
    Image1->setAlignment(Qt::AlignCenter);
    imgNimbo = NewNamedLabel(QStringLiteral("imgNimbo"), QStringLiteral("Nimbo"), this);
    MakeBold(imgNimbo, 4);
    imgNimbo->setCursor(Qt::PointingHandCursor);
    imgNimbo->setToolTip(ServiceBaseUrl());
    // The label acts as a link: eventFilter catches its left-button releases.
    imgNimbo->installEventFilter(this);
    btnHide = NewNamed<QPushButton>(QStringLiteral("btnHide"), QStringLiteral("Hide"), this);
    btnStopSearch = NewNamed<QPushButton>(QStringLiteral("btnStopSearch"), QStringLiteral("Stop Downloading"), this);
    // Neither button is auto-default, so pressing Enter in the dialog presses neither of them.
    btnHide->setAutoDefault(false);
    btnStopSearch->setAutoDefault(false);

    auto* heading = new QHBoxLayout;
    heading->addWidget(imgProgress);
    heading->addWidget(labHeading, 1);
    auto* counts = new QHBoxLayout;
    // The stretch of 3 to 2 gives the remaining time three fifths of the line.
    counts->addWidget(labRemainingTime, 3);
    counts->addWidget(labProgressCount, 2);
    auto* stamp = new QHBoxLayout;
    stamp->addWidget(labStampName, 1);
    stamp->addWidget(Image1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(imgNimbo);
    buttons->addStretch(1);
    buttons->addWidget(btnHide);
    buttons->addWidget(btnStopSearch);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(ProgressBar);
    layout->addLayout(counts);
    layout->addLayout(stamp, 1);
    layout->addLayout(buttons);
    setFixedSize(600, 340);

    connect(btnStopSearch, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraDlgDownload::btnStopSearchClick));
    connect(btnHide, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraDlgDownload::btnHideClick));
}

TfrmVeloraDlgDownload::~TfrmVeloraDlgDownload() = default;

void TfrmVeloraDlgDownload::reject() { }

bool TfrmVeloraDlgDownload::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == imgNimbo && AEvent->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
        // The click runs through RunGuarded like the buttons' slots. Returning true consumes the
        // release so the label does nothing else with it.
        RunGuarded([this] { imgNimboClick(); }, QStringLiteral("TfrmVeloraDlgDownload::imgNimboClick"));
        return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

void TfrmVeloraDlgDownload::ShowProgress(const TNimboSearchProgress& AProgress)
{
    // The three labels start hidden, and the first progress shows them together. labRemainingTime
    // stands for the whole group.
    if (labRemainingTime->isHidden()) {
        labStampName->show();
        labRemainingTime->show();
        labProgressCount->show();
    }
    labRemainingTime->setText(AProgress.RemainingTimeCaption);
    labProgressCount->setText(NimboProgressText(AProgress));
    // The picture is scaled only when the stamp name or picture serial changes, so repeated polls
    // for the same stamp do no scaling.
    if (labStampName->text() != AProgress.StampName || FPictureSerial != AProgress.PictureSerial) {
        labStampName->setText(AProgress.StampName);
        FPictureSerial = AProgress.PictureSerial;
        Image1->setPixmap(AProgress.Picture.isNull() ? QPixmap()
                                                     : QPixmap::fromImage(AProgress.Picture.scaled(
                                                         PictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    // A PacketCount above 0 takes the bar out of its busy state. The maximum is set only when it
    // changes.
    if (ProgressBar->maximum() != AProgress.PacketCount)
        ProgressBar->setMaximum(AProgress.PacketCount);
    // QProgressBar ignores values outside its range, so a packet number past the count is clamped
    // to the maximum.
    ProgressBar->setValue(qMin(AProgress.PacketNoProgress, AProgress.PacketCount));
    AdvanceSpinner();
}

void TfrmVeloraDlgDownload::ShowStopping()
{
    labHeading->setText(QStringLiteral("Stopping the download..."));
}

void TfrmVeloraDlgDownload::AdvanceSpinner()
{
    // The index wraps from 11 back to 0.
    FiImageIndex = (FiImageIndex + 1) % SpinnerFrames;
    imgProgress->setPixmap(SpinnerFrame(FiImageIndex));
}

void TfrmVeloraDlgDownload::btnStopSearchClick()
{
    if (FOnStop)
        FOnStop();
}

void TfrmVeloraDlgDownload::btnHideClick()
{
    // The dialog is hidden before the hook runs, so the hook already sees it hidden.
    hide();
    if (FOnHide)
        FOnHide();
}

void TfrmVeloraDlgDownload::imgNimboClick()
{
    OpenLinkOrTell(QUrl(ServiceBaseUrl()), this);
}
