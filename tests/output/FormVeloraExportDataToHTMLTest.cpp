#include "output/FormVeloraExportDataToHTML.h"

#include "ExportTestSupport.h"
#include "FileSizeLimit.h"
#include "OnModal.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "output/FormVeloraExportImages.h"
#include "output/FormVeloraExportLoadSettings.h"
#include "output/FormVeloraExportSaveSettings.h"
#include "output/FormVeloraMultiSelectFieldsExport.h"
#include "platform/AtomicFile.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>

// The HTML and picture export windows on a real collection file: what they write, what
// they ask and tell, and the settings and pickers they run.

namespace {

class ExportHtmlWindow : public TExportWindowFixture
{
protected:
    void SetUp() override
    {
        TExportWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Records 1 (picture), 2 (no picture), 3 (picture) and 10000001 (picture).
        AddRecord(QVariant(), QStringLiteral("Tom & Jerry"), QStringLiteral("Spain"), QByteArray("JPEG-1"));
        AddRecord(QVariant(), QStringLiteral("Plain"), QString(), QByteArray());
        AddRecord(QVariant(), QStringLiteral("Third"), QString(), QByteArray("JPEG-3"));
        AddRecord(10000001, QStringLiteral("Big"), QStringLiteral("Chile"), QByteArray("JPEG-BIG"));

        FHandOver.MainOrderBy = QStringLiteral(" ORDER BY COL.NAME ");
        FHandOver.MainFormItems = 4;
        FHandOver.AllItems = 4;
        FHandOver.ExportFields = { QStringLiteral("NAME"), QStringLiteral("COU_NAME"), QStringLiteral("IMAGE") };
    }
    void TearDown() override
    {
        delete FHtml;
        delete FImages;
    }

    void AddRecord(const QVariant& AId, const QString& AName, const QString& ACountry, const QByteArray& APicture)
    {
        AddPictureRecord(AId, AName, ACountry, APicture);
    }
    TfrmVeloraExportDataToHTML* ShowHtml(const TOutputHandOver& AHandOver)
    {
        return ShowExportWindow(FHtml, AHandOver);
    }
    TfrmVeloraExportImages* ShowImages(const TOutputHandOver& AHandOver)
    {
        return ShowExportWindow(FImages, AHandOver);
    }

    TOutputHandOver FHandOver;
    TfrmVeloraExportDataToHTML* FHtml = nullptr;
    TfrmVeloraExportImages* FImages = nullptr;
};

} // namespace

// The window opens on the Collection window's records, fields and order, makes the folder,
// writes the page and the pictures and tells where the page is.
TEST_F(ExportHtmlWindow, ExportsThePageIntoANewFolder)
{
    TfrmVeloraExportDataToHTML* window = ShowHtml(FHandOver);
    EXPECT_EQ(window->rbPar11->text(), QStringLiteral("Main Form Items (4)"));
    EXPECT_FALSE(window->rbPar13->isEnabled());
    EXPECT_TRUE(window->rbPar21->isChecked());
    EXPECT_TRUE(window->rbPar31->isChecked());
    EXPECT_TRUE(window->rbPar41->isChecked());
    EXPECT_TRUE(window->rbPar53->isChecked());
    EXPECT_TRUE(window->chkIncludeFieldNames->isChecked());
    EXPECT_FALSE(window->chkIncludeEmptyFields->isChecked());
    EXPECT_FALSE(window->btnFieldsExport->isEnabled());
    EXPECT_EQ(window->dbeIndexFilename->text(), QStringLiteral("index.html"));
    EXPECT_EQ(window->dbeColumnCount->value(), 2);

    const QString folder = FFolder.filePath(QStringLiteral("web"));
    window->dbeDestinationPath->setText(folder);
    window->dbeColumnCount->setValue(1);
    window->acnExport->trigger();
    EXPECT_EQ(window->dbeDestinationPath->text(), folder + QLatin1Char('/'));
    const QString page = folder + QStringLiteral("/index.html");
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("4 Records exported to \"") + page + QStringLiteral("\""));
    EXPECT_EQ(window->result(), QDialog::Accepted);

    const QString text = QString::fromUtf8(ReadAll(page));
    // In the Collection window's order, the country by its name under its caption.
    const qsizetype big = text.indexOf(QStringLiteral("    Name: Big<br>"));
    const qsizetype plain = text.indexOf(QStringLiteral("    Name: Plain<br>"));
    const qsizetype third = text.indexOf(QStringLiteral("    Name: Third<br>"));
    const qsizetype tom = text.indexOf(QStringLiteral("    Name: Tom &amp; Jerry<br>"));
    EXPECT_TRUE(big >= 0 && big < plain && plain < third && third < tom) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("    Country: Chile<br>")));
    EXPECT_EQ(text.count(QStringLiteral("<tr>")), 4);
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/Images/10000001.jpg")), QByteArray("JPEG-BIG"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/Images/0000001.jpg")), QByteArray("JPEG-1"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Images/0000002.jpg")));
}

