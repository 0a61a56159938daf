/*
 * Edits one named lookup list held in a dataset: the user types a name, then adds it, renames the
 * current entry to it or removes the current entry. Every change stays cached in FList until
 * btnSaveExitClick applies them all in one transaction, together with SaveFurther. ReopenList runs
 * after the save. Cancel, Esc or destroying the dialog discards them instead. The grid shows only
 * NAME, sorted by TEngineOrderModel; its current row and the dataset's current row follow each
 * other, and the name box follows the dataset. FRemovedIds and slEditRecords record removals and
 * renames of saved rows for subclasses, and FReleased makes releasing and discarding happen once.
 */
#include "collection/FormVeloraListLookup.h"

#include "collection/ListEditorRules.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetIndex.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The action is parented to AOwner, so Qt frees it with the owner. The object name lets it be
// found by name.
QAction* NewAction(QObject* AOwner, const QString& AName, const QString& ACaption)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(AName);
    return action;
}

// Every entry of the list, hidden system entries and rows added in this window included.
QVector<TListEntry> ListEntries(TDataSet* AList)
{
    QVector<TListEntry> entries;
    // Walks whatever rows the dataset currently lets through, so callers switch the system filter
    // off first. The bookmark is restored so the walk does not move the user's current row.
    const TBookmark keep = AList->GetBookmark();
    for (AList->First(); !AList->Eof(); AList->Next())
        entries.append({ qint64(AList->GetBookmark()), AList->FieldByName(QStringLiteral("NAME"))->AsString() });
    AList->GotoBookmark(keep);
    return entries;
}

// Only a SYS value of 1 marks a system entry; acnAddExecute writes 0.
bool IsSystemEntry(TDataSet* AList)
{
    return AList->FieldByName(QStringLiteral("SYS"))->AsInteger() == 1;
}

// Names in the order the engine sorts them for every other list of the program, whatever
// the machine's locale; names added here take their places at once.
class TEngineOrderModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // Compares the edit values of two names with the engine's string order, and returns true when
    // the left one sorts first.
    bool lessThan(const QModelIndex& ALeft, const QModelIndex& ARight) const override
    {
        return CompareFieldValues(ftString, ALeft.data(Qt::EditRole), ARight.data(Qt::EditRole), TIndexOrder::Engine)
            < 0;
    }
};

} // namespace

