#pragma once

#include <QTime>
#include <memory>

namespace varnelo {

class IPowerOff;
class IScheduleHost;

// The automatic power-off: finishes what the program is writing, flushes it
// to disk and asks the system to switch the computer off. A power-off that
// is not carried out (no way to ask, refused, failed, or jumped over by the
// clock) is written to the program's log and shown to the user through the
// host, with its reason. GUI thread only.
class ComputerShutdown {
public:
    ComputerShutdown(IScheduleHost& host, IPowerOff& powerOff);

    // The power-off set for `at`. Returns whether a power-off is being asked
    // for: false where the system family has no known way to switch off
    // (nothing is finished then).
    bool shutDownComputer(const QTime& at);
    // The power-off set for `at` was jumped over by the clock: not carried out.
    void reportPassed(const QTime& at);

private:
    IScheduleHost& host_;
    IPowerOff& powerOff_;
    // An answer that comes after this object is gone is only logged.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace varnelo
