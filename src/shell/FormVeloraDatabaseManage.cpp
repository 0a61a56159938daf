/*
 * Builds the modal database management dialog: a General tab to switch, remove, open or create
 * databases, a Backup / Restore tab, and a Progress tab shown only while a backup or restore runs.
 * ShowDatabaseManage runs it and copies five flags out before freeing it; each flag is set by the
 * action that made the change, however the dialog was closed. Each action reads its box or the
 * combo, does nothing on empty text and calls the data-module functions; successful opening,
 * removing and creating refill the combo through FillList. Backup and restore share
 * TDatabaseServiceScope, the browse helpers and the group texts with the backup and restore
 * dialog, but leave this dialog open afterwards.
 */
#include "shell/FormVeloraDatabaseManage.h"

#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/VeloraBackupRestore.h"
#include "data/VeloraDataBaseManagment.h"
#include "data/VeloraDatabaseOpen.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesFolders.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesTypes.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "shell/FormVeloraDatabaseBackupRestore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

TDatabaseManageResult ShowDatabaseManage(QWidget* AParent)
{
    std::unique_ptr<TfrmVeloraDatabaseManage> form(new TfrmVeloraDatabaseManage(AParent));
    // The exec result is ignored: Close accepts and Escape rejects, and the flags describe what
    // happened either way.
    form->exec();
    TDatabaseManageResult result;
    result.DatabaseChange = form->bDatabaseChange;
    result.DatabaseRestore = form->bDatabaseRestore;
    result.DatabaseBackup = form->bDatabaseBackup;
    result.DatabaseListChange = form->bDatabaseListChange;
    result.Reconnected = form->bReconnected;
    return result;
}