// Title-bar-only flags leave no close button, so the window is left through Save, Cancel or Esc.
TfrmVeloraListLookup::TfrmVeloraListLookup(TDMVelora* ADMVelora, TDMVeloraList* ADMVeloraList, TDataSet* AList,
    const QString& AObjectName, const QString& ACaption, const QString& AAddCaption, QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , FDMVelora(ADMVelora)
    , FDMVeloraList(ADMVeloraList)
    , FList(AList)
{
    setObjectName(AObjectName);
    setWindowTitle(ACaption);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));

    grpAdd = new QGroupBox(AAddCaption, this);
    grpAdd->setObjectName(QStringLiteral("grpAdd"));
    dbeName = new QLineEdit(grpAdd);
    dbeName->setObjectName(QStringLiteral("dbeName"));
    // A list that is not active, or has no NAME field, passes 0 as the field size.
    const TField* name = FList->Active() ? FList->FindField(QStringLiteral("NAME")) : nullptr;
    dbeName->setMaxLength(NameLengthLimit(name ? name->Size() : 0));
    auto* addLayout = new QHBoxLayout(grpAdd);
    addLayout->addWidget(new QLabel(QStringLiteral("Name:"), grpAdd));
    addLayout->addWidget(dbeName, 1);

    grpList = new QGroupBox(QStringLiteral("Currently Available"), this);
    grpList->setObjectName(QStringLiteral("grpList"));
    chkSystemItems = new QCheckBox(QStringLiteral("Don't show system items"), grpList);
    chkSystemItems->setObjectName(QStringLiteral("chkSystemItems"));
    dbgList = new QTableView(grpList);
    dbgList->setObjectName(QStringLiteral("dbgList"));
    dbgList->horizontalHeader()->hide();
    dbgList->verticalHeader()->hide();
    dbgList->setShowGrid(false);
    dbgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgList->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgList->horizontalHeader()->setStretchLastSection(true);
    auto* listLayout = new QVBoxLayout(grpList);
    listLayout->addWidget(chkSystemItems);
    listLayout->addWidget(dbgList, 1);

    FModel = new TDataSetModel(FList, this);
    auto* sorted = new TEngineOrderModel(this);
    sorted->setSourceModel(FModel);
    // Dynamic sorting re-sorts on every data change, so an added or renamed name moves to its
    // place at once.
    sorted->setDynamicSortFilter(true);
    dbgList->setModel(sorted);
    // Hides every column except NAME and sorts by it. It runs again after each model reset because
    // a reset can change the columns. Without a NAME column every column is hidden and nothing is
    // sorted.
    const auto showNameOnly = [this, sorted] {
        const int nameColumn = FModel->ColumnOf(QStringLiteral("NAME"));
        for (int column = 0; column < FModel->columnCount(); ++column)
            dbgList->setColumnHidden(column, column != nameColumn);
        if (nameColumn >= 0)
            sorted->sort(nameColumn, Qt::AscendingOrder);
    };
    showNameOnly();
    connect(FModel, &QAbstractItemModel::modelReset, this, showNameOnly);
    // The grid and the list move together: a row chosen in the grid becomes the list's
    // current row, and the list's current row is shown selected.
    connect(dbgList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this, sorted](const QModelIndex& ACurrent) {
            // An invalid index comes from a cleared selection and leaves the dataset where it is.
            // mapToSource turns the sorted row into the dataset row, for example grid row 0 into
            // dataset row 3.
            if (ACurrent.isValid())
                FModel->SetCurrentRow(sorted->mapToSource(ACurrent).row());
        });
    connect(FModel, &TDataSetModel::CurrentRowChanged, this, [this, sorted](int ARow) {
        // qMax falls back to column 0 if NAME is missing. Setting the index only when it differs
        // stops the two row signals from feeding each other in a loop.
        const QModelIndex index = sorted->mapFromSource(FModel->index(ARow, qMax(0, FModel->ColumnOf("NAME"))));
        if (index.isValid() && dbgList->currentIndex() != index)
            dbgList->setCurrentIndex(index);
    });
    // Each move of the dataset row refreshes the name box, unless ListScrolled is held off.
    connect(FList, &TDataSet::CurrentRowChanged, this, [this] { ListScrolled(); });

    acnAdd = NewAction(this, QStringLiteral("acnAdd"), QStringLiteral("&Add >>"));
    acnRemove = NewAction(this, QStringLiteral("acnRemove"), QStringLiteral("<< &Remove"));
    acnRename = NewAction(this, QStringLiteral("acnRename"), QStringLiteral("< Rename >"));
    acnRename->setToolTip(QStringLiteral("Rename"));
    connect(acnAdd, &QAction::triggered, this, Guarded(this, &TfrmVeloraListLookup::acnAddExecute));
    connect(acnRemove, &QAction::triggered, this, Guarded(this, &TfrmVeloraListLookup::acnRemoveExecute));
    connect(acnRename, &QAction::triggered, this, Guarded(this, &TfrmVeloraListLookup::acnRenameExecute));
    connect(dbeName, &QLineEdit::returnPressed, acnAdd, &QAction::trigger);
    connect(chkSystemItems, &QCheckBox::toggled, this, Guarded(this, &TfrmVeloraListLookup::chkSystemItemsClick));
    // Each button copies its action's text and tooltip and triggers that action. With auto-default
    // off, Enter in the name box reaches only Add.
    const auto button = [this](const QString& AName, QAction* AAction) {
        auto* result = new QPushButton(AAction->text(), this);
        result->setObjectName(AName);
        result->setToolTip(AAction->toolTip());
        result->setAutoDefault(false);
        connect(result, &QPushButton::clicked, AAction, &QAction::trigger);
        return result;
    };
    btnAdd = button(QStringLiteral("btnAdd"), acnAdd);
    btnRemove = button(QStringLiteral("btnRemove"), acnRemove);
    btnRename = button(QStringLiteral("btnRename"), acnRename);
    btnSaveExit = new QPushButton(QStringLiteral("Save and close"), this);
    btnSaveExit->setObjectName(QStringLiteral("btnSaveExit"));
    btnSaveExit->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    // A lambda is used because btnSaveExitClick returns a bool that the click signal has no use
    // for.
    connect(btnSaveExit, &QPushButton::clicked, this, Guarded([this] { btnSaveExitClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraListLookup::btnCancelClick));

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(btnAdd);
    middle->addWidget(btnRemove);
    middle->addWidget(btnRename);
    middle->addStretch();
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(grpAdd, 1, Qt::AlignTop);
    boxes->addLayout(middle);
    boxes->addWidget(grpList, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSaveExit);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes, 1);
    layout->addLayout(bottom);
    resize(526, 446);
}

