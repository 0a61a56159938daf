#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// What the management window changed, for the main window to follow up (all false when
// nothing was done).
struct TDatabaseManageResult
{
    // Another database was opened: refresh the active child window and the database combo.
    bool DatabaseChange = false;
    // The open database was restored from a backup: refresh as for DatabaseChange.
    bool DatabaseRestore = false;
    // A backup was made: refresh the Home tab when it is shown.
    bool DatabaseBackup = false;
    // The list of databases changed: refill the database combo.
    bool DatabaseListChange = false;
    // A restore closed and reopened both connections, also when it failed: refresh as for
    // DatabaseChange.
    bool Reconnected = false;
};

// Shows the management window modally over AParent and tells what it changed. The caller
// makes sure no web download runs.
TDatabaseManageResult ShowDatabaseManage(QWidget* AParent);

// The "Manage Database" window: changes to another listed database, removes one from the
// list, opens an existing file, creates a new one, and backs up or restores the open
// database. The four flags tell the caller what happened.
//
// Ownership: made for one use by ShowDatabaseManage (or a test) and freed by it. Uses the
// globals DMVelora, DMVeloraList (may be absent) and Settings. User-interface thread only;
// the window stays alive while a backup or restore runs on a worker.
class TfrmVeloraDatabaseManage : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraDatabaseManage(QWidget* AOwner = nullptr);

    bool bDatabaseChange = false;
    bool bDatabaseRestore = false;
    bool bDatabaseBackup = false;
    bool bDatabaseListChange = false;
    bool bReconnected = false;

    QTabWidget* pcMain;
    QWidget* tsGeneral;
    QWidget* tsBackupRestore;
    QWidget* tsProgress;

    QGroupBox* gbChangeDatabase;
    QComboBox* cbDatabaseList;
    QPushButton* btnChange;
    QPushButton* btnRemove;
    QGroupBox* gbOpenDatabase;
    QLineEdit* dbeOpenDatabase;
    QPushButton* btnOpen;
    QGroupBox* gbCreateDatabase;
    QLineEdit* dbeNewDatabase;
    QPushButton* btnCreate;

    QGroupBox* gbBackup;
    QLineEdit* dbeTargedDirectory;
    QPushButton* btnBackup;
    QGroupBox* gbRestore;
    QLineEdit* dbeSourceFile;
    QPushButton* btnRestore;

    QGroupBox* gbProgress;
    QPlainTextEdit* dbeMemo;

    QPushButton* btnClose;

    void btnChangeClick();
    void btnRemoveClick();
    void btnOpenClick();
    void btnCreateClick();
    void btnBackupClick();
    void btnRestoreClick();
    void dbeTargedDirectoryBrowse();
    void dbeSourceFileBrowse();
    void dbeOpenDatabaseBrowse();
    void dbeNewDatabaseBrowse();

    // Refused while a backup or restore runs: the work cannot be stopped halfway.
    void reject() override;

private:
    // Clears and refills cbDatabaseList, the open database first and selected.
    void FillList();
    bool OpenAndReport(const QString& APath);
    // The Progress page in place of the others while the service runs.
    void ShowProgressPage(bool AShow);

    bool FBusy = false;
};
