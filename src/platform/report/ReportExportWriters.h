#pragma once

// The writers behind ExportReport; not for use elsewhere.

#include "platform/AtomicFile.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportExportTable.h"

#include <QByteArray>

#include <memory>
#include <vector>

// Internal to the exports; kept apart from the rest of the library's names.
namespace ReportExportWriters {

// One export run: what to write, where, and the flag that stops it.
struct TReportExportJob
{
    const TPreparedReport& Report;
    const TReportExportSettings& Settings;
    QString FileName;
    std::vector<int> Pages; // indexes into Report.Pages, in order
    const std::atomic<bool>* Cancel = nullptr;
    const TReportExportProgress* Progress = nullptr;

    bool Stopped() const { return Cancel && Cancel->load(); }
    bool Option(const char* AKey, bool ADefault) const;
    int Option(const char* AKey, int ADefault) const;
    QString Option(const char* AKey, const QString& ADefault) const;
};

// Raised inside a writer: the message for the user. A stop is a failure with its own text.
struct TReportExportFailure
{
    QString Message;
};

// Files written under a temporary name and put in place together once all are complete;
// dropped (the older files kept) when the object goes before Commit.
class TReportExportFiles
{
public:
    // Opens AFileName's temporary file; throws TReportExportFailure.
    TAtomicFile& Add(const QString& AFileName);
    // Finishes the file added last, freeing its handle; throws TReportExportFailure.
    void FinishLast();
    // Throws TReportExportFailure naming the file and the reason.
    void Commit();

private:
    TAtomicFileSet FFiles;
};

void Write(QIODevice& AFile, const QByteArray& AData);
// Throws the stop failure when the job was stopped.
void CheckStopped(const TReportExportJob& AJob);
// Tells the progress and then checks for a stop.
void Step(const TReportExportJob& AJob, int ADone, int ATotal);

QString XmlEscaped(const QString& AText);
// The report's name as a spreadsheet takes it: at most 31 characters, none of []:*?/\.
QString SheetName(const TReportExportJob& AJob);
// "#rrggbb".
QString ColorName(const QColor& AColor);
// A picture item's bytes as PNG, or empty when they are no picture.
QByteArray PictureAsPng(const QByteArray& AEncoded);

void WriteReportCsv(const TReportExportJob& AJob);
void WriteReportText(const TReportExportJob& AJob);
void WriteReportHtml(const TReportExportJob& AJob);
void WriteReportXml(const TReportExportJob& AJob);
void WriteReportDbf(const TReportExportJob& AJob);
void WriteReportXls(const TReportExportJob& AJob);
void WriteReportRtf(const TReportExportJob& AJob);
void WriteReportOdt(const TReportExportJob& AJob);
void WriteReportOds(const TReportExportJob& AJob);
void WriteReportPictures(const TReportExportJob& AJob);

} // namespace ReportExportWriters
