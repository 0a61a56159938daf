/*
 * Tests the sample-data text format. Each record is written as Radix64 text fields ending in ";",
 * then a Base64 picture line and a "-----" end line, all joined with CRLF and optionally wrapped
 * to a maximum line length. Round trips check that writing then reading returns equal records. The
 * reader cases check what is skipped and what is counted as skipped, and the file functions check
 * CRLF output, truncation of an older file, and the error text for bad paths.
 */
#include "data/SampleDataFormat.h"

#include "framework/TesCodec.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TSampleRecord QueenRecord()
{
    // Every text field is filled, so a field that is dropped or swapped on the round trip shows
    // up.
    TSampleRecord Record;
    Record.Name = QStringLiteral("The Queen");
    Record.CountryNumber = QStringLiteral("77");
    Record.Series = QStringLiteral("Definitives");
    Record.Denomination = QStringLiteral("1 £");
    Record.PrintRun = QStringLiteral("25000000");
    Record.Format = QStringLiteral("21 x 24 mm");
    Record.MichelNumber = QStringLiteral("412 A");
    Record.IssuedYear = QStringLiteral("1967");
    Record.IssuedDate = QStringLiteral("1967-06-05");
    Record.Perforation = QStringLiteral("15 x 14");
    Record.PrintingType = QStringLiteral("Photogravure");
    Record.UniqueNumber = QStringLiteral("100123");
    Record.KeywordNumbers = QStringLiteral("12,40");
    Record.StatusIds = QStringLiteral("2,6");
    // Bytes of every value, a zero among them, stand in for a picture.
    for (int I = 0; I < 600; ++I)
        Record.Picture.append(static_cast<char>(I % 256));
    return Record;
}

TSampleRecord SparseRecord()
{
    TSampleRecord Record;
    // Non-ASCII letters, typographic quotes and the separators ";" and "|" inside a value; all
    // other fields stay empty.
    Record.Name = QStringLiteral("Łódź; Straße | “Zürich”");
    Record.CountryNumber = QStringLiteral("3");
    Record.StatusIds = QStringLiteral("3");
    return Record;
}