// Destinations that must not be written to: a blank folder, an index name that leaves the
// folder, a folder that is a file, an index name that is a folder (refused with the reason,
// never offered for overwriting), and a page the user does not want to replace. Each
// leaves the window open and writes nothing.
TEST_F(ExportHtmlWindow, DestinationMistakesWriteNothing)
{
    const QString folder = FFolder.filePath(QStringLiteral("web"));
    const QString aFile = FFolder.filePath(QStringLiteral("file"));
    WriteFile(aFile, "not a folder");
    QDir().mkpath(folder);
    WriteFile(folder + QStringLiteral("/index.html"), "older page");
    QDir().mkpath(folder + QStringLiteral("/pages.html"));
    struct Case
    {
        QString Folder;
        QString Index;
        QString Message;
    };
    const QList<Case> cases {
        { QStringLiteral(" "), QStringLiteral("index.html"), QStringLiteral("Could not create file: ''") },
        { folder, QStringLiteral("../x.html"), QStringLiteral("Could not create file: '%1/../x.html'").arg(folder) },
        { folder, QString(), QStringLiteral("Could not create file: '%1/'").arg(folder) },
        { aFile, QStringLiteral("index.html"), QStringLiteral("Could not create folder: '%1/'").arg(aFile) },
        { folder, QStringLiteral("pages.html"),
            QStringLiteral("Could not create file: '%1/pages.html': Is a directory.").arg(folder) },
        { folder, QStringLiteral("index.html"),
            QStringLiteral("File '%1/index.html' already exists, do you want to overwrite it?").arg(folder) },
    };
    for (const Case& c : cases) {
        TfrmVeloraExportDataToHTML* window = ShowHtml(FHandOver);
        window->dbeDestinationPath->setText(c.Folder);
        window->dbeIndexFilename->setText(c.Index);
        TestMessages::Reset();
        TestMessages::Queue(mrNo);
        window->acnExport->trigger();
        ASSERT_EQ(TestMessages::Shown().size(), 1) << c.Message.toStdString();
        EXPECT_EQ(TestMessages::LastText(), c.Message);
        EXPECT_EQ(window->result(), 0);
        EXPECT_TRUE(window->acnExport->isEnabled());
    }
    EXPECT_FALSE(QFileInfo::exists(FFolder.filePath(QStringLiteral("x.html"))));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Images")));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/index.html")), QByteArray("older page"));
}

