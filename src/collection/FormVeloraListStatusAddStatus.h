#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataSet;

// The name dialog of the status editor for a new status: the group to add it to (a list
// over the caller's group rows; choosing one makes it the current group row) and the name.
// OK is refused while the name or the group is blank; the name is taken as typed.
// Owned by the caller for one use; the group dataset is the caller's and must outlive it.
// User-interface thread only.
class TfrmVeloraListStatusAddStatus : public QDialog
{
    Q_OBJECT
public:
    // AGroups: the caller's group rows, in their order; the current one is preset.
    explicit TfrmVeloraListStatusAddStatus(TDataSet* AGroups, QWidget* AOwner = nullptr);

    void SetNameLimit(int ASize);

    QLabel* labGroup;
    QComboBox* lcbGroup;
    QLabel* labName;
    QLineEdit* dbeName;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void accept() override;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void lcbGroupChange(int AIndex);

    TDataSet* FGroups;
};
