#include "platform/report/ReportEngine.h"

#include "ReportTestSupport.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportTextLayout.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A4 with 10 mm margins: the page footer starts at 277 mm. On page 1 the title and the
// page header take 10 to 35 mm, on later pages the header takes 10 to 20 mm.
const char* const GoldenTemplate = R"(<?xml version="1.0"?>
<velora-report version="1" dataset="frDBDataset">
  <page paper="A4" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
  <band kind="report-title" height="15"><text x="0" y="0" width="190" height="10">Title</text></band>
  <band kind="page-header" height="10"><text x="0" y="0" width="190" height="8">Header</text></band>
  <band kind="group-header" height="8" condition='frDBDataset."COUNTRY"'>
    <text x="0" y="0" width="190" height="8">Group [frDBDataset."COUNTRY"]</text>
  </band>
  <band kind="master-data" height="10" can-break="true">
    <text x="0" y="0" width="30" height="10">Row [Line]</text>
    <text x="30" y="0" width="160" height="10" auto-grow="true">[frDBDataset."NAME"]</text>
  </band>
  <band kind="group-footer" height="6"><text x="0" y="0" width="190" height="6">End [frDBDataset."COUNTRY"]</text></band>
  <band kind="page-footer" height="10">
    <text x="0" y="2" width="190" height="6" align="right">Page [Page] of [TotalPages]</text>
  </band>
  <band kind="summary" height="10"><text x="0" y="0" width="190" height="10">Summary</text></band>
</velora-report>)";

QString LongText(int ALines)
{
    QStringList lines;
    for (int i = 1; i <= ALines; ++i)
        lines << QStringLiteral("Line %1").arg(i, 2, 10, QLatin1Char('0'));
    return lines.join(QLatin1Char('\n'));
}

// Group A: 25 rows; group B: two rows and a third whose 80 lines cross the end of page 2.
TReportTableSource GoldenSource()
{
    TReportTableSource source({ QStringLiteral("COUNTRY"), QStringLiteral("NAME") });
    for (int i = 1; i <= 25; ++i)
        source.AddRecord({ QStringLiteral("A"), QStringLiteral("Stamp %1").arg(i) });
    source.AddRecord({ QStringLiteral("B"), QStringLiteral("Stamp 26") });
    source.AddRecord({ QStringLiteral("B"), QVariant() });
    source.AddRecord({ QStringLiteral("B"), LongText(80) });
    return source;
}

struct TExpectedBand
{
    QString Text;
    int Page;
    qreal Top;
};

const TPlacedText* Find(const std::vector<TPlacedText>& ATexts, const QString& AText, int APage)
{
    for (const TPlacedText& text : ATexts)
        if (text.Text == AText && text.Page == APage)
            return &text;
    return nullptr;
}

