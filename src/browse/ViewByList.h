#pragma once

#include "browse/CollectionFilterState.h"
#include "browse/CollectionQueryBuilder.h"
#include "browse/CountsCache.h"
#include "platform/db/DataSet.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

class TDMVelora;
class TFbConnection;
class TfrmVeloraDlgLoading;

// --- The fields the collection can be viewed by, as data.

struct TViewByField
{
    int Index;
    QString Caption; // item of cbViewBy
    QString Column; // column of STM_COLLECTION whose change asks for a view-by reload;
                    // empty for Keywords, which no record edit reloads
};

// The 23 items of cbViewBy in their order: "Country", "Series", "Year of Issue",
// "Keywords", "Group", ... "Purchase From".
const QVector<TViewByField>& ViewByFields();
QStringList ViewByCaptions();
// The item index of a caption, or -1 (also for an empty text).
int ViewByIndexOf(const QString& ACaption);
// Index of the field whose column is AColumn (case-insensitive), or -1.
int ViewByIndexOfColumn(const QString& AColumn);

// --- Rows of the view-by list and the status tree, and the rule that keeps "all" exclusive.

// The two added rows are told from value rows by SORT (ViewBySortAll, ViewBySortUndefined):
// a value may well read "all".
enum TCheckRowKind { crkAll, crkUndefined, crkValue };
TCheckRowKind ViewByRowKind(int ASort);

// The checks of one list after the user changed the row AChanged (its check already holds
// the user's new value), and whether the page must be reloaded. Both lists follow it:
// - "all" checked: every other row unchecked; reload only when one was unchecked;
// - "all" unchecked: checked again, other rows unchecked; reload only when one was;
// - another row checked: "all" unchecked; reload;
// - another row unchecked: "all" checked when nothing is checked any more; reload.
struct TCheckRules
{
    QVector<bool> Checks;
    bool Reload = false;
};
TCheckRules ApplyAllExclusive(const QVector<TCheckRowKind>& AKinds, QVector<bool> AChecks, int AChanged);

// --- The filter caption above the page.

struct TCheckedRow
{
    TCheckRowKind Kind;
    QString Name;
};

struct TFilterCaption
{
    QString Caption; // "(Filter Active)" label text; empty hides the label
    QString Hint; // the view-by part
    bool Visible = false;
};

// "Status: Have, Wish; Country: Austria": the checked rows of each list in their order,
// "undefined" for the undefined row, and no part for a list whose "all" is checked (or
// that has nothing checked). AViewByCaption is the text of cbViewBy.
TFilterCaption BuildFilterCaption(
    const QVector<TCheckedRow>& AStatusRows, const QString& AViewByCaption, const QVector<TCheckedRow>& AViewByRows);

// Height of the filter panel while it is collapsed.
constexpr int FilterPanelCollapsedHeight = 38;
// Red while any other filter is active (the filter builder, an open filter panel or a
// highlighted filter value), else navy.
QColor FilterCaptionColor(bool AMainFilterActive, int AFilterPanelHeight, bool AFirstFillWhite);

// Open height of the status group box: 224 at 120 dots per inch, else 215; collapsed 21.
int StatusGroupOpenHeight(int ADotsPerInch);
constexpr int StatusGroupCollapsedHeight = 21;

// --- The view-by list itself.

// tabFilteredBy: the distinct values of the chosen field with their record counts, and the
// rows "(all)" and "(undefined)". Builds the list on a worker thread, keeps the checks
// across a rebuild, applies the exclusivity rule after a check has settled for 1000 ms,
// and stores the number of countries in the statistics row.
//
// Ownership: owns tabFilteredBy and its timer (QObject children); the main data module
// is not owned and must outlive this object. Life cycle: the list is closed until the
// first SetDataSetFilteredBy. Threading: user-interface thread; only the fetch of the
// list runs on a worker.
class TViewByList : public QObject
{
    Q_OBJECT
public:
    explicit TViewByList(TDMVelora* ADMVelora, QObject* AParent = nullptr);

    TDataSet* tabFilteredBy;
    // Restarted by every check; its timeout runs SetViewByChecks.
    QTimer* tmrViewByList;

    // The field of cbViewBy the list shows (0 Country at start; -1 none).
    int ViewByIndex() const { return FViewByIndex; }
    void SetViewByIndex(int AIndex) { FViewByIndex = AIndex; }

    // Rebuilds the list for ViewByIndex() with the records that AStatusClause (the status
    // tree's clause, possibly empty) keeps. With ALocate the checked values stay checked
    // and the current row stays current. Returns false only when ALocate is set, values
    // were checked and none of them is left; "all" is then checked. Without a connection
    // it returns true and leaves the list as it is. A failed open leaves the list closed
    // and raises EDataSetError. ADialog (may be null) animates while the worker runs.
    bool SetDataSetFilteredBy(bool ALocate, const QString& AStatusClause, TfrmVeloraDlgLoading* ADialog = nullptr);
    // The same for a large collection, whose counts take seconds: kept counts are shown at
    // once; others are fetched on an attachment of their own while the list keeps what it
    // shows (for another field only "(all)" and "(undefined)", so no old check filters),
    // and CountsArrived or CountsFailed follows. Returns false only as
    // SetDataSetFilteredBy would when the list was rebuilt at once.
    bool SetDataSetFilteredByLater(bool ALocate, const QString& AStatusClause);
    // Whether counts are on their way.
    bool CountsPending() const;

    // A check box changed on the row whose ID is AId: remembered, and the timer restarted.
    void CheckChanged(const QString& AId, int ASort);
    // Applies the exclusivity rule to the remembered row; true when the page must reload.
    bool SetViewByChecks();
    // Checks or unchecks a row (as the grid's check box would) and restarts the timer.
    void SetChecked(const QString& AId, int ASort, bool AChecked);

    // Whether a selection other than "all" is active.
    bool SelectionActive() const;
    // The checked rows in list order.
    QVector<TCheckedRow> CheckedRows() const;

    // Shown text of a row: the name, two blanks and the count in parentheses when above 0.
    static QString DisplayText(const QString& AName, const QVariant& ARecCount);

signals:
    // The exclusivity rule ran after the timer and asks for a reload of the page.
    void ReloadRequested();
    // Counts fetched later are in the list; AChecksKept false when values were checked
    // and none of them is left ("all" is then checked, and the page must follow).
    void CountsArrived(bool AChecksKept);
    // Counts fetched later failed; the list stays as it was.
    void CountsFailed(const QString& AMessage);

private:
    void AppendRow(const QString& AId, int ASort, const QString& AName, int AChecked, qint64 ACount = 0);
    bool LocateRow(const QString& AId, int ASort);
    // Rebuilds the list around AOpen, which opens tabFilteredBy once its SQL is set.
    bool Rebuild(bool ALocate, const QString& AStatusClause, const std::function<void()>& AOpen);
    void WriteCountryCount(int ACount);
    void OnTimer();
    // The list's statement for the status clause AStatusClause.
    QString ListSql(const QString& AStatusClause);

    TDMVelora* FDMVelora;
    TCountsCache FCounts;
    // The counts that come later (SetDataSetFilteredByLater).
    class TLaterCounts* FLater;
    // The columns of the last list, for the empty list of another field.
    QVector<TDataSetFetch::TColumn> FColumns;
    bool FInterim = false; // the list waits for the values of another field
    int FViewByIndex = 0;
    QString FChangedId;
    int FChangedSort = ViewBySortValue;
};
