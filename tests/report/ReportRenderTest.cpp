#include "FileSizeLimit.h"
#include "ReportTestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPrinting.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportTextLayout.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <gtest/gtest.h>

namespace {

const char* const TextPage = R"(<velora-report version="1">
  <page paper="A4" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
  <band kind="summary" height="200">
    <text x="0" y="0" width="80" height="8" font-size="12">Alpha</text>
    <text x="100" y="12" width="90" height="8" align="right">Bravo</text>
    <text x="40" y="30" width="100" height="9" align="center" bold="true" font-size="14">Charlie</text>
    <text x="0" y="50" width="40" height="40" italic="true">Delta Echo Foxtrot Golf Hotel India Juliett Lima</text>
    <text x="120" y="120" width="60" height="12" font="Liberation Serif" font-size="18">Kilo</text>
    <text x="0" y="150" width="190" height="8" align="right">Page [Page] of [TotalPages]</text>
  </band>
</velora-report>)";

struct TInk
{
    bool Found = false;
    QRectF Box; // millimetres
};

// The bounding box of dark pixels inside AArea (millimetres) of a page image.
TInk InkIn(const QImage& AImage, const QRectF& AArea, qreal ADpi)
{
    const qreal pxPerMm = ADpi / 25.4;
    const QRect area = QRect(QPoint(qFloor(AArea.left() * pxPerMm), qFloor(AArea.top() * pxPerMm)),
        QPoint(qCeil(AArea.right() * pxPerMm), qCeil(AArea.bottom() * pxPerMm)))
                           .intersected(AImage.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(AImage.pixel(x, y)) < 128) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    if (right < 0)
        return {};
    return { true,
        QRectF(QPointF(left / pxPerMm, top / pxPerMm), QPointF((right + 1) / pxPerMm, (bottom + 1) / pxPerMm)) };
}

// The page drawn into a PDF and onto an image puts every word in the same place: poppler
// reads the words back from the PDF, and the image's ink is looked for at those places.
// Both must also agree with the layout's own line positions.
TEST(ReportRender, ImageAndPdfShowTheSameTextAtTheSamePlaces)
{
    const TReportTemplate reportTemplate = ParseReportTemplate(TextPage, QStringLiteral("text"));
    const TReportTableSource source({ QStringLiteral("NAME") });
    const TPreparedReport report = TReportEngine::Prepare(reportTemplate, source);
    ASSERT_EQ(report.PageCount(), 1);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pdfName = folder.filePath(QStringLiteral("page.pdf"));
    ASSERT_EQ(ExportReportToPdf(report, pdfName), QString());
    const TPdfText pdf = ReadPdfText(pdfName);
    ASSERT_EQ(pdf.Error, QString());
    ASSERT_EQ(pdf.Pages.size(), 1u);
    EXPECT_NEAR(pdf.Pages[0].width(), 210, 0.5);
    EXPECT_NEAR(pdf.Pages[0].height(), 297, 0.5);

    // Every line of the layout is in the PDF, its first word where the layout put it.
    std::vector<QString> layoutWords;
    for (const TReportItem& item : report.Pages[0].Items)
        for (const TReportTextLine& line : item.Lines) {
            const QStringList words = line.Text.split(QLatin1Char(' '));
            layoutWords.insert(layoutWords.end(), words.begin(), words.end());
            const QPointF origin = item.Rect.topLeft() + QPointF(line.X, line.Baseline);
            const auto word = std::find_if(
                pdf.Words.begin(), pdf.Words.end(), [&](const TPdfWord& AWord) { return AWord.Text == words.front(); });
            SCOPED_TRACE(line.Text.toStdString());
            ASSERT_NE(word, pdf.Words.end());
            EXPECT_NEAR(word->Box.left(), origin.x(), 0.3);
            EXPECT_GT(origin.y(), word->Box.top());
            EXPECT_LT(origin.y(), word->Box.bottom());
        }
    std::vector<QString> pdfWords;
    for (const TPdfWord& word : pdf.Words)
        pdfWords.push_back(word.Text);
    EXPECT_EQ(pdfWords, layoutWords);
    EXPECT_NE(std::find(pdfWords.begin(), pdfWords.end(), QStringLiteral("Juliett")), pdfWords.end());
    // The narrow box wrapped its text onto several lines.
    EXPECT_GT(std::count_if(report.Pages[0].Items.begin(), report.Pages[0].Items.end(),
                  [](const TReportItem& AItem) { return AItem.Lines.size() > 1; }),
        0);

    const qreal dpi = 300;
    const QImage image = RenderReportPage(report, 0, dpi);
    ASSERT_EQ(image.size(), QSize(2480, 3508));
    const QStringList isolated { "Alpha", "Bravo", "Charlie", "Kilo" };
    for (const TPdfWord& word : pdf.Words) {
        SCOPED_TRACE(word.Text.toStdString());
        // Wrapped lines lie close above each other: look only within the word's own line.
        const bool alone = isolated.contains(word.Text);
        // Words of one line stand a blank (about 0.8 mm) apart: look no further than 0.3 mm.
        const QRectF area = alone ? word.Box.adjusted(-1, -2, 1, 2) : word.Box.adjusted(-0.3, 0, 0.3, 0);
        const TInk ink = InkIn(image, area, dpi);
        ASSERT_TRUE(ink.Found);
        EXPECT_NEAR(ink.Box.left(), word.Box.left(), 0.4);
        EXPECT_NEAR(ink.Box.right(), word.Box.right(), 0.4);
        EXPECT_GT(ink.Box.height(), word.Box.height() * 0.4);
        if (alone) {
            EXPECT_GE(ink.Box.top(), word.Box.top() - 0.2);
            EXPECT_LE(ink.Box.bottom(), word.Box.bottom() + 0.2);
        }
    }
}