TEST(ReportEngine, GoldenLayoutOfPagesBandsGroupsAndPageNumbers)
{
    const TReportTemplate reportTemplate = ParseReportTemplate(GoldenTemplate, QStringLiteral("golden"));
    const TReportTableSource source = GoldenSource();
    const TPreparedReport report = TReportEngine::Prepare(reportTemplate, source);
    ASSERT_FALSE(report.Cancelled);
    ASSERT_EQ(report.PageCount(), 3);
    const std::vector<TPlacedText> texts = PlacedTexts(report);

    const std::vector<TExpectedBand> expected {
        { QStringLiteral("Title"), 0, 10 },
        { QStringLiteral("Header"), 0, 25 },
        { QStringLiteral("Group A"), 0, 35 },
        { QStringLiteral("Stamp 1"), 0, 43 },
        { QStringLiteral("Stamp 23"), 0, 263 }, // the last row that ends by 277 mm
        { QStringLiteral("Header"), 1, 10 },
        { QStringLiteral("Stamp 24"), 1, 20 },
        { QStringLiteral("Stamp 25"), 1, 30 },
        { QStringLiteral("End A"), 1, 40 },
        { QStringLiteral("Group B"), 1, 46 },
        { QStringLiteral("Stamp 26"), 1, 54 },
        { QStringLiteral("Row 2"), 1, 64 }, // the NULL name prints nothing beside it
        { QStringLiteral("Row 3"), 1, 74 },
        { QStringLiteral("Header"), 2, 10 },
        { QStringLiteral("Page 1 of 3"), 0, 279 },
        { QStringLiteral("Page 2 of 3"), 1, 279 },
        { QStringLiteral("Page 3 of 3"), 2, 279 },
    };
    for (const TExpectedBand& band : expected) {
        SCOPED_TRACE(band.Text.toStdString() + " on page " + std::to_string(band.Page + 1));
        const TPlacedText* text = Find(texts, band.Text, band.Page);
        ASSERT_NE(text, nullptr);
        EXPECT_NEAR(text->Rect.top(), band.Top, 0.001);
    }
    EXPECT_EQ(Find(texts, QStringLiteral("Title"), 1), nullptr);
    EXPECT_EQ(Find(texts, QStringLiteral("Group A"), 1), nullptr);
    EXPECT_EQ(Find(texts, QStringLiteral("Stamp 24"), 0), nullptr);
    // [Line] counts within the group: B's rows are 1 to 3 again.
    EXPECT_NE(Find(texts, QStringLiteral("Row 25"), 1), nullptr);
    EXPECT_NE(Find(texts, QStringLiteral("Row 1"), 1), nullptr);

    // The 80-line text is cut between two lines at the end of page 2 and goes on at the
    // top of page 3; no line is lost, doubled or drawn below the page footer's top.
    std::vector<const TReportItem*> parts;
    for (const TReportPage& page : report.Pages)
        for (const TReportItem& item : page.Items)
            if (!item.Lines.empty() && item.Lines.front().Text.startsWith(QLatin1String("Line ")))
                parts.push_back(&item);
    ASSERT_EQ(parts.size(), 2u);
    const TReportItem& first = *parts[0];
    const TReportItem& second = *parts[1];
    EXPECT_NEAR(first.Rect.top(), 74, 0.001);
    EXPECT_NEAR(first.Rect.bottom(), 277, 0.001);
    EXPECT_NEAR(second.Rect.top(), 20, 0.001);
    QStringList all;
    for (const TReportItem* part : parts)
        for (const TReportTextLine& line : part->Lines)
            all << line.Text;
    EXPECT_EQ(all.join(QLatin1Char('\n')), LongText(80));

    const TReportTextLayout layout { TReportFont() };
    const qreal pitch = first.Lines[1].Baseline - first.Lines[0].Baseline;
    const qreal lastBottom = first.Rect.top() + first.Lines.back().Baseline + layout.Descent();
    EXPECT_LE(lastBottom, 277.001);
    EXPECT_GT(lastBottom + pitch, 277) << "a line that fitted on page 2 went to page 3";
    EXPECT_NEAR(
        second.Rect.top() + second.Lines.front().Baseline, 20 + TReportTextLayout::PaddingY + layout.Ascent(), 0.001);

    // The group footer and the summary follow the rest of the text on page 3.
    const TPlacedText* endB = Find(texts, QStringLiteral("End B"), 2);
    ASSERT_NE(endB, nullptr);
    EXPECT_NEAR(endB->Rect.top(), second.Rect.bottom(), 0.001);
    const TPlacedText* summary = Find(texts, QStringLiteral("Summary"), 2);
    ASSERT_NE(summary, nullptr);
    EXPECT_NEAR(summary->Rect.top(), endB->Rect.bottom(), 0.001);
}

