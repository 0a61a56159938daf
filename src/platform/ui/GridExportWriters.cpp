#include "platform/ui/GridExportWriters.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <vector>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

constexpr int XlsxCellMax = 32767;

QString CannotWrite(const QString& AFileName, const QString& AReason)
{
    return QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(AFileName), AReason);
}

QString Commit(TAtomicFile& AFile, const QString& AFileName)
{
    if (!AFile.commit())
        return CannotWrite(AFileName, AFile.errorString());
    return QString();
}

} // namespace

QString WriteGridHtml(const TGridExportTable& ATable, const QString& AFileName, const QString& ATitle)
{
    TAtomicFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        return CannotWrite(AFileName, file.errorString());
    QByteArray out;
    out += "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>";
    out += ATitle.toHtmlEscaped().toUtf8();
    out += "</title>\r\n</head>\r\n<body>\r\n<table border=\"1\" cellspacing=\"0\" "
           "cellpadding=\"2\">\r\n<thead>\r\n<tr>";
    for (const TGridExportColumn& column : ATable.Columns)
        out += "<th>" + column.Caption.toHtmlEscaped().toUtf8() + "</th>";
    out += "</tr>\r\n</thead>\r\n<tbody>\r\n";
    for (const QStringList& row : ATable.Rows) {
        out += "<tr>";
        for (const QString& text : row)
            out += "<td>" + text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")).toUtf8() + "</td>";
        out += "</tr>\r\n";
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    out += "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n";
    file.write(out);
    return Commit(file, AFileName);
}

QString WriteGridXml(const TGridExportTable& ATable, const QString& AFileName)
{
    TAtomicFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        return CannotWrite(AFileName, file.errorString());
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("grid"));
    xml.writeStartElement(QStringLiteral("columns"));
    for (const TGridExportColumn& column : ATable.Columns) {
        xml.writeEmptyElement(QStringLiteral("column"));
        xml.writeAttribute(QStringLiteral("field"), column.FieldName);
        xml.writeAttribute(QStringLiteral("caption"), column.Caption);
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("rows"));
    for (const QStringList& row : ATable.Rows) {
        xml.writeStartElement(QStringLiteral("row"));
        for (int c = 0; c < row.size() && c < ATable.Columns.size(); ++c) {
            xml.writeStartElement(QStringLiteral("cell"));
            xml.writeAttribute(QStringLiteral("field"), ATable.Columns.at(c).FieldName);
            xml.writeCharacters(row.at(c));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError())
        return CannotWrite(AFileName, file.errorString());
    return Commit(file, AFileName);
}

namespace {

// libxlsxwriter gives up without closing what it opened when a write fails: its scratch
// files (deleted at once, so only their handles hold the space) and the workbook itself
// would keep a full disk full until the program ends. Whatever is still open in its
// private scratch folder or on our temporary file is closed here; nothing else in the
// program opens either of them.
void CloseWhatTheLibraryLeftOpen(const QByteArray& AScratchFolder, const QByteArray& AWorkbook)
{
    DIR* handles = opendir("/proc/self/fd");
    if (!handles)
        return;
    const QByteArray deleted(" (deleted)");
    std::vector<int> left;
    while (const dirent* entry = readdir(handles)) {
        char target[PATH_MAX];
        const ssize_t size = readlinkat(dirfd(handles), entry->d_name, target, sizeof target);
        if (size <= 0)
            continue;
        QByteArray path(target, size);
        if (path.endsWith(deleted))
            path.chop(deleted.size());
        if (path.startsWith(AScratchFolder + '/') || path == AWorkbook)
            left.push_back(std::atoi(entry->d_name));
    }
    closedir(handles);
    for (const int handle : left)
        ::close(handle);
}

// libxlsxwriter does not check the writes into its scratch files: one cut short by a
// full disk goes into the workbook as it is, which then closes without error and lacks
// its last rows. So every XML part of the workbook must end with the closing tag of the
// element it opens with. The name of the first part that does not, else empty.
QString CutPartOf(const QByteArray& AWorkbook)
{
    int error = 0;
    zip_t* archive = zip_open(AWorkbook.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return QStringLiteral("(the archive)");
    QString cut;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    static const QRegularExpression rootElement(QStringLiteral("<([A-Za-z_][\\w:.-]*)"));
    for (zip_int64_t i = 0; i < count && cut.isEmpty(); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        zip_file_t* part = zip_fopen_index(archive, zip_uint64_t(i), 0);
        QByteArray head;
        QByteArray tail;
        QByteArray chunk(1 << 16, Qt::Uninitialized);
        zip_int64_t read = 0;
        while (part && (read = zip_fread(part, chunk.data(), zip_uint64_t(chunk.size()))) > 0) {
            if (head.size() < 1024)
                head += chunk.left(qsizetype(read));
            tail = (tail + chunk.left(qsizetype(read))).right(256);
        }
        if (part)
            zip_fclose(part);
        QString start = QString::fromUtf8(head);
        start.remove(QRegularExpression(QStringLiteral("<\\?[^>]*\\?>")));
        const QRegularExpressionMatch root = rootElement.match(start);
        if (!part || read < 0 || !root.hasMatch() || !tail.trimmed().endsWith("</" + root.captured(1).toUtf8() + '>'))
            cut = name;
    }
    zip_discard(archive);
    return cut;
}

} // namespace

QString WriteGridXlsx(const TGridExportTable& ATable, const QString& AFileName)
{
    // libxlsxwriter writes to a path of its own: the temporary file's, renamed over the
    // target only when the workbook closed without error. Its scratch files go into a
    // private folder beside it, on the file system of the target.
    TAtomicFile temp(AFileName);
    if (!temp.open(QIODevice::WriteOnly) || !temp.Finish())
        return CannotWrite(AFileName, temp.errorString());
    const QString scratch = temp.MakeScratchFolder();
    if (scratch.isEmpty())
        return CannotWrite(AFileName, temp.errorString());
    const QByteArray tempPath = QFile::encodeName(temp.TempFileName());
    const QByteArray scratchPath = QFile::encodeName(scratch);

    // Rows go out as they are made, so memory stays flat however long the table is.
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(scratchPath.constData());
    errno = 0;
    lxw_workbook* workbook = workbook_new_opt(tempPath.constData(), &options);
    if (!workbook) {
        CloseWhatTheLibraryLeftOpen(scratchPath, tempPath);
        return CannotWrite(AFileName, QStringLiteral("the workbook could not be created"));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_error error = sheet ? LXW_NO_ERROR : LXW_ERROR_CREATING_TMPFILE;
    for (int c = 0; c < ATable.Columns.size() && error == LXW_NO_ERROR; ++c) {
        // Screen pixels to Excel's character widths, roughly 7 pixels a character.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), ATable.Columns.at(c).Width / 7.0, nullptr);
        error = worksheet_write_string(
            sheet, 0, lxw_col_t(c), ATable.Columns.at(c).Caption.toUtf8().constData(), nullptr);
    }
    // The rows wait in a scratch file of the library, which does not check its writes:
    // flushing it now and then finds a full disk where it happens, with its reason.
    int scratchErrno = 0;
    const auto scratchFailed = [&] {
        if (sheet && sheet->optimize_tmpfile && fflush(sheet->optimize_tmpfile) != 0)
            scratchErrno = errno != 0 ? errno : ENOSPC;
        return scratchErrno != 0;
    };
    for (int r = 0; r < ATable.Rows.size() && error == LXW_NO_ERROR; ++r) {
        if (r % 1000 == 999 && scratchFailed())
            break;
        const QStringList& row = ATable.Rows.at(r);
        for (int c = 0; c < row.size() && error == LXW_NO_ERROR; ++c) {
            if (row.at(c).isEmpty())
                continue;
            // A cell holds at most 32767 characters; a longer memo is cut rather than
            // failing the whole workbook.
            error = worksheet_write_string(
                sheet, lxw_row_t(r + 1), lxw_col_t(c), row.at(c).left(XlsxCellMax).toUtf8().constData(), nullptr);
        }
    }
    if (error == LXW_NO_ERROR)
        scratchFailed();
    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    const int closeErrno = errno;
    CloseWhatTheLibraryLeftOpen(scratchPath, tempPath);
    if (scratchErrno != 0)
        return CannotWrite(AFileName, SystemErrorText(scratchErrno));
    if (error == LXW_NO_ERROR)
        error = closed;
    // The library's own words are generic ("Error creating output xlsx file"); the
    // system's say why (a full disk).
    if (error != LXW_NO_ERROR)
        return CannotWrite(
            AFileName, closeErrno != 0 ? SystemErrorText(closeErrno) : QString::fromUtf8(lxw_strerror(error)));
    const QString cut = CutPartOf(tempPath);
    if (!cut.isEmpty())
        return CannotWrite(AFileName, QStringLiteral("the part %1 of the workbook was not written whole").arg(cut));
    if (!temp.commit())
        return CannotWrite(AFileName, temp.errorString());
    return QString();
}
