/*
 * Runs the first-start dialog against the real creation routine and database engine, with the data
 * module left unconnected, as when no database is known yet. The parameterised test creates a
 * database either at the proposed default path or at a typed path, answering the sample-record
 * question from TestMessages' queue. It then checks the connection, the ini's DatabaseMain entry,
 * and whether records were added. The other tests cover a proposed file held open elsewhere,
 * opening a missing file, opening an existing file, and closing.
 */
#include "shell/FormVeloraDlgStartSelectDatabase.h"

#include "HeldDatabase.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDatabaseOpen.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

// The first-start dialog with the real creation routine, real files and the engine.

namespace {

// Reads DatabaseMain from the ini path in the global Settings, which the dialog writes when it
// succeeds.
QString MainDatabaseOfIni()
{
    return TIniFile(Settings->IniDatabaseUserSettings)
        .ReadString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName"), QString());
}

// One creation case: the answer given to the sample question, and the path and record state
// expected after OK.
struct TCreateCase
{
    const char* Name;
    const char* Typed; // below the home folder; empty: keep the proposed path
    int SampleAnswer;
    const char* Expected; // below the home folder
    bool WithRecords;
};

// Lets gtest print a case by its name in failure messages instead of its raw bytes.
void PrintTo(const TCreateCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

class FirstStartCreate : public ::testing::TestWithParam<TCreateCase>
{
};

} // namespace

TEST_P(FirstStartCreate, CreatesOpensAndRecordsTheNewDatabase)
{
    const TCreateCase& c = GetParam();
    TTestVelora velora;
    // As at the start: no database yet, but the list file's path is known.
    ASSERT_FALSE(velora.DM().SetConnection(QString()));
    TfrmVeloraDlgStartSelectDatabase dialog;
    dialog.show();
    EXPECT_EQ(dialog.dbeNewDatabase->text(), VeloraDefaultDatabaseFile());
    EXPECT_TRUE(QFileInfo(VeloraDefaultDatabaseFolder()).isDir());
    if (*c.Typed)
        dialog.dbeNewDatabase->setText(QDir::homePath() + QLatin1Char('/') + QString::fromUtf8(c.Typed));
    // The queued answer decides whether the new database gets sample records.
    TestMessages::Queue(c.SampleAnswer);
    dialog.btnOK->click();

    const QString expected = QDir::homePath() + QLatin1Char('/') + QString::fromUtf8(c.Expected);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.FbOK);
    ASSERT_TRUE(velora.DM().ADConnection1->Connected());
    EXPECT_EQ(velora.DM().ADConnection1->Params().Database, expected);
    EXPECT_EQ(MainDatabaseOfIni(), expected);
    const int records
        = velora.DM().ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toInt();
    // Yes to samples must leave records in STM_COLLECTION, and No must leave the table empty.
    EXPECT_EQ(records > 0, c.WithRecords);
}

// The second case types a path without an extension, and .fdb is added to it. Test names come from
// the Name field.
INSTANTIATE_TEST_SUITE_P(Cases, FirstStartCreate,
    ::testing::Values(TCreateCase { "ProposedPathWithSamples", "", mrYes, "Velora Database/Velora.fdb", true },
        TCreateCase {
            "TypedPathWithoutExtensionEmpty", "Velora Database/mine", mrNo, "Velora Database/mine.fdb", false }),
    [](const ::testing::TestParamInfo<TCreateCase>& AInfo) { return std::string(AInfo.param.Name); });

// The proposed file is a collection another program (another user, another home) has
// open: answering Yes to the replace question must not be possible, and nothing changes.
TEST(FirstStartCreateOverHeld, ADatabaseOpenInAnotherProgramIsNotReplaced)
{
    TTestVelora velora;
    ASSERT_FALSE(velora.DM().SetConnection(QString()));
    const QString path = TTestDatabase::Copy(TTestDatabase::tdSample, QStringLiteral("Velora.fdb"));
    // The copy must sit at the default path so that the dialog proposes exactly this file.
    ASSERT_EQ(path, VeloraDefaultDatabaseFile());
    THeldDatabase other(path);
    const QByteArray before = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    TfrmVeloraDlgStartSelectDatabase dialog;
    dialog.show();
    TestMessages::Queue(mrNo); // no sample records
    TestMessages::Queue(mrYes); // would replace the file, were it asked
    dialog.btnOK->click();

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.FbOK);
    // Only two messages appear: the sample question and the warning. So the queued Yes is never
    // used and no replace question is asked.
    ASSERT_EQ(TestMessages::Shown().size(), 2);
    EXPECT_EQ(TestMessages::Shown().last().Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::DatabaseOpenElsewhere(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before);
    // Afterwards the folder holds only the original file, so nothing new was written beside it.
    EXPECT_EQ(QDir(TTestDatabase::DefaultFolder()).entryList(QDir::Files | QDir::Hidden), QStringList { "Velora.fdb" });
    EXPECT_FALSE(velora.DM().ADConnection1->Connected());
}

TEST(FirstStartOpen, AFileThatIsNotThereReturnsToCreateAndWritesNothing)
{
    TTestVelora velora;
    ASSERT_FALSE(velora.DM().SetConnection(QString()));
    TfrmVeloraDlgStartSelectDatabase dialog;
    dialog.show();
    dialog.rbDatabaseOpen->setChecked(true);
    EXPECT_FALSE(dialog.dbeNewDatabase->isEnabled());
    // The text in the disabled create box is discarded. After the failed open, the dialog switches
    // back to create and restores the default path.
    dialog.dbeNewDatabase->setText(QStringLiteral("/somewhere/else.fdb"));
    dialog.dbeOpenDatabase->setText(QDir::homePath() + QStringLiteral("/Velora Database/Gone.fdb"));
    dialog.btnOK->click();

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.FbOK);
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("The specified file does not exist."));
    EXPECT_TRUE(dialog.rbDatabaseCreate->isChecked());
    EXPECT_TRUE(dialog.dbeNewDatabase->isEnabled());
    EXPECT_FALSE(dialog.dbeOpenDatabase->isEnabled());
    EXPECT_EQ(dialog.dbeNewDatabase->text(), VeloraDefaultDatabaseFile());
    // No ini file exists, so the failed open recorded nothing.
    EXPECT_FALSE(QFileInfo::exists(Settings->IniDatabaseUserSettings));
    EXPECT_FALSE(velora.DM().ADConnection1->Connected());
}

TEST(FirstStartOpen, AnExistingDatabaseIsOpenedAndBecomesTheMainOne)
{
    TTestVelora velora;
    ASSERT_FALSE(velora.DM().SetConnection(QString()));
    const QString path = TTestDatabase::Copy(TTestDatabase::tdEmpty, QStringLiteral("Mine.fdb"));
    TfrmVeloraDlgStartSelectDatabase dialog;
    dialog.show();
    dialog.rbDatabaseOpen->setChecked(true);
    // The padded path is trimmed, and the file becomes both the connection's database and
    // DatabaseMain.
    dialog.dbeOpenDatabase->setText(QStringLiteral("  ") + path + QStringLiteral("  "));
    dialog.btnOK->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(velora.DM().ADConnection1->Params().Database, path);
    EXPECT_EQ(MainDatabaseOfIni(), path);
}

TEST(FirstStartClose, CloseRejectsWithoutTouchingAnything)
{
    TTestVelora velora;
    ASSERT_FALSE(velora.DM().SetConnection(QString()));
    TfrmVeloraDlgStartSelectDatabase dialog;
    dialog.show();
    dialog.btnClose->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Settings->IniDatabaseUserSettings));
}
