/*
 * Holds a collection's status groups and statuses in two datasets, adds the synthetic "System"
 * group with "all" and "undefined", and shows them through a two-level item model. Rebuild reopens
 * both datasets through callbacks, which either open them via the counts cache at once or adopt
 * results that a TLaterCounts batch delivers, then restores the checks and rebuilds the model. A
 * check edit goes from the model's setData to SetChecked, which writes the CHECKED column and
 * restarts a one-second single-shot timer. The timer's timeout applies ApplyAllExclusive and may
 * emit ReloadRequested. The model keeps only row numbers into the list dataset, so it has to be
 * rebuilt after each reopen.
 */
#include "browse/StatusTree.h"

#include "browse/CheckedRowsKeeper.h"
#include "browse/CollectionQueryBuilder.h"
#include "browse/LaterCounts.h"
#include "data/DataModuleVelora.h"
#include "framework/TesBusyScope.h"
#include "platform/db/FbConnection.h"

#include <QFont>

#include <algorithm>

// Only the two synthetic IDs get their own kinds. Any other ID, including one not in the list,
// counts as a value row.
TCheckRowKind StatusRowKind(int AId)
{
    if (AId == StatusAllId)
        return crkAll;
    if (AId == StatusUndefinedId)
        return crkUndefined;
    return crkValue;
}

// ---------------------------------------------------------------------------------------

// The groups with their statuses as a two-level tree, one column. A snapshot of the row
// layout is taken at each rebuild; names, counts and checks are read from the datasets.
class TStatusTreeModel : public QAbstractItemModel
{
public:
    TStatusTreeModel(TStatusTree* ATree)
        : QAbstractItemModel(ATree)
        , FTree(ATree)
    {
        setObjectName(QStringLiteral("dsViewByStatus"));
    }

    // Snapshots the layout inside a model reset. Groups are sorted by POS, and each group gets the
    // list rows whose GROUP_ID equals its ID, also sorted by POS. The stable sorts keep dataset
    // order among equal POS values. If either dataset is closed, the model ends up empty. Each
    // group scans the whole list, so the cost is groups times statuses.
    void Rebuild()
    {
        beginResetModel();
        FGroups.clear();
        TDataSet* Groups = FTree->tabViewByStatusGroup;
        TDataSet* List = FTree->tabViewByStatusList;
        if (Groups->Active() && List->Active()) {
            const int GroupId = Groups->FieldByName(QStringLiteral("ID"))->Index();
            const int GroupName = Groups->FieldByName(QStringLiteral("NAME"))->Index();
            const int GroupPos = Groups->FieldByName(QStringLiteral("POS"))->Index();
            const int StatusGroup = List->FieldByName(QStringLiteral("GROUP_ID"))->Index();
            const int StatusPos = List->FieldByName(QStringLiteral("POS"))->Index();
            for (int Row = 0; Row < Groups->RecordCount(); ++Row)
                FGroups.push_back({ Groups->RowValue(Row, GroupId).toInt(), Groups->RowValue(Row, GroupName).toString(),
                    Groups->RowValue(Row, GroupPos).toInt(), {} });
            std::stable_sort(
                FGroups.begin(), FGroups.end(), [](const TGroup& A, const TGroup& B) { return A.Pos < B.Pos; });
            for (TGroup& Group : FGroups) {
                // Null is tested first because a null value converts to 0, which is the System
                // group's ID, and the row would otherwise land under System. A row whose GROUP_ID
                // matches no group appears nowhere.
                for (int Row = 0; Row < List->RecordCount(); ++Row)
                    if (!List->RowValue(Row, StatusGroup).isNull()
                        && List->RowValue(Row, StatusGroup).toInt() == Group.Id)
                        Group.Rows << Row;
                std::stable_sort(Group.Rows.begin(), Group.Rows.end(), [List, StatusPos](int A, int B) {
                    return List->RowValue(A, StatusPos).toInt() < List->RowValue(B, StatusPos).toInt();
                });
            }
        }
        endResetModel();
    }

    // Signals only the check state of every status row, since layout and names are unchanged and
    // no reset is needed. Empty groups are skipped because their last index would be -1.
    void ChecksChanged()
    {
        for (int G = 0; G < FGroups.size(); ++G)
            if (!FGroups.at(G).Rows.isEmpty())
                emit dataChanged(index(0, 0, index(G, 0)), index(FGroups.at(G).Rows.size() - 1, 0, index(G, 0)),
                    { Qt::CheckStateRole });
    }

