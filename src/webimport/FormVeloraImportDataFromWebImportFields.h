#pragma once

#include <QDialog>

class TDataSet;
class TDataSetModel;
class TGridTableView;
struct TNimboImportFields;

// "Select Fields for Import": one row with a check box per importable field of
// DMVeloraTemp's field list, in its order (by caption). Made for one use by the review
// window, which fills it from its switches and, after OK, takes them back.
// User-interface thread only.
class TfrmVeloraImportDataFromWebImportFields : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraImportDataFromWebImportFields(QWidget* AParent = nullptr);
    ~TfrmVeloraImportDataFromWebImportFields() override;

    // One row per field of cdsImportStampFields: Selected from the switch of its code.
    void FillFieldList(const TNimboImportFields& AFields);
    // Sets each switch from the Selected of its code's row.
    void TakeSwitches(TNimboImportFields& AFields) const;

    TDataSet* cdsFieldList = nullptr;
    TDataSetModel* dsFieldList = nullptr;
    TGridTableView* tvFieldList = nullptr;
};
