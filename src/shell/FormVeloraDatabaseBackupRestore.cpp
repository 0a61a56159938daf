/*
 * Builds a modal dialog that either backs up the open database into a folder or restores it from a
 * backup file, with the mode taken from FFormType when the dialog is shown. ShowBackupRestore
 * creates it, runs it and copies Ok and Reconnected out before the unique_ptr frees it. A click on
 * the action button checks for an open database and runs Backup or Restore, which switch to the
 * read-only memo panel and feed the service's progress lines into it. TDatabaseServiceScope sets
 * FBusy and disables the buttons for the run, and reject refuses to close the dialog while FBusy
 * is set. The group texts, browse helpers and scope are shared with the management window.
 */
#include "shell/FormVeloraDatabaseBackupRestore.h"

#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/VeloraBackupRestore.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesFolders.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesTypes.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

QString BackupGroupText()
{
    return QStringLiteral("The backup of current database will be created in the directory you suggest. A backup can "
                          "be restored later in case of data loss, database problems or similar.");
}

QString RestoreGroupText()
{
    return QStringLiteral("Restoring a backup will overwrite the currently opened database.");
}

TBackupRestoreResult ShowBackupRestore(QWidget* AParent, int AFormType)
{
    // The unique_ptr frees the dialog when this function returns, after the results are copied
    // out; FFormType is set before exec because showEvent reads it when exec shows the dialog.
    std::unique_ptr<TfrmVeloraDatabaseBackupRestore> form(new TfrmVeloraDatabaseBackupRestore(AParent));
    form->FFormType = AFormType;
    TBackupRestoreResult result;
    // Ok is true only when Backup or Restore reached accept(); Reconnected is copied either way,
    // since a failed restore can still have reconnected.
    result.Ok = form->exec() == QDialog::Accepted;
    result.Reconnected = form->bReconnected;
    return result;
}

TfrmVeloraDatabaseBackupRestore::TfrmVeloraDatabaseBackupRestore(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmVeloraDatabaseBackupRestore"));
    setModal(true);

    gbMain = new QGroupBox(this);
    gbMain->setObjectName(QStringLiteral("gbMain"));

    pnlBackup = new QWidget(gbMain);
    pnlBackup->setObjectName(QStringLiteral("pnlBackup"));
    labBackupText = NewNamedLabel(QStringLiteral("labBackupText"), BackupGroupText(), pnlBackup, true);
    labTargedDirectory
        = NewNamedLabel(QStringLiteral("labTargedDirectory"), QStringLiteral("Target Directory:"), pnlBackup);
    dbeTargedDirectory = NewNamed<QLineEdit>(QStringLiteral("dbeTargedDirectory"), pnlBackup);
    auto* backupLayout = new QVBoxLayout(pnlBackup);
    backupLayout->addWidget(labBackupText);
    backupLayout->addWidget(labTargedDirectory);
    backupLayout->addWidget(dbeTargedDirectory);

    pnlRestore = new QWidget(gbMain);
    pnlRestore->setObjectName(QStringLiteral("pnlRestore"));
    labRestoreText = NewNamedLabel(QStringLiteral("labRestoreText"), RestoreGroupText(), pnlRestore, true);
    labSourceFile = NewNamedLabel(QStringLiteral("labSourceFile"), QStringLiteral("Source File (Backup):"), pnlRestore);
    dbeSourceFile = NewNamed<QLineEdit>(QStringLiteral("dbeSourceFile"), pnlRestore);
    auto* restoreLayout = new QVBoxLayout(pnlRestore);
    restoreLayout->addWidget(labRestoreText);
    restoreLayout->addWidget(labSourceFile);
    restoreLayout->addWidget(dbeSourceFile);

    pnlMemo = new QWidget(gbMain);
    pnlMemo->setObjectName(QStringLiteral("pnlMemo"));
    dbeMemo = new QPlainTextEdit(pnlMemo);
    dbeMemo->setObjectName(QStringLiteral("dbeMemo"));
    dbeMemo->setReadOnly(true);
    dbeMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* memoLayout = new QVBoxLayout(pnlMemo);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    memoLayout->addWidget(dbeMemo);

    auto* groupLayout = new QVBoxLayout(gbMain);
    groupLayout->addWidget(pnlBackup);
    groupLayout->addWidget(pnlRestore);
    groupLayout->addWidget(pnlMemo);

    btnAction = new QPushButton(QStringLiteral("Backup"), this);
    btnAction->setObjectName(QStringLiteral("btnAction"));
    btnAction->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAction);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbMain);
    layout->addLayout(buttons);
    resize(520, 260);

    connect(btnAction, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraDatabaseBackupRestore::btnActionClick));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmVeloraDatabaseBackupRestore::reject);
    connect(AddBrowseButton(dbeTargedDirectory), &QAction::triggered, this,
        Guarded(this, &TfrmVeloraDatabaseBackupRestore::dbeTargedDirectoryBrowse));
    connect(AddBrowseButton(dbeSourceFile), &QAction::triggered, this,
        Guarded(this, &TfrmVeloraDatabaseBackupRestore::dbeSourceFileBrowse));
    // The backup panel stays the visible one until showEvent picks the panel for FFormType.
    ShowPanel(pnlBackup);
}

