/*
 * Helpers shared by the report tests. PlacedTexts flattens a prepared report's text items into
 * page, joined text and rectangle, and PlacedTextsStartingWith filters and orders them.
 * CollectionLikeSource builds a fixed 40-record source. ExpectSameTemplate and ExpectSamePages
 * compare two templates or two prepared reports field by field. They name the band, object, page
 * or item through SCOPED_TRACE and print rectangles and colours through the Text overloads.
 */
#include "ReportTestSupport.h"

#include <QDate>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <gtest/gtest.h>

std::vector<TPlacedText> PlacedTexts(const TPreparedReport& AReport)
{
    std::vector<TPlacedText> result;
    // Pages are counted from 0, and only text items are kept. The lines are joined with single
    // blanks, so a wrapped text can be matched as one string.
    for (int page = 0; page < AReport.PageCount(); ++page)
        for (const TReportItem& item : AReport.Pages[size_t(page)].Items) {
            if (item.Kind != TReportObjectKind::Text)
                continue;
            QStringList lines;
            for (const TReportTextLine& line : item.Lines)
                lines << line.Text;
            result.push_back({ page, lines.join(QLatin1Char(' ')), item.Rect });
        }
    return result;
}

std::vector<TPlacedText> PlacedTextsStartingWith(const TPreparedReport& AReport, const QString& APrefix)
{
    std::vector<TPlacedText> result;
    // The returned vector lives for the whole loop, and the non-const reference lets each match be
    // moved out of it.
    for (TPlacedText& text : PlacedTexts(AReport))
        if (text.Text.startsWith(APrefix))
            result.push_back(std::move(text));
    // The sort is stable, so texts on the same page with the same top keep the item order of the
    // page.
    std::stable_sort(result.begin(), result.end(), [](const TPlacedText& ALeft, const TPlacedText& ARight) {
        return ALeft.Page != ARight.Page ? ALeft.Page < ARight.Page : ALeft.Rect.top() < ARight.Rect.top();
    });
    return result;
}

