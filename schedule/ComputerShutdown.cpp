/*
 * Carries out a scheduled power-off through the host and the power-off interface, and reports to
 * the log and the user any power-off that does not happen. The host finishes the program's work
 * first, and the system's answer arrives later through a callback.
 */
#include "schedule/ComputerShutdown.h"

#include "platform/shell/PowerOff.h"
#include "schedule/ScheduleHost.h"

namespace varnelo {

namespace {
// Seconds are shown only when set: 22:30:00 reads 22:30, while 22:30:15 keeps its seconds.
QString timeText(const QTime& at) {
    return at.toString(at.second() == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
}
} // namespace

ComputerShutdown::ComputerShutdown(IScheduleHost& host, IPowerOff& powerOff)
    : host_(host), powerOff_(powerOff) {}

bool ComputerShutdown::shutDownComputer(const QTime& at) {
    const QString family = getWindowsFamily();
    // An empty family means there is no known way to power off, and nothing is finished then.
    if (family.isEmpty()) {
        writeProgramLog(QStringLiteral("automatic power-off: not available on this system"));
        host_.showPowerOffNotice(QStringLiteral("The automatic power-off at %1 was not carried "
                                                "out: this system offers no way to power off.")
                                     .arg(timeText(at)));
        return false;
    }
    // The sync and the request run only once the host has finished.
    host_.finishForPowerOff([this, at] {
        syncToDisk();
        writeProgramLog(QStringLiteral("automatic power-off: asking the system to power off"));
        // An empty failure means the request was accepted; a failure is always logged, and shown
        // only if this object still lives.
        powerOff_.powerOff([this, at, alive = std::weak_ptr<char>(alive_)](const QString& failure) {
            if (failure.isEmpty())
                return;
            writeProgramLog(QStringLiteral("automatic power-off refused: %1").arg(failure));
            if (!alive.expired())
                host_.showPowerOffNotice(
                    QStringLiteral("The automatic power-off at %1 was refused by the system: %2")
                        .arg(timeText(at), failure));
        });
    });
    return true;
}

void ComputerShutdown::reportPassed(const QTime& at) {
    writeProgramLog(
        QStringLiteral("automatic power-off at %1 not carried out: the clock jumped past it")
            .arg(timeText(at)));
    host_.showPowerOffNotice(
        QStringLiteral("The automatic power-off at %1 was not carried out: the computer's clock "
                       "jumped past it (the computer was asleep or its clock was set).")
            .arg(timeText(at)));
}

} // namespace varnelo
