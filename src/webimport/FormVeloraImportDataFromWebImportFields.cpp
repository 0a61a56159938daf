/*
 * Builds the field-switch dialog. An in-memory table, cdsFieldList, is shown through a model in a
 * grid with a check column and a read-only caption column. FillFieldList copies one row for each
 * field of DMVeloraTemp->cdsImportStampFields and sets Selected from the caller's switches. After
 * OK, TakeSwitches writes the Selected values back, matching rows to switches by field code. The
 * buttons only accept or reject; the caller decides whether to take the switches.
 */
#include "webimport/FormVeloraImportDataFromWebImportFields.h"

#include "data/DataModuleVeloraTemp.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/NamedWidget.h"
#include "webimport/CheckColumnToggle.h"
#include "webimport/NimboImport.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVeloraImportDataFromWebImportFields::TfrmVeloraImportDataFromWebImportFields(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmVeloraImportDataFromWebImportFields"));
    setWindowTitle(QStringLiteral("Select Fields for Import"));
    resize(300, 480);

    cdsFieldList = new TDataSet(this);
    cdsFieldList->setObjectName(QStringLiteral("cdsFieldList"));
    cdsFieldList->AddFieldDef(QStringLiteral("Selected"), ftBoolean);
    cdsFieldList->AddFieldDef(QStringLiteral("ParameterName"), ftString, 50);
    cdsFieldList->AddFieldDef(QStringLiteral("SortOrder"), ftInteger);
    cdsFieldList->AddFieldDef(QStringLiteral("Position"), ftInteger);
    // This two-character field code links each row to its switch in TNimboImportFields.
    cdsFieldList->AddFieldDef(QStringLiteral("ParameterFieldIndex"), ftString, 2);
    cdsFieldList->CreateDataSet();
    dsFieldList = new TDataSetModel(cdsFieldList, this);

    tvFieldList = NewNamed<TGridTableView>(QStringLiteral("tvFieldList"), this);
    TGridColumn selected;
    selected.FieldName = QStringLiteral("Selected");
    selected.Width = 40;
    selected.EditorKind = TGridEditorKind::CheckBox;
    selected.Sortable = false;
    tvFieldList->AddColumn(selected);
    TGridColumn caption;
    caption.FieldName = QStringLiteral("ParameterName");
    caption.Width = 220;
    caption.ReadOnly = true;
    caption.Sortable = false;
    tvFieldList->AddColumn(caption);
    tvFieldList->SetShowGridLines(false);
    // Without a header, the column captions never show; the rows stand for themselves.
    tvFieldList->horizontalHeader()->hide();
    tvFieldList->setModel(dsFieldList);
    TCheckColumnToggle::Install(tvFieldList, QStringLiteral("Selected"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvFieldList, 1);
    layout->addWidget(buttons);
}

TfrmVeloraImportDataFromWebImportFields::~TfrmVeloraImportDataFromWebImportFields() = default;

void TfrmVeloraImportDataFromWebImportFields::FillFieldList(const TNimboImportFields& AFields)
{
    // Emptied first, so a second fill does not add to earlier rows; when there is no field list,
    // the dialog stays empty.
    cdsFieldList->EmptyDataSet();
    TDataSet* fields = DMVeloraTemp ? DMVeloraTemp->cdsImportStampFields : nullptr;
    if (!fields)
        return;
    int position = 0;
    for (fields->First(); !fields->Eof(); fields->Next()) {
        const QString code = fields->FieldByName(QStringLiteral("ParameterFieldIndex"))->AsString();
        cdsFieldList->Append();
        // The switch the caller holds for this code decides the tick.
        cdsFieldList->FieldByName(QStringLiteral("Selected"))->SetAsBoolean(AFields.SwitchOf(code));
        // Numbers the rows from 1 in the order of the field list; SortOrder is left unset.
        cdsFieldList->FieldByName(QStringLiteral("Position"))->SetAsInteger(++position);
        cdsFieldList->FieldByName(QStringLiteral("ParameterName"))
            ->SetValue(fields->FieldByName(QStringLiteral("ParameterName"))->AsVariant());
        cdsFieldList->FieldByName(QStringLiteral("ParameterFieldIndex"))->SetAsString(code);
        cdsFieldList->Post();
    }
    // Moves back to the first row after the walk.
    cdsFieldList->First();
}

void TfrmVeloraImportDataFromWebImportFields::TakeSwitches(TNimboImportFields& AFields) const
{
    // Reads values by row index without moving the cursor. Codes that have no switch in AFields
    // are skipped, so their rows change nothing.
    for (int row = 0; row < cdsFieldList->RecordCount(); ++row) {
        const QString code
            = cdsFieldList->RowValue(row, cdsFieldList->FieldByName(QStringLiteral("ParameterFieldIndex"))->Index())
                  .toString();
        if (bool* value = AFields.Switch(code))
            *value
                = cdsFieldList->RowValue(row, cdsFieldList->FieldByName(QStringLiteral("Selected"))->Index()).toBool();
    }
}
