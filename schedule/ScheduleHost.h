#pragma once

#include <functional>

namespace varnelo {

// What the schedule does to the rest of the program. Implemented by the main
// window. GUI thread only.
class IScheduleHost {
public:
    virtual ~IScheduleHost() = default;
    virtual void StartRecording() = 0;
    virtual void StopRecording() = 0;
    virtual void StopPlayback() = 0;
    // A join runs: the schedule neither starts nor stops a take meanwhile.
    virtual bool joinRuns() const = 0;
    // Before a power-off: ends a running join with a finished output file,
    // finishes a running recording (closed and listed) and stops a
    // playback, then runs `then`. An error on the way is the host's to
    // report; `then` runs anyway.
    virtual void FinishForPowerOff(std::function<void()> then) = 0;
};

} // namespace varnelo
