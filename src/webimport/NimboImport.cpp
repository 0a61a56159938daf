/*
 * Copies the rows of a downloaded import table into new collection records and keyword links.
 * Per-field switches in TNimboImportFields decide which columns are copied; Switch finds the
 * switch for a two-character field code, and IgnoredFieldCaptions lists the offered fields that
 * are switched off. ImportNimboRows builds a keyword lookup from the system keywords and opens two
 * empty insert datasets. It then walks the import table, appending one record and its links per
 * row, and hands both datasets to a single ApplyUpdatesAndCommit call. Afterwards the import
 * table's current row and its views are restored.
 */
#include "webimport/NimboImport.h"

#include "browse/CollectionDataSetEvents.h"
#include "data/VeloraDerivedColumns.h"
#include "framework/TesFunctions.h"
#include "framework/TesResourceString.h"
#include "platform/TextCharacters.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"

#include <QHash>
#include <QSet>

#include <exception>
#include <limits>

namespace {

// The offered fields in the order the user sees them. "22" (description) has a switch in Switch
// but no entry here, so IgnoredFieldCaptions never names it.
const QList<TNimboImportFieldInfo> FieldInfos = {
    { "01", "Name" },
    { "02", "Country" },
    { "03", "Series" },
    { "04", "Michel No." },
    { "05", "Stanley G. No." },
    { "06", "Year of Issue" },
    { "07", "Date of Issue" },
    { "09", "Year of Expiry" },
    { "10", "Date of Expiry" },
    { "11", "Format" },
    { "12", "Emission" },
    { "13", "Perforation" },
    { "14", "Printing Type" },
    { "16", "Size" },
    { "17", "Color" },
    { "18", "Denomination" },
    { "19", "Print Run" },
    { "21", "Keyword" },
};

bool Empty(const QVariant& AValue)
{
    // Whitespace-only text counts as empty, so "  " is treated like a missing value.
    return AValue.isNull() || AValue.toString().trimmed().isEmpty();
}

// A whole number of the import table's text columns, or null.
QVariant IntegerValue(const QVariant& AText, bool ALarge)
{
    // Examples: " 1975 " gives int 1975, and "19x5" fails toLongLong and gives null. With ALarge
    // false, "3000000000" does not fit an int and gives null rather than a wrapped number.
    if (Empty(AText))
        return QVariant();
    bool ok = false;
    const qlonglong value = AText.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return QVariant();
    if (!ALarge) {
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return QVariant();
        return QVariant(int(value));
    }
    return QVariant(value);
}

// Opens an empty table of ATable that takes new rows with their IDs from AGenerator.
void OpenInsertTable(TDataSet& ADataSet, TFbConnection& AConnection, const QString& ATable, const QString& AGenerator)
{
    ADataSet.SetConnection(&AConnection);
    // ID = -1 selects no existing row as long as no record has that ID, so the dataset opens with
    // the table's columns and no rows, ready for appends.
    ADataSet.SetSQL(QStringLiteral("SELECT    * FROM    \"%1\" WHERE    (ID = -1) ").arg(ATable));
    ADataSet.UpdateTableName = ATable;
    ADataSet.KeyFields = QStringLiteral("ID");
    ADataSet.AutoIncField = QStringLiteral("ID");
    ADataSet.GeneratorName = AGenerator;
    ADataSet.Open();
}

} // namespace

