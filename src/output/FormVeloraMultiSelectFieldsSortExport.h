#pragma once

#include "output/FormVeloraMultiSelectFieldsExport.h"

// "Select Sort Fields": the field picker on a sort list, each chosen field ascending or
// descending. An entry of the caller's list ending in " DESC" chooses its field
// descending; the chosen fields come back as names, a descending one followed by " DESC ".
// Made for one use like the field picker.
class TfrmVeloraMultiSelectFieldsSortExport : public TfrmVeloraMultiSelectFieldsExport
{
    Q_OBJECT
public:
    explicit TfrmVeloraMultiSelectFieldsSortExport(QWidget* AParent = nullptr);

    static bool Execute(QWidget* AParent, QStringList& AList);

    QStringList ChosenFields() const override;
};
