#include "FilePermissions.h"
#include "FileSizeLimit.h"
#include "TestMessages.h"
#include "WholeProgramTest.h"
#include "collection/FormVeloraCollection.h"
#include "framework/TesBusyScope.h"
#include "framework/TesSettings.h"
#include "output/FormVeloraExportDataToTXT.h"
#include "output/FormVeloraMainReport.h"
#include "output/FormVeloraMainReportExport.h"
#include "platform/AtomicFile.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplate.h"
#include "platform/ui/Ribbon.h"
#include "shell/FormVeloraMain.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <functional>
#include <memory>

// What the user reads when an export from the program's windows cannot write its file:
// why not, in the system's words, and nothing offered that cannot be done (overwriting a
// folder, a resolution the dialog has no control for). The windows are opened from the
// Collection window's ribbon as the user opens them, and the messages are the ones the
// program shows there.

namespace {

class ExportMessages : public WholeProgramTest
{
protected:
    // Replaces the text of AEdit as the user does: a click into it, select all, type.
    ::testing::AssertionResult Retype(QLineEdit* AEdit, const QString& AText)
    {
        if (auto clicked = Click(AEdit); !clicked)
            return clicked;
        if (auto selected = Key(Qt::Key_A, Qt::ControlModifier); !selected)
            return selected;
        return Type(AText);
    }

    // Runs AStep once AReady holds, from the event loop that runs then. It polls on a
    // timer rather than waiting where it is: a window that shows while still busy with its
    // first work (a loop of its own inside it) must be left to finish that work first. After
    // two minutes it fails and runs AGiveUp instead.
    void WhenReady(std::function<bool()> AReady, std::function<void()> AStep, std::function<void()> AGiveUp)
    {
        When([AReady] { return !TBusyScope::Current() && AReady(); }, std::move(AStep),
            QStringLiteral("the window never became ready"), 120000, std::move(AGiveUp));
    }

    // Opens Data › Export Data › "TXT...", exports to AFile and closes the window with
    // "Cancel and Close"; the messages the export showed, in order. AAnswer, when given,
    // answers the first question.
    QList<TestMessages::TShown> ExportTextTo(const QString& AFile, int AAnswer = 0)
    {
        TestMessages::Reset();
        if (AAnswer != 0)
            TestMessages::Queue(AAnswer);
        QList<TestMessages::TShown> shown;
        bool ran = false;
        // The window lives until the steps close it; ChooseFromMenu returns only then.
        WhenShown<TfrmVeloraExportDataToTXT>([&](TfrmVeloraExportDataToTXT& AWindow) {
            ran = true;
            auto* window = &AWindow;
            WhenReady(
                [window] { return !window->memPreview->toPlainText().isEmpty() && window->acnExport->isEnabled(); },
                [this, window, &AFile, &shown] {
                    EXPECT_TRUE(Retype(window->dbeDestinationFile, AFile));
                    EXPECT_TRUE(ClickAction(window->acnExport, window->Ribbon));
                    shown = TestMessages::Shown();
                    if (window->isVisible()) {
                        EXPECT_TRUE(ClickAction(window->acnCancelClose, window->Ribbon));
                    }
                },
                [window] { window->reject(); });
        });
        EXPECT_TRUE(ClickRibbonTab(MainWindow()->rtData));
        EXPECT_TRUE(ChooseFromMenu(MainWindow()->btnSubExportData, MainAction("acnExportTXT")));
        EXPECT_TRUE(ran);
        return shown;
    }

    // Writes a template that sorts before every shipped one into the user's report folder,
    // opens "Print Preview" and runs AStep in the report window once it has shown its
    // first preview (or its message), then closes the window.
    void InReportWindow(const QByteArray& ATemplate, const std::function<void(TfrmVeloraMainReport&)>& AStep)
    {
        ASSERT_TRUE(QDir().mkpath(Settings->UserReporsPath));
        QFile file(Settings->UserReporsPath + QStringLiteral("1 Poster") + ReportTemplateExtension);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ATemplate);
        file.close();
        TestMessages::Reset();
        bool ran = false;
        // The window lives until the steps close it; ClickAction returns only then.
        WhenShown<TfrmVeloraMainReport>([&](TfrmVeloraMainReport& AWindow) {
            ran = true;
            auto* window = &AWindow;
            WhenReady(
                [window] {
                    return !window->tmrFormShow->isActive() && !window->tmrPreview->isActive() && !window->Preparing()
                        && window->dxRibbon->isEnabled()
                        && (window->frxPreview->PageCount() > 0 || !TestMessages::Shown().isEmpty());
                },
                [this, window, &AStep] {
                    AStep(*window);
                    EXPECT_TRUE(ClickAction(window->acnClose, window->dxRibbon));
                },
                [window] { window->reject(); });
        });
        EXPECT_TRUE(ClickAction(MainAction("acnCollectionPrintPreview")));
        EXPECT_TRUE(ran);
    }

