// A stand-in for the desktop's services on a private bus: GNOME's session
// manager (org.gnome.SessionManager), PowerManagement
// (org.freedesktop.PowerManagement) and logind (org.freedesktop.login1),
// those named on the command line. Every call, release and announcement is
// written to standard output, one line each; "ready" once the names are
// owned. Lines on standard input announce: "sleep", "wake", "shutdown"
// (logind), "endsession" (the session manager to its registered clients).
//   session_standin <bus address> gnome,pm,logind
#include "session_standin.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <fcntl.h>
#include <unistd.h>

// Flushes after every line so the test reading the pipe sees each line at once.
void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Single-shot limit of 5 s. On timeout it reports the waiting announcement and how many inhibitors
// are still held, then clears waiting_ so goOnIfFree reports nothing more for it.
Logind::Logind() {
    maxDelay_.setSingleShot(true);
    maxDelay_.setInterval(5000);
    connect(&maxDelay_, &QTimer::timeout, this, [this] {
        say(QStringLiteral("%1 went on after the delay ran out, %2 held")
                .arg(waiting_)
                .arg(held_.size()));
        waiting_.clear();
    });
}

// The arguments are only logged; mode is not checked. O_CLOEXEC keeps both pipe ends out of child
// processes.
QDBusUnixFileDescriptor Logind::Inhibit(const QString& what, const QString& who, const QString& why,
                                        const QString& mode) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("no pipe"));
        return {};
    }
    // Ids start at 1 and never repeat.
    const int id = ++lastId_;
    say(QStringLiteral("logind Inhibit what=%1 who=%2 why=%3 mode=%4 id=%5")
            .arg(what, who, why, mode)
            .arg(id));
    // The read end turns readable, at end of file, once every copy of the write end is closed;
    // that is the release.
    auto notifier = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, [this, id] { release(id); });
    held_.push_back({id, std::move(notifier), ends[0]});
    // Closing our own write end leaves only the caller's copies open; if it stayed open, the pipe
    // would never reach end of file.
    QDBusUnixFileDescriptor handed(ends[1]); // a copy of its own
    ::close(ends[1]);
    return handed;
}

// An unknown id is ignored. The notifier is dropped before its descriptor is closed.
void Logind::release(int id) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->id != id)
            continue;
        it->released.reset();
        ::close(it->readEnd);
        held_.erase(it);
        say(QStringLiteral("logind released id=%1").arg(id));
        goOnIfFree();
        return;
    }
}

// A wake leaves waiting_ and the timer alone. Any word other than "wake" or "sleep" is announced
// as a shutdown, and a new announcement replaces one still waiting and restarts the 5 s.
void Logind::announce(const QString& what) {
    if (what == QLatin1String("wake")) {
        emit PrepareForSleep(false);
        say(QStringLiteral("woke"));
        return;
    }
    waiting_ = what;
    since_.start();
    maxDelay_.start();
    if (what == QLatin1String("sleep"))
        emit PrepareForSleep(true);
    else
        emit PrepareForShutdown(true);
    say(QStringLiteral("announced %1 with %2 held").arg(what).arg(held_.size()));
    // With nothing held, the announcement goes on at once, after about 0 ms.
    goOnIfFree();
}

// Reports once per announcement, and only when no inhibitor is left.
void Logind::goOnIfFree() {
    if (waiting_.isEmpty() || !held_.empty())
        return;
    say(QStringLiteral("%1 went on after %2 ms").arg(waiting_).arg(since_.elapsed()));
    waiting_.clear();
    maxDelay_.stop();
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exit code 2 means bad usage; exit code 1 means a bus failure.
    if (argc != 3) {
        std::fprintf(stderr, "usage: session_standin <bus address> gnome,pm,logind\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), "bus");
    if (!bus.isConnected()) {
        std::fprintf(stderr, "session_standin: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    const QStringList services = QString::fromLocal8Bit(argv[2]).split(',', Qt::SkipEmptyParts);
    std::unique_ptr<GnomeSessionManager> gnome;
    std::unique_ptr<PowerManagement> powerManagement;
    std::unique_ptr<Logind> logind;
    // Once ok is false, the && skips registering the services that follow.
    bool ok = true;
    if (services.contains("gnome")) {
        gnome = std::make_unique<GnomeSessionManager>(bus);
        ok = ok &&
             bus.registerObject("/org/gnome/SessionManager", gnome.get(),
                                QDBusConnection::ExportAllSlots) &&
             bus.registerService("org.gnome.SessionManager");
    }
    if (services.contains("pm")) {
        powerManagement = std::make_unique<PowerManagement>(bus);
        ok = ok &&
             bus.registerObject("/org/freedesktop/PowerManagement/Inhibit", powerManagement.get(),
                                QDBusConnection::ExportAllSlots) &&
             bus.registerService("org.freedesktop.PowerManagement");
    }
    // Logind alone exports its signals, so PrepareForSleep and PrepareForShutdown reach the bus.
    if (services.contains("logind")) {
        logind = std::make_unique<Logind>();
        ok = ok &&
             bus.registerObject("/org/freedesktop/login1", logind.get(),
                                QDBusConnection::ExportAllSlots |
                                    QDBusConnection::ExportAllSignals) &&
             bus.registerService("org.freedesktop.login1");
    }
    if (!ok) {
        std::fprintf(stderr, "session_standin: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    // Reads at most 63 bytes into a zeroed buffer. End of file or an error (n <= 0) stops
    // listening.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        // One read may hold several lines. "endsession" goes to the session manager if there is
        // one; every other line goes to logind.
        for (const QString& command :
             QString::fromLatin1(line, int(n)).split('\n', Qt::SkipEmptyParts)) {
            if (command.trimmed() == QLatin1String("endsession")) {
                if (gnome)
                    gnome->endSession();
            } else if (logind) {
                logind->announce(command.trimmed());
            }
        }
    });
    // Printed only after every requested name has been registered.
    say(QStringLiteral("ready"));
    return app.exec();
}
