/*
 * Checks that report templates load, prepare and print, and that bad input is refused. The shipped
 * templates in the resource folder must load, carry their file's name and prepare at least one
 * page over CollectionLikeSource. The Value List's large totals are exported to PDF and found word
 * by word in their columns. Display names are derived from paths. Foreign, broken and missing
 * files must raise EReportError naming the file and the fault. Templates that parse but ask for
 * data the source lacks must be refused by TReportEngine::Prepare.
 */
#include "platform/report/ReportTemplate.h"

#include "ReportTestSupport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportRenderer.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tuple>

namespace {

TEST(ReportTemplate, ShippedTemplatesLoadAndPrepareOverTheReportColumns)
{
    const QDir folder(QStringLiteral(VELORA_RESOURCE_DIR "/Reports"));
    // Sorted by name and filtered on the template extension, so the fixed list below holds
    // whatever order the folder gives; adding or renaming a shipped template makes this comparison
    // fail.
    const QStringList files = folder.entryList({ QLatin1Char('*') + ReportTemplateExtension }, QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({ "Album.vrpt", "List.vrpt", "Value List.vrpt" }));
    const TReportTableSource source = CollectionLikeSource();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // One failing template reports its message and the loop goes on with the others instead of
        // ending the test.
        try {
            const TReportTemplate reportTemplate = LoadReportTemplate(folder.filePath(file));
            // The name is the file name without the extension, e.g. "Value List" for "Value
            // List.vrpt".
            EXPECT_EQ(reportTemplate.Name + ReportTemplateExtension, file);
            EXPECT_EQ(reportTemplate.DataSetName, QStringLiteral("frDBDataset"));
            const TPreparedReport report = TReportEngine::Prepare(reportTemplate, source);
            EXPECT_GE(report.PageCount(), 1);
        } catch (const EReportError& error) {
            ADD_FAILURE() << error.Message().toStdString();
        }
    }
}

// The shipped Value List over a thousand records worth 2,469,179,750.00 together: its
// totals print whole on one line inside their columns, as poppler reads the PDF, where
// they once wrapped and showed "2,".
TEST(ReportTemplate, TheValueListPrintsLargeTotalsWhole)
{
    const TReportTemplate valueList
        = LoadReportTemplate(QStringLiteral(VELORA_RESOURCE_DIR "/Reports/Value List") + ReportTemplateExtension);
    TReportTableSource source(
        { "COU_NAME", "NAME", "ISSUED_YEAR", "QUANTITY", "PURCHASE_DATE", "PURCHASE_VALUE", "SELL_VALUE1" });
    // Every record is the same, so the sums are plain products: 1000 × 2469179.75 =
    // 2,469,179,750.00 and 1000 × 9876543.21 = 9,876,543,210.00, the two totals looked for below.
    for (int i = 0; i < 1000; ++i)
        source.AddRecord({ QStringLiteral("Austria"), QStringLiteral("Stamp %1").arg(i), 1900, 1, QVariant(),
            2469179.75, 9876543.21 });
    const TPreparedReport report = TReportEngine::Prepare(valueList, source);
    QTemporaryDir folder;
    const QString pdfName = folder.filePath(QStringLiteral("values.pdf"));
    // An empty string means the export succeeded; otherwise the returned message is shown by the
    // failed assert.
    ASSERT_EQ(ExportReportToPdf(report, pdfName), QString());
    const TPdfText pdf = ReadPdfText(pdfName);
    ASSERT_EQ(pdf.Error, QString());

    // The expected strings use the default locale, so the test expects the report to group digits
    // the same way under whatever locale it runs.
    const QLocale locale;
    // The group footer and the summary each print both totals; the columns run from
    // 144 to 170 mm and from 170 to 198 mm on the page.
    const std::vector<std::tuple<QString, qreal, qreal>> totals {
        { locale.toString(2469179750.0, 'f', 2), 144, 170 },
        { locale.toString(9876543210.0, 'f', 2), 170, 198 },
    };
    // Each total must appear exactly twice as one whole word, and each place must lie inside its
    // column, with 0.1 mm allowed for rounding in the coordinates read back.
    for (const auto& [text, left, right] : totals) {
        SCOPED_TRACE(text.toStdString());
        int found = 0;
        for (const TPdfWord& word : pdf.Words)
            if (word.Text == text) {
                ++found;
                EXPECT_GE(word.Box.left(), left - 0.1);
                EXPECT_LE(word.Box.right(), right + 0.1);
            }
        EXPECT_EQ(found, 2);
    }
}

