#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A database file held open by another process, as another instance of the program
// (or another user) would hold it: a child process with a home and engine lock folder
// of its own attaches to the file and keeps it open until this object goes.
class THeldDatabase
{
public:
    // Starts the holder and waits (generous deadline) until it reports the file open.
    // Throws std::runtime_error when it could not open the file.
    explicit THeldDatabase(const QString& ADatabase);
    ~THeldDatabase();
    THeldDatabase(const THeldDatabase&) = delete;
    THeldDatabase& operator=(const THeldDatabase&) = delete;

    // Closes the file in the holder and waits for it to end.
    void Release();

private:
    QTemporaryDir FHome;
    QProcess FProcess;
};
