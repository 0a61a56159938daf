/*
 * Checks that templates survive writing and saving. A template with every feature away from its
 * default, an empty one and a few page sizes are written to XML, parsed back and compared field by
 * field. Writing the parsed result again must give the same bytes. Shipped templates are saved to
 * a temporary folder, reloaded and prepared at a fixed moment, and their pages are compared. Saves
 * that fail must throw EReportError naming the native path and leave the existing file untouched.
 */
#include "platform/report/ReportTemplateWriter.h"

#include "ReportTestSupport.h"
#include "platform/report/ReportEngine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Only the rectangle and text are set; every other field keeps its default.
TReportObject TextObject(const QRectF& ARect, const QString& AText)
{
    TReportObject object;
    object.Rect = ARect;
    object.Text = AText;
    return object;
}

// Every element and attribute of the format away from its default, and texts that XML
// treats specially.
TReportTemplate EverythingTemplate()
{
    TReportTemplate result;
    result.DataSetName = QStringLiteral("Stamps");
    // Fractional sizes and margins, so any rounding or loss in how numbers are written shows up in
    // the comparison.
    result.Page = { 279.4, 215.9, 7.5, 12.25, 8, 9.125, 3, 4.5 }; // Letter, landscape

    TReportBand title;
    title.Kind = TReportBandKind::ReportTitle;
    title.Height = 20.5;
    // Leading and trailing blanks, angle brackets, ampersand, quotes, a newline and a tab: each
    // must come back exactly, not escaped twice or collapsed.
    TReportObject text = TextObject(QRectF(1.25, 0.1, 80.3, 9.7), QStringLiteral(" <Stamps> & \"covers\"\n\tline 2 "));
    text.Name = QStringLiteral("Title");
    text.Font = { QStringLiteral("DejaVu Serif"), 13.5, true, true, true };
    text.Alignment = Qt::AlignRight | Qt::AlignBottom;
    text.WordWrap = false;
    text.AutoGrow = true;
    text.HideIfEmpty = true;
    text.NumberFormat = QStringLiteral("#,##0.00");
    text.DateFormat = QStringLiteral("dd.MM.yyyy");
    // A half-transparent colour, so the written colour must keep its alpha.
    text.TextColor = QColor(10, 20, 30, 128);
    text.Frame = rfLeft | rfBottom;
    text.FrameWidth = 0.5;
    text.FrameColor = QColor(200, 0, 0);
    text.Fill = QColor(250, 240, 230);
    title.Objects.push_back(text);
    // Non-ASCII letters, a bracketed expression and a CRLF line end, all kept as they are.
    TReportObject centred = TextObject(QRectF(0, 10, 50, 5), QStringLiteral("Ünïcode ✉ [Page]\r\nWindows line"));
    centred.Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    centred.Frame = rfAll;
    title.Objects.push_back(centred);
    // An empty text must read back as empty.
    title.Objects.push_back(TextObject(QRectF(0, 15, 50, 5), QString()));
    result.Bands.push_back(title);

    // The title is already in place, so these bands land at indexes 1 to 8 with heights 7 to 14,
    // each one different.
    for (const TReportBandKind kind : { TReportBandKind::PageHeader, TReportBandKind::GroupHeader,
             TReportBandKind::GroupHeader, TReportBandKind::MasterData, TReportBandKind::GroupFooter,
             TReportBandKind::GroupFooter, TReportBandKind::PageFooter, TReportBandKind::Summary }) {
        TReportBand band;
        band.Kind = kind;
        band.Height = 6 + double(result.Bands.size());
        if (kind == TReportBandKind::GroupHeader) {
            band.Condition = QStringLiteral("[Stamps.\"COU_NAME\"]");
            // True only for the first group header, pushed when two bands exist, so both values of
            // the flag are written.
            band.StartNewPage = result.Bands.size() == 2;
        }
        band.CanBreak = kind == TReportBandKind::MasterData;
        result.Bands.push_back(band);
    }

    // Index 4 is the master data band in the order above. The reference is taken after the last
    // push_back, so no reallocation can invalidate it.
    TReportBand& master = result.Bands[4];
    TReportObject picture;
    picture.Kind = TReportObjectKind::Picture;
    picture.Name = QStringLiteral("Photo");
    picture.Rect = QRectF(2, 1, 30.5, 20);
    picture.PictureField = QStringLiteral("IMAGE");
    // 300 bytes run through every byte value, so the picture encoding must carry arbitrary binary
    // data.
    for (int i = 0; i < 300; ++i)
        picture.PictureData.append(char(i));
    picture.Fit = TReportPictureFit::Stretch;
    picture.Frame = rfTop | rfRight;
    master.Objects.push_back(picture);
    // The copy has a field but no embedded data, and uses the other fit and no frame.
    TReportObject centredPicture = picture;
    centredPicture.PictureData.clear();
    centredPicture.Fit = TReportPictureFit::Center;
    centredPicture.Frame = rfNone;
    master.Objects.push_back(centredPicture);
    TReportObject line;
    line.Kind = TReportObjectKind::Line;
    // Built from its end points, this rectangle has width -30.5 and height -5.5; reading it back
    // must keep the direction.
    line.Rect = QRectF(QPointF(40.5, 6), QPointF(10, 0.5)); // drawn from right to left
    line.FrameWidth = 0.75;
    line.FrameColor = QColor(Qt::blue);
    master.Objects.push_back(line);
    TReportObject box;
    box.Kind = TReportObjectKind::Rectangle;
    box.Rect = QRectF(0, 0, 60, 7);
    box.Frame = rfNone; // a rectangle is framed unless told otherwise
    box.Fill = QColor(0, 128, 0, 64);
    master.Objects.push_back(box);
    // The counterpart of the box: framed on all sides with no fill.
    TReportObject framed = box;
    framed.Frame = rfAll;
    framed.Fill = QColor();
    master.Objects.push_back(framed);
    return result;
}