void TfrmVeloraDatabaseBackupRestore::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // If the dialog is shown again while a service runs, returning here keeps the boxes, the title
    // and the memo panel instead of resetting them mid-run.
    if (FBusy)
        return;
    dbeTargedDirectory->clear();
    dbeSourceFile->clear();
    const bool backup = FFormType == ftBackup;
    const QString caption = backup ? QStringLiteral("Database Backup") : QStringLiteral("Database Restore");
    setWindowTitle(caption);
    gbMain->setTitle(caption);
    btnAction->setText(backup ? QStringLiteral("Backup") : QStringLiteral("Restore"));
    if (backup && Settings)
        dbeTargedDirectory->setText(Settings->BackupFolder);
    ShowPanel(backup ? pnlBackup : pnlRestore);
}

void TfrmVeloraDatabaseBackupRestore::ShowPanel(QWidget* APanel)
{
    // Exactly one of the three panels is visible afterwards when APanel is one of them; any other
    // pointer hides all three.
    for (QWidget* panel : { pnlBackup, pnlRestore, pnlMemo })
        panel->setVisible(panel == APanel);
}

void TfrmVeloraDatabaseBackupRestore::reject()
{
    // Cancel and Escape both arrive here, so both are ignored while FBusy is set.
    if (!FBusy)
        QDialog::reject();
}

void TfrmVeloraDatabaseBackupRestore::btnActionClick()
{
    if (FBusy)
        return;
    if (!HasOpenDatabase(*DMVelora)) {
        TMessageService::Warning(TesResourceString::NoDatabaseOpen(), this);
        return;
    }
    // Any FFormType other than ftRestore runs a backup.
    if (FFormType == ftRestore)
        Restore();
    else
        Backup();
}

void TfrmVeloraDatabaseBackupRestore::Backup()
{
    QString folder = dbeTargedDirectory->text().trimmed();
    // An empty or blank target box ends the click without a message.
    if (folder.isEmpty())
        return;
    folder = IncludeTrailingPathDelimiter(folder);
    // The box is rewritten with the folder IncludeTrailingPathDelimiter returned, so it shows the
    // exact folder the backup file name is built from.
    dbeTargedDirectory->setText(folder);
    if (!EnsureBackupFolder(folder))
        return;
    const QString target = BackupFileName(folder, DMVelora->DatabaseFile());
    try {
        // The scope lives only inside the try, so the buttons are re-enabled, FBusy is cleared and
        // the wait cursor is gone before either the error or the success message appears.
        TDatabaseServiceScope busy({ btnAction, btnCancel }, FBusy);
        dbeMemo->clear();
        ShowPanel(pnlMemo);
        BackupDatabase(*DMVelora, target, [this](const QString& ALine) { dbeMemo->appendPlainText(ALine); });
    } catch (const std::exception& e) {
        // After a failure the backup panel returns with the folder still filled in, so the user
        // can correct it and try again.
        ShowPanel(pnlBackup);
        TMessageService::Error(QString::fromUtf8(e.what()), this);
        return;
    }
    TMessageService::Information(TesResourceString::BackupCreated(), this);
    accept();
}