    // Internal ID 0 marks a group, and a status carries its group's row plus one. For example, the
    // third status under group row 2 has row 2 and internal ID 3.
    QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = QModelIndex()) const override
    {
        if (!hasIndex(ARow, AColumn, AParent))
            return QModelIndex();
        if (!AParent.isValid())
            return createIndex(ARow, AColumn, quintptr(0));
        return createIndex(ARow, AColumn, quintptr(AParent.row() + 1));
    }

    // Reverses the encoding used in index: internal ID 3 gives group row 2.
    QModelIndex parent(const QModelIndex& AIndex) const override
    {
        if (!AIndex.isValid() || AIndex.internalId() == 0)
            return QModelIndex();
        return createIndex(int(AIndex.internalId() - 1), 0, quintptr(0));
    }

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override
    {
        if (!AParent.isValid())
            return int(FGroups.size());
        // Statuses have no children, and only column 0 of a group has any.
        if (AParent.internalId() != 0 || AParent.column() != 0)
            return 0;
        return int(FGroups.at(AParent.row()).Rows.size());
    }

    int columnCount(const QModelIndex& = QModelIndex()) const override { return 1; }

    // Group rows answer from the snapshot. Status rows map through Rows to a list row and read the
    // dataset live, so names and checks follow SetRowValue without a rebuild.
    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid))
            return QVariant();
        if (AIndex.internalId() == 0) {
            const TGroup& Group = FGroups.at(AIndex.row());
            if (ARole == Qt::DisplayRole)
                return Group.Name;
            if (ARole == Qt::FontRole) {
                QFont Bold;
                Bold.setBold(true);
                return Bold;
            }
            if (ARole == Qt::UserRole)
                return Group.Id;
            return QVariant();
        }
        TDataSet* List = FTree->tabViewByStatusList;
        const int Row = FGroups.at(int(AIndex.internalId() - 1)).Rows.at(AIndex.row());
        // The list may have been closed (another database) before the next rebuild.
        if (!List->Active() || Row >= List->RecordCount())
            return QVariant();
        switch (ARole) {
        case Qt::DisplayRole:
            return List->RowValue(Row, List->FieldByName(QStringLiteral("NAME_SHOW"))->Index());
        case Qt::CheckStateRole:
            // Only the value 1 counts as checked; any other value, null included, shows as
            // unchecked.
            return List->RowValue(Row, List->FieldByName(QStringLiteral("CHECKED"))->Index()).toInt() == 1
                ? Qt::Checked
                : Qt::Unchecked;
        case Qt::UserRole:
            return List->RowValue(Row, List->FieldByName(QStringLiteral("ID"))->Index());
        default:
            return QVariant();
        }
    }

    // Groups can be neither selected nor checked; only statuses carry a check box.
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override
    {
        if (!AIndex.isValid())
            return Qt::NoItemFlags;
        if (AIndex.internalId() == 0)
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    }

    // Only the check state of a status is writable. The edit goes to SetChecked, whose
    // ChecksChanged call emits dataChanged, so this method emits nothing itself. It returns true
    // even when the ID is no longer in the list and nothing changed.
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override
    {
        if (ARole != Qt::CheckStateRole || !AIndex.isValid() || AIndex.internalId() == 0)
            return false;
        const int Id = data(AIndex, Qt::UserRole).toInt();
        FTree->SetChecked(Id, AValue.toInt() == Qt::Checked);
        return true;
    }

private:
    // Pos is used only for sorting the groups.
    struct TGroup
    {
        int Id;
        QString Name;
        int Pos;
        QVector<int> Rows; // rows of the status list, in POS order
    };
    TStatusTree* FTree;
    QVector<TGroup> FGroups;
};

// ---------------------------------------------------------------------------------------

