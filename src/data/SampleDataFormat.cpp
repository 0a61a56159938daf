/*
 * Writes and reads sample records as text. SampleRecordToLines encodes the 17 text fields in
 * CTextFields order, each with a trailing ";", then the picture in Base64 and the end line.
 * ReadSampleDataText joins lines up to each end line and hands the text to ParseRecord.
 * ParseRecord walks the same table, so CTextFields alone fixes the field order for writing,
 * reading and comparison.
 */
#include "data/SampleDataFormat.h"

#include "framework/TesCodec.h"
#include "platform/AtomicFile.h"

#include <QFile>

namespace {

// Fields 0 to 16 in file order.
constexpr QString TSampleRecord::*CTextFields[CSampleFieldCount - 1] = {
    &TSampleRecord::Name,
    &TSampleRecord::CountryNumber,
    &TSampleRecord::Series,
    &TSampleRecord::Denomination,
    &TSampleRecord::PrintRun,
    &TSampleRecord::Format,
    &TSampleRecord::Emission,
    &TSampleRecord::MichelNumber,
    &TSampleRecord::IssuedYear,
    &TSampleRecord::IssuedDate,
    &TSampleRecord::ExpiryYear,
    &TSampleRecord::ExpiryDate,
    &TSampleRecord::Perforation,
    &TSampleRecord::PrintingType,
    &TSampleRecord::UniqueNumber,
    &TSampleRecord::KeywordNumbers,
    &TSampleRecord::StatusIds,
};

// Cuts a line into pieces of AMaxLineLength characters, the last possibly shorter: 25 characters
// with a limit of 10 give pieces of 10, 10 and 5. A limit of 0 or less keeps the line whole.
void AppendWrapped(QStringList& ALines, const QString& ALine, int AMaxLineLength)
{
    if (AMaxLineLength <= 0 || ALine.size() <= AMaxLineLength) {
        ALines.append(ALine);
        return;
    }
    for (qsizetype Pos = 0; Pos < ALine.size(); Pos += AMaxLineLength)
        ALines.append(ALine.mid(Pos, AMaxLineLength));
}

// One record text (lines already joined); false when it cannot be a record.
bool ParseRecord(const QString& AText, TSampleRecord& ARecord)
{
    const QStringList Fields = AText.split(QLatin1Char(';'));
    // Each text field was written with a trailing ";", so a full record splits into at least 18
    // pieces; pieces past the 18th are ignored.
    if (Fields.size() < CSampleFieldCount)
        return false;
    for (int I = 0; I < CSampleFieldCount - 1; ++I)
        if (!TryDecodeRadix64(Fields[I], ARecord.*CTextFields[I]))
            return false;
    // Only the text fields can reject a record; the picture is decoded without a check.
    ARecord.Picture = QByteArray::fromBase64(Fields[CSampleFieldCount - 1].trimmed().toLatin1());
    return true;
}

} // namespace

bool TSampleRecord::operator==(const TSampleRecord& AOther) const
{
    for (auto Field : CTextFields)
        if (this->*Field != AOther.*Field)
            return false;
    return Picture == AOther.Picture;
}

QStringList SampleRecordToLines(const TSampleRecord& ARecord, int AMaxLineLength)
{
    QStringList Lines;
    for (auto Field : CTextFields)
        AppendWrapped(Lines, EncodeRadix64(ARecord.*Field) + QLatin1Char(';'), AMaxLineLength);
    const QString Picture = QString::fromLatin1(ARecord.Picture.toBase64());
    // An empty picture still takes a line, so an unwrapped record keeps its 19 lines.
    if (Picture.isEmpty())
        Lines.append(QString());
    else
        AppendWrapped(Lines, Picture, AMaxLineLength);
    Lines.append(CSampleRecordEnd);
    return Lines;
}

QString SampleDataToText(const QVector<TSampleRecord>& ARecords, int AMaxLineLength)
{
    QString Text;
    const QLatin1String LineEnd("\r\n");
    for (const TSampleRecord& Record : ARecords)
        for (const QString& Line : SampleRecordToLines(Record, AMaxLineLength))
            Text += Line + LineEnd;
    return Text;
}

TSampleDataReadResult ReadSampleDataText(const QString& AText)
{
    TSampleDataReadResult Result;
    QString Pending;
    // Chopping a trailing CR lets both CR LF and LF files be read. Other lines are joined without
    // separator until an end line, and text after the last end line is never parsed.
    for (QStringView Line : QStringView(AText).split(QLatin1Char('\n'))) {
        if (Line.endsWith(QLatin1Char('\r')))
            Line.chop(1);
        if (Line != CSampleRecordEnd) {
            Pending += Line;
            continue;
        }
        TSampleRecord Record;
        if (ParseRecord(Pending, Record))
            Result.Records.append(Record);
        else
            ++Result.SkippedRecords;
        Pending.clear();
    }
    return Result;
}

bool ReadSampleDataFile(const QString& AFileName, TSampleDataReadResult& AResult, QString* AError)
{
    QFile File(AFileName);
    if (!File.open(QIODevice::ReadOnly)) {
        if (AError)
            *AError = QStringLiteral("Cannot read '%1': %2").arg(AFileName, File.errorString());
        return false;
    }
    AResult = ReadSampleDataText(QString::fromUtf8(File.readAll()));
    return true;
}

bool WriteSampleDataFile(
    const QString& AFileName, const QVector<TSampleRecord>& ARecords, int AMaxLineLength, QString* AError)
{
    // WriteWholeFile gives an empty text on success and the failure message otherwise.
    const QString Failure = WriteWholeFile(AFileName, SampleDataToText(ARecords, AMaxLineLength).toUtf8());
    if (Failure.isEmpty())
        return true;
    if (AError)
        *AError = QStringLiteral("Cannot write '%1': %2").arg(AFileName, Failure);
    return false;
}
