#pragma once

#include <QString>
#include <QStringList>

// Every text the program shows in its messages, in one place, so that a text is
// written once and every window shows it alike. Builders join the parts of the
// composed messages with their blanks and line breaks. Grouped by area; add new
// texts under the heading of their area.
namespace TesResourceString {

// ---- Application -------------------------------------------------------------
QString ProductName(); // "Velora"
QString ProductGroup(); // "2014"
QString ProductApplicationID(); // "1"
QString ProductVersion(); // "1017", sent to the web services
QString ProductVersionShow(); // "2014 - 1.0 build 17"
QString ApplicationTitle(); // "Velora 2014"
// "Are you sure that you want to close Velora 2014?"
QString CloseApplicationQuestion();
// The main window's database label.
QString CurrentDatabaseLabel(const QString& ADatabaseName);
// Shown in place of the current database while none is open; names the file that was
// asked for (and could not be opened) when there is one.
QString DatabaseNotOpenLabel(const QString& ARequestedName);

// ---- Files beside the program ------------------------------------------------
QString DoesNotExist();
QString ReinstallingMayFix();
// The path, then "Does not exist." and the reinstall hint, each on its own line.
QString MissingProgramFile(const QString& APath);

// ---- Data access and saving --------------------------------------------------
QString ErrorAtOpeningDatabase();
QString ErrorAtApplyingData();
QString ErrorAtPostingData();
QString ErrorMessagePrefix(); // "Error Message: "
QString FormPrefix(); // "Form: "
QString DataSetPrefix(); // "DataSet: "
QString UpdateKindPrefix(); // "UpdateKind: "
QString InsertingSampleData();
// Names of the row states shown as "UpdateKind" in reconcile lines, in the order of
// the data-access layer's row states: rsInitializing, rsDetached, rsInserted,
// rsDeleted, rsModified, rsUnchanged, rsEditing, ... An index out of range gives "".
QString RowStateName(int ARowState);
// A database file could not be opened.
QString OpenDatabaseError(const QString& AErrorText);
// One failed row of a save: data set, row state name and the engine's text.
QString ReconcileLine(const QString& ADataSetName, const QString& AUpdateKind, const QString& AErrorText);
// Raised when a data set of a window reports failed rows.
QString ApplyingDataError(const QString& AFormName, const QString& ADataSetName);
// Shown after a failed save that collected reconcile lines.
QString ApplyingDataReport(const QString& AFormName, const QStringList& AReconcileLines);
// A window could not post a row itself.
QString PostingDataError(const QString& AFormName, const QString& ADataSetName, const QString& AErrorText);
// Raised when the sample records of a new database cannot be applied.
QString SampleDataApplyingError(const QString& ADataSetName);

// ---- Database files: creation, list, management ------------------------------
QString CreateNewDatabaseTitle();
QString DatabaseFileFilter(); // file dialog filter of collection databases
QString BackupFileFilter(); // file dialog filter of backups
QString SpecifiedPathNotValid();
// "File <name> already exists." and the replace question on the next line.
QString FileAlreadyExistsReplace(const QString& AFileName);
QString FileCannotBeReplaced();
// The file is a database that another program (another instance, another user) has open.
QString DatabaseOpenElsewhere(const QString& AFileName);
QString CreatingDatabase();
QString OpeningDatabase();
// The first open of a file from an older version writes the texts the search reads.
QString PreparingSearchTexts();
QString AddSampleDataQuestion();
QString CannotRemoveOpenedDatabase();
QString DirectoryNotExistCreate();
QString CannotCreateDirectory();
QString BackupCreated();
QString RestoreQuestion();
QString SpecifiedFileNotExist();
QString DatabaseRestored();
QString DatabaseOpened();
QString DatabaseRemoved();
QString DatabaseCreatedOpenQuestion();

// ---- Database creation -------------------------------------------------------
QString ErrorAtCreatingDatabase(); // "Error at Creating Database."
// A new database could not be made; nothing of it is left on disk.
QString CreateDatabaseError(const QString& AErrorText);

// ---- Backup and restore ------------------------------------------------------
// A backup or restore was asked for while no database is open.
QString NoDatabaseOpen();
// A record editor's save while no collection is open.
QString RecordNotSavedNoDatabase();
// A multi-record edit the user stopped.
QString MultiEditStopped();
// The backup's name would be the database file itself (a database named "*.fbk").
QString BackupWouldOverwriteDatabase(const QString& ABackupFile);
// The backup service failed; an earlier backup of the same name is kept.
QString BackupFailed(const QString& AErrorText);
// The restore failed; the open database was left as it was and is open again.
QString RestoreFailed(const QString& AErrorText);
// The engine restored the file, but it holds no collection.
QString BackupHoldsNoCollection(const QString& ABackupFile);

// ---- Web services ------------------------------------------------------------
QString ServerUnavailable();
QString CannotOpenUrl(const QString& AUrl);
// A file written as asked that no program on the desktop took to show: information,
// since the file itself is fine.
QString WrittenFileNotOpened(const QString& AFileName);
// The catalogue answered with something that is not a reply it can give (the start of
// the reply is quoted); told apart from a broken connection.
QString UnreadableCatalogueReply(const QString& AReplyStart);

// ---- Web catalogue search ----------------------------------------------------
QString SelectCountryOrKeywordFirst(); // "Please select country or keyword first."
// "Search limited to <limit> results." and the narrowing hint on the next line.
QString SearchLimitedTo(int ALimit);
QString SelectedRecordsCaption(int ACount); // "<count> selected records"
QString ConnectionInterrupted(); // "Connection to the server has been interrupted."
QString ConnectionInterruptedResume(); // the same and " Resume?"
QString NoRecordsFound(); // "No records found."
// A download that ended on a reply that cannot be read; AReason is the error's text.
QString DownloadFailed(const QString& AReason);
// "Save and Close" of the review with no ticked row among those it would import.
QString NoRecordsSelected(); // "No Records Selected."
// What a download could not take as it came: "12 records could not be read", then
// ", 3 kept with a value cut short or left out"; empty when both are 0.
QString RecordsNotRead(int AUnreadable, int AChanged);
// Before an import whose chosen rows hold ACount records the collection already has.
QString ImportRecordsAgainQuestion(int ACount);
// After that question was answered No and every chosen record was one the collection has.
QString NothingNewImported();

// ---- Pictures ----------------------------------------------------------------
QString InvalidImage();
// A picture of a known format that this system cannot decode (Windows metafiles).
QString UnsupportedPicture(const QString& AFormatName);
QString DamagedPicture(const QString& AFormatName);
QString PictureFileUnreadable(const QString& AFileName, const QString& AReason);
QString NoPictureToStore();
QString PictureNotStoredAsJpeg(const QString& AReason);
// A picture file chosen for a record that holds no JPEG picture.
QString PictureFileNotJpeg(const QString& AFileName);

// ---- Busy boxes --------------------------------------------------------------
QString LoadingBoxText(); // "Loading .... "
QString LoadingStatusText(); // "Loading ..."
QString LoadingReportText(); // "Loading report .... "
QString ExportingReportText(); // "Exporting report .... "
QString StopCaption(); // "Stop"

// ---- Home tab, settings window, update check ----------------------------------
QString WordAlreadyExists(); // "This word already exists."
QString UpdatingRecords(); // "Updating Records..."
QString NewerVersionAvailableQuestion();
// The setup program could not be saved at APath.
QString SetupFileNotWritten(const QString& APath, const QString& AReason);
// The update service named no file name that can be saved.
QString SetupFileNameUnusable(const QString& AServiceFileName);
// The desktop did not take the downloaded setup program.
QString SetupNotOpened(const QString& APath);

// ---- Unexpected errors -------------------------------------------------------
QString OutOfMemory();
QString UnknownError();
// An error that should never happen; with the crash report's path when one was written.
QString SeriousError(const QString& AErrorText, const QString& ACrashReportPath);
QString EndedByUnhandledError();

// ---- Start, main window and first start --------------------------------------
QString WelcomeCaption(); // "Welcome to Velora 2014"
QString ThankYouForInstalling(); // "Thank you for installing Velora 2014"
QString CannotManageDatabaseWhileDownloading();
// The About line of the database engine with the engine's own version text; without one
// the line names the engine only.
QString DatabaseEngineAboutLine(const QString& AEngineVersion);
QString AutomaticImportAboutLine();

// ---- Exports -------------------------------------------------------------------
// "Could not create file: 'name'", and when the system gave one, its reason:
// "Could not create file: 'name': Read-only file system."
QString CouldNotCreateFile(const QString& AFileName, const QString& AReason = QString());
// The overwrite question: File 'name' already exists, ...
QString ExportFileExistsOverwrite(const QString& AFileName);
QString ExportingRecords(); // "Exporting Records..."
// "<count> Records exported to "<file>""
QString RecordsExportedTo(qint64 ACount, const QString& AFileName);
// A stopped export: nothing was written under the chosen name.
QString ExportStopped(qint64 AWritten, const QString& AFileName);
// A failed export: the reason, and that the file was not written.
QString ExportFailed(const QString& AFileName, const QString& AReason);
QString CouldNotCreateFolder(const QString& AFolder); // "Could not create folder: 'name'"
QString ExportingImages(); // "Exporting Images..."
// A stopped picture export: the files written so far stay.
QString PictureExportStopped(qint64 AWritten);
// A saved setting's name must fit a section of its settings file.
QString ExportSettingNameRefused(const QString& AName);

// ---- List editors: statuses, countries, keywords ------------------------------
QString CannotEditSystemStatuses(); // "You cannot edit system statuses."
QString CannotDeleteSystemStatuses(); // "You cannot delete system statuses."
QString DeleteGroupQuestion();
QString DeleteStatusQuestion();
QString DataAlreadyExists(); // "Data Already Exists."
QString CannotRemoveSystemRecords(); // "You cannot remove system records."
QString CannotRenameSystemRecords(); // "You cannot rename system records."
// A country that records still refer to cannot be removed.
QString CountryInUse(const QString& ACountryName);

} // namespace TesResourceString