// Returns the address of the matching bool member of this object, so callers can read or change
// the switch. The code is trimmed first, so " 03" finds FbSeries; a code with no entry, such as
// "08", gives nullptr. The table is a function-local static and is built once.
bool* TNimboImportFields::Switch(const QString& ACode)
{
    static const QHash<QString, bool TNimboImportFields::*> Members = {
        { QStringLiteral("01"), &TNimboImportFields::FbName },
        { QStringLiteral("02"), &TNimboImportFields::FbCountry },
        { QStringLiteral("03"), &TNimboImportFields::FbSeries },
        { QStringLiteral("04"), &TNimboImportFields::FbMichelNo },
        { QStringLiteral("05"), &TNimboImportFields::FbStanleyNo },
        { QStringLiteral("06"), &TNimboImportFields::FbIssuedYear },
        { QStringLiteral("07"), &TNimboImportFields::FbIssuedDate },
        { QStringLiteral("09"), &TNimboImportFields::FbExpiryYear },
        { QStringLiteral("10"), &TNimboImportFields::FbExpiryDate },
        { QStringLiteral("11"), &TNimboImportFields::FbFormat },
        { QStringLiteral("12"), &TNimboImportFields::FbEmission },
        { QStringLiteral("13"), &TNimboImportFields::FbPerforation },
        { QStringLiteral("14"), &TNimboImportFields::FbPrintingType },
        { QStringLiteral("16"), &TNimboImportFields::FbSize },
        { QStringLiteral("17"), &TNimboImportFields::FbColor },
        { QStringLiteral("18"), &TNimboImportFields::FbDenomination },
        { QStringLiteral("19"), &TNimboImportFields::FbPrintRun },
        { QStringLiteral("21"), &TNimboImportFields::FbKeywords },
        { QStringLiteral("22"), &TNimboImportFields::FbDescription },
    };
    const auto found = Members.constFind(ACode.trimmed());
    return found == Members.constEnd() ? nullptr : &(this->*(found.value()));
}

bool TNimboImportFields::SwitchOf(const QString& ACode) const
{
    // Reuses Switch's lookup and only reads through the pointer. A code without a switch counts as
    // off.
    const bool* value = const_cast<TNimboImportFields*>(this)->Switch(ACode);
    return value && *value;
}

const QList<TNimboImportFieldInfo>& NimboImportFieldInfos()
{
    return FieldInfos;
}

// Example: with FbSeries and FbColor off, this gives ["Series", "Color"] in FieldInfos order.
QStringList IgnoredFieldCaptions(const TNimboImportFields& AFields)
{
    QStringList captions;
    for (const TNimboImportFieldInfo& info : FieldInfos)
        if (!AFields.SwitchOf(QLatin1String(info.Code)))
            captions.append(QLatin1String(info.Caption));
    return captions;
}

QVariant ImportYearValue(const QVariant& AText)
{
    // A year must fit an int: "1975" gives 1975, while "" and "19x5" give null.
    return IntegerValue(AText, false);
}

QVariant ImportDateValue(const QVariant& AText)
{
    const QString text = AText.toString().trimmed();
    // Text of four characters or fewer is a year alone, such as "1975", and gives null instead of
    // being parsed. An invalid parse result also gives null.
    if (text.size() <= 4)
        return QVariant();
    const QDate date = IsoTextToDate(text);
    return date.isValid() ? QVariant(date) : QVariant();
}

