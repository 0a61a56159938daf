/*
 * Renders export records as an HTML page of tables with a picture beside each record, writes
 * picture files alone for the picture export, checks destination folders and page names, and maps
 * the export window's options to a format and to a settings section. WriteHtmlExport reads records
 * through ReadExportRecords and turns each into lines with HtmlRecordLines. It buffers those lines
 * into a temporary page and gathers picture files in a TAtomicFileSet, so no older file is
 * replaced until the page is finished. The options travel to the ini file as a string of digits
 * built by HtmlParametersCheckedText and read back by ApplyHtmlParametersChecked.
 */
#include "output/ExportHtml.h"

#include "framework/TesResourceString.h"
#include "output/ExportText.h"
#include "platform/AtomicFile.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <exception>

namespace {

// Every page line ends in CR LF, the same line end the text export writes.
const QString LineEnd = QStringLiteral("\r\n");

QString Escaped(const QString& AText)
{
    return AText.toHtmlEscaped();
}

QString WithClosingSlash(const QString& AFolder)
{
    // "/data" becomes "/data/" and "/data/" stays, so appending a name never doubles or drops the
    // separator.
    return AFolder.endsWith(QLatin1Char('/')) ? AFolder : AFolder + QLatin1Char('/');
}

} // namespace

QString HtmlPictureFolderName()
{
    return QStringLiteral("Images");
}

QStringList HtmlRecordLines(const TExportPlan& APlan, const TExportRecord& ARecord, const THtmlExportFormat& AFormat,
    int AIndexInTable, bool APictureLink)
{
    // Clamped again so a format not built by HtmlExportFormat still works: a ColumnCount of 0 acts
    // as 1, and one of 12 acts as 9.
    const int columns = qBound(1, AFormat.ColumnCount, 9);
    QStringList lines;
    if (AIndexInTable == 0)
        lines << QStringLiteral("<table border=\"0\">");
    // With 3 columns, records 0, 3 and 6 open a row and records 2, 5 and 8 close it below; a table
    // that ends mid-row is closed by WriteHtmlExport's closeTable.
    if (AIndexInTable % columns == 0)
        lines << QStringLiteral("<tr>");
    if (APictureLink) {
        // The path is relative to the page. The file name is percent-encoded for the URL, then the
        // whole path is HTML-escaped for the attribute.
        const QString source = HtmlPictureFolderName() + QLatin1Char('/')
            + QString::fromLatin1(QUrl::toPercentEncoding(ExportPictureFileName(ARecord.Id)));
        lines << QStringLiteral("  <td valign=\"top\" width=\"200\">");
        lines << QStringLiteral("    <img src=\"") + Escaped(source) + QStringLiteral("\" width=\"200\"></td>");
    } else {
        lines << QStringLiteral("  <td valign=\"top\" width=\"200\"></td>");
    }
    if (!APlan.Fields.isEmpty()) {
        lines << QStringLiteral("  <td valign=\"top\" width=\"300\">");
        for (int i = 0; i < APlan.Fields.size(); ++i) {
            // ARecord.Cells must hold a cell for each field of the plan, in the same order.
            const QString& value = ARecord.Cells.at(i);
            // A value of only whitespace counts as empty, so with EmptyFields off its line is left
            // out.
            if (!AFormat.EmptyFields && value.trimmed().isEmpty())
                continue;
            QString line = QStringLiteral("    ");
            // QList::value gives false past the end of Listed, so such a field gets no caption.
            if (AFormat.FieldNames && APlan.Listed.value(i))
                line += Escaped(QualifiedCell(APlan.Captions.at(i), AFormat.Quote)) + QStringLiteral(": ");
            // The qualifier is applied before escaping, so a doubled qualifier inside the value is
            // escaped too.
            line += Escaped(QualifiedCell(value, AFormat.Quote)) + QStringLiteral("<br>");
            lines << line;
        }
        lines << QStringLiteral("  </td>");
    }
    if ((AIndexInTable + 1) % columns == 0)
        lines << QStringLiteral("</tr>");
    return lines;
}

namespace {

// A picture file of a writer, written beside its target and put in place with the rest
// only at the end; a failure goes into AResult with the file's name.
bool WritePictureFor(TAtomicFileSet& APictures, const QString& APath, const QByteArray& ABytes, TExportResult& AResult)
{
    if (APictures.AddWhole(APath, ABytes))
        return true;
    AResult.Error = APictures.ErrorString();
    AResult.FailedFile = APictures.FailedFile();
    return false;
}

// Puts the pictures in place; false with the reason in AResult.
bool CommitPictures(TAtomicFileSet& APictures, TExportResult& AResult)
{
    if (APictures.Commit())
        return true;
    AResult.Error = APictures.ErrorString();
    AResult.FailedFile = APictures.FailedFile();
    return false;
}

} // namespace

