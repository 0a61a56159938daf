#include "collection/FormVeloraListStatus.h"

#include "collection/FormVeloraListStatusAddGroup.h"
#include "collection/FormVeloraListStatusAddStatus.h"
#include "data/DataModuleVelora.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

const int IdRole = Qt::UserRole;
const int GroupRole = Qt::UserRole + 1;

QString GroupSql()
{
    return QStringLiteral(
        "SELECT    STAT.* FROM    STM_STATUS AS STAT WHERE    (STAT.IS_GROUP = 1)ORDER BY    STAT.POS ");
}

QString ListSql()
{
    return QStringLiteral("SELECT    STAT.* FROM    STM_STATUS AS STAT WHERE    (STAT.IS_GROUP = 0)ORDER BY    "
                          "STAT.GROUP_ID, STAT.POS ");
}

QAction* NewAction(QObject* AOwner, const QString& AName, const QString& ACaption)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(AName);
    return action;
}

int Int(TDataSet* ADataSet, const char* AField)
{
    return ADataSet->FieldByName(QString::fromLatin1(AField))->AsInteger();
}

} // namespace

TfrmVeloraListStatus::TfrmVeloraListStatus(TDMVelora* ADMVelora, QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , FDMVelora(ADMVelora)
{
    setObjectName(QStringLiteral("frmVeloraListStatus"));
    setWindowTitle(QStringLiteral("Edit Statuses"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));

    tabStatusGroup = new TDataSet(this);
    tabStatusGroup->setObjectName(QStringLiteral("tabStatusGroup"));
    tabStatusList = new TDataSet(this);
    tabStatusList->setObjectName(QStringLiteral("tabStatusList"));

    acnAddStatus = NewAction(this, QStringLiteral("acnAddStatus"), QStringLiteral("Add Status"));
    acnInsertStatus = NewAction(this, QStringLiteral("acnInsertStatus"), QStringLiteral("Insert Status"));
    acnAddGroup = NewAction(this, QStringLiteral("acnAddGroup"), QStringLiteral("Add Group"));
    acnInsertGroup = NewAction(this, QStringLiteral("acnInsertGroup"), QStringLiteral("Insert Group"));
    acnEdit = NewAction(this, QStringLiteral("acnEdit"), QStringLiteral("Edit"));
    acnDelete = NewAction(this, QStringLiteral("acnDelete"), QStringLiteral("Delete"));
    acnFieldFirst = NewAction(this, QStringLiteral("acnFieldFirst"), QStringLiteral("Move to First"));
    acnFieldUp = NewAction(this, QStringLiteral("acnFieldUp"), QStringLiteral("Move Up"));
    acnFieldDown = NewAction(this, QStringLiteral("acnFieldDown"), QStringLiteral("Move Down"));
    acnFieldLast = NewAction(this, QStringLiteral("acnFieldLast"), QStringLiteral("Move Field to Last"));
    connect(acnAddStatus, &QAction::triggered, this, Guarded(this, &TfrmVeloraListStatus::acnAddStatusExecute));
    connect(acnInsertStatus, &QAction::triggered, this, Guarded(this, &TfrmVeloraListStatus::acnInsertStatusExecute));
    connect(acnAddGroup, &QAction::triggered, this, Guarded(this, &TfrmVeloraListStatus::acnAddGroupExecute));
    connect(acnInsertGroup, &QAction::triggered, this, Guarded(this, &TfrmVeloraListStatus::acnInsertGroupExecute));
    connect(acnEdit, &QAction::triggered, this, Guarded(this, &TfrmVeloraListStatus::acnEditExecute));
    connect(acnDelete, &QAction::triggered, this, Guarded(this, &TfrmVeloraListStatus::acnDeleteExecute));
    connect(acnFieldFirst, &QAction::triggered, this, Guarded([this] { MoveStatusItem(TMoveKind::mkFirst); }));
    connect(acnFieldUp, &QAction::triggered, this, Guarded([this] { MoveStatusItem(TMoveKind::mkUp); }));
    connect(acnFieldDown, &QAction::triggered, this, Guarded([this] { MoveStatusItem(TMoveKind::mkDown); }));
    connect(acnFieldLast, &QAction::triggered, this, Guarded([this] { MoveStatusItem(TMoveKind::mkLast); }));

    auto button = [this](const QString& AName, QAction* AAction) {
        auto* result = new QPushButton(AAction->text(), this);
        result->setObjectName(AName);
        connect(result, &QPushButton::clicked, AAction, &QAction::trigger);
        return result;
    };
    btnAddStatus = button(QStringLiteral("btnAddStatus"), acnAddStatus);
    btnAddGroup = button(QStringLiteral("btnAddGroup"), acnAddGroup);
    btnEdit = button(QStringLiteral("btnEdit"), acnEdit);
    btnDelete = button(QStringLiteral("btnDelete"), acnDelete);
    auto moveButton
        = [this](const QString& AName, QAction* AAction, QStyle::StandardPixmap AIcon, const QString& AHint) {
              auto* result = new QToolButton(this);
              result->setObjectName(AName);
              result->setIcon(style()->standardIcon(AIcon));
              result->setToolTip(AHint);
              connect(result, &QToolButton::clicked, AAction, &QAction::trigger);
              return result;
          };
    btnFieldFirst = moveButton(
        QStringLiteral("btnFieldFirst"), acnFieldFirst, QStyle::SP_MediaSkipBackward, QStringLiteral("Move to First"));
    btnFieldUp = moveButton(QStringLiteral("btnFieldUp"), acnFieldUp, QStyle::SP_ArrowUp, QStringLiteral("Move Up"));
    btnFieldDown
        = moveButton(QStringLiteral("btnFieldDown"), acnFieldDown, QStyle::SP_ArrowDown, QStringLiteral("Move Down"));
    btnFieldLast = moveButton(
        QStringLiteral("btnFieldLast"), acnFieldLast, QStyle::SP_MediaSkipForward, QStringLiteral("Move to Last"));

    dbgStatus = new QTreeWidget(this);
    dbgStatus->setObjectName(QStringLiteral("dbgStatus"));
    dbgStatus->setHeaderHidden(true);
    dbgStatus->setColumnCount(1);
    dbgStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgStatus->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgStatus, &QTreeWidget::currentItemChanged, this, Guarded([this] { SyncCurrentRow(); }));

    pmGroup = new QMenu(this);
    pmGroup->setObjectName(QStringLiteral("pmGroup"));
    pmGroup->addActions({ acnAddGroup, acnInsertGroup });
    pmGroup->addSeparator();
    pmGroup->addAction(acnEdit);
    pmGroup->addSeparator();
    pmGroup->addAction(acnDelete);
    pmStatus = new QMenu(this);
    pmStatus->setObjectName(QStringLiteral("pmStatus"));
    pmStatus->addActions({ acnAddStatus, acnInsertStatus });
    pmStatus->addSeparator();
    pmStatus->addAction(acnEdit);
    pmStatus->addSeparator();
    pmStatus->addAction(acnDelete);
    connect(dbgStatus, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        QTreeWidgetItem* item = dbgStatus->itemAt(APos);
        if (!item || item->data(0, IdRole).toInt() < 0)
            return;
        dbgStatus->setCurrentItem(item);
        (item->parent() ? pmStatus : pmGroup)->popup(dbgStatus->viewport()->mapToGlobal(APos));
    });

    btnSaveExit = new QPushButton(QStringLiteral("Save and close"), this);
    btnSaveExit->setObjectName(QStringLiteral("btnSaveExit"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSaveExit, &QPushButton::clicked, this, Guarded([this] { btnSaveExitClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraListStatus::btnCancelClick));

    auto* top = new QHBoxLayout;
    for (QPushButton* b : { btnAddStatus, btnAddGroup, btnEdit, btnDelete })
        top->addWidget(b);
    auto* moves = new QVBoxLayout;
    for (QToolButton* b : { btnFieldFirst, btnFieldUp, btnFieldDown, btnFieldLast })
        moves->addWidget(b);
    moves->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(dbgStatus, 1);
    middle->addLayout(moves);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSaveExit);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(298, 472);

    try {
        OpenStatusLists();
    } catch (const std::exception& e) {
        TMessageService::Error(QString::fromUtf8(e.what()), this);
    }
    const bool open = tabStatusGroup->Active() && tabStatusList->Active();
    for (QAction* action : findChildren<QAction*>())
        action->setEnabled(open);
    btnSaveExit->setEnabled(open);
}

