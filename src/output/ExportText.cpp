#include "output/ExportText.h"

#include "framework/TesResourceString.h"
#include "platform/AtomicFile.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <queue>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

QString QualifiedCell(const QString& AValue, QChar AQuote)
{
    if (AQuote.isNull())
        return AValue;
    QString value = AValue;
    value.replace(AQuote, QString(2, AQuote));
    return AQuote + value + AQuote;
}

QString DelimitedLine(const QStringList& ACells, const TTextExportFormat& AFormat)
{
    QString line;
    for (int i = 0; i < ACells.size(); ++i) {
        if (i > 0)
            line += AFormat.Delimiter;
        line += QualifiedCell(ACells.at(i), AFormat.Quote);
    }
    return line;
}

namespace {

const QByteArray LineEnd("\r\n");

// DelimitedLine(...).toUtf8() with its line end, built from cells that are UTF-8 already:
// a qualifier or delimiter never occurs inside the bytes of another character, so doubling
// and joining the bytes gives the same bytes as doing it on the text.
class TUtf8LineFormat
{
public:
    explicit TUtf8LineFormat(const TTextExportFormat& AFormat)
        : FDelimiter(QString(AFormat.Delimiter).toUtf8())
        , FQuote(AFormat.Quote.isNull() ? QByteArray() : QString(AFormat.Quote).toUtf8())
        , FDoubled(FQuote + FQuote)
    { }
    void Line(const QVector<QByteArray>& ACells, QByteArray& ALine) const
    {
        ALine.resize(0);
        for (qsizetype i = 0; i < ACells.size(); ++i) {
            if (i > 0)
                ALine += FDelimiter;
            const QByteArray& cell = ACells.at(i);
            if (FQuote.isEmpty()) {
                ALine += cell;
                continue;
            }
            ALine += FQuote;
            if (cell.contains(FQuote))
                ALine += QByteArray(cell).replace(FQuote, FDoubled);
            else
                ALine += cell;
            ALine += FQuote;
        }
        ALine += LineEnd;
    }

private:
    QByteArray FDelimiter;
    QByteArray FQuote;
    QByteArray FDoubled;
};

// The lines of an export as the records come in the order they are stored, put into the
// export's order. The engine then sorts only the record IDs with their sort keys and reads
// the rows in one pass; looking each row up by its ID in sorted order reads a data page
// for nearly every record of a large collection.
//
// Each line carries its place in the order. Lines gather in memory up to the run size; a
// full run is sorted by place and appended to a scratch file, and at the end the runs on
// disk and the last one in memory are merged by place into the target, each run read
// front to back through a buffer of its own. So memory holds one run, a buffer per run
// and the places of the IDs, whatever the size of the export, and an export that fits in
// one run never writes the scratch file. The scratch file is a temporary file of the
// target itself, so it lies on the file system the export goes to (the free space there
// is the space the export needs, and a failure names the target's disk truly), is
// written with the same checks, and goes when this object goes.
class TOrderedLines
{
public:
    TOrderedLines(const QString& ATarget, qint64 ARunBytes)
        : FSpill(ATarget)
        , FRunBytes(qMax<qint64>(ARunBytes, 1))
    {
        FBytes.reserve(qsizetype(FRunBytes + (1 << 16))); // the pages are taken only as lines come
    }
    bool Open() { return FSpill.open(QIODevice::WriteOnly); }
    void SetOrder(const QVector<qint64>& AIds)
    {
        FRanks.clear();
        FRanks.reserve(size_t(AIds.size()));
        for (qsizetype i = 0; i < AIds.size(); ++i)
            FRanks.push_back({ qint32(AIds.at(i)), qint32(i) });
        std::sort(FRanks.begin(), FRanks.end(), [](const TRank& A, const TRank& B) { return A.Id < B.Id; });
    }
    // Keeps the line of record AId (with its line end); false when writing a run failed.
    bool Add(qint64 AId, const QByteArray& ALine)
    {
        const auto found = std::lower_bound(
            FRanks.begin(), FRanks.end(), AId, [](const TRank& ARank, qint64 AValue) { return ARank.Id < AValue; });
        if (found == FRanks.end() || found->Id != AId)
            return true; // not in the order: the snapshot makes this impossible
        FLines.push_back({ found->Place, qint64(FBytes.size()), qint64(ALine.size()) });
        FBytes.append(ALine);
        return FBytes.size() < FRunBytes || WriteRun();
    }
    // Copies the lines in the export's order through APut; false when reading them back or
    // APut failed, or AAbort was set.
    bool CopyInOrder(const std::function<bool(const char*, qint64)>& APut, const std::atomic_bool* AAbort);
    QString ErrorString() const { return FReadError.isEmpty() ? FSpill.errorString() : FReadError; }

private:
    struct TRank // 8 bytes a record: IDs are INTEGER
    {
        qint32 Id;
        qint32 Place; // in the export's order
    };
    struct TLine
    {
        qint64 Place;
        qint64 Offset; // in FBytes
        qint64 Size;
    };
    struct TRun
    {
        qint64 Begin; // in the scratch file
        qint64 End;
    };
    // A line in the scratch file: its place and size, then its bytes.
    struct TLineHead
    {
        qint64 Place;
        qint64 Size;
    };
    class TRunReader;