TfrmVeloraDatabaseManage::TfrmVeloraDatabaseManage(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmVeloraDatabaseManage"));
    setWindowTitle(QStringLiteral("Manage Database"));
    setModal(true);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));

    // ---- General
    tsGeneral = new QWidget(pcMain);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));

    gbChangeDatabase
        = NewNamed<QGroupBox>(QStringLiteral("gbChangeDatabase"), QStringLiteral("Change Database"), tsGeneral);
    cbDatabaseList = new QComboBox(gbChangeDatabase);
    cbDatabaseList->setObjectName(QStringLiteral("cbDatabaseList"));
    cbDatabaseList->setEditable(false);
    cbDatabaseList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    btnChange = NewNamed<QPushButton>(QStringLiteral("btnChange"), QStringLiteral("Change"), gbChangeDatabase);
    btnRemove = NewNamed<QPushButton>(QStringLiteral("btnRemove"), QStringLiteral("Remove"), gbChangeDatabase);
    auto* changeLayout = new QGridLayout(gbChangeDatabase);
    changeLayout->addWidget(
        NewNamedLabel(QStringLiteral("labSelectDatabase"), QStringLiteral("Select Database:"), gbChangeDatabase), 0, 0,
        1, 3);
    changeLayout->addWidget(cbDatabaseList, 1, 0);
    changeLayout->addWidget(btnChange, 1, 1);
    changeLayout->addWidget(btnRemove, 1, 2);
    changeLayout->setColumnStretch(0, 1);

    gbOpenDatabase = NewNamed<QGroupBox>(QStringLiteral("gbOpenDatabase"), QStringLiteral("Open Database"), tsGeneral);
    dbeOpenDatabase = NewNamed<QLineEdit>(QStringLiteral("dbeOpenDatabase"), gbOpenDatabase);
    btnOpen = NewNamed<QPushButton>(QStringLiteral("btnOpen"), QStringLiteral("Open"), gbOpenDatabase);
    auto* openLayout = new QGridLayout(gbOpenDatabase);
    openLayout->addWidget(NewNamedLabel(QStringLiteral("labSelectExistingDatabase"),
                              QStringLiteral("Select Existing Database"), gbOpenDatabase),
        0, 0, 1, 2);
    openLayout->addWidget(dbeOpenDatabase, 1, 0);
    openLayout->addWidget(btnOpen, 1, 1);
    openLayout->setColumnStretch(0, 1);

    gbCreateDatabase
        = NewNamed<QGroupBox>(QStringLiteral("gbCreateDatabase"), QStringLiteral("Create New Database"), tsGeneral);
    dbeNewDatabase = NewNamed<QLineEdit>(QStringLiteral("dbeNewDatabase"), gbCreateDatabase);
    btnCreate = NewNamed<QPushButton>(QStringLiteral("btnCreate"), QStringLiteral("Create"), gbCreateDatabase);
    auto* createLayout = new QGridLayout(gbCreateDatabase);
    createLayout->addWidget(
        NewNamedLabel(QStringLiteral("labSelectNewDatabase"), QStringLiteral("Select New Database"), gbCreateDatabase),
        0, 0, 1, 2);
    createLayout->addWidget(dbeNewDatabase, 1, 0);
    createLayout->addWidget(btnCreate, 1, 1);
    createLayout->setColumnStretch(0, 1);

    auto* generalLayout = new QVBoxLayout(tsGeneral);
    generalLayout->addWidget(gbChangeDatabase);
    generalLayout->addWidget(gbOpenDatabase);
    generalLayout->addWidget(gbCreateDatabase);
    generalLayout->addStretch();

    // ---- Backup / Restore
    tsBackupRestore = new QWidget(pcMain);
    tsBackupRestore->setObjectName(QStringLiteral("tsBackupRestore"));

    gbBackup = NewNamed<QGroupBox>(QStringLiteral("gbBackup"), QStringLiteral("Database Backup"), tsBackupRestore);
    dbeTargedDirectory = NewNamed<QLineEdit>(QStringLiteral("dbeTargedDirectory"), gbBackup);
    btnBackup = NewNamed<QPushButton>(QStringLiteral("btnBackup"), QStringLiteral("Backup"), gbBackup);
    auto* backupLayout = new QGridLayout(gbBackup);
    backupLayout->addWidget(
        NewNamedLabel(QStringLiteral("labBackupText"), BackupGroupText(), gbBackup, true), 0, 0, 1, 2);
    backupLayout->addWidget(
        NewNamedLabel(QStringLiteral("labTargedDirectory"), QStringLiteral("Target Directory:"), gbBackup), 1, 0, 1, 2);
    backupLayout->addWidget(dbeTargedDirectory, 2, 0);
    backupLayout->addWidget(btnBackup, 2, 1);
    backupLayout->setColumnStretch(0, 1);

    gbRestore = NewNamed<QGroupBox>(QStringLiteral("gbRestore"), QStringLiteral("Database Restore"), tsBackupRestore);
    dbeSourceFile = NewNamed<QLineEdit>(QStringLiteral("dbeSourceFile"), gbRestore);
    btnRestore = NewNamed<QPushButton>(QStringLiteral("btnRestore"), QStringLiteral("Restore"), gbRestore);
    auto* restoreLayout = new QGridLayout(gbRestore);
    restoreLayout->addWidget(
        NewNamedLabel(QStringLiteral("labRestoreText"), RestoreGroupText(), gbRestore, true), 0, 0, 1, 2);
    restoreLayout->addWidget(
        NewNamedLabel(QStringLiteral("labSourceFile"), QStringLiteral("Source File (Backup):"), gbRestore), 1, 0, 1, 2);
    restoreLayout->addWidget(dbeSourceFile, 2, 0);
    restoreLayout->addWidget(btnRestore, 2, 1);
    restoreLayout->setColumnStretch(0, 1);

    auto* backupRestoreLayout = new QVBoxLayout(tsBackupRestore);
    backupRestoreLayout->addWidget(gbBackup);
    backupRestoreLayout->addWidget(gbRestore);
    backupRestoreLayout->addStretch();

    // ---- Progress (hidden but while a service runs)
    tsProgress = new QWidget(pcMain);
    tsProgress->setObjectName(QStringLiteral("tsProgress"));
    gbProgress = NewNamed<QGroupBox>(QStringLiteral("gbProgress"), QStringLiteral("Progress ..."), tsProgress);
    dbeMemo = new QPlainTextEdit(gbProgress);
    dbeMemo->setObjectName(QStringLiteral("dbeMemo"));
    dbeMemo->setReadOnly(true);
    dbeMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* memoLayout = new QVBoxLayout(gbProgress);
    memoLayout->addWidget(dbeMemo);
    auto* progressLayout = new QVBoxLayout(tsProgress);
    progressLayout->addWidget(gbProgress);

    pcMain->addTab(tsGeneral, QStringLiteral("General"));
    pcMain->addTab(tsBackupRestore, QStringLiteral("Backup / Restore"));
    pcMain->addTab(tsProgress, QStringLiteral("Progress"));
    // The Progress tab exists from the start but stays hidden until ShowProgressPage(true).
    pcMain->setTabVisible(pcMain->indexOf(tsProgress), false);
    pcMain->setCurrentWidget(tsGeneral);

    btnClose = NewNamed<QPushButton>(QStringLiteral("btnClose"), QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcMain);
    layout->addLayout(buttons);
    resize(560, 420);

    // Entries can be cut short by the minimum-contents size policy, so the tooltip follows the
    // current text and shows the entry whole.
    connect(cbDatabaseList, &QComboBox::currentTextChanged, cbDatabaseList, &QComboBox::setToolTip);
    connect(btnChange, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraDatabaseManage::btnChangeClick));
    connect(btnRemove, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraDatabaseManage::btnRemoveClick));
    connect(btnOpen, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraDatabaseManage::btnOpenClick));
    connect(btnCreate, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraDatabaseManage::btnCreateClick));
    connect(btnBackup, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraDatabaseManage::btnBackupClick));
    connect(btnRestore, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraDatabaseManage::btnRestoreClick));
    // Close goes through accept, which the busy check in reject does not cover; the services
    // disable btnClose for the run instead.
    connect(btnClose, &QPushButton::clicked, this, &TfrmVeloraDatabaseManage::accept);
    connect(AddBrowseButton(dbeTargedDirectory), &QAction::triggered, this,
        Guarded(this, &TfrmVeloraDatabaseManage::dbeTargedDirectoryBrowse));
    connect(AddBrowseButton(dbeSourceFile), &QAction::triggered, this,
        Guarded(this, &TfrmVeloraDatabaseManage::dbeSourceFileBrowse));
    connect(AddBrowseButton(dbeOpenDatabase), &QAction::triggered, this,
        Guarded(this, &TfrmVeloraDatabaseManage::dbeOpenDatabaseBrowse));
    connect(AddBrowseButton(dbeNewDatabase), &QAction::triggered, this,
        Guarded(this, &TfrmVeloraDatabaseManage::dbeNewDatabaseBrowse));

    // Without Settings the target box starts empty.
    if (Settings)
        dbeTargedDirectory->setText(Settings->BackupFolder);
    FillList();
}

