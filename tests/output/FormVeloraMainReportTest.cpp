/*
 * Drives the report window end to end with gtest. Each fixture test writes template files into two
 * temporary folders, points the global settings at them, shows the window and waits until
 * start-up, preparation, the preview timer and the stop dialog have all finished. Two standalone
 * tests check the query text builders directly. Many tests open a copy of a sample or empty
 * collection database. Their checks read the window's dataset, the prepared report's text lines,
 * exported files and the messages captured by TestMessages. The exported files are read back with
 * QImage, pdfinfo, pdftotext or a Python xlrd script.
 */
#include "output/FormVeloraMainReport.h"

#include "FileSizeLimit.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraGenerateCollection.h"
#include "framework/DataModuleTessel.h"
#include "framework/FormVeloraDlgMsgWithStopButton.h"
#include "framework/TesSettings.h"
#include "output/FormVeloraMainReportExport.h"
#include "output/FormVeloraMainReportSql.h"
#include "platform/AtomicFile.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/report/ReportDesignerWindow.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>

// The report window on real template files in two folders and a real collection file.

namespace {

// Millisecond limit for every qWaitFor and every waitForFinished, so a preparation or external
// tool that never ends fails the test instead of blocking it.
constexpr int Deadline = 60000;

// A one-band template: a title that tells the file apart, then one line per record.
QByteArray TemplateXml(const QString& ATitle, const QString& AField = QStringLiteral("NAME"))
{
    // The master-data band repeats once per record of frDBDataset, so the prepared report holds
    // the title line and then one line per record. The two-string arg fills %1 with ATitle and %2
    // with AField in one pass; for example, TemplateXml("List", "INDEX_AUTO_SHOW") prints "List"
    // followed by each record's INDEX_AUTO_SHOW value.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<velora-report version="1" dataset="frDBDataset">
  <page paper="A4" orientation="portrait" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
  <band kind="report-title" height="12">
    <text x="0" y="0" width="180" height="9" font-size="14">%1</text>
  </band>
  <band kind="master-data" height="6">
    <text x="0" y="0" width="180" height="5" font-size="9">[frDBDataset."%2"]</text>
  </band>
</velora-report>
)")
        .arg(ATitle, AField)
        .toUtf8();
}

void WriteFile(const QString& AFileName, const QByteArray& AContents)
{
    QFile file(AFileName);
    // ASSERT_TRUE in a void helper returns only from this helper, so the calling test goes on and
    // fails later on the file it expected.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << AFileName.toStdString();
    // The QFile destructor closes the file when the helper returns, so the contents are on disk
    // before the window lists or reads the template.
    file.write(AContents);
}

QByteArray ReadAll(const QString& AFileName)
{
    QFile file(AFileName);
    // A missing or unreadable file gives the marker "<missing>" instead of an empty array, so a
    // comparison with expected bytes fails with a telling value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every text of the prepared report, page by page, in one string.
QString ReportText(const TPreparedReport* AReport)
{
    QString text;
    // A null report, as after a broken template or a stop, gives an empty string rather than a
    // crash.
    if (!AReport)
        return text;
    for (const TReportPage& page : AReport->Pages)
        for (const TReportItem& item : page.Items)
            for (const TReportTextLine& line : item.Lines)
                text += line.Text + QLatin1Char('\n');
    return text;
}

// Fixture that gives each test its own program and user template folders, a data module the window
// reaches through the global DMTessel, and the window itself. The window is built only by
// ShowWindow, so tests can open a database and write templates first.
class ReportWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // FTessel owns the data module; DMTessel is set to the same object so code that reads the
        // global finds it while the test runs.
        FTessel = std::make_unique<TDMTessel>();
        DMTessel = FTessel.get();
        // QTemporaryDir creates its folder on construction; an invalid one means there is nowhere
        // to write templates, so the test stops here.
        ASSERT_TRUE(FProgram.isValid() && FUser.isValid());
        // mkpath creates both nested levels, giving the Resource/Reports layout that
        // ProgramReports returns.
        ASSERT_TRUE(QDir(FProgram.path()).mkpath(QStringLiteral("Resource/Reports")));
        // Settings is global, so each test points both folders at its own temporary ones before
        // the window is built; both end in '/' like the helpers below.
        Settings->ApplicationPath = FProgram.path() + QLatin1Char('/');
        Settings->UserReporsPath = FUser.path() + QLatin1Char('/');
    }

    void TearDown() override
    {
        // The window goes first, while DMTessel and the folders still exist; the members are
        // destroyed after TearDown in reverse order of declaration, FTessel after the folders.
        FWindow.reset();
        DMTessel = nullptr;
    }

    // Both helpers end in '/', so file names are appended directly.
    QString ProgramReports() const { return FProgram.path() + QStringLiteral("/Resource/Reports/"); }
    QString UserReports() const { return FUser.path() + QLatin1Char('/'); }

    // Lists the templates, opens the query and waits for the first preview to end.
    void ShowWindow(const QString& AFilter = QString(), const QString& AOrderBy = QString())
    {
        FWindow = std::make_unique<TfrmVeloraMainReport>();
        // Assigned before show() because the test next waits for tmrFormShow to stop and for the
        // first preview, both of which come after the window appears.
        FWindow->FsMainFormFilter = AFilter;
        FWindow->FsMainOrderBy = AOrderBy;
        // A fixed size gives the preview a known area for the zoom and scroll checks.
        FWindow->resize(900, 700);
        FWindow->show();
        // qWaitFor keeps processing events until the condition holds or Deadline passes, so the
        // window's timers can fire meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !FWindow->tmrFormShow->isActive(); }, Deadline));
        WaitForPreview();
    }

    void WaitForPreview()
    {
        // All three must hold at once. Preparing() alone could be false in the gap before
        // tmrPreview fires, and frmStop is null only once the stop dialog is gone.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !FWindow->Preparing() && !FWindow->tmrPreview->isActive() && !FWindow->frmStop; },
            Deadline));
    }

    QStringList ListedNames() const
    {
        // Names are taken in combo box order, duplicates included, so tests compare them with the
        // expected sorted list as a whole.
        QStringList names;
        for (int i = 0; i < FWindow->lcbReportList->count(); ++i)
            names << FWindow->lcbReportList->itemText(i);
        return names;
    }

    // Declared first so it is destroyed last, after the window, data module and folders are gone.
    TTestVelora FVelora;
    std::unique_ptr<TDMTessel> FTessel;
    QTemporaryDir FProgram;
    QTemporaryDir FUser;
    std::unique_ptr<TfrmVeloraMainReport> FWindow;
};

} // namespace