QString Joined(const QStringList& ALines)
{
    // Every line, the last included, ends in CRLF, as the writer ends its records.
    return ALines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

TEST(SampleDataFormat, RecordsSurviveWritingAndReading)
{
    // A default record with every field empty must survive too.
    const QVector<TSampleRecord> Records { QueenRecord(), SparseRecord(), TSampleRecord() };
    // A length of 0 writes unwrapped lines, 16 forces every long field to wrap, and 1000 is wider
    // than any line here.
    for (int MaxLineLength : { 0, 16, 1000 }) {
        SCOPED_TRACE(MaxLineLength);
        const QString Text = SampleDataToText(Records, MaxLineLength);
        const TSampleDataReadResult Read = ReadSampleDataText(Text);
        EXPECT_EQ(Read.SkippedRecords, 0);
        ASSERT_EQ(Read.Records.size(), Records.size());
        for (int I = 0; I < Records.size(); ++I)
            EXPECT_TRUE(Read.Records[I] == Records[I]) << "record " << I;
        // The split also yields an empty piece after the final CRLF, which fits any limit.
        if (MaxLineLength > 0) {
            for (const QString& Line : Text.split(QStringLiteral("\r\n")))
                ASSERT_LE(Line.size(), MaxLineLength);
        }
    }
}

// The debug page's file of a page of three records: three blocks of 19 lines
// (17 text fields, the picture, the record end).
TEST(SampleDataFormat, UnwrappedRecordHasOneLinePerField)
{
    const QString Text = SampleDataToText({ QueenRecord(), SparseRecord(), QueenRecord() });
    ASSERT_TRUE(Text.endsWith(QStringLiteral("-----\r\n")));
    QStringList Lines = Text.split(QStringLiteral("\r\n"));
    // Drops the empty piece after the final CRLF, leaving 57 lines.
    Lines.removeLast();
    ASSERT_EQ(Lines.size(), 3 * 19);
    for (int Block = 0; Block < 3; ++Block) {
        for (int Field = 0; Field < 17; ++Field)
            EXPECT_TRUE(Lines[Block * 19 + Field].endsWith(QLatin1Char(';')));
        // The picture line is plain Base64, which never contains ";".
        EXPECT_FALSE(Lines[Block * 19 + 17].contains(QLatin1Char(';')));
        EXPECT_EQ(Lines[Block * 19 + 18], QStringLiteral("-----"));
    }
    // The first field is the name, Radix64-encoded, with its ";" removed before decoding.
    EXPECT_EQ(DecodeRadix64(Lines[0].chopped(1)), QStringLiteral("The Queen"));
    EXPECT_EQ(Lines[17], QString::fromLatin1(QueenRecord().Picture.toBase64()));
}

TEST(SampleDataFormat, ReaderSkipsWhatIsNotARecord)
{
    // Queen is wrapped at 50 characters, so the reader must also join wrapped lines.
    const QStringList Queen = SampleRecordToLines(QueenRecord(), 50);
    const QStringList Sparse = SampleRecordToLines(SparseRecord());
    // 17 text fields and no picture field: one ";"-separated field short.
    QStringList Short = Sparse.mid(0, 17);
    // Removes the trailing ";" from the last text field, so the block ends without a picture
    // field.
    Short.last().chop(1);
    Short.append(CSampleRecordEnd);
    // Extra appends one more encoded field after the picture; Damaged puts text outside the code
    // into the third field.
    QStringList Extra = Sparse;
    Extra[17] += QStringLiteral(";") + EncodeRadix64(QStringLiteral("a field of a later version"));
    QStringList Damaged = Sparse;
    Damaged[2] = QStringLiteral("not encoded;");

    struct TCase
    {
        const char* Why;
        QString Text;
        QStringList ExpectedNames;
        int ExpectedSkipped;
    };
    // SkippedRecords counts blocks that ended in "-----" but could not be read. An unterminated
    // tail, or a line that is almost an end line, goes unread and uncounted.
    const TCase Cases[] = {
        { "empty file", QString(), {}, 0 },
        { "unterminated last record is not read", Joined(Queen) + Joined(Sparse.mid(0, 18)),
            { QStringLiteral("The Queen") }, 0 },
        { "no line end after the last record end", Joined(Queen).chopped(2), { QStringLiteral("The Queen") }, 0 },
        { "17-field record skipped, the next one read", Joined(Short) + Joined(Queen), { QStringLiteral("The Queen") },
            1 },
        { "empty record skipped", Joined({ CSampleRecordEnd }) + Joined(Queen), { QStringLiteral("The Queen") }, 1 },
        { "field outside the code skipped", Joined(Damaged) + Joined(Queen), { QStringLiteral("The Queen") }, 1 },
        { "fields after the picture ignored", Joined(Extra), { SparseRecord().Name }, 0 },
        { "line feeds without carriage returns", Joined(Sparse).remove(QLatin1Char('\r')), { SparseRecord().Name }, 0 },
        { "record end with a blank is no record end",
            Joined(Sparse).replace(QStringLiteral("-----"), QStringLiteral("----- ")), {}, 0 },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        const TSampleDataReadResult Read = ReadSampleDataText(Case.Text);
        QStringList Names;
        for (const TSampleRecord& Record : Read.Records)
            Names.append(Record.Name);
        EXPECT_EQ(Names, Case.ExpectedNames);
        EXPECT_EQ(Read.SkippedRecords, Case.ExpectedSkipped);
    }
}

TEST(SampleDataFormat, FilesAreWrittenWithCrLfAndReadBack)
{
    // The temporary folder is removed with the object at the end of the test.
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QString FileName = Folder.filePath(QStringLiteral("SampleData.dat"));
    QFile Old(FileName);
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    // A longer file at the same name: the new write must truncate it, so none of its bytes remain.
    Old.write("an older file, longer than the new one will be ......................................");
    Old.close();

    QString Error;
    ASSERT_TRUE(WriteSampleDataFile(FileName, { SparseRecord() }, 0, &Error)) << Error.toStdString();
    QFile Written(FileName);
    ASSERT_TRUE(Written.open(QIODevice::ReadOnly));
    const QByteArray Bytes = Written.readAll();
    EXPECT_TRUE(Bytes.endsWith("-----\r\n"));
    // One unwrapped record is 19 lines, each ending in CRLF.
    EXPECT_EQ(Bytes.count("\r\n"), 19);
    EXPECT_FALSE(Bytes.contains("older"));

    TSampleDataReadResult Read;
    ASSERT_TRUE(ReadSampleDataFile(FileName, Read, &Error));
    ASSERT_EQ(Read.Records.size(), 1);
    EXPECT_TRUE(Read.Records[0] == SparseRecord());

    // A missing file fails and the error names it; a write into a folder that does not exist fails
    // too and names the file.
    EXPECT_FALSE(ReadSampleDataFile(Folder.filePath(QStringLiteral("missing.dat")), Read, &Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("missing.dat")));
    EXPECT_FALSE(WriteSampleDataFile(Folder.filePath(QStringLiteral("no/such/folder/x.dat")), {}, 0, &Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("x.dat")));
}
