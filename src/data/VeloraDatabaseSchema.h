#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The collection database's schema, declared once as data. The creation script is
// built from these tables and nothing else in the program describes the schema, so
// a new table or column is added here and only here.
//
// Pure functions and constant data: no database access, safe on any thread.

struct TVeloraColumnDef
{
    QString Name;
    QString SqlType; // the column's type as the DDL writes it, with its character set and collation
};

struct TVeloraIndexDef
{
    QString Name;
    QStringList Columns;
    bool Descending = false;
};

struct TVeloraTableDef
{
    QString Name;
    QVector<TVeloraColumnDef> Columns; // in table order; ID first
    QVector<TVeloraIndexDef> Indexes; // besides the primary key on ID
    // Indexes that the pages' sorts walk: not part of the creation script, made after it
    // and, when missing, on opening a file (EnsureVeloraIndexes), so files of any age
    // get them and stay readable by the same rules.
    QVector<TVeloraIndexDef> SortIndexes;
    QString Generator; // fills ID through the key trigger
    QString KeyTrigger;
    int KeyTriggerPosition = 0;
};

// The database owner of every collection file; the embedded engine checks no password,
// but the creation statement names them and the connection sends them.
inline const QString VeloraDbUserName = QStringLiteral("sysdba");
inline const QString VeloraDbPassword = QStringLiteral("masterkey");
inline const int VeloraDbPageSize = 16384;

// The ten tables in creation order.
const QVector<TVeloraTableDef>& VeloraTables();
// The table of that name, or nullptr.
const TVeloraTableDef* FindVeloraTable(const QString& ATableName);
// The characters a text column holds (its declared length); 0 for a column of another
// type or one the table does not have. Every editor of the column stops there.
int VeloraTextSize(const QString& ATableName, const QString& AColumnName);

// "CREATE [DESCENDING] INDEX name ON table (columns);".
QString VeloraCreateIndexSql(const TVeloraTableDef& ATable, const TVeloraIndexDef& AIndex);

// The DDL of one table: "CREATE TABLE ... ( ... );".
QString VeloraCreateTableSql(const TVeloraTableDef& ATable);
// The key trigger of a table, as one script line with its own terminator switch.
QString VeloraKeyTriggerSql(const TVeloraTableDef& ATable);

// The lines of the creation script for a new database file AFileName: the creation
// statement, every table with its key, indexes, generator and key trigger, the two
// record-count triggers, the seed rows and the foreign keys. Several statements may
// share a line; the script runner splits them.
QStringList VeloraCreationScript(const QString& AFileName);

// ---- The program's own objects beside the tables
// Generators of the program's own and the triggers that move them, made in every file it
// creates or opens (EnsureVeloraSchemaObjects, data/VeloraSchemaObjects): the data version
// (data/VeloraDataVersion), the marks (data/VeloraMarks) and the stamp of kept counts. The
// tables and columns stay as they are, so older files and other tools read them unchanged.

// Moved by every write to the tables whose rows the counts read.
inline const QString VeloraDataVersionGenerator = QStringLiteral("GEN_VELORA_DATA_VERSION");
// Whether every keyword link names a record: the mark and its checked number.
inline const QString VeloraKeyLinkMarkGenerator = QStringLiteral("GEN_VELORA_KEY_LINK_MARK");
inline const QString VeloraKeyLinkCheckedGenerator = QStringLiteral("GEN_VELORA_KEY_LINK_CHECKED");
// Whether every record's country name is its country's: the mark and its checked number.
inline const QString VeloraCountryNameMarkGenerator = QStringLiteral("GEN_VELORA_COUNTRY_NAME_MARK");
inline const QString VeloraCountryNameCheckedGenerator = QStringLiteral("GEN_VELORA_COUNTRY_NAME_CHECKED");
// A number the program writes into the file whenever it keeps results computed from it
// (TCountsStore): a copy of the file from before, or another file put in its place, does
// not carry it.
inline const QString VeloraFileStampGenerator = QStringLiteral("GEN_VELORA_FILE_STAMP");
// Which version of the objects below the file holds.
inline const QString VeloraObjectsVersionGenerator = QStringLiteral("GEN_VELORA_OBJECTS_VERSION");
// Raised with every change of a trigger below or of what it moves: a file holding another
// version gets every trigger again, and what they kept is no longer trusted.
inline constexpr qint64 VeloraObjectsVersion = 1;

struct TVeloraTriggerDef
{
    QString Name;
    QString Table;
    QString Generator; // the one it moves
    QString Sql; // CREATE OR ALTER TRIGGER ...: makes it, or gives an existing one this body
};

