#pragma once

namespace varnelo {

class IPowerOff;
class IScheduleHost;

// The automatic power-off: finishes what the program is writing, flushes it
// to disk and asks the system to switch the computer off. A refused or failed
// request is written to the program's log with its reason. GUI thread only.
class ComputerShutdown {
public:
    ComputerShutdown(IScheduleHost& host, IPowerOff& powerOff);

    // Returns whether a power-off is being asked for: false where the system
    // family has no known way to switch off (nothing is finished then).
    bool shutDownComputer();

private:
    IScheduleHost& host_;
    IPowerOff& powerOff_;
};

} // namespace varnelo
