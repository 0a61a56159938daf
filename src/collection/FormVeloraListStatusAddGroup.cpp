/*
 * Builds a small name dialog in code: a labelled line edit with OK and Cancel. OK, the default
 * button and Enter in the field all lead to the overridden accept, which refuses a blank name and
 * puts the focus back in the field instead of closing. showEvent focuses the field every time the
 * dialog appears.
 */
#include "collection/FormVeloraListStatusAddGroup.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmVeloraListStatusAddGroup::TfrmVeloraListStatusAddGroup(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmVeloraListStatusAddGroup"));
    setWindowTitle(QStringLiteral("Add Group"));
    labName = new QLabel(QStringLiteral("Group Name:"), this);
    labName->setObjectName(QStringLiteral("labName"));
    dbeName = new QLineEdit(this);
    dbeName->setObjectName(QStringLiteral("dbeName"));
    labName->setBuddy(dbeName);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmVeloraListStatusAddGroup::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmVeloraListStatusAddGroup::reject);
    connect(dbeName, &QLineEdit::returnPressed, this, &TfrmVeloraListStatusAddGroup::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(labName, 0, 0);
    layout->addWidget(dbeName, 0, 1, 1, 2);
    layout->addWidget(btnOK, 1, 1);
    layout->addWidget(btnCancel, 1, 2);
    layout->setColumnStretch(0, 1);
    resize(277, 100);
}

// QLineEdit truncates text already longer than ASize.
void TfrmVeloraListStatusAddGroup::SetNameLimit(int ASize)
{
    dbeName->setMaxLength(ASize);
}

void TfrmVeloraListStatusAddGroup::accept()
{
    // A name of only spaces counts as blank, so "  " is refused while " A " passes and is returned
    // untrimmed.
    if (dbeName->text().trimmed().isEmpty()) {
        dbeName->setFocus();
        return;
    }
    QDialog::accept();
}

void TfrmVeloraListStatusAddGroup::showEvent(QShowEvent* AEvent)
{
    // The base handler runs first, so the focus is set once the dialog is visible.
    QDialog::showEvent(AEvent);
    dbeName->setFocus();
}