    void SortRun()
    {
        std::sort(FLines.begin(), FLines.end(), [](const TLine& A, const TLine& B) { return A.Place < B.Place; });
    }
    // The run in memory, sorted, to the end of the scratch file.
    bool WriteRun()
    {
        SortRun();
        TRun run { FWritten, FWritten };
        for (const TLine& line : FLines) {
            const TLineHead head { line.Place, line.Size };
            if (FSpill.write(reinterpret_cast<const char*>(&head), sizeof head) != qint64(sizeof head)
                || FSpill.write(FBytes.constData() + line.Offset, line.Size) != line.Size)
                return false;
            run.End += qint64(sizeof head) + line.Size;
        }
        FWritten = run.End;
        FRuns.push_back(run);
        FLines.clear();
        FBytes.resize(0);
        return FSpill.WriteHeld(); // the run whole in the file: a full disk shows at once
    }

    TAtomicFile FSpill; // never committed: its temporary file is the scratch file
    qint64 FRunBytes;
    qint64 FWritten = 0;
    std::vector<TRank> FRanks; // by ID
    std::vector<TLine> FLines; // the run in memory
    QByteArray FBytes; // its lines' bytes
    std::vector<TRun> FRuns; // the runs in the scratch file
    QString FReadError;
};

// One run of the scratch file read front to back, a buffer at a time.
class TOrderedLines::TRunReader
{
public:
    TRunReader(QFile& AFile, const TRun& ARun, qint64 ABufferBytes)
        : FFile(AFile)
        , FPos(ARun.Begin)
        , FEnd(ARun.End)
        , FBufferBytes(ABufferBytes)
    { }
    // The next line; false at the end of the run or when reading failed (Failed()).
    bool Next()
    {
        if (FAt + qint64(sizeof(TLineHead)) > FBuffer.size() && !Fill(sizeof(TLineHead)))
            return false;
        std::memcpy(&FHead, FBuffer.constData() + FAt, sizeof FHead);
        FAt += qint64(sizeof FHead);
        if (FAt + FHead.Size > FBuffer.size() && !Fill(FHead.Size))
            return false;
        FLine = FBuffer.constData() + FAt;
        FAt += FHead.Size;
        return true;
    }
    qint64 Place() const { return FHead.Place; }
    const char* Line() const { return FLine; }
    qint64 Size() const { return FHead.Size; }
    bool Failed() const { return FFailed; }

private:
    // At least ABytes unread in the buffer; false at the end of the run or on failure.
    bool Fill(qint64 ABytes)
    {
        const qint64 kept = FBuffer.size() - FAt;
        const qint64 more = qMin(qMax(FBufferBytes, ABytes) - kept, FEnd - FPos);
        if (kept + more < ABytes) {
            FFailed = FPos < FEnd || kept > 0; // a line cut short: the file changed under us
            return false;
        }
        FBuffer.remove(0, FAt);
        FAt = 0;
        FBuffer.resize(kept + more);
        if (!FFile.seek(FPos) || FFile.read(FBuffer.data() + kept, more) != more) {
            FFailed = true;
            return false;
        }
        FPos += more;
        return true;
    }

