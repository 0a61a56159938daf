#include "CatalogTestServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Serves the test catalogue on 127.0.0.1 until the process is stopped, so the
// program can be tried against it by hand.
int main(int argc, char** argv)
{
    QCoreApplication LApp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velora-catalog-test-server"));

    QCommandLineParser LParser;
    LParser.setApplicationDescription(QStringLiteral("Catalogue and update services of our own, on 127.0.0.1."));
    LParser.addHelpOption();
    const QCommandLineOption LPortOption(QStringList { QStringLiteral("p"), QStringLiteral("port") },
        QStringLiteral("Port to listen on (0: any free port)."), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption LPacketOption(QStringLiteral("packet-size"), QStringLiteral("Records per packet."),
        QStringLiteral("count"), QStringLiteral("10"));
    LParser.addOption(LPortOption);
    LParser.addOption(LPacketOption);
    LParser.process(LApp);

    bool LPortOk = false;
    const uint LPort = LParser.value(LPortOption).toUInt(&LPortOk);
    // A port that is not a number or is above 65535 exits with 2; a failed listen exits with 1.
    if (!LPortOk || LPort > 65535) {
        std::fprintf(stderr, "Invalid port: %s\n", qPrintable(LParser.value(LPortOption)));
        return 2;
    }
    TCatalogTestServer LServer;
    // A packet size that is not a number, or is below 1, becomes 1.
    LServer.SetPacketSize(qMax(1, LParser.value(LPacketOption).toInt()));
    if (!LServer.Start(static_cast<quint16>(LPort))) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%u\n", LPort);
        return 1;
    }
    std::printf("%s\n", qPrintable(LServer.BaseUrl()));
    // The output is flushed so a script reading the pipe gets the URL before exec blocks.
    std::fflush(stdout);
    return LApp.exec();
}
