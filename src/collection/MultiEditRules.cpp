/*
 * Defines which fields and flags a multi-record edit can set, records the user's ticks in
 * TMultiEditChoice, and writes them into one record with ApplyMultiEditChoice. RunMultiEdit
 * applies that to each chosen row of a page dataset, then commits all rows in one save with
 * progress and stop. A failure or stop at any point drops every cached change. After the commit,
 * ReopenLookupLists and ViewByReloadNeeded use the ticked columns to decide what to refresh. The
 * table part serves the grid: MultiEditTableBeforePost derives dependent columns on each posted
 * row, and SaveMultiEditTable reverts rows that changed only their stamp before committing.
 */
#include "collection/MultiEditRules.h"

#include "browse/CollectionFields.h"
#include "browse/CollectionFilterState.h"
#include "collection/CollectionViewColumns.h"
#include "data/VeloraDerivedColumns.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"

#include <QDate>
#include <QHash>

#include <stdexcept>

namespace {

using L = TDMVeloraList;

// The list and items arguments come after the section here, while the braced initializer places
// them as items, then list.
TMultiEditField F(int ANumber, const char* ALabel, const char* AColumn, TMultiEditKind AKind, int AMaxLength, int APage,
    const char* ASection, int AList = -1, QStringList AItems = {})
{
    return { ANumber, QString::fromUtf8(ALabel), QString::fromLatin1(AColumn), AKind, AMaxLength, APage,
        QString::fromUtf8(ASection), AItems, AList };
}

// Null, or text that is only whitespace.
bool Blank(const QVariant& AValue)
{
    return AValue.isNull() || AValue.toString().trimmed().isEmpty();
}

// A column the record lacks is skipped without error.
void SetIfPresent(TDataSet* ARecord, const QString& AColumn, const QVariant& AValue)
{
    if (TField* field = ARecord->FindField(AColumn))
        field->SetValue(AValue);
}

} // namespace

