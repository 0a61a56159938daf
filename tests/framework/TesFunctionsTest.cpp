/*
 * Tests the text and number helpers of TesFunctions through tables of inputs and expected outputs.
 * They cover zero padding, digit extraction, trimming, dropping a leading sort word, quoting with
 * doubled single quotes, byte sizes, ISO date text, three-way min and max, and colour lightness.
 * StripLeadingArticle without a word list reads the global Settings, so the test covering it
 * points Settings at a local object and clears it again before returning. Byte sizes are compared
 * using the system locale's decimal point.
 */
#include "framework/TesFunctions.h"

#include "framework/TesSettings.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

struct TPadCase
{
    qint64 Value;
    int Width;
    const char* Expected;
};

TEST(TesFunctions, IntToZeroPaddedFillsWithZerosAndNeverCuts)
{
    // Zeros fill on the left up to Width, so 7 at width 7 gets six zeros; a width of 0, or one
    // narrower than the number, gives the digits unchanged.
    const TPadCase Cases[] = {
        { 7, 7, "0000007" },
        { 1234567, 3, "1234567" }, // wider than the field: whole
        { -5, 3, "0-5" }, // the sign stays where the blank padding put it
        { 0, 1, "0" },
        { 42, 0, "42" },
    };
    for (const TPadCase& Case : Cases)
        EXPECT_EQ(IntToZeroPadded(Case.Value, Case.Width), QString::fromUtf8(Case.Expected))
            << Case.Value << " width " << Case.Width;
}

struct TDigitsCase
{
    const char* Text;
    const char* All;
    const char* FirstRun;
};

TEST(TesFunctions, ExtractDigitsAllOrFirstRun)
{
    // Without the flag ExtractDigits joins every ASCII digit; with true it stops at the end of the
    // first run. So "12a34" gives "1234" and "12", and "A-7/8" gives "78" and "7".
    const TDigitsCase Cases[] = {
        { "12a34", "1234", "12" },
        { "SG 123b", "123", "123" },
        { "no digits", "", "" },
        { "", "", "" },
        { "A-7/8", "78", "7" },
        // Arabic-Indic and full-width digits are not catalogue digits.
        { "\u0661\u0662 5", "5", "5" },
        { "\uFF13\uFF14", "", "" },
    };
    for (const TDigitsCase& Case : Cases) {
        const QString Text = QString::fromUtf8(Case.Text);
        EXPECT_EQ(ExtractDigits(Text), QString::fromUtf8(Case.All)) << Case.Text;
        EXPECT_EQ(ExtractDigits(Text, true), QString::fromUtf8(Case.FirstRun)) << Case.Text;
    }
}

TEST(TesFunctions, IsAllDigitsOnlyForAsciiDigits)
{
    EXPECT_TRUE(IsAllDigits(QStringLiteral("0123456789")));
    // Empty text does not count as all digits.
    EXPECT_FALSE(IsAllDigits(QString()));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("12 ")));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("-12")));
    EXPECT_FALSE(IsAllDigits(QString::fromUtf8("\u0661\u0662")));
    EXPECT_FALSE(IsAllDigits(QString::fromUtf8("\u00B2"))); // superscript two
}

TEST(TesFunctions, LeftTrimmedTakesCountThenTrims)
{
    // A count of -1 takes the whole text. Otherwise the first count characters are cut before
    // trimming: " ab cd" with 3 keeps " ab" and trims it to "ab", and a count of 0 leaves nothing.
    EXPECT_EQ(LeftTrimmed(QStringLiteral("  abc  "), -1), QStringLiteral("abc"));
    EXPECT_EQ(LeftTrimmed(QStringLiteral(" ab cd"), 3), QStringLiteral("ab"));
    EXPECT_EQ(LeftTrimmed(QStringLiteral("abc"), 10), QStringLiteral("abc"));
    EXPECT_EQ(LeftTrimmed(QStringLiteral("abc"), 0), QString());
}

struct TArticleCase
{
    const char* Name;
    const char* Expected;
};

TEST(TesFunctions, StripLeadingArticleDropsOnlyWholeLeadingWords)
{
    // Matching ignores case and compares the whole first word, split at the first blank, with each
    // omit word; the rest is then trimmed.
    const QStringList OmitWords = { QStringLiteral("The"), QStringLiteral("A"), QStringLiteral("Die") };
    const TArticleCase Cases[] = {
        { "The Penny Black", "Penny Black" },
        { "the   penny black ", "penny black" }, // any case, rest trimmed
        { "DIE Blaue Mauritius", "Blaue Mauritius" },
        { "Theatre Royal", "Theatre Royal" }, // begins with an omit word, is not one
        { "The", "The" }, // an omit word alone stays
        { " The Queen", "The Queen" }, // a leading blank makes the first word empty
        { "Anniversary ", "Anniversary" },
        { "", "" },
    };
    for (const TArticleCase& Case : Cases)
        EXPECT_EQ(StripLeadingArticle(QString::fromUtf8(Case.Name), OmitWords), QString::fromUtf8(Case.Expected))
            << Case.Name;
    // With an empty word list nothing is stripped.
    EXPECT_EQ(StripLeadingArticle(QStringLiteral("The Queen"), QStringList()), QStringLiteral("The Queen"));
}

TEST(TesFunctions, StripLeadingArticleReadsTheSettingsWordList)
{
    // While Settings is null, no words are omitted.
    EXPECT_EQ(StripLeadingArticle(QStringLiteral("The Queen")), QStringLiteral("The Queen")); // no Settings yet
    TSettings Local;
    Local.SortOmitWord = { QStringLiteral("der"), QStringLiteral("The") };
    Settings = &Local;
    EXPECT_EQ(StripLeadingArticle(QStringLiteral("Der Kaiser ")), QStringLiteral("Kaiser"));
    EXPECT_EQ(StripLeadingArticle(QStringLiteral("Theatre Royal")), QStringLiteral("Theatre Royal"));
    // Settings must go back to null: Local ends with this test, and a later test reading Settings
    // would otherwise find a dead object.
    Settings = nullptr;
}

