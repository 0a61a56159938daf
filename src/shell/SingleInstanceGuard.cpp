#include "shell/SingleInstanceGuard.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
const QByteArray ActivateRequest = "activate\n";
const QByteArray ActivateReply = "ok\n";
} // namespace

TSingleInstanceGuard::TSingleInstanceGuard(const QString& AName, const QString& AFolder, QObject* AParent)
    : QObject(AParent)
    , FName(AName)
    , FFolder(AFolder.endsWith(QLatin1Char('/')) || AFolder.isEmpty() ? AFolder : AFolder + QLatin1Char('/'))
{
    setObjectName(QStringLiteral("SingleInstanceGuard"));
}

TSingleInstanceGuard::~TSingleInstanceGuard()
{
    if (FServer)
        FServer->close();
    if (FLock)
        FLock->unlock();
}

QString TSingleInstanceGuard::DefaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return folder;
}

TSingleInstanceGuard::TResult TSingleInstanceGuard::Acquire()
{
    if (FFolder.isEmpty() || !QDir(FFolder).exists())
        return sgUnavailable;
    FLock = std::make_unique<QLockFile>(LockFileName());
    // A running instance may hold the lock for days: only a dead owner makes it stale.
    FLock->setStaleLockTime(0);
    if (!FLock->tryLock(0)) {
        const QLockFile::LockError error = FLock->error();
        FLock.reset();
        return error == QLockFile::LockFailedError ? sgAnotherRunning : sgUnavailable;
    }
    // The socket file of a crashed instance would block listen(); the lock says it is ours.
    QLocalServer::removeServer(SocketName());
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstanceGuard::NewConnection);
    // Without the socket a later start cannot activate us, but it is still kept out.
    FServer->listen(SocketName());
    return sgAcquired;
}

bool TSingleInstanceGuard::ActivateRunningInstance(int ATimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(SocketName());
    if (!socket.waitForConnected(ATimeoutMs))
        return false;
    socket.write(ActivateRequest);
    if (!socket.waitForBytesWritten(ATimeoutMs))
        return false;
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(ATimeoutMs))
        reply += socket.readAll();
    return reply == ActivateReply;
}

void TSingleInstanceGuard::NewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequest(socket); });
        if (socket->bytesAvailable() > 0)
            ReadRequest(socket);
    }
}

void TSingleInstanceGuard::ReadRequest(QLocalSocket* ASocket)
{
    if (!ASocket->canReadLine()) {
        // Nobody of ours sends a long line: do not keep a stranger's connection.
        if (ASocket->bytesAvailable() > 64)
            ASocket->disconnectFromServer();
        return;
    }
    const QByteArray request = ASocket->readLine(64);
    if (request == ActivateRequest) {
        emit ActivateRequested();
        ASocket->write(ActivateReply);
        ASocket->flush();
    }
    ASocket->disconnectFromServer();
}