QByteArray SolidJpeg(const QColor& AColor, const QSize& ASize)
{
    QImage picture(ASize, QImage::Format_RGB32);
    picture.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return bytes;
}

// Pictures come from the record or from the template; a record whose picture is broken
// still prints its frame and its text.
TEST(ReportRender, PicturesFromRecordsAndTemplateAreDrawnAndBrokenOnesSkipped)
{
    const QString xml = QStringLiteral(R"(<velora-report version="1">
      <page width="100" height="100" margin-left="0" margin-top="0" margin-right="0" margin-bottom="0"/>
      <band kind="master-data" height="50">
        <picture x="5" y="5" width="40" height="40" field="IMAGE" fit="stretch" frame="all" frame-width="0.5"><![CDATA[%1]]></picture>
        <text x="50" y="0" width="40" height="8">[frDBDataset."NAME"]</text>
      </band>
    </velora-report>)")
                            .arg(QString::fromLatin1(SolidJpeg(Qt::blue, QSize(30, 30)).toBase64()));
    const TReportTemplate reportTemplate = ParseReportTemplate(xml.toUtf8(), QStringLiteral("pictures"));
    TReportTableSource source({ QStringLiteral("NAME"), QStringLiteral("IMAGE") });
    source.AddRecord({ QStringLiteral("Red"), SolidJpeg(Qt::red, QSize(800, 800)) });
    source.AddRecord({ QStringLiteral("Template"), QVariant() });
    source.AddRecord({ QStringLiteral("Broken"), QByteArray("not a picture") });
    source.AddRecord({ QStringLiteral("Green"), SolidJpeg(Qt::green, QSize(20, 10)) });
    const TPreparedReport report = TReportEngine::Prepare(reportTemplate, source);
    ASSERT_EQ(report.PageCount(), 2);

    const qreal dpi = 254;
    auto colourAt = [&](const QImage& AImage, qreal AXmm, qreal AYmm) {
        return AImage.pixelColor(qRound(AXmm * dpi / 25.4), qRound(AYmm * dpi / 25.4));
    };
    auto near = [](const QColor& AColour, const QColor& AExpected) {
        return qAbs(AColour.red() - AExpected.red()) < 40 && qAbs(AColour.green() - AExpected.green()) < 40
            && qAbs(AColour.blue() - AExpected.blue()) < 40;
    };
    const QImage first = RenderReportPage(report, 0, dpi);
    EXPECT_TRUE(near(colourAt(first, 25, 25), Qt::red));
    EXPECT_TRUE(near(colourAt(first, 25, 75), Qt::blue));
    const QImage second = RenderReportPage(report, 1, dpi);
    EXPECT_TRUE(near(colourAt(second, 25, 25), Qt::white));
    EXPECT_TRUE(near(colourAt(second, 5, 25), Qt::black)) << "the frame of the broken picture";
    EXPECT_TRUE(near(colourAt(second, 25, 75), Qt::green));
    EXPECT_TRUE(InkIn(second, QRectF(50, 0, 40, 8), dpi).Found) << "the text beside the broken picture";

    // The pictures stay encoded in the display list: the bytes of the source, not a copy.
    EXPECT_EQ(report.Pages[0].Items[0].Picture.constData(), source.Value(0, 1).toByteArray().constData());

    // poppler finds three pictures in the PDF (the broken one is left out).
    QTemporaryDir folder;
    const QString pdfName = folder.filePath(QStringLiteral("pictures.pdf"));
    ASSERT_EQ(ExportReportToPdf(report, pdfName), QString());
    QProcess images;
    images.start(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdfName });
    ASSERT_TRUE(images.waitForFinished(120000));
    const QStringList lines
        = QString::fromLocal8Bit(images.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size() - 2, 3) << lines.join(QLatin1Char('\n')).toStdString(); // two lines of heading
}

