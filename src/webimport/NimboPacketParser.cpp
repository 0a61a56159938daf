/*
 * Turns the service's reply packets into rows of the import table, using lookup data copied
 * beforehand. TNimboLookupSnapshot::Take copies the system countries and keywords, the sort omit
 * words and the collection's catalogue numbers into plain containers. ParseRecordPacket splits a
 * reply into records and fields and passes each record to ParsePacketRecord. That function reads
 * the Base64 fields by position, cuts texts to the sizes from ImportStampColumns and fills derived
 * columns such as sort texts, catalogue keys, keyword names and NAME_YEAR. A record without a
 * storable catalogue number is skipped, and any value cut or dropped marks the record as changed,
 * so the packet can count it.
 */
#include "webimport/NimboPacketParser.h"

#include "data/DataModuleVeloraList.h"
#include "data/VeloraDerivedColumns.h"
#include "framework/TesCodec.h"
#include "framework/TesSettings.h"
#include "framework/TesWeb.h"
#include "platform/TextCharacters.h"
#include "platform/db/DataSet.h"

#include <QDate>
#include <QRegularExpression>

namespace {

int ColumnSize(const char* AColumn)
{
    const int index = ImportStampColumnIndex(QLatin1String(AColumn));
    // A column missing from ImportStampColumns has size 0, which makes Cut leave the text whole.
    return index < 0 ? 0 : ImportStampColumns().at(index).Size;
}

// AText cut to its column's size in characters, as the collection would have to store it.
QString Cut(const char* AColumn, const QString& AText)
{
    const int size = ColumnSize(AColumn);
    return size > 0 ? LeftCharacters(AText, size) : AText;
}

// Sets a text column, cut to its size; AChanged (when given: a value the service sent,
// not one derived from it) notes that the text did not fit.
void SetText(TImportStampRow& ARow, const char* AColumn, const QString& AText, bool* AChanged = nullptr)
{
    const QString kept = Cut(AColumn, AText);
    // AChanged is only ever set, never cleared, so one flag collects every cut made in a record.
    if (AChanged && kept.size() != AText.size())
        *AChanged = true;
    ARow.SetValue(QLatin1String(AColumn), kept);
}

bool WholeNumber(const QString& AText, qint64& ANumber)
{
    // The pattern allows one to nine digits, with no sign or spaces, so every accepted number fits
    // an int. "007" gives 7, while "-5", "1 2" and "1234567890" are rejected. The text is not
    // trimmed here, so callers pass trimmed text.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(AText).hasMatch())
        return false;
    ANumber = AText.toLongLong();
    return true;
}

// "yyyy-MM-dd" from characters 1-4, 6-7 and 9-10 of a date the service wrote, when
// they make a real date; empty otherwise.
QString IsoDate(const QString& AText)
{
    // Examples: "1985-07-14" is returned as it is, "1985-02-30" gives empty because it is not a
    // real date, and "1985" gives empty as a year alone.
    if (AText.length() <= 4)
        return QString();
    const QString year = AText.mid(0, 4).trimmed();
    const QString month = AText.mid(5, 2).trimmed();
    const QString day = AText.mid(8, 2).trimmed();
    if (year.isEmpty() || month.isEmpty() || day.isEmpty())
        return QString();
    const QString text = year + QLatin1Char('-') + month + QLatin1Char('-') + day;
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid() ? text : QString();
}

// Reads the record's fields by position. It holds a reference to the field list, so it must not
// outlive that list. Present tests the raw Base64 text; Value decodes it; Text also unescapes and
// trims the decoded text.
class TRecordReader
{
public:
    explicit TRecordReader(const QStringList& AFields)
        : FFields(AFields)
    { }
    bool Present(int AIndex) const { return !FFields.at(AIndex).trimmed().isEmpty(); }
    QString Value(int AIndex) const { return DecodeBase64ToText(FFields.at(AIndex)); }
    QString Text(int AIndex) const { return UnescapeWebText(Value(AIndex)).trimmed(); }

private:
    const QStringList& FFields;
};

void SetNameAndSort(TImportStampRow& ARow, const char* AColumn, const char* ASortColumn, const QString& AText,
    const QStringList& AOmit, bool& AChanged)
{
    // Only the shown text can flag a change when cut. The sort text is built from the original
    // text and the omit words, and its cut is not reported.
    SetText(ARow, AColumn, FirstLetterUpper(AText).trimmed(), &AChanged);
    SetText(ARow, ASortColumn, NameSortText(AText, AOmit));
}

// The year and the date of issue (or of expiry). The collection keeps the year as a whole
// number and the date only as a date: a year that is no number and a date text that is
// no date (not a year alone either) reach it as nothing, so they count as left out.
void SetYearAndDate(TImportStampRow& ARow, const TRecordReader& AReader, int AYearField, const char* AYear,
    const char* ADate, const char* AShow, bool& AChanged)
{
    // The year goes into both the year column and AShow. The record is also flagged when the
    // stored year is not a whole number, because the import then writes it as null; "19x5" is one
    // example.
    if (AReader.Present(AYearField)) {
        const QString year = AReader.Text(AYearField);
        SetText(ARow, AYear, year, &AChanged);
        SetText(ARow, AShow, year);
        qint64 number = 0;
        if (!WholeNumber(Cut(AYear, year), number))
            AChanged = true;
    }
    // The date is at the next field position. It overwrites AShow, so the shown text is the date
    // when both are sent. The date column gets only a valid ISO date. Text longer than four
    // characters that is not a date flags the record; four characters or fewer count as a year
    // alone and are not flagged.
    if (AReader.Present(AYearField + 1)) {
        const QString date = AReader.Text(AYearField + 1);
        SetText(ARow, AShow, date, &AChanged);
        const QString iso = IsoDate(date);
        if (!iso.isEmpty())
            SetText(ARow, ADate, iso);
        else if (date.length() > 4)
            AChanged = true;
    }
}

} // namespace