// Only the page's own computed keys go: sorting the report by them would make it fail.
TEST(ReportQuery, TheOrderByKeepsOnlyKeysOfTheReportQuery)
{
    // Each row gives an order clause and what must remain. " ORDER BY STATUS_ID DESC
    // ,COL.COU_NAME,STATUS_NAME" keeps only COL.COU_NAME together with its leading " ORDER BY ",
    // and the separators of the dropped keys go with them. An empty clause stays empty. A clause
    // whose every key is dropped becomes empty, not a bare " ORDER BY ". NAME_YEAR,
    // INDEX_AUTO_SHOW and a quoted "SIZE" are kept.
    const struct
    {
        const char* Given;
        const char* Expected;
    } cases[] = {
        { "", "" },
        { " ORDER BY COL.NAME", " ORDER BY COL.NAME" },
        { " ORDER BY COL.NAME DESC ,COL.ISSUED_YEAR", " ORDER BY COL.NAME DESC ,COL.ISSUED_YEAR" },
        { " ORDER BY STATUS_NAME", "" },
        { " ORDER BY STATUS_ID DESC ,COL.COU_NAME,STATUS_NAME", " ORDER BY COL.COU_NAME" },
        { " ORDER BY NAME_YEAR DESC ,INDEX_AUTO_SHOW", " ORDER BY NAME_YEAR DESC ,INDEX_AUTO_SHOW" },
        { " ORDER BY COL.\"SIZE\"", " ORDER BY COL.\"SIZE\"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportOrderBy(QString::fromLatin1(c.Given)), QString::fromLatin1(c.Expected)) << c.Given;
}

TEST(ReportQuery, TheQueryCastsTheYearWideEnoughAndEndsWithFilterAndOrder)
{
    // STATUS_NAME is dropped from the order, so the expected tail ends with COL.NAME alone. The
    // tail is compared character for character, doubled spaces around the filter and order
    // included.
    const QString sql = ReportDataSetSql(
        QStringLiteral(" WHERE COL.ISSUED_YEAR > 1900"), QStringLiteral(" ORDER BY STATUS_NAME,COL.NAME"));
    EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT   COL.NAME, COL.COU_NAME, ")));
    // Eleven characters hold any 32-bit integer with its sign: -2147483648 is eleven long, and the
    // year -12345 used below needs six.
    EXPECT_TRUE(sql.contains(QStringLiteral("CAST(COL.ISSUED_YEAR AS VARCHAR(11))")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral("AS KEW ON (KEW.COL_ID = COL.ID)  WHERE COL.ISSUED_YEAR > 1900  ORDER BY "
                                            "COL.NAME")))
        << sql.toStdString();
}

// Both folders are read; a template in both is listed twice, each entry with its own
// file; the extension matches in any letter case but only its usual spelling is removed
// from the name, wherever it occurs.
TEST_F(ReportWindow, TheTemplateListComesFromBothFolders)
{
    // Seven entries test the listing rules. Album is in both folders. list.vrpt.vrpt loses every
    // ".vrpt" and is listed as "list". Shouting.VRPT matches in upper case but keeps its suffix.
    // notes.txt is not listed, and neither is the folder Folder.vrpt.
    WriteFile(ProgramReports() + QStringLiteral("Album.vrpt"), TemplateXml(QStringLiteral("Shipped album")));
    WriteFile(ProgramReports() + QStringLiteral("list.vrpt.vrpt"), TemplateXml(QStringLiteral("List")));
    WriteFile(ProgramReports() + QStringLiteral("Shouting.VRPT"), TemplateXml(QStringLiteral("Shouting")));
    WriteFile(ProgramReports() + QStringLiteral("notes.txt"), "not a template");
    ASSERT_TRUE(QDir(ProgramReports()).mkdir(QStringLiteral("Folder.vrpt")));
    WriteFile(UserReports() + QStringLiteral("Album.vrpt"), TemplateXml(QStringLiteral("My own album")));
    WriteFile(UserReports() + QStringLiteral("Zoo.vrpt"), TemplateXml(QStringLiteral("Zoo")));

    ShowWindow();
    // The order does not follow character codes: "list" comes before "Shouting.VRPT" and "Zoo",
    // although 'S' and 'Z' sort before 'l' by code.
    EXPECT_EQ(ListedNames(), (QStringList { "Album", "Album", "list", "Shouting.VRPT", "Zoo" }));
    // cdsReportList holds one record per listed entry, both Album files included, so five.
    EXPECT_EQ(FWindow->cdsReportList->RecordCount(), 5);

    // The first by name is chosen and previewed at once.
    EXPECT_EQ(FWindow->lcbReportList->currentIndex(), 0);
    // pnlClient switches to the preview widget once a template is chosen, instead of
    // labChooseReport.
    EXPECT_EQ(FWindow->pnlClient->currentWidget(), static_cast<QWidget*>(FWindow->frxPreview));

    // Each Album entry previews its own file.
    for (const auto& [file, title] : { std::pair { ProgramReports() + "Album.vrpt", QString("Shipped album") },
             std::pair { UserReports() + "Album.vrpt", QString("My own album") } }) {
        // Selection goes by file path, because the two Album entries share a name; the FILE_PATH
        // field and the printed title then prove which file was used.
        ASSERT_TRUE(FWindow->SelectTemplateFile(file)) << file.toStdString();
        WaitForPreview();
        EXPECT_EQ(FWindow->cdsReportList->FieldByName(QStringLiteral("FILE_PATH"))->AsString(), file);
        EXPECT_TRUE(ReportText(FWindow->frxPreview->Report()).contains(title)) << title.toStdString();
    }
    // TestMessages records every message the window shows; none may appear for valid templates.
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
}

// Without templates there is nothing to preview, print, export or design.
TEST_F(ReportWindow, AnEmptyTemplateListDisablesTheOutputActions)
{
    // No database copy is opened here and no template is written, so the list is empty.
    ShowWindow();
    EXPECT_EQ(FWindow->lcbReportList->count(), 0);
    for (QAction* action : { FWindow->acnPreview, FWindow->acnPrint, FWindow->acnPrintDialog, FWindow->acnEditPreview })
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    for (QAction* action : FWindow->FExportActions)
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    // With nothing chosen, the client stack shows labChooseReport, while Close stays available.
    EXPECT_EQ(FWindow->pnlClient->currentWidget(), static_cast<QWidget*>(FWindow->labChooseReport));
    EXPECT_TRUE(FWindow->acnClose->isEnabled());
}

// The report query on the sample collection: every record without a filter, the handed
// over filter and order otherwise, even when the order names the page's own keys.
TEST_F(ReportWindow, TheReportDataSetFollowsTheHandedOverFilterAndOrder)
{
    FVelora.OpenCopy(TTestDatabase::tdSample);
    WriteFile(ProgramReports() + QStringLiteral("List.vrpt"), TemplateXml(QStringLiteral("List")));

    // The count is read straight from the table, so it does not depend on the window's query.
    const int all = DMVelora->ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toInt();
    // More than ten records make the even-ID filter below select a real subset.
    ASSERT_GT(all, 10);

    ShowWindow();
    TDataSet* data = FWindow->tabCollectionList;
    ASSERT_TRUE(data->Active());
    EXPECT_EQ(data->RecordCount(), all);
    QStringList fieldNames;
    for (int i = 0; i < data->FieldCount(); ++i)
        fieldNames << data->Fields(i)->FieldName();
    // The query's columns, in order, must be those that ReportDataSetFieldNames returns.
    EXPECT_EQ(fieldNames, ReportDataSetFieldNames()); // what the designer offers
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    // Resetting drops the first window, so the next ShowWindow builds a new one that reads the new
    // filter and order at start.
    FWindow.reset();

    // Every other record by number, newest first; the status key of the page is dropped.
    ShowWindow(QStringLiteral(" WHERE MOD(COL.ID, 2) = 0"), QStringLiteral(" ORDER BY STATUS_NAME,COL.ID DESC "));
    ASSERT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
    data = FWindow->tabCollectionList;
    ASSERT_TRUE(data->Active());
    // Exactly half of the records must pass the even-ID filter.
    EXPECT_EQ(data->RecordCount(), all / 2);
    QString previous;
    for (data->First(); !data->Eof(); data->Next()) {
        const QString number = data->FieldByName(QStringLiteral("INDEX_AUTO_SHOW"))->AsString();
        // Every number has seven characters, so comparing the strings matches comparing the
        // numbers: "0000104" sorts after "0000012" as 104 does after 12.
        EXPECT_EQ(number.size(), 7);
        // Each number must be even, like the filter on COL.ID.
        EXPECT_EQ(number.toInt() % 2, 0);
        if (!previous.isEmpty()) {
            EXPECT_LT(number, previous);
        }
        previous = number;
        const QString name = data->FieldByName(QStringLiteral("NAME"))->AsString();
        const QVariant year = data->FieldByName(QStringLiteral("ISSUED_YEAR"))->AsVariant();
        // NAME_YEAR is the name, two spaces and the year in brackets; a record named X from 1900
        // gives "X  (1900)", and one without a year gives "X  ()".
        EXPECT_EQ(data->FieldByName(QStringLiteral("NAME_YEAR"))->AsString(),
            name + QStringLiteral("  (") + (year.isNull() ? QString() : year.toString()) + QLatin1Char(')'));
    }
    // At least one page must be prepared from the filtered data.
    EXPECT_GT(FWindow->frxPreview->PageCount(), 0);
}

// A year of five digits or with a sign still fits the name with its year.
TEST_F(ReportWindow, AWideYearDoesNotBreakTheReport)
{
    FVelora.OpenCopy(TTestDatabase::tdSample);
    // The first record gets a six-character year with a sign, which must fit the VARCHAR(11) cast
    // and reach the printed NAME_YEAR.
    DMVelora->ADConnection1->Execute(QStringLiteral(
        "UPDATE STM_COLLECTION SET ISSUED_YEAR = -12345 WHERE ID = (SELECT MIN(ID) FROM STM_COLLECTION)"));
    WriteFile(ProgramReports() + QStringLiteral("List.vrpt"), TemplateXml(QStringLiteral("List"), "NAME_YEAR"));
    ShowWindow(QString(), QStringLiteral(" ORDER BY COL.ID"));
    ASSERT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
    EXPECT_TRUE(ReportText(FWindow->frxPreview->Report()).contains(QStringLiteral("(-12345)")));
}

// A money column the template gives no number format is printed as the grid shows it,
// not with the engine's single-precision noise.
TEST_F(ReportWindow, MoneyIsPrintedAsTheGridShowsIt)
{
    // An empty collection with two records of 12.3 makes the expected lines and their sum exact:
    // two "12.30" and one "24.60".
    FVelora.OpenCopy(TTestDatabase::tdEmpty);
    for (const char* name : { "Money", "More" })
        DMVelora->ADConnection1->Execute(
            QStringLiteral("INSERT INTO STM_COLLECTION (NAME, PURCHASE_VALUE) VALUES (?, 12.3)"),
            { QString::fromLatin1(name) });
    // The values, and their sum in the summary.
    QByteArray xml = TemplateXml(QStringLiteral("Values"), "PURCHASE_VALUE");
    // A summary band is added by replacing the closing tag, so the sum prints once after all
    // records.
    xml.replace("</velora-report>",
        "  <band kind=\"summary\" height=\"6\">\n"
        "    <text x=\"0\" y=\"0\" width=\"180\" height=\"5\">[Sum(frDBDataset.\"PURCHASE_VALUE\")]</text>\n"
        "  </band>\n</velora-report>");
    WriteFile(ProgramReports() + QStringLiteral("List.vrpt"), xml);
    ShowWindow();
    ASSERT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
    const QString text = ReportText(FWindow->frxPreview->Report());
    // Exactly two data lines read "12.30"; a single-precision 12.3 is not exactly 12.3, so
    // printing more digits would show trailing noise, which the "12.300" checks exclude.
    EXPECT_EQ(text.count(QStringLiteral("\n12.30\n")), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n24.60\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("12.300"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("24.600"))) << text.toStdString();
}

// A filter the engine refuses is shown with the engine's text, and the window stays
// usable with its templates.
TEST_F(ReportWindow, AFailingFilterShowsItsError)
{
    FVelora.OpenCopy(TTestDatabase::tdSample);
    WriteFile(ProgramReports() + QStringLiteral("List.vrpt"), TemplateXml(QStringLiteral("List")));
    // A column the table lacks makes the engine refuse the query when the window opens it.
    ShowWindow(QStringLiteral(" WHERE COL.NO_SUCH_COLUMN = 1"));
    ASSERT_FALSE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
    // The first message must be an error whose text names the column, showing the engine's own
    // text is passed on.
    EXPECT_TRUE(TestMessages::Shown().first().Text.contains(QStringLiteral("NO_SUCH_COLUMN")))
        << TestMessages::Shown().first().Text.toStdString();
    // The query stays closed, yet the template list and the Preview action remain usable.
    EXPECT_FALSE(FWindow->tabCollectionList->Active());
    EXPECT_EQ(FWindow->lcbReportList->count(), 1);
    EXPECT_TRUE(FWindow->acnPreview->isEnabled());
}

// A broken template file says so instead of showing an empty page.
TEST_F(ReportWindow, ABrokenTemplateShowsItsError)
{
    // A truncated element makes the template unreadable as XML.
    WriteFile(ProgramReports() + QStringLiteral("Broken.vrpt"), "<velora-report version=\"1\"><band");
    ShowWindow();
    // Exactly one error appears, and it names the file by its listed name.
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(TestMessages::Shown().first().Text.contains(QStringLiteral("Broken")))
        << TestMessages::Shown().first().Text.toStdString();
}

// Stop while the report prepares: no pages, no error, the window usable again.
TEST_F(ReportWindow, StopWhilePreparingLeavesNoReportAndNoError)
{
    FVelora.OpenCopy(TTestDatabase::tdSample);
    WriteFile(ProgramReports() + QStringLiteral("List.vrpt"), TemplateXml(QStringLiteral("List")));
    ShowWindow();
    ASSERT_GT(FWindow->frxPreview->PageCount(), 0);

    bool finished = false;
    // PreviewFinished marks the end of the preparation that the trigger below starts, stopped or
    // not.
    QObject::connect(FWindow.get(), &TfrmVeloraMainReport::PreviewFinished, [&finished] { finished = true; });
    FWindow->acnPreview->trigger();
    // The stop dialog exists right after the trigger returns, and the template list is disabled
    // while preparation runs.
    ASSERT_TRUE(FWindow->frmStop);
    EXPECT_FALSE(FWindow->lcbReportList->isEnabled());
    // Clicking Stop ends the preparation early; the test then waits for PreviewFinished, not for
    // WaitForPreview.
    FWindow->frmStop->btnStop->click();
    ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, Deadline));
    EXPECT_FALSE(FWindow->frmStop);
    // A stopped report leaves no pages and no message. The list comes back, and Print stays off
    // because nothing was prepared.
    EXPECT_EQ(FWindow->frxPreview->PageCount(), 0);
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_TRUE(FWindow->lcbReportList->isEnabled());
    EXPECT_FALSE(FWindow->acnPrint->isEnabled());

    // The next preview works as before.
    FWindow->acnPreview->trigger();
    WaitForPreview();
    EXPECT_GT(FWindow->frxPreview->PageCount(), 0);
}