THtmlExportResult WriteHtmlExport(TFbConnection& AConnection, const TExportPlan& APlan,
    const THtmlExportFormat& AFormat, const QString& AFolder, const QString& APageFile, const std::atomic_bool* AAbort,
    const std::function<void(qint64)>& AProgress)
{
    THtmlExportResult result;
    TAtomicFile page(APageFile);
    TAtomicFileSet pictureFiles;
    if (!page.open(QIODevice::WriteOnly)) {
        result.OpenFailed = true;
        result.FailedFile = APageFile;
        result.Error = page.errorString();
        return result;
    }
    const QString pictures = WithClosingSlash(AFolder) + HtmlPictureFolderName() + QLatin1Char('/');
    const int columns = qBound(1, AFormat.ColumnCount, 9);
    QByteArray buffer;
    bool writeFailed = false;
    // Lines gather in memory and go to the page in blocks of at least 64 KiB. After the first
    // failed write the short-circuit skips every later write, and the buffer is still cleared.
    const auto put = [&](const QStringList& ALines) {
        for (const QString& line : ALines) {
            buffer += line.toUtf8();
            buffer += LineEnd.toLatin1();
        }
        if (buffer.size() >= (1 << 16)) {
            writeFailed = writeFailed || page.write(buffer) != buffer.size();
            buffer.clear();
        }
    };
    // The page is UTF-8, and says so: without it a browser would read it in its own
    // legacy encoding.
    const QString title = AFormat.Title.isEmpty() ? QFileInfo(APageFile).completeBaseName() : AFormat.Title;
    put({ QStringLiteral("<meta charset=\"utf-8\">"),
        QStringLiteral("<title>") + Escaped(title) + QStringLiteral("</title>") });
    // inTable counts the records of the open table. With 2 columns and 5 records, 5 % 2 = 1, so
    // closeTable first ends the half-filled row.
    int inTable = 0;
    const auto closeTable = [&] {
        if (inTable == 0)
            return;
        QStringList end;
        if (inTable % columns != 0)
            end << QStringLiteral("</tr>");
        end << QStringLiteral("</table>");
        put(end);
        inTable = 0;
    };
    try {
        const bool all = ReadExportRecords(
            AConnection, APlan,
            [&](const TExportRecord& ARecord) {
                bool link = false;
                if (ARecord.HasPicture) {
                    const QString path = pictures + ExportPictureFileName(ARecord.Id);
                    // With Overwrite off, an existing file is neither written nor counted, but the
                    // record still links to it.
                    if (AFormat.Overwrite || !QFileInfo::exists(path)) {
                        if (!WritePictureFor(pictureFiles, path, ARecord.Picture, result))
                            return false;
                        ++result.Pictures;
                    }
                    link = true;
                }
                QStringList lines = HtmlRecordLines(APlan, ARecord, AFormat, inTable, link);
                lines << QString(); // an empty line after every record
                put(lines);
                ++result.Written;
                // After HtmlTableRecords records the table closes, and the next record starts a
                // new one at index 0.
                if (++inTable == HtmlTableRecords)
                    closeTable();
                if (AProgress)
                    AProgress(result.Written);
                // Returning false ends the reading at the first failed page write.
                return !writeFailed;
            },
            AAbort);
        // A short read with no error and no failed write was aborted. A picture failure has
        // already set Error, and a failed page write is reported after the last flush.
        if (!all && result.Error.isEmpty() && !writeFailed) {
            page.cancelWriting();
            result.Stopped = true;
            return result;
        }
    } catch (const std::exception& error) {
        page.cancelWriting();
        result.Error = QString::fromUtf8(error.what());
        result.FailedFile = APageFile;
        return result;
    }
    if (!result.Error.isEmpty()) {
        page.cancelWriting();
        return result;
    }
    // The last, possibly partial table is closed before the remaining buffer is written.
    closeTable();
    if (!writeFailed && !buffer.isEmpty())
        writeFailed = page.write(buffer) != buffer.size();
    // The page and its pictures are all written before any of them replaces an older one.
    if (writeFailed || !page.Finish()) {
        result.Error = page.errorString();
        result.FailedFile = APageFile;
        page.cancelWriting();
        return result;
    }
    // Pictures go in place before the page. If that fails, the new page is never committed and any
    // older page stays.
    if (!CommitPictures(pictureFiles, result))
        return result;
    if (!page.commit()) {
        result.Error = page.errorString();
        result.FailedFile = APageFile;
        return result;
    }
    result.Completed = true;
    return result;
}

