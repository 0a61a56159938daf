/*
 * Tests the picture window in three parts. The first is the pure placement function, which picks
 * the stored rectangle or a centred default. The second is loading bytes, with a fallback image
 * for data that does not decode. The third is the shown dialog, which closes itself on losing
 * activation and writes its geometry to the global Settings object for the next dialog to read.
 */
#include "framework/FormVeloraDlgPicture.h"

#include "framework/TesSettings.h"

#include <QBuffer>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

// The picture window: where it opens, what it shows, and that it closes and remembers its
// place as soon as another window takes the focus.

namespace {

// One placement case: a label, the position read from settings, and the rectangle
// PictureDialogPlacement must return.
struct TPlacementCase
{
    const char* Name;
    // The braces run left, top, height, width, as the cases show: {50, 60, 300, 400} becomes
    // QRect(50, 60, 400, 300).
    TPictureDialogPosition Stored;
    QRect Expected;
};

} // namespace

TEST(PictureDialog, PlacementIsTheStoredPlaceOnlyWhenItLiesOnTheDesktop)
{
    const QRect Desktop(0, 0, 1920, 1080);
    const QRect Owner(100, 100, 800, 600); // centre (499, 399)
    const QSize Design(296, 288);
    // 147 and 143 are half of one less than the width and height, matching how QRect computes its
    // centre, so this rectangle's centre is the owner's (499, 399).
    const QRect Centred(QPoint(499 - 147, 399 - 143), Design);
    // A stored place counts only with positive size and wholly inside the desktop. Touching the
    // edges still fits, since 1520 + 400 = 1920 and 780 + 300 = 1080, while 1600 + 400 passes 1920
    // and falls back to Centred.
    const TPlacementCase Cases[] = {
        { "never used", { 0, 0, 0, 0 }, Centred },
        { "stored", { 50, 60, 300, 400 }, QRect(50, 60, 400, 300) },
        { "touching the right and bottom edges", { 1520, 780, 300, 400 }, QRect(1520, 780, 400, 300) },
        { "wider than the desktop leaves", { 1600, 60, 300, 400 }, Centred },
        { "taller than the desktop leaves", { 50, 900, 300, 400 }, Centred },
        { "left of the desktop", { -500, 60, 300, 400 }, Centred },
        { "height below 1", { 50, 60, 0, 400 }, Centred },
        { "width below 1", { 50, 60, 300, 0 }, Centred },
    };
    for (const TPlacementCase& Case : Cases)
        EXPECT_EQ(PictureDialogPlacement(Desktop, Owner, Design, Case.Stored), Case.Expected) << Case.Name;
    // Without an owner the window is centred on the desktop.
    EXPECT_EQ(PictureDialogPlacement(Desktop, QRect(), Design, {}).center(), Desktop.center());
}

TEST(PictureDialog, ShowsThePictureOrTheNoPictureImageForBytesThatAreNoPicture)
{
    QImage Red(40, 30, QImage::Format_RGB32);
    Red.fill(Qt::red);
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    Red.save(&Buffer, "PNG");

    TfrmVeloraDlgPicture Good;
    Good.SetPicture(Png);
    EXPECT_EQ(Good.Picture().size(), QSize(40, 30));
    EXPECT_EQ(Good.Picture().pixelColor(5, 5), QColor(Qt::red));

    // Neither byte array decodes as a picture. SetPicture must not throw and must show a non-null
    // fallback image that differs in size from the 40×30 red one.
    for (const QByteArray& Bad : { QByteArray("\xff\xd8\xff\xe0 not a jpeg at all", 24), QByteArray(64, 'x') }) {
        TfrmVeloraDlgPicture Broken;
        EXPECT_NO_THROW(Broken.SetPicture(Bad));
        EXPECT_FALSE(Broken.Picture().isNull());
        EXPECT_NE(Broken.Picture().size(), QSize(40, 30));
    }
}

TEST(PictureDialog, ClosesAndStoresItsPlaceWhenAnotherWindowIsActivated)
{
    TSettings Local;
    // ShowPictureDialog reads and writes the global Settings pointer, so it is pointed at a local
    // object here and cleared at the end.
    Settings = &Local;
    QWidget Other;
    Other.resize(200, 200);
    Other.show();

    // The title is trimmed of its surrounding blanks.
    QPointer<TfrmVeloraDlgPicture> Dialog = ShowPictureDialog(QByteArray(), QStringLiteral(" Penny Black (1840) "));
    ASSERT_TRUE(Dialog);
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Penny Black (1840)"));
    // The generous 30-second waits allow for activation and resizing, which depend on the window
    // system.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog && Dialog->isActiveWindow(); }, 30000));
    Dialog->move(30, 40);
    Dialog->resize(333, 222);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog && Dialog->width() == 333; }, 30000));

    // Activating another window makes the dialog store its geometry and delete itself, which the
    // QPointer sees as null.
    Other.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Dialog.isNull(); }, 30000)) << "the window should close itself";
    EXPECT_EQ(Local.PictureDialogPositionLeft, 30);
    EXPECT_EQ(Local.PictureDialogPositionTop, 40);
    EXPECT_EQ(Local.PictureDialogPositionWidth, 333);
    EXPECT_EQ(Local.PictureDialogPositionHeight, 222);

    // The next window opens where this one was left.
    QPointer<TfrmVeloraDlgPicture> Next = ShowPictureDialog(QByteArray(), QString());
    ASSERT_TRUE(Next);
    EXPECT_EQ(Next->size(), QSize(333, 222));
    EXPECT_EQ(Next->pos(), QPoint(30, 40));
    // This window never lost activation, so it is deleted by hand before the Settings pointer is
    // cleared.
    delete Next.data();
    Settings = nullptr;
}