TEST(ReportTemplateWriter, WrittenTemplatesReadBackUnchanged)
{
    struct TCase
    {
        const char* Name;
        TReportTemplate Template;
    };
    // A default template with only the page size changed.
    auto withPage = [](qreal AWidth, qreal AHeight) {
        TReportTemplate result;
        result.Page.Width = AWidth;
        result.Page.Height = AHeight;
        return result;
    };
    const std::vector<TCase> cases {
        { "every element", EverythingTemplate() },
        { "new template", TReportTemplate() },
        { "A3 landscape", withPage(420, 297) },
        { "paper of no name", withPage(100.5, 150) },
        { "wide paper of no name", withPage(250, 120) },
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // A parse error prints the written XML next to its message so the faulty output can be
        // seen.
        const QByteArray xml = WriteReportTemplate(test.Template);
        try {
            ExpectSameTemplate(test.Template, ParseReportTemplate(xml, QStringLiteral("written")));
        } catch (const EReportError& error) {
            ADD_FAILURE() << error.Message().toStdString() << "\n" << xml.toStdString();
        }
        // What was read once is written the same way again.
        EXPECT_EQ(WriteReportTemplate(ParseReportTemplate(xml)), xml);
    }
}

// Our shipped templates, saved by the designer and opened again, print the same pages.
TEST(ReportTemplateWriter, ShippedTemplatesPrintTheSameAfterSavingAndReloading)
{
    const QDir folder(QStringLiteral(VELORA_RESOURCE_DIR "/Reports"));
    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    const TReportTableSource source = CollectionLikeSource();
    // A fixed moment is passed to both preparations, so any date or time a template prints cannot
    // differ between them.
    const QDateTime now(QDate(2024, 5, 6), QTime(7, 8));
    const QStringList files = folder.entryList({ QLatin1Char('*') + ReportTemplateExtension }, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const TReportTemplate original = LoadReportTemplate(folder.filePath(file));
        // Saved under the same file name, so the reloaded template's name must equal the
        // original's.
        SaveReportTemplate(original, saved.filePath(file));
        const TReportTemplate reloaded = LoadReportTemplate(saved.filePath(file));
        EXPECT_EQ(reloaded.Name, original.Name);
        ExpectSameTemplate(original, reloaded);
        ExpectSamePages(TReportEngine::Prepare(original, source, nullptr, {}, now),
            TReportEngine::Prepare(reloaded, source, nullptr, {}, now));
    }
}

// A save that cannot be done says why and leaves the file that was there.
TEST(ReportTemplateWriter, FailedSavesKeepTheOldFileAndSayWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // An existing file with known content, read back after every case.
    const QString existing = folder.filePath(QStringLiteral("Kept.vrpt"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old content");
    }
    // A plain file used as a folder in a target path, so the save cannot create its file.
    QFile blocker(folder.filePath(QStringLiteral("NotAFolder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    TReportTemplate noCondition;
    // A group header whose condition is the empty QString.
    noCondition.Bands.push_back({ TReportBandKind::GroupHeader, 5, false, QString(), false, {} });
    TReportTemplate hugeMargins;
    // Margins that leave no width on the page; the loader refuses the same values.
    hugeMargins.Page.MarginLeft = 150;
    hugeMargins.Page.MarginRight = 60;
    const std::vector<std::tuple<const char*, TReportTemplate, QString, QString>> cases {
        { "group without condition", noCondition, existing, "A group header needs the field it groups by." },
        { "margins wider than the page", hugeMargins, existing, "The page is too small for its margins." },
        { "folder is a file", TReportTemplate(), folder.filePath(QStringLiteral("NotAFolder/New.vrpt")),
            "Cannot save the report template" },
    };
    // For the first two cases the target is the kept file itself, so the refusal must come before
    // anything is written there.
    for (const auto& [name, reportTemplate, target, message] : cases) {
        SCOPED_TRACE(name);
        try {
            SaveReportTemplate(reportTemplate, target);
            ADD_FAILURE() << "saved";
        } catch (const EReportError& error) {
            EXPECT_TRUE(error.Message().contains(message)) << error.Message().toStdString();
            // The message shows the path with the platform's own separators.
            EXPECT_TRUE(error.Message().contains(QDir::toNativeSeparators(target))) << error.Message().toStdString();
        }
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("old content"));
    }
}

} // namespace
