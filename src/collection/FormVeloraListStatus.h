#pragma once

#include "collection/ListEditorRules.h"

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
// System statuses can be neither renamed nor deleted, nor a group that holds one.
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
    void RebuildTree(int AFocusId);
    int CurrentId(TDataSet* ADataSet) const;
    // The rows of one level (all groups, or the statuses of AGroupId).
    QList<quint64> LevelRows(TDataSet* ADataSet, const QVariant& AGroupId) const;
    QVector<int> LevelPositions(TDataSet* ADataSet, const QVariant& AGroupId) const;
    // Gives each row of the level the position AMap returns for its own (only rows whose
    // position changes are edited, so untouched rows stay unchanged).
    void Renumber(TDataSet* ADataSet, const QVariant& AGroupId, const std::function<int(int)>& AMap);
    int NameLimit() const;
    bool AskName(const QString& ACaption, const QString& ALabel, const QString& APreset, QString& AName);
    bool AskStatusName(const QString& ACaption, const QString& ALabel, bool AGroupFixed, QString& AName);
    void InsertRow(TDataSet* ADataSet, const QString& AName, const QVariant& AGroupId, bool AIsGroup, int APos);

    TDMVelora* FDMVelora;
    bool FStatusesChanged = false;
    bool FRebuilding = false;
};
