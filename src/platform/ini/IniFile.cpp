/*
 * Reads and edits an INI text file by loading all of its lines, changing them in memory and
 * writing the whole file back. Current() gives the lines from the pending batch copy or from disk,
 * and Store() writes them, or only keeps them while a BeginUpdate/EndUpdate batch is open. Section
 * and key names are trimmed and compared without case. Reads use the first section of a name and
 * the first matching key in it. Index helpers find headers, section ends and key lines.
 */
#include "platform/ini/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/QuotedStr.h"

#include <QFile>
#include <QFileInfo>

EIniError::EIniError(const QString& AMessage)
    : std::runtime_error(AMessage.toStdString())
    , FMessage(AMessage)
{ }

namespace {

bool SameName(const QString& A, const QString& B)
{
    // "Main" and "MAIN" name the same section or key.
    return QString::compare(A, B, Qt::CaseInsensitive) == 0;
}

// "[Name]" with optional blanks around; anything after the closing bracket is ignored.
bool IsSectionHeader(const QString& ALine, QString* AName = nullptr)
{
    // "  [ Main ] ; note" is a header named "Main". A "[" without a "]" is not a header, and "[]"
    // gives an empty name.
    const QString line = ALine.trimmed();
    if (!line.startsWith(QLatin1Char('[')))
        return false;
    const int close = line.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (AName)
        *AName = line.mid(1, close - 1).trimmed();
    return true;
}

// "key=value": split at the first "=", both parts trimmed; lines without a key are not keys.
bool SplitKeyLine(const QString& ALine, QString* AKey, QString* AValue = nullptr)
{
    const int eq = ALine.indexOf(QLatin1Char('='));
    // "[a=b]" is a header, not a key.
    if (eq < 0 || IsSectionHeader(ALine))
        return false;
    const QString key = ALine.left(eq).trimmed();
    // "=5" has no key and is skipped. In "a=b=c", the key is "a" and the value is "b=c".
    if (key.isEmpty())
        return false;
    *AKey = key;
    if (AValue)
        *AValue = ALine.mid(eq + 1).trimmed();
    return true;
}

// Index of the header of the first section with that name, or -1.
int FindSection(const QStringList& ALines, const QString& ASection)
{
    QString name;
    for (int i = 0; i < ALines.size(); ++i)
        if (IsSectionHeader(ALines[i], &name) && SameName(name, ASection.trimmed()))
            return i;
    return -1;
}

// One past the last line of the section whose header is at AHeader.
int SectionEnd(const QStringList& ALines, int AHeader)
{
    int i = AHeader + 1;
    // A section runs to the next header or the end of the file, so its trailing blank lines and
    // comments belong to it.
    while (i < ALines.size() && !IsSectionHeader(ALines[i]))
        ++i;
    return i;
}

int FindKey(const QStringList& ALines, const QString& ASection, const QString& AIdent, QString* AValue = nullptr)
{
    const int header = FindSection(ALines, ASection);
    if (header < 0)
        return -1;
    const int end = SectionEnd(ALines, header);
    QString key;
    // Only the first section of that name is searched.
    for (int i = header + 1; i < end; ++i)
        if (SplitKeyLine(ALines[i], &key, AValue) && SameName(key, AIdent.trimmed()))
            return i;
    return -1;
}

bool HasLineBreak(const QString& AText)
{
    return AText.contains(QLatin1Char('\n')) || AText.contains(QLatin1Char('\r'));
}

// A name or value that would change the file's structure cannot be stored.
void CheckSection(const QString& AFileName, const QString& ASection)
{
    const QString name = ASection.trimmed();
    // A "]" would end the name early when read back, and an empty name would write "[]".
    if (name.isEmpty() || name.contains(QLatin1Char(']')) || HasLineBreak(name))
        throw EIniError(
            QStringLiteral("Invalid section name %1 for the file %2.").arg(QuotedStr(ASection), QuotedStr(AFileName)));
}

void CheckIdent(const QString& AFileName, const QString& AIdent)
{
    const QString key = AIdent.trimmed();
    // A key starting with "[" becomes a header as soon as a "]" follows on its line, for example
    // in the value.
    if (key.isEmpty() || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char('[')) || HasLineBreak(key))
        throw EIniError(
            QStringLiteral("Invalid key name %1 for the file %2.").arg(QuotedStr(AIdent), QuotedStr(AFileName)));
}

} // namespace

