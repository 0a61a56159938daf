#include "platform/ui/PictureView.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// The picture view: brightness and contrast worked from the picture as given, and the
// selection drawn, moved and resized with the mouse as a user does.

namespace {

QImage Filled(QImage::Format AFormat, const QColor& AColour, const QSize& ASize = QSize(8, 6))
{
    QImage image(ASize, AFormat);
    image.fill(AColour);
    return image;
}

// A one-bit picture as scanners give it: a set bit is black.
QImage BlackLineArt()
{
    QImage image(QSize(8, 6), QImage::Format_Mono);
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    image.fill(1);
    return image;
}

TEST(PictureViewTest, AdjustsBrightnessAndContrastOfEveryFormat)
{
    struct TCase
    {
        const char* Label;
        QImage Image;
        int Brightness;
        int Contrast;
        QImage::Format Format;
        QColor Expected;
    };
    const TCase cases[] = {
        { "colour brighter", Filled(QImage::Format_RGB888, QColor(10, 100, 250)), 50, 0, QImage::Format_RGB888,
            QColor(60, 150, 255) },
        { "colour darker", Filled(QImage::Format_RGB32, QColor(10, 100, 250)), -50, 0, QImage::Format_RGB32,
            QColor(0, 50, 200) },
        { "grey brighter", Filled(QImage::Format_Grayscale8, QColor(100, 100, 100)), 20, 0, QImage::Format_Grayscale8,
            QColor(120, 120, 120) },
        { "one bit black brighter", BlackLineArt(), 100, 0, QImage::Format_Grayscale8, QColor(100, 100, 100) },
        { "sixteen-bit colour", Filled(QImage::Format_RGBX64, QColor(0, 128, 255)), 10, 0, QImage::Format_RGB888,
            QColor(10, 138, 255) },
        { "contrast spreads from the middle", Filled(QImage::Format_RGB888, QColor(78, 128, 178)), 0, 50,
            QImage::Format_RGB888, QColor(28, 128, 228) },
        { "contrast draws to the middle", Filled(QImage::Format_RGB888, QColor(28, 128, 228)), 0, -50,
            QImage::Format_RGB888, QColor(78, 128, 178) },
        { "none leaves it", Filled(QImage::Format_RGB888, QColor(1, 2, 3)), 0, 0, QImage::Format_RGB888,
            QColor(1, 2, 3) },
    };
    for (const TCase& c : cases) {
        const QImage adjusted = AdjustBrightnessContrast(c.Image, c.Brightness, c.Contrast);
        EXPECT_EQ(adjusted.format(), c.Format) << c.Label;
        EXPECT_EQ(adjusted.size(), c.Image.size()) << c.Label;
        EXPECT_EQ(adjusted.pixelColor(3, 2), c.Expected) << c.Label;
        EXPECT_EQ(adjusted.pixelColor(7, 5), c.Expected) << c.Label;
    }
    // The picture given is never changed.
    const QImage original = Filled(QImage::Format_RGB888, QColor(10, 10, 10));
    AdjustBrightnessContrast(original, 90, 90);
    EXPECT_EQ(original.pixelColor(0, 0), QColor(10, 10, 10));
}

TEST(PictureViewTest, AdjustmentsAreNeverStacked)
{
    TPictureView view;
    view.SetImage(Filled(QImage::Format_RGB888, QColor(100, 100, 100)));
    // Back and forth, the shown picture always comes from the one given.
    for (int brightness : { 50, 50, 80, -30, 50 })
        view.SetAdjustment(brightness, 0);
    EXPECT_EQ(view.Image().pixelColor(0, 0), QColor(150, 150, 150));
    // Clipped at white and back again: nothing of the picture was lost on the way.
    view.SetAdjustment(100, 0);
    view.SetAdjustment(200 - 100 - 100, 0);
    EXPECT_EQ(view.Image().pixelColor(0, 0), QColor(100, 100, 100));
    EXPECT_EQ(view.OriginalImage().pixelColor(0, 0), QColor(100, 100, 100));
    // A new picture takes the adjustment already set.
    view.SetAdjustment(10, 0);
    view.SetImage(Filled(QImage::Format_Grayscale8, QColor(5, 5, 5)));
    EXPECT_EQ(view.Image().pixelColor(0, 0), QColor(15, 15, 15));
}

class PictureViewMouseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FView.resize(300, 220);
        FView.SetSelectionEnabled(true);
        // 400 by 300 pixels at zoom 1 in a smaller view, scrolled to its top left corner:
        // a picture pixel is a viewport pixel.
        FView.SetImage(Filled(QImage::Format_RGB32, Qt::gray, QSize(400, 300)));
        FView.SetZoom(1);
        FView.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FView));
    }

    QPoint At(int AX, int AY) const { return FView.ViewportPos(QPointF(AX, AY)).toPoint(); }

    void Drag(const QPoint& AFrom, const QPoint& ATo)
    {
        QWidget* viewport = FView.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, AFrom);
        QTest::mouseMove(viewport, (AFrom + ATo) / 2);
        QTest::mouseMove(viewport, ATo);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, ATo);
    }

    TPictureView FView;
};

