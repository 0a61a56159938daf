#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// Raised when an INI file cannot be written (read-only folder, full disk, a folder
// in the file's place) or when a name or value cannot be stored in the format.
class EIniError : public std::runtime_error
{
public:
    explicit EIniError(const QString& AMessage);
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// A plain INI file with the rules of the Windows profile functions, so that files
// written by hand or by older versions read the same:
// - section and key names are compared without regard to case; the first section
//   and the first key of a name win when a name occurs twice;
// - names and values are trimmed of surrounding blanks on read, everything between
//   is taken literally: no comments, no quoting, no escapes, no lists (";", ",",
//   quotes, "#" and further "=" are part of the value);
// - Booleans are written as 1 and 0 and read as true for any integer but 0; a value
//   that is not an integer reads as the default;
// - a missing file reads as empty; UTF-8, CR LF or LF line ends.
// Every call reads the file again, so two objects on one file always see each
// other's writes. Every write rewrites the whole file atomically (TAtomicFile) and
// keeps the other sections, unknown keys, blank lines and their order as they were;
// a write that fails raises EIniError and leaves the old file untouched. A file that
// exists but cannot be read reads as empty and raises on any write.
// Between BeginUpdate and EndUpdate the writes are collected in memory (reads see
// them) and stored at once by the outermost EndUpdate; an object destroyed before
// that drops them, so a batch is stored whole or not at all. Reads inside a batch come
// from the one copy read at BeginUpdate, so a long series of reads also belongs in one
// (an EndUpdate without writes stores nothing).
// The object is cheap; create one where it is needed. One thread at a time.
class TIniFile
{
public:
    explicit TIniFile(const QString& AFileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& ASection, const QString& AIdent, const QString& ADefault) const;
    int ReadInteger(const QString& ASection, const QString& AIdent, int ADefault) const;
    bool ReadBool(const QString& ASection, const QString& AIdent, bool ADefault) const;

    void WriteString(const QString& ASection, const QString& AIdent, const QString& AValue);
    void WriteInteger(const QString& ASection, const QString& AIdent, int AValue);
    void WriteBool(const QString& ASection, const QString& AIdent, bool AValue);

    bool SectionExists(const QString& ASection) const;
    bool ValueExists(const QString& ASection, const QString& AIdent) const;
    // Key names of a section, in file order.
    QStringList ReadSection(const QString& ASection) const;
    // Section names, in file order.
    QStringList ReadSections() const;
    void EraseSection(const QString& ASection);
    void DeleteKey(const QString& ASection, const QString& AIdent);

    void BeginUpdate();
    // Raises EIniError when the collected writes cannot be stored.
    void EndUpdate();

private:
    struct TContent
    {
        QStringList Lines;
        QString LineEnd = QStringLiteral("\n");
        // The file exists but could not be read: it reads as empty, and is never
        // overwritten, since that would lose what it holds.
        QString ReadError;
    };

    TContent Current() const;
    void Store(const TContent& AContent);

    QString FFileName;
    int FUpdateCount = 0;
    std::optional<TContent> FPending;
    bool FPendingChanged = false;
};
