/*
 * Creates new collection databases and keeps the list of known databases in the database settings
 * ini file. CreateDatabase builds the new database under a hidden temporary name beside the target
 * on the borrowed second connection: creation script, indexes, schema objects, lookup rows,
 * optional sample data and index statistics. Only then does it rename the file over the target,
 * and TSecondConnectionGuard afterwards points the second connection back at the open database.
 * The list is a main section plus numbered sections counted from 1 up to the first number without
 * the key, and every list function compares paths through SameDatabaseFile. DatabaseListEntry and
 * DatabasePathFromEntry turn a path into the text shown in lists and back.
 */
#include "data/VeloraDataBaseManagment.h"

#include "data/DataModuleVelora.h"
#include "data/SampleDataFormat.h"
#include "data/VeloraDatabaseOpen.h"
#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraDerivedColumns.h"
#include "data/VeloraIndexStatistics.h"
#include "data/VeloraSchemaObjects.h"
#include "framework/FormVeloraDlgLoadingMsgOnly.h"
#include "framework/TesCodec.h"
#include "framework/TesFunctions.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesTypes.h"
#include "framework/TesUserInput.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

// The main database's path is kept under this section, with the same key name that the numbered
// sections use.
const QString MainSection = QStringLiteral("DatabaseMain");
const QString NameKey = QStringLiteral("DatabaseName");

// NumberedSection(3) gives "Database3"; the list functions stop at the first number whose section
// has no NameKey, so the numbers must stay without gaps.
QString NumberedSection(int ANumber)
{
    return QStringLiteral("Database") + QString::number(ANumber);
}

// Empty when there is no Settings object; the list functions then read and write nothing.
QString DatabaseIniFile()
{
    return Settings ? Settings->IniDatabaseUserSettings : QString();
}

