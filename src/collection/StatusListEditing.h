#pragma once

#include "collection/ListEditorRules.h"
#include "platform/db/SaveTransaction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class QTreeWidget;
class QWidget;
class TDataSet;
class TFbConnection;

// Item data of the status trees filled by TStatusListEditing::FillTree.
enum TStatusTreeRole : int {
    strId = Qt::UserRole, // ID of the group or status; -1 on the empty-group line
    strGroup, // true on group rows
    strSysIndex // SYS_INDEX of a system status, else empty
};

// The editing of the status tree (groups and their statuses of STM_STATUS) on a pair of
// datasets, in one place for the two windows that offer it: the status editor, which holds
// every change until "Save and close", and the Collection window's details tab, which
// writes each change at once. It keeps positions dense within each level, guards the
// system statuses, asks with the same name dialogs and messages, and saves the record
// links of deleted statuses, then the groups, then the statuses in one transaction.
//
// Ownership: works on two datasets its caller owns and that outlive it; keeps no other
// state (the deleted-status list belongs to the caller). User-interface thread only.
class TStatusListEditing
{
public:
    TStatusListEditing(TDataSet* AGroups, TDataSet* AStatuses);

    TDataSet* tabStatusGroup;
    TDataSet* tabStatusList;

    // Opens both datasets on AConnection, ordered by position within each level.
    void Open(TFbConnection* AConnection);
    bool Active() const;

    struct TFillOptions
    {
        bool Checkable = false; // statuses carry an (unchecked) check box
        bool EmptyLevelText = false; // an empty group shows "<No records in this group>"
    };
    // Fills ATree with every group and its statuses, all expanded, and makes the row
    // AFocusId current (the first group when it is not there).
    void FillTree(QTreeWidget* ATree, qint64 AFocusId, const TFillOptions& AOptions) const;
    // Makes the tree's current group and status the datasets' current rows.
    void FollowTree(const QTreeWidget* ATree);
    // Whether the tree's current row is a group (or nothing, or an empty group's line).
    static bool IsGroupLevel(const QTreeWidget* ATree);

    // The actions on the datasets' current rows. Each returns the ID of the row to focus
    // after a change and -1 when nothing changed (refused, cancelled). AOwner parents the
    // name dialogs and messages.
    qint64 AddGroup(QWidget* AOwner);
    qint64 InsertGroup(QWidget* AOwner);
    qint64 AddStatus(QWidget* AOwner);
    qint64 InsertStatus(QWidget* AOwner, bool AGroupLevel);
    qint64 Edit(QWidget* AOwner, bool AGroupLevel);
    // ADeleteIDs gains the identifiers of the deleted statuses.
    qint64 Delete(QWidget* AOwner, bool AGroupLevel, QString& ADeleteIDs);
    qint64 Move(bool AGroupLevel, TMoveKind AKind);

    // Writes the record links of ADeleteIDs away and the cached changes of both datasets,
    // in one transaction; AProbe runs inside it before the commit. On failure: rolled back,
    // the error shown (reconcile lines under AFormName when there are any), and the cached
    // changes dropped, so the datasets show the database again. True when written.
    bool Save(QWidget* AOwner, const QString& AFormName, const QString& ADeleteIDs, QStringList& AReconcileErrors,
        const TSaveStatements& AProbe = {});
    // Drops every cached change of both datasets.
    void CancelChanges();
    bool ChangesPending() const;

private:
    QList<quint64> LevelRows(TDataSet* ADataSet, const QVariant& AGroupId) const;
    QVector<int> LevelPositions(TDataSet* ADataSet, const QVariant& AGroupId) const;
    // Gives each row of the level the position AMap returns for its own; only rows whose
    // position changes are edited, so untouched rows stay unchanged.
    void Renumber(TDataSet* ADataSet, const QVariant& AGroupId, const std::function<int(int)>& AMap);
    qint64 InsertRow(TDataSet* ADataSet, const QString& AName, const QVariant& AGroupId, bool AIsGroup, int APos);
    int NameLimit() const;
    bool AskName(
        QWidget* AOwner, const QString& ACaption, const QString& ALabel, const QString& APreset, QString& AName) const;
    bool AskStatusName(
        QWidget* AOwner, const QString& ACaption, const QString& ALabel, bool AGroupFixed, QString& AName) const;
};