// A disk that fills up during the HTML and the picture exports: the older page and
// pictures stay byte for byte, no picture is left cut off under its name, nothing is
// left beside them, and the message gives the system's reason. A later export in Skip
// mode, with room again, keeps the older pictures and writes the others whole.
TEST_F(ExportHtmlWindow, AFullDiskKeepsTheOlderPageAndPictures)
{
    if (!InFileSizeLimitedChild()) {
        QString output;
        EXPECT_TRUE(RunCurrentTestInChild(&output)) << output.toStdString();
        return;
    }
    // A picture larger than the 64 KB a file may take, after "Big" in the name order.
    QByteArray huge(100 * 1024, 'J');
    huge.prepend("JPEG-HUGE");
    AddRecord(10000002, QStringLiteral("Huge"), QString(), huge);
    TOutputHandOver handOver = FHandOver;
    handOver.MainFormItems = 5;
    handOver.AllItems = 5;
    const auto checkFailure = [](const char* AWindow) {
        ASSERT_FALSE(TestMessages::Shown().isEmpty()) << AWindow;
        const TestMessages::TShown last = TestMessages::Shown().last();
        EXPECT_EQ(last.Type, TMsgDlgType::mtError) << AWindow;
        EXPECT_TRUE(last.Text.contains(SystemErrorText(EFBIG))) << AWindow << ": " << last.Text.toStdString();
        EXPECT_FALSE(last.Text.contains(QStringLiteral("exported"))) << AWindow << ": " << last.Text.toStdString();
    };

    const QString folder = FFolder.filePath(QStringLiteral("web"));
    const QString images = folder + QStringLiteral("/Images");
    QDir().mkpath(images);
    WriteFile(folder + QStringLiteral("/index.html"), "older page");
    WriteFile(images + QStringLiteral("/10000001.jpg"), "older big");
    TfrmVeloraExportDataToHTML* html = ShowHtml(handOver);
    html->dbeDestinationPath->setText(folder);
    ASSERT_TRUE(html->rbPar41->isChecked()); // files that exist are replaced
    TestMessages::Queue(mrYes); // replace the older page
    {
        const TFileSizeLimit diskFull(64 * 1024);
        ClickActionButton(html, html->acnExport);
    }
    checkFailure("HTML");
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/index.html")), QByteArray("older page"));
    EXPECT_EQ(FilesIn(folder), QStringList { QStringLiteral("index.html") });
    EXPECT_EQ(ReadAll(images + QStringLiteral("/10000001.jpg")), QByteArray("older big"));
    EXPECT_EQ(FilesIn(images), QStringList { QStringLiteral("10000001.jpg") });

    // With room again, Skip keeps the older picture and writes the others whole.
    html = ShowHtml(handOver);
    html->dbeDestinationPath->setText(folder);
    QTest::mouseClick(html->rbPar42, Qt::LeftButton, Qt::NoModifier, QPoint(4, html->rbPar42->height() / 2));
    ASSERT_TRUE(html->rbPar42->isChecked());
    TestMessages::Reset();
    TestMessages::Queue(mrYes);
    ClickActionButton(html, html->acnExport);
    EXPECT_EQ(TestMessages::LastText(),
        QStringLiteral("5 Records exported to \"") + folder + QStringLiteral("/index.html\""));
    EXPECT_EQ(ReadAll(images + QStringLiteral("/10000001.jpg")), QByteArray("older big"));
    EXPECT_EQ(ReadAll(images + QStringLiteral("/10000002.jpg")), huge);
    EXPECT_EQ(ReadAll(images + QStringLiteral("/0000001.jpg")), QByteArray("JPEG-1"));
    EXPECT_EQ(FilesIn(images),
        QStringList({ QStringLiteral("0000001.jpg"), QStringLiteral("0000003.jpg"), QStringLiteral("10000001.jpg"),
            QStringLiteral("10000002.jpg") }));

    // The picture export into a folder with an older picture.
    const QString pictures = FFolder.filePath(QStringLiteral("pictures"));
    QDir().mkpath(pictures);
    WriteFile(pictures + QStringLiteral("/10000001.jpg"), "older big");
    TfrmVeloraExportImages* window = ShowImages(handOver);
    ASSERT_TRUE(window->rbPar41->isChecked()); // files that exist are replaced
    window->dbeDestinationPath->setText(pictures);
    TestMessages::Reset();
    {
        const TFileSizeLimit diskFull(64 * 1024);
        ClickActionButton(window, window->acnExport);
    }
    checkFailure("pictures");
    EXPECT_EQ(ReadAll(pictures + QStringLiteral("/10000001.jpg")), QByteArray("older big"));
    EXPECT_EQ(FilesIn(pictures), QStringList { QStringLiteral("10000001.jpg") });
}