// The zoom actions, each from a given start; the zoom never goes below a quarter.
TEST_F(ReportWindow, ZoomActionsFollowTheirRules)
{
    FVelora.OpenCopy(TTestDatabase::tdSample);
    WriteFile(ProgramReports() + QStringLiteral("List.vrpt"), TemplateXml(QStringLiteral("List")));
    ShowWindow();
    TReportPreview* preview = FWindow->frxPreview;
    ASSERT_GT(preview->PageCount(), 0);
    // The first preview opens in page-width mode.
    EXPECT_EQ(preview->ZoomMode(), TReportZoomMode::PageWidth);

    // Each row sets a start zoom, triggers one action and checks the mode, plus the zoom where it
    // is not 0. Zoom in from 0.5 gives 0.75, and zoom out from 0.75 gives 0.5. Zoom out at 0.25
    // and zoom in at 5 stay put. FZoomActions entries 0, 2 and 6 set 5, 1.5 and 0.25.
    const struct
    {
        qreal Start;
        QAction* Action;
        qreal Zoom; // 0: a fitted zoom of the mode below
        TReportZoomMode Mode;
    } cases[] = {
        { 0.5, FWindow->acnZoomIn, 0.75, TReportZoomMode::Custom },
        { 0.75, FWindow->acnZoomOut, 0.5, TReportZoomMode::Custom },
        { 0.25, FWindow->acnZoomOut, 0.25, TReportZoomMode::Custom },
        { 5, FWindow->acnZoomIn, 5, TReportZoomMode::Custom },
        { 2, FWindow->acn100Percent, 1, TReportZoomMode::Custom },
        { 1, FWindow->FZoomActions.at(0), 5, TReportZoomMode::Custom },
        { 1, FWindow->FZoomActions.at(2), 1.5, TReportZoomMode::Custom },
        { 1, FWindow->FZoomActions.at(6), 0.25, TReportZoomMode::Custom },
        { 1, FWindow->acnWholePage, 0, TReportZoomMode::WholePage },
        { 1, FWindow->acnPageWidth, 0, TReportZoomMode::PageWidth },
    };
    for (const auto& c : cases) {
        // The start is set in every row, so no row depends on the one before it.
        preview->SetZoom(c.Start);
        c.Action->trigger();
        const std::string label = c.Action->text().toStdString() + " from " + std::to_string(c.Start);
        EXPECT_EQ(preview->ZoomMode(), c.Mode) << label;
        // Fitted modes depend on the window size, so only their mode is checked.
        if (c.Zoom > 0) {
            EXPECT_DOUBLE_EQ(preview->Zoom(), c.Zoom) << label;
        }
    }

    // Zooming in keeps the place within the page; zooming out below three quarters shows
    // the page from its top.
    preview->SetZoom(1.5);
    preview->ScrollBy(400);
    const qreal position = preview->VerticalPosition();
    ASSERT_GT(position, 0);
    FWindow->acnZoomIn->trigger();
    EXPECT_NEAR(preview->VerticalPosition(), position, 0.02);
    preview->SetZoom(0.75);
    preview->ScrollBy(100);
    FWindow->acnZoomOut->trigger();
    EXPECT_DOUBLE_EQ(preview->VerticalPosition(), 0);

    // The window's wheel scrolls the page; the thumbnail strip follows its toggle.
    preview->SetZoom(1.5);
    const qreal top = preview->VerticalPosition();
    // A y delta of -240 is two wheel notches downward at Qt's 120 per notch. It is sent to the
    // window, not the preview, and must still move the page down.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(FWindow.get(), &wheel);
    EXPECT_GT(preview->VerticalPosition(), top);
    // The thumbnail action toggles: the first trigger shows the strip, the second hides it.
    FWindow->acnThumbnails->trigger();
    EXPECT_TRUE(preview->ThumbnailsVisible());
    FWindow->acnThumbnails->trigger();
    EXPECT_FALSE(preview->ThumbnailsVisible());

    // The page actions move through the report.
    FWindow->acnLastPage->trigger();
    EXPECT_EQ(preview->PageNo(), preview->PageCount());
    // arg fills both %1 with the locale's form of the page count; 12 pages give "Page: 12 of 12
    // Pages".
    EXPECT_EQ(FWindow->labPageNumber->text(),
        QStringLiteral("Page: %1 of %1 Pages").arg(QLocale().toString(preview->PageCount())));
    FWindow->acnFirstPage->trigger();
    EXPECT_EQ(preview->PageNo(), 1);
}

