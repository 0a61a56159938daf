/*
 * Turns a fixed table of collection columns into filter items and hosts the dialog that edits
 * conditions over them. FilterBuilderItems maps each table row to a TFilterItem and turns a text
 * column into a combo when the column has pick choices. FormCreate hands those items to the
 * condition editor once the editor exists. The caller loads saved conditions, runs the dialog and,
 * after OK, reads the SQL text, the caption and the conditions. OK first asks the editor for a
 * validation error and only closes when there is none, while Clear empties the editor and leaves
 * the dialog open.
 */
#include "collection/FormVeloraListFilterBuilder.h"

#include "collection/CollectionViewColumns.h"
#include "framework/TesExceptionGuard.h"
#include "platform/ui/FilterConditionEditor.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using K = TGridEditorKind;

// One row of the column table: the caption the user sees, the SQL expression over the alias COL
// that the condition is built on, and the editor kind that decides what a value may be. The
// strings are literals, so the table holds no owned memory.
struct TBuilderItem
{
    const char* Caption;
    const char* FieldName;
    K Kind;
};

// In the order the user finds them. Number and date columns take typed values, so a
// value that is not one is refused instead of breaking the query. The year is cast as
// wide as any INTEGER (sign included), as the page query does: a narrower text fails on
// the first year of five digits.
const TBuilderItem CollectionItems[] = {
    { "Auto Index", "RIGHT('0000000' || COL.ID, 7)", K::Text },
    { "Custom Index", "COL.INDEX_CUSTOM", K::Text },
    { "Name", "COL.NAME", K::Text },
    { "Name & Year", "COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.ISSUED_YEAR AS VARCHAR(11)), '') || ')'",
        K::Text },
    { "Country", "COL.COU_NAME", K::Text },
    { "Series", "COL.SERIES", K::Text },
    { "Year of Issue", "COL.ISSUED_YEAR", K::Integer },
    { "Denomination", "COL.DENOMINATION", K::Text },
    { "Print Run", "COL.PRINT_RUN", K::Integer },
    { "Color", "COL.COLOR", K::Text },
    { "Format", "COL.FORMAT", K::Text },
    { "Emission", "COL.EMISSION", K::Text },
    { "Michel No.", "COL.MICHEL_NUMBER", K::Text },
    { "Stanley G. No.", "COL.STANLEY_GIBBONS_NUMBER", K::Text },
    { "Scott No.", "COL.SCOTT_NUMBER", K::Text },
    { "Catalog No.", "COL.CATALOG_NUMBER", K::Text },
    { "Condition", "COL.CONDITION", K::Text },
    { "Hinged", "COL.HINGED", K::Text },
    { "Gum Condition", "COL.GUM_CONDITION", K::Text },
    { "Overprint", "COL.OVERPRINT", K::CheckBox },
    { "Unused", "COL.UNUSED", K::CheckBox },
    { "Perforation", "COL.PERFORATION", K::Text },
    { "Size", "COL.SIZE", K::Text },
    { "Shape", "COL.SHAPE", K::Text },
    { "Material", "COL.MATERIAL", K::Text },
    { "Printing Type", "COL.PRINTING_TYPE", K::Text },
    { "Watermark", "COL.WATERMARKED", K::CheckBox },
    { "Date of Issue", "COL.ISSUED_DATE", K::Date },
    { "Issued By", "COL.ISSUED_BY", K::Text },
    { "Printed By", "COL.PRINTING_BY", K::Text },
    { "Year of Expiry", "COL.EXPIRY_YEAR", K::Integer },
    { "Date of Expiry", "COL.EXPIRY_DATE", K::Date },
    { "Postmark", "COL.POSTMARK", K::Text },
    { "Postmark City", "COL.POSTMARK_CITY", K::Text },
    { "Postmark Date", "COL.POSTMARK_DATE", K::Date },
    { "Album", "COL.LOCATION_ALBUM", K::Text },
    { "Album Page", "COL.LOCATION_ALBUM_PAGE", K::Integer },
    { "Location", "COL.LOCATION1", K::Text },
    { "Quantity", "COL.QUANTITY", K::Integer },
    { "Group", "COL.GROUP_NAME", K::Text },
    { "Custom 1", "COL.CUSTOM1", K::Text },
    { "Custom 2", "COL.CUSTOM2", K::Text },
    { "Purchase Date", "COL.PURCHASE_DATE", K::Date },
    { "Purchase Value", "COL.PURCHASE_VALUE", K::Float },
    { "Purchase Quantity", "COL.PURCHASE_QUANTITY", K::Integer },
    { "Purchase From", "COL.PURCHASE_FROM", K::Text },
    { "Selling Value 1", "COL.SELL_VALUE1", K::Float },
    { "Selling Value 2", "COL.SELL_VALUE2", K::Float },
    { "Selling Value 3", "COL.SELL_VALUE3", K::Float },
    { "Record Added", "COL.RECORD_ADDED", K::Date },
    { "Record Last Edit", "COL.RECORD_LAST_EDIT", K::Date },
    { "Unique Number", "COL.UNIQUE_NUMBER", K::Integer },
};

} // namespace

