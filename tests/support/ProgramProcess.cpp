/*
 * Builds the environment for the real executable in its own process: offscreen Qt, the simulated
 * sound server, the start-up probe, and XDG runtime, configuration and home folders set to the
 * three temporary folders.
 */
#include "ProgramProcess.h"

namespace varnelo::testing {

bool ProgramHome::isValid() const {
    return runtime.isValid() && config.isValid() && home.isValid();
}

QProcessEnvironment ProgramHome::environment(const char* probe, const QString& platform) const {
    // Starts from the system environment, so variables not overridden here stay.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("VARNELO_SOUND_SERVER", "simulated");
    env.insert("VARNELO_STARTUP_PROBE", probe);
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("HOME", home.path());
    // Never the real desktop's session manager or logind.
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/varnelo-no-system-bus");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/varnelo-no-session-bus");
    return env;
}

bool ProgramHome::start(QProcess& process, const QString& program, const char* probe,
                        const QStringList& arguments) const {
    process.setProcessEnvironment(environment(probe));
    process.start(program, arguments);
    // Waits only for the start, at most ten seconds, not for the end.
    return process.waitForStarted(10000);
}

} // namespace varnelo::testing