// An export chosen from the menu goes through the export box, writes the file and
// opens it; the PDF is read back by poppler.
TEST_F(ReportWindow, APdfExportFromTheMenuHoldsTheRecords)
{
    FVelora.OpenCopy(TTestDatabase::tdSample);
    WriteFile(ProgramReports() + QStringLiteral("List.vrpt"), TemplateXml(QStringLiteral("Stamp list")));
    ShowWindow(QString(), QStringLiteral(" ORDER BY COL.ID"));
    ASSERT_GT(FWindow->frxPreview->PageCount(), 0);
    TDataSet* data = FWindow->tabCollectionList;
    data->First();
    const QString firstName = data->FieldByName(QStringLiteral("NAME"))->AsString();
    ASSERT_FALSE(firstName.isEmpty());

    QStringList opened;
    // The window's opener is replaced by a recorder, so no viewer is started and the test can
    // check which file would have been opened.
    FWindow->FOpenExportedFile = [&opened](const QString& AFileName) { opened << AFileName; };
    const QString target = UserReports() + QStringLiteral("list.pdf");
    bool boxSeen = false;
    // The export box is modal, so trigger() below does not return until the box closes. The
    // zero-delay timer runs inside the box's event loop, waits for it to be the active modal
    // widget, fills in the target and clicks OK.
    QTimer::singleShot(0, [&] {
        // A failed ASSERT here returns only from the lambda, so boxSeen is checked after trigger()
        // to catch a box that never appeared.
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return qobject_cast<TfrmVeloraMainReportExport*>(QApplication::activeModalWidget()); }, Deadline));
        auto* box = qobject_cast<TfrmVeloraMainReportExport*>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxSeen = true;
        box->edtFileName->setText(target);
        box->btnOK->click();
    });
    QAction* pdf = FWindow->FExportActions.at(0);
    // The first export action must be PDF, checked by its text before it is used.
    ASSERT_EQ(pdf->text(), QStringLiteral("PDF file..."));
    ASSERT_TRUE(pdf->isEnabled());
    pdf->trigger();
    ASSERT_TRUE(boxSeen);
    ASSERT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
    EXPECT_EQ(opened, QStringList { target });

    QProcess info;
    // pdfinfo prints the PDF's metadata, one field per line, which the regular expression matches
    // with multiline anchors.
    info.start(QStringLiteral("pdfinfo"), { target });
    ASSERT_TRUE(info.waitForFinished(Deadline));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(infoText.contains(QStringLiteral("Velora 2014"))) << infoText.toStdString();
    // The program is named as the document's author.
    EXPECT_TRUE(infoText.contains(
        QRegularExpression(QStringLiteral("^Author: +Velora 2014$"), QRegularExpression::MultilineOption)))
        << infoText.toStdString();
    QProcess text;
    // With "-" as the output file, pdftotext writes the text to standard output.
    text.start(QStringLiteral("pdftotext"), { target, QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(Deadline));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(words.contains(QStringLiteral("Stamp list"))) << words.toStdString();
    // Only the text before the first space of the first record's name is looked for.
    EXPECT_TRUE(words.contains(firstName.section(QLatin1Char(' '), 0, 0))) << words.toStdString();
}