TStatusTree::TStatusTree(TDMVelora* ADMVelora, QObject* AParent)
    : QObject(AParent)
    , tabViewByStatusGroup(new TDataSet(this))
    , tabViewByStatusList(new TDataSet(this))
    , tmrViewByListStatus(new QTimer(this))
    , FDMVelora(ADMVelora)
    , FModel(new TStatusTreeModel(this))
{
    tabViewByStatusGroup->setObjectName(QStringLiteral("tabViewByStatusGroup"));
    tabViewByStatusList->setObjectName(QStringLiteral("tabViewByStatusList"));
    tmrViewByListStatus->setObjectName(QStringLiteral("tmrViewByListStatus"));
    // With no data module the batches get a null connection, and Start then runs nothing.
    FLater = new TLaterCounts(FDMVelora ? FDMVelora->ADConnection1 : nullptr, this);
    tmrViewByListStatus->setSingleShot(true);
    // Because every check restarts the timer, checks made less than a second apart are applied
    // together when it finally fires.
    tmrViewByListStatus->setInterval(1000);
    connect(tmrViewByListStatus, &QTimer::timeout, this, &TStatusTree::OnTimer);
    for (TDataSet* DataSet : { tabViewByStatusGroup, tabViewByStatusList }) {
        DataSet->UpdateTableName = QStringLiteral("STM_STATUS");
        DataSet->KeyFields = QStringLiteral("ID");
    }
}

QAbstractItemModel* TStatusTree::Model() const
{
    return FModel;
}

// Scans the list linearly by ID and returns the first match, or -1 when the list is closed or the
// ID is absent.
int TStatusTree::RowOf(int AId) const
{
    if (!tabViewByStatusList->Active())
        return -1;
    const int IdField = tabViewByStatusList->FieldByName(QStringLiteral("ID"))->Index();
    for (int Row = 0; Row < tabViewByStatusList->RecordCount(); ++Row)
        if (tabViewByStatusList->RowValue(Row, IdField).toInt() == AId)
            return Row;
    return -1;
}

// Adds a synthetic status row under the System group, with the same text in NAME and NAME_SHOW.
void TStatusTree::AppendStatus(int AId, const QString& AName, int APos, int AChecked)
{
    tabViewByStatusList->Append();
    tabViewByStatusList->FieldByName(QStringLiteral("ID"))->SetAsInteger(AId);
    tabViewByStatusList->FieldByName(QStringLiteral("GROUP_ID"))->SetAsInteger(StatusSystemGroupId);
    tabViewByStatusList->FieldByName(QStringLiteral("NAME"))->SetAsString(AName);
    tabViewByStatusList->FieldByName(QStringLiteral("NAME_SHOW"))->SetAsString(AName);
    tabViewByStatusList->FieldByName(QStringLiteral("POS"))->SetAsInteger(APos);
    tabViewByStatusList->FieldByName(QStringLiteral("CHECKED"))->SetAsInteger(AChecked);
    tabViewByStatusList->Post();
}

// Returns true without doing anything when there is no open connection. The loading dialog of the
// current busy scope, if there is one, is passed to both opens.
bool TStatusTree::SetViewByStatusGrid(bool ALocate)
{
    TFbConnection* Connection = FDMVelora ? FDMVelora->ADConnection1 : nullptr;
    if (!Connection || !Connection->Connected())
        return true;
    // Whatever a background fetch brings now is older than this tree.
    FLater->Cancel(false);
    // Both statements read every status link of the collection: kept while no data
    // changes, else fetched on a worker while the window paints and the loading box turns.
    TBusyScope* Busy = TBusyScope::Current();
    TfrmVeloraDlgLoading* Dialog = Busy ? Busy->Dialog() : nullptr;
    return Rebuild(
        ALocate, [this, Dialog] { FCounts.OpenDataSet(tabViewByStatusGroup, Dialog); },
        [this, Dialog] { FCounts.OpenDataSet(tabViewByStatusList, Dialog); });
}

