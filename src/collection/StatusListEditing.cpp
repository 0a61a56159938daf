/*
 * Edits the status groups and statuses of the STM_STATUS table through two cached datasets: one
 * over the group rows in POS order, one over the status rows in GROUP_ID then POS order. Open sets
 * both up; FillTree shows them as a two-level tree, and FollowTree moves both cursors to the
 * tree's current item, which the Add, Insert, Edit, Delete and Move actions then act on. Those
 * actions renumber the rows of one level around an insert, delete or move, and Delete collects the
 * IDs of deleted statuses in a text. Save hands both datasets to ApplyUpdatesAndCommit, deleting
 * the links of the collected IDs inside its transaction, and on failure reports the errors and
 * cancels every pending change.
 */
#include "collection/StatusListEditing.h"

#include "collection/FormVeloraListStatusAddGroup.h"
#include "collection/FormVeloraListStatusAddStatus.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WaitCursor.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Groups are the rows with IS_GROUP 1; once opened, the local SortFields index sets the order the
// code walks.
QString GroupSql()
{
    return QStringLiteral(
        "SELECT    STAT.* FROM    STM_STATUS AS STAT WHERE    (STAT.IS_GROUP = 1)ORDER BY    STAT.POS ");
}

// Statuses are the rows with IS_GROUP 0; one group's statuses form one level.
QString ListSql()
{
    return QStringLiteral("SELECT    STAT.* FROM    STM_STATUS AS STAT WHERE    (STAT.IS_GROUP = 0)ORDER BY    "
                          "STAT.GROUP_ID, STAT.POS ");
}

// The current row's ID as a 64-bit number; a null ID gives 0.
qint64 Id(TDataSet* ADataSet)
{
    return ADataSet->FieldByName(QStringLiteral("ID"))->AsVariant().toLongLong();
}

int Int(TDataSet* ADataSet, const char* AField)
{
    return ADataSet->FieldByName(QString::fromLatin1(AField))->AsInteger();
}

bool IsSystem(TDataSet* ADataSet)
{
    // A status counts as a system status only when SYS is exactly 1.
    return Int(ADataSet, "SYS") == 1;
}

} // namespace

TStatusListEditing::TStatusListEditing(TDataSet* AGroups, TDataSet* AStatuses)
    : tabStatusGroup(AGroups)
    , tabStatusList(AStatuses)
{ }

void TStatusListEditing::Open(TFbConnection* AConnection)
{
    TWaitCursor wait;
    // Each dataset is closed first, so calling Open again reopens it with these settings; the
    // table, key field, generator, connection and SQL are all set before it opens.
    const auto open = [AConnection](TDataSet* ADataSet, const QString& ASql, const QString& AIndexFields) {
        TDisableControlsScope frozen(ADataSet);
        ADataSet->Close();
        ADataSet->UpdateTableName = QStringLiteral("STM_STATUS");
        ADataSet->KeyFields = QStringLiteral("ID");
        ADataSet->GeneratorName = QStringLiteral("STM_STATUS_ID_GEN");
        ADataSet->SetConnection(AConnection);
        ADataSet->SetSQL(ASql);
        ADataSet->Open();
        // The check marks of the status pickers live in CHECKED; the tree never writes them.
        if (TField* checked = ADataSet->FindField(QStringLiteral("CHECKED")))
            checked->SetProviderFlags(0);
        // The index makes a First-to-Eof walk follow POS for groups and GROUP_ID then POS for
        // statuses, which is the order LevelRows and the tree rely on.
        ADataSet->AddIndex(QStringLiteral("SortFields"), AIndexFields);
        ADataSet->SetIndexName(QStringLiteral("SortFields"));
    };
    open(tabStatusGroup, GroupSql(), QStringLiteral("POS"));
    open(tabStatusList, ListSql(), QStringLiteral("GROUP_ID;POS"));
}

bool TStatusListEditing::Active() const
{
    return tabStatusGroup->Active() && tabStatusList->Active();
}

// ---- Tree --------------------------------------------------------------------