// With no program on the desktop to show the exported PDF, the export still succeeded:
// the user hears that as information, in words, not as an error about a URL.
TEST_F(ReportWindow, AGoodExportWithoutAViewerIsNoError)
{
    FVelora.OpenCopy(TTestDatabase::tdSample);
    WriteFile(ProgramReports() + QStringLiteral("List.vrpt"), TemplateXml(QStringLiteral("Stamp list")));
    ShowWindow(QString(), QStringLiteral(" ORDER BY COL.ID"));
    ASSERT_GT(FWindow->frxPreview->PageCount(), 0);
    const QString target = UserReports() + QStringLiteral("album.pdf");
    // Here the window keeps its own opener, so the export runs that opener after writing the file;
    // the expected result is one information message.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return qobject_cast<TfrmVeloraMainReportExport*>(QApplication::activeModalWidget()); }, Deadline));
        if (auto* box = qobject_cast<TfrmVeloraMainReportExport*>(QApplication::activeModalWidget())) {
            box->edtFileName->setText(target);
            // mouseClick sends a real press and release at the button's centre, unlike click().
            QTest::mouseClick(box->btnOK, Qt::LeftButton, Qt::NoModifier, box->btnOK->rect().center());
        }
    });
    FWindow->FExportActions.at(0)->trigger();
    // The file must be written and non-empty whatever happens when it is opened.
    EXPECT_TRUE(QFileInfo(target).size() > 0);
    // Exactly one message: information that names the file and says no program was found, with no
    // mention of a URL.
    ASSERT_EQ(TestMessages::Shown().size(), 1) << TestMessages::LastText().toStdString();
    const TestMessages::TShown shown = TestMessages::Shown().first();
    EXPECT_EQ(shown.Type, TMsgDlgType::mtInformation) << shown.Text.toStdString();
    EXPECT_TRUE(shown.Text.contains(target)) << shown.Text.toStdString();
    EXPECT_TRUE(shown.Text.contains(QStringLiteral("No program to show it was found"))) << shown.Text.toStdString();
    EXPECT_FALSE(shown.Text.contains(QStringLiteral("URL"))) << shown.Text.toStdString();
}

