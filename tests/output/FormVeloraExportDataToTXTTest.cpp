#include "output/FormVeloraExportDataToTXT.h"

#include "ExportTestSupport.h"
#include "FileSizeLimit.h"
#include "OnModal.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "output/FormVeloraExportSaveSettings.h"
#include "output/FormVeloraMultiSelectFieldsSortExport.h"
#include "platform/AtomicFile.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>

// The text export window on a real collection file: what it shows, what it writes and
// what it tells the user.

namespace {

class ExportTextWindow : public TExportWindowFixture
{
protected:
    void SetUp() override
    {
        TExportWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        std::unique_ptr<TFbTransaction> transaction = DMVelora->ADConnection1->StartTransaction();
        std::unique_ptr<TFbStatement> insert = DMVelora->ADConnection1->Prepare(
            QStringLiteral(
                "INSERT INTO STM_COLLECTION (NAME, ISSUED_YEAR, COU_ID, COU_NAME) VALUES (?, ?, 3, 'Chile')"),
            transaction.get());
        for (int i = 0; i < Records; ++i)
            insert->Execute(*transaction, { QStringLiteral("Stamp %1").arg(i, 2, 10, QLatin1Char('0')), 1900 + i });
        transaction->Commit();

        FHandOver.MainFilter = QStringLiteral(" WHERE (COL.ISSUED_YEAR >= 1910)");
        FHandOver.MainOrderBy = QStringLiteral(" ORDER BY COL.NAME DESC ");
        FHandOver.MainFormItems = Records - 10;
        FHandOver.AllItems = Records;
        FHandOver.ExportFields = { QStringLiteral("NAME"), QStringLiteral("COU_NAME"), QStringLiteral("IMAGE"),
            QStringLiteral("ISSUED_YEAR") };
    }
    void TearDown() override { delete FWindow; }

    TfrmVeloraExportDataToTXT* Show(const TOutputHandOver& AHandOver, bool AWaitForPreview = true)
    {
        ShowExportWindow(FWindow, AHandOver);
        if (AWaitForPreview) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return !FWindow->memPreview->toPlainText().isEmpty(); }, 30000));
        }
        return FWindow;
    }

    static constexpr int Records = 40;
    TOutputHandOver FHandOver;
    TfrmVeloraExportDataToTXT* FWindow = nullptr;
};

} // namespace

// The window opens on the Collection window's records, fields and order; the preview is
// the beginning of the file, the file gets its ".txt", and the final message counts the
// records written.
TEST_F(ExportTextWindow, ThePreviewIsTheBeginningOfTheFile)
{
    TfrmVeloraExportDataToTXT* window = Show(FHandOver);
    EXPECT_TRUE(window->rbPar11->isChecked());
    EXPECT_EQ(window->rbPar11->text(), QStringLiteral("Main Form Items (30)"));
    EXPECT_EQ(window->rbPar12->text(), QStringLiteral("All Items (40)"));
    EXPECT_FALSE(window->rbPar13->isEnabled());
    EXPECT_EQ(window->rbPar13->text(), QStringLiteral("Selected Items"));
    EXPECT_FALSE(window->btnFieldsExport->isEnabled());
    const QStringList preview = window->memPreview->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(preview.size(), 16);
    EXPECT_EQ(preview.at(0), QStringLiteral("\"Name\";\"Country\";\"Issued Year\""));
    EXPECT_EQ(preview.at(1), QStringLiteral("\"Stamp 39\";\"Chile\";\"1939\""));

    window->dbeDestinationFile->setText(FFolder.filePath(QStringLiteral("stamps")));
    window->acnExport->trigger();
    const QString path = FFolder.filePath(QStringLiteral("stamps.txt"));
    EXPECT_EQ(window->dbeDestinationFile->text(), path);
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("30 Records exported to \"") + path + QStringLiteral("\""));
    EXPECT_EQ(window->result(), QDialog::Accepted);
    const QList<QByteArray> lines = ReadAll(path).split('\n');
    ASSERT_EQ(lines.size(), 32);
    for (int i = 0; i < preview.size(); ++i)
        EXPECT_EQ(QString::fromUtf8(lines.at(i).chopped(1)), preview.at(i)) << i;

    // Another option shows at once in the preview.
    window->rbPar53->click();
    window->rbPar12->click();
    EXPECT_EQ(window->memPreview->toPlainText().split(QLatin1Char('\n')).at(1), QStringLiteral("Stamp 39;Chile;1939"));
    window->chkFieldNames->click();
    EXPECT_EQ(window->memPreview->toPlainText().split(QLatin1Char('\n')).size(), 15);
}

