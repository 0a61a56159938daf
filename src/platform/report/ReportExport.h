#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>

// Exports of a prepared report: every format reads the same display list that the
// preview and the printer draw. Page-like formats (PDF, RTF, ODT, pictures) keep each
// item where it stands; table-like formats (XLS, XML, ODS, HTML, text, CSV, DBF) first
// turn the positioned texts into rows and columns (TReportExportTable).

enum class TReportExportFormat { Pdf, Xls, Rtf, Xml, Html, Text, Csv, Dbf, Odt, Ods, Jpeg, Bmp, Gif };

// Pages to export, counted from 1; Last 0 runs to the report's end.
struct TReportPageRange
{
    int First = 1;
    int Last = 0;
};

struct TReportExportSettings
{
    TReportExportFormat Format = TReportExportFormat::Pdf;
    // The export filter's own options as the program keeps them: "Separator" and
    // "ForceQuotes" (CSV), "Frames", "DeleteEmptyColumns" and "EmptyLines" (text),
    // "FixedWidth", "Centered", "Background" and "EmptyLines" (HTML), "Background",
    // "EmptyLines" and "PageBreaks" (XLS, XML), "Quality" (JPEG) and "Resolution" in dots
    // per inch (pictures). Missing keys take each format's usual value.
    QVariantMap Options;
    QString Creator; // written where the format has a place for it
    QString Author; // the same
    QString Title;
    TReportPageRange Pages;
};

// The format of an export filter's format name ("PDF", "XLS", "Text", "CSV", ...);
// false for a name without an export here (mail, TIFF).
bool ReportExportFormatFromName(const QString& AName, TReportExportFormat* AFormat);

// The file name extension a format writes, without the dot.
QString ReportExportExtension(TReportExportFormat AFormat);

// Writes AReport into AFileName (pictures: one file per page when more than one page is
// exported, named AFileName's base, "_", the report's page number and the extension). Every file
// is written whole under a temporary name and only then put in place, so a failure or a
// stop (*ACancel set, checked between pages and rows) leaves any older file untouched.
// AProgress hears how far the export is (steps done of all steps: pages or rows); it
// is called on the exporting thread. Runs on any thread; reads the report only.
// Returns an empty text on success, else the message for the user.
using TReportExportProgress = std::function<void(int ADone, int ATotal)>;
QString ExportReport(const TPreparedReport& AReport, const TReportExportSettings& ASettings, const QString& AFileName,
    const std::atomic<bool>* ACancel = nullptr, const TReportExportProgress& AProgress = TReportExportProgress());

// The names of the picture files an export of the pages AFirstPage to ALastPage (from 1)
// to AFileName writes: the name itself for one page, else one name per page number.
QStringList ReportExportPictureFileNames(const QString& AFileName, int AFirstPage, int ALastPage);