TReportTableSource CollectionLikeSource()
{
    // The order of these names must match the order of the values in each AddRecord below.
    const QStringList fields { "NAME", "COU_NAME", "SERIES", "ISSUED_YEAR", "MICHEL_NUMBER", "QUANTITY",
        "PURCHASE_DATE", "PURCHASE_VALUE", "SELL_VALUE1", "IMAGE", "NAME_YEAR", "INDEX_AUTO_SHOW", "STATUS" };
    TReportTableSource source(fields);
    // Records 0 to 19 are Austria and 20 to 39 Belgium, giving two groups. For i = 12 the values
    // are year 1912, purchase value 150, NAME_YEAR "Stamp 12  (1912)" and INDEX_AUTO_SHOW
    // "0000013", the number i + 1 padded to seven digits. SERIES and SELL_VALUE1 are null and
    // IMAGE is an empty byte array.
    for (int i = 0; i < 40; ++i)
        source.AddRecord({ QStringLiteral("Stamp %1").arg(i),
            i < 20 ? QStringLiteral("Austria") : QStringLiteral("Belgium"), QVariant(), 1900 + i, QString::number(i), 1,
            QDate(2001, 2, 3), 12.5 * i, QVariant(), QByteArray(), QStringLiteral("Stamp %1  (19%2)").arg(i).arg(i),
            QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0')), QStringLiteral("Have") });
    return source;
}

namespace {

std::string Text(const QString& AText)
{
    return AText.toStdString();
}

// Prints a rectangle as position and size, for failure messages.
std::string Text(const QRectF& ARect)
{
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(ARect.x())
        .arg(ARect.y())
        .arg(ARect.width())
        .arg(ARect.height())
        .toStdString();
}

std::string Text(const QColor& AColor)
{
    // An invalid colour prints as "none". A valid one prints in #AARRGGBB form, so a difference
    // only in alpha is visible.
    return AColor.isValid() ? AColor.name(QColor::HexArgb).toStdString() : std::string("none");
}

} // namespace

void ExpectSameTemplate(const TReportTemplate& AExpected, const TReportTemplate& AActual)
{
    EXPECT_EQ(AExpected.DataSetName, AActual.DataSetName);
    const TReportPageSetup& a = AExpected.Page;
    const TReportPageSetup& b = AActual.Page;
    // Four page values are compared as one rectangle, so a failure prints all four at once.
    EXPECT_EQ(
        QRectF(a.MarginLeft, a.MarginTop, a.Width, a.Height), QRectF(b.MarginLeft, b.MarginTop, b.Width, b.Height))
        << Text(QRectF(b.MarginLeft, b.MarginTop, b.Width, b.Height));
    EXPECT_DOUBLE_EQ(a.MarginRight, b.MarginRight);
    EXPECT_DOUBLE_EQ(a.MarginBottom, b.MarginBottom);
    EXPECT_EQ(a.Columns, b.Columns);
    EXPECT_DOUBLE_EQ(a.ColumnGap, b.ColumnGap);
    // The counts must match before the loop indexes both vectors. A failed ASSERT returns from
    // this helper only, not from the calling test.
    ASSERT_EQ(AExpected.Bands.size(), AActual.Bands.size());
    for (size_t i = 0; i < AExpected.Bands.size(); ++i) {
        SCOPED_TRACE("band " + std::to_string(i));
        const TReportBand& x = AExpected.Bands[i];
        const TReportBand& y = AActual.Bands[i];
        EXPECT_EQ(x.Kind, y.Kind);
        EXPECT_DOUBLE_EQ(x.Height, y.Height);
        EXPECT_EQ(x.CanBreak, y.CanBreak);
        EXPECT_EQ(x.Condition, y.Condition);
        EXPECT_EQ(x.StartNewPage, y.StartNewPage);
        ASSERT_EQ(x.Objects.size(), y.Objects.size());
        for (size_t j = 0; j < x.Objects.size(); ++j) {
            SCOPED_TRACE("object " + std::to_string(j));
            const TReportObject& o = x.Objects[j];
            const TReportObject& p = y.Objects[j];
            EXPECT_EQ(o.Kind, p.Kind);
            EXPECT_EQ(o.Rect, p.Rect) << Text(o.Rect) << " became " << Text(p.Rect);
            EXPECT_DOUBLE_EQ(o.FrameWidth, p.FrameWidth);
            EXPECT_EQ(o.FrameColor, p.FrameColor) << Text(p.FrameColor);
            // A line is compared by rectangle, frame width and frame colour only.
            if (o.Kind == TReportObjectKind::Line)
                continue; // a line has a width and a colour, nothing else
            EXPECT_EQ(o.Name, p.Name);
            EXPECT_EQ(o.Frame, p.Frame);
            EXPECT_EQ(o.Fill, p.Fill) << Text(p.Fill);
            if (o.Kind == TReportObjectKind::Text) {
                EXPECT_EQ(o.Text, p.Text) << Text(p.Text);
                EXPECT_TRUE(o.Font == p.Font) << Text(p.Font.Family) << " " << p.Font.PointSize;
                EXPECT_EQ(o.Alignment, p.Alignment);
                EXPECT_EQ(o.WordWrap, p.WordWrap);
                EXPECT_EQ(o.AutoGrow, p.AutoGrow);
                EXPECT_EQ(o.HideIfEmpty, p.HideIfEmpty);
                EXPECT_EQ(o.NumberFormat, p.NumberFormat);
                EXPECT_EQ(o.DateFormat, p.DateFormat);
                EXPECT_EQ(o.TextColor, p.TextColor) << Text(p.TextColor);
            }
            if (o.Kind == TReportObjectKind::Picture) {
                EXPECT_EQ(o.PictureField, p.PictureField);
                EXPECT_EQ(o.PictureData, p.PictureData);
                EXPECT_EQ(o.Fit, p.Fit);
            }
        }
    }
}

void ExpectSamePages(const TPreparedReport& AExpected, const TPreparedReport& AActual)
{
    // The page counts must match before both vectors are indexed by the same number.
    ASSERT_EQ(AExpected.PageCount(), AActual.PageCount());
    for (int i = 0; i < AExpected.PageCount(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const TReportPage& x = AExpected.Pages[size_t(i)];
        const TReportPage& y = AActual.Pages[size_t(i)];
        EXPECT_EQ(x.Size, y.Size);
        ASSERT_EQ(x.Items.size(), y.Items.size());
        for (size_t j = 0; j < x.Items.size(); ++j) {
            SCOPED_TRACE("item " + std::to_string(j));
            const TReportItem& a = x.Items[j];
            const TReportItem& b = y.Items[j];
            EXPECT_EQ(a.Kind, b.Kind);
            EXPECT_EQ(a.Rect, b.Rect) << Text(a.Rect) << " became " << Text(b.Rect);
            EXPECT_EQ(a.Picture, b.Picture);
            ASSERT_EQ(a.Lines.size(), b.Lines.size());
            for (size_t k = 0; k < a.Lines.size(); ++k) {
                EXPECT_EQ(a.Lines[k].Text, b.Lines[k].Text);
                EXPECT_DOUBLE_EQ(a.Lines[k].X, b.Lines[k].X);
                EXPECT_DOUBLE_EQ(a.Lines[k].Baseline, b.Lines[k].Baseline);
            }
            // Each item's style is looked up by its index with at(), so an index out of range
            // throws instead of reading past the vector.
            const TReportStyle& s = AExpected.Styles.at(size_t(a.Style));
            const TReportStyle& t = AActual.Styles.at(size_t(b.Style));
            if (a.Kind == TReportObjectKind::Text) { // nothing else shows a font
                EXPECT_TRUE(s.Font == t.Font);
                EXPECT_EQ(s.TextColor, t.TextColor);
            }
            EXPECT_EQ(s.Frame, t.Frame);
            EXPECT_DOUBLE_EQ(s.FrameWidth, t.FrameWidth);
            EXPECT_EQ(s.FrameColor, t.FrameColor);
            EXPECT_EQ(s.Fill, t.Fill);
            EXPECT_EQ(s.Fit, t.Fit);
            EXPECT_EQ(s.Alignment, t.Alignment);
        }
    }
}
