#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The sample-data record format: Resource/SampleData.dat beside the program, and the
// file the Collection window's debug page writes from the current page.
//
// A record is 18 fields joined by ";". Fields 0 to 16 are texts in the resource-file
// code (EncodeRadix64), field 17 is the picture as standard Base64. The record text
// may be spread over any number of lines (they are joined without separator) and ends
// with a line that is exactly "-----". Neither code uses ";" or "-", so no field can
// split a record or end it early.
//
// Pure functions without state; safe from any thread.

// One sample record, its texts as they stand in the file after decoding. Turning them
// into column values (numbers, dates, look-ups) is the importer's business.
struct TSampleRecord
{
    QString Name; // 0
    QString CountryNumber; // 1: the catalogue number of the country
    QString Series; // 2
    QString Denomination; // 3
    QString PrintRun; // 4
    QString Format; // 5
    QString Emission; // 6
    QString MichelNumber; // 7
    QString IssuedYear; // 8
    QString IssuedDate; // 9: "yyyy-mm-dd" or empty
    QString ExpiryYear; // 10
    QString ExpiryDate; // 11: "yyyy-mm-dd" or empty
    QString Perforation; // 12
    QString PrintingType; // 13
    QString UniqueNumber; // 14
    QString KeywordNumbers; // 15: catalogue numbers of keywords joined by ","
    QString StatusIds; // 16: status IDs joined by ","
    QByteArray Picture; // 17: the picture file's bytes (JPEG), empty for none

    bool operator==(const TSampleRecord& AOther) const;
    bool operator!=(const TSampleRecord& AOther) const { return !(*this == AOther); }
};

// Number of fields a record needs; further fields are ignored on reading.
constexpr int CSampleFieldCount = 18;

// The line that ends every record.
inline const QString CSampleRecordEnd = QStringLiteral("-----");

struct TSampleDataReadResult
{
    QVector<TSampleRecord> Records;
    // Records left out: fewer than 18 fields, or a text field not in the resource code.
    int SkippedRecords = 0;
};

// The lines of one record, the record end included: each text field with its ";" on a
// line of its own, then the picture line, then "-----" (19 lines when no line is
// wrapped). With AMaxLineLength above 0, longer lines are cut into pieces of at most
// that many characters, which the reader joins again.
QStringList SampleRecordToLines(const TSampleRecord& ARecord, int AMaxLineLength = 0);

// The whole file text: every record's lines, each line ended with CR LF.
QString SampleDataToText(const QVector<TSampleRecord>& ARecords, int AMaxLineLength = 0);

// Reads a whole file text. Text after the last "-----" line is an unfinished record
// and is ignored; it is not counted as skipped.
TSampleDataReadResult ReadSampleDataText(const QString& AText);

// File forms of the two above. Writing replaces the file atomically. Both return false
// with a message in AError (when given) when the file cannot be read or written.
bool ReadSampleDataFile(const QString& AFileName, TSampleDataReadResult& AResult, QString* AError = nullptr);
bool WriteSampleDataFile(const QString& AFileName, const QVector<TSampleRecord>& ARecords, int AMaxLineLength = 0,
    QString* AError = nullptr);
