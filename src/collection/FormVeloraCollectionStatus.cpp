// Statuses of the Collection window: the status icons of the four views, the status tree
// of the details pane and "Edit Status" with its picker.

#include "browse/StatusTree.h"
#include "collection/CollectionCardView.h"
#include "collection/CollectionGridView.h"
#include "collection/CollectionStatusAssign.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraMultiSelectStatus.h"
#include "collection/StatusListEditing.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraRecordLinks.h"
#include "framework/DataModuleTessel.h"
#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesMainWindow.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesTypes.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shows and edits the statuses linked to collection records. Painters installed on the two table
// views and the two card views draw icons in the Status cell from the row's status-id text. An
// event filter on each viewport passes presses and moves to the window, which finds the icon under
// the mouse, then toggles a system status or sets the cursor. The details pane gets a checkable
// tree filled through TStatusListEditing, whose checks are written from a single-shot timer. Group
// and status edits save through RunStatusListAction, and successful record writes patch the rows'
// status columns in place before StatusRefresh repaints the views.
const QString StatusNameField = QStringLiteral("STATUS_NAME");
const QString StatusIdField = QStringLiteral("STATUS_ID");
// The same icon side, in pixels, is passed to every geometry computation, so painting and hit
// testing agree on where each icon lies.
constexpr int StatusIconSide = 32;

// Hands the mouse presses and moves of one view's viewport to the window.
class TStatusMouseFilter : public QObject
{
public:
    // One filter is created per view, parented to that view's scroll area, and carries the view
    // index so the window knows which view was hit.
    TStatusMouseFilter(TfrmVeloraCollection* AForm, int AView, QObject* AParent)
        : QObject(AParent)
        , FForm(AForm)
        , FView(AView)
    { }

protected:
    // The window sees the press before the viewport handles it, so selection changes from the
    // click come afterwards.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(AEvent);
            const QPoint pos = mouse->position().toPoint();
            const Qt::MouseButton button = mouse->button();
            const Qt::KeyboardModifiers modifiers = mouse->modifiers();
            RunGuarded([&] { FForm->tvListOnMouseDown(FView, pos, button, modifiers); });
        } else if (AEvent->type() == QEvent::MouseMove) {
            const QPoint pos = static_cast<QMouseEvent*>(AEvent)->position().toPoint();
            RunGuarded([&] { FForm->tvListOnMouseMove(FView, pos); });
        }
        // The event is never consumed, so the view still selects, scrolls and tracks the mouse as
        // usual.
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    TfrmVeloraCollection* FForm;
    int FView;
};

// Looks up the column by field name and returns the raw edit-role value as text, or an empty
// string when the model has no such column.
QString TextOf(const QAbstractItemModel* AModel, int ARow, const QString& AFieldName)
{
    const int column = GridModelColumn(AModel, AFieldName);
    return column < 0 ? QString() : AModel->index(ARow, column).data(Qt::EditRole).toString();
}

// When DMTessel is absent, an empty static list is returned, so the painters always get a valid
// reference.
const TImageList& StatusImages()
{
    static const TImageList none;
    return DMTessel ? DMTessel->ImageListStatus32 : none;
}

} // namespace

