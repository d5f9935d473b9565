#pragma once

#include "audio/EnginePhases.h"

#include <functional>

namespace varnelo {

// What the schedule asks of the rest of the program. Implemented by the main
// window. GUI thread only.
class IScheduleHost {
public:
    virtual ~IScheduleHost() = default;
    // A join runs: the schedule neither begins nor ends a take meanwhile.
    virtual bool joinRuns() const = 0;
    virtual TakePhase takePhase() const = 0;
    virtual PlaybackPhase playbackPhase() const = 0;
    virtual void startRecording() = 0;
    virtual void stopRecording(TakeListing listing) = 0;
    virtual void stopPlayback() = 0;
    // Before a power-off: ends a running join with a finished output file,
    // finishes a running recording (closed and listed) and stops a
    // playback, then runs `then`. An error on the way is the host's to
    // report; `then` runs anyway.
    virtual void finishForPowerOff(std::function<void()> then) = 0;
};

} // namespace varnelo
