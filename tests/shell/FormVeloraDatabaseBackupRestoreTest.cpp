/*
 * Drives the backup and restore dialog against a copy of the sample collection opened as mine.fdb,
 * with the backup folder set under the home folder. Each test sets the form type and shows the
 * form through Show, clicks the action button, and checks the dialog result, the panels, the
 * messages TestMessages recorded and the files on disk. The restore test first makes a backup with
 * the same form object, so its result has to be cleared between the two modes.
 */
#include "shell/FormVeloraDatabaseBackupRestore.h"

#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "platform/db/FbConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

// The backup and restore dialog of the main window's Backup and Restore actions, on a
// real collection file in the test's home folder.

namespace {

class FormVeloraDatabaseBackupRestore : public ::testing::Test
{
protected:
    // The folder must exist before any backup runs. The trailing slash lets the tests append
    // mine.fbk directly, which is the name the backup takes from the open database.
    void SetUp() override
    {
        FVelora.Settings().BackupFolder = QDir::homePath() + QStringLiteral("/Velora Backup/");
        QDir().mkpath(FVelora.Settings().BackupFolder);
        FDatabase = FVelora.OpenCopy(TTestDatabase::tdSample, QStringLiteral("mine.fdb"));
    }

    // The type is set before show because the form applies it when shown. That is what lets one
    // form switch between backup and restore inside the loop below.
    void Show(int AFormType)
    {
        FForm.FFormType = AFormType;
        FForm.show();
    }
    // Counts distinct names in STM_COLLECTION. After every name is set to one value the count is
    // 1, so a restore shows when the count returns to its earlier value.
    int Names() const
    {
        return FVelora.DM()
            .ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(DISTINCT NAME) FROM STM_COLLECTION"))
            .toInt();
    }

    TTestVelora FVelora;
    QString FDatabase;
    TfrmVeloraDatabaseBackupRestore FForm;
};

TEST_F(FormVeloraDatabaseBackupRestore, TypeChoosesPanelCaptionsAndFolder)
{
    struct TCase
    {
        int Type;
        const char* Caption;
        const char* Action;
        bool Backup;
    };
    const TCase cases[] = {
        { TfrmVeloraDatabaseBackupRestore::ftBackup, "Database Backup", "Backup", true },
        { TfrmVeloraDatabaseBackupRestore::ftRestore, "Database Restore", "Restore", false },
    };
    // Before each show the form is hidden and given stale source text. The checks then prove that
    // showing clears the source box and fills the target folder only for a backup.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        FForm.hide();
        FForm.dbeSourceFile->setText(QStringLiteral("left from before"));
        Show(c.Type);
        EXPECT_EQ(FForm.windowTitle(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(FForm.gbMain->title(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(FForm.btnAction->text(), QString::fromUtf8(c.Action));
        EXPECT_EQ(FForm.pnlBackup->isVisible(), c.Backup);
        EXPECT_EQ(FForm.pnlRestore->isVisible(), !c.Backup);
        EXPECT_FALSE(FForm.pnlMemo->isVisible());
        EXPECT_EQ(FForm.dbeTargedDirectory->text(), c.Backup ? FVelora.Settings().BackupFolder : QString());
        EXPECT_EQ(FForm.dbeSourceFile->text(), QString());
    }
}

TEST_F(FormVeloraDatabaseBackupRestore, BackupClosesWithOk)
{
    Show(TfrmVeloraDatabaseBackupRestore::ftBackup);
    FForm.btnAction->click();
    EXPECT_EQ(FForm.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(FVelora.Settings().BackupFolder + QStringLiteral("mine.fbk")).isFile());
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::BackupCreated());
    EXPECT_FALSE(FForm.dbeMemo->toPlainText().isEmpty());
    // A backup leaves the connection as it was, so the form reports no reconnect.
    EXPECT_FALSE(FForm.bReconnected);
}

TEST_F(FormVeloraDatabaseBackupRestore, FailedBackupStaysOpenWithTheError)
{
    const QString backup = FVelora.Settings().BackupFolder + QStringLiteral("mine.fbk");
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the last good backup");
    file.close();
    // The new backup cannot be written where it is made before it takes its name.
    QDir().mkpath(backup + QStringLiteral(".part/x"));

    Show(TfrmVeloraDatabaseBackupRestore::ftBackup);
    FForm.btnAction->click();
    // A failed backup must leave the form open, with its backup panel and an enabled button for
    // another try. The earlier mine.fbk must keep its bytes.
    EXPECT_NE(FForm.result(), QDialog::Accepted);
    EXPECT_TRUE(FForm.isVisible());
    EXPECT_TRUE(FForm.pnlBackup->isVisible());
    EXPECT_TRUE(FForm.btnAction->isEnabled());
    ASSERT_FALSE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(TestMessages::Shown().last().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(TestMessages::LastText().startsWith(TesResourceString::BackupFailed(QString())));
    QFile old(backup);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the last good backup"));
}

TEST_F(FormVeloraDatabaseBackupRestore, RestoreClosesWithOkOnlyWhenRestored)
{
    Show(TfrmVeloraDatabaseBackupRestore::ftBackup);
    FForm.btnAction->click();
    ASSERT_EQ(FForm.result(), QDialog::Accepted);
    // These are the names before the change, to compare after the restore. The update then makes
    // every name 'Changed'.
    const int names = Names();
    FVelora.DM().ADConnection1->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'Changed'"));

    // Declined: nothing happens.
    FForm.setResult(0);
    // The result was cleared just before this because the backup click left it Accepted. Without
    // that, the declined check below would fail.
    Show(TfrmVeloraDatabaseBackupRestore::ftRestore);
    FForm.dbeSourceFile->setText(FVelora.Settings().BackupFolder + QStringLiteral("mine.fbk"));
    TestMessages::Reset();
    // The No answers the restore question, which is the only message shown. So the names stay
    // 'Changed' and the count stays 1.
    TestMessages::Queue(mrNo);
    FForm.btnAction->click();
    EXPECT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_NE(FForm.result(), QDialog::Accepted);
    EXPECT_EQ(Names(), 1);

    // The queued No is used up, so this click is not declined. The restore runs, the form
    // reconnects and the second connection is back.
    FForm.btnAction->click();
    EXPECT_EQ(FForm.result(), QDialog::Accepted);
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::DatabaseRestored());
    EXPECT_TRUE(FForm.bReconnected);
    EXPECT_EQ(Names(), names);
    EXPECT_TRUE(FVelora.DM().ADConnection2->Connected());
}

} // namespace
