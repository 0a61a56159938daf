#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

// Lets one instance of a program run per key (a user and home folder, say): a lock file
// marks the running instance, and a local socket beside it lets a later start hand over
// an "activate" request before it ends. A lock left by a process that died is taken over.
//
// Ownership: the program's entry owns it for the whole run; the lock and the socket go
// when it is destroyed. User-interface thread only (the socket's signals arrive there).
class TSingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    enum TResult {
        sgAcquired, // this is the running instance now
        sgAnotherRunning, // a live instance holds the lock
        sgUnavailable // the lock cannot be made (no folder, no rights): run without a guard
    };

    // AName: a file-name-safe name; AFolder: where the lock and socket files live.
    TSingleInstanceGuard(const QString& AName, const QString& AFolder, QObject* AParent = nullptr);
    ~TSingleInstanceGuard() override;

    TResult Acquire();
    // Asks the running instance to come to the front. True when it confirmed the request.
    bool ActivateRunningInstance(int ATimeoutMs = 3000);

    QString LockFileName() const { return FFolder + FName + QStringLiteral(".lock"); }
    QString SocketName() const { return FFolder + FName + QStringLiteral(".socket"); }

    // The folder for per-user files of this kind: the user's runtime folder, else the
    // temporary folder.
    static QString DefaultFolder();

signals:
    void ActivateRequested();

private:
    void NewConnection();
    void ReadRequest(QLocalSocket* ASocket);

    QString FName;
    QString FFolder;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
};