void TStatusListEditing::FillTree(QTreeWidget* ATree, qint64 AFocusId, const TFillOptions& AOptions) const
{
    // Signals stay blocked while the tree is rebuilt, so clearing and filling it reaches no
    // listener of item or selection changes.
    const QSignalBlocker quiet(ATree);
    ATree->clear();
    if (!Active())
        return;
    // Both cursors are put back after the walk, so filling the tree leaves the datasets' current
    // rows as they were.
    const TBookmark groupKeep = tabStatusGroup->GetBookmark();
    const TBookmark listKeep = tabStatusList->GetBookmark();
    QTreeWidgetItem* focus = nullptr;
    QFont bold = ATree->font();
    bold.setBold(true);
    // For each group the whole status dataset is scanned and only rows whose GROUP_ID equals the
    // group's ID are added, so a status with a null or unmatched GROUP_ID never shows. Each item
    // keeps its ID under strId and whether it is a group under strGroup.
    for (tabStatusGroup->First(); !tabStatusGroup->Eof(); tabStatusGroup->Next()) {
        const qint64 groupId = Id(tabStatusGroup);
        auto* group = new QTreeWidgetItem(ATree, { tabStatusGroup->FieldByName(QStringLiteral("NAME"))->AsString() });
        group->setData(0, strId, groupId);
        group->setData(0, strGroup, true);
        group->setFont(0, bold);
        group->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (groupId == AFocusId)
            focus = group;
        for (tabStatusList->First(); !tabStatusList->Eof(); tabStatusList->Next()) {
            const TField* owner = tabStatusList->FieldByName(QStringLiteral("GROUP_ID"));
            if (owner->IsNull() || owner->AsVariant().toLongLong() != groupId)
                continue;
            const qint64 id = Id(tabStatusList);
            auto* status
                = new QTreeWidgetItem(group, { tabStatusList->FieldByName(QStringLiteral("NAME"))->AsString() });
            status->setData(0, strId, id);
            status->setData(0, strGroup, false);
            // Only system statuses get a SYS_INDEX value, trimmed of blanks, under strSysIndex.
            if (IsSystem(tabStatusList))
                status->setData(
                    0, strSysIndex, tabStatusList->FieldByName(QStringLiteral("SYS_INDEX"))->AsString().trimmed());
            if (AOptions.Checkable) {
                status->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                status->setCheckState(0, Qt::Unchecked);
            }
            if (id == AFocusId)
                focus = status;
        }
        // The placeholder of an empty group gets strId -1, which FollowTree and IsGroupLevel treat
        // as no status; it is enabled but not selectable.
        if (AOptions.EmptyLevelText && group->childCount() == 0) {
            auto* empty = new QTreeWidgetItem(group, { QStringLiteral("<No records in this group>") });
            empty->setData(0, strId, -1);
            empty->setFlags(Qt::ItemIsEnabled);
            empty->setForeground(0, Qt::gray);
        }
    }
    tabStatusGroup->GotoBookmark(groupKeep);
    tabStatusList->GotoBookmark(listKeep);
    ATree->expandAll();
    // When AFocusId matches no item the first group becomes current; an empty tree gets no current
    // item.
    if (!focus && ATree->topLevelItemCount() > 0)
        focus = ATree->topLevelItem(0);
    if (focus)
        ATree->setCurrentItem(focus);
}

void TStatusListEditing::FollowTree(const QTreeWidget* ATree)
{
    const QTreeWidgetItem* item = ATree->currentItem();
    if (!item || !Active())
        return;
    // A status item moves the group cursor to its parent group and the status cursor to itself; a
    // group item or a placeholder moves only the group cursor.
    const QTreeWidgetItem* group = item->parent() ? item->parent() : item;
    tabStatusGroup->Locate(QStringLiteral("ID"), group->data(0, strId));
    if (item->parent() && item->data(0, strId).toLongLong() >= 0)
        tabStatusList->Locate(QStringLiteral("ID"), item->data(0, strId));
}