const QVector<TMultiEditField>& MultiEditFields()
{
    // The numbers are lookup keys, not table order: 56 sits after 11. Page is 0 or 1, and kinds
    // with no text length carry 0. The table is built once, on first call.
    static const QVector<TMultiEditField> fields = {
        F(1, "Name:", "NAME", mkText, 200, 0, "General:"),
        F(2, "Country:", "COU_ID", mkCountry, 0, 0, "General:", L::llCountry),
        F(3, "Series:", "SERIES", mkLookup, 200, 0, "General:", L::llSeries),
        F(4, "Denomination:", "DENOMINATION", mkText, 150, 0, "General:"),
        F(5, "Michel No.:", "MICHEL_NUMBER", mkText, 20, 0, "Catalog:"),
        F(6, "Stanley G. No.:", "STANLEY_GIBBONS_NUMBER", mkText, 20, 0, "Catalog:"),
        F(7, "Scott No.:", "SCOTT_NUMBER", mkText, 20, 0, "Catalog:"),
        F(8, "Catalog No.:", "CATALOG_NUMBER", mkText, 20, 0, "Catalog:"),
        F(9, "Year of Issue:", "ISSUED_YEAR", mkYear, 4, 0, "Issued / Expiry:"),
        F(10, "Date of Issue:", "ISSUED_DATE", mkDate, 0, 0, "Issued / Expiry:"),
        F(11, "Issued By:", "ISSUED_BY", mkLookup, 150, 0, "Issued / Expiry:", L::llIssuedBy),
        F(56, "Printed By:", "PRINTING_BY", mkLookup, 150, 0, "Issued / Expiry:", L::llPrintingBy),
        F(12, "Year of Expiry:", "EXPIRY_YEAR", mkYear, 4, 0, "Issued / Expiry:"),
        F(13, "Date of Expiry:", "EXPIRY_DATE", mkDate, 0, 0, "Issued / Expiry:"),
        F(14, "Postmark:", "POSTMARK", mkLookup, 150, 0, "Postmark:", L::llPostmark),
        F(15, "City:", "POSTMARK_CITY", mkLookup, 150, 0, "Postmark:", L::llPostmarkCity),
        F(16, "Date:", "POSTMARK_DATE", mkDate, 0, 0, "Postmark:"),
        F(17, "Print Run:", "PRINT_RUN", mkInteger, 18, 0, "General:"),
        F(18, "Color:", "COLOR", mkLookup, 150, 0, "General:", L::llColor),
        F(19, "Format:", "FORMAT", mkLookup, 150, 0, "General:", L::llFormat),
        F(20, "Emission:", "EMISSION", mkLookup, 150, 0, "General:", L::llEmission),
        F(21, "Condition:", "CONDITION", mkFixedList, 0, 0, "Condition:", -1,
            CollectionPickItems(QStringLiteral("CONDITION"))),
        F(22, "Hinged:", "HINGED", mkFixedList, 0, 0, "Condition:", -1, CollectionPickItems(QStringLiteral("HINGED"))),
        F(23, "Gum Cond.:", "GUM_CONDITION", mkFixedList, 0, 0, "Condition:", -1,
            CollectionPickItems(QStringLiteral("GUM_CONDITION"))),
        F(24, "Perforation:", "PERFORATION", mkFixedLookup, 150, 0, "Size / Shape:", L::llPerforation),
        F(25, "Size:", "SIZE", mkLookup, 50, 0, "Size / Shape:", L::llSize),
        F(26, "Shape:", "SHAPE", mkLimitedList, 0, 0, "Size / Shape:", -1,
            CollectionPickItems(QStringLiteral("SHAPE"))),
        F(27, "Material:", "MATERIAL", mkLimitedList, 0, 0, "Size / Shape:", -1,
            CollectionPickItems(QStringLiteral("MATERIAL"))),
        F(28, "Printing Type:", "PRINTING_TYPE", mkLookup, 100, 0, "Size / Shape:", L::llPrintingType),
        F(29, "Custom Index:", "INDEX_CUSTOM", mkText, 30, 0, "Index:"),
        F(40, "Album:", "LOCATION_ALBUM", mkLookup, 100, 1, "Album:", L::llAlbum),
        F(41, "Page:", "LOCATION_ALBUM_PAGE", mkInteger, 9, 1, "Album:"),
        F(42, "Location:", "LOCATION1", mkLookup, 100, 1, "Album:", L::llLocation1),
        F(43, "Quantity:", "QUANTITY", mkInteger, 9, 1, "Album:"),
        F(44, "Group:", "GROUP_NAME", mkLookup, 100, 1, "Custom:", L::llGroup),
        F(45, "Custom 1:", "CUSTOM1", mkText, 50, 1, "Custom:"),
        F(46, "Custom 2:", "CUSTOM2", mkText, 50, 1, "Custom:"),
        F(47, "Description:", "DESCRIPTION", mkMemo, 4000, 1, "Notes:"),
        F(48, "Note:", "NOTE", mkMemo, 4000, 1, "Notes:"),
        F(49, "Date:", "PURCHASE_DATE", mkDate, 0, 1, "Purchase:"),
        F(50, "Price:", "PURCHASE_VALUE", mkMoney, 18, 1, "Purchase:"),
        F(51, "Quantity:", "PURCHASE_QUANTITY", mkInteger, 9, 1, "Purchase:"),
        F(52, "From:", "PURCHASE_FROM", mkLookup, 150, 1, "Purchase:", L::llPurchaseFrom),
        F(53, "Selling Value 1:", "SELL_VALUE1", mkMoney, 18, 1, "Sell:"),
        F(54, "Selling Value 2:", "SELL_VALUE2", mkMoney, 18, 1, "Sell:"),
        F(55, "Selling Value 3:", "SELL_VALUE3", mkMoney, 18, 1, "Sell:"),
    };
    return fields;
}

const TMultiEditField* MultiEditField(int ANumber)
{
    // This is a linear scan that returns the first entry with that number, or null when none has
    // it.
    for (const TMultiEditField& field : MultiEditFields())
        if (field.Number == ANumber)
            return &field;
    return nullptr;
}

