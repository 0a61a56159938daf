#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class TDataSet;
class TField;

// The columns of a collection record that follow from other columns: sort texts, the
// upper-cased first letter of name and series, catalogue-number sort keys, the name with
// its year, the padded auto index, the record's GUID, the stamp of the last change to
// catalogue data and the copied country name. Every writer of records (dataset events,
// record editor, bulk edits, web import, sample import) calls these routines, so that a
// record looks the same whoever wrote it.
//
// The value routines are pure and safe on any thread. The appliers write the current
// row of a dataset in edit or insert state and belong to the user-interface thread.

// --- Values.

// AText with its first character upper-cased when it is one of a to z; other first
// characters (a blank, an accented letter, a digit) stay as they are.
QString FirstLetterUpper(const QString& AText);

// The sort text of a name or series: a leading word of AOmitWords dropped, trimmed, and
// the first character upper-cased when it is one of a to z. An empty or blank name gives
// an empty text.
QString NameSortText(const QString& AName, const QStringList& AOmitWords);
// The same with the omitted leading words of Settings (none while there is no Settings).
QString NameSortText(const QString& AName);

// Which value a catalogue number without a usable run of digits gets.
enum TCatalogKeyRule {
    ckEmptyWithoutRun, // the key stays empty (record editor, multi-record edit table)
    ckMichelMinusOne // -1 for a number with text but no run of 1 to 9 digits (Michel, written
                     // by the web download, the in-grid save and the multi-record edit)
};

// The sort key of a catalogue number: the first run of the digits 0 to 9 as an integer
// when it has 1 to 9 digits. A blank number always gives null; a number with text but no
// such run (no digit, or 10 digits or more) gives -1 under ckMichelMinusOne, else null.
QVariant CatalogNumberKey(const QString& ANumber, TCatalogKeyRule ARule = ckEmptyWithoutRun);

// "<name>  (<year>)": the name, two blanks and the issue year in parentheses; a missing
// name or year leaves its place empty, as the collection query computes it.
QString NameYearText(const QVariant& AName, const QVariant& AIssuedYear);

// The record ID as the 7-digit auto index ("0000042").
QString IndexAutoShowText(qint64 AId);

// A new GUID in its 38-character registry form, upper case, with braces.
QString NewGuidText();

// The columns whose change counts as a change of the record's catalogue data, which the
// web catalogue also delivers: a save that changes one of them stamps
// RECORD_LAST_NIMBO_DATA_EDIT. SCOTT_NUMBER is not among them.
const QStringList& CatalogueDataFields();

// The NAME of the row of ACountries (a country list with ID and NAME) whose ID is
// ACountryId, read without moving the list's current row. False when the ID is empty or
// the list is closed or lacks it.
bool FindCountryName(const TDataSet* ACountries, const QVariant& ACountryId, QString& AName);

// --- Field helpers.

// Whether the field's value differs from the one loaded or last committed; for an
// inserted row a value that is not empty counts as a change.
bool FieldChanged(const TField* AField);

// --- Appliers over the current row of a dataset in edit or insert state. Fields the
// dataset lacks are skipped, so the routines serve every record dataset.

// NAME and SERIES, each only when it changed: the first letter upper-cased when the
// trimmed text is not empty, and the sort text (NAME_SORT, SERIES_SORT) recomputed,
// an empty value giving an empty sort text.
void ApplyNameAndSeriesRules(TDataSet* ARecord);

// MICHEL_NUMBER_K, STANLEY_GIBBONS_NUMBER_K and SCOTT_NUMBER_K from their numbers;
// AMichelRule decides the Michel key, the other two never take -1.
void ApplyCatalogNumberKeys(TDataSet* ARecord, TCatalogKeyRule AMichelRule);

// NAME_YEAR from NAME and ISSUED_YEAR.
void ApplyNameYear(TDataSet* ARecord);

// Whether one of the catalogue data columns of the current row changed.
bool CatalogueDataChanged(const TDataSet* ARecord);

// Stamps RECORD_LAST_NIMBO_DATA_EDIT with the current date and time when catalogue data
// changed (or always with AForce, for keyword edits). Returns whether it stamped.
bool ApplyCatalogueChangeStamp(TDataSet* ARecord, bool AForce = false);

// COU_NAME from ACountries for the row's COU_ID. A COU_ID that is empty or that the list
// lacks empties both columns, so a record never names a country it does not point to.
void ApplyCountryName(TDataSet* ARecord, const TDataSet* ACountries);
