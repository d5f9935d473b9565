/*
 * Linux helpers for the shell. They cover the system family from the kernel type, the system bus
 * address with the usual socket as fallback, log lines on standard error, logind's PowerOff
 * request sent without waiting, and a disk sync.
 */
#include "platform/shell/PowerOff.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSysInfo>
#include <cstdio>
#include <unistd.h>

namespace varnelo {

QString getWindowsFamily() {
    // Any kernel other than "linux" gives the empty string.
    return QSysInfo::kernelType() == QLatin1String("linux") ? QStringLiteral("Linux") : QString();
}

QString systemBusAddress() {
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/run/dbus/system_bus_socket") : address;
}

void writeProgramLog(const QString& line) {
    std::fprintf(stderr, "varnelo: %s\n", qPrintable(line));
    // Flushed so the line is out even if the process ends right after.
    std::fflush(stderr);
}

void LogindPowerOff::powerOff(Done done) {
    const QString address = systemBusAddress();
    // One connection per address: a bus that went away is not reused for another.
    const QString name = QStringLiteral("varnelo-system-bus ") + address;
    // A name already in use returns that same connection, so repeated power-offs to one address
    // share it.
    QDBusConnection bus = QDBusConnection::connectToBus(address, name);
    if (!bus.isConnected()) {
        const QString reason = bus.lastError().message();
        // The failed connection's name is released so the next attempt connects anew.
        QDBusConnection::disconnectFromBus(name);
        done(QStringLiteral("the system bus at %1 cannot be reached: %2").arg(address, reason));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << false;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher,
        [done = std::move(done)](QDBusPendingCallWatcher* answered) {
            // The reply is copied before deleteLater; an empty string reports success to done.
            const QDBusPendingReply<> reply = *answered;
            answered->deleteLater();
            if (reply.isError())
                done(QStringLiteral("%1: %2").arg(reply.error().name(), reply.error().message()));
            else
                done(QString());
        });
}

void syncToDisk() {
    ::sync();
}

} // namespace varnelo