// When both statements already have kept results, the tree is built at once with the checks kept.
// Otherwise a batch starts, and the function returns true before any count has arrived.
bool TStatusTree::SetViewByStatusGridLater()
{
    TFbConnection* Connection = FDMVelora ? FDMVelora->ADConnection1 : nullptr;
    if (!Connection || !Connection->Connected())
        return true;
    if (FLater->Kept({ StatusGroupSql(), StatusListSql() }))
        return SetViewByStatusGrid(true);
    // The tree keeps what it shows until the counts are in; a tree never built stays
    // empty, which filters nothing.
    FLater->Start(
        { StatusGroupSql(), StatusListSql() },
        [this](const QVector<TDataSetFetch>& AFetches) {
            // Kept stays true only if Rebuild throws, and that path returns before it is used.
            bool Kept = true;
            try {
                // AFetches is in statement order: index 0 holds the groups and index 1 holds the
                // list.
                Kept = Rebuild(
                    true, [this, &AFetches] { tabViewByStatusGroup->AdoptResult(AFetches.at(0)); },
                    [this, &AFetches] { tabViewByStatusList->AdoptResult(AFetches.at(1)); });
            } catch (const std::exception& e) {
                // An exception derived from std::exception that Rebuild throws becomes
                // CountsFailed instead of leaving the callback.
                emit CountsFailed(QString::fromUtf8(e.what()));
                return;
            }
            emit CountsArrived(Kept);
        },
        [this](const QString& AMessage) { emit CountsFailed(AMessage); });
    return true;
}

bool TStatusTree::CountsPending() const
{
    return FLater->Running();
}

// Closes, reconnects and reopens both datasets through the given open steps, appends the synthetic
// rows and restores the checks. The display-only marks on CHECKED and NAME_SHOW are set again
// after every open. An open that throws passes straight through; the scopes and the guard below
// still run on the way out.
bool TStatusTree::Rebuild(
    bool ALocate, const std::function<void()>& AOpenGroups, const std::function<void()>& AOpenList)
{
    // Dereferenced without a check, because both public callers return earlier when FDMVelora is
    // null.
    TFbConnection* Connection = FDMVelora->ADConnection1;
    TDisableControlsScope GroupControls(tabViewByStatusGroup);
    TDisableControlsScope ListControls(tabViewByStatusList);

    // Constructed while the list is still open and before it is closed, with rows keyed by their
    // ID as text and given the text of the "all" ID. Restore later produces the result described
    // for SetViewByStatusGrid.
    TCheckedRowsKeeper Checks(
        tabViewByStatusList, ALocate, QString::number(StatusAllId), [](const TDataSet& AList, int ARow) {
            return AList.RowValue(ARow, AList.FieldByName(QStringLiteral("ID"))->Index()).toString();
        });

    // The model follows the datasets however the rebuild ends, a failed open included.
    struct TRebuildModel
    {
        TStatusTreeModel* Model;
        bool Done = false;
        ~TRebuildModel()
        {
            if (!Done)
                Model->Rebuild();
        }
    } RebuildModel { FModel };

    tabViewByStatusGroup->Close();
    tabViewByStatusGroup->SetConnection(Connection);
    tabViewByStatusGroup->SetSQL(StatusGroupSql());
    AOpenGroups();
    tabViewByStatusGroup->FieldByName(QStringLiteral("CHECKED"))->SetProviderFlags(0);
    tabViewByStatusGroup->FieldByName(QStringLiteral("CHECKED"))->SetDisplayOnly(true);
    // The System group is appended as a local row after the query results. With POS 0, the stable
    // sort puts it before every query group with a positive POS but after any other group that has
    // POS 0.
    tabViewByStatusGroup->Append();
    tabViewByStatusGroup->FieldByName(QStringLiteral("ID"))->SetAsInteger(StatusSystemGroupId);
    tabViewByStatusGroup->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("System"));
    tabViewByStatusGroup->FieldByName(QStringLiteral("POS"))->SetAsInteger(0);
    tabViewByStatusGroup->Post();

    tabViewByStatusList->Close();
    tabViewByStatusList->SetConnection(Connection);
    tabViewByStatusList->SetSQL(StatusListSql());
    AOpenList();
    for (const char* Name : { "CHECKED", "NAME_SHOW" }) {
        TField* Field = tabViewByStatusList->FieldByName(QString::fromLatin1(Name));
        Field->SetProviderFlags(0);
        Field->SetDisplayOnly(true);
    }
    // "all" is appended checked with POS 1, and "undefined" unchecked with POS 2. Restore may
    // change both checks afterwards.
    AppendStatus(StatusAllId, QStringLiteral("all"), 1, 1);
    AppendStatus(StatusUndefinedId, QStringLiteral("undefined"), 2, 0);

    // Checks are restored before the model is rebuilt, so the first view of the new tree already
    // shows them.
    const bool Result = Checks.Restore();
    FModel->Rebuild();
    RebuildModel.Done = true;
    emit TreeChanged();
    return Result;
}

