#pragma once

// A private D-Bus daemon standing in for both the session and the system
// bus, with the stand-in desktop services on it (session_standin). The
// fixture points DBUS_SESSION_BUS_ADDRESS and DBUS_SYSTEM_BUS_ADDRESS at it
// and checks that they lead there, so no test reaches the real session
// manager or logind.
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace varnelo::testing {

class DesktopBus {
public:
    DesktopBus() = default;
    DesktopBus(const DesktopBus&) = delete;
    DesktopBus& operator=(const DesktopBus&) = delete;
    ~DesktopBus() {
        for (QProcess* p : {&standin, &daemon_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                p->waitForFinished(5000);
            }
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", previousSession_);
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", previousSystem_);
    }

    // Starts the bus and, on it, the stand-ins named ("gnome,pm,logind").
    // Returns why it could not; empty when it did.
    QString start(const QString& services) {
        if (!dir_.isValid())
            return QStringLiteral("no temporary folder");
        const QString config = dir_.filePath("bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the bus's configuration");
        file.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                "<auth>EXTERNAL</auth><policy context=\"default\">"
                "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                "<allow own=\"*\"/></policy></busconfig>\n")
                .arg(dir_.filePath("bus_socket"))
                .toUtf8());
        file.close();
        daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
        if (!daemon_.waitForStarted(10000))
            return QStringLiteral("dbus-daemon is not installed");
        if (!QTest::qWaitFor([this] { return daemon_.canReadLine(); }, 10000))
            return QStringLiteral("dbus-daemon said nothing");
        address = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (!address.startsWith("unix:path=" + dir_.path()))
            return QStringLiteral("dbus-daemon listens at ") + address;
        previousSession_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        previousSystem_ = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
        standin.start(VARNELO_BIN_DIR "/session_standin", {address, services});
        if (!standin.waitForStarted(10000))
            return QStringLiteral("session_standin did not start");
        if (!QTest::qWaitFor([this] { return !lines().isEmpty(); }, 10000) ||
            lines().first() != "ready")
            return QStringLiteral("session_standin: ") + lines().join(' ') +
                   QString::fromUtf8(standin.readAllStandardError());
        taken_.insert(0);
        return {};
    }

    // Everything the stand-ins wrote so far, one line each.
    QStringList lines() {
        received_ += QString::fromUtf8(standin.readAllStandardOutput());
        return received_.split('\n', Qt::SkipEmptyParts);
    }
    // The lines not taken yet by waitFor or fresh, which takes them.
    QStringList fresh(int waitMs = 0) {
        if (waitMs > 0)
            QTest::qWait(waitMs);
        const QStringList all = lines();
        QStringList news;
        for (int i = 0; i < all.size(); ++i) {
            if (!taken_.contains(i)) {
                news << all[i];
                taken_.insert(i);
            }
        }
        return news;
    }
    // Waits for a line not taken yet that starts with `prefix` (and holds
    // `containing`), and takes it: the services answer the program's
    // connections in any order. Empty when none came in time.
    QString waitFor(const QString& prefix, int timeoutMs = 10000,
                    const QString& containing = QString()) {
        QString found;
        [[maybe_unused]] const bool came = QTest::qWaitFor(
            [&] {
                const QStringList all = lines();
                for (int i = 0; i < all.size(); ++i) {
                    if (!taken_.contains(i) && all[i].startsWith(prefix) &&
                        all[i].contains(containing)) {
                        found = all[i];
                        taken_.insert(i);
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    // "sleep", "wake", "shutdown" to the stand-in logind.
    void announce(const char* what) {
        standin.write(QByteArray(what) + '\n');
        standin.waitForBytesWritten(1000);
    }

    QString address;
    QProcess standin;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString received_;
    QSet<int> taken_;
    QByteArray previousSession_;
    QByteArray previousSystem_;
};

} // namespace varnelo::testing
