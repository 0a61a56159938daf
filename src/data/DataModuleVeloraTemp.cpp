/*
 * Provides in-memory tables for importing catalogue records and for the filter and export windows:
 * one wide import-review table built from a fixed column list, and three small caption lists
 * filled at construction. Callers gather import rows in TImportStampRow, which keeps one value per
 * column by position. AppendImportStampRows then copies those values into the table's fields by
 * the same position. Insert, edit, post and delete handlers keep FCheckedCount in step with the
 * number of rows whose CHECKED field is true. FCheckedBefore carries the mark from AfterInsert or
 * BeforeEdit to AfterPost.
 */
#include "data/DataModuleVeloraTemp.h"

#include "framework/TesDataSetHelpers.h"
#include "platform/db/DataSetModel.h"

// Global instance pointer, cleared by the destructor only when it points at the instance being
// destroyed.
TDMVeloraTemp* DMVeloraTemp = nullptr;

namespace {

// Name of the index each caption list is made current with. It orders rows by ParameterName.
const QString IndexByCaption = QStringLiteral("Index1");
// Column whose value the checked count follows. Every handler below reads it by this name.
const QString CheckedField = QStringLiteral("CHECKED");

// Sizes in characters. MICHEL_NUMBER and STANLEY_GIBBONS_NUMBER come as 8-bit text
// from the catalogue; text is Unicode throughout here, so they are plain text columns.
const QVector<TImportStampColumn> Columns = {
    { "CHECKED", ftBoolean, 0 },
    { "ID", ftString, 40 },
    { "UNIQUE_NUMBER", ftString, 9 },
    { "NAME", ftString, 200 },
    { "NAME_SORT", ftString, 200 },
    { "NAME_YEAR", ftString, 200 },
    { "COU_UNIQUE_NUMBER", ftString, 40 },
    { "COU_ID", ftInteger, 0 },
    { "COU_NAME", ftString, 150 },
    { "SERIES", ftString, 200 },
    { "SERIES_SORT", ftString, 200 },
    { "CATALOG_CODES", ftString, 200 },
    { "MICHEL_NUMBER", ftString, 20 },
    { "MICHEL_NUMBER_K", ftInteger, 0 },
    { "STANLEY_GIBBONS_NUMBER", ftString, 20 },
    { "STANLEY_GIBBONS_NUMBER_K", ftInteger, 0 },
    { "ISSUED_DATE", ftString, 15 },
    { "ISSUED_YEAR", ftString, 4 },
    { "ISSUED_DATE_SHOW", ftString, 15 },
    { "ISSUED_BY", ftString, 150 },
    { "EXPIRY_DATE", ftString, 15 },
    { "EXPIRY_YEAR", ftString, 4 },
    { "EXPIRY_DATE_SHOW", ftString, 15 },
    { "PRINT_RUN", ftLargeInt, 0 },
    { "FORMAT", ftString, 150 },
    { "EMISSION", ftString, 150 },
    { "PERFORATION", ftString, 150 },
    { "PRINTING_TYPE", ftString, 100 },
    { "FACE_VALUE", ftString, 150 },
    { "DESCRIPTION", ftString, 4000 },
    { "SIZE", ftString, 50 },
    { "COLOR", ftString, 150 },
    { "IN_COLLECTION", ftInteger, 0 },
    { "IMAGE_EXISTS", ftBoolean, 0 },
    { "IMAGE_URL", ftString, 500 },
    { "IMAGE", ftBlob, 0 },
    { "KEYWORDS_ID", ftString, 200 },
    { "KEYWORDS", ftString, 4000 },
    { "NAME_EN", ftString, 200 },
};

} // namespace

// Returns the fixed column list. Its order is also the field order of cdsImportStampData and the
// value order of TImportStampRow.
const QVector<TImportStampColumn>& ImportStampColumns()
{
    return Columns;
}