void TfrmVeloraCollection::CreateStatusHandlers()
{
    acnEditStatus = new QAction(QStringLiteral("Edit Status"), this);
    acnEditStatus->setObjectName(QStringLiteral("acnEditStatus"));
    connect(acnEditStatus, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::EditStatuses));
    addAction(acnEditStatus);

    // The interval-1 single-shot timer moves the write out of the itemChanged handler. A second
    // change before it fires restarts it, so only the last id and value stored are written.
    tmrStatusListCheck = new QTimer(this);
    tmrStatusListCheck->setObjectName(QStringLiteral("tmrStatusListCheck"));
    tmrStatusListCheck->setInterval(1);
    tmrStatusListCheck->setSingleShot(true);
    connect(tmrStatusListCheck, &QTimer::timeout, this, Guarded(this, &TfrmVeloraCollection::tmrStatusListCheckTimer));

    // The Status cells draw the three icons instead of the names.
    for (TGridTableView* table : { tvListDetails, tvListDetailsPicture }) {
        const int view = table == tvListDetails ? cvDetail : cvDetailPicture;
        // Returns false for every column but the Status column, and true once it has drawn the
        // icons for that row's status ids.
        table->SetCellPainter([this, table, view](QPainter& APainter, const QRect& ACell, const QModelIndex& AIndex) {
            const TGridColumn* column = table->ColumnOfModel(AIndex.column());
            if (!column || column->FieldName.compare(StatusNameField, Qt::CaseInsensitive) != 0)
                return false;
            PaintStatusIcons(APainter, StatusIconGeometry(view, ACell, StatusIconSide),
                TextOf(dsCollectionList, AIndex.row(), StatusIdField), StatusImages());
            return true;
        });
    }
    for (TGridCardView* view : { tvListCardDetails, tvListCardPicture }) {
        auto* cards = static_cast<TCollectionCardView*>(view);
        const int kind = view == tvListCardDetails ? cvCardDetail : cvCardPicture;
        // The card painter first fills the Status value area with the card background, or the
        // selection colour when the row is selected (chosen by whether the view has focus). It
        // then draws the icons over it, so the status name text never shows.
        cards->FOnPaintCard = [this, cards, kind](QPainter& APainter, int ARow, const QRect&) {
            const QRect value = cards->CardValueRect(ARow, StatusNameField);
            if (value.isNull())
                return;
            const bool selected = cards->IsRowSelected(ARow);
            const TGridCellStyle& style
                = cards->hasFocus() ? cards->Styles().Selection : cards->Styles().InactiveSelection;
            QColor back = cards->Styles().Content.Color.isValid() ? cards->Styles().Content.Color
                                                                  : cards->palette().color(QPalette::Base);
            if (selected)
                back = style.Color.isValid() ? style.Color : cards->palette().color(QPalette::Highlight);
            APainter.fillRect(value, back);
            PaintStatusIcons(APainter, StatusIconGeometry(kind, value, StatusIconSide, value.width()),
                TextOf(dsCollectionList, ARow, StatusIdField), StatusImages());
        };
    }
    // Mouse tracking is needed for move events without a pressed button, which the hand cursor
    // depends on.
    for (int view = cvDetail; view <= cvCardPicture; ++view) {
        auto* area = static_cast<QAbstractScrollArea*>(ViewWidget(view));
        area->viewport()->setMouseTracking(true);
        area->viewport()->installEventFilter(new TStatusMouseFilter(this, view, area));
    }

    // The status tree of the details pane's "Keywords / Status" page.
    if (QWidget* page = PC1->findChild<QWidget*>(QStringLiteral("tsKeywordsStatus"))) {
        auto* box = new QGroupBox(QStringLiteral("Assigned Statuses"), page);
        box->setObjectName(QStringLiteral("gbAssignedStatuses"));
        auto* rows = new QVBoxLayout(box);
        dbgStatus = new QTreeWidget(box);
        dbgStatus->setObjectName(QStringLiteral("dbgStatus"));
        dbgStatus->setHeaderHidden(true);
        dbgStatus->setColumnCount(1);
        dbgStatus->setRootIsDecorated(true);
        btnStatusCustomize = new QPushButton(QStringLiteral("Customize..."), box);
        btnStatusCustomize->setObjectName(QStringLiteral("btnStatusCustomize"));
        rows->addWidget(dbgStatus, 1);
        rows->addWidget(btnStatusCustomize, 0, Qt::AlignLeft);
        // The tree takes the page's room below the keywords: the stretch that kept the
        // keywords' box at the top would share it half and half.
        if (auto* layout = qobject_cast<QVBoxLayout*>(page->layout())) {
            if (layout->count() > 0 && layout->itemAt(layout->count() - 1)->spacerItem())
                delete layout->takeAt(layout->count() - 1);
            layout->addWidget(box, 1);
        }
        connect(dbgStatus, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* AItem, int) {
            // Groups have no check; a fill of the tree changes nothing.
            if (FFillingStatusTree || !AItem->parent())
                return;
            // The id and value are kept in fields for the timer handler, which reads them after
            // this handler has returned.
            FStatusCheckId = AItem->data(0, strId).toLongLong();
            FStatusCheckValue = AItem->checkState(0) == Qt::Checked;
            tmrStatusListCheck->stop();
            tmrStatusListCheck->start();
        });
        // The status list actions and menus are created only when the page exists, since they
        // attach to the tree and button made here.
        CreateStatusListActions();
    }
}

