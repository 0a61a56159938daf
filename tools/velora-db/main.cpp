#include "data/DataModuleVelora.h"
#include "data/VeloraDataBaseManagment.h"
#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraGenerateCollection.h"
#include "framework/TesSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <exception>
#include <memory>

// Command-line access to collection files through the same code the program uses:
//   velora-db create FILE [--sample]   make a new collection (with the sample records)
//   velora-db info FILE                rows per table of a collection
//   velora-db generate FILE N [--pictures SHARE]
//                                      add N made-up records (a new file is created first),
//                                      a picture on SHARE (0 to 1) of them
// The Resource folder is looked for beside this tool, or given by --resources or the
// environment variable VELORA_RESOURCE_DIR. Messages go to stderr; the exit code is
// 0 on success, 1 on failure and 2 for a wrong command line.

namespace {

QTextStream& Err()
{
    static QTextStream stream(stderr);
    return stream;
}

QTextStream& Out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Questions are answered No: the tool never replaces an existing file.
int AnswerOnConsole(TMsgDlgType AType, const QString& AText, int AButtons)
{
    Err() << TMessageService::Caption(AType) << ": " << QString(AText).replace(QLatin1Char('\n'), QLatin1Char(' '))
          << Qt::endl;
    return (AButtons & mbNo) ? int(mrNo) : int(mrOk);
}

QString FindResourceFolder(const QString& AOption)
{
    if (!AOption.isEmpty())
        return AOption;
    const QString fromEnvironment = qEnvironmentVariable("VELORA_RESOURCE_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString besideTool = QCoreApplication::applicationDirPath() + QStringLiteral("/Resource");
    if (QFileInfo(besideTool).isDir())
        return besideTool;
    // Inside the build tree the program's Resource folder is generated here.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../src/app/Resource");
}

int RunCreate(const QString& AFileName, bool ASample)
{
    const QString fileName = QFileInfo(AFileName).absoluteFilePath();
    if (!CreateDatabase(fileName, ASample))
        return 1;
    Out() << QDir::toNativeSeparators(
        QFileInfo(fileName).path() + QLatin1Char('/') + QFileInfo(fileName).completeBaseName() + QStringLiteral(".fdb"))
          << Qt::endl;
    return 0;
}

int RunInfo(const QString& AFileName)
{
    if (!QFileInfo::exists(AFileName)) {
        Err() << "No such file: " << AFileName << Qt::endl;
        return 1;
    }
    TFbConnection connection;
    TFbConnectionParams params;
    params.Database = QFileInfo(AFileName).absoluteFilePath();
    params.UserName = VeloraDbUserName;
    params.Password = VeloraDbPassword;
    connection.SetParams(params);
    connection.Open();
    for (const TVeloraTableDef& table : VeloraTables()) {
        const QVariant count = connection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM ") + table.Name);
        Out() << table.Name << ' ' << count.toLongLong() << Qt::endl;
    }
    connection.Close();
    return 0;
}

int RunGenerate(const QString& AFileName, const QString& ACount, const QString& APictureShare)
{
    bool countOk = false;
    const qint64 count = ACount.toLongLong(&countOk);
    bool shareOk = true;
    const double share = APictureShare.isEmpty() ? 0.0 : APictureShare.toDouble(&shareOk);
    if (!countOk || count <= 0 || !shareOk || share < 0.0 || share > 1.0) {
        Err() << "N must be a positive number and SHARE a number from 0 to 1." << Qt::endl;
        return 2;
    }
    const QString fileName = QFileInfo(AFileName).absoluteFilePath();
    if (!QFileInfo::exists(fileName) && RunCreate(fileName, false) != 0)
        return 1;
    TFbConnection connection;
    connection.SetParams(TDMVelora::ConnectionParams(fileName));
    connection.Open();
    TGenerateCollectionOptions options;
    options.Count = count;
    options.PictureShare = share;
    const TGenerateCollectionResult result = GenerateCollection(
        &connection, options, [count](qint64 ADone) { Err() << ADone << " of " << count << " records" << Qt::endl; });
    connection.Close();
    Out() << result.Records << " records, " << result.KeywordLinks << " keyword links, " << result.StatusLinks
          << " status links, " << result.Pictures << " pictures" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velora-db"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates and inspects Velora collection files."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("create, info or generate"));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("the collection file (.fdb)"));
    const QCommandLineOption sampleOption(QStringLiteral("sample"), QStringLiteral("Import the sample records."));
    const QCommandLineOption resourceOption(QStringLiteral("resources"),
        QStringLiteral("Folder of Language.dat, DatabaseInfo.dat and SampleData.dat."), QStringLiteral("folder"));
    const QCommandLineOption picturesOption(QStringLiteral("pictures"),
        QStringLiteral("Share of generated records (0 to 1) that get a picture."), QStringLiteral("share"));
    parser.addOption(sampleOption);
    parser.addOption(resourceOption);
    parser.addOption(picturesOption);
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    const bool generate = arguments.size() == 3 && arguments.at(0) == QLatin1String("generate");
    if (!generate
        && (arguments.size() != 2
            || (arguments.at(0) != QLatin1String("create") && arguments.at(0) != QLatin1String("info")))) {
        Err() << parser.helpText();
        return 2;
    }

    TMessageService::SetAnswerer(AnswerOnConsole);
    try {
        if (arguments.at(0) == QLatin1String("info"))
            return RunInfo(arguments.at(1));

        SetVeloraResourceFolder(FindResourceFolder(parser.value(resourceOption)));
        // The tool leaves the user's settings and database list alone: the settings keep
        // their defaults and no Database.ini is named.
        std::unique_ptr<TSettings> settings(new TSettings);
        settings->SortOmitWord = ParseSortOmitWords(DefaultSortOmitWords());
        Settings = settings.get();
        std::unique_ptr<TDMVelora> dataModule(new TDMVelora);
        DMVelora = dataModule.get();
        const int result = generate ? RunGenerate(arguments.at(1), arguments.at(2), parser.value(picturesOption))
                                    : RunCreate(arguments.at(1), parser.isSet(sampleOption));
        DMVelora = nullptr;
        Settings = nullptr;
        return result;
    } catch (const std::exception& e) {
        Err() << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}
