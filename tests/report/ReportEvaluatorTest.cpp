/*
 * Checks how a report expression text is turned into a string for one record of a table source.
 * Such a text can hold bracketed fields, the built-ins Page, Line, Record, Date, Time and
 * TotalPages, and literal text. Each case builds a TReportExpressionText from its text, the
 * dataset name, the source and optional number and date formats. It then calls Evaluate with a
 * shared TReportContext, whose Record picks the source row. The fixture fixes the default locale
 * to US English, so default date, time and number renderings do not depend on the machine.
 */
#include "platform/report/ReportEvaluator.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

class ReportEvaluator : public ::testing::Test
{
protected:
    // US English fixes the default renderings: with no date format, the 1840 date prints as 5/6/40
    // and Time prints as 9:05 AM.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Restores the system locale so later tests do not inherit the forced one.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

struct TEvaluationCase
{
    QString Text;
    QString NumberFormat;
    QString DateFormat;
    QString Expected;
};

TEST_F(ReportEvaluator, FieldsBuiltInsFormatsAndNull)
{
    TReportTableSource source({ "NAME", "VALUE", "COUNT", "ISSUED", "CHANGED", "NOTHING", "PICTURE" });
    // The first record gives every column a typed value; the byte array in PICTURE is not text,
    // and the cases below expect it to print as nothing.
    source.AddRecord({ QStringLiteral("Penny Black"), 1234.5, 7, QDate(1840, 5, 6),
        QDateTime(QDate(2020, 1, 2), QTime(13, 45)), QVariant(), QByteArray("\xff\xd8\xff", 3) });
    // The second record holds typed nulls, an Int and a Date with no value, and a tiny negative
    // double, for the null and minus-zero cases below.
    source.AddRecord({ QString(), -0.001, QVariant(QMetaType(QMetaType::Int)), QVariant(QMetaType(QMetaType::QDate)),
        QVariant(), QVariant(), QVariant() });
    TReportContext context;
    context.Source = &source;
    context.Page = 3;
    context.Line = 4;
    context.RecordNo = 12;
    context.Now = QDateTime(QDate(2026, 12, 12), QTime(9, 5));

    // Field names match with any case, with or without quotes, and with blanks around the dot. The
    // format "0" rounds 1234.5 up to 1235, while the whole COUNT ignores "0.00" and stays 7. A
    // doubled "[[" prints one literal bracket and starts no field, so "[[Page]" prints "[Page]"
    // instead of the page number.
    const std::vector<TEvaluationCase> first {
        { R"([frDBDataset."NAME"])", "", "", "Penny Black" },
        { R"(Name: [ frDBDataset . "NAME" ]!)", "", "", "Name: Penny Black!" },
        { R"([frdbdataset.name])", "", "", "Penny Black" },
        { R"(<[frDBDataset."NOTHING"]>)", "", "", "<>" },
        { R"([frDBDataset."VALUE"])", "", "", "1234.5" },
        { R"([frDBDataset."VALUE"])", "#,##0.00", "", "1,234.50" },
        { R"([frDBDataset."VALUE"])", "0.0", "", "1234.5" },
        { R"([frDBDataset."VALUE"])", "0", "", "1235" },
        { R"([frDBDataset."COUNT"] pcs)", "0.00", "", "7 pcs" },
        { R"([frDBDataset."ISSUED"])", "", "dd.MM.yyyy", "06.05.1840" },
        { R"([frDBDataset."ISSUED"])", "", "", "5/6/40" },
        { R"([frDBDataset."CHANGED"])", "", "yyyy-MM-dd HH:mm", "2020-01-02 13:45" },
        { R"([frDBDataset."PICTURE"])", "", "", "" },
        { R"(Page [Page], line [Line], record [Record])", "", "", "Page 3, line 4, record 12" },
        { R"([Date] [Time])", "", "", "12/12/26 9:05 AM" },
        { R"([Date])", "", "d MMM yyyy", "12 Dec 2026" },
        { R"([[not a field] [[Page])", "", "", "[not a field] [Page]" },
        { R"(Tom "the" [frDBDataset."NAME"])", "", "", "Tom \"the\" Penny Black" },
    };
    // Record picks the source row that fields read; 0 is the first record, Penny Black.
    context.Record = 0;
    for (const TEvaluationCase& test : first) {
        SCOPED_TRACE(test.Text.toStdString() + " / " + test.NumberFormat.toStdString());
        // The dataset name is the prefix that marks a bracketed name as a column of the source.
        const TReportExpressionText text(
            test.Text, QStringLiteral("frDBDataset"), &source, test.NumberFormat, test.DateFormat);
        EXPECT_EQ(text.Evaluate(context), test.Expected);
    }

    // Typed NULLs print as nothing, and a tiny negative value never as "-0.00".
    const std::vector<TEvaluationCase> second {
        { R"([frDBDataset."NAME"][frDBDataset."COUNT"][frDBDataset."ISSUED"])", "0.00", "dd.MM.yyyy", "" },
        { R"([frDBDataset."VALUE"])", "#,##0.00", "", "0.00" },
    };
    context.Record = 1;
    for (const TEvaluationCase& test : second) {
        SCOPED_TRACE(test.Text.toStdString());
        const TReportExpressionText text(
            test.Text, QStringLiteral("frDBDataset"), &source, test.NumberFormat, test.DateFormat);
        EXPECT_EQ(text.Evaluate(context), test.Expected);
    }

    // Without a current record (a title over an empty dataset) fields are empty.
    context.Record = -1;
    EXPECT_EQ(
        TReportExpressionText(R"(x[frDBDataset."NAME"]y)", QStringLiteral("frDBDataset"), &source).Evaluate(context),
        QStringLiteral("xy"));
}

TEST_F(ReportEvaluator, TotalPagesStandsAsAMarkUntilKnown)
{
    const TReportTableSource source({ QStringLiteral("NAME") });
    const TReportExpressionText text(
        QStringLiteral("Page [Page] of [TotalPages]"), QStringLiteral("frDBDataset"), &source);
    // UsesTotalPages lets a caller know that the text needs the page count, so it can evaluate the
    // text again once the count is known.
    EXPECT_TRUE(text.UsesTotalPages());
    TReportContext context;
    context.Page = 2;
    // While TotalPages is not given, the built-in prints TotalPagesMark in its place, for later
    // replacement.
    EXPECT_EQ(text.Evaluate(context), QStringLiteral("Page 2 of ") + TReportExpressionText::TotalPagesMark);
    context.TotalPages = 9;
    EXPECT_EQ(text.Evaluate(context), QStringLiteral("Page 2 of 9"));
    EXPECT_FALSE(
        TReportExpressionText(QStringLiteral("[Page]"), QStringLiteral("frDBDataset"), &source).UsesTotalPages());
}

} // namespace