void TfrmVeloraCollection::CreateStatusListActions()
{
    tabStatusGroup = new TDataSet(this);
    tabStatusGroup->setObjectName(QStringLiteral("tabStatusGroup"));
    tabStatusList = new TDataSet(this);
    tabStatusList->setObjectName(QStringLiteral("tabStatusList"));
    FStatusLists = std::make_unique<TStatusListEditing>(tabStatusGroup, tabStatusList);

    // Takes the action member by reference, so each call both creates the action and stores it in
    // the window.
    const auto action = [this](QAction*& AAction, const char* AName, const QString& ACaption,
                            void (TfrmVeloraCollection::*AHandler)()) {
        AAction = new QAction(ACaption, this);
        AAction->setObjectName(QString::fromLatin1(AName));
        connect(AAction, &QAction::triggered, this, Guarded(this, AHandler));
    };
    action(acnAddGroup, "acnAddGroup", QStringLiteral("Add Group"), &TfrmVeloraCollection::acnAddGroupExecute);
    action(
        acnInsertGroup, "acnInsertGroup", QStringLiteral("Insert Group"), &TfrmVeloraCollection::acnInsertGroupExecute);
    action(acnAddStatus, "acnAddStatus", QStringLiteral("Add Status"), &TfrmVeloraCollection::acnAddStatusExecute);
    action(acnInsertStatus, "acnInsertStatus", QStringLiteral("Insert Status"),
        &TfrmVeloraCollection::acnInsertStatusExecute);
    action(acnStatusEdit, "acnStatusEdit", QStringLiteral("Edit"), &TfrmVeloraCollection::acnStatusEditExecute);
    action(acnStatusDelete, "acnStatusDelete", QStringLiteral("Delete"), &TfrmVeloraCollection::acnStatusDeleteExecute);
    // Customize is built apart from the helper because its handler is shared with the button
    // below.
    acnStatusCustomize = new QAction(QStringLiteral("Customize..."), this);
    acnStatusCustomize->setObjectName(QStringLiteral("acnStatusCustomize"));
    // Both "Customize..." commands open the status editor through the main window, which
    // refreshes this window after it.
    const auto customize = Guarded([] {
        if (VeloraMainWindow)
            VeloraMainWindow->OpenListEditor(leStatus);
    });
    connect(acnStatusCustomize, &QAction::triggered, this, customize);
    connect(btnStatusCustomize, &QPushButton::clicked, this, customize);

    // Both menus share Edit, Delete and Customize; only their Add and Insert pair differs,
    // group-level against status-level.
    const auto menu = [this](const char* AName, QAction* AAdd, QAction* AInsert) {
        auto* result = new QMenu(this);
        result->setObjectName(QString::fromLatin1(AName));
        result->addActions({ AAdd, AInsert });
        result->addSeparator();
        result->addAction(acnStatusEdit);
        result->addSeparator();
        result->addAction(acnStatusDelete);
        result->addSeparator();
        result->addAction(acnStatusCustomize);
        return result;
    };
    pmStatusGroup = menu("pmStatusGroup", acnAddGroup, acnInsertGroup);
    pmStatusList = menu("pmStatusList", acnAddStatus, acnInsertStatus);
    dbgStatus->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgStatus, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        QTreeWidgetItem* item = dbgStatus->itemAt(APos);
        if (!item)
            return;
        // The clicked item is made current before the menu opens, so the status lists follow it
        // and the chosen action works on that item.
        dbgStatus->setCurrentItem(item);
        (item->parent() ? pmStatusList : pmStatusGroup)->popup(dbgStatus->viewport()->mapToGlobal(APos));
    });
    connect(dbgStatus, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFillingStatusTree)
            FStatusLists->FollowTree(dbgStatus);
    });
}

// ---- Details tab status tree ----------------------------------------------------

void TfrmVeloraCollection::SetStatusGrid()
{
    if (!dbgStatus || !DMVelora || !DMVelora->ADConnection1->Connected())
        return;
    // The focused item's id is read before the lists are reopened, so the refill can select the
    // same group or status again.
    const qint64 focus = dbgStatus->currentItem() ? dbgStatus->currentItem()->data(0, strId).toLongLong() : -1;
    // The guard refills the tree even if Open throws, so the tree never keeps items from the
    // closed datasets.
    const auto fill = qScopeGuard([this, focus] { FillStatusTree(focus); });
    FStatusLists->Open(DMVelora->ADConnection1);
}