// Only the last changed ID is kept. When several boxes change within the interval, only the last
// one counts as the changed row for the exclusivity rule.
void TStatusTree::CheckChanged(int AId)
{
    FChangedId = AId;
    tmrViewByListStatus->start();
}

void TStatusTree::SetChecked(int AId, bool AChecked)
{
    // An unknown ID returns here, leaving the timer untouched.
    const int Row = RowOf(AId);
    if (Row < 0)
        return;
    tabViewByStatusList->SetRowValue(
        Row, tabViewByStatusList->FieldByName(QStringLiteral("CHECKED"))->Index(), AChecked ? 1 : 0);
    FModel->ChecksChanged();
    CheckChanged(AId);
}

// Gathers each row's kind and check, lets ApplyAllExclusive decide the new checks given the
// changed row (-1 once FChangedId is gone), writes back only the rows that differ, and makes the
// changed row current. Returns false with no change when the list is closed.
bool TStatusTree::SetViewByStatusChecks()
{
    if (!tabViewByStatusList->Active())
        return false;
    TDisableControlsScope Controls(tabViewByStatusList);
    const int IdField = tabViewByStatusList->FieldByName(QStringLiteral("ID"))->Index();
    const int CheckedField = tabViewByStatusList->FieldByName(QStringLiteral("CHECKED"))->Index();
    QVector<TCheckRowKind> Kinds;
    QVector<bool> Checks;
    for (int Row = 0; Row < tabViewByStatusList->RecordCount(); ++Row) {
        Kinds << StatusRowKind(tabViewByStatusList->RowValue(Row, IdField).toInt());
        Checks << (tabViewByStatusList->RowValue(Row, CheckedField).toInt() == 1);
    }
    const int Changed = RowOf(FChangedId);
    const TCheckRules Rules = ApplyAllExclusive(Kinds, Checks, Changed);
    for (int Row = 0; Row < Rules.Checks.size(); ++Row)
        if (Rules.Checks.at(Row) != Checks.at(Row))
            tabViewByStatusList->SetRowValue(Row, CheckedField, Rules.Checks.at(Row) ? 1 : 0);
    if (Changed >= 0)
        tabViewByStatusList->SetRecNo(Changed + 1);
    FModel->ChecksChanged();
    return Rules.Reload;
}

// Leaves only the "all" row checked. It neither restarts the timer nor emits ReloadRequested.
void TStatusTree::ResetStatusChecks()
{
    if (!tabViewByStatusList->Active())
        return;
    TDisableControlsScope Controls(tabViewByStatusList);
    const int IdField = tabViewByStatusList->FieldByName(QStringLiteral("ID"))->Index();
    const int CheckedField = tabViewByStatusList->FieldByName(QStringLiteral("CHECKED"))->Index();
    for (int Row = 0; Row < tabViewByStatusList->RecordCount(); ++Row)
        tabViewByStatusList->SetRowValue(
            Row, CheckedField, tabViewByStatusList->RowValue(Row, IdField).toInt() == StatusAllId ? 1 : 0);
    FModel->ChecksChanged();
}

void TStatusTree::OnTimer()
{
    tmrViewByListStatus->stop();
    // A reload is requested only when ApplyAllExclusive asks for one.
    if (SetViewByStatusChecks())
        emit ReloadRequested();
}

QList<int> TStatusTree::CheckedIds() const
{
    return CollectCheckedStatusIds(tabViewByStatusList);
}

QString TStatusTree::StatusClause() const
{
    return BuildStatusClause(CheckedIds());
}

// Each checked ID is looked up again by RowOf, and the caption text comes from NAME rather than
// NAME_SHOW.
QVector<TCheckedRow> TStatusTree::CheckedRows() const
{
    QVector<TCheckedRow> Rows;
    if (!tabViewByStatusList->Active())
        return Rows;
    const int NameField = tabViewByStatusList->FieldByName(QStringLiteral("NAME"))->Index();
    for (int Id : CheckedIds())
        Rows << TCheckedRow { StatusRowKind(Id), tabViewByStatusList->RowValue(RowOf(Id), NameField).toString() };
    return Rows;
}

// Builds the whole checked list on every call.
bool TStatusTree::IsChecked(int AId) const
{
    return CheckedIds().contains(AId);
}