// A page range limits the export; CSV takes the separator of its settings and is not
// opened afterwards.
TEST_F(ReportWindow, AnExportTakesThePageRangeAndTheFormatSettings)
{
    FVelora.OpenCopy(TTestDatabase::tdSample);
    WriteFile(ProgramReports() + QStringLiteral("List.vrpt"), TemplateXml(QStringLiteral("List"), "INDEX_AUTO_SHOW"));
    ShowWindow(QString(), QStringLiteral(" ORDER BY COL.ID"));
    const int pages = FWindow->frxPreview->PageCount();
    ASSERT_GT(pages, 0);

    const QString bmp = UserReports() + QStringLiteral("page.bmp");
    // The range {1, 1} exports only the first page; an A4 portrait page gives an image taller than
    // it is wide.
    ASSERT_TRUE(FWindow->ExportTo(TReportExportFormat::Bmp, bmp, { 1, 1 }));
    QImage image(bmp);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.height(), image.width()); // one portrait page

    const QString csv = UserReports() + QStringLiteral("list.csv");
    // An empty range exports every page, so the CSV must hold both the first and the last record's
    // numbers.
    ASSERT_TRUE(FWindow->ExportTo(TReportExportFormat::Csv, csv, {}));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString contents = QString::fromUtf8(file.readAll());
    FWindow->tabCollectionList->First();
    EXPECT_TRUE(
        contents.contains(FWindow->tabCollectionList->FieldByName(QStringLiteral("INDEX_AUTO_SHOW"))->AsString()));
    FWindow->tabCollectionList->Last();
    EXPECT_TRUE(
        contents.contains(FWindow->tabCollectionList->FieldByName(QStringLiteral("INDEX_AUTO_SHOW"))->AsString()));
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();

    // A file that cannot be written is told, not reported as done.
    EXPECT_FALSE(
        FWindow->ExportTo(TReportExportFormat::Pdf, UserReports() + QStringLiteral("no/such/folder/x.pdf"), {}));
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
}