bool TStatusListEditing::IsGroupLevel(const QTreeWidget* ATree)
{
    const QTreeWidgetItem* item = ATree->currentItem();
    // No current item counts as group level, as does the placeholder with its negative ID.
    return !item || item->data(0, strGroup).toBool() || item->data(0, strId).toLongLong() < 0;
}

// ---- Levels --------------------------------------------------------------------

QList<quint64> TStatusListEditing::LevelRows(TDataSet* ADataSet, const QVariant& AGroupId) const
{
    // An invalid AGroupId takes every row; otherwise only the rows of that group, skipping null
    // GROUP_IDs. Rows come in index order and the cursor goes back to where it was.
    QList<quint64> rows;
    const TBookmark keep = ADataSet->GetBookmark();
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
        if (AGroupId.isValid()) {
            const TField* group = ADataSet->FieldByName(QStringLiteral("GROUP_ID"));
            if (group->IsNull() || group->AsVariant().toLongLong() != AGroupId.toLongLong())
                continue;
        }
        rows << ADataSet->GetBookmark();
    }
    ADataSet->GotoBookmark(keep);
    return rows;
}

QVector<int> TStatusListEditing::LevelPositions(TDataSet* ADataSet, const QVariant& AGroupId) const
{
    // The stored POS of each row of the level in order; e.g. statuses holding 1, 2, 2, 5 give {1,
    // 2, 2, 5}, gaps and twins kept.
    QVector<int> positions;
    const TBookmark keep = ADataSet->GetBookmark();
    for (TBookmark row : LevelRows(ADataSet, AGroupId)) {
        ADataSet->GotoBookmark(row);
        positions << Int(ADataSet, "POS");
    }
    ADataSet->GotoBookmark(keep);
    return positions;
}

void TStatusListEditing::Renumber(TDataSet* ADataSet, const QVariant& AGroupId, const std::function<int(int)>& AMap)
{
    // AMap turns an old POS into a new one, and rows it leaves equal are not edited. The bookmarks
    // are all taken before the first edit, so each row is visited once even when a changed POS
    // moves it in the index.
    TDisableControlsScope frozen(ADataSet);
    const TBookmark keep = ADataSet->GetBookmark();
    for (TBookmark row : LevelRows(ADataSet, AGroupId)) {
        ADataSet->GotoBookmark(row);
        const int pos = Int(ADataSet, "POS");
        const int moved = AMap(pos);
        if (moved == pos)
            continue;
        ADataSet->Edit();
        ADataSet->FieldByName(QStringLiteral("POS"))->SetAsInteger(moved);
        ADataSet->Post();
    }
    ADataSet->GotoBookmark(keep);
}

qint64 TStatusListEditing::InsertRow(
    TDataSet* ADataSet, const QString& AName, const QVariant& AGroupId, bool AIsGroup, int APos)
{
    ADataSet->Append();
    ADataSet->FieldByName(QStringLiteral("NAME"))->SetAsString(AName);
    ADataSet->FieldByName(QStringLiteral("GROUP_ID"))->SetValue(AGroupId);
    ADataSet->FieldByName(QStringLiteral("IS_GROUP"))->SetAsInteger(AIsGroup ? 1 : 0);
    ADataSet->FieldByName(QStringLiteral("POS"))->SetAsInteger(APos);
    ADataSet->Post();
    // Returns the ID the current row holds after Post.
    return Id(ADataSet);
}

// ---- Name dialogs ----------------------------------------------------------------

int TStatusListEditing::NameLimit() const
{
    const TField* name = tabStatusGroup->FindField(QStringLiteral("NAME"));
    // The NAME field size of the group dataset limits the name in both dialogs; without a NAME
    // field 0 goes to NameLengthLimit.
    return NameLengthLimit(name ? name->Size() : 0);
}

bool TStatusListEditing::AskName(
    QWidget* AOwner, const QString& ACaption, const QString& ALabel, const QString& APreset, QString& AName) const
{
    TfrmVeloraListStatusAddGroup dialog(AOwner);
    dialog.setWindowTitle(ACaption);
    dialog.labName->setText(ALabel);
    dialog.SetNameLimit(NameLimit());
    dialog.dbeName->setText(APreset);
    // AName is set only on OK; a cancel returns false and leaves it unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AName = dialog.dbeName->text();
    return true;
}

