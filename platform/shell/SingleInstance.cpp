#include "platform/shell/SingleInstance.h"

#include "platform/core/AppError.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

namespace varnelo {

namespace {
// A list of paths is small; anything larger is not ours.
constexpr qint64 kMaxMessageBytes = 4 * 1024 * 1024;
// While the running instance starts up its socket may not answer yet.
constexpr int kRetryMs = 100;

QString RuntimeDirectory() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

bool Send(QLocalSocket& socket, const QStringList& paths, int timeoutMs) {
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(paths.size());
    for (const QString& path : paths)
        out << path;
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    // The receiver reads the message once the connection ends.
    socket.disconnectFromServer();
    return socket.state() == QLocalSocket::UnconnectedState ||
           socket.waitForDisconnected(timeoutMs);
}
} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString& key)
    : path_(QDir(RuntimeDirectory()).filePath(key + QStringLiteral(".lock"))),
      socketPath_(QDir(RuntimeDirectory()).filePath(key + QStringLiteral(".socket"))),
      lock_(std::make_unique<QLockFile>(path_)) {
    // The lock lives as long as the process; it is never stale while held.
    lock_->setStaleLockTime(0);
}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (server_)
        server_->close();
}

bool SingleInstanceGuard::TryAcquire() {
    // tryLock(0) answers at once; a lock whose owner process is gone is
    // removed and taken.
    if (lock_->isLocked() || lock_->tryLock(0))
        return true;
    const QString cannot =
        QStringLiteral("The program cannot start: its instance lock %1 ").arg(path_);
    switch (lock_->error()) {
    case QLockFile::LockFailedError: {
        // Only a lock file written by a live process means "already running";
        // a folder or device under the lock's name never goes away by itself.
        const QFileInfo info(path_);
        if (info.isFile() && !info.isSymLink())
            return false;
        throw AppError(cannot + QStringLiteral("is taken by something that is not a lock file."));
    }
    case QLockFile::PermissionError:
        throw AppError(cannot + QStringLiteral("cannot be written (no permission in %1).")
                                    .arg(QFileInfo(path_).absolutePath()));
    default:
        throw AppError(cannot + QStringLiteral("cannot be written (is %1 full?).")
                                    .arg(QFileInfo(path_).absolutePath()));
    }
}

void SingleInstanceGuard::Listen() {
    if (server_ || !lock_->isLocked())
        return;
    // Holding the lock, a socket file left there belongs to a process that
    // is gone.
    QLocalServer::removeServer(socketPath_);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath_)) {
        const QString reason = server->errorString();
        delete server;
        throw AppError(QStringLiteral("Files given to a later start of the program cannot be "
                                      "received (%1): %2")
                           .arg(socketPath_, reason));
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [socket] {
                if (socket->bytesAvailable() > kMaxMessageBytes)
                    socket->abort();
            });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                Receive(socket);
                socket->deleteLater();
            });
            if (socket->state() != QLocalSocket::ConnectedState) {
                Receive(socket);
                socket->deleteLater();
            }
        }
    });
}

void SingleInstanceGuard::Receive(QLocalSocket* socket) {
    const QByteArray message = socket->readAll();
    if (message.isEmpty())
        return;
    QDataStream in(message);
    in.setVersion(QDataStream::Qt_6_0);
    // The count is checked against the message before anything is read: a
    // garbled count must not make the list reserve room for it.
    quint32 count = 0;
    in >> count;
    constexpr qint64 kSmallestPath = sizeof(quint32);
    if (in.status() != QDataStream::Ok || count == 0 ||
        qint64(count) > (message.size() - qint64(sizeof(quint32))) / kSmallestPath)
        return;
    QStringList paths;
    for (quint32 i = 0; i < count; ++i) {
        QString path;
        in >> path;
        paths << path;
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return;
    emit PathsReceived(paths);
}

bool SingleInstanceGuard::HandOver(const QStringList& paths, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The socket appears when the running instance starts listening.
    QFileSystemWatcher watcher({QFileInfo(socketPath_).absolutePath()});
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            return Send(socket, paths, int(std::max<qint64>(1, deadline.remainingTime())));
        if (deadline.hasExpired())
            return false;
        QEventLoop wait;
        connect(&watcher, &QFileSystemWatcher::directoryChanged, &wait, &QEventLoop::quit);
        QTimer::singleShot(int(std::min<qint64>(kRetryMs, deadline.remainingTime())), &wait,
                           &QEventLoop::quit);
        wait.exec();
    }
}

} // namespace varnelo
