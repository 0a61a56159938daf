#include "framework/FormVeloraDlgLoading.h"

#include "framework/FormVeloraDlgLoadingMsgOnly.h"
#include "framework/FormVeloraDlgMsgWithStopButton.h"
#include "framework/FormVeloraDlgProgress.h"

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>
#include <memory>

namespace {

// A loading box on a clock that the test moves by hand.
struct TLoadingFixture
{
    std::shared_ptr<qint64> Now = std::make_shared<qint64>(0);
    TfrmVeloraDlgLoading Box { nullptr, [Now = Now] { return *Now; } };

    // Moves the clock by ANanoseconds before each of ACalls calls; returns the frames shown.
    QList<int> Run(qint64 ANanoseconds, int ACalls)
    {
        QList<int> Frames;
        for (int I = 0; I < ACalls; ++I) {
            *Now += ANanoseconds;
            Box.RefreshView();
            Frames.append(Box.ShownFrame());
        }
        return Frames;
    }
};

int Changes(const QList<int>& AFrames, int AStart)
{
    int Count = 0;
    for (const int Frame : AFrames) {
        Count += Frame != AStart;
        AStart = Frame;
    }
    return Count;
}

struct TFrameCase
{
    const char* Name;
    qint64 Step; // nanoseconds between calls
    int Calls;
    int ExpectedChanges;
};

TEST(FormVeloraDlgLoading, FrameMovesOnlyAfterMoreThan25Milliseconds)
{
    constexpr qint64 Ms = 1000000;
    const TFrameCase Cases[] = {
        { "every ms, 25 calls", Ms, 25, 0 },
        { "every ms, 26 calls", Ms, 26, 1 }, // 26 ms > 25 ms
        { "every ms, 52 calls", Ms, 52, 2 },
        { "every second", 1000 * Ms, 5, 5 },
        { "twice a millisecond", Ms / 2, 52, 1 }, // fractions add up: the wheel never freezes
        { "no time passes", 0, 100, 0 },
    };
    for (const TFrameCase& Case : Cases) {
        TLoadingFixture F;
        EXPECT_EQ(F.Box.ShownFrame(), 1) << Case.Name;
        EXPECT_EQ(Changes(F.Run(Case.Step, Case.Calls), 1), Case.ExpectedChanges) << Case.Name;
    }
}

TEST(FormVeloraDlgLoading, TwelveFramesInTurnThenTheFirstAgain)
{
    TLoadingFixture F;
    const QList<int> Frames = F.Run(30 * 1000000, 13);
    EXPECT_EQ(Frames, QList<int>({ 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2 }));
    // The shown picture is the frame picture itself.
    EXPECT_EQ(F.Box.imgProgress->pixmap().cacheKey(), F.Box.cxImage[1]->pixmap().cacheKey());
    EXPECT_FALSE(F.Box.cxImage[0]->isVisibleTo(&F.Box));
    // Every frame differs from the next, so the wheel visibly turns.
    for (int I = 0; I < TfrmVeloraDlgLoading::FrameCount; ++I)
        EXPECT_NE(
            TfrmVeloraDlgLoading::DrawFrame(I).toImage(), TfrmVeloraDlgLoading::DrawFrame((I + 1) % 12).toImage());
}

TEST(FormVeloraDlgLoading, BusyBoxesHaveTheirControlsAndTexts)
{
    TfrmVeloraDlgLoading Loading;
    TfrmVeloraDlgLoadingMsgOnly MsgOnly;
    TfrmVeloraDlgProgress Progress;
    TfrmVeloraDlgMsgWithStopButton WithStop;

    struct TCase
    {
        QWidget* Box;
        const char* Control;
        const char* Text;
        int Height;
    };
    const TCase Cases[] = {
        { &Loading, "lblLoading", "Loading .... ", 97 },
        { &MsgOnly, "labStatus", "Loading ...", 97 },
        { &Progress, "labStatus", "Loading ...", 98 },
        { &WithStop, "labStatus", "Loading report .... ", 98 },
    };
    for (const TCase& Case : Cases) {
        const QString BoxName = Case.Box->objectName();
        auto* Label = Case.Box->findChild<QLabel*>(QString::fromLatin1(Case.Control));
        ASSERT_NE(Label, nullptr) << BoxName.toStdString();
        EXPECT_EQ(Label->text(), QString::fromUtf8(Case.Text)) << BoxName.toStdString();
        EXPECT_EQ(Case.Box->size(), QSize(290, Case.Height)) << BoxName.toStdString();
        EXPECT_TRUE(Case.Box->windowFlags().testFlag(Qt::FramelessWindowHint)) << BoxName.toStdString();
        // Every pixel of the face is painted opaque: a see-through window needs a
        // compositor, which many desktops lack.
        const QImage Face = Case.Box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int SeeThrough = 0;
        for (int Y = 0; Y < Face.height(); ++Y)
            for (int X = 0; X < Face.width(); ++X)
                SeeThrough += qAlpha(Face.pixel(X, Y)) < 255;
        EXPECT_EQ(SeeThrough, 0) << BoxName.toStdString();
    }
    ASSERT_NE(Loading.findChild<QLabel*>(QStringLiteral("cxImage12")), nullptr);
    ASSERT_NE(Progress.findChild<QProgressBar*>(QStringLiteral("ProgressBar")), nullptr);
    auto* Stop = WithStop.findChild<QPushButton*>(QStringLiteral("btnStop"));
    ASSERT_NE(Stop, nullptr);
    EXPECT_EQ(Stop->text(), QStringLiteral("Stop"));
}

TEST(FormVeloraDlgLoading, ShownModelessCentredOnItsOwner)
{
    QWidget Owner;
    Owner.setGeometry(100, 100, 800, 600);
    Owner.show();
    TfrmVeloraDlgMsgWithStopButton Box(&Owner);
    Box.ShowBusy();
    EXPECT_TRUE(Box.isVisible());
    EXPECT_FALSE(Box.isModal());
    EXPECT_LE((Box.frameGeometry().center() - Owner.frameGeometry().center()).manhattanLength(), 4);
    Box.reject(); // Escape leaves a busy box alone
    EXPECT_TRUE(Box.isVisible());
}

// A box owned by a window inside a disabled one (the Collection window docked in the main
// window whose controls a run disables) keeps taking clicks, whether the owner was disabled
// before the box was made or while it shows; a Stop that went off after its click stays off
// when the owner comes back, and a box disabled on purpose stays disabled.
TEST(FormVeloraDlgLoading, ABoxTakesNoDisabledStateFromItsOwner)
{
    for (const bool DisabledFirst : { true, false }) {
        SCOPED_TRACE(DisabledFirst ? "owner disabled first" : "owner disabled while the box shows");
        QWidget Main;
        auto* Central = new QWidget(&Main);
        auto* Owner = new QWidget(Central);
        Main.show();
        if (DisabledFirst)
            Central->setEnabled(false);
        TfrmVeloraDlgMsgWithStopButton Box(Owner);
        Box.ShowBusy();
        Central->setEnabled(false);
        EXPECT_FALSE(Owner->isEnabled());
        EXPECT_TRUE(Box.isEnabled());
        EXPECT_TRUE(Box.btnStop->isEnabled());

        Box.btnStop->setEnabled(false);
        Central->setEnabled(true);
        EXPECT_TRUE(Box.isEnabled());
        EXPECT_FALSE(Box.btnStop->isEnabled());

        Box.setEnabled(false);
        Central->setEnabled(false);
        Central->setEnabled(true);
        EXPECT_FALSE(Box.isEnabled());
    }
}

} // namespace
