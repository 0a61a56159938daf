/*
 * Widget tests for TReportPreview, shown at 800 × 400 so the scroll area has a real viewport. They
 * cover page navigation and its label, zoom modes and scrolling, and the thumbnail list. The tests
 * find the inner scroll area, page label and thumbnail view by their object names, so renaming
 * those children breaks the fixture. Each test loads the same prepared three-page report.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/ReportEngine.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<TPreparedReport> ThreePages()
{
    const TReportTemplate reportTemplate = ParseReportTemplate(R"(<velora-report version="1">
      <page paper="A4" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
      <band kind="master-data" height="100"><text x="0" y="0" width="100" height="8">[frDBDataset."NAME"]</text></band>
    </velora-report>)",
        QStringLiteral("three"));
    TReportTableSource source({ QStringLiteral("NAME") });
    // A 100 mm band fits twice into the 277 mm usable height of A4 with 10 mm margins, so six
    // records fill three pages.
    for (int i = 1; i <= 6; ++i)
        source.AddRecord({ QString::number(i) });
    return std::make_shared<TPreparedReport>(TReportEngine::Prepare(reportTemplate, source));
}

class ReportPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Preview.resize(800, 400);
        Preview.show();
        // Sizes and visibility below are only meaningful once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Preview));
    }

    QWidget* Canvas() const { return Preview.findChild<QScrollArea*>(QStringLiteral("ReportPreviewScroll"))->widget(); }
    QScrollArea* Scroll() const { return Preview.findChild<QScrollArea*>(QStringLiteral("ReportPreviewScroll")); }
    QString LabelText() const { return Preview.findChild<QLabel*>(QStringLiteral("lblReportPage"))->text(); }

    TReportPreview Preview;
};

TEST_F(ReportPreview, NavigatesPagesAndSaysWhereItIs)
{
    EXPECT_EQ(LabelText(), QStringLiteral("Page: 0 of 0"));
    QSignalSpy changed(&Preview, &TReportPreview::PageChanged);
    Preview.SetReport(ThreePages());
    EXPECT_EQ(LabelText(), QStringLiteral("Page: 1 of 3"));
    // Each step is paired with the page it must land on. Next stops at the last page, Prior stops
    // at the first, and SetPageNo(99) clamps to 3.
    const std::vector<std::pair<std::function<void()>, int>> steps {
        { [&] { Preview.Next(); }, 2 },
        { [&] { Preview.Next(); }, 3 },
        { [&] { Preview.Next(); }, 3 },
        { [&] { Preview.First(); }, 1 },
        { [&] { Preview.Prior(); }, 1 },
        { [&] { Preview.Last(); }, 3 },
        { [&] { Preview.SetPageNo(2); }, 2 },
        { [&] { Preview.SetPageNo(99); }, 3 },
    };
    for (const auto& [step, page] : steps) {
        step();
        EXPECT_EQ(Preview.PageNo(), page);
        EXPECT_EQ(LabelText(), QStringLiteral("Page: %1 of 3").arg(page));
    }
    // The last PageChanged emission carried 3 and 3: the final page, and the count of three.
    EXPECT_EQ(changed.last().at(0).toInt(), 3);
    EXPECT_EQ(changed.last().at(1).toInt(), 3);
    Preview.Clear();
    EXPECT_EQ(LabelText(), QStringLiteral("Page: 0 of 0"));
}

TEST_F(ReportPreview, ZoomModesFitThePageAndStepsKeepThePositionFromThreeQuartersUp)
{
    Preview.SetReport(ThreePages());
    Preview.SetZoomMode(TReportZoomMode::PageWidth);
    const QSize viewport = Scroll()->viewport()->size();
    EXPECT_LE(Canvas()->width(), viewport.width());
    // Page width fills the viewport to within 30 pixels without exceeding it.
    EXPECT_GT(Canvas()->width(), viewport.width() - 30);
    EXPECT_GT(Canvas()->height(), viewport.height()) << "an A4 page at page width is taller than the window";

    Preview.SetZoomMode(TReportZoomMode::WholePage);
    EXPECT_LE(Canvas()->height(), Scroll()->viewport()->height());
    EXPECT_LE(Canvas()->width(), Scroll()->viewport()->width());

    Preview.SetZoom(0.5);
    ASSERT_GT(Scroll()->verticalScrollBar()->maximum(), 0);
    Scroll()->verticalScrollBar()->setValue(Scroll()->verticalScrollBar()->maximum() / 2);
    const int before = Scroll()->verticalScrollBar()->value();
    Preview.ScrollBy(-30);
    EXPECT_EQ(Scroll()->verticalScrollBar()->value(), before - 30);
    Preview.ScrollBy(30);
    const qreal middle = Preview.VerticalPosition();
    // The zoom step from 0.5 is 0.25, giving 0.75. At that zoom the relative vertical position is
    // kept within 0.02.
    Preview.ZoomIn();
    EXPECT_DOUBLE_EQ(Preview.Zoom(), 0.75);
    EXPECT_NEAR(Preview.VerticalPosition(), middle, 0.02);
    Preview.ZoomOut();
    EXPECT_DOUBLE_EQ(Preview.Zoom(), 0.5);
    // Stepping back below 0.75 resets the view to the page top. Any explicit zoom switches the
    // mode to Custom.
    EXPECT_EQ(Preview.VerticalPosition(), 0) << "below three quarters the page shows from its top";
    EXPECT_EQ(Preview.ZoomMode(), TReportZoomMode::Custom);
}

TEST_F(ReportPreview, ThumbnailsShowEveryPageAndChooseOne)
{
    Preview.SetReport(ThreePages());
    auto* thumbnails = Preview.findChild<QListView*>(QStringLiteral("ReportThumbnails"));
    ASSERT_NE(thumbnails, nullptr);
    EXPECT_FALSE(Preview.ThumbnailsVisible());
    Preview.SetThumbnailsVisible(true);
    EXPECT_TRUE(thumbnails->isVisible());
    // Fatal mode aborts the test on the first model inconsistency while the tester lives.
    QAbstractItemModelTester tester(thumbnails->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(thumbnails->model()->rowCount(), 3);
    const QPixmap picture = thumbnails->model()->index(1, 0).data(Qt::DecorationRole).value<QPixmap>();
    EXPECT_FALSE(picture.isNull());
    EXPECT_LT(picture.width(), 200);
    const QRect second = thumbnails->visualRect(thumbnails->model()->index(1, 0));
    // Clicking the second thumbnail selects page 2 and makes row 1 current.
    QTest::mouseClick(thumbnails->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(Preview.PageNo(), 2);
    EXPECT_EQ(thumbnails->currentIndex().row(), 1);
}

} // namespace