// A band that cannot break moves whole to the next page; one taller than a page is cut
// anyway rather than pushed on for ever. Columns fill top to bottom, then left to right.
TEST(ReportEngine, BandsMoveWholeFlowThroughColumnsAndOversizedOnesAreCut)
{
    const char* const xml = R"(<velora-report version="1">
      <page width="100" height="100" margin-left="5" margin-top="5" margin-right="5" margin-bottom="5" columns="2" column-gap="10"/>
      <band kind="master-data" height="40">
        <text x="0" y="0" width="40" height="40" auto-grow="true">[frDBDataset."NAME"]</text>
      </band>
    </velora-report>)";
    const TReportTemplate reportTemplate = ParseReportTemplate(xml, QStringLiteral("columns"));
    TReportTableSource source({ QStringLiteral("NAME") });
    for (int i = 1; i <= 5; ++i)
        source.AddRecord({ QStringLiteral("R%1").arg(i) });
    source.AddRecord({ LongText(60) }); // about 240 mm: taller than the 90 mm of a column
    source.AddRecord({ QStringLiteral("R7") });
    const TPreparedReport report = TReportEngine::Prepare(reportTemplate, source);
    const std::vector<TPlacedText> texts = PlacedTexts(report);

    // Column width: (100 - 5 - 5 - 10) / 2 = 40, the second column starts at 55.
    const std::vector<std::tuple<QString, int, qreal, qreal>> expected {
        { QStringLiteral("R1"), 0, 5, 5 },
        { QStringLiteral("R2"), 0, 5, 45 },
        { QStringLiteral("R3"), 0, 55, 5 },
        { QStringLiteral("R4"), 0, 55, 45 },
        { QStringLiteral("R5"), 1, 5, 5 },
    };
    for (const auto& [text, page, left, top] : expected) {
        SCOPED_TRACE(text.toStdString());
        const TPlacedText* placed = Find(texts, text, page);
        ASSERT_NE(placed, nullptr);
        EXPECT_NEAR(placed->Rect.left(), left, 0.001);
        EXPECT_NEAR(placed->Rect.top(), top, 0.001);
    }
    // The long text starts in the free space under R5 and runs through the next columns.
    QStringList lines;
    int firstPage = -1;
    qreal firstTop = -1;
    for (int page = 0; page < report.PageCount(); ++page)
        for (const TReportItem& item : report.Pages[size_t(page)].Items)
            if (!item.Lines.empty() && item.Lines.front().Text.startsWith(QLatin1String("Line "))) {
                if (firstPage < 0) {
                    firstPage = page;
                    firstTop = item.Rect.top();
                }
                for (const TReportTextLine& line : item.Lines)
                    lines << line.Text;
                EXPECT_LE(item.Rect.bottom(), 95.001);
            }
    EXPECT_EQ(firstPage, 1);
    EXPECT_NEAR(firstTop, 45, 0.001);
    EXPECT_EQ(lines.join(QLatin1Char('\n')), LongText(60));
    const TPlacedText* last = Find(texts, QStringLiteral("R7"), report.PageCount() - 1);
    EXPECT_NE(last, nullptr);
}

// A group header that would stand alone at the foot of a page goes over with its first
// row; a text marked hide-if-empty disappears when the fields it shows are all empty.
TEST(ReportEngine, GroupHeaderKeepsItsFirstRowAndEmptyTextsHide)
{
    const char* const xml = R"(<velora-report version="1">
      <page width="100" height="100" margin-left="5" margin-top="5" margin-right="5" margin-bottom="5"/>
      <band kind="group-header" height="10" condition='frDBDataset."COUNTRY"'>
        <text x="0" y="0" width="90" height="10">Group [frDBDataset."COUNTRY"]</text>
      </band>
      <band kind="master-data" height="10">
        <text x="0" y="0" width="40" height="10" hide-if-empty="true">No. [frDBDataset."NUMBER"]</text>
        <text x="40" y="0" width="40" height="10" hide-if-empty="true">[frDBDataset."NOTE"]</text>
      </band>
    </velora-report>)";
    const TReportTemplate reportTemplate = ParseReportTemplate(xml, QStringLiteral("groups"));
    TReportTableSource source({ QStringLiteral("COUNTRY"), QStringLiteral("NUMBER"), QStringLiteral("NOTE") });
    for (int i = 1; i <= 7; ++i) // with its header: 5 to 85 mm
        source.AddRecord({ QStringLiteral("A"), i % 2 ? QVariant(i) : QVariant(),
            i == 1 ? QStringLiteral("  ") : QStringLiteral("note %1").arg(i) });
    source.AddRecord({ QStringLiteral("B"), 8, QVariant() });
    const TPreparedReport report = TReportEngine::Prepare(reportTemplate, source);
    ASSERT_EQ(report.PageCount(), 2);
    const std::vector<TPlacedText> texts = PlacedTexts(report);
    const TPlacedText* groupB = Find(texts, QStringLiteral("Group B"), 1);
    ASSERT_NE(groupB, nullptr);
    EXPECT_NEAR(groupB->Rect.top(), 5, 0.001);
    const TPlacedText* eight = Find(texts, QStringLiteral("No. 8"), 1);
    ASSERT_NE(eight, nullptr);
    EXPECT_NEAR(eight->Rect.top(), 15, 0.001);

    QStringList numbers, notes;
    for (const TPlacedText& text : texts) {
        if (text.Text.startsWith(QLatin1String("No.")))
            numbers << text.Text;
        else if (text.Rect.left() > 40)
            notes << text.Text;
    }
    EXPECT_EQ(numbers, QStringList({ "No. 1", "No. 3", "No. 5", "No. 7", "No. 8" }));
    EXPECT_EQ(notes, QStringList({ "note 2", "note 3", "note 4", "note 5", "note 6", "note 7" }));
}

