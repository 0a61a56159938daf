#pragma once

#include "data/DataModuleVeloraList.h"
#include "platform/db/DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TDMVelora;

// --- The main dataset's own events, for every writer of records through it.

// After insert: RECORD_ADDED today, INDEX_AUTO_SHOW from the new ID, NEW_SORT 0 and a new
// UNIQUE_GUID. Fields the dataset lacks are skipped.
void CollectionInsertDefaults(TDataSet& ADataSet);

// Before post: RECORD_LAST_EDIT today for an edited row, the first-letter rule and the sort
// texts of NAME and SERIES when they changed. Never fails. Returns the dataset's state, which
// the window keeps to count an applied insert.
TDataSetState CollectionBeforePost(TDataSet& ADataSet);

// Computed columns of the page that are never written back: writing them (a status icon,
// a check mark) must not make the record look changed.
const QStringList& CollectionDisplayOnlyFields();
void MarkCollectionDisplayOnlyFields(TDataSet* ADataSet);

// --- In-place editing.

// A column of the record whose change matters to the rest of the window: the view-by item
// that shows it, the lookup lists that offer its values, and whether it is catalogue data.
struct TGridEditColumn
{
    QString Column;
    int ViewByIndex;
    QList<TDMVeloraList::TLookupList> Lists;
    bool CatalogueData;
};
const QVector<TGridEditColumn>& GridEditColumns();

// What a double click on a list view does.
enum TDblClickAction { daNothing, daGridEditing, daOpenRecord };
// AColumnCaption is the caption of the data cell under the mouse, empty elsewhere;
// AOnRecord says whether the click lay on a data cell, a card row caption or a preview.
TDblClickAction DblClickAction(bool AShiftOrCtrl, const QString& AColumnCaption, bool AOnRecord,
    bool AMainDataStatusEdit, bool AMainDataSetDblClickTableEdit);

enum TGridEditOutcome {
    geNothingChanged, // nothing ran against the database; the record's own edit was reverted
    geSaved, // committed
    gePostFailed, // the row could not be posted; nothing was written
    geApplyFailed // rolled back; the record's changes were cancelled
};

struct TGridEditResult
{
    TGridEditOutcome Outcome = geNothingChanged;
    // Columns of GridEditColumns() that changed.
    QStringList ChangedColumns;
    // The view-by list shows a column that changed and must be reloaded.
    bool ReloadViewBy = false;
    // The message shown for a failure; empty on success.
    QString ErrorText;
};

// The main dataset's events and the saving of in-place edits of one Collection window,
// without its widgets: the window gives the hooks that reach its grids and panels.
//
// It is the one owner of the dataset's AfterInsert, BeforePost and AfterPost: the events
// that change a row. Others observe them through the dataset's EventFired.
//
// Ownership: owns nothing; the dataset and the data modules must outlive it. Life cycle:
// made with the window, Attach() once the dataset exists; the destructor detaches the
// events. Threading: user-interface thread.
class TCollectionDataSetEvents
{
public:
    TCollectionDataSetEvents(TDataSet* ADataSet, TDMVelora* ADMVelora, TDMVeloraList* ADMVeloraList);
    ~TCollectionDataSetEvents();
    TCollectionDataSetEvents(const TCollectionDataSetEvents&) = delete;
    TCollectionDataSetEvents& operator=(const TCollectionDataSetEvents&) = delete;

    // Sets the dataset's AfterInsert, BeforePost and AfterPost events.
    void Attach();

    // Saves the in-place edit of the current record: derived columns, post, apply and commit
    // in one transaction. A record with nothing worth saving runs no statement and only its
    // own edit is reverted, so pending marks on other rows stay. A failure is shown (error
    // box) and reverts the record. Lookup lists of changed columns are reopened and the
    // view-by reload is asked for only after the commit; a failure there is shown on its own
    // and never turns a committed save into a failed one.
    TGridEditResult SaveGridEdits();

    // Window state read by the events.
    bool FDetailsEdit = false;
    bool FMainGridEdit = false;
    TDataSetState FDataSetState = dsInactive;
    // Component name shown after "Form: " in messages.
    QString FormName = QStringLiteral("frmVeloraCollection");

    // Hooks to the window; each may be empty.
    std::function<int()> GetViewByIndex; // the view-by item shown, -1 for none
    std::function<void()> OnRecordInserted; // the Home tab's latest records are stale
    std::function<void()> EndDetailsEditing; // SetDetailsEditing(false)
    std::function<void()> EndGridEditing; // SetGridEditing(false)
    std::function<void(bool)> SetDetailsHandlers; // detach (false) / attach (true) the details pane's handlers
    std::function<void()> ReloadViewBy; // RefrestDataSetFilteredBy(true)
    // Rules of an editor that works on the page itself (the multi-record edit table) while
    // it is open; they run before the window's own, in the same BeforePost.
    std::function<void(TDataSet&)> BeforePostRules;

private:
    void AfterPost(TDataSet& ADataSet);
    TGridEditResult SaveGridEditsCore();

    TDataSet* FDataSet;
    TDMVelora* FDMVelora;
    TDMVeloraList* FDMVeloraList;
    bool FSaving = false;
};
