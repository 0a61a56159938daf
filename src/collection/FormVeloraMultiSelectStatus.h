#pragma once

#include "collection/CollectionStatusAssign.h"

#include <QDialog>
#include <QVariant>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFbConnection;

// "Statuses": the status picker of "Edit Status". Every group that holds statuses with
// its statuses, each with a check. For one record (FListType 0) the checks start as the
// record's links and have two states; for many records (FListType 1) every check starts
// empty ("leave as is") and has three: checked sets the status on every record,
// unchecked removes it, empty keeps each record's own link. Only then can a status that
// the user never touched stay as it is on each record. "Remove Existing Statuses" (many
// records only) clears the records' statuses before the checked ones are set.
//
// Ownership: made for one use by its caller, which reads the result after OK and frees
// it. Reads the statuses on AConnection (not owned) when shown. User-interface thread.
class TfrmVeloraMultiSelectStatus : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraMultiSelectStatus(TFbConnection* AConnection, QWidget* AParent = nullptr);

    QString FRecordID;
    int FListType = 0;
    // CHECKED of the row whose box was pressed last; -1 for none or empty.
    int FOldStatus = -1;

    QTreeWidget* tvStatusList;
    QWidget* panRemove;
    QCheckBox* chkRemoveStatus;
    QPushButton* btnSaveExit;
    QPushButton* btnCancel;

    // Fills the list and checks the record's statuses (done when the dialog shows).
    void OpenStatusLists();
    void CheckRecordStatuses();
    // A click on the check of a status (a double click on its name does the same).
    void ClickCheck(qint64 AStatusId);
    // CHECKED of a status: 1, 0 or empty.
    QVariant Checked(qint64 AStatusId) const;
    QList<qint64> StatusIds() const;
    // What "Save and close" asks for: for one record every checked status (the others go),
    // for many records each status checked or unchecked.
    QVector<TStatusLinkChange> Changes() const;
    bool RemoveExisting() const;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    QTreeWidgetItem* StatusItem(qint64 AStatusId) const;
    void ShowCheck(QTreeWidgetItem* AItem);

    TFbConnection* FConnection;
    bool FOpened = false;
};