// Sums and counts in a group footer cover that group only, in the summary the report;
// NULL values add nothing.
TEST(ReportEngine, GroupFootersAndSummaryTotalTheirOwnRows)
{
    const char* const xml = R"(<velora-report version="1">
      <page paper="A4"/>
      <band kind="group-header" height="5" condition='frDBDataset."COUNTRY"'/>
      <band kind="group-header" height="5" condition='frDBDataset."YEAR"'/>
      <band kind="master-data" height="5">
        <text x="0" y="0" width="90" height="5" number-format="0.00">Running [Sum(frDBDataset."VALUE")]</text>
      </band>
      <band kind="group-footer" height="5">
        <text x="0" y="0" width="90" height="5" number-format="0.00">Year [frDBDataset."YEAR"]: [Count] for [Sum(frDBDataset."VALUE")]</text>
      </band>
      <band kind="group-footer" height="5">
        <text x="0" y="0" width="90" height="5" number-format="#,##0.00">Country [frDBDataset."COUNTRY"]: [Count] for [Sum(frDBDataset."VALUE")]</text>
      </band>
      <band kind="summary" height="5">
        <text x="0" y="0" width="90" height="5" number-format="#,##0.00">All: [Count] for [Sum(frDBDataset."VALUE")]</text>
      </band>
    </velora-report>)";
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const TReportTemplate reportTemplate = ParseReportTemplate(xml, QStringLiteral("sums"));
    TReportTableSource source({ QStringLiteral("COUNTRY"), QStringLiteral("YEAR"), QStringLiteral("VALUE") });
    source.AddRecord({ QStringLiteral("A"), 1900, 1.5 });
    source.AddRecord({ QStringLiteral("A"), 1900, QVariant() });
    source.AddRecord({ QStringLiteral("A"), 1901, 1000 });
    source.AddRecord({ QStringLiteral("B"), 1901, 2.25 });
    const TPreparedReport report = TReportEngine::Prepare(reportTemplate, source);
    QLocale::setDefault(QLocale::system());
    QStringList texts;
    for (const TPlacedText& text : PlacedTexts(report))
        texts << text.Text;
    EXPECT_EQ(texts,
        QStringList({ "Running 1.50", "Running 1.50", "Year 1900: 2 for 1.50", "Running 1001.50",
            "Year 1901: 1 for 1000.00", "Country A: 3 for 1,001.50", "Running 1003.75", "Year 1901: 1 for 2.25",
            "Country B: 1 for 2.25", "All: 4 for 1,003.75" }));
}

// Groups gather all of their records whatever order the rows come in: outer keys first,
// numbers by value, and the handed-over order within a group.
TEST(ReportEngine, GroupsGatherTheirRecordsWhateverTheHandedOverOrder)
{
    const char* const xml = R"(<velora-report version="1">
      <page paper="A4"/>
      <band kind="group-header" height="5" condition='frDBDataset."COUNTRY"'>
        <text x="0" y="0" width="90" height="5">Country [frDBDataset."COUNTRY"]</text>
      </band>
      <band kind="group-header" height="5" condition='frDBDataset."YEAR"'>
        <text x="0" y="0" width="90" height="5">Year [frDBDataset."YEAR"]</text>
      </band>
      <band kind="master-data" height="5"><text x="0" y="0" width="90" height="5">[frDBDataset."NAME"]</text></band>
      <band kind="group-footer" height="5"><text x="0" y="0" width="90" height="5">[Count] in the year</text></band>
    </velora-report>)";
    const TReportTemplate reportTemplate = ParseReportTemplate(xml, QStringLiteral("groups"));
    TReportTableSource source({ QStringLiteral("COUNTRY"), QStringLiteral("YEAR"), QStringLiteral("NAME") });
    source.AddRecord({ QStringLiteral("b"), 1901, QStringLiteral("b1") });
    source.AddRecord({ QStringLiteral("A"), 1900, QStringLiteral("a1") });
    source.AddRecord({ QStringLiteral("B"), 900, QStringLiteral("b2") });
    source.AddRecord({ QStringLiteral("A"), 1900, QStringLiteral("a2") });
    source.AddRecord({ QStringLiteral("A"), 1901, QStringLiteral("a3") });
    source.AddRecord({ QStringLiteral("B"), 1901, QStringLiteral("b3") });
    const TPreparedReport report = TReportEngine::Prepare(reportTemplate, source);
    QStringList texts;
    for (const TPlacedText& text : PlacedTexts(report))
        texts << text.Text;
    // "b" and "B" are two keys, each one group, the lower case first as the database sorts.
    EXPECT_EQ(texts,
        QStringList({ "Country A", "Year 1900", "a1", "a2", "2 in the year", "Year 1901", "a3", "1 in the year",
            "Country b", "Year 1901", "b1", "1 in the year", "Country B", "Year 900", "b2", "1 in the year",
            "Year 1901", "b3", "1 in the year" }));
}

