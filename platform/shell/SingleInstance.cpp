#include "platform/shell/SingleInstance.h"

#include "platform/core/AppError.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace varnelo {

namespace {
// A list of paths is small; anything larger is not ours.
constexpr qint64 kMaxMessageBytes = qint64(4) * 1024 * 1024;
// While the running instance starts up its socket may not answer yet.
constexpr int kRetryMs = 100;

QString runtimeDirectory() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The socket's address; false when the path does not fit in one.
bool addressOf(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

QByteArray handOverMessage(const QStringList& paths) {
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(paths.size());
    for (const QString& path : paths)
        out << path;
    return message;
}

// Writes all of `message` to the connected `socket` before `deadline`.
bool send(int socket, const QByteArray& message, const QDeadlineTimer& deadline) {
    qsizetype sent = 0;
    while (sent < message.size()) {
        pollfd ready{socket, POLLOUT, 0};
        const int waited = ::poll(&ready, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (waited < 0 && errno == EINTR)
            continue;
        if (waited <= 0)
            return false;
        const ssize_t n = ::send(socket, message.constData() + sent, size_t(message.size() - sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}
} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString& key)
    : path_(QDir(runtimeDirectory()).filePath(key + QStringLiteral(".lock"))),
      socketPath_(QDir(runtimeDirectory()).filePath(key + QStringLiteral(".socket"))),
      lock_(std::make_unique<QLockFile>(path_)) {
    // The lock lives as long as the process; it is never stale while held.
    lock_->setStaleLockTime(0);
}

SingleInstanceGuard::~SingleInstanceGuard() {
    while (!connections_.empty())
        close(connections_.back().get());
    if (listener_ >= 0) {
        delete listening_;
        ::close(listener_);
        QFile::remove(socketPath_);
    }
}

bool SingleInstanceGuard::tryAcquire() {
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

void SingleInstanceGuard::listen() {
    if (listener_ >= 0 || !lock_->isLocked())
        return;
    const auto fail = [this](const QString& reason) {
        throw AppError(QStringLiteral("Files given to a later start of the program cannot be "
                                      "received (%1): %2")
                           .arg(socketPath_, reason));
    };
    sockaddr_un address;
    if (!addressOf(socketPath_, address))
        fail(QStringLiteral("the path is too long for a socket"));
    // Holding the lock, a socket file left there belongs to a process that
    // is gone.
    QFile::remove(socketPath_);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        fail(systemError(errno));
    // Only the user may hand files over.
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(listener, 16) != 0) {
        const int error = errno;
        ::close(listener);
        fail(systemError(error));
    }
    listener_ = listener;
    listening_ = new QSocketNotifier(qintptr(listener_), QSocketNotifier::Read, this);
    connect(listening_, &QSocketNotifier::activated, this, &SingleInstanceGuard::accept);
}

void SingleInstanceGuard::accept() {
    for (;;) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            if (errno == EINTR)
                continue;
            return; // nothing more waiting (or the later start gave up)
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->notifier = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this);
        Connection* raw = connection.get();
        connections_.push_back(std::move(connection));
        connect(raw->notifier, &QSocketNotifier::activated, this, [this, raw] { readFrom(raw); });
        readFrom(raw);
    }
}

void SingleInstanceGuard::readFrom(Connection* connection) {
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(connection->socket, buffer, sizeof buffer);
        if (n > 0) {
            connection->message.append(buffer, n);
            if (connection->message.size() > kMaxMessageBytes) {
                close(connection);
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the rest comes later
        // The end of the connection ends the message; a broken one is dropped.
        const QByteArray message = n == 0 ? connection->message : QByteArray();
        close(connection);
        receive(message);
        return;
    }
}

void SingleInstanceGuard::close(Connection* connection) {
    delete connection->notifier;
    ::close(connection->socket);
    std::erase_if(connections_, [connection](const std::unique_ptr<Connection>& c) {
        return c.get() == connection;
    });
}

void SingleInstanceGuard::receive(const QByteArray& message) {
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
    emit pathsReceived(paths);
}

bool SingleInstanceGuard::handOver(const QStringList& paths, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    sockaddr_un address;
    if (!addressOf(socketPath_, address))
        return false;
    const QByteArray message = handOverMessage(paths);
    // The socket appears when the running instance starts listening.
    QFileSystemWatcher watcher({QFileInfo(socketPath_).absolutePath()});
    for (;;) {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket < 0)
            return false;
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // The receiver reads the message once the connection ends.
            const bool sent = send(socket, message, deadline);
            ::close(socket);
            return sent;
        }
        ::close(socket);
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
