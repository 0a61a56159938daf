/*
 * Turns the sort picker's chosen fields into plain names, a descending one followed by " DESC ",
 * and runs the shared field dialog on the caller's list.
 */
#include "output/FormVeloraMultiSelectFieldsSortExport.h"

#include <memory>

TfrmVeloraMultiSelectFieldsSortExport::TfrmVeloraMultiSelectFieldsSortExport(QWidget* AParent)
    : TfrmVeloraMultiSelectFieldsExport(TFieldListPickerKind::Sort, AParent)
{ }

QStringList TfrmVeloraMultiSelectFieldsSortExport::ChosenFields() const
{
    QStringList list;
    for (const TPickedSortField& field : tvList->SelectedSortFields())
        list << (field.Descending ? field.FieldName + QStringLiteral(" DESC ") : field.FieldName);
    return list;
}

bool TfrmVeloraMultiSelectFieldsSortExport::Execute(QWidget* AParent, QStringList& AList)
{
    // The dialog is created without a parent, so AParent has no effect.
    Q_UNUSED(AParent);
    const auto dialog = std::make_unique<TfrmVeloraMultiSelectFieldsSortExport>();
    return RunOn(*dialog, AList);
}