TNimboImportResult ImportNimboRows(TFbConnection& AConnection, TDataSet* AImportTable,
    const TNimboImportFields& AFields, const TDataSet* ACountries, const TDataSet* AKeywordsSys,
    const QString& AFormName, const std::function<void(int)>& AProgress)
{
    TNimboImportResult result;
    // No table, a closed table or an empty one counts as success, with Inserted and FirstId left
    // at 0.
    if (!AImportTable || !AImportTable->Active() || AImportTable->IsEmpty()) {
        result.Ok = true;
        return result;
    }

    // The system keywords by their catalogue number, read once for every row.
    QHash<qlonglong, QVariant> keywordIds;
    // The lookup is built only when keywords are switched on. Without the dataset or either column
    // the map stays empty and no links are made. A duplicate UNIQUE_NUMBER keeps the ID of its
    // last row, because QHash::insert replaces.
    if (AFields.FbKeywords && AKeywordsSys && AKeywordsSys->Active()) {
        const TField* number = AKeywordsSys->FindField(QStringLiteral("UNIQUE_NUMBER"));
        const TField* id = AKeywordsSys->FindField(QStringLiteral("ID"));
        if (number && id)
            for (int row = 0; row < AKeywordsSys->RecordCount(); ++row) {
                const QVariant value = AKeywordsSys->RowValue(row, number->Index());
                if (!value.isNull())
                    keywordIds.insert(value.toLongLong(), AKeywordsSys->RowValue(row, id->Index()));
            }
    }

    TDataSet records;
    TDataSet keywordLinks;
    records.setObjectName(QStringLiteral("tabImportCollection"));
    keywordLinks.setObjectName(QStringLiteral("tabInsertKeywords"));
    QStringList reconcile;
    // If either dataset fails to open, the function returns Ok false with the exception text
    // before the import table is touched.
    try {
        OpenInsertTable(
            records, AConnection, QStringLiteral("STM_COLLECTION"), QStringLiteral("STM_COLLECTION_ID_GEN"));
        OpenInsertTable(
            keywordLinks, AConnection, QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("STM_COL_KEY_LINK_ID_GEN"));
    } catch (const std::exception& e) {
        result.ErrorText = QString::fromUtf8(e.what());
        return result;
    }

    // The bookmark and DisableControls let the walk below move through every row without leaving
    // the user on another row; both are undone after the try block.
    const TBookmark keep = AImportTable->GetBookmark();
    AImportTable->DisableControls();
    int prepared = 0;
    TSaveResult saved;
    try {
        // Every new ID of this import shares one generator transaction.
        const TFbGeneratorBatch generatorBatch(AConnection);
        // FieldByName's result is used without a check, so every column named below must exist in
        // the import table.
        const auto in = [AImportTable](const char* AField) {
            return AImportTable->FieldByName(QLatin1String(AField))->AsVariant();
        };
        const auto set = [&records](const char* AField, const QVariant& AValue) {
            records.FieldByName(QLatin1String(AField))->SetValue(AValue);
        };
        // Blank text is written as null, so the collection never receives "" or whitespace for
        // these columns.
        const auto setText = [&set](const char* AField, const QVariant& AValue) {
            set(AField, Empty(AValue) ? QVariant() : QVariant(AValue.toString()));
        };
        // The loop follows the table's current filter and order, so hidden rows are not imported.
        for (AImportTable->First(); !AImportTable->Eof(); AImportTable->Next()) {
            records.Append();
            CollectionInsertDefaults(records);
            // The ID is read after Append and CollectionInsertDefaults. It becomes FirstId for the
            // first row and the COL_ID of this row's keyword links.
            const QVariant recordId = records.FieldByName(QStringLiteral("ID"))->AsVariant();
            if (result.FirstId == 0)
                result.FirstId = recordId.toLongLong();

            if (AFields.FbName)
                setText("NAME", LeftCharacters(in("NAME").toString(), 200).trimmed());
            set("UNIQUE_NUMBER", IntegerValue(in("UNIQUE_NUMBER"), false));
            if (AFields.FbCountry) {
                const QVariant countryId = in("COU_ID");
                // A COU_ID of -1 is what the packet parser writes for a country number missing
                // from the system list, so such rows get no country.
                if (!countryId.isNull() && countryId.toInt() != -1) {
                    set("COU_ID", countryId);
                    if (ACountries)
                        ApplyCountryName(&records, ACountries);
                    else
                        setText("COU_NAME", in("COU_NAME"));
                }
            }
            if (AFields.FbSeries)
                setText("SERIES", in("SERIES"));
            // Catalogue codes are always copied, into NIMBO_CATALOG_NUMBER.
            setText("NIMBO_CATALOG_NUMBER", in("CATALOG_CODES"));
            if (AFields.FbMichelNo)
                setText("MICHEL_NUMBER", in("MICHEL_NUMBER"));
            if (AFields.FbStanleyNo)
                setText("STANLEY_GIBBONS_NUMBER", in("STANLEY_GIBBONS_NUMBER"));
            if (AFields.FbIssuedYear)
                set("ISSUED_YEAR", ImportYearValue(in("ISSUED_YEAR")));
            if (AFields.FbIssuedDate)
                set("ISSUED_DATE", ImportDateValue(in("ISSUED_DATE")));
            if (AFields.FbExpiryYear)
                set("EXPIRY_YEAR", ImportYearValue(in("EXPIRY_YEAR")));
            if (AFields.FbExpiryDate)
                set("EXPIRY_DATE", ImportDateValue(in("EXPIRY_DATE")));
            if (AFields.FbFormat)
                setText("FORMAT", in("FORMAT"));
            if (AFields.FbEmission)
                setText("EMISSION", in("EMISSION"));
            if (AFields.FbPerforation)
                setText("PERFORATION", in("PERFORATION"));
            if (AFields.FbPrintingType)
                setText("PRINTING_TYPE", in("PRINTING_TYPE"));
            if (AFields.FbSize)
                setText("SIZE", in("SIZE"));
            if (AFields.FbColor)
                setText("COLOR", in("COLOR"));
            if (AFields.FbDenomination)
                setText("DENOMINATION", in("FACE_VALUE"));
            if (AFields.FbPrintRun)
                set("PRINT_RUN", in("PRINT_RUN").isNull() ? QVariant() : QVariant(in("PRINT_RUN").toLongLong()));
            if (AFields.FbDescription)
                setText("DESCRIPTION", in("DESCRIPTION"));

            // KEYWORDS_ID holds numbers joined by '|'. Example: "12|5|12|99", with only 12 and 5
            // in keywordIds, gives one link for 12 and one for 5. The repeated 12 and the unknown
            // 99 are skipped, as is any item that is not a number.
            if (AFields.FbKeywords && !Empty(in("KEYWORDS_ID"))) {
                // A keyword named twice is linked once.
                QSet<qlonglong> linked;
                for (const QString& item : in("KEYWORDS_ID").toString().split(QLatin1Char('|'))) {
                    bool ok = false;
                    const qlonglong number = item.trimmed().toLongLong(&ok);
                    const auto keyword = ok ? keywordIds.constFind(number) : keywordIds.constEnd();
                    if (keyword == keywordIds.constEnd() || linked.contains(number))
                        continue;
                    linked.insert(number);
                    keywordLinks.Append();
                    keywordLinks.FieldByName(QStringLiteral("COL_ID"))->SetValue(recordId);
                    keywordLinks.FieldByName(QStringLiteral("KEY_ID"))->SetValue(keyword.value());
                    keywordLinks.Post();
                }
            }

            // The picture is stored only when the row says it has one and the bytes are non-empty.
            // Otherwise the flag is 0 and IMAGE keeps what the defaults gave it.
            const QByteArray picture = AImportTable->FieldByName(QStringLiteral("IMAGE"))->AsBytes();
            if (in("IMAGE_EXISTS").toBool() && !picture.isEmpty()) {
                set("NIMBO_IMAGE_EXISTS", 1);
                set("IMAGE", picture);
            } else {
                set("NIMBO_IMAGE_EXISTS", 0);
            }

            // The derived columns every writer keeps.
            CollectionBeforePost(records);
            // This uses the same ckMichelMinusOne mode that the packet parser uses for
            // MICHEL_NUMBER_K.
            ApplyCatalogNumberKeys(&records, ckMichelMinusOne);
            ApplyNameYear(&records);
            ApplyCatalogueChangeStamp(&records);
            records.Post();
            ++prepared;
            // Progress is reported after each Post with the running count: 1, 2, 3 and so on.
            if (AProgress)
                AProgress(prepared);
        }
        // Both datasets go in one call, records first. reconcile is passed in so that, when it
        // comes back filled after a failure, it can become the user's message below.
        saved = ApplyUpdatesAndCommit(AConnection, { &records, &keywordLinks }, reconcile);
    } catch (const std::exception& e) {
        // An exception from the loop or from the apply is turned into a failed save with its text.
        saved.Ok = false;
        saved.ErrorText = QString::fromUtf8(e.what());
    }
    // The remembered row may no longer be valid, so it is only returned to when BookmarkValid
    // allows it.
    if (AImportTable->BookmarkValid(keep))
        AImportTable->GotoBookmark(keep);
    AImportTable->EnableControls();

    if (!saved.Ok) {
        // On failure FirstId is reset and Inserted stays 0, so the caller is pointed at no
        // records. The message is the reconcile report when there are entries, otherwise the raw
        // error text.
        result.FirstId = 0;
        result.ErrorText
            = reconcile.isEmpty() ? saved.ErrorText : TesResourceString::ApplyingDataReport(AFormName, reconcile);
        return result;
    }
    result.Ok = true;
    // Every prepared row was posted and then applied in the successful save, so the count of
    // prepared rows is the count inserted.
    result.Inserted = prepared;
    return result;
}
