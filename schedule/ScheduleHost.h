#pragma once

#include "audio/EnginePhases.h"

#include <QString>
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
    // Tells the user of an automatic power-off that was not carried out
    // (refused, failed, or jumped over by the clock): `text` names its time
    // and the reason. Never waits for the user: the schedule goes on, and
    // the notices wait for the user's return.
    virtual void showPowerOffNotice(const QString& text) = 0;
};

} // namespace varnelo
