// velora-encode: writes Language.dat, DatabaseInfo.dat and SampleData.dat from the
// readable sources. Run by the build; by hand:
//   velora-encode <sources folder> <Resource folder> [<folder for the sample pictures>]
// The third argument also saves every sample picture as a JPEG file to look at.

#include "ResourceSources.h"
#include "StampPicture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

// Long lines are wrapped so that the file stays easy to diff and to read in any editor.
constexpr int CSampleLineLength = 1000;

void Run(const QString& ASourceFolder, const QString& AOutputFolder, const QString& APictureFolder)
{
    const TResourceSources Sources = ReadResourceSources(ASourceFolder);
    if (!QDir().mkpath(AOutputFolder))
        throw ESourceError(QStringLiteral("%1: cannot create the folder").arg(AOutputFolder));
    if (!APictureFolder.isEmpty() && !QDir().mkpath(APictureFolder))
        throw ESourceError(QStringLiteral("%1: cannot create the folder").arg(APictureFolder));

    QVector<TSampleRecord> Records;
    for (const TSampleSource& Sample : Sources.Samples) {
        TSampleRecord Record = Sample.Record;
        Record.Picture = DrawStampPicture(Sample);
        if (!APictureFolder.isEmpty()) {
            QFile Picture(APictureFolder + QLatin1Char('/') + Record.UniqueNumber + QStringLiteral(".jpg"));
            if (!Picture.open(QIODevice::WriteOnly) || Picture.write(Record.Picture) != Record.Picture.size())
                throw ESourceError(QStringLiteral("%1: cannot write").arg(Picture.fileName()));
        }
        Records.append(Record);
    }

    WriteEncodedLines(AOutputFolder + QStringLiteral("/Language.dat"), Sources.Languages);
    WriteEncodedLines(AOutputFolder + QStringLiteral("/DatabaseInfo.dat"), DatabaseInfoLines(Sources));
    QString Error;
    if (!WriteSampleDataFile(AOutputFolder + QStringLiteral("/SampleData.dat"), Records, CSampleLineLength, &Error))
        throw ESourceError(Error);
}

} // namespace

int main(int argc, char** argv)
{
    // Text is drawn into the pictures; no display is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    const QStringList Arguments = App.arguments();
    if (Arguments.size() < 3 || Arguments.size() > 4) {
        std::fprintf(stderr, "usage: velora-encode <sources folder> <Resource folder> [<picture folder>]\n");
        return 2;
    }
    try {
        Run(Arguments[1], Arguments[2], Arguments.value(3));
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "velora-encode: %s\n", Error.what());
        return 1;
    }
    return 0;
}
