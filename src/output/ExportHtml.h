#pragma once

#include "output/ExportCore.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class TFbConnection;

// The HTML page and picture file renderings of an export, and the options of the HTML
// export window as its settings file keeps them. Pure functions except the writers, which
// read the database (any thread) and write files; a writer's callbacks run on its thread.

// Records per table of the page: the page reads as tables of this many records.
inline constexpr int HtmlTableRecords = 1000;
// The folder below the destination that takes the pictures of the page.
QString HtmlPictureFolderName(); // "Images"

struct THtmlExportFormat
{
    int ColumnCount = 2; // records side by side in one row, 1 to 9
    QChar Quote; // null: no qualifier
    bool FieldNames = true; // the caption before each listed field's value
    bool EmptyFields = false; // fields without a value are written too
    bool Overwrite = true; // a picture file that exists is written again
    QString Title; // the page's title; empty: the page file's name without its extension
};

// The lines of one record (each without its line end): the table and row it opens, its
// picture cell (an empty cell without APictureLink), its fields cell and the row's end
// after every ColumnCount-th record. AIndexInTable counts the records of the table from 0.
// Every caption and value is escaped; the picture is referred to by a relative,
// percent-encoded path.
QStringList HtmlRecordLines(const TExportPlan& APlan, const TExportRecord& ARecord, const THtmlExportFormat& AFormat,
    int AIndexInTable, bool APictureLink);

// Completed: every record written and the page in place; OpenFailed: the page could not be
// created at all.
struct THtmlExportResult : TExportResult
{
    qint64 Pictures = 0; // picture files written
};

// Writes the page APageFile (UTF-8, lines ended by CR LF) and the records' pictures into
// the folder "Images" below AFolder, which must exist. The page is written under a
// temporary name and takes its place only when complete; a picture file is written whole
// or not at all. APlan must read pictures. AProgress hears the records written so far.
THtmlExportResult WriteHtmlExport(TFbConnection& AConnection, const TExportPlan& APlan,
    const THtmlExportFormat& AFormat, const QString& AFolder, const QString& APageFile,
    const std::atomic_bool* AAbort = nullptr, const std::function<void(qint64)>& AProgress = {});

// What the picture export does with a file that exists ("Existing Details").
enum TPictureExisting : int { peOverwrite = 1, peSkip = 2, peAsk = 3 };

// Written counts the records passed, with or without a picture.
struct TPictureExportResult : TExportResult
{
    qint64 Files = 0; // picture files written
    int Existing = peOverwrite; // the choice at the end: "Yes to All" and "No to All" change it
};

// Writes the picture of each record of APlan (which must read pictures) into AFolder,
// which must exist. A record without a picture writes nothing. With peAsk, AAsk is asked
// for each file that exists and answers a TModalResult: mrYes and mrYesToAll write it,
// mrNo and mrNoToAll leave it; the "to All" answers turn the mode into peOverwrite or
// peSkip for the files that follow.
TPictureExportResult WritePictureExport(TFbConnection& AConnection, const TExportPlan& APlan, const QString& AFolder,
    int AExisting, const std::function<int(const QString& APath)>& AAsk, const std::atomic_bool* AAbort = nullptr,
    const std::function<void(qint64)>& AProgress = {});

// A destination folder and index file name as the edits hold them, checked: the folder
// is given with a closing "/", the index file name must be a bare file name (nothing
// outside the folder may be written) that an existing folder does not hold. Invalid with
// the message to show.
struct THtmlDestination
{
    bool Valid = false;
    QString Folder; // with its closing "/" (the edit shows it)
    QString PageFile; // Folder + index file name
    QString Message;
};
THtmlDestination CheckHtmlDestination(const QString& AFolderText, const QString& AIndexFileName);
// The folder of the picture export, with its closing "/"; invalid when blank or relative.
THtmlDestination CheckPictureDestination(const QString& AFolderText);
// Creates AFolder when it does not exist; false when that fails.
bool ForceExportFolder(const QString& AFolder);

// The choices of the HTML export window ("PARAMETERS_CHECKED" holds the first seven).
struct THtmlExportOptions
{
    int Items = 1; // 1 main form, 2 all, 3 selected
    int Fields = 1; // 1 main form, 2 all fields, 3 custom
    int Sort = 1; // 1 main form, 2 custom
    int Existing = 1; // 1 overwrite, 2 skip
    int Qualifier = 3; // 1 double quote, 2 single quote, 3 none
    bool FieldNames = true;
    bool EmptyFields = false;
    QString Destination;
    QString IndexFileName = QStringLiteral("index.html");
    int ColumnCount = 2;
    QStringList CustomFields;
    QStringList CustomSort;
};

THtmlExportFormat HtmlExportFormat(const THtmlExportOptions& AOptions);
QString HtmlParametersCheckedText(const THtmlExportOptions& AOptions);
// Takes each digit that is in range; a missing or unknown digit leaves its option.
void ApplyHtmlParametersChecked(const QString& AText, THtmlExportOptions& AOptions);

// The named settings of ExportHTML.ini, as for the text export (ExportText.h).
bool SaveHtmlExportSettings(const QString& AIniFile, const QString& AName, const THtmlExportOptions& AOptions);
bool LoadHtmlExportSettings(const QString& AIniFile, const QString& AName, THtmlExportOptions& AOptions);