    QFile& FFile;
    qint64 FPos;
    qint64 FEnd;
    qint64 FBufferBytes;
    QByteArray FBuffer;
    qint64 FAt = 0;
    TLineHead FHead { 0, 0 };
    const char* FLine = nullptr;
    bool FFailed = false;
};

bool TOrderedLines::CopyInOrder(const std::function<bool(const char*, qint64)>& APut, const std::atomic_bool* AAbort)
{
    SortRun();
    if (!FSpill.WriteHeld())
        return false;
    QFile spill(FSpill.TempFileName());
    if (!FRuns.empty() && !spill.open(QIODevice::ReadOnly)) {
        FReadError = spill.errorString();
        return false;
    }
    // The buffers of all runs together take about one run's memory.
    const qint64 bufferBytes = qBound(qint64(1 << 14), FRunBytes / qint64(FRuns.size() + 1), qint64(1 << 20));
    std::vector<std::unique_ptr<TRunReader>> readers;
    for (const TRun& run : FRuns)
        readers.push_back(std::make_unique<TRunReader>(spill, run, bufferBytes));
    // The next line of each source, smallest place first; the run in memory is the source
    // after the readers.
    using THead = std::pair<qint64, size_t>; // place, source
    std::priority_queue<THead, std::vector<THead>, std::greater<THead>> heads;
    size_t memoryAt = 0;
    const auto advance = [&](size_t ASource) {
        if (ASource < readers.size()) {
            if (readers[ASource]->Next())
                heads.push({ readers[ASource]->Place(), ASource });
            return !readers[ASource]->Failed();
        }
        if (memoryAt < FLines.size())
            heads.push({ FLines[memoryAt].Place, ASource });
        return true;
    };
    // A run that cannot be read back whole: the system's reason, or an input/output error
    // when the file ends before the run does.
    const auto readFailed = [&] {
        FReadError = spill.error() == QFileDevice::NoError ? SystemErrorText(EIO) : spill.errorString();
        return false;
    };
    for (size_t source = 0; source <= readers.size(); ++source)
        if (!advance(source))
            return readFailed();
    while (!heads.empty()) {
        const size_t source = heads.top().second;
        heads.pop();
        bool put = false;
        if (source < readers.size()) {
            put = APut(readers[source]->Line(), readers[source]->Size());
        } else {
            const TLine& line = FLines[memoryAt++];
            put = APut(FBytes.constData() + line.Offset, line.Size);
        }
        if (!put || (AAbort && AAbort->load()))
            return false;
        if (!advance(source))
            return readFailed();
    }
    return true;
}

} // namespace

TTextExportResult WriteTextExport(TFbConnection& AConnection, const TExportPlan& APlan,
    const TTextExportFormat& AFormat, const QString& APath, const std::atomic_bool* AAbort,
    const std::function<void(qint64)>& AProgress, qint64 ARunBytes)
{
    TTextExportResult result;
    TAtomicFile file(APath);
    if (!file.open(QIODevice::WriteOnly)) {
        result.OpenFailed = true;
        result.Error = file.errorString();
        return result;
    }
    QByteArray buffer;
    buffer.reserve(1 << 17);
    bool writeFailed = false;
    const auto putBytes = [&](const char* AData, qint64 ASize) {
        buffer.append(AData, ASize);
        if (buffer.size() >= (1 << 16)) {
            writeFailed = writeFailed || file.write(buffer) != buffer.size();
            buffer.clear();
        }
        return !writeFailed;
    };
    const auto put = [&](const QString& ALine) {
        const QByteArray line = ALine.toUtf8() + LineEnd;
        putBytes(line.constData(), line.size());
    };
    if (AFormat.FieldNames)
        put(DelimitedLine(APlan.Captions, AFormat));
    // A plan without RowSql (a filter, a selection, a limit) is read in its order in one
    // statement.
    std::unique_ptr<TOrderedLines> ordered
        = APlan.RowSql.isEmpty() ? nullptr : std::make_unique<TOrderedLines>(APath, ARunBytes);
    QString spillError;
    try {
        if (ordered && !ordered->Open()) {
            file.cancelWriting();
            result.Error = ordered->ErrorString();
            return result;
        }
        const auto progress = [&] {
            ++result.Written;
            if (AProgress)
                AProgress(result.Written);
        };
        const TUtf8LineFormat lineFormat(AFormat);
        QByteArray line;
        const auto utf8Record = [&](const TExportUtf8Record& ARecord) {
            progress();
            lineFormat.Line(ARecord.Cells, line);
            if (!ordered->Add(ARecord.Id, line)) {
                spillError = ordered->ErrorString();
                return false;
            }
            return true;
        };
        const bool all = ordered
            ? ReadExportRecordsStored(
                AConnection, APlan, [&](const QVector<qint64>& AIds) { ordered->SetOrder(AIds); }, utf8Record, AAbort)
            : ReadExportRecordsUtf8(
                AConnection, APlan,
                [&](const TExportUtf8Record& ARecord) {
                    progress();
                    lineFormat.Line(ARecord.Cells, line);
                    return putBytes(line.constData(), line.size());
                },
                AAbort);
        if (all && ordered
            && !ordered->CopyInOrder([&](const char* ALine, qint64 ASize) { return putBytes(ALine, ASize); }, AAbort)
            && !writeFailed) {
            if (AAbort && AAbort->load()) {
                file.cancelWriting();
                result.Stopped = true;
                return result;
            }
            spillError = ordered->ErrorString();
        }
        if (!spillError.isEmpty()) {
            file.cancelWriting();
            result.Error = spillError;
            return result;
        }
        if (!all && !writeFailed) {
            file.cancelWriting();
            result.Stopped = true;
            return result;
        }
    } catch (const std::exception& error) {
        file.cancelWriting();
        result.Error = QString::fromUtf8(error.what());
        return result;
    }
    if (!writeFailed && !buffer.isEmpty())
        writeFailed = file.write(buffer) != buffer.size();
    if (writeFailed) {
        result.Error = file.errorString();
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.Error = file.errorString();
        return result;
    }
    result.Completed = true;
    return result;
}