TPictureExportResult WritePictureExport(TFbConnection& AConnection, const TExportPlan& APlan, const QString& AFolder,
    int AExisting, const std::function<int(const QString& APath)>& AAsk, const std::atomic_bool* AAbort,
    const std::function<void(qint64)>& AProgress)
{
    TPictureExportResult result;
    // Existing starts as the caller's choice and may change through the answers to AAsk; the
    // result reports the choice at the end.
    result.Existing = AExisting;
    TAtomicFileSet pictureFiles;
    const QString folder = WithClosingSlash(AFolder);
    try {
        const bool all = ReadExportRecords(
            AConnection, APlan,
            [&](const TExportRecord& ARecord) {
                // Every record counts and reports progress, with or without a picture.
                ++result.Written;
                if (AProgress)
                    AProgress(result.Written);
                if (!ARecord.HasPicture)
                    return true;
                const QString path = folder + ExportPictureFileName(ARecord.Id);
                // With peSkip, and with peAsk when AAsk is missing, an existing file is left
                // alone. mrNo and any other answer keep it, and only for this file.
                bool write = result.Existing == peOverwrite || !QFileInfo::exists(path);
                if (!write && result.Existing == peAsk && AAsk) {
                    switch (AAsk(path)) {
                    case mrYesToAll:
                        result.Existing = peOverwrite;
                        write = true;
                        break;
                    case mrYes:
                        write = true;
                        break;
                    case mrNoToAll:
                        result.Existing = peSkip;
                        break;
                    default:
                        break;
                    }
                }
                if (!write)
                    return true;
                if (!WritePictureFor(pictureFiles, path, ARecord.Picture, result))
                    return false;
                ++result.Files;
                return true;
            },
            AAbort);
        // Stopped is set only when reading ended early without a recorded error. Completed needs
        // every record read and every picture committed, and Files reads 0 whenever the run did
        // not complete.
        result.Stopped = !all && result.Error.isEmpty();
        result.Completed = all && CommitPictures(pictureFiles, result);
        if (!result.Completed)
            result.Files = 0;
    } catch (const std::exception& error) {
        // An exception leaves Completed false and records its message as the error.
        result.Error = QString::fromUtf8(error.what());
    }
    return result;
}

THtmlDestination CheckPictureDestination(const QString& AFolderText)
{
    THtmlDestination destination;
    const QString folder = AFolderText.trimmed();
    // A blank folder gets the "could not create file" message for an empty name.
    if (folder.isEmpty()) {
        destination.Message = TesResourceString::CouldNotCreateFile(folder);
        return destination;
    }
    destination.Folder = WithClosingSlash(folder);
    // A folder without its parents would land wherever the program happens to run.
    if (!QDir::isAbsolutePath(destination.Folder)) {
        destination.Message = TesResourceString::CouldNotCreateFolder(destination.Folder);
        return destination;
    }
    destination.Valid = true;
    return destination;
}

THtmlDestination CheckHtmlDestination(const QString& AFolderText, const QString& AIndexFileName)
{
    // The page name is checked only once the folder is valid.
    THtmlDestination destination = CheckPictureDestination(AFolderText);
    if (!destination.Valid)
        return destination;
    const QString name = AIndexFileName.trimmed();
    // PageFile is filled even when the name is rejected, so the message names the full path.
    destination.PageFile = destination.Folder + name;
    // Only a bare file name: "../x.html" or "/etc/x" must not write outside the folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) {
        destination.Valid = false;
        destination.Message = TesResourceString::CouldNotCreateFile(destination.PageFile);
    } else if (QFileInfo(destination.PageFile).isDir()) {
        // Never offered for overwriting: no file can take a folder's place.
        destination.Valid = false;
        destination.Message = TesResourceString::CouldNotCreateFile(destination.PageFile, SystemErrorText(EISDIR));
    }
    return destination;
}

bool ForceExportFolder(const QString& AFolder)
{
    // An existing folder passes. An existing file of that name fails without trying mkpath, which
    // creates any missing parents.
    const QFileInfo info(AFolder);
    if (info.isDir())
        return true;
    return !info.exists() && QDir().mkpath(AFolder);
}