// Without Settings the omit words stay empty. Without AList only the collection numbers and omit
// words are filled. The two lists are opened when closed.
TNimboLookupSnapshot TNimboLookupSnapshot::Take(TDMVeloraList* AList, const QSet<qint64>& ACollectionNumbers)
{
    TNimboLookupSnapshot snapshot;
    snapshot.CollectionNumbers = ACollectionNumbers;
    if (Settings)
        snapshot.OmitWords = Settings->SortOmitWord;
    if (!AList)
        return snapshot;
    if (!AList->tabCountrySys->Active())
        AList->SetDataSetCountrySys(true);
    if (!AList->tabKeywordsSys->Active())
        AList->SetDataSetKeywordsSys(true);
    // UNIQUE_NUMBER is read with AsInteger, and rows without it are skipped. A duplicate number
    // keeps its last row. The controls scope and the bookmark keep each list's views and current
    // row as they were.
    const auto walk = [](TDataSet* AData, const auto& ATake) {
        TDisableControlsScope detached(AData);
        const TBookmark mark = AData->GetBookmark();
        for (AData->First(); !AData->Eof(); AData->Next()) {
            const TField* number = AData->FieldByName(QStringLiteral("UNIQUE_NUMBER"));
            if (!number->IsNull())
                ATake(number->AsInteger(), AData);
        }
        if (AData->BookmarkValid(mark))
            AData->GotoBookmark(mark);
    };
    walk(AList->tabCountrySys, [&snapshot](qint64 ANumber, TDataSet* AData) {
        snapshot.Countries.insert(ANumber,
            { AData->FieldByName(QStringLiteral("ID"))->AsInteger(),
                AData->FieldByName(QStringLiteral("NAME"))->AsString() });
    });
    walk(AList->tabKeywordsSys, [&snapshot](qint64 ANumber, TDataSet* AData) {
        snapshot.Keywords.insert(ANumber, AData->FieldByName(QStringLiteral("NAME"))->AsString());
    });
    return snapshot;
}

QString NimboNameYear(const QString& AName, const QString& AIssuedYear)
{
    // Example: ("  Edelweiss ", "1985") gives "Edelweiss (1985)". The year is used untrimmed.
    QString text = AName.trimmed();
    if (!AIssuedYear.isEmpty())
        text += QStringLiteral(" (") + AIssuedYear + QLatin1Char(')');
    return text;
}

