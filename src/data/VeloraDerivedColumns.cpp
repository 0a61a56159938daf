/*
 * Derives a collection record's stored columns from the columns the user edits. It upper-cases the
 * first letter of name and series and writes their sort texts, turns catalogue numbers into
 * integer keys, and builds the name-and-year text. It also stamps edits to catalogue data and
 * fills the country name from a loaded countries dataset. Each Apply function works on the
 * dataset's current record, looks fields up by name and skips any the dataset lacks. FieldChanged
 * compares each value with its old value, so the name rules and the stamp act only on columns that
 * were edited.
 */
#include "data/VeloraDerivedColumns.h"

#include "framework/TesFunctions.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"

#include <QDateTime>
#include <QUuid>

namespace {

// A value counts as empty when it is invalid, null or an empty string; a zero number is not empty.
bool IsEmptyValue(const QVariant& AValue)
{
    return !AValue.isValid() || AValue.isNull()
        || (AValue.typeId() == QMetaType::QString && AValue.toString().isEmpty());
}

// A null differs from every value, an empty text included, as in the modified-record test.
bool SameValue(const QVariant& ALeft, const QVariant& ARight)
{
    const bool LeftNull = !ALeft.isValid() || ALeft.isNull();
    const bool RightNull = !ARight.isValid() || ARight.isNull();
    if (LeftNull || RightNull)
        return LeftNull == RightNull;
    return ALeft == ARight;
}

// A field the dataset does not have is skipped without error, so the Apply functions also run on
// datasets holding only some of the columns.
void SetIfPresent(TDataSet* ARecord, const QString& AField, const QVariant& AValue)
{
    if (TField* Field = ARecord->FindField(AField))
        Field->SetValue(AValue);
}

// First-letter rule and sort text of one name column, only when the column changed.
void ApplyNameRule(TDataSet* ARecord, const QString& AField, const QString& ASortField)
{
    // Only a non-blank value is capitalised, and it is written back only when that changes it. The
    // sort text is then built from the field's value after that step.
    TField* Field = ARecord->FindField(AField);
    if (!Field || !FieldChanged(Field))
        return;
    const QString Value = Field->AsString();
    if (!Value.trimmed().isEmpty()) {
        const QString Upper = FirstLetterUpper(Value);
        if (Upper != Value)
            Field->SetAsString(Upper);
    }
    SetIfPresent(ARecord, ASortField, NameSortText(Field->AsString()));
}

} // namespace

QString FirstLetterUpper(const QString& AText)
{
    if (AText.isEmpty())
        return AText;
    // Only ASCII a–z are raised: "zeta" becomes "Zeta", while "élan" and "1st" are returned
    // unchanged.
    const QChar First = AText.at(0);
    if (First < QLatin1Char('a') || First > QLatin1Char('z'))
        return AText;
    QString Result = AText;
    Result[0] = First.toUpper();
    return Result;
}

QString NameSortText(const QString& AName, const QStringList& AOmitWords)
{
    // The article is stripped first, then the text is trimmed and capitalised, so the sort text
    // starts with the next word in upper case.
    return FirstLetterUpper(StripLeadingArticle(AName, AOmitWords).trimmed());
}

QString NameSortText(const QString& AName)
{
    // Without settings, no words are stripped.
    return NameSortText(AName, Settings ? Settings->SortOmitWord : QStringList());
}

QVariant CatalogNumberKey(const QString& ANumber, TCatalogKeyRule ARule)
{
    if (ANumber.trimmed().isEmpty())
        return QVariant();
    // A run of one to nine digits becomes the key, and nine digits always fit in an int. A longer
    // run, or none, gives -1 under ckMichelMinusOne and null otherwise. Blank input gives null
    // under either rule.
    const QString Run = ExtractDigits(ANumber, true);
    if (Run.length() >= 1 && Run.length() <= 9)
        return Run.toInt();
    return ARule == ckMichelMinusOne ? QVariant(-1) : QVariant();
}

QString NameYearText(const QVariant& AName, const QVariant& AIssuedYear)
{
    const QString Name = IsEmptyValue(AName) ? QString() : AName.toString();
    const QString Year = IsEmptyValue(AIssuedYear) ? QString() : AIssuedYear.toString();
    // An empty part leaves its place blank: name "Rose" with no year gives "Rose  ()".
    return Name + QStringLiteral("  (") + Year + QLatin1Char(')');
}

QString IndexAutoShowText(qint64 AId)
{
    return IntToZeroPadded(AId, 7);
}