// A disk that fills up: each format keeps the older file byte for byte, leaves nothing
// beside it, tells the system's reason and is not reported as done.
TEST_F(ReportWindow, AFullDiskKeepsTheOlderExportAndSaysWhy)
{
    // In the normal run, the test starts itself again in a child process and checks that the child
    // passed, showing its output on failure; the checks below run only in the child.
    if (!InFileSizeLimitedChild()) {
        QString output;
        EXPECT_TRUE(RunCurrentTestInChild(&output)) << output.toStdString();
        return;
    }
    FVelora.OpenCopy(TTestDatabase::tdSample);
    WriteFile(ProgramReports() + QStringLiteral("List.vrpt"), TemplateXml(QStringLiteral("List"), "INDEX_AUTO_SHOW"));
    ShowWindow(QString(), QStringLiteral(" ORDER BY COL.ID"));
    ASSERT_GT(FWindow->frxPreview->PageCount(), 0);
    const QString folder = FUser.path();
    const std::pair<TReportExportFormat, const char*> formats[] = {
        { TReportExportFormat::Csv, "list.csv" },
        { TReportExportFormat::Pdf, "list.pdf" },
        { TReportExportFormat::Odt, "list.odt" },
        { TReportExportFormat::Jpeg, "list.jpg" },
    };
    for (const auto& [format, name] : formats) {
        SCOPED_TRACE(name);
        const QString target = UserReports() + QLatin1String(name);
        // Each target first holds the five bytes "older", so the check after the export shows the
        // file was left as it was.
        WriteFile(target, "older");
        // Hidden files are listed too, so a left-over temporary file beside the target would make
        // the listing differ.
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // Messages are cleared for each format, so each one must show exactly one error of its
        // own.
        TestMessages::Reset();
        bool done = true;
        {
            // The limit lasts only for this block. The next WriteFile and ReadAll run without it,
            // and five bytes of "older" fit under 256 anyway.
            const TFileSizeLimit diskFull(256);
            done = FWindow->ExportTo(format, target, { 1, 1 });
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(ReadAll(target), QByteArray("older"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
        ASSERT_EQ(TestMessages::Shown().size(), 1);
        EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
        // EFBIG is the errno for a write past the size limit; the message must carry the system's
        // text for it.
        EXPECT_TRUE(TestMessages::LastText().contains(SystemErrorText(EFBIG)))
            << TestMessages::LastText().toStdString();
    }
}

// A shipped template edited in the designer is saved into the user's folder (the program's
// folder may be read-only); the copy is listed at once, chosen and previewed.
TEST_F(ReportWindow, EditPreviewSavesAUserCopyThatIsListedAtOnce)
{
    const QString shipped = ProgramReports() + QStringLiteral("Album.vrpt");
    WriteFile(shipped, TemplateXml(QStringLiteral("Album")));
    ShowWindow();
    // Only the shipped file exists, so it is the current template at start.
    ASSERT_EQ(FWindow->CurrentTemplateFile(), shipped);

    QString openedInDesigner;
    // The designer is modal, so this queued lambda runs inside its loop. It records which file the
    // designer opened, saves and closes the designer.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return qobject_cast<TReportDesigner*>(QApplication::activeModalWidget()); }, Deadline));
        auto* designer = qobject_cast<TReportDesigner*>(QApplication::activeModalWidget());
        if (!designer)
            return;
        openedInDesigner = designer->Model()->FileName();
        designer->Save();
        designer->reject();
    });
    FWindow->acnEditPreview->trigger();
    // The designer opens the shipped file itself, yet the save must land in the user folder.
    EXPECT_EQ(openedInDesigner, shipped);
    ASSERT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();

    const QString copy = UserReports() + QStringLiteral("Album.vrpt");
    EXPECT_TRUE(QFile::exists(copy));
    // Right after the designer closes, both Album entries are listed and the user's copy is
    // current, without reopening the window.
    EXPECT_EQ(ListedNames(), (QStringList { "Album", "Album" }));
    EXPECT_EQ(FWindow->CurrentTemplateFile(), copy);
    WaitForPreview();
    EXPECT_TRUE(ReportText(FWindow->frxPreview->Report()).contains(QStringLiteral("Album")));
}

// The templates that ship with the program print the report query of a real collection.
TEST_F(ReportWindow, TheShippedTemplatesPrintTheSampleCollection)
{
    FVelora.OpenCopy(TTestDatabase::tdSample);
    // ApplicationPath becomes the folder that holds ResourceFolder, so the templates listed are
    // those shipped with the program.
    Settings->ApplicationPath = QFileInfo(TTestDatabase::ResourceFolder()).absolutePath() + QLatin1Char('/');
    ShowWindow();
    ASSERT_GT(FWindow->lcbReportList->count(), 0);
    for (int i = 0; i < FWindow->lcbReportList->count(); ++i) {
        // Each entry's item data holds its file path, which is used for selecting.
        const QString file = FWindow->lcbReportList->itemData(i).toString();
        // The first entry was already previewed by ShowWindow, so it is not selected again.
        if (FWindow->CurrentTemplateFile() != file) {
            ASSERT_TRUE(FWindow->SelectTemplateFile(file));
            WaitForPreview();
        }
        EXPECT_GT(FWindow->frxPreview->PageCount(), 0) << file.toStdString();
        EXPECT_TRUE(TestMessages::Shown().isEmpty()) << file.toStdString() << TestMessages::LastText().toStdString();
    }
}

// The shipped Value List groups by country: chosen in the chooser over records in name
// order, each country closes once, with all of its records.
TEST_F(ReportWindow, TheValueListClosesEachCountryOnce)
{
    FVelora.OpenCopy(TTestDatabase::tdSample);
    Settings->ApplicationPath = QFileInfo(TTestDatabase::ResourceFolder()).absolutePath() + QLatin1Char('/');
    // The order by name spreads each country's records through the data, so the report must group
    // them itself.
    ShowWindow(QString(), QStringLiteral(" ORDER BY COL.NAME"));
    FWindow->lcbReportList->setFocus();
    // Typing into the combo box selects the first entry starting with the typed text, here "Value
    // List".
    QTest::keyClicks(FWindow->lcbReportList, QStringLiteral("Value"));
    ASSERT_EQ(FWindow->lcbReportList->currentText(), QStringLiteral("Value List"));
    WaitForPreview();
    ASSERT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();

    // A separate query counts records per country straight from the table, giving the expected
    // footers.
    TDataSet counts;
    counts.SetConnection(DMVelora->ADConnection1);
    counts.SetSQL(QStringLiteral("SELECT COU_NAME, COUNT(*) AS N FROM STM_COLLECTION GROUP BY COU_NAME"));
    counts.Open();
    QMap<QString, int> expected;
    for (counts.First(); !counts.Eof(); counts.Next())
        expected[counts.FieldByName(QStringLiteral("COU_NAME"))->AsString()]
            = counts.FieldByName(QStringLiteral("N"))->AsInteger();
    ASSERT_GT(expected.size(), 1);

    // A footer line reads "<country>: <n> records"; the grand total line starting with "Total: "
    // is skipped.
    static const QRegularExpression footer(QStringLiteral("^(.*): (\\d+) records$"));
    QMap<QString, int> closed;
    int footers = 0;
    for (const QString& line : ReportText(FWindow->frxPreview->Report()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = footer.match(line);
        if (!match.hasMatch() || line.startsWith(QStringLiteral("Total: ")))
            continue;
        ++footers;
        // A country closed twice keeps one key in closed, but footers counts both, so footers
        // exceeds expected.size() and the first check fails.
        closed[match.captured(1)] = match.captured(2).toInt();
    }
    EXPECT_EQ(footers, expected.size());
    EXPECT_EQ(closed, expected);
}

// The report prepares on a worker from rows taken from the query, never from the query
// itself: the query may close while the worker runs, and every record is still printed.
TEST_F(ReportWindow, ThePreparationNeverReadsTheQuery)
{
    FVelora.OpenCopy(TTestDatabase::tdEmpty);
    // 3000 records make the preparation last long enough for the query to be closed while it runs.
    TGenerateCollectionOptions options;
    options.Count = 3000;
    GenerateCollection(DMVelora->ADConnection1, options);
    WriteFile(ProgramReports() + QStringLiteral("List.vrpt"), TemplateXml(QStringLiteral("List"), "INDEX_AUTO_SHOW"));
    ShowWindow(QString(), QStringLiteral(" ORDER BY COL.ID"));
    TDataSet* data = FWindow->tabCollectionList;
    ASSERT_EQ(data->RecordCount(), 3000);
    QStringList numbers;
    for (data->First(); !data->Eof(); data->Next())
        numbers << data->FieldByName(QStringLiteral("INDEX_AUTO_SHOW"))->AsString();

    bool finished = false;
    QObject::connect(FWindow.get(), &TfrmVeloraMainReport::PreviewFinished, [&finished] { finished = true; });
    // The Preview button is found in the ribbon by object name and clicked like a user would.
    QTest::mouseClick(FWindow->dxRibbon->findChild<QWidget*>(QStringLiteral("btnPreview")), Qt::LeftButton);
    // Preparation must already be running when the click returns, so the Close below happens
    // during it.
    ASSERT_TRUE(FWindow->Preparing());
    data->Close();
    ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, Deadline));
    ASSERT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
    // SkipEmptyParts drops the empty string after the final '\n'; what remains after the title
    // must equal the numbers read before, in the same order.
    QStringList printed = ReportText(FWindow->frxPreview->Report()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    printed.removeFirst(); // the title
    EXPECT_EQ(printed, numbers);
}

// Choosing a broken template after a good one takes the good one's report off the screen
// and out of reach of Print and Export, until a template loads again.
TEST_F(ReportWindow, ABrokenTemplateClearsThePreviousReport)
{
    WriteFile(ProgramReports() + QStringLiteral("Album.vrpt"), TemplateXml(QStringLiteral("Album")));
    WriteFile(ProgramReports() + QStringLiteral("Broken.vrpt"), "<velora-report version=\"1\"><band");
    ShowWindow();
    ASSERT_GT(FWindow->frxPreview->PageCount(), 0);
    // The Export button is found in the ribbon by object name; its enabled state is checked with
    // the actions.
    QWidget* exportButton = FWindow->dxRibbon->findChild<QWidget*>(QStringLiteral("btnExport"));
    ASSERT_TRUE(exportButton);
    // Collects Print, Print dialog, the Export button and every export action, so allOn and allOff
    // get the right length whatever the number of export actions.
    const auto outputEnabled = [&] {
        QList<bool> enabled { FWindow->acnPrint->isEnabled(), FWindow->acnPrintDialog->isEnabled(),
            exportButton->isEnabled() };
        for (QAction* action : FWindow->FExportActions)
            enabled << action->isEnabled();
        return enabled;
    };
    const QList<bool> allOn(outputEnabled().size(), true);
    const QList<bool> allOff(allOn.size(), false);
    ASSERT_EQ(outputEnabled(), allOn);

    FWindow->lcbReportList->setFocus();
    // Typing "B" selects "Broken", the only entry starting with that letter.
    QTest::keyClicks(FWindow->lcbReportList, QStringLiteral("B"));
    ASSERT_EQ(FWindow->lcbReportList->currentText(), QStringLiteral("Broken"));
    WaitForPreview();
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(FWindow->frxPreview->PageCount(), 0);
    // The old report is dropped, not just hidden: no pages, a null report and labChooseReport
    // shown, while Preview stays available.
    EXPECT_EQ(FWindow->frxPreview->Report(), nullptr);
    EXPECT_EQ(FWindow->pnlClient->currentWidget(), static_cast<QWidget*>(FWindow->labChooseReport));
    EXPECT_EQ(outputEnabled(), allOff);
    EXPECT_TRUE(FWindow->acnPreview->isEnabled());

    // Up moves back to Album, the entry before Broken, and loading it turns every output back on.
    QTest::keyClick(FWindow->lcbReportList, Qt::Key_Up);
    WaitForPreview();
    EXPECT_GT(FWindow->frxPreview->PageCount(), 0);
    EXPECT_EQ(outputEnabled(), allOn);
}

// The shipped Value List exported to Excel: the purchase values are numbers a sheet can
// sum, shown with two decimals and holding no more (the column is single precision, whose
// 9.7 reads as 9.699999809265137), and their total is the collection's.
TEST_F(ReportWindow, TheValueListInExcelHoldsNumbers)
{
    FVelora.OpenCopy(TTestDatabase::tdSample);
    // Every value becomes 9.7, which single precision cannot hold exactly. The lowest ID then gets
    // 50500, so the grand total is larger than any single value.
    DMVelora->ADConnection1->Execute(QStringLiteral("UPDATE STM_COLLECTION SET PURCHASE_VALUE = 9.7"));
    DMVelora->ADConnection1->Execute(QStringLiteral(
        "UPDATE STM_COLLECTION SET PURCHASE_VALUE = 50500 WHERE ID = (SELECT MIN(ID) FROM STM_COLLECTION)"));
    Settings->ApplicationPath = QFileInfo(TTestDatabase::ResourceFolder()).absolutePath() + QLatin1Char('/');
    ShowWindow();
    FWindow->lcbReportList->setFocus();
    QTest::keyClicks(FWindow->lcbReportList, QStringLiteral("Value"));
    ASSERT_EQ(FWindow->lcbReportList->currentText(), QStringLiteral("Value List"));
    WaitForPreview();
    const QString xls = UserReports() + QStringLiteral("values.xls");
    ASSERT_TRUE(FWindow->ExportTo(TReportExportFormat::Xls, xls, {}));
    ASSERT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();

    // The expected total comes from the database sum; for n records it is 50500 plus 9.7 times (n
    // - 1).
    const double total
        = DMVelora->ADConnection1->SelectValue(QStringLiteral("SELECT SUM(PURCHASE_VALUE) FROM STM_COLLECTION"))
              .toDouble();
    ASSERT_GT(total, 0);

    // The numbers shown with two decimals, largest last: the report's total.
    const char* const script = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
values = []
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_NUMBER and \
                book.format_map[book.xf_list[cell.xf_index].format_key].format_str == "#,##0.00":
            values.append(cell.value)
print(json.dumps([repr(value) for value in sorted(values)]))
)";
    QProcess python;
    // With -c, the script's own sys.argv[1] is the XLS path given after it.
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QString::fromUtf8(script), xls });
    ASSERT_TRUE(python.waitForFinished(Deadline)) << python.errorString().toStdString();
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    const QJsonArray values = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // More than two values means more than one record plus the total.
    ASSERT_GT(values.size(), 2);
    // The last sorted value is the total, which must equal the database sum within half a cent.
    EXPECT_NEAR(values.last().toString().toDouble(), total, 0.005);
    // Every value may have at most two decimals, so the long repr of a single-precision number
    // fails the match.
    const QRegularExpression twoDecimals(QStringLiteral(R"(^-?\d+(\.\d{1,2})?$)"));
    for (const QJsonValue& value : values)
        EXPECT_TRUE(twoDecimals.match(value.toString()).hasMatch()) << value.toString().toStdString();
}
