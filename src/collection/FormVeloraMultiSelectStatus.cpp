/*
 * Lists each status group as a bold, non-selectable row with its statuses beneath, each status
 * with a check, and records the user's choice. The constructor only builds the widgets and wires
 * clicks. The list is filled on the first show, by OpenStatusLists and then CheckRecordStatuses,
 * so FRecordID and FListType must be set before the dialog is shown. Each status row keeps its id,
 * system index and checked value (null, 0 or 1) in item data on the name column. ShowCheck mirrors
 * that value into the check column, and ClickCheck advances it; Changes and RemoveExisting read
 * the result after accept.
 */
#include "collection/FormVeloraMultiSelectStatus.h"

#include "data/VeloraRecordLinks.h"
#include "framework/TesExceptionGuard.h"
#include "platform/db/FbConnection.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Custom roles above Qt::UserRole, all stored on the name column of status rows.
enum TItemRole : int { irId = Qt::UserRole, irSysIndex, irChecked };
constexpr int NameColumn = 0;
constexpr int CheckedColumn = 1;
} // namespace

TfrmVeloraMultiSelectStatus::TfrmVeloraMultiSelectStatus(TFbConnection* AConnection, QWidget* AParent)
    : QDialog(AParent)
    , FConnection(AConnection)
{
    setObjectName(QStringLiteral("frmVeloraMultiSelectStatus"));
    setWindowTitle(QStringLiteral("Statuses"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* rows = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Select Status"), this);
    auto* boxRows = new QVBoxLayout(box);
    tvStatusList = new QTreeWidget(box);
    tvStatusList->setObjectName(QStringLiteral("tvStatusList"));
    tvStatusList->setColumnCount(2);
    tvStatusList->setHeaderHidden(true);
    tvStatusList->setHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Checked") });
    tvStatusList->header()->setStretchLastSection(false);
    tvStatusList->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    tvStatusList->header()->setSectionResizeMode(CheckedColumn, QHeaderView::ResizeToContents);
    tvStatusList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvStatusList->setMinimumSize(300, 320);
    boxRows->addWidget(tvStatusList);
    rows->addWidget(box);
    panRemove = new QWidget(this);
    panRemove->setObjectName(QStringLiteral("panRemove"));
    auto* removeRow = new QHBoxLayout(panRemove);
    removeRow->setContentsMargins(0, 0, 0, 0);
    chkRemoveStatus = new QCheckBox(QStringLiteral("Remove Existing Statuses"), panRemove);
    chkRemoveStatus->setObjectName(QStringLiteral("chkRemoveStatus"));
    removeRow->addWidget(chkRemoveStatus);
    rows->addWidget(panRemove);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSaveExit = new QPushButton(QStringLiteral("Save and close"), this);
    btnSaveExit->setObjectName(QStringLiteral("btnSaveExit"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSaveExit);
    buttons->addWidget(btnCancel);
    rows->addLayout(buttons);
    connect(btnSaveExit, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Group rows have no parent, so clicks on them never toggle anything. Only a status row's
    // check column (click) or name column (double click) does.
    connect(tvStatusList, &QTreeWidget::itemClicked, this, Guarded([this](QTreeWidgetItem* AItem, int AColumn) {
        if (AColumn == CheckedColumn && AItem && AItem->parent())
            ClickCheck(AItem->data(NameColumn, irId).toLongLong());
    }));
    connect(tvStatusList, &QTreeWidget::itemDoubleClicked, this, Guarded([this](QTreeWidgetItem* AItem, int AColumn) {
        if (AColumn == NameColumn && AItem && AItem->parent())
            ClickCheck(AItem->data(NameColumn, irId).toLongLong());
    }));
}

void TfrmVeloraMultiSelectStatus::showEvent(QShowEvent* AEvent)
{
    // The base handler runs first. FOpened is set inside OpenStatusLists, so later shows keep the
    // user's checks instead of reloading.
    QDialog::showEvent(AEvent);
    if (FOpened)
        return;
    RunGuarded([this] {
        OpenStatusLists();
        CheckRecordStatuses();
    });
}

void TfrmVeloraMultiSelectStatus::OpenStatusLists()
{
    // The flag is set before any query runs, so a load that fails is not tried again on the next
    // show.
    FOpened = true;
    // The remove option is shown only when no record id is set, so it follows FRecordID rather
    // than FListType.
    panRemove->setVisible(FRecordID.trimmed().isEmpty());
    tvStatusList->clear();
    // Only groups that hold statuses.
    const TFbResult groups = FConnection->Select(
        QStringLiteral("SELECT STAT.ID, STAT.NAME FROM STM_STATUS AS STAT WHERE (STAT.IS_GROUP = 1) AND (STAT.ID IN "
                       "(SELECT GROUP_ID FROM STM_STATUS WHERE (IS_GROUP = 0) GROUP BY STM_STATUS.GROUP_ID)) ORDER BY "
                       "STAT.POS"));
    // Ordering by GROUP_ID and then POS makes each group's children follow POS, because the loop
    // below keeps query order.
    const TFbResult statuses = FConnection->Select(
        QStringLiteral("SELECT STAT.ID, STAT.NAME, STAT.GROUP_ID, STAT.SYS, STAT.SYS_INDEX FROM STM_STATUS AS STAT "
                       "WHERE (STAT.IS_GROUP = 0) ORDER BY STAT.GROUP_ID, STAT.POS"));
    QFont bold = tvStatusList->font();
    bold.setBold(true);
    // Each group scans every status row and keeps those whose GROUP_ID equals the group's ID. A
    // status under a group not in the first query is never shown.
    for (const auto& group : groups.Rows) {
        auto* groupItem = new QTreeWidgetItem(tvStatusList, { group.at(1).toString().trimmed() });
        groupItem->setFont(NameColumn, bold);
        // Group rows are enabled but not selectable or checkable; only status rows get data.
        groupItem->setFlags(Qt::ItemIsEnabled);
        for (const auto& status : statuses.Rows) {
            if (status.at(2) != group.at(0))
                continue;
            auto* item = new QTreeWidgetItem(groupItem, { status.at(1).toString().trimmed() });
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(NameColumn, irId, status.at(0).toLongLong());
            // SYS_INDEX is kept only for rows with SYS = 1. Other rows leave irSysIndex unset, and
            // Changes then passes an empty string.
            if (status.at(3).toInt() == 1)
                item->setData(NameColumn, irSysIndex, status.at(4).toString().trimmed());
            // Every check starts empty: a many-record edit changes only what the user sets.
            item->setData(NameColumn, irChecked, QVariant());
            ShowCheck(item);
        }
    }
    // Groups are expanded, so every status is visible without opening its group.
    tvStatusList->expandAll();
}

void TfrmVeloraMultiSelectStatus::CheckRecordStatuses()
{
    const QString record = FRecordID.trimmed();
    // Without a record every check stays null ("leave as is").
    if (record.isEmpty())
        return;
    const QList<qint64> links = RecordStatusIds(*FConnection, record.toLongLong());
    // Every status is first set to an explicit 0, then the record's links are set to 1. Links to
    // statuses not in the tree are skipped, because StatusItem returns null for them.
    for (qint64 id : StatusIds()) {
        QTreeWidgetItem* item = StatusItem(id);
        item->setData(NameColumn, irChecked, 0);
        ShowCheck(item);
    }
    for (const qint64 link : links)
        if (QTreeWidgetItem* item = StatusItem(link)) {
            item->setData(NameColumn, irChecked, 1);
            ShowCheck(item);
        }
}

void TfrmVeloraMultiSelectStatus::ClickCheck(qint64 AStatusId)
{
    QTreeWidgetItem* item = StatusItem(AStatusId);
    if (!item)
        return;
    const QVariant old = item->data(NameColumn, irChecked);
    // A null value is reported as -1.
    FOldStatus = old.isNull() ? -1 : old.toInt();
    // The next value depends on the mode flag passed as FListType == 1.
    item->setData(NameColumn, irChecked, NextStatusCheck(old, FListType == 1));
    ShowCheck(item);
}

QVariant TfrmVeloraMultiSelectStatus::Checked(qint64 AStatusId) const
{
    const QTreeWidgetItem* item = StatusItem(AStatusId);
    // An unknown id gives a null QVariant, the same as an untouched status.
    return item ? item->data(NameColumn, irChecked) : QVariant();
}

QList<qint64> TfrmVeloraMultiSelectStatus::StatusIds() const
{
    QList<qint64> ids;
    // Ids come in display order: group by group, then child by child.
    for (int g = 0; g < tvStatusList->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = tvStatusList->topLevelItem(g);
        for (int s = 0; s < group->childCount(); ++s)
            ids << group->child(s)->data(NameColumn, irId).toLongLong();
    }
    return ids;
}

QVector<TStatusLinkChange> TfrmVeloraMultiSelectStatus::Changes() const
{
    QVector<TStatusLinkChange> changes;
    for (qint64 id : StatusIds()) {
        const QTreeWidgetItem* item = StatusItem(id);
        const QVariant checked = item->data(NameColumn, irChecked);
        // Many records: a null value is skipped, 0 gives a change with false and 1 gives one with
        // true. One record: only 1 gives a change. Example: in one-record mode, values 1, 0, null
        // yield just the first.
        if (checked.isNull() || (FListType == 0 && checked.toInt() != 1))
            continue;
        // The system index is sent along, empty for statuses that are not system ones.
        changes.append({ id, checked.toInt() == 1, item->data(NameColumn, irSysIndex).toString() });
    }
    return changes;
}

bool TfrmVeloraMultiSelectStatus::RemoveExisting() const
{
    // One record: its links are replaced by the checked statuses.
    return FListType == 0 || chkRemoveStatus->isChecked();
}

QTreeWidgetItem* TfrmVeloraMultiSelectStatus::StatusItem(qint64 AStatusId) const
{
    // This searches status rows only, group by group, and returns the first match.
    for (int g = 0; g < tvStatusList->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tvStatusList->topLevelItem(g);
        for (int s = 0; s < group->childCount(); ++s)
            if (group->child(s)->data(NameColumn, irId).toLongLong() == AStatusId)
                return group->child(s);
    }
    return nullptr;
}

void TfrmVeloraMultiSelectStatus::ShowCheck(QTreeWidgetItem* AItem)
{
    const QVariant checked = AItem->data(NameColumn, irChecked);
    // Empty shows greyed where it means "leave as is", unchecked where there are two states.
    Qt::CheckState state = Qt::Unchecked;
    // A non-null value other than 1 shows unchecked in both modes.
    if (checked.isNull())
        state = FListType == 1 ? Qt::PartiallyChecked : Qt::Unchecked;
    else if (checked.toInt() == 1)
        state = Qt::Checked;
    AItem->setData(CheckedColumn, Qt::CheckStateRole, state);
}