// A text that may not wrap never runs out of its box: it is cut with an ellipsis, and a
// box wide enough keeps it whole. The cut text fits its box when poppler reads it back.
TEST(ReportEngine, TextsThatMayNotWrapAreCutAtTheirBox)
{
    const char* const xml = R"(<velora-report version="1">
      <page paper="A4" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
      <band kind="master-data" height="10">
        <text x="0" y="0" width="30" height="5" wrap="false">[frDBDataset."NAME"]</text>
        <text x="40" y="0" width="150" height="5" wrap="false">[frDBDataset."NAME"]</text>
      </band>
    </velora-report>)";
    const QString name = QStringLiteral("Czechoslovakia overprinted definitive issue");
    TReportTableSource source({ QStringLiteral("NAME") });
    source.AddRecord({ name });
    const TPreparedReport report = TReportEngine::Prepare(ParseReportTemplate(xml, QStringLiteral("cut")), source);
    const std::vector<TPlacedText> texts = PlacedTexts(report);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].Text.endsWith(QChar(0x2026))) << texts[0].Text.toStdString();
    EXPECT_TRUE(name.startsWith(texts[0].Text.chopped(1)));
    EXPECT_GT(texts[0].Text.size(), 5);
    EXPECT_EQ(texts[1].Text, name);

    QTemporaryDir folder;
    const QString pdfName = folder.filePath(QStringLiteral("cut.pdf"));
    ASSERT_EQ(ExportReportToPdf(report, pdfName), QString());
    const TPdfText pdf = ReadPdfText(pdfName);
    ASSERT_EQ(pdf.Error, QString());
    qreal right = 0;
    for (const TPdfWord& word : pdf.Words)
        if (word.Box.left() < 40)
            right = qMax(right, word.Box.right());
    EXPECT_GT(right, 25);
    EXPECT_LE(right, 40 - TReportTextLayout::PaddingX + 0.1);
}