THtmlExportFormat HtmlExportFormat(const THtmlExportOptions& AOptions)
{
    THtmlExportFormat format;
    format.ColumnCount = qBound(1, AOptions.ColumnCount, 9);
    // Qualifier 3, or any other value, means no qualifier.
    switch (AOptions.Qualifier) {
    case 1:
        format.Quote = QLatin1Char('"');
        break;
    case 2:
        format.Quote = QLatin1Char('\'');
        break;
    default:
        format.Quote = QChar();
    }
    format.FieldNames = AOptions.FieldNames;
    format.EmptyFields = AOptions.EmptyFields;
    // Only Existing 2 (skip) turns overwriting off; any other value overwrites.
    format.Overwrite = AOptions.Existing != 2;
    return format;
}

QString HtmlParametersCheckedText(const THtmlExportOptions& AOptions)
{
    QString text;
    // Seven characters: five one-digit options, then the two flags. The defaults give "1111310".
    for (int digit : { AOptions.Items, AOptions.Fields, AOptions.Sort, AOptions.Existing, AOptions.Qualifier })
        text += QString::number(digit);
    text += AOptions.FieldNames ? QLatin1Char('1') : QLatin1Char('0');
    return text + (AOptions.EmptyFields ? QLatin1Char('1') : QLatin1Char('0'));
}

void ApplyHtmlParametersChecked(const QString& AText, THtmlExportOptions& AOptions)
{
    // The maxima are 3, 3, 2, 2 and 3, and a digit outside 1 to its maximum leaves its option
    // unchanged. The two flags differ: a missing character reads as false.
    ApplyParameterDigit(AText, 0, 3, AOptions.Items);
    ApplyParameterDigit(AText, 1, 3, AOptions.Fields);
    ApplyParameterDigit(AText, 2, 2, AOptions.Sort);
    ApplyParameterDigit(AText, 3, 2, AOptions.Existing);
    ApplyParameterDigit(AText, 4, 3, AOptions.Qualifier);
    AOptions.FieldNames = ParameterFlag(AText, 5);
    AOptions.EmptyFields = ParameterFlag(AText, 6);
}

namespace {
// The keys of one named section of the HTML export's settings file.
const QString KeyPath = QStringLiteral("DESTINATION_PATH");
const QString KeyIndex = QStringLiteral("INDEX_FILENAME");
const QString KeyColumns = QStringLiteral("COLUMN_COUNT");
const QString KeyParameters = QStringLiteral("PARAMETERS_CHECKED");
} // namespace

bool SaveHtmlExportSettings(const QString& AIniFile, const QString& AName, const THtmlExportOptions& AOptions)
{
    // A blank name, or one with brackets or line breaks, is refused with false and nothing is
    // written.
    return WriteExportSettingsSection(AIniFile, AName, [&AOptions](TIniFile& AIni, const QString& ASection) {
        AIni.WriteString(ASection, KeyPath, AOptions.Destination.trimmed());
        AIni.WriteString(ASection, KeyIndex, AOptions.IndexFileName.trimmed());
        AIni.WriteInteger(ASection, KeyColumns, AOptions.ColumnCount);
        AIni.WriteString(ASection, KeyParameters, HtmlParametersCheckedText(AOptions));
        // The custom lists are stored only for Fields 3 and Sort 2; otherwise their keys get empty
        // text.
        WriteCustomExportLists(
            AIni, ASection, AOptions.Fields, AOptions.Sort, AOptions.CustomFields, AOptions.CustomSort);
    });
}

bool LoadHtmlExportSettings(const QString& AIniFile, const QString& AName, THtmlExportOptions& AOptions)
{
    // A missing section gives false and leaves AOptions untouched; otherwise absent keys take the
    // defaults given here.
    return ReadExportSettingsSection(AIniFile, AName, [&AOptions](TIniFile& AIni, const QString& ASection) {
        AOptions.Destination = AIni.ReadString(ASection, KeyPath, QString());
        AOptions.IndexFileName = AIni.ReadString(ASection, KeyIndex, QStringLiteral("index.html"));
        // A count out of range in a hand-edited file takes the nearest one the edit allows.
        AOptions.ColumnCount = qBound(1, AIni.ReadInteger(ASection, KeyColumns, 2), 9);
        // The parameters must come before the lists, because ReadCustomExportLists reads them only
        // for the Fields and Sort values just loaded.
        ApplyHtmlParametersChecked(AIni.ReadString(ASection, KeyParameters, QStringLiteral("1111110")), AOptions);
        ReadCustomExportLists(
            AIni, ASection, AOptions.Fields, AOptions.Sort, AOptions.CustomFields, AOptions.CustomSort);
    });
}
