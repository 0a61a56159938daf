/*
 * Shows the export field list as a tickable picker for choosing either export columns or sort
 * keys. The constructor builds and fills the picker. RunOn hands over the preselected names, which
 * the first show marks, and only an accepted dialog writes the picker's selection back into the
 * caller's list.
 */
#include "output/FormVeloraMultiSelectFieldsExport.h"

#include "output/ExportCore.h"
#include "output/ExportWindowParts.h"
#include "platform/db/DataSet.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// Without a kind, the dialog picks export fields.
TfrmVeloraMultiSelectFieldsExport::TfrmVeloraMultiSelectFieldsExport(QWidget* AParent)
    : TfrmVeloraMultiSelectFieldsExport(TFieldListPickerKind::Fields, AParent)
{ }

TfrmVeloraMultiSelectFieldsExport::TfrmVeloraMultiSelectFieldsExport(TFieldListPickerKind AKind, QWidget* AParent)
    : QDialog(AParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    const bool sort = AKind == TFieldListPickerKind::Sort;
    setObjectName(sort ? QStringLiteral("frmVeloraMultiSelectFieldsSortExport")
                       : QStringLiteral("frmVeloraMultiSelectFieldsExport"));
    setWindowTitle(sort ? QStringLiteral("Select Sort Fields") : QStringLiteral("Select Fields for Export"));

    tvList = new TFieldListPicker(AKind, this);
    tvList->setObjectName(QStringLiteral("tvList"));
    cdsFieldList = tvList->FieldList();
    btnSaveExit = new QPushButton(sort ? QStringLiteral("OK") : QStringLiteral("Save and close"), this);
    btnSaveExit->setObjectName(QStringLiteral("btnSaveExit"));
    btnSaveExit->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvList, 1);
    layout->addLayout(ExportButtonRow(btnSaveExit, btnCancel));

    connect(btnSaveExit, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The sort picker is made wider than the export picker.
    setFixedSize(sort ? 420 : 360, 520);
    // The list is filled here, but the ticks are set on first show, because RunOn assigns
    // FstFieldNames after construction.
    FillFieldList();
}

TfrmVeloraMultiSelectFieldsExport::~TfrmVeloraMultiSelectFieldsExport() = default;

void TfrmVeloraMultiSelectFieldsExport::FillFieldList()
{
    const bool sort = tvList->Kind() == TFieldListPickerKind::Sort;
    for (const TExportField& field : ExportFieldList()) {
        // The records cannot be ordered by their keywords or pictures.
        if (sort && (field.FieldName == QLatin1String("KEYWORDS") || field.FieldName == QLatin1String("IMAGE")))
            continue;
        tvList->AddField(field.Caption, field.FieldName);
    }
    // This moves the field list's current row back to its first field after the adds.
    cdsFieldList->First();
}

void TfrmVeloraMultiSelectFieldsExport::MarkSelectedFields()
{
    tvList->MarkSelectedFields(FstFieldNames);
}

void TfrmVeloraMultiSelectFieldsExport::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // showEvent runs on every show, so FShown limits centering and marking to the first one.
    if (FShown)
        return;
    FShown = true;
    CenterOnMainWindow(this);
    MarkSelectedFields();
}

QStringList TfrmVeloraMultiSelectFieldsExport::ChosenFields() const
{
    return tvList->SelectedFieldNames();
}

bool TfrmVeloraMultiSelectFieldsExport::Execute(QWidget* AParent, QStringList& AList)
{
    // Without owner, as every dialog made for one use; AParent only places it.
    Q_UNUSED(AParent);
    // The unique_ptr frees the dialog on return, whether it was accepted or cancelled.
    const auto dialog = std::make_unique<TfrmVeloraMultiSelectFieldsExport>();
    return RunOn(*dialog, AList);
}

bool TfrmVeloraMultiSelectFieldsExport::RunOn(TfrmVeloraMultiSelectFieldsExport& ADialog, QStringList& AList)
{
    ADialog.FstFieldNames = AList;
    // Cancelling leaves AList untouched. Accepting replaces it, even with an empty selection.
    if (ADialog.exec() != QDialog::Accepted)
        return false;
    AList = ADialog.ChosenFields();
    return true;
}