void TfrmVeloraListStatus::OpenStatusLists()
{
    TWaitCursor wait;
    FDeleteIDs.clear();
    const auto open = [this](TDataSet* ADataSet, const QString& ASql, const QString& AIndexFields) {
        TDisableControlsScope frozen(ADataSet);
        ADataSet->Close();
        ADataSet->UpdateTableName = QStringLiteral("STM_STATUS");
        ADataSet->KeyFields = QStringLiteral("ID");
        ADataSet->GeneratorName = QStringLiteral("STM_STATUS_ID_GEN");
        ADataSet->SetConnection(FDMVelora ? FDMVelora->ADConnection1 : nullptr);
        ADataSet->SetSQL(ASql);
        ADataSet->Open();
        ADataSet->AddIndex(QStringLiteral("SortFields"), AIndexFields);
        ADataSet->SetIndexName(QStringLiteral("SortFields"));
    };
    const auto rebuild = qScopeGuard([this] { RebuildTree(-1); });
    open(tabStatusGroup, GroupSql(), QStringLiteral("POS"));
    open(tabStatusList, ListSql(), QStringLiteral("GROUP_ID;POS"));
}

// ---- Tree ----------------------------------------------------------------------

void TfrmVeloraListStatus::RebuildTree(int AFocusId)
{
    FRebuilding = true;
    const auto done = qScopeGuard([this] { FRebuilding = false; });
    dbgStatus->clear();
    if (!tabStatusGroup->Active() || !tabStatusList->Active())
        return;
    const TBookmark groupKeep = tabStatusGroup->GetBookmark();
    const TBookmark listKeep = tabStatusList->GetBookmark();
    QTreeWidgetItem* focus = nullptr;
    QFont bold = dbgStatus->font();
    bold.setBold(true);
    for (tabStatusGroup->First(); !tabStatusGroup->Eof(); tabStatusGroup->Next()) {
        const int groupId = Int(tabStatusGroup, "ID");
        auto* group
            = new QTreeWidgetItem(dbgStatus, { tabStatusGroup->FieldByName(QStringLiteral("NAME"))->AsString() });
        group->setData(0, IdRole, groupId);
        group->setData(0, GroupRole, true);
        group->setFont(0, bold);
        if (groupId == AFocusId)
            focus = group;
        for (tabStatusList->First(); !tabStatusList->Eof(); tabStatusList->Next()) {
            if (Int(tabStatusList, "GROUP_ID") != groupId
                || tabStatusList->FieldByName(QStringLiteral("GROUP_ID"))->IsNull())
                continue;
            const int id = Int(tabStatusList, "ID");
            auto* status
                = new QTreeWidgetItem(group, { tabStatusList->FieldByName(QStringLiteral("NAME"))->AsString() });
            status->setData(0, IdRole, id);
            status->setData(0, GroupRole, false);
            if (id == AFocusId)
                focus = status;
        }
        if (group->childCount() == 0) {
            auto* empty = new QTreeWidgetItem(group, { QStringLiteral("<No records in this group>") });
            empty->setData(0, IdRole, -1);
            empty->setFlags(Qt::ItemIsEnabled);
            empty->setForeground(0, Qt::gray);
        }
    }
    tabStatusGroup->GotoBookmark(groupKeep);
    tabStatusList->GotoBookmark(listKeep);
    dbgStatus->expandAll();
    FRebuilding = false;
    if (focus)
        dbgStatus->setCurrentItem(focus);
    else if (dbgStatus->topLevelItemCount() > 0)
        dbgStatus->setCurrentItem(dbgStatus->topLevelItem(0));
    SyncCurrentRow();
}

