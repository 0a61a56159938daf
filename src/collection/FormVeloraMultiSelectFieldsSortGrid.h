#pragma once

#include "browse/CollectionFilterState.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QPushButton;
class TDataSet;
class TFieldListPicker;
class TGridTableView;

// The sort lists the dialog hands back after OK: keys in priority order, each in one of
// the two direction lists.
struct TSortLists
{
    QStringList SortFields;
    QStringList SortAscFields;
    QStringList SortDescFields;
};

// "Select Sort Fields": the columns of a table view that the user may show or hide, each
// with a check box (takes part in the sort) and a direction, in sort order first and the
// others after them in column order. The rows are moved with the four buttons or by
// dragging one onto another (TFieldListPicker, MoveFieldPosition).
//
// The caller sets FGridView, FSortFields, FSortDescFields and FSortSettings, shows the
// dialog and after OK reads SortLists(). Ownership: made for one use by its caller and
// freed by it; holds the picker and its list cdsFieldList. User-interface thread only.
class TfrmVeloraMultiSelectFieldsSortGrid : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrOK = 1;
    static constexpr int mrCancel = 2;

    explicit TfrmVeloraMultiSelectFieldsSortGrid(QWidget* AParent = nullptr);

    TGridTableView* FGridView = nullptr;
    QStringList FSortFields;
    QStringList FSortDescFields;
    // Which column a field's sort key names (Settings' sort options).
    TSortSettings FSortSettings;

    TFieldListPicker* Picker;
    TDataSet* cdsFieldList;
    TGridTableView* dbgList;
    QAction* acnFieldFirst;
    QAction* acnFieldUp;
    QAction* acnFieldDown;
    QAction* acnFieldLast;
    QPushButton* btnSaveExit;
    QPushButton* btnCancel;

    // Fills the list from FGridView and the sort lists (done when the dialog shows).
    void FillSortFieldList();
    // The chosen rows in their order, each field mapped to its sort key; a key that two
    // columns share is taken once.
    TSortLists SortLists() const;

    void btnSaveExitClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    bool FFilled = false;
};