QString MultiEditFieldName(int ANumber)
{
    const TMultiEditField* field = MultiEditField(ANumber);
    // An unknown number gives an empty name, which the callers treat as "skip".
    return field ? field->Column : QString();
}

const QVector<TMultiEditFlag>& MultiEditFlags()
{
    // Each pair writes -1 or 0 to the same column. The index in this vector is what TickFlag
    // stores, so the order must stay fixed.
    static const QVector<TMultiEditFlag> flags = {
        { QStringLiteral("chkOverprint"), QStringLiteral("Overprint"), QStringLiteral("OVERPRINT"), -1 },
        { QStringLiteral("chkNotOverprinted"), QStringLiteral("Not Overprinted"), QStringLiteral("OVERPRINT"), 0 },
        { QStringLiteral("chkUnused"), QStringLiteral("Unused"), QStringLiteral("UNUSED"), -1 },
        { QStringLiteral("chkUsed"), QStringLiteral("Used"), QStringLiteral("UNUSED"), 0 },
        { QStringLiteral("chkWatermark"), QStringLiteral("Watermark"), QStringLiteral("WATERMARKED"), -1 },
        { QStringLiteral("chkNotWatermarked"), QStringLiteral("Not Watermarked"), QStringLiteral("WATERMARKED"), 0 },
    };
    return flags;
}

// ---- The choice ------------------------------------------------------------------

void TMultiEditChoice::TickField(int ANumber, const QVariant& AValue)
{
    TEntry entry;
    entry.Number = ANumber;
    entry.Value = AValue;
    // Ticks are kept in the order made. ApplyMultiEditChoice writes in that order, so a later tick
    // of the same column wins.
    Ticked << entry;
}

void TMultiEditChoice::TickFlag(int AFlag)
{
    TEntry entry;
    entry.Flag = AFlag;
    Ticked << entry;
}

QStringList TMultiEditChoice::TickedColumns() const
{
    QStringList columns;
    for (const TEntry& entry : Ticked) {
        // A flag index in range maps to its flag's column, and anything else to the field number's
        // column. Unknown entries give an empty string and are dropped. Duplicates keep their
        // first position.
        const QString column = entry.Flag >= 0 && entry.Flag < MultiEditFlags().size()
            ? MultiEditFlags().at(entry.Flag).Column
            : MultiEditFieldName(entry.Number);
        if (!column.isEmpty() && !columns.contains(column))
            columns << column;
    }
    return columns;
}

bool TMultiEditChoice::CatalogueDataTicked() const
{
    for (const QString& column : TickedColumns())
        if (CatalogueDataFields().contains(column))
            return true;
    return false;
}

// ---- Writing one record ----------------------------------------------------------

