/*
 * Builds the new-status dialog in code: a group list filled from the caller's group dataset, a
 * name field, OK and Cancel. The list is filled once, in the constructor, with each group's NAME
 * shown and its ID as item data, and the group row current on entry is preselected. Choosing
 * another group moves the dataset cursor to that group by ID. accept closes only when both a name
 * and a group are given.
 */
#include "collection/FormVeloraListStatusAddStatus.h"

#include "framework/TesExceptionGuard.h"
#include "platform/db/DataSet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmVeloraListStatusAddStatus::TfrmVeloraListStatusAddStatus(TDataSet* AGroups, QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , FGroups(AGroups)
{
    setObjectName(QStringLiteral("frmVeloraListStatusAddStatus"));
    setWindowTitle(QStringLiteral("Add Status"));
    labGroup = new QLabel(QStringLiteral("Add to Group:"), this);
    labGroup->setObjectName(QStringLiteral("labGroup"));
    lcbGroup = new QComboBox(this);
    lcbGroup->setObjectName(QStringLiteral("lcbGroup"));
    lcbGroup->setEditable(false);
    labName = new QLabel(QStringLiteral("Status Name:"), this);
    labName->setObjectName(QStringLiteral("labName"));
    dbeName = new QLineEdit(this);
    dbeName->setObjectName(QStringLiteral("dbeName"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    // The list holds the group rows as they are now; the current one is preselected.
    int current = -1;
    // With no dataset or a closed one the list stays empty and the index is set to -1, so nothing
    // is preselected and OK is refused until a group is chosen.
    if (FGroups && FGroups->Active()) {
        const TBookmark keep = FGroups->GetBookmark();
        // The walk moves the dataset cursor; the row that matches the bookmark held on entry is
        // remembered by its list index, and GotoBookmark restores the cursor afterwards.
        for (FGroups->First(); !FGroups->Eof(); FGroups->Next()) {
            if (FGroups->GetBookmark() == keep)
                current = lcbGroup->count();
            lcbGroup->addItem(FGroups->FieldByName(QStringLiteral("NAME"))->AsString(),
                FGroups->FieldByName(QStringLiteral("ID"))->AsVariant());
        }
        FGroups->GotoBookmark(keep);
    }
    // Set before the change signal is connected, so the preselection does not run lcbGroupChange.
    lcbGroup->setCurrentIndex(current);
    connect(
        lcbGroup, &QComboBox::currentIndexChanged, this, Guarded(this, &TfrmVeloraListStatusAddStatus::lcbGroupChange));
    connect(btnOK, &QPushButton::clicked, this, &TfrmVeloraListStatusAddStatus::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmVeloraListStatusAddStatus::reject);
    connect(dbeName, &QLineEdit::returnPressed, this, &TfrmVeloraListStatusAddStatus::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(labGroup, 0, 0);
    layout->addWidget(lcbGroup, 0, 1, 1, 2);
    layout->addWidget(labName, 1, 0);
    layout->addWidget(dbeName, 1, 1, 1, 2);
    layout->addWidget(btnOK, 2, 1);
    layout->addWidget(btnCancel, 2, 2);
    resize(274, 154);
}

void TfrmVeloraListStatusAddStatus::SetNameLimit(int ASize)
{
    dbeName->setMaxLength(ASize);
}

// Index -1, given when the list is cleared or emptied, leaves the cursor where it is.
void TfrmVeloraListStatusAddStatus::lcbGroupChange(int AIndex)
{
    if (FGroups && FGroups->Active() && AIndex >= 0)
        FGroups->Locate(QStringLiteral("ID"), lcbGroup->itemData(AIndex));
}

void TfrmVeloraListStatusAddStatus::accept()
{
    // A name of only spaces counts as blank and keeps the dialog open with the focus on the name.
    if (dbeName->text().trimmed().isEmpty()) {
        dbeName->setFocus();
        return;
    }
    // A group must be chosen and have a non-blank name shown.
    if (lcbGroup->currentIndex() < 0 || lcbGroup->currentText().trimmed().isEmpty()) {
        lcbGroup->setFocus();
        return;
    }
    QDialog::accept();
}

void TfrmVeloraListStatusAddStatus::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    dbeName->setFocus();
}