TEST(ReportTemplate, DisplayNameDropsEveryExtension)
{
    // Repeated extensions are all dropped, a blank inside the name stays, and an upper-case
    // ".VRPT" is kept as part of the name.
    EXPECT_EQ(ReportTemplateDisplayName(QStringLiteral("/x/list.vrpt.vrpt")), QStringLiteral("list"));
    EXPECT_EQ(ReportTemplateDisplayName(QStringLiteral("/x/Value List.vrpt")), QStringLiteral("Value List"));
    EXPECT_EQ(ReportTemplateDisplayName(QStringLiteral("/x/List.VRPT")), QStringLiteral("List.VRPT"));
}

// One refused case: its name for the trace, the raw bytes written to the file, and a fragment the
// message must hold.
struct TRefusedCase
{
    const char* Name;
    QByteArray Content;
    const char* Message; // a piece of the message the user reads
};

// Files that are not ours or are broken are refused with a message naming the file and
// the fault, never loaded half; a page the program does not take is refused as such, not
// as a damaged file.
TEST(ReportTemplate, ForeignAndBrokenFilesAreRefusedWithAClearMessage)
{
    // The smallest valid page element, spliced into cases that must fail for some other reason.
    const QByteArray page = R"(<page paper="A4"/>)";
    // The fragments separate three outcomes: content that is not ours at all, XML that is cut off,
    // and well-formed templates that break a rule and name it. With margin-left 150 and
    // margin-right 60 on A4's 210 mm width, no room is left between the margins.
    const std::vector<TRefusedCase> cases {
        { "foreign XML", R"(<?xml version="1.0"?><TfrxReport Version="4.0"><TfrxReportPage/></TfrxReport>)",
            "is not a Velora report template" },
        { "not XML at all", QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11), "is not a Velora report template" },
        { "empty file", QByteArray(), "is not a Velora report template" },
        { "cut off", R"(<velora-report version="1"><page paper="A4"/><band kind="master-data" height="5"><text x="0")",
            "is damaged" },
        { "newer format", R"(<velora-report version="7">)" + page + "</velora-report>",
            "newer version of the program (format 7)" },
        { "no version", "<velora-report>" + page + "</velora-report>", "the format version is missing" },
        { "no page", R"(<velora-report version="1"></velora-report>)", "the page settings are missing" },
        { "unknown element", R"(<velora-report version="1">)" + page + "<script>x</script></velora-report>",
            "unknown element <script> (line 1)" },
        { "unknown band kind",
            R"(<velora-report version="1">)" + page + R"(<band kind="detail" height="5"/></velora-report>)",
            "\"detail\" is not a value for kind" },
        { "bad length",
            R"(<velora-report version="1">)" + page + R"(<band kind="summary" height="ten"/></velora-report>)",
            "\"ten\" is not a length for height" },
        { "bad colour",
            R"(<velora-report version="1">)" + page
                + R"(<band kind="summary" height="5"><rect fill="#zz"/></band></velora-report>)",
            "\"#zz\" is not a colour for fill" },
        { "group without condition",
            R"(<velora-report version="1">)" + page + R"(<band kind="group-header" height="5"/></velora-report>)",
            "a group header without condition" },
        { "two master bands",
            R"(<velora-report version="1">)" + page
                + R"(<band kind="master-data" height="5"/><band kind="master-data" height="5"/></velora-report>)",
            "holds one master data band at most" },
        { "margins eat the page",
            R"(<velora-report version="1"><page paper="A4" margin-left="150" margin-right="60"/></velora-report>)",
            "cannot be used. The page is too small for its margins." },
        { "page longer than any paper",
            R"(<velora-report version="1"><page paper="A4" width="210" height="10000"/></velora-report>)",
            "cannot be used. The page is 210 × 10000 mm, but a page can be at most 5080 mm (200 inches) wide and "
            "high" },
        { "columns wider than the page",
            R"(<velora-report version="1"><page paper="A4" columns="4" column-gap="60"/></velora-report>)",
            "cannot be used. 4 columns do not fit on the page." },
        { "bad picture data",
            R"(<velora-report version="1">)" + page
                + R"(<band kind="summary" height="5"><picture>!!not base64!!</picture></band></velora-report>)",
            "the embedded picture is not Base64" },
    };
    // One folder serves all cases; the file is truncated on each write, so a short case such as
    // the empty file never keeps bytes from a longer one before it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const TRefusedCase& refused : cases) {
        SCOPED_TRACE(refused.Name);
        const QString fileName = folder.filePath(QStringLiteral("Broken") + ReportTemplateExtension);
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(refused.Content);
        file.close();
        try {
            // Any return counts as a failure, since a refused file must never come back partly
            // loaded.
            LoadReportTemplate(fileName);
            ADD_FAILURE() << "accepted";
        } catch (const EReportError& error) {
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(refused.Message))) << error.Message().toStdString();
            // The message must carry the full path written above, not just the fault.
            EXPECT_TRUE(error.Message().contains(fileName)) << error.Message().toStdString();
        }
    }
}