void TfrmVeloraCollection::FillStatusTree(qint64 AFocusId)
{
    // The flag stops the fill's check-state changes from reaching the itemChanged write path. The
    // guard clears it even when FillTree throws.
    FFillingStatusTree = true;
    {
        const auto done = qScopeGuard([this] { FFillingStatusTree = false; });
        FStatusLists->FillTree(dbgStatus, AFocusId, { true, false });
    }
    // FollowTree runs once after the fill, because the currentItemChanged handler skips it while
    // the flag is set.
    FStatusLists->FollowTree(dbgStatus);
}

void TfrmVeloraCollection::SetStatusDetails()
{
    if (!dbgStatus || !tabCollectionList->Active() || tabCollectionList->RecordCount() == 0)
        return;
    const TField* idField = tabCollectionList->FindField(QStringLiteral("ID"));
    if (!idField || idField->IsNull())
        return;
    // The tree is filled lazily, on the first record shown after it was left empty.
    if (dbgStatus->topLevelItemCount() == 0)
        SetStatusGrid();
    // Each status child is checked exactly when its id is among the record's links read from the
    // database. For example, links 3 and 7 check those two items and uncheck every other one.
    // Group items are left alone.
    QSet<qint64> linked;
    for (const qint64 link : RecordStatusIds(*DMVelora->ADConnection1, idField->AsLargeInt()))
        linked.insert(link);
    // Setting check states would otherwise fire itemChanged and write each status back to the
    // record.
    FFillingStatusTree = true;
    const auto done = qScopeGuard([this] { FFillingStatusTree = false; });
    for (int g = 0; g < dbgStatus->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = dbgStatus->topLevelItem(g);
        for (int s = 0; s < group->childCount(); ++s) {
            QTreeWidgetItem* item = group->child(s);
            item->setCheckState(0, linked.contains(item->data(0, strId).toLongLong()) ? Qt::Checked : Qt::Unchecked);
        }
    }
}

