#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The name dialog of the status editor for groups, and for renaming a group or a status.
// The caller sets the caption, the label and the name size, shows it modally and reads
// dbeName after OK. OK is refused while the name is blank; the name is taken as typed.
// Owned by the caller for one use. User-interface thread only.
class TfrmVeloraListStatusAddGroup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraListStatusAddGroup(QWidget* AOwner = nullptr);

    // The longest name the NAME column holds; longer text cannot be typed.
    void SetNameLimit(int ASize);

    QLabel* labName;
    QLineEdit* dbeName;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void accept() override;

protected:
    void showEvent(QShowEvent* AEvent) override;
};