TEST(ReportTemplate, MissingFileIsReported)
{
    try {
        // The folder does not exist, so opening fails before any parsing, and the message must
        // begin with the quoted path.
        LoadReportTemplate(QStringLiteral("/nonexistent/Gone.vrpt"));
        ADD_FAILURE() << "accepted";
    } catch (const EReportError& error) {
        EXPECT_TRUE(
            error.Message().startsWith(QStringLiteral("Cannot open the report template '/nonexistent/Gone.vrpt'")))
            << error.Message().toStdString();
    }
}

// What a template asks of the data is checked before the first page, so a template written
// for other data never prints a report with silent holes.
TEST(ReportTemplate, TemplatesAskingForWhatTheDataLacksAreRefusedAtPreparation)
{
    // Each pair is an object placed in the master data band and a fragment of the refusal. All of
    // them parse, even the unclosed bracket, so only preparation can refuse them.
    const std::vector<std::pair<QString, QString>> cases {
        { R"(<text>[frDBDataset."NO_SUCH"]</text>)",
            "the field \"NO_SUCH\", which the dataset \"frDBDataset\" does not have" },
        { R"(<picture field="PHOTO"/>)", "the field \"PHOTO\"" },
        { R"(<text>[Other."NAME"]</text>)", "the dataset \"Other\"" },
        { R"(<text>[Average(frDBDataset."NAME")]</text>)", "the unknown expression [Average(frDBDataset.\"NAME\")]" },
        { R"(<text>[Sum(frDBDataset."PRICE")]</text>)", "the field \"PRICE\"" },
        { R"(<text>[Page</text>)", "has no closing bracket" },
    };
    // The source has only NAME, so NO_SUCH, PHOTO and PRICE are missing. Average is refused as an
    // unknown expression even though its field exists.
    const TReportTableSource source({ QStringLiteral("NAME") });
    for (const auto& [object, message] : cases) {
        SCOPED_TRACE(object.toStdString());
        const QString xml = QStringLiteral(
            R"(<velora-report version="1"><page paper="A4"/><band kind="master-data" height="5">%1</band></velora-report>)")
                                .arg(object);
        // Parsing stays outside the try, so a parse error ends the test as an uncaught exception
        // instead of passing as a refusal.
        const TReportTemplate reportTemplate = ParseReportTemplate(xml.toUtf8(), QStringLiteral("t"));
        try {
            TReportEngine::Prepare(reportTemplate, source);
            ADD_FAILURE() << "prepared";
        } catch (const EReportError& error) {
            EXPECT_TRUE(error.Message().contains(message)) << error.Message().toStdString();
        }
    }
}

} // namespace