// The file questions and failures: No to the overwrite question keeps the older file; a
// folder that is not there cannot take the file; an engine error is told as a failure,
// never as success, and the window stays open.
TEST_F(ExportTextWindow, QuestionsAndFailuresKeepTheOlderFile)
{
    const QString path = FFolder.filePath(QStringLiteral("older.txt"));
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    TfrmVeloraExportDataToTXT* window = Show(FHandOver);
    window->dbeDestinationFile->setText(path);
    TestMessages::Queue(mrNo);
    window->acnExport->trigger();
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::LastText(),
        QStringLiteral("File '") + path + QStringLiteral("' already exists, do you want to overwrite it?"));
    EXPECT_EQ(ReadAll(path), QByteArray("older"));

    window->dbeDestinationFile->setText(QStringLiteral("stamps.txt"));
    window->acnExport->trigger();
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("Could not create file: 'stamps.txt'"));

    const QString missing = FFolder.filePath(QStringLiteral("no/stamps.txt"));
    window->dbeDestinationFile->setText(missing);
    window->acnExport->trigger();
    EXPECT_EQ(TestMessages::LastText(),
        QStringLiteral("Could not create file: '") + missing + QStringLiteral("': No such file or directory."));
    EXPECT_EQ(window->result(), 0);
    EXPECT_TRUE(window->isVisible());
    delete FWindow;
    FWindow = nullptr;

    // A filter the engine refuses: the preview says so, and so does the export.
    TOutputHandOver broken = FHandOver;
    broken.MainFilter = QStringLiteral(" WHERE (COL.NO_SUCH_COLUMN = 1)");
    TestMessages::Reset();
    window = Show(broken, false);
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().last().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(window->acnExport->isEnabled());
    window->dbeDestinationFile->setText(path);
    TestMessages::Reset();
    window->acnExport->trigger();
    ASSERT_FALSE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(TestMessages::Shown().last().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(TestMessages::LastText().startsWith(QStringLiteral("The export failed.")))
        << TestMessages::LastText().toStdString();
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("NO_SUCH_COLUMN")));
    EXPECT_EQ(ReadAll(path), QByteArray("older"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->acnExport->isEnabled());
}

// Money is written as the grid shows it, never with the engine's single-precision noise
// ("12.300000190734863").
TEST_F(ExportTextWindow, MoneyIsWrittenAsTheGridShowsIt)
{
    struct Case
    {
        QVariant Purchase;
        QVariant Sale;
        const char* Line;
    };
    const QList<Case> cases {
        { 12.3, 0.1, "\"Value 0\";\"12.30\";\"0.10\"" },
        { 1234.5, -7.7, "\"Value 1\";\"1,234.50\";\"-7.70\"" },
        { QVariant(), 99999.99, "\"Value 2\";\"\";\"99,999.99\"" },
    };
    for (int i = 0; i < cases.size(); ++i)
        DMVelora->ADConnection1->Execute(
            QStringLiteral("INSERT INTO STM_COLLECTION (NAME, PURCHASE_VALUE, SELL_VALUE1) VALUES (?, ?, ?)"),
            { QStringLiteral("Value %1").arg(i), cases.at(i).Purchase, cases.at(i).Sale });
    TOutputHandOver handOver;
    handOver.MainFilter = QStringLiteral(" WHERE (COL.NAME STARTING WITH 'Value')");
    handOver.MainOrderBy = QStringLiteral(" ORDER BY COL.NAME ");
    handOver.MainFormItems = int(cases.size());
    handOver.AllItems = Records + int(cases.size());
    handOver.ExportFields = { QStringLiteral("NAME"), QStringLiteral("PURCHASE_VALUE"), QStringLiteral("SELL_VALUE1") };
    TfrmVeloraExportDataToTXT* window = Show(handOver);
    const QString path = FFolder.filePath(QStringLiteral("values.txt"));
    window->dbeDestinationFile->setText(path);
    ClickActionButton(window, window->acnExport);
    const QList<QByteArray> lines = ReadAll(path).split('\n');
    ASSERT_EQ(lines.size(), cases.size() + 2) << ReadAll(path).toStdString(); // the header, the records, ""
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lines.at(i + 1).chopped(1), QByteArray(cases.at(i).Line));
}