// A path as the list compares it: the file's canonical path when it exists (links and
// "." or ".." resolved), else the cleaned absolute path.
QString ComparablePath(const QString& APath)
{
    const QString path = APath.trimmed();
    // An empty path stays empty, and SameDatabaseFile treats that as equal to nothing.
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    // canonicalFilePath is empty for a file that does not exist, so a path to a new file is still
    // compared in a cleaned form.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Digits of a number that goes into an SQL text unquoted; empty when it is no integer.
QString IntegerText(const QString& AText)
{
    const QString text = AText.trimmed();
    bool ok = false;
    // " 042 " gives "42", while "4a" or "" give an empty text, so only a number in its plain form
    // reaches the unquoted SQL.
    const qlonglong value = text.toLongLong(&ok);
    return ok ? QString::number(value) : QString();
}

// Replaces only the part after the last dot: "Stamps.db" becomes "Stamps.fdb", "a.b.c" becomes
// "a.b.fdb", and a name without a dot or with only a leading dot, such as ".x", keeps it whole and
// gets ".fdb" added.
QString ReplaceExtension(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return QDir(info.path()).filePath(base + QStringLiteral(".fdb"));
}

// A name beside the target that nobody else uses; the engine creates the file itself,
// so the name must not exist yet.
QString TemporaryDatabaseName(const QString& ATarget)
{
    // For "/data/Stamps.fdb" a candidate looks like "/data/.Stamps.creating-<random hex>.fdb"; the
    // loop draws again until no file of that name exists.
    const QFileInfo info(ATarget);
    for (;;) {
        const QString candidate = info.absolutePath() + QStringLiteral("/.") + info.completeBaseName()
            + QStringLiteral(".creating-") + QString::number(QRandomGenerator::global()->generate(), 16)
            + QStringLiteral(".fdb");
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Reads the lookup data file into INSERT statements; lines before the first section
// header and lines that make no row are left out.
QString LookupScript(const QString& AFileName)
{
    QFile file(AFileName);
    // A lookup file that cannot be opened stops the creation with its name and the reason.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EError(AFileName + QLatin1Char('\n') + file.errorString());
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    QStringList statements;
    int section = lsNone;
    while (!stream.atEnd()) {
        const QString encoded = stream.readLine();
        if (encoded.trimmed().isEmpty())
            continue;
        QString line;
        // Lines that do not decode are skipped without an error.
        if (!TryDecodeRadix64(encoded, line))
            continue;
        const TLookupSection header = LookupSectionOfLine(line);
        // A header line only switches the section for the lines after it and adds no statement.
        if (header != lsNone) {
            section = header;
            continue;
        }
        const QString insert = BuildLookupInsert(section, line);
        if (!insert.trimmed().isEmpty())
            statements << insert;
    }
    // One newline-joined text, so the caller runs all inserts as a single script.
    return statements.join(QLatin1Char('\n'));
}

// The second connection is borrowed for the creation; whatever happens it ends up on
// the open database's parameters again, open when it was open before.
class TSecondConnectionGuard
{
public:
    // Takes the parameters and the open state before CreateDatabase repoints the connection at the
    // temporary file.
    explicit TSecondConnectionGuard(TFbConnection* AConnection)
        : FConnection(AConnection)
        , FParams(AConnection->Params())
        , FWasConnected(AConnection->Connected())
    { }
    // Closing first releases the temporary file, so the clean-up in CreateDatabase can remove or
    // rename it. Errors are swallowed because a destructor that throws during the unwinding of
    // another exception ends the program.
    ~TSecondConnectionGuard()
    {
        try {
            FConnection->Close();
            // The database ADConnection1 has open wins over the saved parameters, so the second
            // connection follows the first one.
            if (DMVelora && DMVelora->ADConnection1->Connected())
                FConnection->SetParams(TDMVelora::ConnectionParams(DMVelora->ADConnection1->Params().Database));
            else
                FConnection->SetParams(FParams);
            if (FWasConnected)
                FConnection->Open();
        } catch (...) {
            // A reopen that fails here shows up at the connection's next use.
        }
    }

private:
    TFbConnection* FConnection;
    TFbConnectionParams FParams;
    bool FWasConnected;
};

// The dialog does not confirm an overwrite because the chosen name still gets ".fdb" and
// CreateDatabase asks about the final name itself, after checking whether another program has it
// open.
QString AskDatabaseFileName()
{
    const QString chosen = QFileDialog::getSaveFileName(nullptr, TesResourceString::CreateNewDatabaseTitle(),
        DatabaseDialogFolder(), TesResourceString::DatabaseFileFilter(), nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.trimmed().isEmpty())
        return QString();
    return ReplaceExtension(chosen.trimmed());
}

} // namespace

// Needs an absolute path with '/' separators. "/home/u/Stamps" gives "/home/u/Stamps.fdb" and
// "/Stamps.db" gives "/Stamps.fdb", while "Stamps", "rel/Stamps" and "/home/u/" all give an empty
// text.
QString DatabaseFileForPath(const QString& APath)
{
    const QString path = APath.trimmed();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    const QString folder = path.left(slash).trimmed();
    const QString name = path.mid(slash + 1).trimmed();
    // The root folder is a folder part too.
    const QString folderPart = folder.isEmpty() && slash == 0 ? QStringLiteral("/") : folder;
    if (folderPart.isEmpty() || name.isEmpty() || !QDir::isAbsolutePath(folderPart))
        return QString();
    return ReplaceExtension(QDir(folderPart).filePath(name));
}

// With a file name, the path is checked and one missing folder level is made; without one, the
// user picks the file. True only when the new database is in place and listed, though not as the
// main one.
bool CreateDatabase(const QString& AFileName, bool ASampleData)
{
    const QString lookupFile = VeloraResourceFolder() + QStringLiteral("DatabaseInfo.dat");
    // Checked before any question, so the user is never asked for a file that cannot be filled.
    if (!QFileInfo::exists(lookupFile)) {
        TMessageService::Information(TesResourceString::MissingProgramFile(lookupFile));
        return false;
    }

    QString target;
    if (!AFileName.trimmed().isEmpty()) {
        target = DatabaseFileForPath(AFileName);
        if (target.isEmpty()) {
            TMessageService::Information(TesResourceString::SpecifiedPathNotValid());
            return false;
        }
        // One missing folder level is made; a deeper missing path is a typing error.
        const QString folder = QFileInfo(target).absolutePath();
        // QDir().mkdir makes only the last level; "/a/b/new/x" fails when "/a/b" does not exist.
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) {
            TMessageService::Information(TesResourceString::SpecifiedPathNotValid());
            return false;
        }
    } else {
        target = AskDatabaseFileName();
        if (target.isEmpty())
            return false;
    }

    // The open database is never the target: it cannot be replaced while it is in use.
    const bool openDatabase = DMVelora && DMVelora->ADConnection1->Connected()
        && SameDatabaseFile(DMVelora->ADConnection1->Params().Database, target);
    if (openDatabase) {
        TMessageService::Information(TesResourceString::FileCannotBeReplaced());
        return false;
    }
    if (QFileInfo::exists(target)) {
        // A file that another program has open is refused before the overwrite question, since it
        // could not be replaced anyway.
        if (DatabaseOpenElsewhere(target)) {
            TMessageService::Warning(TesResourceString::DatabaseOpenElsewhere(target));
            return false;
        }
        if (!TMessageService::Confirm(TesResourceString::FileAlreadyExistsReplace(target)))
            return false;
    }

    // The busy box stays up until the work ends or fails, and it is closed before any message so
    // that the message does not sit behind it.
    std::unique_ptr<TfrmVeloraDlgLoadingMsgOnly> busy(new TfrmVeloraDlgLoadingMsgOnly);
    busy->labStatus->setText(TesResourceString::CreatingDatabase());
    busy->ShowBusy();

    const QString temporary = TemporaryDatabaseName(target);
    // Declared before the work so that it restores the connection after the clean-up below.
    TSecondConnectionGuard guard(DMVelora->ADConnection2);
    try {
        TFbConnection* connection = DMVelora->ADConnection2;
        // The connection must be closed before its parameters can point at the temporary file.
        connection->Close();
        connection->SetParams(TDMVelora::ConnectionParams(temporary));
        // The engine creates the file named in the creation script, which is why
        // TemporaryDatabaseName returns a name that does not exist yet.
        connection->ExecuteScript(VeloraCreationScript(temporary).join(QLatin1Char('\n')));
        EnsureVeloraIndexes(connection);
        EnsureVeloraSchemaObjects(connection, true);
        // Keeps the windows painted between the long steps without letting the user act.
        ProcessEventsWithoutUserInput(busy.get());

        const QString lookups = LookupScript(lookupFile);
        if (!lookups.isEmpty())
            connection->ExecuteScript(lookups);
        ProcessEventsWithoutUserInput(busy.get());

        if (ASampleData)
            ImportSampleData(connection);
        UpdateIndexStatistics(connection);
        // The connection must let go of the file before it can be renamed.
        connection->Close();
        ProcessEventsWithoutUserInput(busy.get());

        // The finished file takes the place of the old one in one step, unless another
        // program has opened the old one meanwhile.
        if (QFileInfo::exists(target) && DatabaseOpenElsewhere(target))
            throw EError(TesResourceString::DatabaseOpenElsewhere(target));
        // On POSIX systems rename replaces an existing target in one step, so readers see either
        // the old file or the finished one.
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
            throw EError(TesResourceString::FileCannotBeReplaced());
    } catch (const std::exception& e) {
        // The temporary file is removed only after the connection has closed it; the guard then
        // restores the connection.
        DMVelora->ADConnection2->Close();
        QFile::remove(temporary);
        busy.reset();
        TMessageService::Error(TesResourceString::CreateDatabaseError(QString::fromUtf8(e.what())));
        return false;
    }
    busy.reset();
    // Only listed: the open database and the main entry stay as they were.
    AddDatabaseToList(target, false);
    return true;
}

bool DatabaseOpenElsewhere(const QString& ADatabase)
{
    // A missing path or a folder never counts as open elsewhere.
    if (!QFileInfo(ADatabase).isFile())
        return false;
    TFbConnection probe;
    probe.SetParams(TDMVelora::ConnectionParams(ADatabase));
    try {
        // A successful attach shows that no other process holds the file; it is closed again at
        // once.
        probe.Open();
    } catch (const EFbError& e) {
        // Our own attaches force the embedded engine, so only the file lock of another
        // process can answer this way.
        return e.HasGdsCode(FbGds::AlreadyOpened) || e.HasGdsCode(FbGds::InstanceConflict);
    } catch (const std::exception&) {
        // Any other failure, such as a damaged file, is reported as not open elsewhere and left to
        // the caller's own attach.
        return false;
    }
    probe.Close();
    return false;
}

void ImportSampleData(TFbConnection* AConnection)
{
    // Returns without doing anything when there is no open connection or no sample file; a sample
    // file that cannot be read, or rows that cannot be stored, raise EError.
    if (!AConnection || !AConnection->Connected())
        return;
    const QString fileName = VeloraResourceFolder() + QStringLiteral("SampleData.dat");
    if (!QFileInfo::exists(fileName))
        return;

    TDataSet collection;
    TDataSet keywordLinks;
    TDataSet statusLinks;
    TDataSet statistics;
    collection.setObjectName(QStringLiteral("qrySampleCollection"));
    keywordLinks.setObjectName(QStringLiteral("qrySampleKeywordLinks"));
    statusLinks.setObjectName(QStringLiteral("qrySampleStatusLinks"));
    statistics.setObjectName(QStringLiteral("qrySampleStatistics"));
    // Each dataset writes to its table, with ID as the key filled from the named generator.
    const auto setUp
        = [AConnection](TDataSet& ADataSet, const QString& ATable, const QString& ASql, const QString& AGenerator) {
              ADataSet.SetConnection(AConnection);
              ADataSet.SetSQL(ASql);
              ADataSet.UpdateTableName = ATable;
              ADataSet.KeyFields = QStringLiteral("ID");
              ADataSet.AutoIncField = QStringLiteral("ID");
              ADataSet.GeneratorName = AGenerator;
              ADataSet.Open();
          };
    // ID = -1 opens the three link and collection sets empty, so they only take new rows; the
    // statistics set opens its rows and the edit below changes the current one.
    setUp(collection, QStringLiteral("STM_COLLECTION"),
        QStringLiteral("SELECT    * FROM    STM_COLLECTION WHERE    (ID = -1) "),
        QStringLiteral("STM_COLLECTION_ID_GEN"));
    setUp(keywordLinks, QStringLiteral("STM_COL_KEY_LINK"),
        QStringLiteral("SELECT    * FROM    STM_COL_KEY_LINK WHERE    (ID = -1) "),
        QStringLiteral("STM_COL_KEY_LINK_ID_GEN"));
    setUp(statusLinks, QStringLiteral("STM_COL_STA_LINK"),
        QStringLiteral("SELECT    * FROM    STM_COL_STA_LINK WHERE    (ID = -1) "),
        QStringLiteral("STM_COL_STA_LINK_ID_GEN"));
    setUp(
        statistics, QStringLiteral("STM_STATISTICS"), QStringLiteral("SELECT    * FROM    STM_STATISTICS "), QString());

    // Every sample row takes its IDs at once; one commit covers them all.
    const TFbGeneratorBatch generatorBatch(*AConnection);
    statistics.Edit();
    statistics.FieldByName(QStringLiteral("COUNTRY_COUNT"))->SetAsInteger(5);
    statistics.Post();

    TSampleDataReadResult samples;
    QString readError;
    if (!ReadSampleDataFile(fileName, samples, &readError))
        throw EError(readError);

    // Cache of the last country lookup: records with the country numbers 12, 12, 7 run two
    // queries. An unknown number stores null in both COU_ID and COU_NAME.
    QVariant countryId;
    QVariant countryName;
    QString countryNumber;
    bool countryLooked = false;
    for (const TSampleRecord& record : samples.Records) {
        collection.Append();
        const auto set = [&collection](const char* AField, const QVariant& AValue) {
            collection.FieldByName(QString::fromLatin1(AField))->SetValue(AValue);
        };
        // Read right after Append, so the keyword and status links can point at the new row before
        // it is posted.
        const QVariant recordId = collection.FieldByName(QStringLiteral("ID"))->AsVariant();

        if (!record.Name.trimmed().isEmpty()) {
            set("NAME", record.Name);
            set("NAME_SORT", NameSortText(record.Name));
        }
        // Normalised because the number is put unquoted into the SQL.
        const QString country = IntegerText(record.CountryNumber);
        if (!country.isEmpty()) {
            if (!countryLooked || country != countryNumber) {
                const TFbResult found = AConnection->Select(
                    QStringLiteral("SELECT    ID, UNIQUE_NUMBER, NAME FROM    STM_COUNTRY WHERE    (UNIQUE_NUMBER = ")
                    + country + QStringLiteral(") "));
                countryId = found.Rows.isEmpty() ? QVariant() : found.Rows.first().at(0);
                countryName = found.Rows.isEmpty() ? QVariant() : found.Rows.first().at(2);
                countryNumber = country;
                countryLooked = true;
            }
            set("COU_ID", countryId);
            set("COU_NAME", countryName);
        }
        set("SERIES", record.Series);
        set("SERIES_SORT", NameSortText(record.Series));
        set("DENOMINATION", record.Denomination);
        const QString printRun = IntegerText(record.PrintRun);
        set("PRINT_RUN", printRun.isEmpty() ? QVariant() : QVariant(printRun.toLongLong()));
        set("FORMAT", record.Format);
        set("EMISSION", record.Emission);
        set("MICHEL_NUMBER", record.MichelNumber);
        // The sort key is stored only when CatalogNumberKey can make one from the number.
        const QVariant michelKey = CatalogNumberKey(record.MichelNumber, ckEmptyWithoutRun);
        if (michelKey.isValid())
            set("MICHEL_NUMBER_K", michelKey);
        if (!IntegerText(record.IssuedYear).isEmpty())
            set("ISSUED_YEAR", IntegerText(record.IssuedYear).toInt());
        if (IsoTextToDate(record.IssuedDate).isValid())
            set("ISSUED_DATE", IsoTextToDate(record.IssuedDate));
        if (!IntegerText(record.ExpiryYear).isEmpty())
            set("EXPIRY_YEAR", IntegerText(record.ExpiryYear).toInt());
        if (IsoTextToDate(record.ExpiryDate).isValid())
            set("EXPIRY_DATE", IsoTextToDate(record.ExpiryDate));
        if (!record.Perforation.isEmpty())
            set("PERFORATION", record.Perforation);
        if (!record.PrintingType.isEmpty())
            set("PRINTING_TYPE", record.PrintingType);
        if (!IntegerText(record.UniqueNumber).isEmpty())
            set("UNIQUE_NUMBER", IntegerText(record.UniqueNumber).toInt());

        if (!record.KeywordNumbers.isEmpty()) {
            // "3, 17,x" links keywords 3 and 17 and skips "x"; a number with no matching keyword
            // adds no link.
            for (const QString& item : record.KeywordNumbers.split(QLatin1Char(','))) {
                const QString number = IntegerText(item);
                if (number.isEmpty())
                    continue;
                const QVariant keywordId = AConnection->SelectValue(
                    QStringLiteral("SELECT    ID, UNIQUE_NUMBER, NAME FROM    STM_KEYWORDS WHERE    (UNIQUE_NUMBER = ")
                    + number + QStringLiteral(") "));
                if (!keywordId.isValid())
                    continue;
                keywordLinks.Append();
                keywordLinks.FieldByName(QStringLiteral("KEY_ID"))->SetValue(keywordId);
                keywordLinks.FieldByName(QStringLiteral("COL_ID"))->SetValue(recordId);
                keywordLinks.Post();
            }
        }
        if (!record.StatusIds.isEmpty()) {
            // Status ids are stored as given, without a lookup.
            for (const QString& item : record.StatusIds.split(QLatin1Char(','))) {
                const QString status = IntegerText(item);
                if (status.isEmpty())
                    continue;
                statusLinks.Append();
                statusLinks.FieldByName(QStringLiteral("COL_ID"))->SetValue(recordId);
                statusLinks.FieldByName(QStringLiteral("STA_ID"))->SetAsInteger(status.toInt());
                statusLinks.Post();
            }
        }
        if (!record.Picture.isEmpty()) {
            set("IMAGE", record.Picture);
            set("NIMBO_IMAGE_EXISTS", 1);
        }
        set("UNIQUE_GUID", NewGuidText());
        set("RECORD_ADDED", QDateTime(QDate::currentDate(), QTime(0, 0)));
        collection.Post();
    }

    QStringList reconcileErrors;
    // All four datasets are applied with one commit. A failure names the dataset that failed when
    // it is known, else gives the error text, and then adds each reconcile error on its own line.
    const TSaveResult result = ApplyUpdatesAndCommit(
        *AConnection, { &collection, &keywordLinks, &statusLinks, &statistics }, reconcileErrors);
    if (!result.Ok) {
        QString text = result.FailedDataSet.isEmpty()
            ? result.ErrorText
            : TesResourceString::SampleDataApplyingError(result.FailedDataSet);
        for (const QString& line : reconcileErrors)
            text += QLatin1Char('\n') + line;
        throw EError(text);
    }
}

// Nothing happens without an ini file or with an empty path.
void AddDatabaseToList(const QString& APath, bool AMakeMain)
{
    const QString iniFile = DatabaseIniFile();
    const QString path = APath.trimmed();
    if (iniFile.isEmpty() || path.isEmpty())
        return;
    // One read of the list, and its changes stored together.
    TIniFile ini(iniFile);
    ini.BeginUpdate();
    bool listed = false;
    int number = 1;
    // Walks to the first free number while looking for the path: with Database1 to Database3
    // present and the path not among them, it goes into Database4. A different spelling of a
    // listed file counts as listed.
    for (; ini.ValueExists(NumberedSection(number), NameKey); ++number) {
        if (SameDatabaseFile(ini.ReadString(NumberedSection(number), NameKey, QString()), path))
            listed = true;
    }
    if (!listed)
        ini.WriteString(NumberedSection(number), NameKey, path);
    // Written even when the path was already listed, so an existing entry can become the main one.
    if (AMakeMain)
        ini.WriteString(MainSection, NameKey, path);
    ini.EndUpdate();
}

bool RemoveDatabaseFromList(const QString& APath)
{
    const QString iniFile = DatabaseIniFile();
    if (iniFile.isEmpty())
        return false;
    // One read of the list; the entries move up in one write, so a failed write never
    // leaves the list half moved.
    TIniFile ini(iniFile);
    ini.BeginUpdate();
    const QString mainPath = ini.ReadString(MainSection, NameKey, QString());
    // The main database cannot be removed; the user is told and false is returned.
    if (!mainPath.trimmed().isEmpty() && SameDatabaseFile(mainPath, APath)) {
        TMessageService::Information(TesResourceString::CannotRemoveOpenedDatabase());
        return false;
    }
    int found = 0;
    int last = 0;
    for (int number = 1; ini.ValueExists(NumberedSection(number), NameKey); ++number) {
        // Only the first match is removed; later duplicates stay.
        if (found == 0 && SameDatabaseFile(ini.ReadString(NumberedSection(number), NameKey, QString()), APath))
            found = number;
        last = number;
    }
    if (found == 0)
        return false;
    // With entries 1 to 4 and a match at 2, entry 3 moves to 2, entry 4 moves to 3 and section 4
    // is erased; a match at the last entry only erases that section.
    for (int number = found; number < last; ++number)
        ini.WriteString(
            NumberedSection(number), NameKey, ini.ReadString(NumberedSection(number + 1), NameKey, QString()));
    ini.EraseSection(NumberedSection(last));
    ini.EndUpdate();
    return true;
}

// Appends to AList without clearing it: the main database first, then each numbered entry that is
// not the same file as one already added.
void FillDatabaseList(QStringList& AList)
{
    const QString iniFile = DatabaseIniFile();
    if (iniFile.isEmpty())
        return;
    // One read of the file for all the entries; nothing is written.
    TIniFile ini(iniFile);
    ini.BeginUpdate();
    QStringList paths;
    const QString mainPath = ini.ReadString(MainSection, NameKey, QString()).trimmed();
    if (!mainPath.isEmpty()) {
        AList << DatabaseListEntry(mainPath);
        paths << mainPath;
    }
    for (int number = 1; ini.ValueExists(NumberedSection(number), NameKey); ++number) {
        const QString path = ini.ReadString(NumberedSection(number), NameKey, QString()).trimmed();
        if (path.isEmpty())
            continue;
        bool present = false;
        for (const QString& shown : paths)
            present = present || SameDatabaseFile(shown, path);
        if (present)
            continue;
        AList << DatabaseListEntry(path);
        paths << path;
    }
}

// "/data/Stamps.fdb" gives "Stamps.fdb - '/data/Stamps.fdb'".
QString DatabaseListEntry(const QString& APath)
{
    const QString path = APath.trimmed();
    return (QFileInfo(path).fileName() + QStringLiteral(" - '") + path + QLatin1Char('\'')).trimmed();
}

// Inverse of DatabaseListEntry; an entry that does not end in a quote gives an empty text.
QString DatabasePathFromEntry(const QString& AEntry)
{
    const QString entry = AEntry.trimmed();
    if (!entry.endsWith(QLatin1Char('\'')))
        return QString();
    const QString separator = QStringLiteral(" - '");
    // The name before the separator is the last part of the path, which tells the
    // right separator apart from one that a file name itself contains.
    for (int at = entry.indexOf(separator); at >= 0; at = entry.indexOf(separator, at + 1)) {
        const QString path = entry.mid(at + separator.length(), entry.length() - at - separator.length() - 1);
        if (QFileInfo(path).fileName() == entry.left(at))
            return path;
    }
    return QString();
}

bool SameDatabaseFile(const QString& APath1, const QString& APath2)
{
    // Two empty paths are never the same file.
    const QString path1 = ComparablePath(APath1);
    return !path1.isEmpty() && path1 == ComparablePath(APath2);
}