bool TStatusListEditing::AskStatusName(
    QWidget* AOwner, const QString& ACaption, const QString& ALabel, bool AGroupFixed, QString& AName) const
{
    TfrmVeloraListStatusAddStatus dialog(tabStatusGroup, AOwner);
    dialog.setWindowTitle(ACaption);
    dialog.labGroup->setText(ALabel);
    // With AGroupFixed the group box is disabled, so the status goes into the group that is
    // current.
    dialog.lcbGroup->setEnabled(!AGroupFixed);
    dialog.SetNameLimit(NameLimit());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AName = dialog.dbeName->text();
    return true;
}

// ---- Actions ---------------------------------------------------------------------

qint64 TStatusListEditing::AddGroup(QWidget* AOwner)
{
    QString name;
    if (!Active() || !AskName(AOwner, QStringLiteral("Add Group"), QStringLiteral("Group Name"), {}, name))
        return -1;
    // The new group goes at the position AppendPosition gives for the existing group positions; -1
    // means nothing was added.
    return InsertRow(tabStatusGroup, name, QVariant(), true, AppendPosition(LevelPositions(tabStatusGroup, {})));
}

qint64 TStatusListEditing::InsertGroup(QWidget* AOwner)
{
    if (!Active())
        return -1;
    if (tabStatusGroup->IsEmpty())
        return AddGroup(AOwner);
    // The new group takes the current group's position; the other groups are remapped with
    // PositionAfterInsert before the new row is posted, so the renumbering never touches it.
    const int at = Int(tabStatusGroup, "POS");
    QString name;
    if (!AskName(AOwner, QStringLiteral("Insert Group"), QStringLiteral("Group Name"), {}, name))
        return -1;
    Renumber(tabStatusGroup, {}, [at](int APos) { return PositionAfterInsert(APos, at); });
    return InsertRow(tabStatusGroup, name, QVariant(), true, at);
}

qint64 TStatusListEditing::AddStatus(QWidget* AOwner)
{
    QString name;
    if (!Active() || !AskStatusName(AOwner, QStringLiteral("Add Status"), QStringLiteral("Add to Group"), false, name))
        return -1;
    // The dialog refuses OK without a group; the dialog's choice is the current group.
    if (tabStatusGroup->IsEmpty())
        return -1;
    // The group is read after the dialog closes, since the group the dialog settles on is the
    // group dataset's current row.
    const QVariant group = tabStatusGroup->FieldByName(QStringLiteral("ID"))->AsVariant();
    return InsertRow(tabStatusList, name, group, false, AppendPosition(LevelPositions(tabStatusList, group)));
}

qint64 TStatusListEditing::InsertStatus(QWidget* AOwner, bool AGroupLevel)
{
    if (!Active())
        return -1;
    // Inserting needs a status to insert before; on a group it adds at the end.
    if (AGroupLevel || tabStatusList->IsEmpty())
        return AddStatus(AOwner);
    // The new status takes the current status's position, and only the rows of that status's group
    // are remapped.
    const int at = Int(tabStatusList, "POS");
    QString name;
    if (!AskStatusName(AOwner, QStringLiteral("Insert Status"), QStringLiteral("Insert into Group"), true, name))
        return -1;
    const QVariant group = tabStatusList->FieldByName(QStringLiteral("GROUP_ID"))->AsVariant();
    Renumber(tabStatusList, group, [at](int APos) { return PositionAfterInsert(APos, at); });
    return InsertRow(tabStatusList, name, group, false, at);
}

