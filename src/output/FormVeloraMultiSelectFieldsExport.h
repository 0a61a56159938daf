#pragma once

#include "framework/TesFieldListPicker.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class TDataSet;

// "Select Fields for Export": the export field list with the caller's chosen fields
// checked and first, in the caller's order; the user checks, unchecks and orders fields.
// The sort picker (FormVeloraMultiSelectFieldsSortExport) is the same dialog on a sort
// list. Made for one use, shown modally and freed by its caller, which reads the chosen
// fields after OK (the list lives as long as the dialog). User-interface thread only.
class TfrmVeloraMultiSelectFieldsExport : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraMultiSelectFieldsExport(QWidget* AParent = nullptr);
    ~TfrmVeloraMultiSelectFieldsExport() override;

    // Runs the picker on AList; on OK AList becomes the chosen fields in the user's order
    // and true is returned.
    static bool Execute(QWidget* AParent, QStringList& AList);

    // The caller's chosen field names, in order; set before the dialog is shown.
    QStringList FstFieldNames;
    // The chosen fields in the user's order, as the caller stores them.
    virtual QStringList ChosenFields() const;

    TFieldListPicker* tvList;
    TDataSet* cdsFieldList;
    QPushButton* btnSaveExit;
    QPushButton* btnCancel;

protected:
    TfrmVeloraMultiSelectFieldsExport(TFieldListPickerKind AKind, QWidget* AParent);
    // Runs ADialog modally on AList; on OK AList becomes its chosen fields.
    static bool RunOn(TfrmVeloraMultiSelectFieldsExport& ADialog, QStringList& AList);
    void showEvent(QShowEvent* AEvent) override;

private:
    void FillFieldList();
    void MarkSelectedFields();

    bool FShown = false;
};
