#pragma once

#include "browse/CollectionQueryBuilder.h"
#include "browse/CountsCache.h"
#include "browse/ViewByList.h"
#include "platform/db/DataSet.h"

#include <QAbstractItemModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>

class TDMVelora;
class TStatusTree;

// The synthetic rows of the status tree: "System" group, and its "all" and "undefined".
// (StatusAllId and StatusUndefinedId are the collection filter's.)
constexpr int StatusSystemGroupId = 0;

TCheckRowKind StatusRowKind(int AId);

// The status tree shown in a window's navigation panel: the status groups and statuses that
// are in use, each status with its record count, and the group "System" with "all" and
// "undefined". The Collection and the Statistics window each own one and keep it in step.
//
// Ownership: owns its two datasets, the timer and the model (QObject children); the main
// data module is not owned and must outlive it. Life cycle: closed until the first
// SetViewByStatusGrid. Threading: user-interface thread; the counts are fetched on workers.
class TStatusTree : public QObject
{
    Q_OBJECT
public:
    explicit TStatusTree(TDMVelora* ADMVelora, QObject* AParent = nullptr);

    TDataSet* tabViewByStatusGroup;
    TDataSet* tabViewByStatusList;
    // Restarted by every check; its timeout runs SetViewByStatusChecks.
    QTimer* tmrViewByListStatus;

    // Rebuilds the tree. With ALocate the checked statuses and the current status stay.
    // Returns false only when ALocate is set, statuses were checked and none of them is in
    // the tree any more ("all" is then checked). Does nothing without a connection.
    bool SetViewByStatusGrid(bool ALocate);
    // The same for a large collection, keeping the checks: kept counts are shown at once;
    // others are fetched on an attachment of their own while the tree keeps what it shows,
    // and CountsArrived or CountsFailed follows.
    bool SetViewByStatusGridLater();
    // Whether counts are on their way.
    bool CountsPending() const;

    // A check box changed on the status AId: remembered, and the timer restarted.
    void CheckChanged(int AId);
    // Checks or unchecks a status (as the grid's check box would) and restarts the timer.
    void SetChecked(int AId, bool AChecked);
    // Applies the exclusivity rule to the remembered status; true when a reload is due.
    bool SetViewByStatusChecks();
    // Unchecks every status and checks "all".
    void ResetStatusChecks();

    // The checked IDs in list order, the clause they give, and the rows for the caption.
    QList<int> CheckedIds() const;
    QString StatusClause() const;
    QVector<TCheckedRow> CheckedRows() const;
    bool IsChecked(int AId) const;

    QAbstractItemModel* Model() const;

signals:
    // The exclusivity rule ran after the timer and asks for a reload.
    void ReloadRequested();
    // The tree was rebuilt or its checks changed.
    void TreeChanged();
    // Counts fetched later are in the tree; AChecksKept false when statuses were checked
    // and none of them is left ("all" is then checked, and the page must follow).
    void CountsArrived(bool AChecksKept);
    // Counts fetched later failed; the tree stays as it was.
    void CountsFailed(const QString& AMessage);

private:
    int RowOf(int AId) const;
    void AppendStatus(int AId, const QString& AName, int APos, int AChecked);
    bool Rebuild(bool ALocate, const std::function<void()>& AOpenGroups, const std::function<void()>& AOpenList);
    void OnTimer();

    TDMVelora* FDMVelora;
    TCountsCache FCounts;
    // The counts that come later (SetViewByStatusGridLater).
    class TLaterCounts* FLater;
    class TStatusTreeModel* FModel;
    int FChangedId = StatusAllId;
};
