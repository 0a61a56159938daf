/*
 * Reads the four resource sources of a folder into a TResourceSources, checks every entry, and
 * throws ESourceError naming the file, the line or record, and the reason at the first problem.
 * The text lists are read with their blank and comment lines dropped, while each kept line keeps
 * its number in the file. samples.json is parsed as JSON, and its country and keyword names are
 * turned into numbers through the lists already read. That is why ReadResourceSources reads
 * countries and keywords before the samples. DatabaseInfoLines and WriteEncodedLines then turn the
 * checked lists into the encoded files.
 */
#include "ResourceSources.h"

#include "StampPicture.h"
#include "framework/TesCodec.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

namespace {

// The statuses a new database is seeded with that a record can carry: Have, Wish,
// Trade and "For replace" (1 and 5 are the groups above them).
const QSet<int> CSampleStatusIds { 2, 3, 4, 6 };

// The sample import sets the collection's country count to this number.
constexpr int CSampleCountryCount = 5;

// A kept source line with its 1-based number in the file, so messages still point at the right
// line after skipped lines are removed.
struct TSourceLine
{
    int Number;
    QString Text;
};

QByteArray ReadWholeFile(const QString& AFileName)
{
    QFile File(AFileName);
    if (!File.open(QIODevice::ReadOnly))
        throw ESourceError(QStringLiteral("%1: cannot read: %2").arg(AFileName, File.errorString()));
    return File.readAll();
}

// The lines that carry data: blank lines and "#" comments are left out.
QVector<TSourceLine> ReadSourceLines(const QString& AFileName)
{
    // Each line is counted, skipped or not, so Number matches an editor's line number.
    const QString Text = QString::fromUtf8(ReadWholeFile(AFileName));
    QVector<TSourceLine> Lines;
    int Number = 0;
    for (QString Line : Text.split(QLatin1Char('\n'))) {
        ++Number;
        // Dropping a trailing CR makes files saved with CR LF read the same as LF files.
        if (Line.endsWith(QLatin1Char('\r')))
            Line.chop(1);
        // Only a "#" in the first column starts a comment; an indented "#" line is kept as data.
        // The empty piece after a final newline is skipped here as a blank line.
        if (Line.trimmed().isEmpty() || Line.startsWith(QLatin1Char('#')))
            continue;
        Lines.append({ Number, Line });
    }
    return Lines;
}

[[noreturn]] void Fail(const QString& AFileName, int ALine, const QString& AReason)
{
    throw ESourceError(QStringLiteral("%1:%2: %3").arg(AFileName).arg(ALine).arg(AReason));
}

// The program passes names of these files through UnescapeWebText and trims them; a
// name must come out of that unchanged, or the database would hold another name.
void CheckPlainName(const QString& AFileName, int ALine, const QString& AName, int AMaxLength)
{
    // The name is checked for emptiness first, then for surviving unescaping unchanged, then for
    // length. The length check counts QString units.
    if (AName.isEmpty())
        Fail(AFileName, ALine, QStringLiteral("empty name"));
    if (UnescapeWebText(AName) != AName)
        Fail(AFileName, ALine,
            QStringLiteral("\"%1\" would be read as \"%2\" (blanks around it, \\ escapes, typographic quotes, "
                           "or a leading ' or ~)")
                .arg(AName, UnescapeWebText(AName)));
    if (AName.size() > AMaxLength)
        Fail(AFileName, ALine, QStringLiteral("\"%1\" is longer than %2 characters").arg(AName).arg(AMaxLength));
}

// Keeps each line exactly as written, after checking that it has a unique code and one or two
// names. For example, "de|Deutsch|German" and "de|Deutsch" both pass, but "de" alone and a line
// with four fields fail.
QStringList ReadLanguages(const QString& AFileName)
{
    QStringList Result;
    QSet<QString> Codes;
    for (const TSourceLine& Line : ReadSourceLines(AFileName)) {
        const QStringList Fields = Line.Text.split(QLatin1Char('|'));
        if (Fields.size() < 2 || Fields.size() > 3)
            Fail(AFileName, Line.Number, QStringLiteral("expected code|own name|English name"));
        const QString Code = Fields[0];
        // The code is stored in five-character columns of the database.
        if (Code.isEmpty() || Code.size() > 5 || Code.trimmed() != Code)
            Fail(AFileName, Line.Number, QStringLiteral("bad language code \"%1\"").arg(Code));
        if (Codes.contains(Code))
            Fail(AFileName, Line.Number, QStringLiteral("language code \"%1\" given twice").arg(Code));
        Codes.insert(Code);
        for (int I = 1; I < Fields.size(); ++I)
            CheckPlainName(AFileName, Line.Number, Fields[I], 150);
        Result.append(Line.Text);
    }
    if (Result.isEmpty())
        Fail(AFileName, 0, QStringLiteral("no language"));
    return Result;
}

// Returns the entries in file order. Each number must be a positive integer and each number and
// name may appear only once.
QVector<TLookupEntry> ReadLookupList(const QString& AFileName)
{
    QVector<TLookupEntry> Result;
    QSet<int> Numbers;
    QSet<QString> Names;
    for (const TSourceLine& Line : ReadSourceLines(AFileName)) {
        const QStringList Fields = Line.Text.split(QLatin1Char('|'));
        if (Fields.size() != 2)
            Fail(AFileName, Line.Number, QStringLiteral("expected number|name"));
        bool Ok = false;
        const int Number = Fields[0].toInt(&Ok);
        // "0", negative numbers and text such as "x1" are rejected.
        if (!Ok || Number <= 0)
            Fail(AFileName, Line.Number, QStringLiteral("bad number \"%1\"").arg(Fields[0]));
        if (Numbers.contains(Number))
            Fail(AFileName, Line.Number, QStringLiteral("number %1 given twice").arg(Number));
        CheckPlainName(AFileName, Line.Number, Fields[1], 150);
        if (Names.contains(Fields[1]))
            Fail(AFileName, Line.Number, QStringLiteral("name \"%1\" given twice").arg(Fields[1]));
        // Number and name are recorded only after every check on the line has passed.
        Numbers.insert(Number);
        Names.insert(Fields[1]);
        Result.append({ Number, Fields[1] });
    }
    if (Result.isEmpty())
        Fail(AFileName, 0, QStringLiteral("empty list"));
    return Result;
}

// Names are unique after ReadLookupList, so no insert overwrites an earlier one.
QHash<QString, int> NumbersByName(const QVector<TLookupEntry>& AEntries)
{
    QHash<QString, int> Result;
    for (const TLookupEntry& Entry : AEntries)
        Result.insert(Entry.Name, Entry.Number);
    return Result;
}

QVector<TSampleSource> ReadSamples(
    const QString& AFileName, const QVector<TLookupEntry>& ACountries, const QVector<TLookupEntry>& AKeywords)
{
    QJsonParseError ParseError;
    const QJsonDocument Document = QJsonDocument::fromJson(ReadWholeFile(AFileName), &ParseError);
    if (ParseError.error != QJsonParseError::NoError)
        Fail(AFileName, 0, QStringLiteral("at offset %1: %2").arg(ParseError.offset).arg(ParseError.errorString()));
    if (!Document.isArray())
        Fail(AFileName, 0, QStringLiteral("expected an array of records"));

    const QHash<QString, int> CountryNumbers = NumbersByName(ACountries);
    const QHash<QString, int> KeywordNumbers = NumbersByName(AKeywords);
    const QStringList Motifs = StampMotifs();
    QVector<TSampleSource> Result;
    QSet<QString> UniqueNumbers;
    QSet<QString> Countries;
    int Index = 0;
    // A value that is not an object becomes an empty object, so it fails on the required "name".
    for (const QJsonValue& Value : Document.array()) {
        ++Index;
        const QJsonObject Object = Value.toObject();
        // Records are counted from 1 in the messages, in place of a line number.
        auto Text = [&](const char* AKey, int AMaxLength, bool ARequired) {
            const QJsonValue Field = Object.value(QLatin1String(AKey));
            if (!Field.isString() && !(Field.isUndefined() && !ARequired))
                Fail(AFileName, Index, QStringLiteral("record needs the text \"%1\"").arg(QLatin1String(AKey)));
            const QString Result = Field.toString();
            if (ARequired && Result.trimmed().isEmpty())
                Fail(AFileName, Index, QStringLiteral("\"%1\" is empty").arg(QLatin1String(AKey)));
            if (Result.size() > AMaxLength)
                Fail(AFileName, Index, QStringLiteral("\"%1\" is too long").arg(QLatin1String(AKey)));
            return Result;
        };
        // An empty text passes, for an absent optional field. Otherwise the text must parse as a
        // 64-bit integer, and it is returned unchanged, so "1990" is stored as written while
        // "19a0" fails.
        auto Number = [&](const char* AKey, const QString& AText) {
            bool Ok = true;
            if (!AText.isEmpty())
                AText.toLongLong(&Ok);
            if (!Ok)
                Fail(AFileName, Index, QStringLiteral("\"%1\" is not a number").arg(QLatin1String(AKey)));
            return AText;
        };
        auto Date = [&](const char* AKey) {
            const QString Result = Text(AKey, 10, false);
            // The date must exist as well as match the pattern: "1990-02-30" fails.
            if (!Result.isEmpty() && !QDate::fromString(Result, QStringLiteral("yyyy-MM-dd")).isValid())
                Fail(AFileName, Index, QStringLiteral("\"%1\" is not a yyyy-mm-dd date").arg(QLatin1String(AKey)));
            return Result;
        };

        TSampleSource Sample;
        TSampleRecord& Record = Sample.Record;
        Record.Name = Text("name", 200, true);
        Sample.CountryName = Text("country", 150, true);
        if (!CountryNumbers.contains(Sample.CountryName))
            Fail(AFileName, Index, QStringLiteral("unknown country \"%1\"").arg(Sample.CountryName));
        Countries.insert(Sample.CountryName);
        // The record stores the country's number as decimal text, not its name. The name stays in
        // CountryName for the picture.
        Record.CountryNumber = QString::number(CountryNumbers.value(Sample.CountryName));
        Record.Series = Text("series", 150, false);
        Record.Denomination = Text("denomination", 150, false);
        // At most 18 characters, so any value of digits only fits the 64-bit parse.
        Record.PrintRun = Number("printRun", Text("printRun", 18, false));
        Record.Format = Text("format", 150, false);
        Record.Emission = Text("emission", 150, false);
        Record.MichelNumber = Text("michel", 20, false);
        Record.IssuedYear = Number("year", Text("year", 4, false));
        Record.IssuedDate = Date("issued");
        Record.ExpiryYear = Number("expiryYear", Text("expiryYear", 4, false));
        Record.ExpiryDate = Date("expiryDate");
        Record.Perforation = Text("perforation", 150, false);
        Record.PrintingType = Text("printing", 150, false);
        // The unique number is required and is compared as text for duplicates.
        Record.UniqueNumber = Number("number", Text("number", 9, true));
        if (UniqueNumbers.contains(Record.UniqueNumber))
            Fail(AFileName, Index, QStringLiteral("number %1 given twice").arg(Record.UniqueNumber));
        UniqueNumbers.insert(Record.UniqueNumber);

        QStringList Keywords;
        // A missing or non-array "keywords" gives no keywords. Each name maps to its number in the
        // given order, so names numbered 3 and 7 give "3,7".
        for (const QJsonValue& Keyword : Object.value(QLatin1String("keywords")).toArray()) {
            if (!KeywordNumbers.contains(Keyword.toString()))
                Fail(AFileName, Index, QStringLiteral("unknown keyword \"%1\"").arg(Keyword.toString()));
            Keywords.append(QString::number(KeywordNumbers.value(Keyword.toString())));
        }
        Record.KeywordNumbers = Keywords.join(QLatin1Char(','));

        QStringList Statuses;
        for (const QJsonValue& Status : Object.value(QLatin1String("statuses")).toArray()) {
            // Statuses must be JSON numbers from the allowed set; they are stored comma-joined in
            // the given order.
            if (!Status.isDouble() || !CSampleStatusIds.contains(Status.toInt()))
                Fail(AFileName, Index,
                    QStringLiteral("status must be one of 2 (have), 3 (wish), 4 (trade), 6 (for replace)"));
            Statuses.append(QString::number(Status.toInt()));
        }
        Record.StatusIds = Statuses.join(QLatin1Char(','));

        // The motif must be one that StampPicture can draw, so DrawStampPicture will later find
        // it.
        Sample.Motif = Text("motif", 40, true);
        if (!Motifs.contains(Sample.Motif))
            Fail(AFileName, Index,
                QStringLiteral("unknown motif \"%1\"; known: %2").arg(Sample.Motif, Motifs.join(QStringLiteral(", "))));
        Result.append(Sample);
    }
    // Checked only after all records, on the set of distinct country names, so repeated countries
    // count once.
    if (Countries.size() != CSampleCountryCount)
        Fail(AFileName, 0,
            QStringLiteral("the samples must come from exactly %1 countries, not %2")
                .arg(CSampleCountryCount)
                .arg(Countries.size()));
    return Result;
}

} // namespace