// If neither save nor cancel ran, the shared dataset is left unfiltered and its pending changes
// are dropped.
TfrmVeloraListLookup::~TfrmVeloraListLookup()
{
    if (!FReleased) {
        ReleaseList();
        if (ListOpen())
            FList->CancelUpdates();
    }
}

bool TfrmVeloraListLookup::ListOpen() const
{
    return FList && FList->Active();
}

void TfrmVeloraListLookup::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // Only shows that the program asks for, with no current grid row, move to the first row and
    // fill the name box. Focus goes to the name on every show.
    if (!AEvent->spontaneous() && ListOpen() && dbgList->currentIndex().row() < 0) {
        FList->First();
        ListScrolled();
    }
    FocusName();
}

void TfrmVeloraListLookup::FocusName()
{
    dbeName->setFocus();
    dbeName->selectAll();
}

void TfrmVeloraListLookup::ListScrolled()
{
    // FFollowList is off during a rename and after release, so the typed name is not overwritten.
    // An empty list leaves the box as it is.
    if (!FFollowList || FReleased || !ListOpen() || FList->IsEmpty())
        return;
    dbeName->setText(FList->FieldByName(QStringLiteral("NAME"))->AsString());
}

// Switching off only clears Filtered and keeps the predicate, while switching on installs it
// again. With no list, nothing is done.
void TfrmVeloraListLookup::SetSystemFilter(bool AOn)
{
    if (!FList)
        return;
    if (AOn)
        FList->SetFilter([](TDataSet& AList) { return !IsSystemEntry(&AList); });
    FList->SetFiltered(AOn);
}

void TfrmVeloraListLookup::chkSystemItemsClick()
{
    // After release the filter must stay off, so the checkbox no longer acts.
    if (!FReleased)
        SetSystemFilter(chkSystemItems->isChecked());
}

bool TfrmVeloraListLookup::LocateName(const QString& AName)
{
    // A closed list gives false without searching.
    return ListOpen() && FList->Locate(QStringLiteral("NAME"), AName, loCaseInsensitive);
}

// The name is trimmed, so "  Spain " is added as "Spain". The filter is turned off so that hidden
// system entries count as duplicates. Any match other than nmNone refuses the add, and the scope
// guard restores the filter and focus on every exit.
void TfrmVeloraListLookup::acnAddExecute()
{
    if (!ListOpen())
        return;
    const QString name = dbeName->text().trimmed();
    if (name.isEmpty()) {
        dbeName->setFocus();
        return;
    }
    TDisableControlsScope frozen(FList);
    const bool filtered = FList->Filtered();
    SetSystemFilter(false);
    const auto restore = qScopeGuard([this, filtered] {
        FocusName();
        SetSystemFilter(filtered);
    });
    if (FindListName(ListEntries(FList), name) != TNameMatch::nmNone) {
        TMessageService::Information(TesResourceString::DataAlreadyExists(), this);
        return;
    }
    try {
        FList->Append();
        FList->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
        // New rows get SYS 0, so they can later be renamed and removed.
        FList->FieldByName(QStringLiteral("SYS"))->SetAsInteger(0);
        FList->Post();
    } catch (const std::exception& e) {
        TMessageService::Error(
            TesResourceString::PostingDataError(objectName(), FList->Name(), QString::fromUtf8(e.what())), this);
        // Only the failed row goes; the window's other changes stay for the save.
        if (FList->State() == dsInsert)
            FList->Cancel();
    }
}

void TfrmVeloraListLookup::acnRemoveExecute()
{
    // System rows are refused before the subclass's CanRemoveCurrent check. Only rows that were
    // saved before (not inserted here, ID set) go into FRemovedIds, so a row added and then
    // removed in this window leaves no trace for SaveFurther.
    if (!ListOpen() || FList->IsEmpty())
        return;
    if (IsSystemEntry(FList)) {
        TMessageService::Information(TesResourceString::CannotRemoveSystemRecords(), this);
        return;
    }
    if (!CanRemoveCurrent())
        return;
    const TField* id = FList->FieldByName(QStringLiteral("ID"));
    if (FList->UpdateStatus() != usInserted && !id->IsNull())
        FRemovedIds << id->AsVariant().toLongLong();
    FList->Delete();
}

