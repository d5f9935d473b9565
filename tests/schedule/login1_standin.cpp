// A stand-in for systemd-logind on a private bus: owns org.freedesktop.login1
// and answers org.freedesktop.login1.Manager.powerOff. Every call is written
// to standard output as "PowerOff interactive=<true|false>"; "ready" once the
// name is owned. With "refuse" it answers every call with AccessDenied.
//   login1_standin <bus address> accept|refuse
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <cstdio>

class Manager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit Manager(bool refuse) : refuse_(refuse) {}

public slots:
    // Named as logind's D-Bus method is.
    void PowerOff(bool interactive) { // NOLINT(readability-identifier-naming)
        std::printf("PowerOff interactive=%s\n", interactive ? "true" : "false");
        std::fflush(stdout);
        if (refuse_)
            sendErrorReply(QDBusError::AccessDenied,
                           QStringLiteral("Power-off refused by the stand-in"));
    }

private:
    bool refuse_;
};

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

#include "login1_standin.moc"
