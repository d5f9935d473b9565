#include "schedule/ComputerShutdown.h"

#include "platform/shell/PowerOff.h"
#include "schedule/ScheduleHost.h"

namespace varnelo {

ComputerShutdown::ComputerShutdown(IScheduleHost& host, IPowerOff& powerOff)
    : host_(host), powerOff_(powerOff) {}

bool ComputerShutdown::shutDownComputer() {
    const QString family = getWindowsFamily();
    if (family.isEmpty()) {
        writeProgramLog(QStringLiteral("automatic power-off: not available on this system"));
        return false;
    }
    host_.finishForPowerOff([this] {
        syncToDisk();
        writeProgramLog(QStringLiteral("automatic power-off: asking the system to power off"));
        powerOff_.powerOff([](const QString& failure) {
            if (!failure.isEmpty())
                writeProgramLog(QStringLiteral("automatic power-off refused: %1").arg(failure));
        });
    });
    return true;
}

} // namespace varnelo