bool TfrmVeloraListStatus::FocusItem(int AId)
{
    QTreeWidgetItemIterator it(dbgStatus);
    for (; *it; ++it) {
        if ((*it)->data(0, IdRole).toInt() == AId) {
            dbgStatus->setCurrentItem(*it);
            SyncCurrentRow();
            return true;
        }
    }
    return false;
}

bool TfrmVeloraListStatus::GroupLevel() const
{
    const QTreeWidgetItem* item = dbgStatus->currentItem();
    return !item || item->data(0, GroupRole).toBool() || item->data(0, IdRole).toInt() < 0;
}

void TfrmVeloraListStatus::SyncCurrentRow()
{
    if (FRebuilding)
        return;
    const QTreeWidgetItem* item = dbgStatus->currentItem();
    if (!item)
        return;
    const QTreeWidgetItem* group = item->parent() ? item->parent() : item;
    tabStatusGroup->Locate(QStringLiteral("ID"), group->data(0, IdRole));
    if (item->parent() && item->data(0, IdRole).toInt() >= 0)
        tabStatusList->Locate(QStringLiteral("ID"), item->data(0, IdRole));
}

int TfrmVeloraListStatus::CurrentId(TDataSet* ADataSet) const
{
    return ADataSet->IsEmpty() ? -1 : Int(ADataSet, "ID");
}

