#pragma once

#include "output/ExportCore.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class TFbConnection;
class TIniFile;

// The delimited-text rendering of an export and the options of the text export window
// as its settings file keeps them. Pure functions except the writers, which read the
// database (any thread) and write files.

struct TTextExportFormat
{
    QChar Delimiter = QLatin1Char(';');
    QChar Quote = QLatin1Char('"'); // null: no qualifier
    bool FieldNames = true; // a header line of captions first
};

// A value in the qualifier, each qualifier inside doubled; bare without one.
QString QualifiedCell(const QString& AValue, QChar AQuote);
// The cells qualified and joined by the delimiter.
QString DelimitedLine(const QStringList& ACells, const TTextExportFormat& AFormat);

struct TTextExportResult : TExportResult
{
};

// The memory the lines of a whole-collection export may take before they go, sorted into
// their order, to the scratch file beside the target (see WriteTextExport).
inline constexpr qint64 TextExportRunBytes = 8 << 20;

// Writes the records of APlan to APath: UTF-8, each line ended by CR LF, no byte-order
// mark. The file is written under a temporary name and takes APath only when complete, so
// a failed or stopped export leaves whatever was at APath before. AProgress (may be empty)
// hears the number of records written after each one, on the calling thread. Engine and file errors end up in the
// result's Error.
// A plan that reads the rows as they are stored (RowSql) has its lines put in order in
// runs of at most ARunBytes, merged in order into the file: memory stays bounded by the
// run, not by the file.
TTextExportResult WriteTextExport(TFbConnection& AConnection, const TExportPlan& APlan,
    const TTextExportFormat& AFormat, const QString& APath, const std::atomic_bool* AAbort = nullptr,
    const std::function<void(qint64)>& AProgress = {}, qint64 ARunBytes = TextExportRunBytes);

// The lines the file would begin with (header included), for APlan read with a limit.
QStringList TextExportLines(TFbConnection& AConnection, const TExportPlan& APlan, const TTextExportFormat& AFormat);

// The destination as the edit holds it, checked and completed: ".txt" appended unless it
// ends so already (case matters), a folder required, and a name that an existing folder
// does not hold. Invalid with the message to show.
struct TTextDestination
{
    bool Valid = false;
    QString Path; // the completed name, also when invalid (the edit shows it)
    QString Message;
};
TTextDestination CheckTextDestination(const QString& AEditText);

// The choices of the text export window ("PARAMETERS_CHECKED" holds the first six).
struct TTextExportOptions
{
    int Items = 1; // 1 main form, 2 all, 3 selected
    int Fields = 1; // 1 main form, 2 all fields, 3 custom
    int Sort = 1; // 1 main form, 2 custom
    int Delimiter = 1; // 1 ";", 2 ",", 3 tab, 4 space
    int Qualifier = 1; // 1 double quote, 2 single quote, 3 none
    bool FieldNames = true;
    QString Destination;
    QStringList CustomFields;
    QStringList CustomSort;
};

TTextExportFormat TextExportFormat(const TTextExportOptions& AOptions);
QString ParametersCheckedText(const TTextExportOptions& AOptions);
// Takes each digit that is in range; a missing or unknown digit leaves its option.
void ApplyParametersChecked(const QString& AText, TTextExportOptions& AOptions);
// Digit AIndex of a "PARAMETERS_CHECKED" text into AOption when it is 1 to AMax; a missing
// or unknown digit leaves AOption. The flag at AIndex is set only by a "1".
void ApplyParameterDigit(const QString& AText, int AIndex, int AMax, int& AOption);
bool ParameterFlag(const QString& AText, int AIndex);

// A list as one text: entries holding a blank, a comma or a quote go in double quotes
// (inner quotes doubled), joined by ","; and back.
QString CommaText(const QStringList& AList);
QStringList FromCommaText(const QString& AText);

// The named settings of ExportTXT.ini. Saving writes the four keys of the section named
// by ANAme (trimmed). Loading reads them into AOptions; false when there is no such
// section. Lists are taken as stored: the window checks their names before use.
// A name with "[", "]" or a line break would not come back as the same section, and is
// refused (false, nothing written), as is a blank one.
bool ValidExportSettingsName(const QString& AName);
// One named section of a settings file: written by AWrite in one go, false (nothing
// written) for a name ValidExportSettingsName refuses; read by ARead, false when the file
// has no such section. The section is AName trimmed.
bool WriteExportSettingsSection(const QString& AIniFile, const QString& AName,
    const std::function<void(TIniFile& AIni, const QString& ASection)>& AWrite);
bool ReadExportSettingsSection(const QString& AIniFile, const QString& AName,
    const std::function<void(TIniFile& AIni, const QString& ASection)>& ARead);
// The lists of "Custom Fields" of a settings section: each written only while its option
// is chosen (AFields 3, ASort 2) and empty otherwise, and read back the same way.
void WriteCustomExportLists(TIniFile& AIni, const QString& ASection, int AFields, int ASort,
    const QStringList& ACustomFields, const QStringList& ACustomSort);
void ReadCustomExportLists(TIniFile& AIni, const QString& ASection, int AFields, int ASort, QStringList& ACustomFields,
    QStringList& ACustomSort);
bool SaveTextExportSettings(const QString& AIniFile, const QString& AName, const TTextExportOptions& AOptions);
bool LoadTextExportSettings(const QString& AIniFile, const QString& AName, TTextExportOptions& AOptions);
