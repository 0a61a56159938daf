#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TDataSet;

// The year dialog of the web catalogue search: the user ticks issue years of the
// chosen country or keyword and sees the running total of their records; a total above
// the search limit cannot be sent.
//
// Created for one use by the search-parameter dialog, shown modally and freed by it.
// The caller points dsNimboYears at its year list and sets FRecordCountAll before
// showing it. User-interface thread only.
class TfrmVeloraImportDataFromWebDownloadOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraImportDataFromWebDownloadOptions(QWidget* AParent = nullptr);

    // The year list (ID, REC_COUNT, NAME_COUNT), read when the dialog is shown.
    TDataSet* dsNimboYears = nullptr;
    // Records of the chosen values, all years together.
    int FRecordCountAll = 0;
    // Records of the ticked years.
    int FRecordCount = 0;

    // The entries, one per row of the year list, in its order; filled when shown.
    void FillYears();
    // The year values of the ticked entries in list order: the year itself, or
    // "UnknownYear" for the entry of the records without a year.
    QStringList SelectedYears() const;
    // The records the search will fetch: the ticked years', or every year's when
    // nothing is ticked.
    int SearchCount() const;

    void acnSelectAllExecute();
    void acnClearAllExecute();
    void lbYearsClickCheck(QListWidgetItem* AItem);
    void UpdateSelectedCaption();
    void btnSearchClick();
    void btnCancelClick();

    QAction* acnSelectAll = nullptr;
    QAction* acnClearAll = nullptr;
    QListWidget* lbYears = nullptr;
    QLabel* labSelRec = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // Three equal columns, each entry whole.
    void FitColumns();
    void SetAllChecked(bool AChecked);
    bool FFilled = false;
    // Set while the dialog ticks entries itself, so those ticks are not counted.
    bool FUpdating = false;
};
