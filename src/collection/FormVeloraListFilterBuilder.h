#pragma once

#include "platform/ui/FilterConditions.h"

#include <QDialog>

#include <memory>

class QPushButton;
class TFilterConditionEditor;

// The items the filter builder offers for a filter type: for type 0 (the collection) one
// item per collection column, each an SQL expression over the alias COL, a caption and
// an editor kind; empty for any other type.
QList<TFilterItem> FilterBuilderItems(int AFilterType);

// "Filter Builder": conditions on the collection's columns, combined in groups with AND,
// OR and NOT. The caller loads the conditions it kept (LoadConditions), shows the dialog
// and, after OK, reads the SQL text (FilterText), the readable caption (FilterCaption)
// and the conditions to keep (SaveConditions).
//
// Ownership: made for one use by its caller and freed by it (CreateType). OK closes with
// the result 1, Cancel with 2. User-interface thread only.
class TfrmVeloraListFilterBuilder : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrOK = 1;
    static constexpr int mrCancel = 2;

    explicit TfrmVeloraListFilterBuilder(int AFilterType, QWidget* AParent = nullptr);
    static std::unique_ptr<TfrmVeloraListFilterBuilder> CreateType(int AFilterType, QWidget* AParent = nullptr);

    int FFilterType;
    TFilterConditionEditor* FilterControl;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnClear;

    // False for bytes that are no saved filter; the editor is then empty.
    bool LoadConditions(const QByteArray& ABytes);
    QByteArray SaveConditions() const;
    QString FilterText() const;
    QString FilterCaption() const;

    // OK: a value that does not fit its column (a number that is none, a date that is no
    // date) is told to the user and the dialog stays open; else it closes with mrOK.
    void btnOKClick();
    void btnCancelClick();
    void btnClearClick();

private:
    void FormCreate();
};