qint64 TStatusListEditing::Edit(QWidget* AOwner, bool AGroupLevel)
{
    if (!Active() || tabStatusGroup->IsEmpty() || (!AGroupLevel && tabStatusList->IsEmpty()))
        return -1;
    TDataSet* dataSet = AGroupLevel ? tabStatusGroup : tabStatusList;
    // System statuses cannot be renamed; groups have no such check. The result is the renamed
    // row's ID, or -1 when nothing changed.
    if (!AGroupLevel && IsSystem(tabStatusList)) {
        TMessageService::Information(TesResourceString::CannotEditSystemStatuses(), AOwner);
        return -1;
    }
    QString name;
    if (!AskName(AOwner, AGroupLevel ? QStringLiteral("Edit Group") : QStringLiteral("Edit Status"),
            AGroupLevel ? QStringLiteral("Group Name") : QStringLiteral("Status Name"),
            dataSet->FieldByName(QStringLiteral("NAME"))->AsString(), name))
        return -1;
    dataSet->Edit();
    dataSet->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    dataSet->Post();
    return Id(dataSet);
}

qint64 TStatusListEditing::Delete(QWidget* AOwner, bool AGroupLevel, QString& ADeleteIDs)
{
    if (!Active() || tabStatusGroup->IsEmpty() || (!AGroupLevel && tabStatusList->IsEmpty()))
        return -1;
    if (AGroupLevel) {
        const QVariant group = tabStatusGroup->FieldByName(QStringLiteral("ID"))->AsVariant();
        // The group's statuses are listed once and used both for the system check and for the
        // deletes, so no status is deleted unless none of them is a system status.
        const QList<TBookmark> statuses = LevelRows(tabStatusList, group);
        // The system statuses drive the have, wish and trade marks; their group stays.
        for (TBookmark row : statuses) {
            tabStatusList->GotoBookmark(row);
            if (IsSystem(tabStatusList)) {
                TMessageService::Information(TesResourceString::CannotDeleteSystemStatuses(), AOwner);
                return -1;
            }
        }
        if (!TMessageService::Confirm(TesResourceString::DeleteGroupQuestion(), AOwner))
            return -1;
        {
            TDisableControlsScope frozen(tabStatusList);
            // Every status of the group is deleted before the group itself, and each ID is
            // appended to ADeleteIDs for Save.
            for (TBookmark row : statuses) {
                tabStatusList->GotoBookmark(row);
                ADeleteIDs = AppendDeletedId(ADeleteIDs, Id(tabStatusList));
                tabStatusList->Delete();
            }
        }
        // The group's position is read while the group is still the current row, then the gap it
        // leaves is closed with PositionAfterDelete.
        const int gone = Int(tabStatusGroup, "POS");
        tabStatusGroup->Delete();
        Renumber(tabStatusGroup, {}, [gone](int APos) { return PositionAfterDelete(APos, gone); });
        // Returns 0 when no group is left, otherwise the ID of whichever group is current after
        // the renumbering.
        return tabStatusGroup->IsEmpty() ? 0 : Id(tabStatusGroup);
    }
    if (IsSystem(tabStatusList)) {
        TMessageService::Information(TesResourceString::CannotDeleteSystemStatuses(), AOwner);
        return -1;
    }
    if (!TMessageService::Confirm(TesResourceString::DeleteStatusQuestion(), AOwner))
        return -1;
    // Group and position are read before the delete, for the renumbering and for the focus search
    // below.
    const QVariant group = tabStatusList->FieldByName(QStringLiteral("GROUP_ID"))->AsVariant();
    const int gone = Int(tabStatusList, "POS");
    ADeleteIDs = AppendDeletedId(ADeleteIDs, Id(tabStatusList));
    tabStatusList->Delete();
    Renumber(tabStatusList, group, [gone](int APos) { return PositionAfterDelete(APos, gone); });
    // The status that followed the deleted one takes the focus, else its group.
    for (TBookmark row : LevelRows(tabStatusList, group)) {
        tabStatusList->GotoBookmark(row);
        // The first status of the group whose new POS is at least the deleted one's is the one
        // that followed it; e.g. deleting POS 2 of 1, 2, 3 finds the old 3, now 2.
        if (Int(tabStatusList, "POS") >= gone)
            return Id(tabStatusList);
    }
    return group.toLongLong();
}