// Linear search that ignores case and returns -1 for a name that is not in the list. Examples:
// "id" gives 1, "COU_ID" gives 7 and "NAME_EN" gives 38, the last of the 39 columns.
int ImportStampColumnIndex(const QString& AName)
{
    for (int i = 0; i < Columns.size(); ++i) {
        if (AName.compare(QLatin1String(Columns[i].Name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Starts with one null QVariant per column. Because AppendImportStampRows skips nulls, columns
// that are never set keep what the table gives them.
TImportStampRow::TImportStampRow()
    : FValues(Columns.size())
{ }

// An unknown column name throws instead of being dropped, so a misspelt name is reported at once.
void TImportStampRow::SetValue(const QString& AColumn, const QVariant& AValue)
{
    const int index = ImportStampColumnIndex(AColumn);
    if (index < 0)
        throw EDataSetError(QStringLiteral("cdsImportStampData: There is no column '%1'.").arg(AColumn));
    FValues[index] = AValue;
}

// Unlike SetValue, an unknown name here gives a null QVariant rather than an exception.
QVariant TImportStampRow::Value(const QString& AColumn) const
{
    const int index = ImportStampColumnIndex(AColumn);
    return index < 0 ? QVariant() : FValues[index];
}

// Builds the import table first, then the three caption lists. Each list is filled right after it
// is created, because the fill posts rows and needs an open dataset.
TDMVeloraTemp::TDMVeloraTemp(QObject* AParent)
    : QObject(AParent)
{
    setObjectName(QStringLiteral("DMVeloraTemp"));
    CreateImportStampData();

    cdsImportStampFields = CreateFieldList(this, QStringLiteral("cdsImportStampFields"), false);
    FillImportStampFields();
    cdsFilterParameters = CreateFieldList(this, QStringLiteral("cdsFilterParameters"), true);
    FillFilterParameters();
    cdsExportFieldParameters = CreateFieldList(this, QStringLiteral("cdsExportFieldParameters"), true);
    FillExportFieldParameters();
}

TDMVeloraTemp::~TDMVeloraTemp()
{
    if (DMVeloraTemp == this)
        DMVeloraTemp = nullptr;
}

// Can be called more than once. Later calls keep the dataset, its handlers and its model, and only
// drop and rebuild the field definitions before CreateDataSet.
void TDMVeloraTemp::CreateImportStampData()
{
    if (cdsImportStampData) {
        cdsImportStampData->ClearFieldDefs();
    } else {
        cdsImportStampData = new TDataSet(this);
        cdsImportStampData->setObjectName(QStringLiteral("cdsImportStampData"));
        // The handlers capture this. The dataset is a child of this module, so they cannot outlive
        // it.
        cdsImportStampData->AfterInsert = [this](TDataSet& ADataSet) { cdsImportStampDataAfterInsert(ADataSet); };
        cdsImportStampData->BeforeEdit = [this](TDataSet& ADataSet) { cdsImportStampDataBeforeEdit(ADataSet); };
        cdsImportStampData->AfterPost = [this](TDataSet& ADataSet) { cdsImportStampDataAfterPost(ADataSet); };
        cdsImportStampData->BeforeDelete = [this](TDataSet& ADataSet) { cdsImportStampDataBeforeDelete(ADataSet); };
        cdsImportStampData->BeforeClose = [this](TDataSet& ADataSet) { cdsImportStampDataBeforeClose(ADataSet); };
        dsImportStampData = new TDataSetModel(cdsImportStampData, this);
        dsImportStampData->setObjectName(QStringLiteral("dsImportStampData"));
    }
    // Field definitions are added in Columns order, which lets AppendImportStampRows use Fields(i)
    // for value i.
    for (const TImportStampColumn& column : Columns) {
        TField* field = cdsImportStampData->AddFieldDef(QLatin1String(column.Name), column.Type, column.Size);
        // Catalogue texts can be longer than the columns; they are cut, never refused.
        if (column.Type == ftString)
            field->SetTruncateToSize(true);
    }
    cdsImportStampData->CreateDataSet();
}

// Adds one table row per TImportStampRow, with controls detached for the whole batch and
// reattached by the scope object, including on a throw. Null values are skipped. For example,
// AfterInsert sets CHECKED to false, and a row that carries true overwrites it before Post.
void TDMVeloraTemp::AppendImportStampRows(const QVector<TImportStampRow>& ARows)
{
    TDataSet* table = cdsImportStampData;
    TDisableControlsScope detached(table);
    try {
        for (const TImportStampRow& row : ARows) {
            table->Append();
            const QVector<QVariant>& values = row.Values();
            for (int i = 0; i < values.size(); ++i) {
                // A null value leaves the field as the insert left it.
                if (!values[i].isNull())
                    table->Fields(i)->SetValue(values[i]);
            }
            // Each Post runs AfterPost, so rows that arrive already checked raise the count here.
            // Example: a batch of five rows with two checked adds 2.
            table->Post();
        }
    } catch (...) {
        // No half-built row stays behind; the rows handed over before it do.
        table->Cancel();
        throw;
    }
}

// A new row starts unchecked, and FCheckedBefore is reset so AfterPost compares against false.
void TDMVeloraTemp::cdsImportStampDataAfterInsert(TDataSet& ADataSet)
{
    FCheckedBefore = false;
    ADataSet.FieldByName(CheckedField)->SetAsBoolean(false);
}

// Records the mark before the edit so AfterPost can tell whether it changed.
void TDMVeloraTemp::cdsImportStampDataBeforeEdit(TDataSet& ADataSet)
{
    FCheckedBefore = ADataSet.FieldByName(CheckedField)->AsBoolean();
}

void TDMVeloraTemp::cdsImportStampDataAfterPost(TDataSet& ADataSet)
{
    // Only a change of the mark moves the count: a checked row posted again for
    // another change is still one selected record.
    const bool checked = ADataSet.FieldByName(CheckedField)->AsBoolean();
    if (checked == FCheckedBefore)
        return;
    // Clamped at zero. Example: with a count of 3, a row going from checked to unchecked gives 2,
    // and one going from unchecked to checked gives 4.
    FCheckedCount = checked ? FCheckedCount + 1 : qMax(0, FCheckedCount - 1);
    FCheckedBefore = checked;
}

void TDMVeloraTemp::cdsImportStampDataBeforeDelete(TDataSet& ADataSet)
{
    // A deleted checked row is no longer a selected record.
    if (ADataSet.FieldByName(CheckedField)->AsBoolean())
        FCheckedCount = qMax(0, FCheckedCount - 1);
}

void TDMVeloraTemp::cdsImportStampDataBeforeClose(TDataSet& ADataSet)
{
    // A sort the review window chose does not outlive the table's opening.
    ClearDataSetSort(&ADataSet);
}

// Makes a small in-memory list. Every list has ParameterName. It then has either
// ParameterFieldName and ParameterType, or a two-character ParameterFieldIndex. The index is added
// and made current after CreateDataSet, so rows read back in caption order, not insertion order.
TDataSet* TDMVeloraTemp::CreateFieldList(QObject* AOwner, const QString& AName, bool AWithFieldName)
{
    auto* list = new TDataSet(AOwner);
    list->setObjectName(AName);
    list->AddFieldDef(QStringLiteral("ParameterName"), ftString, 50);
    if (AWithFieldName) {
        list->AddFieldDef(QStringLiteral("ParameterFieldName"), ftString, 50);
        list->AddFieldDef(QStringLiteral("ParameterType"), ftInteger);
    } else {
        list->AddFieldDef(QStringLiteral("ParameterFieldIndex"), ftString, 2);
    }
    list->CreateDataSet();
    list->AddIndex(IndexByCaption, QStringLiteral("ParameterName"));
    list->SetIndexName(IndexByCaption);
    return list;
}

// Sets values by position, so AValues must follow the field order CreateFieldList made. Any
// failure cancels the half-built row and rethrows, and no partial row stays behind.
void TDMVeloraTemp::AddFieldListRow(TDataSet* AList, const QVariantList& AValues)
{
    TDisableControlsScope detached(AList);
    try {
        AList->Append();
        for (int i = 0; i < AValues.size(); ++i)
            AList->Fields(i)->SetValue(AValues[i]);
        AList->Post();
    } catch (...) {
        AList->Cancel();
        throw;
    }
}

// The caption goes into ParameterName and the two-digit code into ParameterFieldIndex.
void TDMVeloraTemp::AddImportStampField(const QString& ACaption, const QString& ACode)
{
    AddFieldListRow(cdsImportStampFields, { ACaption, ACode });
}

// The caption, field name and type go into the three fields in that order.
void TDMVeloraTemp::AddFilterParameter(const QString& ACaption, const QString& AFieldName, int AType)
{
    AddFieldListRow(cdsFilterParameters, { ACaption, AFieldName, AType });
}

// Same layout as the filter list, in its own dataset.
void TDMVeloraTemp::AddExportFieldParameter(const QString& ACaption, const QString& AFieldName, int AType)
{
    AddFieldListRow(cdsExportFieldParameters, { ACaption, AFieldName, AType });
}

// Codes are fixed two-character strings that fit the field size of 2. Some numbers are not used,
// for example 08, 15 and 20.
void TDMVeloraTemp::FillImportStampFields()
{
    AddImportStampField(QStringLiteral("Name"), QStringLiteral("01"));
    AddImportStampField(QStringLiteral("Country"), QStringLiteral("02"));
    AddImportStampField(QStringLiteral("Series"), QStringLiteral("03"));
    AddImportStampField(QStringLiteral("Michel No."), QStringLiteral("04"));
    AddImportStampField(QStringLiteral("Stanley G. No."), QStringLiteral("05"));
    AddImportStampField(QStringLiteral("Year of Issue"), QStringLiteral("06"));
    AddImportStampField(QStringLiteral("Date of Issue"), QStringLiteral("07"));
    AddImportStampField(QStringLiteral("Year of Expiry"), QStringLiteral("09"));
    AddImportStampField(QStringLiteral("Date of Expiry"), QStringLiteral("10"));
    AddImportStampField(QStringLiteral("Format"), QStringLiteral("11"));
    AddImportStampField(QStringLiteral("Emission"), QStringLiteral("12"));
    AddImportStampField(QStringLiteral("Perforation"), QStringLiteral("13"));
    AddImportStampField(QStringLiteral("Printing Type"), QStringLiteral("14"));
    AddImportStampField(QStringLiteral("Size"), QStringLiteral("16"));
    AddImportStampField(QStringLiteral("Color"), QStringLiteral("17"));
    AddImportStampField(QStringLiteral("Denomination"), QStringLiteral("18"));
    AddImportStampField(QStringLiteral("Print Run"), QStringLiteral("19"));
    AddImportStampField(QStringLiteral("Keyword"), QStringLiteral("21"));
}

// The third value is stored in ParameterType as given. Field names carry the COL. prefix, except
// for Country (COU_NAME) and Keyword.
void TDMVeloraTemp::FillFilterParameters()
{
    AddFilterParameter(QStringLiteral("Name"), QStringLiteral("COL.NAME"), 1);
    AddFilterParameter(QStringLiteral("Country"), QStringLiteral("COU_NAME"), 2);
    AddFilterParameter(QStringLiteral("Denomination"), QStringLiteral("COL.DENOMINATION"), 1);
    AddFilterParameter(QStringLiteral("Color"), QStringLiteral("COL.COLOR"), 2);
    AddFilterParameter(QStringLiteral("Series"), QStringLiteral("COL.SERIES"), 2);
    AddFilterParameter(QStringLiteral("Emission"), QStringLiteral("COL.EMISSION"), 2);
    AddFilterParameter(QStringLiteral("Format"), QStringLiteral("COL.FORMAT"), 2);
    AddFilterParameter(QStringLiteral("Michel No."), QStringLiteral("COL.MICHEL_NUMBER"), 1);
    AddFilterParameter(QStringLiteral("Stanley G. No."), QStringLiteral("COL.STANLEY_GIBBONS_NUMBER"), 1);
    AddFilterParameter(QStringLiteral("Scott No."), QStringLiteral("COL.SCOTT_NUMBER"), 1);
    AddFilterParameter(QStringLiteral("Catalog No."), QStringLiteral("COL.CATALOG_NUMBER"), 1);
    AddFilterParameter(QStringLiteral("Issued Date"), QStringLiteral("COL.ISSUED_DATE"), 3);
    AddFilterParameter(QStringLiteral("Issued By"), QStringLiteral("COL.ISSUED_BY"), 2);
    AddFilterParameter(QStringLiteral("Printed By"), QStringLiteral("COL.PRINTING_BY"), 2);
    AddFilterParameter(QStringLiteral("Expiry Date"), QStringLiteral("COL.EXPIRY_DATE"), 3);
    AddFilterParameter(QStringLiteral("Perforation"), QStringLiteral("COL.PERFORATION"), 2);
    AddFilterParameter(QStringLiteral("Size"), QStringLiteral("COL.SIZE"), 2);
    AddFilterParameter(QStringLiteral("Printing Type"), QStringLiteral("COL.PRINTING_TYPE"), 2);
    AddFilterParameter(QStringLiteral("Postmark"), QStringLiteral("COL.POSTMARK"), 2);
    AddFilterParameter(QStringLiteral("Postmark City"), QStringLiteral("COL.POSTMARK_CITY"), 2);
    AddFilterParameter(QStringLiteral("Postmark Date"), QStringLiteral("COL.POSTMARK_DATE"), 3);
    AddFilterParameter(QStringLiteral("Album"), QStringLiteral("COL.LOCATION_ALBUM"), 2);
    AddFilterParameter(QStringLiteral("Location"), QStringLiteral("COL.LOCATION1"), 2);
    AddFilterParameter(QStringLiteral("Group"), QStringLiteral("COL.GROUP_NAME"), 2);
    AddFilterParameter(QStringLiteral("Custom 1"), QStringLiteral("COL.CUSTOM1"), 1);
    AddFilterParameter(QStringLiteral("Custom 2"), QStringLiteral("COL.CUSTOM2"), 1);
    AddFilterParameter(QStringLiteral("Purchase Date"), QStringLiteral("COL.PURCHASE_DATE"), 3);
    AddFilterParameter(QStringLiteral("Purchase From"), QStringLiteral("COL.PURCHASE_FROM"), 2);
    // The one entry whose field name is empty.
    AddFilterParameter(QStringLiteral("Keyword"), QString(), 4);
    AddFilterParameter(QStringLiteral("Description"), QStringLiteral("COL.DESCRIPTION"), 1);
    AddFilterParameter(QStringLiteral("Note"), QStringLiteral("COL.NOTE"), 1);
}

// Field names here carry no table prefix.
void TDMVeloraTemp::FillExportFieldParameters()
{
    // The type is kept for the list's shape only; no reader uses it.
    AddExportFieldParameter(QStringLiteral("Name"), QStringLiteral("NAME"), 0);
    AddExportFieldParameter(QStringLiteral("Name & Year"), QStringLiteral("NAME_YEAR"), 0);
    AddExportFieldParameter(QStringLiteral("Country"), QStringLiteral("COU_ID"), 0);
    AddExportFieldParameter(QStringLiteral("Series"), QStringLiteral("SERIES"), 0);
    AddExportFieldParameter(QStringLiteral("Issued Year"), QStringLiteral("ISSUED_YEAR"), 0);
    AddExportFieldParameter(QStringLiteral("Denomination"), QStringLiteral("DENOMINATION"), 0);
    AddExportFieldParameter(QStringLiteral("Status"), QStringLiteral("STATUS_NAME"), 0);
    AddExportFieldParameter(QStringLiteral("Print Run"), QStringLiteral("PRINT_RUN"), 0);
    AddExportFieldParameter(QStringLiteral("Color"), QStringLiteral("COLOR"), 0);
    AddExportFieldParameter(QStringLiteral("Emission"), QStringLiteral("EMISSION"), 0);
    AddExportFieldParameter(QStringLiteral("Format"), QStringLiteral("FORMAT"), 0);
    AddExportFieldParameter(QStringLiteral("Michel No."), QStringLiteral("MICHEL_NUMBER"), 0);
    AddExportFieldParameter(QStringLiteral("Stanley G. No."), QStringLiteral("STANLEY_GIBBONS_NUMBER"), 0);
    AddExportFieldParameter(QStringLiteral("Scott No."), QStringLiteral("SCOTT_NUMBER"), 0);
    AddExportFieldParameter(QStringLiteral("Catalog No."), QStringLiteral("CATALOG_NUMBER"), 0);
    AddExportFieldParameter(QStringLiteral("Condition"), QStringLiteral("CONDITION"), 0);
    AddExportFieldParameter(QStringLiteral("Hinged"), QStringLiteral("HINGED"), 0);
    AddExportFieldParameter(QStringLiteral("Gum Condition"), QStringLiteral("GUM_CONDITION"), 0);
    AddExportFieldParameter(QStringLiteral("Overprint"), QStringLiteral("OVERPRINT"), 0);
    AddExportFieldParameter(QStringLiteral("Unused"), QStringLiteral("UNUSED"), 0);
    AddExportFieldParameter(QStringLiteral("Issued Date"), QStringLiteral("ISSUED_DATE"), 0);
    AddExportFieldParameter(QStringLiteral("Issued By"), QStringLiteral("ISSUED_BY"), 0);
    AddExportFieldParameter(QStringLiteral("Printed By"), QStringLiteral("PRINTING_BY"), 0);
    AddExportFieldParameter(QStringLiteral("Expiry Year"), QStringLiteral("EXPIRY_YEAR"), 0);
    AddExportFieldParameter(QStringLiteral("Expiry Date"), QStringLiteral("EXPIRY_DATE"), 0);
    AddExportFieldParameter(QStringLiteral("Perforation"), QStringLiteral("PERFORATION"), 0);
    AddExportFieldParameter(QStringLiteral("Size"), QStringLiteral("SIZE"), 0);
    AddExportFieldParameter(QStringLiteral("Shape"), QStringLiteral("SHAPE"), 0);
    AddExportFieldParameter(QStringLiteral("Material"), QStringLiteral("MATERIAL"), 0);
    AddExportFieldParameter(QStringLiteral("Printing Type"), QStringLiteral("PRINTING_TYPE"), 0);
    AddExportFieldParameter(QStringLiteral("Watermark"), QStringLiteral("WATERMARKED"), 0);
    AddExportFieldParameter(QStringLiteral("Custom Index"), QStringLiteral("INDEX_CUSTOM"), 0);
    AddExportFieldParameter(QStringLiteral("Auto Index"), QStringLiteral("INDEX_AUTO_SHOW"), 0);
    AddExportFieldParameter(QStringLiteral("Postmark"), QStringLiteral("POSTMARK"), 0);
    AddExportFieldParameter(QStringLiteral("Postmark City"), QStringLiteral("POSTMARK_CITY"), 0);
    AddExportFieldParameter(QStringLiteral("Postmark Date"), QStringLiteral("POSTMARK_DATE"), 0);
    AddExportFieldParameter(QStringLiteral("Album"), QStringLiteral("LOCATION_ALBUM"), 0);
    AddExportFieldParameter(QStringLiteral("Album Page"), QStringLiteral("LOCATION_ALBUM_PAGE"), 0);
    AddExportFieldParameter(QStringLiteral("Location"), QStringLiteral("LOCATION1"), 0);
    AddExportFieldParameter(QStringLiteral("Group"), QStringLiteral("GROUP_NAME"), 0);
    AddExportFieldParameter(QStringLiteral("Custom 1"), QStringLiteral("CUSTOM1"), 0);
    AddExportFieldParameter(QStringLiteral("Custom 2"), QStringLiteral("CUSTOM2"), 0);
    AddExportFieldParameter(QStringLiteral("Purchase Date"), QStringLiteral("PURCHASE_DATE"), 0);
    AddExportFieldParameter(QStringLiteral("Purchase Value"), QStringLiteral("PURCHASE_VALUE"), 0);
    AddExportFieldParameter(QStringLiteral("Purchase Quantity"), QStringLiteral("PURCHASE_QUANTITY"), 0);
    AddExportFieldParameter(QStringLiteral("Purchase From"), QStringLiteral("PURCHASE_FROM"), 0);
    AddExportFieldParameter(QStringLiteral("Sell Value 1"), QStringLiteral("SELL_VALUE1"), 0);
    AddExportFieldParameter(QStringLiteral("Sell Value 2"), QStringLiteral("SELL_VALUE2"), 0);
    AddExportFieldParameter(QStringLiteral("Sell Value 3"), QStringLiteral("SELL_VALUE3"), 0);
    AddExportFieldParameter(QStringLiteral("Description"), QStringLiteral("DESCRIPTION"), 0);
    AddExportFieldParameter(QStringLiteral("Note"), QStringLiteral("NOTE"), 0);
    AddExportFieldParameter(QStringLiteral("Item Added"), QStringLiteral("RECORD_ADDED"), 0);
    AddExportFieldParameter(QStringLiteral("Item Last Edit"), QStringLiteral("RECORD_LAST_EDIT"), 0);
    AddExportFieldParameter(QStringLiteral("Web Link 1"), QStringLiteral("WEB_LINK1"), 0);
    AddExportFieldParameter(QStringLiteral("Web Link 2"), QStringLiteral("WEB_LINK2"), 0);
    AddExportFieldParameter(QStringLiteral("Keywords"), QStringLiteral("KEYWORDS"), 0);
}