void TfrmVeloraDatabaseManage::reject()
{
    // Escape arrives here and is ignored while a backup or restore runs.
    if (!FBusy)
        QDialog::reject();
}

void TfrmVeloraDatabaseManage::FillList()
{
    QStringList entries;
    // The combo is rebuilt from scratch, so the first entry becomes current; with no entries the
    // index is -1 and currentText is empty, which makes Change and Remove do nothing.
    FillDatabaseList(entries);
    cbDatabaseList->clear();
    cbDatabaseList->addItems(entries);
    cbDatabaseList->setCurrentIndex(entries.isEmpty() ? -1 : 0);
    cbDatabaseList->setToolTip(cbDatabaseList->currentText());
}

bool TfrmVeloraDatabaseManage::OpenAndReport(const QString& APath)
{
    // On failure nothing is flagged, the combo is not refilled and no message is shown here; the
    // caller gets false.
    if (!OpenDatabase(APath))
        return false;
    bDatabaseChange = true;
    // The combo is refilled after a successful open so it shows the database list as it stands
    // after OpenDatabase.
    FillList();
    TMessageService::Information(TesResourceString::DatabaseOpened(), this);
    return true;
}

void TfrmVeloraDatabaseManage::btnChangeClick()
{
    // DatabasePathFromEntry turns the combo's display entry into the path to open; an empty
    // result, as with an empty list, does nothing.
    const QString path = DatabasePathFromEntry(cbDatabaseList->currentText()).trimmed();
    if (!path.isEmpty())
        OpenAndReport(path);
}

