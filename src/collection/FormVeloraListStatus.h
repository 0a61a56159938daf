#pragma once

#include "collection/ListEditorRules.h"
#include "collection/StatusListEditing.h"

#include <QDialog>
#include <QString>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDMVelora;
class TDataSet;

// "Edit Statuses": the two-level tree of status groups and their statuses. Every change
// (add, insert, rename, delete, move) is held in the two datasets and in FDeleteIDs until
// "Save and close" writes them in one transaction: first the record links of the deleted
// statuses, then the groups, then the statuses. Positions stay dense within each level.
// System statuses can be neither renamed nor deleted, nor a group that holds one. The
// rules themselves are TStatusListEditing's, shared with the Collection window.
//
// Ownership: made without owner for one modal use and freed by the caller; owns its
// datasets. The main data module must outlive it. Result: Accepted after a successful
// save, Rejected after Cancel or a failed save (nothing written then).
// User-interface thread only.
class TfrmVeloraListStatus : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraListStatus(TDMVelora* ADMVelora, QWidget* AOwner = nullptr);

    TDataSet* tabStatusGroup;
    TDataSet* tabStatusList;
    // Identifiers of the statuses deleted since the window opened, "7,8,9".
    QString FDeleteIDs;

    QTreeWidget* dbgStatus;
    QPushButton* btnAddStatus;
    QPushButton* btnAddGroup;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnSaveExit;
    QPushButton* btnCancel;
    QToolButton* btnFieldFirst;
    QToolButton* btnFieldUp;
    QToolButton* btnFieldDown;
    QToolButton* btnFieldLast;
    QAction* acnAddStatus;
    QAction* acnInsertStatus;
    QAction* acnAddGroup;
    QAction* acnInsertGroup;
    QAction* acnEdit;
    QAction* acnDelete;
    QAction* acnFieldFirst;
    QAction* acnFieldUp;
    QAction* acnFieldDown;
    QAction* acnFieldLast;
    QMenu* pmGroup;
    QMenu* pmStatus;

    void OpenStatusLists();

    void acnAddGroupExecute();
    void acnInsertGroupExecute();
    void acnAddStatusExecute();
    void acnInsertStatusExecute();
    void acnEditExecute();
    void acnDeleteExecute();
    void MoveStatusItem(TMoveKind AKind);
    // Writes every change; true when the database took them.
    bool btnSaveExitClick();
    void btnCancelClick();

    // Makes the group or status AId the focused row of the tree (tests and callers).
    bool FocusItem(int AId);
    // Whether the last successful save changed the tree.
    bool StatusesChanged() const { return FStatusesChanged; }

private:
    bool GroupLevel() const;
    void SyncCurrentRow();
    void RebuildTree(qint64 AFocusId);
    // Shows the result of one action: the tree again, focused on AFocusId (-1: unchanged).
    void Changed(qint64 AFocusId);

    TStatusListEditing FStatusLists;
    TDMVelora* FDMVelora;
    bool FStatusesChanged = false;
    bool FRebuilding = false;
};
