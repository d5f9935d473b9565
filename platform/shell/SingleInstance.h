#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QLockFile;
class QSocketNotifier;

namespace varnelo {

// The per-user single-instance guard: a lock file named after the key in the
// user's runtime directory ($XDG_RUNTIME_DIR). The first process to take it
// holds it until it ends; a lock left by a process that died is taken over.
// The holder also listens on a local socket beside the lock, through which a
// later start hands over the files it was given: one connection, the list
// written as a QDataStream, then the end of the connection. The socket is a
// plain Unix domain socket, so the program's start does not load Qt's network
// library and the many it brings. GUI thread only.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    explicit SingleInstanceGuard(const QString& key);
    ~SingleInstanceGuard() override;
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True when this process is the only instance (it now holds the lock);
    // false when another running process holds it. Throws AppError when the
    // lock can be neither taken nor found held (the runtime folder is full
    // or unwritable, something else holds the lock's name).
    bool tryAcquire();
    QString lockPath() const { return path_; }
    QString socketPath() const { return socketPath_; }

    // The holder: starts taking file lists from later starts (needs the
    // application object). Throws AppError when the socket cannot be opened.
    void listen();

    // Not the holder: hands `paths` to the running instance, waiting up to
    // `timeoutMs` for it to listen (it may be starting up). Returns whether
    // the running instance took them.
    bool handOver(const QStringList& paths, int timeoutMs);

signals:
    // A later start handed over these paths (absolute, in its order).
    void pathsReceived(const QStringList& paths);

private:
    // A later start's connection: what it sent so far.
    struct Connection {
        int socket = -1;
        QSocketNotifier* notifier = nullptr;
        QByteArray message;
    };
    void accept();
    void readFrom(Connection* connection);
    void close(Connection* connection);
    void receive(const QByteArray& message);

    QString path_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    int listener_ = -1;
    QSocketNotifier* listening_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
};

} // namespace varnelo