TResourceSources ReadResourceSources(const QString& AFolder)
{
    TResourceSources Sources;
    Sources.Languages = ReadLanguages(AFolder + QStringLiteral("/languages.txt"));
    Sources.Countries = ReadLookupList(AFolder + QStringLiteral("/countries.txt"));
    Sources.Keywords = ReadLookupList(AFolder + QStringLiteral("/keywords.txt"));
    // The samples are read last because their country and keyword names are looked up in the lists
    // read just before.
    Sources.Samples = ReadSamples(AFolder + QStringLiteral("/samples.json"), Sources.Countries, Sources.Keywords);
    return Sources;
}

// Lists entries in file order under the two headers, each as "number|name", for example "12|Name".
QStringList DatabaseInfoLines(const TResourceSources& ASources)
{
    QStringList Lines { QStringLiteral("COUNTRY") };
    for (const TLookupEntry& Entry : ASources.Countries)
        Lines.append(QString::number(Entry.Number) + QLatin1Char('|') + Entry.Name);
    Lines.append(QStringLiteral("KEYWORDS"));
    for (const TLookupEntry& Entry : ASources.Keywords)
        Lines.append(QString::number(Entry.Number) + QLatin1Char('|') + Entry.Name);
    return Lines;
}

// Each line is encoded, converted to Latin-1 and ended with CR LF, the last line included.
// QSaveFile replaces the target only when commit succeeds, so a failed or short write leaves any
// earlier file untouched.
void WriteEncodedLines(const QString& AFileName, const QStringList& ALines)
{
    QByteArray Bytes;
    for (const QString& Line : ALines)
        Bytes += EncodeRadix64(Line).toLatin1() + "\r\n";
    QSaveFile File(AFileName);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit())
        throw ESourceError(QStringLiteral("%1: cannot write: %2").arg(AFileName, File.errorString()));
}