// The fit is greedy: each id costs its length plus one separator, except the first id kept. An id
// that does not fit is dropped, but later, shorter ids may still fit. Example with AMaxLength 8
// and ["6789","12","5"]: 6789 uses 4, 12 brings it to 7, and 5 would make 9, so it is dropped and
// ADropped grows by one. ADropped is added to, never reset.
QStringList FitKeywordIds(const QStringList& AIds, int AMaxLength, int& ADropped)
{
    QStringList kept;
    int length = 0;
    for (const QString& id : AIds) {
        const int needed = int(id.length()) + (kept.isEmpty() ? 0 : 1);
        if (length + needed > AMaxLength) {
            ++ADropped;
            continue;
        }
        kept.append(id);
        length += needed;
    }
    return kept;
}

bool ParsePacketRecord(const QStringList& AFields, const TNimboLookupSnapshot& ALookups, TImportStampRow& ARow,
    int& AKeywordIdsDropped, bool* AValueChanged)
{
    bool changed = false;
    // ARow is assigned only at the end, so every early return leaves it as it was.
    if (AFields.size() < NimboPacketFieldCount)
        return false;
    const TRecordReader reader(AFields);
    TImportStampRow row;
    // Each parse gives a new GUID, so parsing the same record twice gives two different IDs.
    row.SetValue(QStringLiteral("ID"), NewGuidText());

    // The collection stores the catalogue number as a whole number; a record whose
    // number it cannot store could never be imported or recognised.
    qint64 number = 0;
    if (!reader.Present(0))
        return false;
    const QString numberText = reader.Text(0);
    if (!WholeNumber(numberText, number))
        return false;
    // The catalogue number is stored as the text that was sent; it is at most nine digits.
    SetText(row, "UNIQUE_NUMBER", numberText);
    if (reader.Present(1))
        SetNameAndSort(row, "NAME", "NAME_SORT", reader.Text(1), ALookups.OmitWords, changed);
    if (reader.Present(2)) {
        const QString country = reader.Text(2);
        SetText(row, "COU_UNIQUE_NUMBER", country, &changed);
        qint64 countryNumber = 0;
        // A country number that is not a whole number, or is not in the snapshot, gets COU_ID -1
        // and no name. ImportNimboRows treats -1 as no country.
        const auto found = WholeNumber(country, countryNumber) ? ALookups.Countries.constFind(countryNumber)
                                                               : ALookups.Countries.constEnd();
        if (found != ALookups.Countries.constEnd()) {
            row.SetValue(QStringLiteral("COU_ID"), found->Id);
            SetText(row, "COU_NAME", found->Name);
        } else {
            row.SetValue(QStringLiteral("COU_ID"), -1);
        }
    }
    if (reader.Present(3))
        SetNameAndSort(row, "SERIES", "SERIES_SORT", reader.Text(3), ALookups.OmitWords, changed);
    if (reader.Present(4))
        SetText(row, "CATALOG_CODES", reader.Text(4), &changed);
    if (reader.Present(5)) {
        SetText(row, "MICHEL_NUMBER", reader.Text(5), &changed);
        // The key is built from the stored, possibly cut, value, so it matches what the collection
        // will hold.
        const QString michel = row.Value(QStringLiteral("MICHEL_NUMBER")).toString();
        row.SetValue(QStringLiteral("MICHEL_NUMBER_K"), CatalogNumberKey(michel, ckMichelMinusOne));
    }
    if (reader.Present(6)) {
        SetText(row, "STANLEY_GIBBONS_NUMBER", reader.Text(6), &changed);
        const QString gibbons = row.Value(QStringLiteral("STANLEY_GIBBONS_NUMBER")).toString();
        row.SetValue(QStringLiteral("STANLEY_GIBBONS_NUMBER_K"), CatalogNumberKey(gibbons, ckEmptyWithoutRun));
    }
    // The issue year and date are at positions 7 and 8; the expiry year and date are at 10 and 11.
    SetYearAndDate(row, reader, 7, "ISSUED_YEAR", "ISSUED_DATE", "ISSUED_DATE_SHOW", changed);
    if (reader.Present(9))
        SetText(row, "ISSUED_BY", reader.Text(9), &changed);
    SetYearAndDate(row, reader, 10, "EXPIRY_YEAR", "EXPIRY_DATE", "EXPIRY_DATE_SHOW", changed);
    if (reader.Present(12)) {
        // A print run that is not a whole number is left out, not the whole record.
        bool ok = false;
        // Example: "12,000" fails toLongLong, so the print run is left out and the record is
        // flagged.
        const qlonglong printRun = reader.Text(12).toLongLong(&ok);
        if (ok)
            row.SetValue(QStringLiteral("PRINT_RUN"), printRun);
        else
            changed = true;
    }
    static const char* const plainTexts[]
        = { "FORMAT", "EMISSION", "PERFORATION", "PRINTING_TYPE", "SIZE", "COLOR", "FACE_VALUE" };
    // Positions 13 to 19 map onto plainTexts in order, so reordering the array moves values into
    // other columns.
    for (int field = 13; field <= 19; ++field)
        if (reader.Present(field))
            SetText(row, plainTexts[field - 13], reader.Text(field), &changed);
    if (reader.Present(20)) {
        // Only whole numbers are kept: a number cut short would name another keyword.
        QStringList ids;
        for (const QString& id : reader.Text(20).split(QLatin1Char('|')))
            if (!id.trimmed().isEmpty())
                ids.append(id.trimmed());
        // A keyword number left out is a keyword link the record will not get.
        int idsDropped = 0;
        // ColumnSize gives 0 for an unknown KEYWORDS_ID column, and a limit of 0 drops every id.
        ids = FitKeywordIds(ids, ColumnSize("KEYWORDS_ID"), idsDropped);
        AKeywordIdsDropped += idsDropped;
        if (idsDropped > 0)
            changed = true;
        QStringList names;
        // Names come only from whole-number ids found in the snapshot. Unknown ids stay in
        // KEYWORDS_ID but add no name.
        for (const QString& id : ids) {
            qint64 keyword = 0;
            if (WholeNumber(id, keyword))
                if (const auto found = ALookups.Keywords.constFind(keyword); found != ALookups.Keywords.constEnd())
                    names.append(*found);
        }
        SetText(row, "KEYWORDS_ID", ids.join(QLatin1Char('|')));
        SetText(row, "KEYWORDS", names.join(QStringLiteral(", ")));
    }
    // Only a decoded value of exactly "1", after trimming, means a picture exists.
    bool imageExists = DecodeBase64ToText(AFields.at(21)).trimmed() == QLatin1String("1");
    if (imageExists) {
        if (reader.Present(22))
            SetText(row, "IMAGE_URL", reader.Text(22), &changed);
        // Decoding is strict. An invalid or empty picture clears imageExists and flags the record
        // when field 23 was sent. When field 23 is absent, imageExists is cleared without a flag.
        const QByteArray::FromBase64Result picture = QByteArray::fromBase64Encoding(
            AFields.at(23).trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (reader.Present(23) && picture && !picture.decoded.isEmpty())
            row.SetValue(QStringLiteral("IMAGE"), picture.decoded);
        else
            imageExists = false;
        if (reader.Present(23) && !(picture && !picture.decoded.isEmpty()))
            changed = true;
    }
    row.SetValue(QStringLiteral("IMAGE_EXISTS"), imageExists);
    // NAME_YEAR is built from the stored NAME and ISSUED_YEAR, both already cut to their columns.
    const QString name = row.Value(QStringLiteral("NAME")).toString();
    const QString year = row.Value(QStringLiteral("ISSUED_YEAR")).toString();
    if (!name.isEmpty() || !year.isEmpty())
        SetText(row, "NAME_YEAR", NimboNameYear(name, year));
    // IN_COLLECTION is 1 when the catalogue number is already in the collection, -1 otherwise.
    row.SetValue(QStringLiteral("IN_COLLECTION"), ALookups.CollectionNumbers.contains(number) ? 1 : -1);
    ARow = row;
    if (AValueChanged)
        *AValueChanged = changed;
    return true;
}

TNimboPacket ParseRecordPacket(const QString& AReply, const TNimboLookupSnapshot& ALookups)
{
    TNimboPacket packet;
    QStringList records;
    QStringList fields;
    SplitBracketList(AReply, records, true);
    for (const QString& record : records) {
        SplitCommaList(record, fields);
        TImportStampRow row;
        bool used = false;
        bool changed = false;
        // An exception from one record counts that record as skipped, and the remaining records
        // are still read.
        try {
            used = ParsePacketRecord(fields, ALookups, row, packet.KeywordIdsDropped, &changed);
        } catch (const std::exception&) {
            used = false;
        }
        if (used)
            packet.Rows.append(row);
        else
            ++packet.Skipped;
        // Changed counts only records that were used; skipped records never add to it.
        if (used && changed)
            ++packet.Changed;
    }
    return packet;
}