void TfrmVeloraDatabaseManage::btnRemoveClick()
{
    const QString path = DatabasePathFromEntry(cbDatabaseList->currentText()).trimmed();
    // bDatabaseListChange is set only when RemoveDatabaseFromList reports success; otherwise the
    // combo is left as it was.
    if (path.isEmpty() || !RemoveDatabaseFromList(path))
        return;
    bDatabaseListChange = true;
    FillList();
    TMessageService::Information(TesResourceString::DatabaseRemoved(), this);
}

void TfrmVeloraDatabaseManage::btnOpenClick()
{
    const QString path = dbeOpenDatabase->text().trimmed();
    if (!path.isEmpty())
        OpenAndReport(path);
}

void TfrmVeloraDatabaseManage::btnCreateClick()
{
    const QString path = dbeNewDatabase->text().trimmed();
    // A false result from CreateDatabase leaves the flags and the combo unchanged.
    if (path.isEmpty() || !CreateDatabase(path, false))
        return;
    // The list counts as changed as soon as the database is created, whether or not the user then
    // opens it.
    bDatabaseListChange = true;
    FillList();
    if (TMessageService::Ask(TesResourceString::DatabaseCreatedOpenQuestion(), this))
        OpenAndReport(DatabaseFileForPath(path));
}

void TfrmVeloraDatabaseManage::ShowProgressPage(bool AShow)
{
    // Example: ShowProgressPage(true) makes Progress visible and current and disables General and
    // Backup / Restore, so the user cannot switch tabs during a run; false hides Progress, enables
    // both and returns to Backup / Restore, the tab both services start from.
    const int progress = pcMain->indexOf(tsProgress);
    pcMain->setTabVisible(progress, AShow);
    for (QWidget* page : { tsGeneral, tsBackupRestore })
        pcMain->setTabEnabled(pcMain->indexOf(page), !AShow);
    pcMain->setCurrentWidget(AShow ? tsProgress : tsBackupRestore);
}

void TfrmVeloraDatabaseManage::btnBackupClick()
{
    if (FBusy)
        return;
    QString folder = dbeTargedDirectory->text().trimmed();
    if (folder.isEmpty())
        return;
    // The box is normalised before the open-database check, so it is rewritten even when the
    // backup then stops for lack of an open database.
    folder = IncludeTrailingPathDelimiter(folder);
    dbeTargedDirectory->setText(folder);
    if (!HasOpenDatabase(*DMVelora)) {
        TMessageService::Warning(TesResourceString::NoDatabaseOpen(), this);
        return;
    }
    // EnsureBackupFolder returning false ends the click here with the dialog on Backup / Restore.
    if (!EnsureBackupFolder(folder))
        return;
    const QString target = BackupFileName(folder, DMVelora->DatabaseFile());
    try {
        // Only btnClose needs disabling because ShowProgressPage disables the other tabs; the
        // scope ends with the try block, before either message box appears.
        TDatabaseServiceScope busy({ btnClose }, FBusy);
        dbeMemo->clear();
        ShowProgressPage(true);
        // Each progress line from BackupDatabase is appended to the memo on the Progress tab.
        BackupDatabase(*DMVelora, target, [this](const QString& ALine) { dbeMemo->appendPlainText(ALine); });
    } catch (const std::exception& e) {
        // On failure the Progress tab is hidden before the error appears, leaving the user on
        // Backup / Restore with the folder still filled in.
        ShowProgressPage(false);
        TMessageService::Error(QString::fromUtf8(e.what()), this);
        return;
    }
    // bDatabaseBackup is set only after BackupDatabase returned without throwing; the Progress tab
    // stays visible behind the success message and is hidden once it is closed, and the dialog
    // stays open.
    bDatabaseBackup = true;
    TMessageService::Information(TesResourceString::BackupCreated(), this);
    ShowProgressPage(false);
}

