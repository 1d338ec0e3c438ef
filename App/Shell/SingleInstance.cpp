// Lock file first, socket second: the lock decides who is first (and survives a crashed copy, whose
// stale lock QLockFile takes over); the socket only carries the request to show the window.
#include "App/Shell/SingleInstance.hpp"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "OrlixCore/Service/Foundation/AppPaths.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"

namespace orlix {

namespace {

QString userTag() { return QStringLiteral("zavren-orlix-%1").arg(::getuid()); }

// How long a second copy keeps trying to reach a first copy that holds the lock but may not listen yet.
constexpr int reachTries = 40;
constexpr int reachPauseMs = 50;
// The longest wait for a line from a second copy.
constexpr int messageLimit = 64;

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? defaultFolder() : std::move(folder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder() {
    // Qt checks that the runtime folder belongs to this user and is private, and makes a private one
    // when the environment names none.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return runtime;
    const auto own = AppPaths::privateTempFolder(QDir::tempPath().toStdString());
    return own ? QString::fromStdString(*own) : QDir::tempPath();
}

QString SingleInstance::lockPath() const { return QDir(folder_).filePath(userTag() + QStringLiteral(".lock")); }

QString SingleInstance::socketPath() const { return QDir(folder_).filePath(userTag() + QStringLiteral(".sock")); }

SingleInstance::Role SingleInstance::claim() {
    lock_ = std::make_unique<QLockFile>(lockPath());
    lock_->setStaleLockTime(0); // a lock is stale only when its process is gone
    if (lock_->tryLock(0)) {
        listen();
        return Role::first;
    }
    // A lock that could not be taken for another reason than a live holder (an unwritable folder)
    // still leaves this copy second: starting a second print service would be worse than not starting.
    lock_.reset();
    tellRunningCopy();
    return Role::second;
}

void SingleInstance::listen() {
    // The socket of a copy that crashed stays behind; the lock says it is ours now.
    QLocalServer::removeServer(socketPath());
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath())) {
        Log::warn("status window: a second copy cannot reach this one (" + server_->errorString().toStdString() + ")");
        return;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            if (socket->bytesAvailable() > 0) readFrom(socket);
        }
    });
}

void SingleInstance::readFrom(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(messageLimit).trimmed();
        if (line == showMessage) emit showRequested();
        else emit lineReceived(line);
    }
    // A peer that sends a long line without an end is not one of ours.
    if (socket->bytesAvailable() > messageLimit) socket->abort();
}

bool SingleInstance::tellRunningCopy() {
    for (int i = 0; i < reachTries; ++i) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(reachPauseMs * 4)) {
            socket.write(QByteArray(showMessage) + '\n');
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
            return sent;
        }
        QThread::msleep(reachPauseMs);
    }
    return false;
}

} // namespace orlix