// Any filter type other than 0 gets an empty list, so the editor then offers nothing to filter on.
QList<TFilterItem> FilterBuilderItems(int AFilterType)
{
    QList<TFilterItem> items;
    if (AFilterType != 0)
        return items;
    // Items keep the table's order, which is the order the editor shows them in.
    for (const TBuilderItem& item : CollectionItems) {
        const QString fieldName = QString::fromUtf8(item.FieldName);
        TFilterItem filterItem(fieldName, QString::fromUtf8(item.Caption), item.Kind);
        // The fixed choices of a column are offered as a list, free text still allowed.
        if (item.Kind == K::Text && fieldName.startsWith(QLatin1String("COL."))) {
            // The "COL." prefix is cut before the lookup, so "COL.COLOR" asks for the choices of
            // "COLOR". Computed expressions such as "Name & Year" or "Auto Index" do not start
            // with that prefix and never get choices.
            filterItem.Values = CollectionPickItems(fieldName.mid(4));
            // A column with no choices keeps its plain text editor.
            if (!filterItem.Values.isEmpty())
                filterItem.EditorKind = K::Combo;
        }
        items << filterItem;
    }
    return items;
}

// Builds the editor, the three buttons and their layout, then connects each button through
// Guarded.
TfrmVeloraListFilterBuilder::TfrmVeloraListFilterBuilder(int AFilterType, QWidget* AParent)
    : QDialog(AParent)
    , FFilterType(AFilterType)
{
    setObjectName(QStringLiteral("frmVeloraListFilterBuilder"));
    setWindowTitle(QStringLiteral("Filter Builder"));
    // The size-hint flag is added and the context-help button is removed from the title bar.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    FilterControl = new TFilterConditionEditor(this);
    btnOK = NewNamed<QPushButton>(QStringLiteral("btnOK"), QStringLiteral("OK"), this);
    btnCancel = NewNamed<QPushButton>(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this);
    btnClear = NewNamed<QPushButton>(QStringLiteral("btnClear"), QStringLiteral("Clear"), this);
    // As the default button, OK is the one that Enter presses in the dialog.
    btnOK->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FilterControl, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnClear);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraListFilterBuilder::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraListFilterBuilder::btnCancelClick));
    connect(btnClear, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraListFilterBuilder::btnClearClick));
    // Runs last because it fills FilterControl and reads FFilterType, and both must already be
    // set.
    FormCreate();
}

// Hands the caller sole ownership. The dialog is freed when the pointer goes, whatever parent was
// given.
std::unique_ptr<TfrmVeloraListFilterBuilder> TfrmVeloraListFilterBuilder::CreateType(int AFilterType, QWidget* AParent)
{
    return std::make_unique<TfrmVeloraListFilterBuilder>(AFilterType, AParent);
}

void TfrmVeloraListFilterBuilder::FormCreate()
{
    FilterControl->SetItems(FilterBuilderItems(FFilterType));
    // The size is fixed only after the items are set, to the same size as the list editors.
    setFixedSize(526, 446);
}

// Passes the bytes through unchanged to the editor and returns the editor's result.
bool TfrmVeloraListFilterBuilder::LoadConditions(const QByteArray& ABytes)
{
    return FilterControl->LoadFromBytes(ABytes);
}

QByteArray TfrmVeloraListFilterBuilder::SaveConditions() const
{
    return FilterControl->SaveToBytes();
}

QString TfrmVeloraListFilterBuilder::FilterText() const
{
    return FilterControl->FilterText();
}

QString TfrmVeloraListFilterBuilder::FilterCaption() const
{
    return FilterControl->FilterCaption();
}

void TfrmVeloraListFilterBuilder::btnOKClick()
{
    // An empty string means every condition holds a value its column accepts.
    const QString error = FilterControl->ValidationError();
    if (!error.isEmpty()) {
        TMessageService::Warning(error, this);
        return;
    }
    // Ends exec() with 1, the value the caller tests for.
    done(mrOK);
}

void TfrmVeloraListFilterBuilder::btnCancelClick()
{
    // Ends exec() with 2, so the caller can tell Cancel apart from OK.
    done(mrCancel);
}

void TfrmVeloraListFilterBuilder::btnClearClick()
{
    // Removes the conditions only, and the dialog stays open for new ones.
    FilterControl->Clear();
}