void TfrmVeloraListLookup::acnRenameExecute()
{
    if (!ListOpen() || FList->IsEmpty())
        return;
    if (IsSystemEntry(FList)) {
        TMessageService::Information(TesResourceString::CannotRenameSystemRecords(), this);
        return;
    }
    const QString name = dbeName->text().trimmed();
    if (name.isEmpty()) {
        dbeName->setFocus();
        return;
    }
    // The row is bookmarked before the filter changes and the list walk, because both can move the
    // current row.
    const TBookmark self = FList->GetBookmark();
    // Stops ListScrolled from replacing the typed name while the list moves. The guard turns it
    // back on at every exit.
    FFollowList = false;
    TDisableControlsScope frozen(FList);
    const auto done = qScopeGuard([this] { FFollowList = true; });
    const bool filtered = FList->Filtered();
    SetSystemFilter(false);
    // Passing its own bookmark keeps the current row from counting as a clash with itself. nmOther
    // refuses the rename, and nmSelf returns without editing.
    const TNameMatch match = FindListName(ListEntries(FList), name, qint64(self));
    SetSystemFilter(filtered);
    FList->GotoBookmark(self);
    if (match == TNameMatch::nmOther) {
        TMessageService::Information(TesResourceString::DataAlreadyExists(), this);
        dbeName->setFocus();
        return;
    }
    if (match == TNameMatch::nmSelf)
        return;
    FList->Edit();
    FList->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    FList->Post();
    // A row added in this window has no identifier yet and no record refers to it.
    const TField* id = FList->FieldByName(QStringLiteral("ID"));
    if (FList->UpdateStatus() != usInserted && !id->IsNull())
        slEditRecords << id->AsString();
    FocusName();
}

// By default the save runs with nothing beyond the list's own changes.
void TfrmVeloraListLookup::SaveFurther(TFbTransaction&) { }

void TfrmVeloraListLookup::ReleaseList()
{
    // Leaves the shared dataset unfiltered and stops the name box from following it. Calling it
    // again does no harm.
    FFollowList = false;
    if (FList) {
        FList->SetFiltered(false);
        FList->SetFilter(nullptr);
    }
}

// Returns whether the save succeeded. A closed list just closes through reject. Releasing first
// lets the save see every row. Setting FReleased keeps reject and the destructor from cancelling
// after the save.
bool TfrmVeloraListLookup::btnSaveExitClick()
{
    if (!ListOpen()) {
        reject();
        return false;
    }
    ReleaseList();
    FReleased = true;
    bool ok = false;
    {
        TDisableControlsScope frozen(FList);
        // Posts any edit still open, so it is part of the updates applied.
        FList->CheckBrowseMode();
        QStringList reconcile;
        if (FDMVelora)
            FDMVelora->FReconcileErrors.clear();
        // The list's updates and SaveFurther run in one transaction, so a failure in either one
        // undoes both.
        const TSaveResult saved = ApplyUpdatesAndCommit(*FList->Connection(), { FList }, reconcile,
            [this](TFbTransaction& ATransaction) { SaveFurther(ATransaction); });
        if (FDMVelora)
            FDMVelora->FReconcileErrors.clear();
        ok = saved.Ok;
        if (ok) {
            bRename = !slEditRecords.isEmpty();
        } else {
            // Reconcile messages, when there are any, are shown in place of the general error
            // text; the cached changes are then dropped.
            TMessageService::Error(
                reconcile.isEmpty() ? saved.ErrorText : TesResourceString::ApplyingDataReport(objectName(), reconcile),
                this);
            FList->CancelUpdates();
        }
    }
    // The save is over either way; a failed reopen is told on its own.
    try {
        // Runs whether or not the save succeeded.
        ReopenList();
    } catch (const std::exception& e) {
        TMessageService::Error(QString::fromUtf8(e.what()), this);
    }
    if (ok)
        accept();
    else
        QDialog::reject();
    return ok;
}

void TfrmVeloraListLookup::btnCancelClick()
{
    reject();
}

// Also reached through Esc and Cancel. The first call releases the list and drops its changes, and
// later calls only close.
void TfrmVeloraListLookup::reject()
{
    if (!FReleased) {
        ReleaseList();
        FReleased = true;
        if (ListOpen())
            FList->CancelUpdates();
    }
    QDialog::reject();
}