QStringList TextExportLines(TFbConnection& AConnection, const TExportPlan& APlan, const TTextExportFormat& AFormat)
{
    QStringList lines;
    if (AFormat.FieldNames)
        lines << DelimitedLine(APlan.Captions, AFormat);
    ReadExportRecords(AConnection, APlan, [&](const QStringList& ACells) {
        lines << DelimitedLine(ACells, AFormat);
        return true;
    });
    return lines;
}

TTextDestination CheckTextDestination(const QString& AEditText)
{
    TTextDestination destination;
    const QString path = AEditText.trimmed();
    static const QString extension = QStringLiteral(".txt");
    if (path.isEmpty() || path == extension) {
        destination.Path = AEditText;
        destination.Message = TesResourceString::CouldNotCreateFile(AEditText);
        return destination;
    }
    destination.Path = path.endsWith(extension) ? path : path + extension;
    // A name without its folder would land wherever the program happens to run.
    const QFileInfo info(destination.Path);
    if (!QDir::isAbsolutePath(destination.Path) || info.fileName() == extension) {
        destination.Message = TesResourceString::CouldNotCreateFile(destination.Path);
        return destination;
    }
    // A folder of that name is never offered for overwriting: no file can take its place.
    if (info.isDir()) {
        destination.Message = TesResourceString::CouldNotCreateFile(destination.Path, SystemErrorText(EISDIR));
        return destination;
    }
    destination.Valid = true;
    return destination;
}

TTextExportFormat TextExportFormat(const TTextExportOptions& AOptions)
{
    TTextExportFormat format;
    switch (AOptions.Delimiter) {
    case 2:
        format.Delimiter = QLatin1Char(',');
        break;
    case 3:
        format.Delimiter = QLatin1Char('\t');
        break;
    case 4:
        format.Delimiter = QLatin1Char(' ');
        break;
    default:
        format.Delimiter = QLatin1Char(';');
    }
    switch (AOptions.Qualifier) {
    case 2:
        format.Quote = QLatin1Char('\'');
        break;
    case 3:
        format.Quote = QChar();
        break;
    default:
        format.Quote = QLatin1Char('"');
    }
    format.FieldNames = AOptions.FieldNames;
    return format;
}

QString ParametersCheckedText(const TTextExportOptions& AOptions)
{
    QString text;
    for (int digit : { AOptions.Items, AOptions.Fields, AOptions.Sort, AOptions.Delimiter, AOptions.Qualifier })
        text += QString::number(digit);
    return text + (AOptions.FieldNames ? QLatin1Char('1') : QLatin1Char('0'));
}

void ApplyParameterDigit(const QString& AText, int AIndex, int AMax, int& AOption)
{
    if (AIndex >= AText.size())
        return;
    const int value = AText.at(AIndex).digitValue();
    if (value >= 1 && value <= AMax)
        AOption = value;
}

bool ParameterFlag(const QString& AText, int AIndex)
{
    return AText.size() > AIndex && AText.at(AIndex) == QLatin1Char('1');
}

void ApplyParametersChecked(const QString& AText, TTextExportOptions& AOptions)
{
    ApplyParameterDigit(AText, 0, 3, AOptions.Items);
    ApplyParameterDigit(AText, 1, 3, AOptions.Fields);
    ApplyParameterDigit(AText, 2, 2, AOptions.Sort);
    ApplyParameterDigit(AText, 3, 4, AOptions.Delimiter);
    ApplyParameterDigit(AText, 4, 3, AOptions.Qualifier);
    AOptions.FieldNames = ParameterFlag(AText, 5);
}

