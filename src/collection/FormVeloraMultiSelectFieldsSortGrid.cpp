/*
 * Fills a sort-field picker from a grid view's columns and turns the user's picks back into
 * sort-key lists. FillSortFieldList runs once, on first show, and only when the picker's list is
 * empty; every eligible column gets a row, checked with its direction when its sort key appears in
 * FSortFields. SortLists reads the chosen rows in order and splits their keys by direction. The
 * buttons close the dialog through done with mrOK or mrCancel.
 */
#include "collection/FormVeloraMultiSelectFieldsSortGrid.h"

#include "browse/CollectionQueryBuilder.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesFieldListPicker.h"
#include "platform/db/DataSet.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/NamedWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {
// Unchosen rows start this far down, so that they follow the chosen ones.
const int UnselectedOffset = 666;
} // namespace

TfrmVeloraMultiSelectFieldsSortGrid::TfrmVeloraMultiSelectFieldsSortGrid(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmVeloraMultiSelectFieldsSortGrid"));
    setWindowTitle(QStringLiteral("Select Sort Fields"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    Picker = new TFieldListPicker(TFieldListPickerKind::Sort, this);
    cdsFieldList = Picker->FieldList();
    dbgList = Picker->Grid();
    acnFieldFirst = Picker->acnFieldFirst;
    acnFieldUp = Picker->acnFieldUp;
    acnFieldDown = Picker->acnFieldDown;
    acnFieldLast = Picker->acnFieldLast;
    btnSaveExit = NewNamed<QPushButton>(QStringLiteral("btnSaveExit"), QStringLiteral("OK"), this);
    btnCancel = NewNamed<QPushButton>(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this);
    btnSaveExit->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Picker, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSaveExit);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    setFixedSize(360, 460);

    connect(btnSaveExit, &QPushButton::clicked, this,
        Guarded(this, &TfrmVeloraMultiSelectFieldsSortGrid::btnSaveExitClick));
    connect(
        btnCancel, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraMultiSelectFieldsSortGrid::btnCancelClick));
}

void TfrmVeloraMultiSelectFieldsSortGrid::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // FFilled is set at the start of FillSortFieldList, so later shows never refill, even after a
    // failed fill.
    if (!FFilled)
        RunGuarded([this] { FillSortFieldList(); });
}

void TfrmVeloraMultiSelectFieldsSortGrid::FillSortFieldList()
{
    FFilled = true;
    // Without a grid view, or with rows already in the list, nothing is added.
    if (!FGridView || !cdsFieldList->IsEmpty())
        return;
    QSet<QString> taken;
    int rows = 0;
    // Columns follow their on-screen order; a field name with no column is skipped.
    for (const QString& fieldName : FGridView->VisualFieldOrder()) {
        const int index = FGridView->ColumnIndex(fieldName);
        if (index < 0)
            continue;
        const TGridColumn column = FGridView->Column(index);
        // The columns the user may show or hide; the picture and the statuses have no
        // order of their own.
        if (!column.Chooseable || column.FieldName.isEmpty() || column.FieldName == QLatin1String("STATUS_NAME")
            || column.FieldName == QLatin1String("IMAGE"))
            continue;
        const QString key = SortKeyOfField(column.FieldName, FSortSettings);
        const int sortIndex = FSortFields.indexOf(key);
        ++rows;
        // A key two columns share is chosen only for the first of them; the second becomes an
        // unchosen row, as SortLists would drop it anyway.
        if (sortIndex < 0 || taken.contains(key)) {
            // Unchosen rows get position rows + UnselectedOffset, so the third eligible column, if
            // unchosen, gets 669 and lands after every chosen row as long as FSortFields has no
            // more entries than the offset.
            Picker->AddField(column.Caption, column.FieldName, false, -1, rows + UnselectedOffset);
            continue;
        }
        taken.insert(key);
        // The position is the key's place in FSortFields counted from 1, so the third key gets 3;
        // the direction is 2 when the key is in FSortDescFields, otherwise 1.
        Picker->AddField(column.Caption, column.FieldName, true, FSortDescFields.contains(key) ? 2 : 1, sortIndex + 1);
    }
    // Leaves the cursor on the first row.
    cdsFieldList->First();
}

TSortLists TfrmVeloraMultiSelectFieldsSortGrid::SortLists() const
{
    TSortLists lists;
    for (const TPickedSortField& field : Picker->SelectedSortFields()) {
        const QString key = SortKeyOfField(field.FieldName, FSortSettings);
        // The first row with a key wins; a later row mapping to the same key adds nothing, not
        // even its direction.
        if (lists.SortFields.contains(key))
            continue;
        lists.SortFields << key;
        (field.Descending ? lists.SortDescFields : lists.SortAscFields) << key;
    }
    return lists;
}

void TfrmVeloraMultiSelectFieldsSortGrid::btnSaveExitClick()
{
    // exec returns 1 or 2 here, while closing by Escape or the title bar goes through reject and
    // returns 0.
    done(mrOK);
}

void TfrmVeloraMultiSelectFieldsSortGrid::btnCancelClick()
{
    done(mrCancel);
}
