#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TDMVelora;
class TDMVeloraList;
class TDataSet;
class TDataSetModel;

// The common window of the country and keyword editors: add, rename and remove the user's
// own entries of one shared lookup list of TDMVeloraList, hide the system entries, and
// save everything at once. Names are stored trimmed and are unique regardless of letter
// case; system entries (SYS 1) can be neither renamed nor removed.
//
// Ownership: made for one modal use and freed by the caller. The list belongs to the
// lookup module and outlives the window: it is left unfiltered, freshly reopened after a
// save, or with this window's changes cancelled otherwise. Result: Accepted after a
// successful save, Rejected otherwise. User-interface thread only.
class TfrmVeloraListLookup : public QDialog
{
    Q_OBJECT
public:
    ~TfrmVeloraListLookup() override;

    QGroupBox* grpAdd;
    QLineEdit* dbeName;
    QGroupBox* grpList;
    QCheckBox* chkSystemItems;
    QTableView* dbgList;
    QAction* acnAdd;
    QAction* acnRemove;
    QAction* acnRename;
    QPushButton* btnAdd;
    QPushButton* btnRemove;
    QPushButton* btnRename;
    QPushButton* btnSaveExit;
    QPushButton* btnCancel;

    // Identifiers of the saved entries renamed since the window opened, in order.
    QStringList slEditRecords;
    // After a successful save: whether an entry was renamed.
    bool bRename = false;

    void acnAddExecute();
    void acnRemoveExecute();
    void acnRenameExecute();
    void chkSystemItemsClick();
    // True when the database took the changes.
    bool btnSaveExitClick();
    void btnCancelClick();

    // Makes the entry named AName (any letter case) the current one (tests and callers).
    bool LocateName(const QString& AName);

protected:
    TfrmVeloraListLookup(TDMVelora* ADMVelora, TDMVeloraList* ADMVeloraList, TDataSet* AList,
        const QString& AObjectName, const QString& ACaption, const QString& AAddCaption, QWidget* AOwner);

    // Reopens the list from the database.
    virtual void ReopenList() = 0;
    // Whether the current entry may be removed now; shows why not.
    virtual bool CanRemoveCurrent() { return true; }
    // Statements of the save, in its transaction, after the list was applied.
    virtual void SaveFurther(class TFbTransaction& ATransaction);

    void showEvent(QShowEvent* AEvent) override;

public:
    // Closing the window in any way but a save drops its changes from the shared list.
    void reject() override;

protected:
    TDMVelora* FDMVelora;
    TDMVeloraList* FDMVeloraList;
    TDataSet* FList;
    // Saved entries removed since the window opened (their identifiers).
    QList<qint64> FRemovedIds;

private:
    void ListScrolled();
    void SetSystemFilter(bool AOn);
    void ReleaseList();
    bool ListOpen() const;
    void FocusName();

    TDataSetModel* FModel;
    bool FFollowList = true;
    bool FReleased = false;
};
