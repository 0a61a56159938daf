/*
 * Builds every message text the program shows, as a QString that is either a fixed literal or a
 * join of pieces with blanks, line breaks, commas and quoted names. Composed messages reuse the
 * shorter ones, such as the error headings and the "Form: ", "DataSet: " and "Error Message: "
 * prefixes, so editing one literal changes every message built from it. File and path names are
 * mostly passed through QuotedStr, while a few builders put a name in literal double quotes or
 * leave it bare. Nothing is stored apart from two file-local separator characters, so any function
 * may be called at any time and in any order.
 */
#include "framework/TesResourceString.h"

#include "framework/TesFunctions.h"

#include <iterator>

namespace TesResourceString {

namespace {
// Multi-line messages break only on this '\n', never on a platform line ending; a few literals
// further down also hold their own \n.
const QChar LineBreak = QLatin1Char('\n');
const QChar Blank = QLatin1Char(' ');
} // namespace

// ---- Application -------------------------------------------------------------

QString ProductName()
{
    // The name feeds ApplicationTitle and CloseApplicationQuestion, and through the title
    // WelcomeCaption and ThankYouForInstalling.
    return QStringLiteral("Velora");
}
QString ProductGroup()
{
    return QStringLiteral("2014");
}
QString ProductApplicationID()
{
    return QStringLiteral("1");
}
QString ProductVersion()
{
    // Kept apart from the literal in ProductVersionShow, so a new build number must be written in
    // both places.
    return QStringLiteral("1017");
}
QString ProductVersionShow()
{
    // The shown version starts with ProductGroup followed by " - ", so a change to the group shows
    // up here too.
    return ProductGroup() + QStringLiteral(" - 1.0 build 17");
}
QString ApplicationTitle()
{
    // Name, one blank, group.
    return ProductName() + Blank + ProductGroup();
}

QString CloseApplicationQuestion()
{
    // Builds the same name-blank-group text as ApplicationTitle, without calling it, and adds the
    // question mark directly after the group with no blank before it.
    return QStringLiteral("Are you sure that you want to close") + Blank + ProductName() + Blank + ProductGroup()
        + QLatin1Char('?');
}

QString CurrentDatabaseLabel(const QString& ADatabaseName)
{
    // The label text ends in two blanks, then the name exactly as given, untrimmed.
    return QStringLiteral("Current Database :  ") + ADatabaseName;
}

QString DatabaseNotOpenLabel(const QString& ARequestedName)
{
    // A name that is empty or only blanks counts as none, so "  " gives NoDatabaseOpen() alone.
    if (ARequestedName.trimmed().isEmpty())
        return NoDatabaseOpen();
    // The name is trimmed before use: " a.fdb " gives "No database is open. (a.fdb could not be
    // opened)".
    return NoDatabaseOpen() + QStringLiteral(" (") + ARequestedName.trimmed() + QStringLiteral(" could not be opened)");
}

// ---- Files beside the program ------------------------------------------------

QString DoesNotExist()
{
    return QStringLiteral("Does not exist.");
}
QString ReinstallingMayFix()
{
    return QStringLiteral("Reinstalling the application may fix this problem.");
}

QString MissingProgramFile(const QString& APath)
{
    // Three lines: for "lib/x.dat" the text is "lib/x.dat", then "Does not exist.", then the
    // reinstall hint.
    return APath + LineBreak + DoesNotExist() + LineBreak + ReinstallingMayFix();
}

// ---- Data access and saving --------------------------------------------------

QString ErrorAtOpeningDatabase()
{
    return QStringLiteral("Error at Opening Database.");
}
QString ErrorAtApplyingData()
{
    return QStringLiteral("Error at Applying Data.");
}
QString ErrorAtPostingData()
{
    return QStringLiteral("Error at Posting Data.");
}
QString ErrorMessagePrefix()
{
    return QStringLiteral("Error Message: ");
}
QString FormPrefix()
{
    return QStringLiteral("Form: ");
}
QString DataSetPrefix()
{
    return QStringLiteral("DataSet: ");
}
QString UpdateKindPrefix()
{
    return QStringLiteral("UpdateKind: ");
}
QString InsertingSampleData()
{
    return QStringLiteral("Inserting Sample Data");
}

QString RowStateName(int ARowState)
{
    // The position of each name is its row-state number, so index 2 gives "rsInserted" and 4 gives
    // "rsModified"; the order must follow the data-access layer's numbering, and the spellings are
    // kept as they are.
    static const char* const Names[] = { "rsInitializing", "rsDetached", "rsInserted", "rsDeleted", "rsModified",
        "rsUnchanged", "rsEditing", "rsCalculating", "rsChecking", "rsDestroying", "rsForceWrite", "rsImportingCurent",
        "rsImportingOriginal", "rsImportingProposed" };
    // With 14 names the valid range is 0 to 13; -1 or 14 gives an empty QString instead of reading
    // past the array.
    if (ARowState < 0 || ARowState >= int(std::size(Names)))
        return QString();
    return QLatin1String(Names[ARowState]);
}

QString OpenDatabaseError(const QString& AErrorText)
{
    // Two lines: the opening heading, then "Error Message: " and the engine's text.
    return ErrorAtOpeningDatabase() + LineBreak + ErrorMessagePrefix() + AErrorText;
}

QString ReconcileLine(const QString& ADataSetName, const QString& AUpdateKind, const QString& AErrorText)
{
    // Spans two lines, and the first ends in ", " before the break: "DataSet: Items, UpdateKind:
    // rsModified, " then "Error Message: " and the engine's text.
    return DataSetPrefix() + ADataSetName + QStringLiteral(", ") + UpdateKindPrefix() + AUpdateKind
        + QStringLiteral(", ") + LineBreak + ErrorMessagePrefix() + AErrorText;
}

QString ApplyingDataError(const QString& AFormName, const QString& ADataSetName)
{
    // One heading line, then "Form: F, DataSet: D" on the second line.
    return ErrorAtApplyingData() + LineBreak + FormPrefix() + AFormName + QStringLiteral(", ") + DataSetPrefix()
        + ADataSetName;
}

QString ApplyingDataReport(const QString& AFormName, const QStringList& AReconcileLines)
{
    // The heading and the form each end with a line break, so with an empty list the text is just
    // these two lines.
    QString text = ErrorAtApplyingData() + LineBreak + FormPrefix() + AFormName + LineBreak;
    // Each reconcile line gets its own trailing break; since a ReconcileLine holds a break itself,
    // every failed row takes two lines and the report always ends in '\n'.
    for (const QString& line : AReconcileLines)
        text += line + LineBreak;
    return text;
}

QString PostingDataError(const QString& AFormName, const QString& ADataSetName, const QString& AErrorText)
{
    // Three lines: the posting heading, "Form: F, DataSet: D", then "Error Message: " and the
    // text.
    return ErrorAtPostingData() + LineBreak + FormPrefix() + AFormName + QStringLiteral(", ") + DataSetPrefix()
        + ADataSetName + LineBreak + ErrorMessagePrefix() + AErrorText;
}

QString SampleDataApplyingError(const QString& ADataSetName)
{
    // The second line names the sample-data step in place of a form: "Inserting Sample Data,
    // DataSet: D".
    return ErrorAtApplyingData() + LineBreak + InsertingSampleData() + QStringLiteral(", ") + DataSetPrefix()
        + ADataSetName;
}

// ---- Database files: creation, list, management ------------------------------

QString CreateNewDatabaseTitle()
{
    return QStringLiteral("Create New Database");
}
QString DatabaseFileFilter()
{
    return QStringLiteral("Velora Database (*.fdb)");
}
QString BackupFileFilter()
{
    return QStringLiteral("Velora Backup (*.fbk)");
}
QString SpecifiedPathNotValid()
{
    return QStringLiteral("The specified path is not valid.");
}

QString FileAlreadyExistsReplace(const QString& AFileName)
{
    // The name goes in bare, not through QuotedStr: "File a.fdb already exists." and the question
    // on the next line.
    return QStringLiteral("File") + Blank + AFileName + Blank + QStringLiteral("already exists.") + LineBreak
        + QStringLiteral("Do you want to replace it?");
}

QString FileCannotBeReplaced()
{
    return QStringLiteral("The file cannot be replaced!") + LineBreak
        + QStringLiteral("Try with a different database name.");
}

QString DatabaseOpenElsewhere(const QString& AFileName)
{
    // The name is quoted with QuotedStr before it fills %1.
    return QStringLiteral("The database %1 is open in another program.").arg(QuotedStr(AFileName)) + LineBreak
        + QStringLiteral("It cannot be replaced while it is in use. Close it there first; the file was not changed.");
}

QString CreatingDatabase()
{
    return QStringLiteral("Creating Database...");
}
QString OpeningDatabase()
{
    return QStringLiteral("Opening Database...");
}
QString PreparingSearchTexts()
{
    return QStringLiteral("Preparing the search over all fields...");
}
QString AddSampleDataQuestion()
{
    return QStringLiteral("Add a sample data to the new database?");
}
QString CannotRemoveOpenedDatabase()
{
    return QStringLiteral("You cannot remove an opened database.");
}
QString DirectoryNotExistCreate()
{
    return QStringLiteral("The specified directory does not exist. Create?");
}
QString CannotCreateDirectory()
{
    return QStringLiteral("Cannot create specified directory.");
}
QString BackupCreated()
{
    return QStringLiteral("Backup successfully created.");
}

QString RestoreQuestion()
{
    // The question keeps a blank before its question mark.
    return QStringLiteral("Restoring a backup by overwriting the current database.") + LineBreak
        + QStringLiteral("Are you sure that you want to proceed ?");
}

QString SpecifiedFileNotExist()
{
    return QStringLiteral("The specified file does not exist.");
}
QString DatabaseRestored()
{
    return QStringLiteral("Database successfully restored.");
}
QString DatabaseOpened()
{
    return QStringLiteral("Database successfully opened.");
}
QString DatabaseRemoved()
{
    return QStringLiteral("Database successfully removed.");
}

QString DatabaseCreatedOpenQuestion()
{
    return QStringLiteral("Database successfully created.") + LineBreak
        + QStringLiteral("Do you want to open a new database?");
}

// ---- Database creation -------------------------------------------------------

QString ErrorAtCreatingDatabase()
{
    return QStringLiteral("Error at Creating Database.");
}

QString CreateDatabaseError(const QString& AErrorText)
{
    return ErrorAtCreatingDatabase() + LineBreak + ErrorMessagePrefix() + AErrorText;
}

// ---- Backup and restore ------------------------------------------------------

QString NoDatabaseOpen()
{
    return QStringLiteral("No database is open.");
}

QString MultiEditStopped()
{
    return QStringLiteral("Editing was stopped. No record was changed.");
}

QString RecordNotSavedNoDatabase()
{
    return QStringLiteral("The record cannot be saved: no collection is open.") + LineBreak
        + QStringLiteral("Open a collection, or close the editor with \"Cancel and Close\".");
}

QString BackupWouldOverwriteDatabase(const QString& ABackupFile)
{
    // QuotedStr fills %1 of the first line, and the hint follows on its own line.
    return QStringLiteral("The backup file %1 would replace the database itself.").arg(QuotedStr(ABackupFile))
        + LineBreak + QStringLiteral("Please choose another directory.");
}

QString BackupFailed(const QString& AErrorText)
{
    // The fixed sentence comes first so the user learns the earlier backup is kept even when the
    // engine's text is long.
    return QStringLiteral("The backup could not be created. An earlier backup of the same name is unchanged.")
        + LineBreak + ErrorMessagePrefix() + AErrorText;
}

QString RestoreFailed(const QString& AErrorText)
{
    return QStringLiteral("The backup could not be restored. The database is unchanged.") + LineBreak
        + ErrorMessagePrefix() + AErrorText;
}

QString BackupHoldsNoCollection(const QString& ABackupFile)
{
    // The backup file name fills %1 after quoting.
    return QStringLiteral("The file %1 is not a backup of a Velora database.").arg(QuotedStr(ABackupFile));
}

// ---- Web services ------------------------------------------------------------

QString ServerUnavailable()
{
    return QStringLiteral("Server unavailable. Please check your internet connection.");
}
QString CannotOpenUrl(const QString& AUrl)
{
    // The URL is inserted as given, without quotes.
    return QStringLiteral("Cannot open URL %1").arg(AUrl);
}

QString WrittenFileNotOpened(const QString& AFileName)
{
    // The two literal pieces are joined by the compiler into one sentence before arg fills %1.
    return QStringLiteral("The file %1 was written. No program to show it was found on this computer; "
                          "open it from its folder with a program that reads it.")
        .arg(QuotedStr(AFileName));
}

QString UnreadableCatalogueReply(const QString& AReplyStart)
{
    // The reply start is set in literal double quotes; it is not shortened here, so callers pass
    // only its start.
    return QStringLiteral("The catalogue service sent a reply that cannot be read: \"%1\"").arg(AReplyStart);
}

// ---- Web catalogue search ----------------------------------------------------

QString SelectCountryOrKeywordFirst()
{
    return QStringLiteral("Please select country or keyword first.");
}

QString SearchLimitedTo(int ALimit)
{
    // The literal's own \n puts the narrowing hint on a second line; arg(int) writes the limit in
    // decimal.
    return QStringLiteral("Search limited to %1 results.\nPlease narrow down search parameters.").arg(ALimit);
}

QString SelectedRecordsCaption(int ACount)
{
    return QStringLiteral("%1 selected records").arg(ACount);
}
QString ConnectionInterrupted()
{
    return QStringLiteral("Connection to the server has been interrupted.");
}
QString ConnectionInterruptedResume()
{
    // Reuses ConnectionInterrupted() and adds " Resume?", so both texts stay the same up to the
    // question.
    return ConnectionInterrupted() + QStringLiteral(" Resume?");
}
QString NoRecordsFound()
{
    return QStringLiteral("No records found.");
}
QString DownloadFailed(const QString& AReason)
{
    // The reason fills %1 on a second line after the literal's own \n.
    return QStringLiteral("The download of stamp information failed.\n%1").arg(AReason);
}
QString NoRecordsSelected()
{
    return QStringLiteral("No Records Selected.");
}

QString RecordsNotRead(int AUnreadable, int AChanged)
{
    QStringList parts;
    // Counts of zero or below add no part; only the unreadable count has a singular form, while
    // the changed count always uses the plural wording, so (0,1) gives "1 kept with a value cut
    // short or left out".
    if (AUnreadable > 0)
        parts << (AUnreadable == 1 ? QStringLiteral("1 record could not be read")
                                   : QStringLiteral("%1 records could not be read").arg(AUnreadable));
    if (AChanged > 0)
        parts << QStringLiteral("%1 kept with a value cut short or left out").arg(AChanged);
    // ", " appears only between present parts: (12,3) gives "12 records could not be read, 3 kept
    // with a value cut short or left out", (1,0) gives "1 record could not be read" and (0,0)
    // gives "".
    return parts.join(QStringLiteral(", "));
}

QString ImportRecordsAgainQuestion(int ACount)
{
    // Only exactly 1 takes the singular text; 0 and every larger count take the plural one.
    if (ACount == 1)
        return QStringLiteral("1 of the chosen records is already in the collection.\n"
                              "Import it again as a new record? (No imports only the new records.)");
    return QStringLiteral("%1 of the chosen records are already in the collection.\n"
                          "Import them again as new records? (No imports only the new records.)")
        .arg(ACount);
}

QString NothingNewImported()
{
    return QStringLiteral("No new records were imported: every chosen record is already in the collection.");
}

// ---- Pictures ----------------------------------------------------------------

QString InvalidImage()
{
    return QStringLiteral("Invalid image");
}

QString UnsupportedPicture(const QString& AFormatName)
{
    return QStringLiteral("This picture is a %1, which cannot be shown on this system.").arg(AFormatName);
}
QString DamagedPicture(const QString& AFormatName)
{
    return QStringLiteral("The %1 picture is damaged or incomplete and cannot be shown.").arg(AFormatName);
}
QString PictureFileUnreadable(const QString& AFileName, const QString& AReason)
{
    // The two-argument arg fills %1 and %2 in one pass, so a reason that itself holds "%1" is not
    // filled in again.
    return QStringLiteral("The picture file %1 cannot be read: %2").arg(QuotedStr(AFileName), AReason);
}
QString PictureFileNotJpeg(const QString& AFileName)
{
    return QStringLiteral("The file %1 is not a JPEG picture.").arg(QuotedStr(AFileName));
}
QString NoPictureToStore()
{
    return QStringLiteral("There is no picture to store.");
}
QString PictureNotStoredAsJpeg(const QString& AReason)
{
    return QStringLiteral("The picture cannot be stored as JPEG: %1").arg(AReason);
}

// ---- Busy boxes --------------------------------------------------------------

QString LoadingBoxText()
{
    return QStringLiteral("Loading .... ");
}
QString LoadingStatusText()
{
    return QStringLiteral("Loading ...");
}
QString LoadingReportText()
{
    return QStringLiteral("Loading report .... ");
}
QString ExportingReportText()
{
    return QStringLiteral("Exporting report .... ");
}
QString StopCaption()
{
    return QStringLiteral("Stop");
}

// ---- Home tab, settings window, update check ----------------------------------

QString WordAlreadyExists()
{
    return QStringLiteral("This word already exists.");
}
QString UpdatingRecords()
{
    return QStringLiteral("Updating Records...");
}
QString NewerVersionAvailableQuestion()
{
    return QStringLiteral("A newer version of Velora is available, would you like more information?");
}
QString SetupFileNotWritten(const QString& APath, const QString& AReason)
{
    // The reason follows on its own line exactly as the caller passed it.
    return QStringLiteral("The setup program could not be saved as %1.").arg(QuotedStr(APath)) + LineBreak + AReason;
}
QString SetupFileNameUnusable(const QString& AServiceFileName)
{
    return QStringLiteral("The update service named no usable file for the setup program (%1).")
        .arg(QuotedStr(AServiceFileName));
}
QString SetupNotOpened(const QString& APath)
{
    return QStringLiteral("The setup program was saved as %1, but it could not be started. Please start it yourself.")
        .arg(QuotedStr(APath));
}

// ---- Unexpected errors -------------------------------------------------------

QString OutOfMemory()
{
    return QStringLiteral("Out of memory.");
}
QString UnknownError()
{
    return QStringLiteral("An unknown error was raised.");
}
QString SeriousError(const QString& AErrorText, const QString& ACrashReportPath)
{
    QString Text = QStringLiteral("A serious error occurred: %1").arg(AErrorText);
    // With an empty path the message is the error line alone; otherwise the quoted report path
    // follows on a second line.
    if (!ACrashReportPath.isEmpty())
        Text += LineBreak + QStringLiteral("A crash report was written to %1.").arg(QuotedStr(ACrashReportPath));
    return Text;
}
QString EndedByUnhandledError()
{
    return QStringLiteral("The program ended because of an error that nothing handled.");
}

// ---- Start, main window and first start --------------------------------------

QString WelcomeCaption()
{
    return QStringLiteral("Welcome to ") + ApplicationTitle();
}
QString ThankYouForInstalling()
{
    return QStringLiteral("Thank you for installing ") + ApplicationTitle();
}
QString CannotManageDatabaseWhileDownloading()
{
    return QStringLiteral("You cannot manage the database while downloading stamp information.");
}
QString DatabaseEngineAboutLine(const QString& AEngineVersion)
{
    // Only blanks count as no version, so "  " gives the line without a version number.
    const QString version = AEngineVersion.trimmed();
    return version.isEmpty()
        ? QStringLiteral("Database powered by Firebird Database Engine Embedded.")
        : QStringLiteral("Database powered by Firebird Database Engine v%1 Embedded.").arg(version);
}
QString AutomaticImportAboutLine()
{
    return QStringLiteral("Automatic import powered by Nimbo - free online database.");
}
QString CouldNotCreateFile(const QString& AFileName, const QString& AReason)
{
    // The prefix and quoted name come first, and the reason is added only after them.
    const QString message = QStringLiteral("Could not create file") + QStringLiteral(": ") + QuotedStr(AFileName);
    // An empty reason ends the text at the quoted name with no trailing colon; otherwise ": "
    // precedes the reason and a full stop follows it, so the reason should come without a stop of
    // its own.
    return AReason.isEmpty() ? message : message + QStringLiteral(": ") + AReason + QLatin1Char('.');
}
QString ExportFileExistsOverwrite(const QString& AFileName)
{
    // The name in quotes once: in double quotes around single ones it read as a name that
    // holds quotes.
    return QStringLiteral("File ") + QuotedStr(AFileName)
        + QStringLiteral(" already exists, do you want to overwrite it?");
}
QString ExportingRecords()
{
    return QStringLiteral("Exporting Records...");
}
QString RecordsExportedTo(qint64 ACount, const QString& AFileName)
{
    // The count is written with QString::number, and the name sits in literal double quotes rather
    // than going through QuotedStr.
    return QString::number(ACount) + QStringLiteral(" Records exported to \"") + AFileName + QStringLiteral("\"");
}
QString ExportStopped(qint64 AWritten, const QString& AFileName)
{
    // The chained arg calls fill %1 with the count first and then %2 with the quoted file name.
    return QStringLiteral("The export was stopped after %1 records. %2 was not written.")
        .arg(AWritten)
        .arg(QuotedStr(AFileName));
}
QString ExportFailed(const QString& AFileName, const QString& AReason)
{
    // The reason stands on the second line after the "not written" sentence.
    return QStringLiteral("The export failed. %1 was not written.").arg(QuotedStr(AFileName)) + LineBreak + AReason;
}
QString CouldNotCreateFolder(const QString& AFolder)
{
    // The same shape as CouldNotCreateFile without a reason: prefix, ": " and the quoted folder.
    return QStringLiteral("Could not create folder") + QStringLiteral(": ") + QuotedStr(AFolder);
}
QString ExportingImages()
{
    return QStringLiteral("Exporting Images...");
}
QString PictureExportStopped(qint64 AWritten)
{
    // No file name is taken, since a picture export writes many files.
    return QStringLiteral("The export was stopped after %1 records; no picture was written.").arg(AWritten);
}
QString ExportSettingNameRefused(const QString& AName)
{
    // The brackets and line break named here are characters a settings-file section name cannot
    // hold.
    return QStringLiteral("%1 cannot be the name of a setting: it must not hold \"[\", \"]\" or a line break.")
        .arg(QuotedStr(AName));
}
QString CannotEditSystemStatuses()
{
    return QStringLiteral("You cannot edit system statuses.");
}

QString CannotDeleteSystemStatuses()
{
    return QStringLiteral("You cannot delete system statuses.");
}

QString DeleteGroupQuestion()
{
    return QStringLiteral("Are you sure that you want to delete the selected group?");
}

QString DeleteStatusQuestion()
{
    return QStringLiteral("Are you sure that you want to delete the selected status?");
}

QString DataAlreadyExists()
{
    return QStringLiteral("Data Already Exists.");
}

QString CannotRemoveSystemRecords()
{
    return QStringLiteral("You cannot remove system records.");
}

QString CannotRenameSystemRecords()
{
    return QStringLiteral("You cannot rename system records.");
}

QString CountryInUse(const QString& ACountryName)
{
    // The country name goes in literal double quotes, not through QuotedStr.
    return QStringLiteral("The country \"%1\" is used by records of the collection and cannot be removed.")
        .arg(ACountryName);
}

} // namespace TesResourceString