// Which of the text columns the groupings read a record holds a value in (NULL counts as
// none, '' as one): the index key VeloraHeldValuesKey, one bit a column. Through its index a
// grouping learns with a few index probes that no record holds a value in a column, where
// asking the records reads every one of them in full. An index of its own, kept by the
// engine: it moves no generator and needs no check. A changed key gets a new index name.
inline const QString VeloraHeldValuesIndex = QStringLiteral("IDX_VELORA_HELD_VALUES1");
// The columns of STM_COLLECTION in the key, bit 0 first.
const QStringList& VeloraHeldValueColumns();
// "IIF(SERIES IS NULL, 0, 1) + IIF(FORMAT IS NULL, 0, 2) + ...", the columns unqualified:
// a query names the key in these very words for the engine to take the index.
const QString& VeloraHeldValuesKey();
// The bit of AColumn (as the schema names it) in the key; 0 for a column without one.
qint64 VeloraHeldValueBit(const QString& AColumn);

struct TVeloraOwnIndexDef
{
    QString Name;
    QString Sql; // CREATE INDEX ...
};
// Every index of the program's own beside the tables' (made by EnsureVeloraSchemaObjects).
const QVector<TVeloraOwnIndexDef>& VeloraOwnIndexes();

// Every generator of the program's own above, the version's last.
const QStringList& VeloraOwnGenerators();
// Every trigger that moves one of them.
const QVector<TVeloraTriggerDef>& VeloraOwnTriggers();
// The tables whose rows the counts read: a trigger on each moves the data version.
const QStringList& VeloraDataVersionTables();
// The condition "the record aliased AAlias has neither country nor name, or its country's
// name": what the country name mark's triggers and its check both ask.
QString VeloraCountryNameInStepSql(const QString& AAlias);

// ---- The search texts
// A search over all fields compares a typed text with the start of ten fields and with
// the whole of four (the catalogue numbers). Over the wide records of the collection that
// is a pass reading every record whole, however few match. Each record's searched fields
// are therefore kept, upper-cased, in a narrow table of the program's own
// (VeloraSearchTextTable, one row per record: COL_ID, STARTS_TEXT, WITHIN_TEXT), written by
// a trigger on the collection (VeloraSearchTextTrigger) whenever a record is written, so
// every writer (the editors, Multi Edit, imports, deletes, other tools) keeps it in step.
// The table and trigger are made, and the texts filled, in every file the program creates
// or opens (EnsureVeloraSchemaObjects); the collection's own tables stay as they are.
//
// Each text is the fields' values, each after a separator (ASCII 1) and one more at the
// end: a text holding no separator can match only within one field, and one that follows
// a separator only at a field's start. The engine compares LIKE under UNICODE_CI by
// upper-casing both sides one character at a time, which its UPPER does too, so the
// upper-cased texts compared byte for byte match exactly what that LIKE matches (accents
// count: "é" does not find "E"). A separator inside a value is kept as ASCII 2; a typed
// text holding either character is searched the old way (VeloraSearchTextCondition).
inline const QString VeloraSearchTextTable = QStringLiteral("VELORA_SEARCH_TEXT");
inline const QString VeloraSearchTextTrigger = QStringLiteral("TRG_VELORA_SEARCH_TEXT");

struct TVeloraSearchedField
{
    QString Column; // of STM_COLLECTION; ID stands for the record number shown
    bool Anywhere = false; // matched anywhere in the value, else from its start
};
// The searched fields in the order of the search box's field list.
const QVector<TVeloraSearchedField>& VeloraSearchedFields();
// The value a search compares for AField of the record aliased AAlias, as the search
// over one field writes it: "COL.NAME", or the 7-digit record number for ID.
QString VeloraSearchedFieldSql(const TVeloraSearchedField& AField, const QString& AAlias);

// The CREATE TABLE of the search texts, the trigger that keeps them (CREATE OR ALTER), the
// texts of every record as a SELECT (COL_ID, STARTS_TEXT, WITHIN_TEXT), and the statement
// that fills the table with them (into an empty table).
QString VeloraSearchTextTableSql();
QString VeloraSearchTextTriggerSql();
QString VeloraSearchTextsOfRecordsSql();
QString VeloraSearchTextFillSql();
// The condition over the search texts aliased AAlias that holds for a record exactly when
// some field starts with AText or, for the catalogue numbers, holds it anywhere, without
// regard to case as UNICODE_CI compares; every character of AText stands for itself.
// Empty when AText is empty or holds a character the texts use as a separator.
QString VeloraSearchTextCondition(const QString& AAlias, const QString& AText);

// Sections of the lookup data file.
enum TLookupSection { lsNone = 0, lsCountry = 1, lsKeywords = 2 };

// The section a decoded lookup-file line starts ("COUNTRY", "KEYWORDS", compared
// trimmed with exact case), or lsNone for a data line.
TLookupSection LookupSectionOfLine(const QString& ADecodedLine);

// Turns a decoded "number|name" line of a lookup section into the INSERT of a system
// country or keyword. Empty for a line that cannot make a row: no section, fewer than
// two fields, a number that is not an integer (it goes into the statement unquoted,
// so nothing else may pass), or an empty name.
QString BuildLookupInsert(int ASection, const QString& ADecodedLine);
