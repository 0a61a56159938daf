/*
 * Exports a prepared report to a file in one of the named formats. ExportReport checks the page
 * range, builds a job that lists zero-based page indices, and hands the job to one writer per
 * format. The helpers here are shared by the writers: Step reports progress and checks for a stop,
 * Write checks for short writes, and the rest escape XML, clean sheet names and recode pictures.
 * Failures travel as TReportExportFailure exceptions, which ExportReport turns into a returned
 * message; an empty message means success. The picture formats render each page to an image and
 * write one file per page, and all of those files are put in place together at the end.
 */
#include "platform/report/ReportExport.h"

#include "platform/report/ReportExportWriters.h"
#include "platform/report/ReportRenderer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>

namespace ReportExportWriters {

namespace {

// Lookups go through this table in order: by name ignoring case, or by format to get the
// extension.
struct TFormatName
{
    TReportExportFormat Format;
    const char* Name; // as the export filters name their format
    const char* Extension;
};

const TFormatName FormatNames[] = {
    { TReportExportFormat::Pdf, "PDF", "pdf" },
    { TReportExportFormat::Xls, "XLS", "xls" },
    { TReportExportFormat::Rtf, "RTF", "rtf" },
    { TReportExportFormat::Xml, "XML", "xml" },
    { TReportExportFormat::Html, "HTML", "html" },
    { TReportExportFormat::Text, "Text", "txt" },
    { TReportExportFormat::Csv, "CSV", "csv" },
    { TReportExportFormat::Dbf, "DBF", "dbf" },
    { TReportExportFormat::Odt, "ODT", "odt" },
    { TReportExportFormat::Ods, "ODS", "ods" },
    { TReportExportFormat::Jpeg, "JPEG", "jpg" },
    { TReportExportFormat::Bmp, "BMP", "bmp" },
    { TReportExportFormat::Gif, "GIF", "gif" },
};

QString StoppedMessage(const QString& AFileName)
{
    return QStringLiteral("The export was stopped; '%1' was not written.").arg(AFileName);
}

// Output callback for giflib: UserData holds the device given to EGifOpen, and the return value is
// the count of bytes the device actually wrote.
int GifWrite(GifFileType* AGif, const GifByteType* AData, int ALength)
{
    auto* device = static_cast<QIODevice*>(AGif->UserData);
    return int(device->write(reinterpret_cast<const char*>(AData), ALength));
}

// Qt reads GIF but has no writer for it: a 256-colour picture through giflib.
bool WriteGif(const QImage& AImage, QIODevice& ADevice)
{
    // The image is converted to at most 256 colours with diffusion dithering. The colour map
    // always gets 256 entries, and entries past the table's size are filled with black.
    QImage indexed = AImage.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    if (indexed.isNull())
        return false;
    int error = 0;
    GifFileType* gif = EGifOpen(&ADevice, GifWrite, &error);
    if (!gif)
        return false;
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    const QVector<QRgb> colors = indexed.colorTable();
    for (int i = 0; i < 256; ++i) {
        const QRgb color = i < colors.size() ? colors[i] : 0;
        map->Colors[i] = { GifByteType(qRed(color)), GifByteType(qGreen(color)), GifByteType(qBlue(color)) };
    }
    // The one global colour map has 8 bits per colour, background index 0 and a single
    // non-interlaced frame; rows are written top to bottom and writing stops at the first failure.
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, indexed.scanLine(y), indexed.width()) == GIF_OK;
    GifFreeMapObject(map);
    // The file is closed even after a failure, and the result is true only if both the writing and
    // the close succeed.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

} // namespace

// A missing option gives the default; any present value is converted with toBool.
bool TReportExportJob::Option(const char* AKey, bool ADefault) const
{
    const QVariant value = Settings.Options.value(QLatin1String(AKey));
    return value.isValid() ? value.toBool() : ADefault;
}

// Both a missing option and one that is not a whole number give the default.
int TReportExportJob::Option(const char* AKey, int ADefault) const
{
    bool ok = false;
    const int value = Settings.Options.value(QLatin1String(AKey)).toInt(&ok);
    return ok ? value : ADefault;
}

// Only a missing option gives the default; a present empty string stays empty.
QString TReportExportJob::Option(const char* AKey, const QString& ADefault) const
{
    const QVariant value = Settings.Options.value(QLatin1String(AKey));
    return value.isValid() ? value.toString() : ADefault;
}

namespace {

[[noreturn]] void ThrowWriteFailure(const QString& AFileName, const QString& AReason)
{
    throw TReportExportFailure { QStringLiteral("Cannot write the file '%1': %2.").arg(AFileName, AReason) };
}

} // namespace

// The returned reference belongs to the file set; a file that cannot be created ends the export
// with the reason.
TAtomicFile& TReportExportFiles::Add(const QString& AFileName)
{
    TAtomicFile* file = FFiles.Add(AFileName);
    if (!file)
        throw TReportExportFailure {
            QStringLiteral("Cannot create the file '%1': %2.").arg(AFileName, FFiles.ErrorString())
        };
    return *file;
}

void TReportExportFiles::FinishLast()
{
    if (!FFiles.FinishLast())
        ThrowWriteFailure(FFiles.FailedFile(), FFiles.ErrorString());
}

void TReportExportFiles::Commit()
{
    if (!FFiles.Commit())
        ThrowWriteFailure(FFiles.FailedFile(), FFiles.ErrorString());
}

// A write shorter than the data throws. The message names the file only when the device is a
// TAtomicFile, else the name is empty.
void Write(QIODevice& AFile, const QByteArray& AData)
{
    if (AFile.write(AData) != AData.size()) {
        const auto* file = dynamic_cast<const TAtomicFile*>(&AFile);
        ThrowWriteFailure(file ? file->fileName() : QString(), AFile.errorString());
    }
}

void CheckStopped(const TReportExportJob& AJob)
{
    if (AJob.Stopped())
        throw TReportExportFailure { StoppedMessage(AJob.FileName) };
}

// The callback is optional. The stop check after it lets a stop request end the export between
// steps by throwing.
void Step(const TReportExportJob& AJob, int ADone, int ATotal)
{
    if (AJob.Progress && *AJob.Progress)
        (*AJob.Progress)(ADone, ATotal);
    CheckStopped(AJob);
}

// toHtmlEscaped handles the markup characters; control characters below 0x20 are then dropped,
// except tab, line feed and carriage return.
QString XmlEscaped(const QString& AText)
{
    QString result = AText.toHtmlEscaped();
    // Characters XML 1.0 does not allow at all would make the whole file unreadable.
    result.removeIf([](QChar AChar) {
        const ushort code = AChar.unicode();
        return code < 0x20 && code != 0x09 && code != 0x0A && code != 0x0D;
    });
    return result;
}

// Characters that sheet names cannot hold, and control characters, become '_'. The name is then
// trimmed and cut to 31 characters, and an empty result falls back to "Report".
QString SheetName(const TReportExportJob& AJob)
{
    QString name = AJob.Report.Name;
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

QString ColorName(const QColor& AColor)
{
    return AColor.name(QColor::HexRgb);
}

// A PNG that needs no orientation change is returned as it came. Anything else is decoded with its
// orientation applied and saved again as PNG, and data that cannot be decoded gives an empty
// array.
QByteArray PictureAsPng(const QByteArray& AEncoded)
{
    QByteArray data = AEncoded;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (reader.format() == "png" && reader.transformation() == QImageIOHandler::TransformationNone)
        return AEncoded;
    const QImage image = reader.read();
    if (image.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return png;
}

void WriteReportPictures(const TReportExportJob& AJob)
{
    const TReportExportFormat format = AJob.Settings.Format;
    // Resolution defaults to 96 dpi within 10 to 1200, and JPEG quality to 90 within 0 to 100.
    const qreal dpi = qBound(10, AJob.Option("Resolution", 96), 1200);
    const int quality = qBound(0, AJob.Option("Quality", 90), 100);
    // File names use one-based page numbers. Indexing them by position matches Pages because
    // ExportReport lists the pages in a row without gaps, and front() relies on it listing at
    // least one.
    const QStringList names
        = ReportExportPictureFileNames(AJob.FileName, AJob.Pages.front() + 1, AJob.Pages.back() + 1);
    // Every page is checked before any file is begun: a picture beyond the bounds would
    // take gigabytes and could not be written anyway.
    for (const int page : AJob.Pages) {
        const QString problem = ReportPagePictureProblem(AJob.Report.Pages[size_t(page)].Size, dpi);
        if (!problem.isEmpty())
            throw TReportExportFailure { problem };
    }
    auto write = [&](QIODevice& AFile, int APage, const QString& AFileName) {
        const QImage page = RenderReportPage(AJob.Report, APage, dpi);
        if (page.isNull())
            throw TReportExportFailure { QStringLiteral(
                "There is not enough memory for the picture of page %1 at %2 dpi.")
                                             .arg(APage + 1)
                                             .arg(dpi) };
        bool ok = false;
        if (format == TReportExportFormat::Gif) {
            ok = WriteGif(page, AFile);
        } else {
            QImageWriter writer(&AFile, format == TReportExportFormat::Jpeg ? "jpeg" : "bmp");
            if (format == TReportExportFormat::Jpeg)
                writer.setQuality(quality);
            ok = writer.write(page);
        }
        if (!ok)
            throw TReportExportFailure {
                QStringLiteral("Cannot write the picture '%1': %2.").arg(AFileName, AFile.errorString())
            };
    };
    // Each page is finished as soon as it is written, so a long report never holds one
    // open file per page; all are put in place together at the end.
    TReportExportFiles files;
    for (size_t i = 0; i < AJob.Pages.size(); ++i) {
        // Progress reports the pages done before each page starts. The stop check after the loop
        // means a stop during the last page still leaves every file uncommitted.
        Step(AJob, int(i), int(AJob.Pages.size()));
        write(files.Add(names[int(i)]), AJob.Pages[i], names[int(i)]);
        files.FinishLast();
    }
    CheckStopped(AJob);
    files.Commit();
}

} // namespace ReportExportWriters

using namespace ReportExportWriters;

// On a name not in the table, AFormat is left as it was.
bool ReportExportFormatFromName(const QString& AName, TReportExportFormat* AFormat)
{
    for (const TFormatName& entry : FormatNames)
        if (AName.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0) {
            *AFormat = entry.Format;
            return true;
        }
    return false;
}

// A format that is not in the table gives an empty extension.
QString ReportExportExtension(TReportExportFormat AFormat)
{
    for (const TFormatName& entry : FormatNames)
        if (entry.Format == AFormat)
            return QLatin1String(entry.Extension);
    return QString();
}

// A single page keeps the name as given. Otherwise "_N" goes before the suffix: "out.jpg" for
// pages 3 to 5 gives out_3.jpg, out_4.jpg and out_5.jpg, "out" gives out_3, and "a.tar.gz" gives
// a.tar_3.gz, since only the last suffix is taken.
QStringList ReportExportPictureFileNames(const QString& AFileName, int AFirstPage, int ALastPage)
{
    if (ALastPage <= AFirstPage)
        return { AFileName };
    // Plain concatenation: the name is never used as a pattern, so "%" or "#" in it is
    // just a character.
    const QFileInfo info(AFileName);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? AFileName : AFileName.left(AFileName.size() - suffix.size() - 1);
    QStringList result;
    for (int i = AFirstPage; i <= ALastPage; ++i)
        result << (suffix.isEmpty() ? stem + QLatin1Char('_') + QString::number(i)
                                    : stem + QLatin1Char('_') + QString::number(i) + QLatin1Char('.') + suffix);
    return result;
}

QString ExportReport(const TPreparedReport& AReport, const TReportExportSettings& ASettings, const QString& AFileName,
    const std::atomic<bool>* ACancel, const TReportExportProgress& AProgress)
{
    if (AReport.PageCount() == 0)
        return QStringLiteral("The report has no pages.");
    // Page numbers are one-based, and a Last of 0 means the last page: with 10 pages, First 3 and
    // Last 0 export pages 3 to 10, while a First of 0 is rejected.
    const int first = ASettings.Pages.First;
    const int last = ASettings.Pages.Last == 0 ? AReport.PageCount() : ASettings.Pages.Last;
    if (first < 1 || last < first || last > AReport.PageCount())
        return QStringLiteral("The pages %1 to %2 are not in the report, which has %3 pages.")
            .arg(first)
            .arg(last)
            .arg(AReport.PageCount());
    // The job keeps a pointer to AProgress, so AProgress must outlive the writer calls below,
    // which it does as a parameter.
    TReportExportJob job { AReport, ASettings, AFileName, {}, ACancel, &AProgress };
    for (int page = first; page <= last; ++page)
        job.Pages.push_back(page - 1);

    try {
        switch (ASettings.Format) {
        // Only the chosen pages, with the report's name and styles, go to the PDF writer. Its own
        // error text is returned directly, and a stop it reports goes through CheckStopped, which
        // throws the stopped message when the job sees the stop.
        case TReportExportFormat::Pdf: {
            Step(job, 0, int(job.Pages.size()));
            TPreparedReport part;
            part.Name = AReport.Name;
            part.Styles = AReport.Styles;
            for (int page : job.Pages)
                part.Pages.push_back(AReport.Pages[size_t(page)]);
            bool stopped = false;
            const QString error = ExportReportToPdf(
                part, AFileName, { ASettings.Title, ASettings.Creator, ASettings.Author }, ACancel, &stopped);
            if (!error.isEmpty())
                return error;
            if (stopped)
                CheckStopped(job);
            break;
        }
        case TReportExportFormat::Xls:
            WriteReportXls(job);
            break;
        case TReportExportFormat::Rtf:
            WriteReportRtf(job);
            break;
        case TReportExportFormat::Xml:
            WriteReportXml(job);
            break;
        case TReportExportFormat::Html:
            WriteReportHtml(job);
            break;
        case TReportExportFormat::Text:
            WriteReportText(job);
            break;
        case TReportExportFormat::Csv:
            WriteReportCsv(job);
            break;
        case TReportExportFormat::Dbf:
            WriteReportDbf(job);
            break;
        case TReportExportFormat::Odt:
            WriteReportOdt(job);
            break;
        case TReportExportFormat::Ods:
            WriteReportOds(job);
            break;
        case TReportExportFormat::Jpeg:
        case TReportExportFormat::Bmp:
        case TReportExportFormat::Gif:
            WriteReportPictures(job);
            break;
        }
        // The final one-of-one step is reported only after the writer has finished without
        // throwing.
        if (AProgress)
            AProgress(1, 1);
    } catch (const TReportExportFailure& failure) {
        return failure.Message;
    } catch (const std::bad_alloc&) {
        return QStringLiteral("There is not enough memory to export the report to '%1'.").arg(AFileName);
    }
    return QString();
}