QList<quint64> TfrmVeloraListStatus::LevelRows(TDataSet* ADataSet, const QVariant& AGroupId) const
{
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

QVector<int> TfrmVeloraListStatus::LevelPositions(TDataSet* ADataSet, const QVariant& AGroupId) const
{
    QVector<int> positions;
    const TBookmark keep = ADataSet->GetBookmark();
    for (TBookmark row : LevelRows(ADataSet, AGroupId)) {
        ADataSet->GotoBookmark(row);
        positions << Int(ADataSet, "POS");
    }
    ADataSet->GotoBookmark(keep);
    return positions;
}

void TfrmVeloraListStatus::Renumber(TDataSet* ADataSet, const QVariant& AGroupId, const std::function<int(int)>& AMap)
{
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

void TfrmVeloraListStatus::InsertRow(
    TDataSet* ADataSet, const QString& AName, const QVariant& AGroupId, bool AIsGroup, int APos)
{
    ADataSet->Append();
    ADataSet->FieldByName(QStringLiteral("NAME"))->SetAsString(AName);
    ADataSet->FieldByName(QStringLiteral("GROUP_ID"))->SetValue(AGroupId);
    ADataSet->FieldByName(QStringLiteral("IS_GROUP"))->SetAsInteger(AIsGroup ? 1 : 0);
    ADataSet->FieldByName(QStringLiteral("POS"))->SetAsInteger(APos);
    ADataSet->Post();
}

int TfrmVeloraListStatus::NameLimit() const
{
    const TField* name = tabStatusGroup->FindField(QStringLiteral("NAME"));
    return NameLengthLimit(name ? name->Size() : 0);
}

bool TfrmVeloraListStatus::AskName(
    const QString& ACaption, const QString& ALabel, const QString& APreset, QString& AName)
{
    TfrmVeloraListStatusAddGroup dialog(this);
    dialog.setWindowTitle(ACaption);
    dialog.labName->setText(ALabel);
    dialog.SetNameLimit(NameLimit());
    dialog.dbeName->setText(APreset);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AName = dialog.dbeName->text();
    return true;
}

bool TfrmVeloraListStatus::AskStatusName(
    const QString& ACaption, const QString& ALabel, bool AGroupFixed, QString& AName)
{
    TfrmVeloraListStatusAddStatus dialog(tabStatusGroup, this);
    dialog.setWindowTitle(ACaption);
    dialog.labGroup->setText(ALabel);
    dialog.lcbGroup->setEnabled(!AGroupFixed);
    dialog.SetNameLimit(NameLimit());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AName = dialog.dbeName->text();
    return true;
}

// ---- Actions -------------------------------------------------------------------

void TfrmVeloraListStatus::acnAddGroupExecute()
{
    QString name;
    if (!tabStatusGroup->Active() || !AskName(QStringLiteral("Add Group"), QStringLiteral("Group Name"), {}, name))
        return;
    InsertRow(tabStatusGroup, name, QVariant(), true, AppendPosition(LevelPositions(tabStatusGroup, {})));
    RebuildTree(CurrentId(tabStatusGroup));
}

void TfrmVeloraListStatus::acnInsertGroupExecute()
{
    if (!tabStatusGroup->Active())
        return;
    if (tabStatusGroup->IsEmpty()) {
        acnAddGroupExecute();
        return;
    }
    const int at = Int(tabStatusGroup, "POS");
    QString name;
    if (!AskName(QStringLiteral("Insert Group"), QStringLiteral("Group Name"), {}, name))
        return;
    Renumber(tabStatusGroup, {}, [at](int APos) { return PositionAfterInsert(APos, at); });
    InsertRow(tabStatusGroup, name, QVariant(), true, at);
    RebuildTree(CurrentId(tabStatusGroup));
}

void TfrmVeloraListStatus::acnAddStatusExecute()
{
    QString name;
    if (!tabStatusList->Active()
        || !AskStatusName(QStringLiteral("Add Status"), QStringLiteral("Add to Group"), false, name))
        return;
    if (tabStatusGroup->IsEmpty())
        return;
    const QVariant group = tabStatusGroup->FieldByName(QStringLiteral("ID"))->AsVariant();
    InsertRow(tabStatusList, name, group, false, AppendPosition(LevelPositions(tabStatusList, group)));
    RebuildTree(CurrentId(tabStatusList));
}

void TfrmVeloraListStatus::acnInsertStatusExecute()
{
    if (!tabStatusList->Active())
        return;
    // Inserting needs a status to insert before; on a group it adds at the end.
    if (GroupLevel()) {
        acnAddStatusExecute();
        return;
    }
    const int at = Int(tabStatusList, "POS");
    QString name;
    if (!AskStatusName(QStringLiteral("Insert Status"), QStringLiteral("Insert into Group"), true, name))
        return;
    const QVariant group = tabStatusList->FieldByName(QStringLiteral("GROUP_ID"))->AsVariant();
    Renumber(tabStatusList, group, [at](int APos) { return PositionAfterInsert(APos, at); });
    InsertRow(tabStatusList, name, group, false, at);
    RebuildTree(CurrentId(tabStatusList));
}

void TfrmVeloraListStatus::acnEditExecute()
{
    if (!tabStatusGroup->Active() || tabStatusGroup->IsEmpty())
        return;
    const bool groupLevel = GroupLevel();
    TDataSet* dataSet = groupLevel ? tabStatusGroup : tabStatusList;
    if (!groupLevel && Int(tabStatusList, "SYS") == 1) {
        TMessageService::Information(TesResourceString::CannotEditSystemStatuses(), this);
        return;
    }
    QString name;
    if (!AskName(groupLevel ? QStringLiteral("Edit Group") : QStringLiteral("Edit Status"),
            groupLevel ? QStringLiteral("Group Name") : QStringLiteral("Status Name"),
            dataSet->FieldByName(QStringLiteral("NAME"))->AsString(), name))
        return;
    dataSet->Edit();
    dataSet->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    dataSet->Post();
    RebuildTree(CurrentId(dataSet));
}

void TfrmVeloraListStatus::acnDeleteExecute()
{
    if (!tabStatusGroup->Active() || tabStatusGroup->IsEmpty())
        return;
    if (GroupLevel()) {
        const QVariant group = tabStatusGroup->FieldByName(QStringLiteral("ID"))->AsVariant();
        const QList<TBookmark> statuses = LevelRows(tabStatusList, group);
        // The system statuses drive the have, wish and trade marks; their group stays.
        for (TBookmark row : statuses) {
            tabStatusList->GotoBookmark(row);
            if (Int(tabStatusList, "SYS") == 1) {
                TMessageService::Information(TesResourceString::CannotDeleteSystemStatuses(), this);
                return;
            }
        }
        if (!TMessageService::Confirm(TesResourceString::DeleteGroupQuestion(), this))
            return;
        {
            TDisableControlsScope frozen(tabStatusList);
            for (TBookmark row : statuses) {
                tabStatusList->GotoBookmark(row);
                FDeleteIDs = AppendDeletedId(FDeleteIDs, Int(tabStatusList, "ID"));
                tabStatusList->Delete();
            }
        }
        const int gone = Int(tabStatusGroup, "POS");
        tabStatusGroup->Delete();
        Renumber(tabStatusGroup, {}, [gone](int APos) { return PositionAfterDelete(APos, gone); });
        RebuildTree(CurrentId(tabStatusGroup));
        return;
    }
    if (Int(tabStatusList, "SYS") == 1) {
        TMessageService::Information(TesResourceString::CannotDeleteSystemStatuses(), this);
        return;
    }
    if (!TMessageService::Confirm(TesResourceString::DeleteStatusQuestion(), this))
        return;
    const QVariant group = tabStatusList->FieldByName(QStringLiteral("GROUP_ID"))->AsVariant();
    const int gone = Int(tabStatusList, "POS");
    FDeleteIDs = AppendDeletedId(FDeleteIDs, Int(tabStatusList, "ID"));
    tabStatusList->Delete();
    Renumber(tabStatusList, group, [gone](int APos) { return PositionAfterDelete(APos, gone); });
    // The status that followed the deleted one takes the focus, else its group.
    int focus = group.toInt();
    for (TBookmark row : LevelRows(tabStatusList, group)) {
        tabStatusList->GotoBookmark(row);
        if (Int(tabStatusList, "POS") >= gone) {
            focus = Int(tabStatusList, "ID");
            break;
        }
    }
    RebuildTree(focus);
}

void TfrmVeloraListStatus::MoveStatusItem(TMoveKind AKind)
{
    if (!tabStatusGroup->Active() || tabStatusGroup->IsEmpty())
        return;
    TDataSet* dataSet = GroupLevel() ? tabStatusGroup : tabStatusList;
    const QVariant group
        = dataSet == tabStatusList ? tabStatusList->FieldByName(QStringLiteral("GROUP_ID"))->AsVariant() : QVariant();
    const int id = CurrentId(dataSet);
    // Moves count places in the level's order, so a level whose stored positions have
    // gaps or twins comes out numbered 1, 2, 3 ... again.
    const QList<TBookmark> rows = LevelRows(dataSet, group);
    const int from = int(rows.indexOf(dataSet->GetBookmark())) + 1;
    QVector<int> ordinals;
    for (int i = 1; i <= rows.size(); ++i)
        ordinals << i;
    const int to = MoveTargetPosition(ordinals, from, AKind);
    if (from <= 0 || to == from)
        return;
    {
        TDisableControlsScope frozen(dataSet);
        for (int i = 0; i < rows.size(); ++i) {
            dataSet->GotoBookmark(rows.at(i));
            const int pos = PositionAfterMove(i + 1, from, to);
            if (Int(dataSet, "POS") == pos)
                continue;
            dataSet->Edit();
            dataSet->FieldByName(QStringLiteral("POS"))->SetAsInteger(pos);
            dataSet->Post();
        }
        dataSet->Locate(QStringLiteral("ID"), id);
    }
    RebuildTree(id);
}

bool TfrmVeloraListStatus::btnSaveExitClick()
{
    if (!tabStatusGroup->Active() || !tabStatusList->Active()) {
        reject();
        return false;
    }
    tabStatusGroup->CheckBrowseMode();
    tabStatusList->CheckBrowseMode();
    const QString ids = FDeleteIDs.trimmed();
    const bool changed = !ids.isEmpty() || tabStatusGroup->UpdatesPending() || tabStatusList->UpdatesPending();
    TFbConnection* connection = FDMVelora->ADConnection1;
    QStringList reconcile;
    FDMVelora->FReconcileErrors.clear();
    // The links go first: the engine refuses to delete a status that records still use.
    const TSaveResult saved = ApplyUpdatesAndCommit(
        *connection, { tabStatusGroup, tabStatusList }, reconcile, {}, [&](TFbTransaction& ATransaction) {
            if (!ids.isEmpty())
                connection->Execute(DeleteStatusLinksSql(ids), {}, &ATransaction);
        });
    FDMVelora->FReconcileErrors.clear();
    if (!saved.Ok) {
        TMessageService::Error(
            reconcile.isEmpty() ? saved.ErrorText : TesResourceString::ApplyingDataReport(objectName(), reconcile),
            this);
        tabStatusGroup->CancelUpdates();
        tabStatusList->CancelUpdates();
        FDeleteIDs.clear();
        RebuildTree(-1);
        reject();
        return false;
    }
    FDeleteIDs.clear();
    FStatusesChanged = changed;
    accept();
    return true;
}

void TfrmVeloraListStatus::btnCancelClick()
{
    for (TDataSet* dataSet : { tabStatusGroup, tabStatusList })
        if (dataSet->Active())
            dataSet->CancelUpdates();
    FDeleteIDs.clear();
    reject();
}