void TfrmVeloraDatabaseBackupRestore::Restore()
{
    const QString source = dbeSourceFile->text().trimmed();
    // The trimmed source goes straight to ConfirmRestore; false from it ends the click with
    // nothing changed.
    if (!ConfirmRestore(source))
        return;
    try {
        TDatabaseServiceScope busy({ btnAction, btnCancel }, FBusy);
        dbeMemo->clear();
        ShowPanel(pnlMemo);
        // A restore that got as far as replacing the file has closed and reopened the
        // connections, also when it failed afterwards.
        const QMetaObject::Connection watch
            = connect(DMVelora->ADConnection1, &TFbConnection::AfterDisconnect, this, [this] { bReconnected = true; });
        // Declared after watch, the guard runs first when the try block ends, normally or through
        // an exception, and drops the AfterDisconnect connection; bReconnected keeps whatever the
        // restore set.
        const auto unwatch = qScopeGuard([&watch] { QObject::disconnect(watch); });
        RestoreDatabase(
            *DMVelora, DMVeloraList, source, [this](const QString& ALine) { dbeMemo->appendPlainText(ALine); });
    } catch (const std::exception& e) {
        // A failed restore returns to the restore panel; bReconnected may already be true, and
        // ShowBackupRestore reports it although Ok stays false.
        ShowPanel(pnlRestore);
        TMessageService::Error(QString::fromUtf8(e.what()), this);
        return;
    }
    TMessageService::Information(TesResourceString::DatabaseRestored(), this);
    accept();
}

void TfrmVeloraDatabaseBackupRestore::dbeTargedDirectoryBrowse()
{
    // The folder dialog falls back to DMVelora's FDatabasePath when the box holds no existing
    // folder, or to an empty start when DMVelora is null.
    const QString fallback = DMVelora ? DMVelora->FDatabasePath : QString();
    const QString folder = BrowseBackupFolder(this, dbeTargedDirectory->text(), fallback);
    if (!folder.isEmpty())
        dbeTargedDirectory->setText(folder);
}

void TfrmVeloraDatabaseBackupRestore::dbeSourceFileBrowse()
{
    const QString file = BrowseBackupFile(this);
    if (!file.isEmpty())
        dbeSourceFile->setText(file);
}

QAction* AddBrowseButton(QLineEdit* ABox)
{
    // The action sits at the box's right end with the standard open-folder icon; for the box
    // dbeSourceFile it is named acnBrowsedbeSourceFile.
    QAction* action = ABox->addAction(ABox->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    action->setObjectName(QStringLiteral("acnBrowse") + ABox->objectName());
    action->setToolTip(QStringLiteral("Browse..."));
    return action;
}

QString BrowseBackupFolder(QWidget* AParent, const QString& ABoxText, const QString& AFallback)
{
    const QString box = ABoxText.trimmed();
    // Example: a box holding " D:/Bak " starts the dialog in D:/Bak when that directory exists; an
    // empty box or a path that is not an existing directory starts in AFallback. A cancelled
    // dialog yields an empty string.
    const QString start = !box.isEmpty() && QFileInfo(box).isDir() ? box : AFallback;
    return QFileDialog::getExistingDirectory(AParent, QString(), start).trimmed();
}

QString BrowseBackupFile(QWidget* AParent)
{
    const QString start = Settings ? Settings->BackupFolder : QString();
    return QFileDialog::getOpenFileName(AParent, QString(), start, TesResourceString::BackupFileFilter()).trimmed();
}

TDatabaseServiceScope::TDatabaseServiceScope(const QList<QWidget*>& AControls, bool& ABusy)
    : FBusy(ABusy)
{
    // Only controls that were enabled are disabled and remembered, so a control already disabled
    // stays disabled after the scope ends.
    FBusy = true;
    for (QWidget* control : AControls) {
        if (control && control->isEnabled()) {
            control->setEnabled(false);
            FDisabled.append(control);
        }
    }
}

TDatabaseServiceScope::~TDatabaseServiceScope()
{
    // The QPointer entries skip controls deleted during the run; FBusy is cleared only after the
    // controls are enabled again.
    for (const QPointer<QWidget>& control : FDisabled) {
        if (control)
            control->setEnabled(true);
    }
    FBusy = false;
}