// A number is never wrapped or cut, whatever its box: one wider than its box is set in a
// smaller size on one line, whole and inside the box (in the PDF too, as poppler reads
// it); a number that fits and the texts beside it keep their size.
TEST(ReportEngine, NumbersAreNeverWrappedOrCut)
{
    const char* const xml = R"(<velora-report version="1">
      <page paper="A4" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
      <band kind="master-data" height="8">
        <text x="0" y="0" width="20" height="5" number-format="#,##0.00">[frDBDataset."VALUE"]</text>
        <text x="30" y="0" width="20" height="5" wrap="false" number-format="#,##0.00">[frDBDataset."VALUE"]</text>
        <text x="60" y="0" width="8" height="5" align="right">[frDBDataset."COUNT"]</text>
        <text x="80" y="0" width="40" height="5" number-format="#,##0.00">[frDBDataset."VALUE"]</text>
        <text x="130" y="0" width="20" height="5">No. [frDBDataset."COUNT"]</text>
      </band>
      <band kind="summary" height="8">
        <text x="0" y="0" width="26" height="6" font-size="10" bold="true" align="right" frame="top,bottom"
              number-format="#,##0.00">[Sum(frDBDataset."VALUE")]</text>
      </band>
    </velora-report>)";
    TReportTableSource source({ QStringLiteral("VALUE"), QStringLiteral("COUNT") });
    source.AddRecord({ 1234567890.5, qlonglong(123456789012) });
    source.AddRecord({ 1234611859.5, qlonglong(7) });
    const TPreparedReport report = TReportEngine::Prepare(ParseReportTemplate(xml, QStringLiteral("numbers")), source);
    ASSERT_EQ(report.PageCount(), 1);

    const QLocale locale;
    const auto money = [&locale](double AValue) { return locale.toString(AValue, 'f', 2); };
    // Boxes by their top left corner on the page: the records from 10 mm, 8 mm apart, then
    // the summary.
    struct TCase
    {
        const char* Name;
        QString Text;
        QPointF Place;
        bool Smaller; // set smaller than the template's font
    };
    const TCase cases[] = {
        { "a wrapping box too narrow", money(1234567890.5), { 10, 10 }, true },
        { "a box that may not wrap", money(1234567890.5), { 40, 10 }, true },
        { "a whole number", QStringLiteral("123456789012"), { 70, 10 }, true },
        { "a box wide enough", money(1234567890.5), { 90, 10 }, false },
        { "a one-digit number", QStringLiteral("7"), { 70, 18 }, false },
        { "a ten-digit sum", money(2469179750.0), { 10, 26 }, true },
    };
    QTemporaryDir folder;
    const QString pdfName = folder.filePath(QStringLiteral("numbers.pdf"));
    ASSERT_EQ(ExportReportToPdf(report, pdfName), QString());
    const TPdfText pdf = ReadPdfText(pdfName);
    ASSERT_EQ(pdf.Error, QString());

    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const TReportItem* found = nullptr;
        for (const TReportItem& item : report.Pages.front().Items)
            if ((item.Rect.topLeft() - test.Place).manhattanLength() < 0.01)
                found = &item;
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(found->Lines.size(), 1u);
        const TReportTextLine& line = found->Lines.front();
        EXPECT_EQ(line.Text, test.Text);
        const TReportStyle& style = report.Styles[size_t(found->Style)];
        const qreal width = TReportTextLayout(style.Font).TextWidth(line.Text);
        EXPECT_GE(line.X, TReportTextLayout::PaddingX - 0.001);
        EXPECT_LE(line.X + width, found->Rect.width() - TReportTextLayout::PaddingX + 0.001);
        EXPECT_EQ(style.Font.PointSize < 10, test.Smaller) << style.Font.PointSize;

        const TPdfWord* word = nullptr;
        for (const TPdfWord& candidate : pdf.Words)
            if (candidate.Text == test.Text && found->Rect.contains(candidate.Box.center()))
                word = &candidate;
        ASSERT_NE(word, nullptr);
        EXPECT_GE(word->Box.left(), found->Rect.left() - 0.1);
        EXPECT_LE(word->Box.right(), found->Rect.right() + 0.1);
    }
    // The text beside the numbers is no number: it keeps its size and may wrap.
    for (const TReportItem& item : report.Pages.front().Items)
        if (item.NumberKind == TReportNumberKind::None) {
            EXPECT_EQ(report.Styles[size_t(item.Style)].Font.PointSize, 10);
        }
}

TEST(ReportEngine, EmptySourceGivesOnePageWithTitleAndFooter)
{
    const TReportTemplate reportTemplate = ParseReportTemplate(GoldenTemplate, QStringLiteral("golden"));
    const TReportTableSource source({ QStringLiteral("COUNTRY"), QStringLiteral("NAME") });
    const TPreparedReport report = TReportEngine::Prepare(reportTemplate, source);
    ASSERT_EQ(report.PageCount(), 1);
    const std::vector<TPlacedText> texts = PlacedTexts(report);
    EXPECT_NE(Find(texts, QStringLiteral("Title"), 0), nullptr);
    EXPECT_NE(Find(texts, QStringLiteral("Page 1 of 1"), 0), nullptr);
    const TPlacedText* summary = Find(texts, QStringLiteral("Summary"), 0);
    ASSERT_NE(summary, nullptr);
    EXPECT_NEAR(summary->Rect.top(), 35, 0.001);
    EXPECT_EQ(Find(texts, QStringLiteral("Group "), 0), nullptr);
}

} // namespace