void ApplyMultiEditChoice(TDataSet* ARecord, const TMultiEditChoice& AChoice, const TDataSet* ACountries)
{
    // The catalogue stamp is applied before any ticked value is written.
    if (AChoice.CatalogueDataTicked())
        ApplyCatalogueChangeStamp(ARecord, true);
    for (const TMultiEditChoice::TEntry& entry : AChoice.Ticked) {
        if (entry.Flag >= 0) {
            if (entry.Flag < MultiEditFlags().size())
                SetIfPresent(ARecord, MultiEditFlags().at(entry.Flag).Column, MultiEditFlags().at(entry.Flag).Value);
            continue;
        }
        const QString column = MultiEditFieldName(entry.Number);
        if (column.isEmpty())
            continue;
        // An empty string becomes null, so clearing a text box stores NULL. Values of other types
        // pass as they are.
        const QVariant value
            = entry.Value.typeId() == QMetaType::QString && entry.Value.toString().isEmpty() ? QVariant() : entry.Value;
        if (column == QLatin1String("COU_ID")) {
            // A blank country id is stored as null, and the name column is then derived from
            // ACountries.
            SetIfPresent(ARecord, column, Blank(value) ? QVariant() : value);
            ApplyCountryName(ARecord, ACountries);
        } else if (column == QLatin1String("NAME") || column == QLatin1String("SERIES")) {
            // A non-blank NAME or SERIES has its first letter upper-cased. A blank value is stored
            // as it came.
            SetIfPresent(ARecord, column, Blank(value) ? value : QVariant(FirstLetterUpper(value.toString())));
        } else {
            SetIfPresent(ARecord, column, value);
        }
    }

    // The key columns are recomputed after all writes, from the record's current number for each
    // ticked number column. MICHEL_NUMBER uses its own key rule.
    const QStringList ticked = AChoice.TickedColumns();
    const struct
    {
        const char* Number;
        const char* Key;
        TCatalogKeyRule Rule;
    } keys[] = {
        { "MICHEL_NUMBER", "MICHEL_NUMBER_K", ckMichelMinusOne },
        { "STANLEY_GIBBONS_NUMBER", "STANLEY_GIBBONS_NUMBER_K", ckEmptyWithoutRun },
        { "SCOTT_NUMBER", "SCOTT_NUMBER_K", ckEmptyWithoutRun },
    };
    for (const auto& key : keys)
        if (ticked.contains(QLatin1String(key.Number)))
            if (const TField* number = ARecord->FindField(QString::fromLatin1(key.Number)))
                SetIfPresent(ARecord, QString::fromLatin1(key.Key), CatalogNumberKey(number->AsString(), key.Rule));
    // The name-year derivation runs after both inputs have their new values.
    if (ticked.contains(QLatin1String("NAME")) || ticked.contains(QLatin1String("ISSUED_YEAR")))
        ApplyNameYear(ARecord);
    if (AChoice.RemoveMainPicture)
        SetIfPresent(ARecord, QStringLiteral("IMAGE"), QVariant());
}

// ---- The run ---------------------------------------------------------------------

namespace {
// Raised inside the save when the user stops it: the save rolls back.
class EMultiEditStopped : public std::runtime_error
{
public:
    EMultiEditStopped()
        : std::runtime_error("Stopped.")
    { }
};
} // namespace

// Phase one edits and posts each chosen row into the page's cached updates. Phase two applies them
// and commits in one save. result.Edited counts the rows posted in phase one.
TMultiEditResult RunMultiEdit(TFbConnection& AConnection, TDataSet& APage, const QList<qint64>& AIds,
    const TMultiEditChoice& AChoice, const TDataSet* ACountries, const QString& AFormName,
    const std::function<bool(TMultiEditStage, int)>& AProgress)
{
    TMultiEditResult result;
    // Whatever ends the run early, nothing of it stays behind in the page.
    const auto dropAll = [&APage] {
        if (APage.Editing())
            APage.Cancel();
        APage.CancelUpdates();
    };
    // Each record is found by a bookmark taken in one pass, not by a search of the page
    // per record: a large selection would otherwise cost the page's size for each record.
    QHash<qint64, TBookmark> rows;
    const TField* idField = APage.FieldByName(QStringLiteral("ID"));
    // This is one pass over the page. If an ID appears twice, the later row's bookmark is kept.
    for (APage.First(); !APage.Eof(); APage.Next())
        rows.insert(idField->AsLargeInt(), APage.GetBookmark());
    int done = 0;
    for (const qint64 id : AIds) {
        const auto row = rows.constFind(id);
        // Ids not on the page, or whose bookmark can't be reached, are skipped but still counted
        // in done, so progress reaches the size of AIds.
        if (row != rows.constEnd() && APage.GotoBookmark(row.value())) {
            try {
                APage.Edit();
                ApplyMultiEditChoice(&APage, AChoice, ACountries);
                APage.Post();
                ++result.Edited;
            } catch (const std::exception& e) {
                result.Outcome = moPostFailed;
                result.ErrorText = TesResourceString::PostingDataError(AFormName, APage.Name(), ErrorTextOf(e));
                dropAll();
                return result;
            }
        }
        ++done;
        // Progress is reported after each id. A false answer stops the run and drops everything; a
        // null AProgress never stops it.
        if (AProgress && !AProgress(msEditing, done)) {
            result.Outcome = moStopped;
            dropAll();
            return result;
        }
    }

    bool stopped = false;
    // A stop is thrown to leave the save, which then rolls back. The flag tells a stop from a
    // failure, because both come back as !saved.Ok.
    const auto goOn = [&](TMultiEditStage AStage, int ADone) {
        if (AProgress && !AProgress(AStage, ADone)) {
            stopped = true;
            throw EMultiEditStopped();
        }
    };
    int written = 0;
    // Extra pictures are removed inside the same transaction, for every id in AIds, including ids
    // that were not on the page. The answer to the committing report is ignored.
    const TSaveStatements lastSteps = [&](TFbTransaction& ATransaction) {
        if (AChoice.RemoveAdditionalPictures)
            for (const qint64 id : AIds)
                AConnection.Execute(
                    QStringLiteral("DELETE FROM STM_IMAGE WHERE COL_ID = ?"), { QVariant(id) }, &ATransaction);
        // The last moment a stop can roll the run back.
        goOn(msWriting, written);
        if (AProgress)
            AProgress(msCommitting, written);
    };
    QStringList reconcile;
    const TSaveResult saved
        = ApplyUpdatesAndCommit(AConnection, { &APage }, reconcile, lastSteps, {}, [&] { goOn(msWriting, written++); });
    if (!saved.Ok) {
        // A stop carries no error text. A failure reports the reconcile errors when there are any,
        // otherwise the save's own text.
        result.Outcome = stopped ? moStopped : moSaveFailed;
        if (!stopped)
            result.ErrorText
                = reconcile.isEmpty() ? saved.ErrorText : TesResourceString::ApplyingDataReport(AFormName, reconcile);
        dropAll();
        return result;
    }
    result.Outcome = moSaved;
    return result;
}