qint64 TStatusListEditing::Move(bool AGroupLevel, TMoveKind AKind)
{
    if (!Active() || tabStatusGroup->IsEmpty() || (!AGroupLevel && tabStatusList->IsEmpty()))
        return -1;
    TDataSet* dataSet = AGroupLevel ? tabStatusGroup : tabStatusList;
    const QVariant group
        = AGroupLevel ? QVariant() : tabStatusList->FieldByName(QStringLiteral("GROUP_ID"))->AsVariant();
    const qint64 id = Id(dataSet);
    // Moves count places in the level's order, so a level whose stored positions have
    // gaps or twins comes out numbered 1, 2, 3 ... again.
    const QList<TBookmark> rows = LevelRows(dataSet, group);
    // from is 0 when the current row is not in its level, and then -1 is returned.
    const int from = int(rows.indexOf(dataSet->GetBookmark())) + 1;
    QVector<int> ordinals;
    // Ordinals 1..n take the place of the stored positions, so the target and every new POS are
    // worked out from each row's place in the level, not from what it holds.
    for (int i = 1; i <= rows.size(); ++i)
        ordinals << i;
    const int to = MoveTargetPosition(ordinals, from, AKind);
    if (from <= 0 || to == from)
        return -1;
    TDisableControlsScope frozen(dataSet);
    for (int i = 0; i < rows.size(); ++i) {
        dataSet->GotoBookmark(rows.at(i));
        // Each row gets PositionAfterMove of its ordinal and is posted only when that differs from
        // its stored POS.
        const int pos = PositionAfterMove(i + 1, from, to);
        if (Int(dataSet, "POS") == pos)
            continue;
        dataSet->Edit();
        dataSet->FieldByName(QStringLiteral("POS"))->SetAsInteger(pos);
        dataSet->Post();
    }
    // The moved row is found again by ID, since the rewritten positions can change its place in
    // the index.
    dataSet->Locate(QStringLiteral("ID"), id);
    return id;
}

// ---- Save ------------------------------------------------------------------------

bool TStatusListEditing::Save(QWidget* AOwner, const QString& AFormName, const QString& ADeleteIDs,
    QStringList& AReconcileErrors, const TSaveStatements& AProbe)
{
    if (!Active())
        return false;
    // Both datasets are brought to browse mode before their cached updates are applied.
    tabStatusGroup->CheckBrowseMode();
    tabStatusList->CheckBrowseMode();
    // The collected ID text is trimmed; when it is empty no link delete runs.
    const QString ids = ADeleteIDs.trimmed();
    TFbConnection* connection = tabStatusGroup->Connection();
    // The links go first: the engine refuses to delete a status that records still use.
    const TSaveResult saved = ApplyUpdatesAndCommit(
        *connection, { tabStatusGroup, tabStatusList }, AReconcileErrors, AProbe, [&](TFbTransaction& ATransaction) {
            if (!ids.isEmpty())
                connection->Execute(DeleteStatusLinksSql(ids), {}, &ATransaction);
        });
    // The reconcile errors are cleared on both outcomes, so the caller's list starts empty at the
    // next save.
    if (saved.Ok) {
        AReconcileErrors.clear();
        return true;
    }
    // A report of the reconcile errors is shown when there are any, otherwise the save result's
    // error text; then every cached change is thrown away.
    TMessageService::Error(AReconcileErrors.isEmpty()
            ? saved.ErrorText
            : TesResourceString::ApplyingDataReport(AFormName, AReconcileErrors),
        AOwner);
    AReconcileErrors.clear();
    CancelChanges();
    return false;
}

void TStatusListEditing::CancelChanges()
{
    // Only open datasets are touched; an edit or insert in progress is cancelled before the cached
    // updates are discarded.
    for (TDataSet* dataSet : { tabStatusGroup, tabStatusList })
        if (dataSet->Active()) {
            if (dataSet->State() != dsBrowse)
                dataSet->Cancel();
            dataSet->CancelUpdates();
        }
}

bool TStatusListEditing::ChangesPending() const
{
    // True when either dataset still holds updates not yet applied.
    return tabStatusGroup->UpdatesPending() || tabStatusList->UpdatesPending();
}
