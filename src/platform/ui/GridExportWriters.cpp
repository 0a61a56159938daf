#include "platform/ui/GridExportWriters.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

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

QString WriteGridXlsx(const TGridExportTable& ATable, const QString& AFileName)
{
    // libxlsxwriter writes to a path of its own: the temporary file's, renamed over the
    // target only when the workbook closed without error.
    const QFileInfo target(AFileName);
    TAtomicFile temp(AFileName);
    if (!temp.open(QIODevice::WriteOnly) || !temp.Finish())
        return CannotWrite(AFileName, temp.errorString());
    const QByteArray tempPath = QFile::encodeName(temp.TempFileName());

    // Rows go out as they are made, so memory stays flat however long the table is.
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    const QByteArray tempDir = QFile::encodeName(target.absolutePath());
    options.tmpdir = const_cast<char*>(tempDir.constData());
    lxw_workbook* workbook = workbook_new_opt(tempPath.constData(), &options);
    if (!workbook)
        return CannotWrite(AFileName, QStringLiteral("the workbook could not be created"));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_error error = LXW_NO_ERROR;
    for (int c = 0; c < ATable.Columns.size() && error == LXW_NO_ERROR; ++c) {
        // Screen pixels to Excel's character widths, roughly 7 pixels a character.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), ATable.Columns.at(c).Width / 7.0, nullptr);
        error = worksheet_write_string(
            sheet, 0, lxw_col_t(c), ATable.Columns.at(c).Caption.toUtf8().constData(), nullptr);
    }
    for (int r = 0; r < ATable.Rows.size() && error == LXW_NO_ERROR; ++r) {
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
    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    const int closeErrno = errno;
    if (error == LXW_NO_ERROR)
        error = closed;
    // The library's own words are generic ("Error creating output xlsx file"); the
    // system's say why (a full disk).
    if (error != LXW_NO_ERROR)
        return CannotWrite(
            AFileName, closeErrno != 0 ? SystemErrorText(closeErrno) : QString::fromUtf8(lxw_strerror(error)));
    if (!temp.commit())
        return CannotWrite(AFileName, temp.errorString());
    return QString();
}