    static QByteArray PosterTemplate(int AWidth, int AHeight)
    {
        return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<velora-report version="1" dataset="frDBDataset">
  <page width="%1" height="%2" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
  <band kind="master-data" height="20">
    <text x="0" y="0" width="180" height="20" font-size="40">[frDBDataset."NAME"]</text>
  </band>
</velora-report>
)")
            .arg(AWidth)
            .arg(AHeight)
            .toUtf8();
    }
};

struct TTextTargetCase
{
    const char* Name;
    QString File;
    QString Message; // the one message, word for word
};

// The text export's destination: a folder the user may not write to and one that is not
// there say why in the system's words; a folder as the target is refused at once, never
// offered for overwriting; an older file is asked about with its name quoted once, and
// No keeps it.
TEST_F(ExportMessages, TheTextExportSaysWhyAFileCannotBeWritten)
{
    // The folder without write permission must hold for root too: the test runs in a child
    // that has given up root's power over permissions.
    if (!InFileSizeLimitedChild()) {
        QString output;
        EXPECT_TRUE(RunCurrentTestInChild(&output)) << output.toStdString();
        return;
    }
    ASSERT_TRUE(DropFilePermissionOverride());
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString readOnly = base.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString folderTarget = base.filePath(QStringLiteral("list.txt"));
    ASSERT_TRUE(QDir().mkpath(folderTarget));
    const QString older = base.filePath(QStringLiteral("older.txt"));
    {
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("older");
    }

    ASSERT_TRUE(StartProgram());
    ASSERT_NE(OpenCollection(), nullptr);
    const QString inReadOnly = readOnly + QStringLiteral("/list.txt");
    const QString missing = base.filePath(QStringLiteral("missing/list.txt"));
    const TTextTargetCase cases[] = {
        { "a folder without write permission", inReadOnly,
            QStringLiteral("Could not create file: '%1': %2.").arg(inReadOnly, SystemErrorText(EACCES)) },
        { "a folder that is not there", missing,
            QStringLiteral("Could not create file: '%1': %2.").arg(missing, SystemErrorText(ENOENT)) },
        { "a folder as the target", folderTarget,
            QStringLiteral("Could not create file: '%1': %2.").arg(folderTarget, SystemErrorText(EISDIR)) },
        { "an older file, kept on No", older,
            QStringLiteral("File '%1' already exists, do you want to overwrite it?").arg(older) },
    };
    for (const TTextTargetCase& test : cases) {
        SCOPED_TRACE(test.Name);
        QStringList shown;
        for (const TestMessages::TShown& message : ExportTextTo(test.File, test.File == older ? mrNo : 0))
            shown << message.Text;
        EXPECT_EQ(shown, QStringList { test.Message });
    }
    EXPECT_TRUE(QFileInfo(folderTarget).isDir());
    EXPECT_EQ(QDir(readOnly).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QFile kept(older);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("older"));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A page too large for a picture file: the message names the bound and what the user can
// do (a smaller page, or PDF), never a resolution, which the picture dialogs do not offer.
TEST_F(ExportMessages, APagePictureBoundOffersWhatTheUserCanDo)
{
    ASSERT_TRUE(StartProgram());
    ASSERT_NE(OpenCollection(), nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("poster.jpg"));
    InReportWindow(PosterTemplate(4000, 4000), [&](TfrmVeloraMainReport& AWindow) {
        ASSERT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
        ASSERT_GT(AWindow.frxPreview->PageCount(), 0);
        QAction* jpeg = AWindow.findChild<QAction*>(QStringLiteral("acnExportJPG"));
        ASSERT_NE(jpeg, nullptr);
        bool asked = false;
        WhenShown<TfrmVeloraMainReportExport>([&](TfrmVeloraMainReportExport& ADialog) {
            asked = true;
            EXPECT_TRUE(Retype(ADialog.edtFileName, picture));
            EXPECT_TRUE(Click(ADialog.btnOK));
        });
        EXPECT_TRUE(ChooseFromMenu(AWindow.dxRibbon->findChild<QToolButton*>(QStringLiteral("btnExport")), jpeg));
        EXPECT_TRUE(asked);
        ASSERT_TRUE(WaitFor([] { return !TestMessages::Shown().isEmpty(); }));
    });
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    const QString message = TestMessages::LastText();
    EXPECT_TRUE(message.contains(QStringLiteral("at most 200 million pixels"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("resolution"), Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("page setup"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("PDF"))) << message.toStdString();
    EXPECT_FALSE(QFile::exists(picture));
}

// A template whose page is larger than any paper is refused for what it is, a page too
// large, not as a damaged file.
TEST_F(ExportMessages, AnOversizedPageIsRefusedAsSuchNotAsDamaged)
{
    ASSERT_TRUE(StartProgram());
    ASSERT_NE(OpenCollection(), nullptr);
    InReportWindow(PosterTemplate(6000, 300),
        [](TfrmVeloraMainReport& AWindow) { EXPECT_EQ(AWindow.frxPreview->PageCount(), 0); });
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    const QString message = TestMessages::LastText();
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("The report template '%1' cannot be used. The page is 6000 × 300 mm")
                               .arg(Settings->UserReporsPath + QStringLiteral("1 Poster") + ReportTemplateExtension)))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("damaged"))) << message.toStdString();
}

} // namespace