// ---- After the commit ------------------------------------------------------------

QString ReopenLookupLists(TDMVeloraList& ALists, const QStringList& AColumns)
{
    QStringList failures;
    // The lists of each collection field whose column was ticked are reopened. A failure doesn't
    // stop the rest; the texts are joined, and the result is empty when all succeed.
    for (const TCollectionField& field : CollectionFields()) {
        if (field.Column.isEmpty() || !AColumns.contains(field.Column))
            continue;
        for (const TDMVeloraList::TLookupList list : field.Lists) {
            try {
                ALists.SetDataSet(list, true);
            } catch (const std::exception& e) {
                failures << ErrorTextOf(e);
            }
        }
    }
    return failures.join(QLatin1Char('\n'));
}

bool ViewByReloadNeeded(int AViewByIndex, const QStringList& AColumns)
{
    // The keywords view never needs a reload; any other view needs one when its grouping column
    // was ticked.
    if (AViewByIndex == vbKeywords)
        return false;
    const TCollectionField* field = GroupableField(AViewByIndex);
    return field && !field->Column.isEmpty() && AColumns.contains(field->Column);
}

// ---- The table -------------------------------------------------------------------

const QStringList& MultiEditTableLookupColumns()
{
    static const QStringList columns = { QStringLiteral("SERIES"), QStringLiteral("COLOR"), QStringLiteral("EMISSION"),
        QStringLiteral("FORMAT"), QStringLiteral("ISSUED_BY"), QStringLiteral("PERFORATION"), QStringLiteral("SIZE"),
        QStringLiteral("PRINTING_TYPE"), QStringLiteral("PRINTING_BY"), QStringLiteral("POSTMARK"),
        QStringLiteral("POSTMARK_CITY"), QStringLiteral("LOCATION_ALBUM"), QStringLiteral("LOCATION1"),
        QStringLiteral("GROUP_NAME"), QStringLiteral("PURCHASE_FROM") };
    return columns;
}