// A disk that fills up while the file is written: the older file stays byte for byte,
// nothing is left beside it, and the message gives the system's reason and never says
// that the records were exported.
TEST_F(ExportTextWindow, AFullDiskKeepsTheOlderFileAndSaysWhy)
{
    if (!InFileSizeLimitedChild()) {
        QString output;
        EXPECT_TRUE(RunCurrentTestInChild(&output)) << output.toStdString();
        return;
    }
    // About 80 KB of text: more than the 64 KB the file may take.
    std::unique_ptr<TFbTransaction> transaction = DMVelora->ADConnection1->StartTransaction();
    std::unique_ptr<TFbStatement> insert = DMVelora->ADConnection1->Prepare(
        QStringLiteral("INSERT INTO STM_COLLECTION (NAME, ISSUED_YEAR) VALUES (?, 1950)"), transaction.get());
    for (int i = 0; i < 1200; ++i)
        insert->Execute(
            *transaction, { QStringLiteral("Long stamp name %1 ").arg(i).leftJustified(60, QLatin1Char('x')) });
    transaction->Commit();
    TOutputHandOver handOver = FHandOver;
    handOver.MainFormItems = 1230;

    const QString path = FFolder.filePath(QStringLiteral("list.txt"));
    const QByteArray older("older list\r\n");
    WriteFile(path, older);
    TfrmVeloraExportDataToTXT* window = Show(handOver);
    window->dbeDestinationFile->setText(path);
    TestMessages::Queue(mrYes); // replace the older file
    {
        const TFileSizeLimit diskFull(64 * 1024);
        ClickActionButton(window, window->acnExport);
    }
    EXPECT_EQ(ReadAll(path), older);
    EXPECT_EQ(FilesIn(FFolder.path()), QStringList { QStringLiteral("list.txt") });
    ASSERT_FALSE(TestMessages::Shown().isEmpty());
    const TestMessages::TShown last = TestMessages::Shown().last();
    EXPECT_EQ(last.Type, TMsgDlgType::mtError);
    EXPECT_TRUE(last.Text.contains(SystemErrorText(EFBIG))) << last.Text.toStdString();
    EXPECT_FALSE(last.Text.contains(QStringLiteral("exported"))) << last.Text.toStdString();
    EXPECT_TRUE(window->isVisible());
}