void TfrmVeloraDatabaseManage::btnRestoreClick()
{
    if (FBusy)
        return;
    const QString source = dbeSourceFile->text().trimmed();
    // An empty source box ends the click silently, before the open-database check and
    // ConfirmRestore.
    if (source.isEmpty())
        return;
    if (!HasOpenDatabase(*DMVelora)) {
        TMessageService::Warning(TesResourceString::NoDatabaseOpen(), this);
        return;
    }
    if (!ConfirmRestore(source))
        return;
    try {
        TDatabaseServiceScope busy({ btnClose }, FBusy);
        dbeMemo->clear();
        ShowProgressPage(true);
        // A restore that got as far as replacing the file has closed and reopened the
        // connections, also when it failed afterwards.
        const QMetaObject::Connection watch
            = connect(DMVelora->ADConnection1, &TFbConnection::AfterDisconnect, this, [this] { bReconnected = true; });
        // Declared after watch, the guard runs first when the try block ends, normally or through
        // an exception, and drops the AfterDisconnect connection; bReconnected keeps what the
        // restore set.
        const auto unwatch = qScopeGuard([&watch] { QObject::disconnect(watch); });
        RestoreDatabase(
            *DMVelora, DMVeloraList, source, [this](const QString& ALine) { dbeMemo->appendPlainText(ALine); });
    } catch (const std::exception& e) {
        // bReconnected may already be true here while bDatabaseRestore stays false;
        // ShowDatabaseManage reports both.
        ShowProgressPage(false);
        TMessageService::Error(QString::fromUtf8(e.what()), this);
        return;
    }
    // bDatabaseRestore is set only when RestoreDatabase returned without throwing.
    bDatabaseRestore = true;
    TMessageService::Information(TesResourceString::DatabaseRestored(), this);
    ShowProgressPage(false);
}

void TfrmVeloraDatabaseManage::dbeTargedDirectoryBrowse()
{
    // The folder dialog falls back to Settings->BackupFolder when the box holds no existing
    // folder, or to an empty start without Settings.
    const QString fallback = Settings ? Settings->BackupFolder : QString();
    const QString folder = BrowseBackupFolder(this, dbeTargedDirectory->text(), fallback);
    if (!folder.isEmpty())
        dbeTargedDirectory->setText(folder);
}

void TfrmVeloraDatabaseManage::dbeSourceFileBrowse()
{
    const QString file = BrowseBackupFile(this);
    if (!file.isEmpty())
        dbeSourceFile->setText(file);
}

void TfrmVeloraDatabaseManage::dbeOpenDatabaseBrowse()
{
    // The file dialog starts in Settings->DatabaseFolder, or with an empty start without Settings,
    // and lists files matching DatabaseFileFilter.
    const QString start = Settings ? Settings->DatabaseFolder : QString();
    const QString file
        = QFileDialog::getOpenFileName(this, QString(), start, TesResourceString::DatabaseFileFilter()).trimmed();
    if (!file.isEmpty())
        dbeOpenDatabase->setText(file);
}

void TfrmVeloraDatabaseManage::dbeNewDatabaseBrowse()
{
    const QString start = Settings ? Settings->DatabaseFolder : QString();
    const QString file = QFileDialog::getSaveFileName(
        this, QString(), start, TesResourceString::DatabaseFileFilter(), nullptr, QFileDialog::DontConfirmOverwrite)
                             .trimmed();
    if (file.isEmpty())
        return;
    // The box gets the file name DatabaseFileForPath derives, or the chosen name unchanged when
    // that returns empty.
    const QString database = DatabaseFileForPath(file);
    dbeNewDatabase->setText(database.isEmpty() ? file : database);
}