// Runs on each posted grid row. It derives dependent columns and adds the names of changed columns
// to AChanged for later refreshes.
void MultiEditTableBeforePost(TDataSet& ARecord, TDMVeloraList* ALists, QSet<QString>& AChanged)
{
    const auto changed = [&ARecord](const QString& AColumn) { return FieldChanged(ARecord.FindField(AColumn)); };

    if (changed(QStringLiteral("COU_ID"))) {
        // With no lists, the country name is derived from a null country set.
        ApplyCountryName(&ARecord, ALists ? ALists->tabCountry : nullptr);
        AChanged << QStringLiteral("COU_ID");
    }
    if (changed(QStringLiteral("ISSUED_YEAR")))
        AChanged << QStringLiteral("ISSUED_YEAR");
    for (const QString& column : MultiEditTableLookupColumns()) {
        if (!changed(column))
            continue;
        AChanged << column;
        const QString value = ARecord.FieldByName(column)->AsString();
        // The column is still recorded when its value is blank or there are no lists; only the
        // in-memory list update is skipped.
        if (!ALists || value.trimmed().isEmpty())
            continue;
        for (const TCollectionField& field : CollectionFields())
            if (field.Column == column)
                for (const TDMVeloraList::TLookupList list : field.Lists)
                    ALists->AddInMemoryValue(list, value);
    }
    // These columns are only recorded; nothing is derived from them.
    for (const char* column : { "CONDITION", "HINGED", "GUM_CONDITION", "SHAPE", "MATERIAL" })
        if (changed(QString::fromLatin1(column)))
            AChanged << QString::fromLatin1(column);
    if (changed(QStringLiteral("NAME")) || changed(QStringLiteral("ISSUED_YEAR")))
        ApplyNameYear(&ARecord);
    // The key is the number's digit run, never its text: "12a" keys as 12.
    const struct
    {
        const char* Number;
        const char* Key;
    } keys[] = { { "MICHEL_NUMBER", "MICHEL_NUMBER_K" }, { "STANLEY_GIBBONS_NUMBER", "STANLEY_GIBBONS_NUMBER_K" },
        { "SCOTT_NUMBER", "SCOTT_NUMBER_K" } };
    for (const auto& key : keys)
        if (changed(QString::fromLatin1(key.Number)))
            SetIfPresent(&ARecord, QString::fromLatin1(key.Key),
                CatalogNumberKey(ARecord.FieldByName(QString::fromLatin1(key.Number))->AsString(), ckEmptyWithoutRun));
    // The stamp is applied on every post; RevertUnchangedRows later undoes rows where it is the
    // only change.
    ApplyCatalogueChangeStamp(&ARecord);
}

namespace {
// A row the grid posted with nothing but the last-edit stamp changed (a cell given back
// its own value) is not a change of the record: it is reverted, so it is not written.
void RevertUnchangedRows(TDataSet& APage)
{
    // The current row is restored afterwards, if its bookmark is still valid.
    const TBookmark current = APage.GetBookmark();
    for (int row = 0; row < APage.RecordCount(); ++row) {
        if (APage.RowStatus(row) != usModified)
            continue;
        // Row indexes count from 0 and record numbers from 1.
        APage.SetRecNo(row + 1);
        bool changed = false;
        for (int index = 0; index < APage.FieldCount() && !changed; ++index) {
            const TField* field = APage.Fields(index);
            // Display-only fields and the stamp are ignored. The loop stops at the first real
            // change.
            if (field->DisplayOnly() || field->FieldName() == QLatin1String("RECORD_LAST_EDIT"))
                continue;
            changed = FieldChanged(field);
        }
        if (!changed)
            APage.RevertRecord();
    }
    if (APage.BookmarkValid(current))
        APage.GotoBookmark(current);
}
} // namespace

TSaveResult SaveMultiEditTable(TFbConnection& AConnection, TDataSet& APage, QStringList& AReconcileErrors)
{
    TSaveResult result;
    try {
        // A row still being edited is posted first, so the scan sees it. Any error returns its
        // text without applying anything.
        APage.CheckBrowseMode();
        RevertUnchangedRows(APage);
    } catch (const std::exception& e) {
        result.ErrorText = ErrorTextOf(e);
        return result;
    }
    return ApplyUpdatesAndCommit(AConnection, { &APage }, AReconcileErrors);
}
