// velora-test-hold-database FILE: attaches to a database file through the embedded
// engine, writes "open" on its own line and keeps the file open until its standard
// input closes. Tests run it as the "other program" that holds a collection.
#include "platform/db/FbConnection.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velora-test-hold-database FILE\n");
        return 2;
    }
    TFbConnection connection;
    TFbConnectionParams params;
    params.Database = QFile::decodeName(argv[1]);
    try {
        connection.SetParams(params);
        connection.Open();
        connection.SelectValue(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    } catch (const std::exception& e) {
        std::printf("error: %s\n", e.what());
        std::fflush(stdout);
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    char buffer[256];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) { }
    connection.Close();
    return 0;
}
