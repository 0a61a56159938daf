#pragma once

#include "platform/ui/WaitCursor.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What a backup and restore dialog did, for the main window's Backup and Restore actions.
struct TBackupRestoreResult
{
    // The backup or restore was made (the dialog closed with OK): after a backup the
    // caller refreshes the Home tab when it is shown, after a restore the active child
    // window and the database combo.
    bool Ok = false;
    // A restore closed and reopened both connections, also when it failed: every window
    // that reads the database must reopen its data.
    bool Reconnected = false;
};

// Shows the backup (AFormType 1) or restore (2) dialog modally over AParent. The caller
// makes sure a database is open and no web download runs.
TBackupRestoreResult ShowBackupRestore(QWidget* AParent, int AFormType);

// The backup and restore dialog: backs up the open database into a folder, or restores it
// from a backup file, showing the engine's progress lines while the service runs.
//
// Ownership: made for one use by ShowBackupRestore (or a test) and freed by it.
// User-interface thread only; the window stays alive while the service runs on a worker.
class TfrmVeloraDatabaseBackupRestore : public QDialog
{
    Q_OBJECT
public:
    enum TFormType : int { ftBackup = 1, ftRestore = 2 };

    explicit TfrmVeloraDatabaseBackupRestore(QWidget* AOwner = nullptr);

    // Backup or restore; set by the caller before the dialog is shown.
    int FFormType = ftBackup;
    // Set when a restore closed and reopened the connections.
    bool bReconnected = false;

    QGroupBox* gbMain;
    QWidget* pnlBackup;
    QWidget* pnlRestore;
    QWidget* pnlMemo;
    QLabel* labBackupText;
    QLabel* labTargedDirectory;
    QLineEdit* dbeTargedDirectory;
    QLabel* labRestoreText;
    QLabel* labSourceFile;
    QLineEdit* dbeSourceFile;
    QPlainTextEdit* dbeMemo;
    QPushButton* btnAction;
    QPushButton* btnCancel;

    void btnActionClick();
    void dbeTargedDirectoryBrowse();
    void dbeSourceFileBrowse();

    // Refused while a backup or restore runs: the work cannot be stopped halfway.
    void reject() override;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void Backup();
    void Restore();
    void ShowPanel(QWidget* APanel);

    bool FBusy = false;
};

// --- Shared by the backup and restore dialog and the management window.

// The explanations of the backup and the restore group.
QString BackupGroupText();
QString RestoreGroupText();
// Gives ABox a browse button at its right end (an action named "acnBrowse" followed by the
// box's name) and returns it for connecting.
QAction* AddBrowseButton(QLineEdit* ABox);
// Asks for a backup folder: starts in the box's folder when it exists, else in AFallback.
// Empty when the user cancelled.
QString BrowseBackupFolder(QWidget* AParent, const QString& ABoxText, const QString& AFallback);
// Asks for an existing backup file, starting in the backup folder of Settings. Empty when
// the user cancelled.
QString BrowseBackupFile(QWidget* AParent);

// While a backup or restore runs: hourglass, the given controls disabled (each gets its
// earlier state back), and the window's ABusy flag set so that it refuses to close.
// Undone when the scope ends, also on exceptions. User-interface thread, on the stack.
class TDatabaseServiceScope
{
public:
    TDatabaseServiceScope(const QList<QWidget*>& AControls, bool& ABusy);
    ~TDatabaseServiceScope();
    TDatabaseServiceScope(const TDatabaseServiceScope&) = delete;
    TDatabaseServiceScope& operator=(const TDatabaseServiceScope&) = delete;

private:
    TWaitCursor FWaitCursor;
    QList<QPointer<QWidget>> FDisabled;
    bool& FBusy;
};