// The field picker and the settings dialogs run from the window: fewer fields than "All
// Fields" turn it into "Custom Fields"; the setting saved through the save dialog comes
// back through the load dialog in another window; a name that cannot be saved is refused
// there and nothing is written.
TEST_F(ExportHtmlWindow, PickersAndSavedSettings)
{
    TfrmVeloraExportDataToHTML* window = ShowHtml(FHandOver);
    window->rbPar22->click();
    EXPECT_TRUE(window->btnFieldsExport->isEnabled());
    const int all = int(window->FstAllExportFields.size());
    ASSERT_GT(all, 3);
    OnModal<TfrmVeloraMultiSelectFieldsExport>([](TfrmVeloraMultiSelectFieldsExport* ADialog) {
        ADialog->cdsFieldList->First();
        ADialog->tvList->ToggleCurrentSelected();
        ADialog->btnSaveExit->click();
    });
    window->btnFieldsExport->click();
    EXPECT_TRUE(window->rbPar23->isChecked());
    EXPECT_EQ(window->FstCustomExportFields.size(), all - 1);
    EXPECT_EQ(window->FstAllExportFields.size(), all);

    window->rbPar12->click();
    window->rbPar32->click();
    window->rbPar42->click();
    window->rbPar51->click();
    window->chkIncludeEmptyFields->click();
    window->dbeDestinationPath->setText(QStringLiteral("/data/web/"));
    window->dbeIndexFilename->setText(QStringLiteral("stamps.html"));
    window->dbeColumnCount->setValue(3);
    window->FstCustomSortFields = { QStringLiteral("NAME DESC ") };

    OnModal<TfrmVeloraExportSaveSettings>([](TfrmVeloraExportSaveSettings* ADialog) {
        ADialog->dbeName->setCurrentText(QStringLiteral("[Web]"));
        ADialog->btnOK->click();
        EXPECT_TRUE(ADialog->isVisible());
        ADialog->btnCancel->click();
    });
    window->acnSaveExportSettings->trigger();
    EXPECT_FALSE(QFileInfo::exists(Settings->IniExportHTMLUserSettings));
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("cannot be the name of a setting")));

    OnModal<TfrmVeloraExportSaveSettings>([](TfrmVeloraExportSaveSettings* ADialog) {
        ADialog->dbeName->setCurrentText(QStringLiteral(" Web "));
        ADialog->btnOK->click();
    });
    window->acnSaveExportSettings->trigger();
    TIniFile ini(Settings->IniExportHTMLUserSettings);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Web"), QStringLiteral("PARAMETERS_CHECKED"), QString()),
        QStringLiteral("2322111"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Web"), QStringLiteral("INDEX_FILENAME"), QString()),
        QStringLiteral("stamps.html"));

    window = ShowHtml(FHandOver);
    OnModal<TfrmVeloraExportLoadSettings>([](TfrmVeloraExportLoadSettings* ADialog) {
        EXPECT_EQ(ADialog->dbeName->currentText(), QStringLiteral("Web"));
        ADialog->btnOK->click();
    });
    window->acnLoadExportSettings->trigger();
    EXPECT_TRUE(window->rbPar12->isChecked());
    EXPECT_TRUE(window->rbPar23->isChecked());
    EXPECT_TRUE(window->rbPar32->isChecked());
    EXPECT_TRUE(window->rbPar42->isChecked());
    EXPECT_TRUE(window->rbPar51->isChecked());
    EXPECT_TRUE(window->chkIncludeFieldNames->isChecked());
    EXPECT_TRUE(window->chkIncludeEmptyFields->isChecked());
    EXPECT_TRUE(window->btnFieldsExport->isEnabled());
    EXPECT_TRUE(window->btnFieldsSort->isEnabled());
    EXPECT_EQ(window->dbeDestinationPath->text(), QStringLiteral("/data/web/"));
    EXPECT_EQ(window->dbeIndexFilename->text(), QStringLiteral("stamps.html"));
    EXPECT_EQ(window->dbeColumnCount->value(), 3);
    EXPECT_EQ(window->FstCustomExportFields.size(), all - 1);
    EXPECT_EQ(window->FstCustomSortFields, QStringList({ QStringLiteral("NAME DESC ") }));
}

// The picture export with "Ask": "No to All" on the first file that exists checks "Skip",
// and the files that follow are not asked about: existing ones stay, new ones are written,
// a record without a picture writes nothing. A selection exports only its records.
TEST_F(ExportHtmlWindow, PictureExportWithNoToAll)
{
    const QString folder = FFolder.filePath(QStringLiteral("pictures"));
    QDir().mkpath(folder);
    WriteFile(folder + QStringLiteral("/0000001.jpg"), "old 1");
    WriteFile(folder + QStringLiteral("/0000003.jpg"), "old 3");

    TfrmVeloraExportImages* window = ShowImages(FHandOver);
    EXPECT_TRUE(window->rbPar11->isChecked());
    EXPECT_TRUE(window->rbPar41->isChecked());
    EXPECT_EQ(window->rbPar12->text(), QStringLiteral("All Items (4)"));
    window->rbPar43->click();
    window->dbeDestinationPath->setText(folder);
    TestMessages::Queue(mrNoToAll);
    window->acnExport->trigger();
    ASSERT_EQ(TestMessages::Shown().size(), 2);
    const TestMessages::TShown question = TestMessages::Shown().first();
    EXPECT_EQ(question.Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(question.Text,
        QStringLiteral("File '%1/0000001.jpg' already exists, do you want to overwrite it?").arg(folder));
    EXPECT_EQ(question.Buttons, mbYes | mbNo | mbNoToAll | mbYesToAll);
    EXPECT_TRUE(window->rbPar42->isChecked());
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("4 Records exported to \"%1/\"").arg(folder));
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/0000001.jpg")), QByteArray("old 1"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/0000003.jpg")), QByteArray("old 3"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/10000001.jpg")), QByteArray("JPEG-BIG"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/0000002.jpg")));

    const QString selected = FFolder.filePath(QStringLiteral("selected"));
    TOutputHandOver handOver = FHandOver;
    handOver.ItemIDs = { 3, 2 };
    window = ShowImages(handOver);
    window->rbPar13->click();
    window->dbeDestinationPath->setText(selected);
    TestMessages::Reset();
    window->acnExport->trigger();
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("2 Records exported to \"%1/\"").arg(selected));
    EXPECT_EQ(QDir(selected).entryList(QDir::Files), QStringList({ QStringLiteral("0000003.jpg") }));

    window = ShowImages(FHandOver);
    window->dbeDestinationPath->setText(QString());
    TestMessages::Reset();
    window->acnExport->trigger();
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("Could not create file: ''"));
    EXPECT_EQ(window->result(), 0);
}
