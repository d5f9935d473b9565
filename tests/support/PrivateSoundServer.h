#pragma once

// A pulseaudio daemon with the null sink "varnelo_null" in a runtime folder
// of its own (pulse-daemon.sh), for tests that stop, kill or restart it and
// for programs that run by themselves; the tests' shared daemon is never
// touched. PULSE_SERVER points at it from its construction on.

#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

namespace varnelo::testing {

class PrivateSoundServer {
public:
    enum class StartNow { Yes, No };
    explicit PrivateSoundServer(StartNow startNow = StartNow::Yes);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    QString address() const;
    // Starts the daemon (again, on the same socket); false when it did not come up.
    bool start();
    bool started() const { return pid_ > 0; }
    // Ends the daemon (SIGTERM, or SIGKILL: no goodbye to its clients) and
    // waits until it has gone, so a new one can take its socket.
    void stop();
    void kill();
    void freeze();
    void thaw();
    // Adds a null sink whose monitor is a new recording line; the module's
    // index, empty when refused.
    QString addSink(const QString& name, const QString& description);
    // Runs pactl against this daemon; its trimmed standard output.
    QString pactl(const QStringList& args) const;

private:
    void end(int signal);
    QTemporaryDir dir_;
    pid_t pid_ = 0;
};

} // namespace varnelo::testing