// A saved setting comes back in another window; a selection that this window did not get
// falls back to the Collection window's records, and a field name edited into the file
// that the export does not know never reaches the database.
TEST_F(ExportTextWindow, SavedSettingsComeBackChecked)
{
    TOutputHandOver selected = FHandOver;
    selected.ItemIDs = { 5, 3 };
    TfrmVeloraExportDataToTXT* window = Show(selected);
    window->rbPar13->click();
    window->rbPar23->click();
    window->rbPar32->click();
    window->rbPar42->click();
    EXPECT_TRUE(window->btnFieldsExport->isEnabled());
    EXPECT_TRUE(window->btnFieldsSort->isEnabled());
    window->FstCustomExportFields = { QStringLiteral("NAME"), QStringLiteral("ISSUED_YEAR") };
    window->FstCustomSortFields = { QStringLiteral("ISSUED_YEAR DESC ") };
    window->dbeDestinationFile->setText(QStringLiteral("/data/stamps.txt"));
    window->FAskSettingsName = [](bool ASave, const QStringList&) {
        EXPECT_TRUE(ASave);
        return QStringLiteral("Mine");
    };
    window->acnSaveExportSettings->trigger();
    delete FWindow;
    FWindow = nullptr;

    TIniFile ini(Settings->IniExportTXTUserSettings);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Mine"), QStringLiteral("PARAMETERS_CHECKED"), QString()),
        QStringLiteral("332211"));
    ini.WriteString(QStringLiteral("Mine"), QStringLiteral("FIELDS_EXPORT"),
        QStringLiteral("NAME,\"ISSUED_YEAR) FROM RDB$DATABASE --\",ISSUED_YEAR"));

    window = Show(FHandOver);
    window->FAskSettingsName = [](bool ASave, const QStringList& ANames) {
        EXPECT_FALSE(ASave);
        EXPECT_EQ(ANames, QStringList({ QStringLiteral("Mine") }));
        return QStringLiteral("Mine");
    };
    TestMessages::Reset();
    window->acnLoadExportSettings->trigger();
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_TRUE(window->rbPar11->isChecked());
    EXPECT_TRUE(window->rbPar23->isChecked());
    EXPECT_TRUE(window->rbPar32->isChecked());
    EXPECT_TRUE(window->rbPar42->isChecked());
    EXPECT_TRUE(window->chkFieldNames->isChecked());
    EXPECT_EQ(window->dbeDestinationFile->text(), QStringLiteral("/data/stamps.txt"));
    EXPECT_EQ(window->FstCustomSortFields, QStringList({ QStringLiteral("ISSUED_YEAR DESC ") }));
    const QStringList preview = window->memPreview->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(preview.size(), 16);
    EXPECT_EQ(preview.at(0), QStringLiteral("\"Name\",\"Issued Year\""));
    EXPECT_EQ(preview.at(1), QStringLiteral("\"Stamp 39\",\"1939\""));
}

// The window names its settings and picks its sort through the export dialogs: the save
// dialog writes to this window's settings file, and the sort picker's choice orders the
// preview.
TEST_F(ExportTextWindow, TheExportDialogsNameSettingsAndPickTheSort)
{
    TfrmVeloraExportDataToTXT* window = Show(FHandOver);
    window->rbPar32->click();
    OnModal<TfrmVeloraMultiSelectFieldsSortExport>([](TfrmVeloraMultiSelectFieldsSortExport* ADialog) {
        EXPECT_EQ(ADialog->ChosenFields(),
            QStringList({ QStringLiteral("COU_ID"), QStringLiteral("ISSUED_YEAR"), QStringLiteral("NAME") }));
        // The year turned descending and moved to the top.
        ADialog->cdsFieldList->First();
        ADialog->cdsFieldList->Next();
        ADialog->tvList->ToggleCurrentSortOrder();
        ADialog->tvList->acnFieldFirst->trigger();
        ADialog->btnSaveExit->click();
    });
    window->btnFieldsSort->click();
    EXPECT_EQ(window->FstCustomSortFields,
        QStringList({ QStringLiteral("ISSUED_YEAR DESC "), QStringLiteral("COU_ID"), QStringLiteral("NAME") }));
    EXPECT_EQ(window->memPreview->toPlainText().split(QLatin1Char('\n')).at(1),
        QStringLiteral("\"Stamp 39\";\"Chile\";\"1939\""));

    OnModal<TfrmVeloraExportSaveSettings>([](TfrmVeloraExportSaveSettings* ADialog) {
        EXPECT_EQ(ADialog->FExportType, 1);
        ADialog->dbeName->setCurrentText(QStringLiteral("Years"));
        ADialog->btnOK->click();
    });
    window->acnSaveExportSettings->trigger();
    EXPECT_EQ(TIniFile(Settings->IniExportTXTUserSettings)
                  .ReadString(QStringLiteral("Years"), QStringLiteral("FIELDS_SORT"), QString()),
        QStringLiteral("\"ISSUED_YEAR DESC \",COU_ID,NAME"));
}