TEST(TesFunctions, QuotedStrDoublesInnerQuotes)
{
    // Each inner single quote is doubled and the whole text is wrapped in single quotes, so empty
    // text becomes two quotes.
    EXPECT_EQ(QuotedStr(QStringLiteral("O'Neil's.fdb")), QStringLiteral("'O''Neil''s.fdb'"));
    EXPECT_EQ(QuotedStr(QString()), QStringLiteral("''"));
}

struct TSizeCase
{
    qint64 Bytes;
    const char* Number;
    const char* Unit;
};

TEST(TesFunctions, FormatByteSizeStepsAbove1000)
{
    // Sizes up to 1000 stay in bytes; above that the value is divided by 1024 per step. So 1010
    // gives 1010 / 1024 ≈ 0.986, shown as "0.99 kb", and 1536000 / 1024 / 1024 ≈ 1.46 MB.
    const TSizeCase Cases[] = {
        { 0, "0.00", " bytes" },
        { 1000, "1000.00", " bytes" },
        { 1010, "0.99", " kb" },
        { 1024, "1.00", " kb" },
        { 1536000, "1.46", " MB" },
        { qint64(5) * 1024 * 1024 * 1024, "5.00", " GB" },
        { qint64(999) * 1024 * 1024 * 1024 * 1024, "999.00", " TB" },
    };
    // The expected numbers are written with a dot and then rewritten with the system decimal
    // point, since the test expects the locale's point in the output.
    const QString Point = QLocale::system().decimalPoint();
    for (const TSizeCase& Case : Cases) {
        const QString Expected
            = QString::fromUtf8(Case.Number).replace(QLatin1Char('.'), Point) + QLatin1String(Case.Unit);
        EXPECT_EQ(FormatByteSize(Case.Bytes), Expected) << Case.Bytes;
    }
    // 1001 TB lies past the last unit step and gives empty text.
    EXPECT_EQ(FormatByteSize(qint64(1001) * 1024 * 1024 * 1024 * 1024), QString());
}

TEST(TesFunctions, IsoDateTextRoundTrip)
{
    // Years below 1000 are padded to four digits, and an invalid QDate gives empty text; on
    // reading, text after the date part is ignored.
    EXPECT_EQ(DateToIsoText(QDate(2014, 3, 7)), QStringLiteral("2014-03-07"));
    EXPECT_EQ(DateToIsoText(QDate(812, 12, 31)), QStringLiteral("0812-12-31"));
    EXPECT_EQ(DateToIsoText(QDate()), QString());
    EXPECT_EQ(IsoTextToDate(QStringLiteral("2014-03-07")), QDate(2014, 3, 7));
    EXPECT_EQ(IsoTextToDate(QStringLiteral("2014-03-07 12:30")), QDate(2014, 3, 7));
}

TEST(TesFunctions, IsoTextToDateGivesNoDateForBadText)
{
    // Each case breaks the fixed yyyy-MM-dd form with a month or day out of range, a one-digit
    // field, a non-digit, a missing day, a leading blank or a sign.
    const char* const Cases[] = {
        "",
        "2014-13-01",
        "2014-02-30",
        "2014-00-10",
        "2014-1-5",
        "20x4-01-01",
        "2014-01-",
        " 2014-01-01",
        "2014-+1-01",
    };
    for (const char* Case : Cases)
        EXPECT_FALSE(IsoTextToDate(QString::fromUtf8(Case)).isValid()) << '"' << Case << '"';
}

TEST(TesFunctions, MaxAndMinOfThree)
{
    EXPECT_EQ(MaxOf3(1, 3, 2), 3);
    EXPECT_EQ(MaxOf3(-1, -3, -2), -1);
    EXPECT_EQ(MinOf3(1, 3, 2), 1);
    // The -0.5 comes back whole, so the arguments are not cut to integers.
    EXPECT_EQ(MinOf3(5, 4, -0.5), -0.5);
}

struct TColorCase
{
    quint32 Color; // red in the low byte
    bool Light;
};

TEST(TesFunctions, IsLightColorByLightness)
{
    // Lightness is (largest channel + smallest channel) / 2 and counts as light only above 128.
    // For example, 0x8080FF gives (255 + 128) / 2 = 191.5, while 0x0000FF gives (255 + 0) / 2 =
    // 127.5.
    const TColorCase Cases[] = {
        { 0xFFFFFF, true }, { 0x000000, false }, { 0x0000FF, false }, // pure red: lightness one half
        { 0x8080FF, true }, // light red
        { 0x808080, false }, // (128 + 128) / 2 = 128, not above
        { 0x818181, true }, { 0x0202FF, false }, // max 255 + min 2 = 257: 128.5 rounds to even
        { 0x0303FF, true }, // 258 / 2 = 129
    };
    for (const TColorCase& Case : Cases)
        EXPECT_EQ(IsLightColor(Case.Color), Case.Light) << std::hex << Case.Color;
    // The QColor form reads the same channels: red, not blue, in the low byte.
    EXPECT_TRUE(IsLightColor(QColor(255, 255, 200)));
    // QColor(255, 0, 3) has blue 3, which the integer form keeps in its high byte, hence 0x0300FF.
    EXPECT_EQ(IsLightColor(QColor(255, 0, 3)), IsLightColor(quint32(0x0300FF)));
}

} // namespace