QString NewGuidText()
{
    // The braced, upper-case form of a new random UUID.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// The fields whose change stamps a record's catalogue data (CatalogueDataChanged,
// ApplyCatalogueChangeStamp).
const QStringList& CatalogueDataFields()
{
    static const QStringList Fields = {
        QStringLiteral("COU_ID"),
        QStringLiteral("SERIES"),
        QStringLiteral("ISSUED_YEAR"),
        QStringLiteral("EMISSION"),
        QStringLiteral("FORMAT"),
        QStringLiteral("PERFORATION"),
        QStringLiteral("PRINTING_TYPE"),
        QStringLiteral("NAME"),
        QStringLiteral("MICHEL_NUMBER"),
        QStringLiteral("STANLEY_GIBBONS_NUMBER"),
        QStringLiteral("ISSUED_DATE"),
        QStringLiteral("EXPIRY_DATE"),
        QStringLiteral("EXPIRY_YEAR"),
        QStringLiteral("PRINT_RUN"),
        QStringLiteral("DENOMINATION"),
    };
    return Fields;
}

bool FindCountryName(const TDataSet* ACountries, const QVariant& ACountryId, QString& AName)
{
    if (!ACountries || !ACountries->Active() || IsEmptyValue(ACountryId))
        return false;
    const TField* Id = ACountries->FindField(QStringLiteral("ID"));
    const TField* Name = ACountries->FindField(QStringLiteral("NAME"));
    if (!Id || !Name)
        return false;
    bool Ok = false;
    // A country id that does not convert to an integer finds no name.
    const qlonglong Wanted = ACountryId.toLongLong(&Ok);
    if (!Ok)
        return false;
    // A linear scan of the loaded rows that returns the first match. Ids are compared as 64-bit
    // integers, so a text "12" matches the number 12.
    for (int Row = 0; Row < ACountries->RecordCount(); ++Row) {
        const QVariant Value = ACountries->RowValue(Row, Id->Index());
        if (!IsEmptyValue(Value) && Value.toLongLong() == Wanted) {
            AName = ACountries->RowValue(Row, Name->Index()).toString();
            return true;
        }
    }
    return false;
}

bool FieldChanged(const TField* AField)
{
    if (!AField)
        return false;
    const QVariant Old = AField->OldValue();
    const QVariant Value = AField->AsVariant();
    // An inserted row has no old value: anything but an empty value is new.
    if (!Old.isValid() || Old.isNull())
        return !IsEmptyValue(Value);
    // Because null differs from an empty text, clearing a value from "" to null counts as a
    // change.
    return !SameValue(Value, Old);
}

void ApplyNameAndSeriesRules(TDataSet* ARecord)
{
    ApplyNameRule(ARecord, QStringLiteral("NAME"), QStringLiteral("NAME_SORT"));
    ApplyNameRule(ARecord, QStringLiteral("SERIES"), QStringLiteral("SERIES_SORT"));
}

void ApplyCatalogNumberKeys(TDataSet* ARecord, TCatalogKeyRule AMichelRule)
{
    const struct
    {
        const char* Number;
        const char* Key;
        TCatalogKeyRule Rule;
    } Keys[] = {
        { "MICHEL_NUMBER", "MICHEL_NUMBER_K", AMichelRule },
        { "STANLEY_GIBBONS_NUMBER", "STANLEY_GIBBONS_NUMBER_K", ckEmptyWithoutRun },
        { "SCOTT_NUMBER", "SCOTT_NUMBER_K", ckEmptyWithoutRun },
    };
    // Each key is written only when its number column exists. Only Michel takes the caller's rule;
    // the other two catalogues always use ckEmptyWithoutRun.
    for (const auto& Key : Keys) {
        const TField* Number = ARecord->FindField(QString::fromLatin1(Key.Number));
        if (Number)
            SetIfPresent(ARecord, QString::fromLatin1(Key.Key), CatalogNumberKey(Number->AsString(), Key.Rule));
    }
}

void ApplyNameYear(TDataSet* ARecord)
{
    const TField* Name = ARecord->FindField(QStringLiteral("NAME"));
    const TField* Year = ARecord->FindField(QStringLiteral("ISSUED_YEAR"));
    SetIfPresent(ARecord, QStringLiteral("NAME_YEAR"),
        NameYearText(Name ? Name->AsVariant() : QVariant(), Year ? Year->AsVariant() : QVariant()));
}

bool CatalogueDataChanged(const TDataSet* ARecord)
{
    for (const QString& Name : CatalogueDataFields())
        if (FieldChanged(ARecord->FindField(Name)))
            return true;
    return false;
}

bool ApplyCatalogueChangeStamp(TDataSet* ARecord, bool AForce)
{
    // AForce stamps even when no catalogue field changed. The result tells the caller whether a
    // stamp was written.
    if (!AForce && !CatalogueDataChanged(ARecord))
        return false;
    // Written as the current local time.
    SetIfPresent(ARecord, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT"), QDateTime::currentDateTime());
    return true;
}

void ApplyCountryName(TDataSet* ARecord, const TDataSet* ACountries)
{
    TField* CountryId = ARecord->FindField(QStringLiteral("COU_ID"));
    if (!CountryId)
        return;
    QString Name;
    if (FindCountryName(ACountries, CountryId->AsVariant(), Name)) {
        SetIfPresent(ARecord, QStringLiteral("COU_NAME"), Name);
        return;
    }
    // When no name is found, the id is cleared along with the name, so the record never keeps an
    // id without a name. This also happens when the countries dataset is missing or inactive.
    if (!CountryId->IsNull())
        CountryId->Clear();
    SetIfPresent(ARecord, QStringLiteral("COU_NAME"), QVariant());
}
