#pragma once

// The desktop's services as the stand-in (session_standin.cpp) answers them:
// GNOME's session manager, PowerManagement and logind, each writing every
// call, release and announcement to standard output, one line each.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

void say(const QString& line);

// Cookies by the caller's bus name: a caller that leaves the bus loses its
// inhibitors, as the real services drop them.
class CookieJar : public QObject {
    Q_OBJECT
public:
    CookieJar(const QDBusConnection& bus, const char* service) : service_(service) {
        watcher_.setConnection(bus);
        watcher_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
                [this](const QString& name) {
                    for (auto it = owners_.begin(); it != owners_.end();) {
                        if (it.value() == name) {
                            say(QStringLiteral("%1 gone cookie=%2").arg(service_).arg(it.key()));
                            it = owners_.erase(it);
                        } else {
                            ++it;
                        }
                    }
                });
    }
    uint add(const QString& owner) {
        watcher_.addWatchedService(owner);
        owners_.insert(++last_, owner);
        return last_;
    }
    void remove(uint cookie, const char* how) {
        if (owners_.remove(cookie))
            say(QStringLiteral("%1 %2 cookie=%3").arg(service_, how).arg(cookie));
        else
            say(QStringLiteral("%1 %2 unknown cookie=%3").arg(service_, how).arg(cookie));
    }

private:
    QString service_;
    QDBusServiceWatcher watcher_;
    QMap<uint, QString> owners_;
    uint last_ = 0;
};

// A client registered with the session manager: told of the session's end,
// it answers with EndSessionResponse.
class SessionClient : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager.ClientPrivate")
public:
    // The logout's two steps, as gnome-session sends them.
    void endSession() {
        emit QueryEndSession(0);
        emit EndSession(0);
    }

public slots:
    // NOLINTNEXTLINE(readability-identifier-naming): the D-Bus method's name
    void EndSessionResponse(bool isOk, const QString& reason) {
        say(QStringLiteral("gnome EndSessionResponse is_ok=%1 reason=%2")
                .arg(isOk ? "true" : "false", reason));
    }

signals:
    // NOLINTNEXTLINE(readability-identifier-naming): the D-Bus signal's name
    void QueryEndSession(uint flags);
    // NOLINTNEXTLINE(readability-identifier-naming): the D-Bus signal's name
    void EndSession(uint flags);
};

class GnomeSessionManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")
public:
    explicit GnomeSessionManager(const QDBusConnection& bus) : bus_(bus), jar_(bus, "gnome") {}
    // "endsession": every registered client is told.
    void endSession() {
        for (const auto& client : clients_)
            client->endSession();
        say(QStringLiteral("gnome told %1 client(s) the session ends").arg(clients_.size()));
    }

public slots:
    // NOLINTNEXTLINE(readability-identifier-naming): the D-Bus method's name
    QDBusObjectPath RegisterClient(const QString& appId, const QString& startupId) {
        const QString path =
            QStringLiteral("/org/gnome/SessionManager/Client%1").arg(clients_.size() + 1);
        clients_.push_back(std::make_unique<SessionClient>());
        bus_.registerObject(path, clients_.back().get(),
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        say(QStringLiteral("gnome RegisterClient app=%1 startup=%2 path=%3")
                .arg(appId, startupId, path));
        return QDBusObjectPath(path);
    }
    // Named as the session manager's D-Bus methods are.
    // NOLINTNEXTLINE(readability-identifier-naming): the D-Bus method's name
    uint Inhibit(const QString& appId, uint toplevelXid, const QString& reason, uint flags) {
        // GNOME refuses an inhibitor without an application or a reason.
        if (appId.isEmpty() || reason.isEmpty()) {
            say(QStringLiteral("gnome refused app=%1 flags=%2 reason=%3")
                    .arg(appId)
                    .arg(flags)
                    .arg(reason));
            sendErrorReply(QStringLiteral("org.gnome.SessionManager.GeneralError"),
                           QStringLiteral("Application ID or reason not specified"));
            return 0;
        }
        const uint cookie = jar_.add(message().service());
        say(QStringLiteral("gnome Inhibit app=%1 xid=%2 flags=%3 reason=%4 cookie=%5")
                .arg(appId)
                .arg(toplevelXid)
                .arg(flags)
                .arg(reason)
                .arg(cookie));
        return cookie;
    }
    // NOLINTNEXTLINE(readability-identifier-naming): the D-Bus method's name
    void Uninhibit(uint cookie) { jar_.remove(cookie, "Uninhibit"); }

private:
    QDBusConnection bus_;
    CookieJar jar_;
    std::vector<std::unique_ptr<SessionClient>> clients_;
};

class PowerManagement : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PowerManagement.Inhibit")
public:
    explicit PowerManagement(const QDBusConnection& bus) : jar_(bus, "pm") {}

public slots:
    // NOLINTNEXTLINE(readability-identifier-naming): the D-Bus method's name
    uint Inhibit(const QString& application, const QString& reason) {
        const uint cookie = jar_.add(message().service());
        say(QStringLiteral("pm Inhibit app=%1 reason=%2 cookie=%3")
                .arg(application, reason)
                .arg(cookie));
        return cookie;
    }
    // NOLINTNEXTLINE(readability-identifier-naming): the D-Bus method's name
    void UnInhibit(uint cookie) { jar_.remove(cookie, "UnInhibit"); }

private:
    CookieJar jar_;
};

// logind's manager: delay inhibitors handed out as the write end of a pipe,
// released when every copy of it is closed; PrepareForSleep and
// PrepareForShutdown sent on request, the sleep or power-off going on once
// every delay inhibitor is released or after 5 s (logind's InhibitDelayMaxSec).
class Logind : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    Logind();
    // "sleep", "wake", "shutdown".
    void announce(const QString& what);

public slots:
    // NOLINTNEXTLINE(readability-identifier-naming): the D-Bus method's name
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);

signals:
    // NOLINTNEXTLINE(readability-identifier-naming): the D-Bus signal's name
    void PrepareForSleep(bool start);
    // NOLINTNEXTLINE(readability-identifier-naming): the D-Bus signal's name
    void PrepareForShutdown(bool start);

private:
    struct Held {
        int id;
        std::unique_ptr<QSocketNotifier> released;
        int readEnd;
    };
    void release(int id);
    void goOnIfFree();

    std::vector<Held> held_;
    int lastId_ = 0;
    QString waiting_; // the announcement waiting for the delay inhibitors
    QElapsedTimer since_;
    QTimer maxDelay_;
};
