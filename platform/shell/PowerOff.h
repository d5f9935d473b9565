#pragma once

#include <QString>
#include <functional>

namespace varnelo {

// The name of the system family the power-off knows how to ask: "Linux"
// (systemd-logind), or "" where there is no known way.
QString getWindowsFamily();

// The system bus as the environment names it (DBUS_SYSTEM_BUS_ADDRESS), or
// the usual system socket when it is not set.
QString systemBusAddress();

// Writes one line to the program's log on standard error.
void writeProgramLog(const QString& line);

// Asks the system to switch the computer off. GUI thread only.
class IPowerOff {
public:
    virtual ~IPowerOff() = default;
    // The request is sent without waiting for the answer; `done` runs later on
    // the GUI thread with "" when the request was accepted, or with the
    // reason it was refused or failed.
    using Done = std::function<void(const QString& failure)>;
    virtual void powerOff(Done done) = 0;
};

// Asks systemd-logind on the system D-Bus to power off
// (org.freedesktop.login1.Manager.PowerOff, not interactive: a request that
// would need the user's authentication is refused rather than asked).
class LogindPowerOff : public IPowerOff {
public:
    void powerOff(Done done) override;
};

// Flushes what has been written (finished recordings, the settings file) to
// the disks, before the power goes.
void syncToDisk();

} // namespace varnelo
