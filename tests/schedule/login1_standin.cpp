// A stand-in for systemd-logind on a private bus: owns org.freedesktop.login1
// and answers org.freedesktop.login1.Manager.PowerOff. Every call is written
// to standard output as "PowerOff interactive=<true|false>"; "ready" once the
// name is owned. With "refuse" it answers every call with AccessDenied.
//   login1_standin <bus address> accept|refuse
#include "login1_standin.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: login1_standin <bus address> accept|refuse\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), "bus");
    Manager manager(QByteArray(argv[2]) == "refuse");
    if (!bus.isConnected() ||
        !bus.registerObject("/org/freedesktop/login1", &manager, QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.freedesktop.login1")) {
        std::fprintf(stderr, "login1_standin: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