TIniFile::TIniFile(const QString& AFileName)
    : FFileName(AFileName)
{ }

// Writes collected by an unfinished batch are dropped on purpose: see the class comment.
TIniFile::~TIniFile() = default;

TIniFile::TContent TIniFile::Current() const
{
    // Inside a batch, reads see the pending writes and the disk is not read.
    if (FPending)
        return *FPending;
    TContent content;
    QFile file(FFileName);
    // A missing file gives empty content, so the first write creates it. An existing but
    // unreadable file records ReadError, which Store later refuses to write over.
    if (!file.open(QIODevice::ReadOnly)) {
        if (QFileInfo::exists(FFileName))
            content.ReadError = file.errorString();
        return content;
    }
    QString text = QString::fromUtf8(file.readAll());
    // The byte-order mark is dropped and not written back.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // A single CRLF anywhere makes CRLF the ending of every line that is written back.
    if (text.contains(QLatin1String("\r\n")))
        content.LineEnd = QStringLiteral("\r\n");
    content.Lines = text.split(QLatin1Char('\n'));
    for (QString& line : content.Lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // "a\n" splits into ["a", ""]; dropping the one empty tail stops each write from adding a
    // blank line.
    if (!content.Lines.isEmpty() && content.Lines.last().isEmpty())
        content.Lines.removeLast();
    return content;
}

void TIniFile::Store(const TContent& AContent)
{
    // Nothing reaches the disk until the outermost EndUpdate.
    if (FUpdateCount > 0) {
        FPending = AContent;
        FPendingChanged = true;
        return;
    }
    // Writing now would replace a file that could not be read with only the lines known here.
    if (!AContent.ReadError.isEmpty())
        throw EIniError(QStringLiteral("Cannot read the file %1, so it is not changed.\n%2")
                            .arg(QuotedStr(FFileName), AContent.ReadError));
    QByteArray data;
    for (const QString& line : AContent.Lines)
        data += (line + AContent.LineEnd).toUtf8();
    const QString reason = WriteWholeFile(FFileName, data);
    if (reason.isEmpty())
        return;
    throw EIniError(QStringLiteral("Cannot write the file %1.\n%2").arg(QuotedStr(FFileName), reason));
}

QString TIniFile::ReadString(const QString& ASection, const QString& AIdent, const QString& ADefault) const
{
    QString value;
    // A missing section or key gives ADefault. A key that is present but has an empty value gives
    // "", not the default.
    return FindKey(Current().Lines, ASection, AIdent, &value) >= 0 ? value : ADefault;
}

int TIniFile::ReadInteger(const QString& ASection, const QString& AIdent, int ADefault) const
{
    bool ok = false;
    // Decimal only; text such as "abc" or "0x10" gives ADefault.
    const int value = ReadString(ASection, AIdent, QString()).toInt(&ok, 10);
    return ok ? value : ADefault;
}

bool TIniFile::ReadBool(const QString& ASection, const QString& AIdent, bool ADefault) const
{
    // Any nonzero integer reads as true, for example "2". "yes" is not an integer, so it gives
    // ADefault.
    return ReadInteger(ASection, AIdent, ADefault ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& ASection, const QString& AIdent, const QString& AValue)
{
    // Names are checked before the file is read, so a bad name throws without touching the file.
    CheckSection(FFileName, ASection);
    CheckIdent(FFileName, AIdent);
    if (HasLineBreak(AValue))
        throw EIniError(QStringLiteral("The value of %1 holds a line break and cannot be stored in the file %2.")
                            .arg(QuotedStr(AIdent), QuotedStr(FFileName)));

    TContent content = Current();
    QStringList& lines = content.Lines;
    // The key is written trimmed and the value untrimmed; reads trim the value, so " v" reads back
    // as "v".
    const QString newLine = AIdent.trimmed() + QLatin1Char('=') + AValue;
    const int keyLine = FindKey(lines, ASection, AIdent);
    if (keyLine >= 0) {
        // An identical line skips the write, and inside a batch it does not mark the batch as
        // changed.
        if (lines[keyLine] == newLine)
            return;
        lines[keyLine] = newLine;
    } else if (const int header = FindSection(lines, ASection); header >= 0) {
        // After the section's last non-blank line, so the blank line before the next section stays.
        int at = SectionEnd(lines, header);
        // For ["[a]", "x=1", "", "[b]"], SectionEnd is 3 and the loop backs off to 2. The new line
        // lands after "x=1", and the blank line before "[b]" stays.
        while (at > header + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, newLine);
    } else {
        // A blank line separates the new section unless the file is empty or already ends blank.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + ASection.trimmed() + QLatin1Char(']'));
        lines.append(newLine);
    }
    Store(content);
}

void TIniFile::WriteInteger(const QString& ASection, const QString& AIdent, int AValue)
{
    WriteString(ASection, AIdent, QString::number(AValue));
}

void TIniFile::WriteBool(const QString& ASection, const QString& AIdent, bool AValue)
{
    WriteString(ASection, AIdent, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& ASection) const
{
    return FindSection(Current().Lines, ASection) >= 0;
}

bool TIniFile::ValueExists(const QString& ASection, const QString& AIdent) const
{
    return FindKey(Current().Lines, ASection, AIdent) >= 0;
}

QStringList TIniFile::ReadSection(const QString& ASection) const
{
    const QStringList lines = Current().Lines;
    QStringList keys;
    const int header = FindSection(lines, ASection);
    if (header < 0)
        return keys;
    const int end = SectionEnd(lines, header);
    QString key;
    for (int i = header + 1; i < end; ++i)
        if (SplitKeyLine(lines[i], &key) && !keys.contains(key, Qt::CaseInsensitive))
            keys.append(key);
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList sections;
    QString name;
    // Sections of the same name are listed once.
    for (const QString& line : Current().Lines)
        if (IsSectionHeader(line, &name) && !sections.contains(name, Qt::CaseInsensitive))
            sections.append(name);
    return sections;
}

// Removes every section of that name, so that no later duplicate shows up in its place.
void TIniFile::EraseSection(const QString& ASection)
{
    TContent content = Current();
    QStringList& lines = content.Lines;
    bool changed = false;
    // The search restarts after each erase because the indices have shifted. Each erase runs from
    // a header up to the next header.
    for (int header = FindSection(lines, ASection); header >= 0; header = FindSection(lines, ASection)) {
        lines.erase(lines.begin() + header, lines.begin() + SectionEnd(lines, header));
        changed = true;
    }
    if (changed)
        Store(content);
}

// Removes every line of that key in the section, so that the key is gone for good.
void TIniFile::DeleteKey(const QString& ASection, const QString& AIdent)
{
    TContent content = Current();
    bool changed = false;
    // FindKey looks only in the first section of that name, so the loop clears the key from that
    // section.
    for (int line = FindKey(content.Lines, ASection, AIdent); line >= 0;
         line = FindKey(content.Lines, ASection, AIdent)) {
        content.Lines.removeAt(line);
        changed = true;
    }
    if (changed)
        Store(content);
}

void TIniFile::BeginUpdate()
{
    // Only the outermost call takes the snapshot; nested calls only count.
    if (FUpdateCount++ == 0) {
        FPending = Current();
        FPendingChanged = false;
    }
}

void TIniFile::EndUpdate()
{
    // An unmatched EndUpdate is ignored. After Begin, Begin, Write, End, End, the file is written
    // at the second End.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    // The batch is cleared before Store, so Store writes to disk, and a write that throws leaves
    // no batch behind.
    const TContent content = *FPending;
    FPending.reset();
    if (FPendingChanged)
        Store(content);
}
