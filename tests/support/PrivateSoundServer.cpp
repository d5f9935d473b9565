/*
 * Runs a private pulseaudio daemon through `pulse-daemon.sh` in a temporary folder of its own,
 * whose `native` socket `PULSE_SERVER` names from construction on. `start` runs the script and
 * reads the daemon's pid from the folder's `pid` file; that pid is what `stop`, `kill`, `freeze`
 * and `thaw` signal and what `started` tests. `pactl` runs the client with this daemon's address
 * set explicitly.
 */
#include "PrivateSoundServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace varnelo::testing {

namespace {
const QString kDaemonScript = QStringLiteral(VARNELO_SOURCE_DIR "/tests/support/pulse-daemon.sh");
}

PrivateSoundServer::PrivateSoundServer(StartNow startNow)
    : dir_(QDir::tempPath() + QStringLiteral("/varnelo-pulse-XXXXXX")) {
    // Set before any start, so components made later in this process connect here; the address
    // does not depend on the daemon running.
    qputenv("PULSE_SERVER", address().toLocal8Bit());
    if (startNow == StartNow::Yes)
        start();
}

PrivateSoundServer::~PrivateSoundServer() {
    stop();
}

QString PrivateSoundServer::address() const {
    return QStringLiteral("unix:") + dir_.path() + QStringLiteral("/native");
}

bool PrivateSoundServer::start() {
    if (!dir_.isValid())
        return false;
    QProcess script;
    script.start(kDaemonScript, {QStringLiteral("start"), dir_.path()});
    // A timeout or nonzero exit leaves `pid_` as it was.
    if (!script.waitForFinished(30000) || script.exitCode() != 0)
        return false;
    QFile pidFile(dir_.filePath(QStringLiteral("pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    pid_ = pidFile.readAll().trimmed().toInt();
    // A pid file that does not parse gives 0, hence false.
    return pid_ > 0;
}

void PrivateSoundServer::stop() {
    end(SIGTERM);
}

void PrivateSoundServer::kill() {
    end(SIGKILL);
}

void PrivateSoundServer::end(int signal) {
    if (pid_ <= 0)
        return;
    // The pidfd is opened before signalling, so the wait follows this very process. SIGCONT first
    // lets a frozen daemon act on SIGTERM. Without a pidfd there is no wait.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid_, 0));
    ::kill(pid_, SIGCONT);
    ::kill(pid_, signal);
    if (pidfd >= 0) {
        pollfd ended{pidfd, POLLIN, 0};
        ::poll(&ended, 1, 10000);
        ::close(pidfd);
    }
    QFile::remove(dir_.filePath(QStringLiteral("pid")));
    // A second `end` then does nothing and `started` turns false.
    pid_ = 0;
}

void PrivateSoundServer::freeze() {
    ::kill(pid_, SIGSTOP);
}

void PrivateSoundServer::thaw() {
    ::kill(pid_, SIGCONT);
}

QString PrivateSoundServer::pactl(const QStringList& args) const {
    QProcess pactl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), address());
    pactl.setProcessEnvironment(env);
    pactl.start(QStringLiteral("pactl"), args);
    // Timeout or failure gives an empty text, which `addSink` passes on as a refusal.
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0)
        return {};
    return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
}

QString PrivateSoundServer::addSink(const QString& name, const QString& description) {
    return pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                  QStringLiteral("sink_name=") + name,
                  QStringLiteral("sink_properties=device.description=") + description});
}

} // namespace varnelo::testing