// Printing without the dialog goes to the printer it is given; a page range prints only
// those pages. A PDF printer stands in for paper, read back by poppler.
TEST(ReportRender, PrintingPutsTheReportPagesOnThePrinter)
{
    const char* const xml = R"(<velora-report version="1">
      <page paper="A5" orientation="landscape" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
      <band kind="master-data" height="60"><text x="0" y="0" width="100" height="8">Record [frDBDataset."NAME"]</text></band>
    </velora-report>)";
    const TReportTemplate reportTemplate = ParseReportTemplate(xml, QStringLiteral("print"));
    TReportTableSource source({ QStringLiteral("NAME") });
    for (int i = 1; i <= 6; ++i)
        source.AddRecord({ QString::number(i) });
    const TPreparedReport report = TReportEngine::Prepare(reportTemplate, source);
    ASSERT_EQ(report.PageCount(), 3);

    QTemporaryDir folder;
    struct TCase
    {
        int From, To;
        QStringList Words;
    };
    const std::vector<TCase> cases { { 0, 0, { "1", "2", "3", "4", "5", "6" } }, { 2, 3, { "3", "4", "5", "6" } } };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.From);
        const QString fileName = folder.filePath(QStringLiteral("printed%1.pdf").arg(test.From));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileName);
        if (test.From > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(test.From, test.To);
        }
        ASSERT_EQ(PrintReport(report, printer), QString());
        const TPdfText pdf = ReadPdfText(fileName);
        ASSERT_EQ(pdf.Error, QString());
        ASSERT_EQ(int(pdf.Pages.size()), test.Words.size() / 2);
        EXPECT_NEAR(pdf.Pages[0].width(), 210, 0.5);
        EXPECT_NEAR(pdf.Pages[0].height(), 148, 0.5);
        QStringList numbers;
        for (const TPdfWord& word : pdf.Words)
            if (word.Text != QLatin1String("Record"))
                numbers << word.Text;
        EXPECT_EQ(numbers, test.Words);
        // "Record 1" at the top margin of the sheet, not shifted by printer margins.
        const TPdfWord& record = pdf.Words.front();
        EXPECT_NEAR(record.Box.left(), 10 + TReportTextLayout::PaddingX, 0.3);
    }
}

// A PDF that cannot be written is reported; a stopped export leaves an older file of
// that name as it was.
TEST(ReportRender, PdfFailuresAndStopsLeaveWhatWasThere)
{
    TReportTableSource source({ QStringLiteral("NAME") });
    const TPreparedReport report = TReportEngine::Prepare(ParseReportTemplate(TextPage, QStringLiteral("t")), source);
    const QString message = ExportReportToPdf(report, QStringLiteral("/nonexistent/folder/out.pdf"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot create the file '/nonexistent/folder/out.pdf'")))
        << message.toStdString();

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("old.pdf"));
    QFile old(fileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the user's older file");
    old.close();
    const std::atomic<bool> stop { true };
    EXPECT_EQ(ExportReportToPdf(report, fileName, TReportPdfInfo(), &stop), QString());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the user's older file"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({ "old.pdf" }));
}

// A disk that fills up while the PDF is written: the older file stays and the message
// gives the system's reason, with or without the author that is added at the end.
TEST(ReportRender, AFullDiskGivesTheSystemsReasonForThePdf)
{
    if (!InFileSizeLimitedChild()) {
        QString output;
        EXPECT_TRUE(RunCurrentTestInChild(&output)) << output.toStdString();
        return;
    }
    // Pages enough that the writer gives up in the middle of the file, not at its end.
    const char* const xml = R"(<velora-report version="1">
      <page paper="A5" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
      <band kind="master-data" height="20"><text x="0" y="0" width="120" height="8">Record [frDBDataset."NAME"]</text></band>
    </velora-report>)";
    TReportTableSource source({ QStringLiteral("NAME") });
    for (int i = 0; i < 2000; ++i)
        source.AddRecord({ QStringLiteral("Stamp %1 of the collection").arg(i) });
    const TPreparedReport report = TReportEngine::Prepare(ParseReportTemplate(xml, QStringLiteral("t")), source);
    ASSERT_GT(report.PageCount(), 100);
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("old.pdf"));
    for (const QString& author : { QString(), QStringLiteral("A. Collector") }) {
        SCOPED_TRACE(author.toStdString());
        QFile old(fileName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's older file");
        old.close();
        TReportPdfInfo info;
        info.Title = QStringLiteral("List");
        info.Author = author;
        QString message;
        {
            const TFileSizeLimit diskFull(2048);
            message = ExportReportToPdf(report, fileName, info);
        }
        EXPECT_EQ(message, QStringLiteral("Cannot write the PDF file '%1': %2.").arg(fileName, SystemErrorText(EFBIG)));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("the user's older file"));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "old.pdf" }));
    }
}

} // namespace