void TfrmVeloraCollection::tmrStatusListCheckTimer()
{
    tmrStatusListCheck->stop();
    // A negative id means no check is pending.
    if (FStatusCheckId < 0 || !tabCollectionList->Active())
        return;
    QString sysIndex;
    // Searches the whole tree for the status item with the pending id, to pass its system index
    // along with the change. If none matches, the index stays empty.
    for (QTreeWidgetItem* item : dbgStatus->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
        if (item->parent() && item->data(0, strId).toLongLong() == FStatusCheckId)
            sysIndex = item->data(0, strSysIndex).toString();
    const QList<qint64> targets = StatusTargetIds();
    if (targets.isEmpty())
        return;
    const QVector<TStatusLinkChange> changes { { FStatusCheckId, FStatusCheckValue, sysIndex } };
    bool written = false;
    {
        // The busy box is shown only for several records, and its inner block ends it before the
        // refresh below runs.
        std::unique_ptr<TBusyScope> busy;
        if (targets.size() > 1)
            busy = std::make_unique<TBusyScope>(BusyMainForm(), this);
        // Existing links are kept; only the one status that was checked or unchecked is added or
        // removed.
        written = WriteStatuses(targets, changes, false);
    }
    StatusRefresh();
    // A failed write leaves the tree showing the user's click, so the record's stored statuses are
    // read into it once more.
    if (!written)
        SetStatusDetails();
}

// ---- Status list actions on the details tree ---------------------------------------

void TfrmVeloraCollection::RunStatusListAction(
    const std::function<qint64(QString&)>& AAction, TStatusListRefresh ARefresh)
{
    if (!dbgStatus || !FStatusLists->Active())
        return;
    FStatusLists->FollowTree(dbgStatus);
    QString deleteIds;
    // The action returns the id to focus after saving, or a negative value when the user
    // cancelled, which saves nothing. Only Delete fills the ids to delete.
    const qint64 focus = AAction(deleteIds);
    if (focus < 0)
        return;
    TSaveStatements probe;
    if (FOnStatusListWrite)
        probe = [this](TFbTransaction&) { FOnStatusListWrite(); };
    // The item current before the save is remembered, so a failed save refocuses it rather than
    // the action's new item.
    const qint64 before = dbgStatus->currentItem() ? dbgStatus->currentItem()->data(0, strId).toLongLong() : -1;
    // A failed write leaves the datasets as the database holds them again.
    const bool saved = FStatusLists->Save(window(), objectName(), deleteIds, FReconcileErrors, probe);
    FillStatusTree(saved ? focus : before);
    SetStatusDetails();
    // Edits and deletes can change statuses the navigation filter uses, so only they refresh
    // navigation; additions cannot affect it.
    if (ARefresh == slrNavigation)
        StatusNavigationRefresh();
}

void TfrmVeloraCollection::StatusNavigationRefresh()
{
    // The filter clause is compared before and after the tree rebuild. Only a changed clause, or a
    // status selection that could not be kept, reloads the records.
    const QString before = FStatusTree->StatusClause();
    const bool kept = SetViewByStatusGrid(true);
    // A checked status that is gone (or one of several) changes which records show.
    if (!kept || FStatusTree->StatusClause() != before)
        NavigationReload(true);
    else
        SetFilterCaption();
    SetStatusFilter();
}

void TfrmVeloraCollection::acnAddGroupExecute()
{
    RunStatusListAction([this](QString&) { return FStatusLists->AddGroup(window()); }, slrNone);
}

void TfrmVeloraCollection::acnInsertGroupExecute()
{
    RunStatusListAction([this](QString&) { return FStatusLists->InsertGroup(window()); }, slrNone);
}

void TfrmVeloraCollection::acnAddStatusExecute()
{
    RunStatusListAction([this](QString&) { return FStatusLists->AddStatus(window()); }, slrNone);
}

void TfrmVeloraCollection::acnInsertStatusExecute()
{
    RunStatusListAction(
        [this](QString&) { return FStatusLists->InsertStatus(window(), TStatusListEditing::IsGroupLevel(dbgStatus)); },
        slrNone);
}

void TfrmVeloraCollection::acnStatusEditExecute()
{
    RunStatusListAction(
        [this](QString&) { return FStatusLists->Edit(window(), TStatusListEditing::IsGroupLevel(dbgStatus)); },
        slrNavigation);
}

void TfrmVeloraCollection::acnStatusDeleteExecute()
{
    RunStatusListAction(
        [this](QString& AIds) {
            return FStatusLists->Delete(window(), TStatusListEditing::IsGroupLevel(dbgStatus), AIds);
        },
        slrNavigation);
}

// ---- Status icons ----------------------------------------------------------------

int TfrmVeloraCollection::StatusCellAt(int AView, const QPoint& APos, TStatusIconGeometry& AGeometry) const
{
    // Table views are tried first and card views second. Each returns the row under the point with
    // the icon geometry of its Status cell, or -1 when the point is outside a Status value.
    if (TGridTableView* table = TableView(AView)) {
        const QModelIndex index = table->indexAt(APos);
        const TGridColumn* column = index.isValid() ? table->ColumnOfModel(index.column()) : nullptr;
        if (!column || column->FieldName.compare(StatusNameField, Qt::CaseInsensitive) != 0)
            return -1;
        AGeometry = StatusIconGeometry(AView, table->visualRect(index), StatusIconSide);
        return index.row();
    }
    if (auto* cards = static_cast<TCollectionCardView*>(CardView(AView))) {
        const TGridCardHit hit = cards->HitTest(APos);
        if (hit.Row < 0 || hit.FieldName.compare(StatusNameField, Qt::CaseInsensitive) != 0)
            return -1;
        const QRect value = cards->CardValueRect(hit.Row, StatusNameField);
        AGeometry = StatusIconGeometry(AView, value, StatusIconSide, value.width());
        return hit.Row;
    }
    return -1;
}

void TfrmVeloraCollection::tvListOnMouseDown(
    int AView, const QPoint& APos, Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers)
{
    // Shift and Ctrl clicks are left to the selection, and status clicks work only when status
    // editing is enabled in the settings.
    if (!Settings || !Settings->MainDataStatusEdit || AButton != Qt::LeftButton
        || (AModifiers & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    TStatusIconGeometry geometry;
    const int row = StatusCellAt(AView, APos, geometry);
    if (row < 0)
        return;
    // An empty system index means the click fell inside the Status cell but not on an icon;
    // nothing is toggled then.
    const QString sysIndex = StatusIconAt(geometry, APos);
    if (!sysIndex.isEmpty()) {
        // The click's own record is the one toggled, whatever was current before.
        if (ICollectionGridView* view = GridView(AView))
            view->SetCurrentRow(row);
        ToggleSystemStatus(sysIndex);
    }
    // The status navigation is rebuilt after any click in a Status cell, and records are reloaded
    // only when it cannot be kept.
    if (!SetViewByStatusGrid(true))
        NavigationReload(true);
}

void TfrmVeloraCollection::tvListOnMouseMove(int AView, const QPoint& APos)
{
    if (!Settings || !Settings->MainDataStatusEdit)
        return;
    auto* area = static_cast<QAbstractScrollArea*>(ViewWidget(AView));
    if (!area)
        return;
    TStatusIconGeometry geometry;
    // The hand cursor marks only the icon area of a Status cell; anywhere else the viewport's own
    // cursor is restored.
    const bool hand = StatusCellAt(AView, APos, geometry) >= 0 && StatusIconAreaContains(geometry, APos);
    if (hand)
        area->viewport()->setCursor(Qt::PointingHandCursor);
    else
        area->viewport()->unsetCursor();
}

void TfrmVeloraCollection::ToggleSystemStatus(const QString& ASysIndex)
{
    if (!tabCollectionList->Active() || tabCollectionList->RecordCount() == 0)
        return;
    const TField* idField = tabCollectionList->FindField(QStringLiteral("ID"));
    if (!idField || idField->IsNull())
        return;
    QString name;
    // The link is written to the database first. The returned status-id text and the name written
    // into the out parameter are what the row then shows.
    const QString statusId = ToggleSystemStatusLink(*DMVelora->ADConnection1, idField->AsLargeInt(), ASysIndex, name);
    // Display-only columns: the record gets no pending change and no edit date.
    if (TField* field = tabCollectionList->FindField(StatusIdField))
        field->SetValue(statusId);
    if (TField* field = tabCollectionList->FindField(StatusNameField))
        field->SetValue(name);
    SetStatusDetails();
}

// ---- Edit Status -----------------------------------------------------------------

void TfrmVeloraCollection::EditStatuses()
{
    if (!tabCollectionList->Active())
        return;
    // Fewer than two selected rows means the current record alone is edited, even when no row is
    // selected.
    const QList<int> rows = GridView(FActiveView) ? GridView(FActiveView)->SelectedRowsInOrder() : QList<int>();
    if (rows.size() < 2)
        EditStatusesSingle();
    else
        EditStatusesMulti(rows.size());
    // The refresh runs whether or not the picker was accepted.
    StatusRefresh();
}

namespace {
// The picker's lists are opened and checked against the record before it is shown. A set hook
// replaces the modal exec and decides acceptance itself.
bool RunPicker(TfrmVeloraMultiSelectStatus& APicker, const std::function<bool(TfrmVeloraMultiSelectStatus&)>& ARun)
{
    APicker.OpenStatusLists();
    APicker.CheckRecordStatuses();
    if (ARun)
        return ARun(APicker);
    return APicker.exec() == QDialog::Accepted;
}
} // namespace

void TfrmVeloraCollection::EditStatusesSingle()
{
    const TField* idField
        = tabCollectionList->RecordCount() > 0 ? tabCollectionList->FindField(QStringLiteral("ID")) : nullptr;
    if (!idField || idField->IsNull())
        return;
    const qint64 id = idField->AsLargeInt();
    TfrmVeloraMultiSelectStatus picker(DMVelora->ADConnection1, window());
    // Only the single-record path gives the picker a record id.
    picker.FRecordID = QString::number(id);
    picker.FListType = 0;
    if (!RunPicker(picker, FOnStatusPicker))
        return;
    // The single path always removes existing links. The multi path leaves that to the picker's
    // RemoveExisting choice.
    WriteStatuses({ id }, picker.Changes(), true);
}

void TfrmVeloraCollection::EditStatusesMulti(int)
{
    TfrmVeloraMultiSelectStatus picker(DMVelora->ADConnection1, window());
    picker.FListType = 1;
    if (!RunPicker(picker, FOnStatusPicker))
        return;
    const QVector<TStatusLinkChange> changes = picker.Changes();
    // Nothing is written when no status was picked and removing existing links was not chosen.
    if (changes.isEmpty() && !picker.RemoveExisting())
        return;
    TBusyScope busy(BusyMainForm(), this);
    // Targets are read again from the current selection, in the order the rows were selected.
    WriteStatuses(StatusTargetIds(), changes, picker.RemoveExisting());
    FocusGrid();
}

bool TfrmVeloraCollection::WriteStatuses(
    const QList<qint64>& ARecords, const QVector<TStatusLinkChange>& AChanges, bool ARemoveExisting)
{
    TSaveStatements probe;
    if (FOnStatusWrite)
        probe = [this](TFbTransaction&) { FOnStatusWrite(); };
    // Reconcile errors collected by the write are reported in place of the plain error text when
    // there are any.
    const TSaveResult saved
        = WriteStatusLinks(*DMVelora->ADConnection1, ARecords, AChanges, ARemoveExisting, FReconcileErrors, probe);
    if (!saved.Ok) {
        TMessageService::Error(FReconcileErrors.isEmpty()
                ? saved.ErrorText
                : QStringLiteral("Error at Applying Data.\nForm: %1\n%2")
                      .arg(objectName(), FReconcileErrors.join(QLatin1Char('\n'))),
            this);
        return false;
    }
    // The rows are patched only after a successful write, so the page never shows links the
    // database lacks.
    SetLocalStatusIds(ARecords, AChanges, ARemoveExisting);
    return true;
}

void TfrmVeloraCollection::SetLocalStatusIds(
    const QList<qint64>& ARecords, const QVector<TStatusLinkChange>& AChanges, bool ARemoveExisting)
{
    const TField* idField = tabCollectionList->FindField(QStringLiteral("ID"));
    TField* statusField = tabCollectionList->FindField(StatusIdField);
    if (!idField || !statusField)
        return;
    // The names go with the icons: exports and printouts read them, as they are stored now.
    const TField* nameField = tabCollectionList->FindField(StatusNameField);
    // Status names are read only when the page has a name column to fill.
    const QHash<QString, QString> names
        = nameField ? SystemStatusNames(*DMVelora->ADConnection1) : QHash<QString, QString>();
    const QSet<qint64> targets(ARecords.begin(), ARecords.end());
    const int current = tabCollectionList->RecNo();
    tabCollectionList->DisableControls();
    // The guard restores the current record and re-enables controls even if patching a row throws.
    const auto restore = qScopeGuard([this, current] {
        if (current > 0)
            tabCollectionList->SetRecNo(current);
        tabCollectionList->EnableControls();
    });
    // Only rows whose ID is among the targets, and whose status ids actually change, are written.
    // For example, with targets {12, 40} a row with ID 40 whose status ids stay the same is
    // skipped.
    for (int row = 0; row < tabCollectionList->RecordCount(); ++row) {
        const QVariant id = tabCollectionList->RowValue(row, idField->Index());
        if (id.isNull() || !targets.contains(id.toLongLong()))
            continue;
        const QString before = tabCollectionList->RowValue(row, statusField->Index()).toString();
        const QString after = StatusIdAfter(before, AChanges, ARemoveExisting);
        if (after == before)
            continue;
        tabCollectionList->SetRowValue(row, statusField->Index(), after);
        if (nameField)
            tabCollectionList->SetRowValue(row, nameField->Index(), StatusNameOf(after, names));
    }
}

QList<qint64> TfrmVeloraCollection::StatusTargetIds() const
{
    QList<qint64> ids;
    const QList<int> rows = GridView(FActiveView) ? GridView(FActiveView)->SelectedRowsInOrder() : QList<int>();
    // With fewer than two selected rows, the target is the current record, provided it has a
    // non-null ID.
    if (rows.size() < 2) {
        const TField* idField = tabCollectionList->Active() && tabCollectionList->RecordCount() > 0
            ? tabCollectionList->FindField(QStringLiteral("ID"))
            : nullptr;
        if (idField && !idField->IsNull())
            ids << idField->AsLargeInt();
        return ids;
    }
    // Several selected rows give their ids in selection order, skipping rows with a null ID or a
    // model without an ID column. For example, rows 5, 2, 9 give those rows' ids in that order.
    const int column = GridModelColumn(dsCollectionList, QStringLiteral("ID"));
    for (int row : rows) {
        const QVariant id = column < 0 ? QVariant() : dsCollectionList->index(row, column).data(Qt::EditRole);
        if (!id.isNull())
            ids << id.toLongLong();
    }
    return ids;
}

void TfrmVeloraCollection::StatusRefresh()
{
    if (!SetViewByStatusGrid(true))
        NavigationReload(true);
    SetStatusDetails();
    // Every view's viewport is repainted, because the painters read the status ids only when they
    // draw.
    for (int view = cvDetail; view <= cvCardPicture; ++view)
        if (auto* area = static_cast<QAbstractScrollArea*>(ViewWidget(view)))
            area->viewport()->update();
}