QString CommaText(const QStringList& AList)
{
    QStringList entries;
    for (const QString& entry : AList) {
        const bool quote = entry.isEmpty() || entry.contains(QLatin1Char(' ')) || entry.contains(QLatin1Char(','))
            || entry.contains(QLatin1Char('"'));
        entries << (quote ? QualifiedCell(entry, QLatin1Char('"')) : entry);
    }
    return entries.join(QLatin1Char(','));
}

QStringList FromCommaText(const QString& AText)
{
    QStringList list;
    if (AText.trimmed().isEmpty())
        return list;
    int i = 0;
    const int n = int(AText.size());
    while (i <= n) {
        QString entry;
        if (i < n && AText.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (AText.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && AText.at(i + 1) == QLatin1Char('"')) {
                        entry += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += AText.at(i++);
            }
            while (i < n && AText.at(i) != QLatin1Char(','))
                ++i;
        } else {
            while (i < n && AText.at(i) != QLatin1Char(','))
                entry += AText.at(i++);
        }
        list << entry;
        ++i; // the comma
    }
    return list;
}

namespace {
const QString KeyDestination = QStringLiteral("DESTINATION_FILE");
const QString KeyParameters = QStringLiteral("PARAMETERS_CHECKED");
const QString KeyFields = QStringLiteral("FIELDS_EXPORT");
const QString KeySort = QStringLiteral("FIELDS_SORT");
} // namespace

bool ValidExportSettingsName(const QString& AName)
{
    const QString name = AName.trimmed();
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
    return true;
}

void WriteCustomExportLists(TIniFile& AIni, const QString& ASection, int AFields, int ASort,
    const QStringList& ACustomFields, const QStringList& ACustomSort)
{
    AIni.WriteString(ASection, KeyFields, AFields == 3 ? CommaText(ACustomFields).trimmed() : QString());
    AIni.WriteString(ASection, KeySort, ASort == 2 ? CommaText(ACustomSort).trimmed() : QString());
}

void ReadCustomExportLists(TIniFile& AIni, const QString& ASection, int AFields, int ASort, QStringList& ACustomFields,
    QStringList& ACustomSort)
{
    if (AFields == 3)
        ACustomFields = FromCommaText(AIni.ReadString(ASection, KeyFields, QString()));
    if (ASort == 2)
        ACustomSort = FromCommaText(AIni.ReadString(ASection, KeySort, QString()));
}

bool WriteExportSettingsSection(const QString& AIniFile, const QString& AName,
    const std::function<void(TIniFile& AIni, const QString& ASection)>& AWrite)
{
    if (!ValidExportSettingsName(AName))
        return false;
    TIniFile ini(AIniFile);
    ini.BeginUpdate();
    AWrite(ini, AName.trimmed());
    ini.EndUpdate();
    return true;
}

bool ReadExportSettingsSection(const QString& AIniFile, const QString& AName,
    const std::function<void(TIniFile& AIni, const QString& ASection)>& ARead)
{
    const QString section = AName.trimmed();
    TIniFile ini(AIniFile);
    if (section.isEmpty() || !ini.SectionExists(section))
        return false;
    ini.BeginUpdate();
    ARead(ini, section);
    ini.EndUpdate();
    return true;
}

bool SaveTextExportSettings(const QString& AIniFile, const QString& AName, const TTextExportOptions& AOptions)
{
    return WriteExportSettingsSection(AIniFile, AName, [&AOptions](TIniFile& AIni, const QString& ASection) {
        AIni.WriteString(ASection, KeyDestination, AOptions.Destination.trimmed());
        AIni.WriteString(ASection, KeyParameters, ParametersCheckedText(AOptions));
        WriteCustomExportLists(
            AIni, ASection, AOptions.Fields, AOptions.Sort, AOptions.CustomFields, AOptions.CustomSort);
    });
}

bool LoadTextExportSettings(const QString& AIniFile, const QString& AName, TTextExportOptions& AOptions)
{
    return ReadExportSettingsSection(AIniFile, AName, [&AOptions](TIniFile& AIni, const QString& ASection) {
        AOptions.Destination = AIni.ReadString(ASection, KeyDestination, QString());
        ApplyParametersChecked(AIni.ReadString(ASection, KeyParameters, QStringLiteral("111110")), AOptions);
        ReadCustomExportLists(
            AIni, ASection, AOptions.Fields, AOptions.Sort, AOptions.CustomFields, AOptions.CustomSort);
    });
}