TEST_F(PictureViewMouseTest, SelectionIsDrawnMovedAndResized)
{
    QSignalSpy changed(&FView, &TPictureView::SelectionChanged);
    Drag(At(50, 40), At(150, 100));
    EXPECT_EQ(FView.Selection(), QRect(50, 40, 100, 60));
    EXPECT_GT(changed.count(), 0);

    // Dragged from inside it moves whole; it stops at the picture's edge.
    Drag(At(100, 70), At(130, 90));
    EXPECT_EQ(FView.Selection(), QRect(80, 60, 100, 60));
    Drag(At(100, 70), At(500, 70));
    EXPECT_EQ(FView.Selection(), QRect(300, 60, 100, 60));

    // An edge and a corner follow the mouse; dragged past the opposite side it turns over.
    Drag(At(300, 90), At(250, 90));
    EXPECT_EQ(FView.Selection(), QRect(250, 60, 150, 60));
    Drag(At(250, 120), At(260, 200));
    EXPECT_EQ(FView.Selection(), QRect(260, 60, 140, 140));
    Drag(At(400, 130), At(200, 130));
    EXPECT_EQ(FView.Selection(), QRect(200, 60, 60, 140));

    // A click outside removes it; a new one drawn beyond the picture is cut to it.
    Drag(At(20, 250), At(20, 250));
    EXPECT_TRUE(FView.Selection().isEmpty());
    Drag(At(350, 250), At(460, 340));
    EXPECT_EQ(FView.Selection(), QRect(350, 250, 50, 50));
}

TEST_F(PictureViewMouseTest, SelectionFollowsTheZoom)
{
    // At zoom 2 a drag of 100 screen pixels selects 50 picture pixels.
    FView.SetZoom(2);
    FView.horizontalScrollBar()->setValue(0);
    FView.verticalScrollBar()->setValue(0);
    Drag(At(10, 10), At(60, 40));
    EXPECT_EQ(FView.Selection(), QRect(10, 10, 50, 30));
    EXPECT_EQ(At(60, 40) - At(10, 10), QPoint(100, 60));

    // Fitted, the picture fills the view whatever its size and the selection stays put.
    FView.SetFitted(true);
    EXPECT_TRUE(FView.IsFitted());
    EXPECT_NEAR(FView.Zoom(), std::min(FView.viewport()->width() / 400.0, FView.viewport()->height() / 300.0), 1e-9);
    EXPECT_EQ(FView.Selection(), QRect(10, 10, 50, 30));
    // A new picture starts without selection.
    FView.SetImage(Filled(QImage::Format_RGB32, Qt::gray, QSize(40, 30)));
    EXPECT_TRUE(FView.Selection().isEmpty());
}

} // namespace
