/*
 * Builds the status editor window in code and routes every command through the TStatusListEditing
 * object, which holds the group and status datasets. Each action calls one editing method that
 * returns an identifier to focus, and Changed refills the tree around it. While the tree is
 * refilled, FRebuilding stops tree selection changes from moving the dataset cursors; one
 * SyncCurrentRow afterwards aligns them. Deleted status identifiers collect in FDeleteIDs, go to
 * the save and are then cleared whatever the outcome.
 */
#include "collection/FormVeloraListStatus.h"

#include "data/DataModuleVelora.h"
#include "framework/TesExceptionGuard.h"
#include "platform/db/DataSet.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/UiFont.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// The action is owned by AOwner, so it is freed with the window, and it gets an object name so
// findChildren and lookups by name can reach it.
QAction* NewAction(QObject* AOwner, const QString& AName, const QString& ACaption)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(AName);
    return action;
}

} // namespace

TfrmVeloraListStatus::TfrmVeloraListStatus(TDMVelora* ADMVelora, QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , FStatusLists(new TDataSet(this), new TDataSet(this))
    , FDMVelora(ADMVelora)
{
    setObjectName(QStringLiteral("frmVeloraListStatus"));
    setWindowTitle(QStringLiteral("Edit Statuses"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    setFont(UiFont(font()));

    // The member pointers only alias the two datasets that FStatusLists was built with; the
    // datasets themselves are parented to this window.
    tabStatusGroup = FStatusLists.tabStatusGroup;
    tabStatusGroup->setObjectName(QStringLiteral("tabStatusGroup"));
    tabStatusList = FStatusLists.tabStatusList;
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
    // The four move actions share MoveStatusItem and differ only in the TMoveKind they pass.
    connect(acnFieldFirst, &QAction::triggered, this, Guarded([this] { MoveStatusItem(TMoveKind::mkFirst); }));
    connect(acnFieldUp, &QAction::triggered, this, Guarded([this] { MoveStatusItem(TMoveKind::mkUp); }));
    connect(acnFieldDown, &QAction::triggered, this, Guarded([this] { MoveStatusItem(TMoveKind::mkDown); }));
    connect(acnFieldLast, &QAction::triggered, this, Guarded([this] { MoveStatusItem(TMoveKind::mkLast); }));

    // A push button copies its action's caption and forwards clicks to it, so a command runs
    // through the same slot from a button or a menu.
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

    // One column, no header and no in-place editing: names change only through the edit actions.
    dbgStatus = new QTreeWidget(this);
    dbgStatus->setObjectName(QStringLiteral("dbgStatus"));
    dbgStatus->setHeaderHidden(true);
    dbgStatus->setColumnCount(1);
    dbgStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgStatus->setContextMenuPolicy(Qt::CustomContextMenu);
    // Moving the tree selection moves the dataset cursors along, except during a rebuild (see
    // SyncCurrentRow).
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
    // Rows whose strId value is negative get no menu. Otherwise the clicked row is made current
    // first, so the actions work on it; child rows (statuses) get the status menu and top-level
    // rows (groups) get the group menu.
    connect(dbgStatus, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        QTreeWidgetItem* item = dbgStatus->itemAt(APos);
        if (!item || item->data(0, strId).toInt() < 0)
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

    // A failed open is reported but does not stop construction; the window then shows with every
    // action and the save button disabled, leaving only Cancel.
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

// Clears the pending deletions, then opens both lists on the main connection, or on none when
// there is no data module.
void TfrmVeloraListStatus::OpenStatusLists()
{
    FDeleteIDs.clear();
    // The guard refills the tree with no focus target when this method leaves, whether or not Open
    // threw, so the tree matches the datasets after the attempt.
    const auto rebuild = qScopeGuard([this] { RebuildTree(-1); });
    FStatusLists.Open(FDMVelora ? FDMVelora->ADConnection1 : nullptr);
}

// ---- Tree ----------------------------------------------------------------------

void TfrmVeloraListStatus::RebuildTree(qint64 AFocusId)
{
    // While FillTree changes items, each change of current item would otherwise move the dataset
    // cursors mid-fill. The guard clears the flag even if FillTree throws, and the SyncCurrentRow
    // afterwards aligns the cursors with the final current item.
    FRebuilding = true;
    {
        const auto done = qScopeGuard([this] { FRebuilding = false; });
        FStatusLists.FillTree(dbgStatus, AFocusId, { false, true });
    }
    SyncCurrentRow();
}

void TfrmVeloraListStatus::Changed(qint64 AFocusId)
{
    // A negative result means the action changed nothing and the tree stays as it is: Changed(-1)
    // does nothing, while Changed(12) refills the tree focused on 12.
    if (AFocusId >= 0)
        RebuildTree(AFocusId);
}

// Walks every item, groups and their children alike, and takes the first whose strId value equals
// AId; with no match the selection is left alone and false is returned.
bool TfrmVeloraListStatus::FocusItem(int AId)
{
    QTreeWidgetItemIterator it(dbgStatus);
    for (; *it; ++it) {
        if ((*it)->data(0, strId).toInt() == AId) {
            dbgStatus->setCurrentItem(*it);
            SyncCurrentRow();
            return true;
        }
    }
    return false;
}

bool TfrmVeloraListStatus::GroupLevel() const
{
    return TStatusListEditing::IsGroupLevel(dbgStatus);
}

void TfrmVeloraListStatus::SyncCurrentRow()
{
    if (!FRebuilding)
        FStatusLists.FollowTree(dbgStatus);
}

// ---- Actions -------------------------------------------------------------------

void TfrmVeloraListStatus::acnAddGroupExecute()
{
    Changed(FStatusLists.AddGroup(this));
}

void TfrmVeloraListStatus::acnInsertGroupExecute()
{
    Changed(FStatusLists.InsertGroup(this));
}

void TfrmVeloraListStatus::acnAddStatusExecute()
{
    Changed(FStatusLists.AddStatus(this));
}

void TfrmVeloraListStatus::acnInsertStatusExecute()
{
    // Insert, edit, delete and move are told whether the focused row is a group, since the same
    // actions serve both levels.
    Changed(FStatusLists.InsertStatus(this, GroupLevel()));
}

void TfrmVeloraListStatus::acnEditExecute()
{
    Changed(FStatusLists.Edit(this, GroupLevel()));
}

void TfrmVeloraListStatus::acnDeleteExecute()
{
    // FDeleteIDs is handed over so the identifiers of deleted statuses can be gathered for the
    // save.
    Changed(FStatusLists.Delete(this, GroupLevel(), FDeleteIDs));
}

void TfrmVeloraListStatus::MoveStatusItem(TMoveKind AKind)
{
    Changed(FStatusLists.Move(GroupLevel(), AKind));
}

bool TfrmVeloraListStatus::btnSaveExitClick()
{
    // With the lists closed there is nothing to save, so the window closes as rejected.
    if (!FStatusLists.Active()) {
        reject();
        return false;
    }
    // Both datasets are returned to browse mode before the change check, so an edit still open on
    // either is counted.
    tabStatusGroup->CheckBrowseMode();
    tabStatusList->CheckBrowseMode();
    // Taken before Save, because Save's result only tells success; a deletion list holding only
    // blanks counts as no deletion.
    const bool changed = !FDeleteIDs.trimmed().isEmpty() || FStatusLists.ChangesPending();
    const bool saved = FStatusLists.Save(this, objectName(), FDeleteIDs, FDMVelora->FReconcileErrors);
    // Cleared whatever Save returns, so the same identifiers are never handed to a later save.
    FDeleteIDs.clear();
    if (!saved) {
        // After a failed save the tree is refilled from the datasets as they now are before the
        // window closes as rejected.
        RebuildTree(-1);
        reject();
        return false;
    }
    // Only a successful save records whether anything changed; StatusesChanged reports it.
    FStatusesChanged = changed;
    accept();
    return true;
}

void TfrmVeloraListStatus::btnCancelClick()
{
    // Drops the pending dataset changes and deletions before closing, so the lists keep nothing
    // from this session.
    FStatusLists.CancelChanges();
    FDeleteIDs.clear();
    reject();
}
