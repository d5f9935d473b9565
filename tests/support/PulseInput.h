#pragma once

#include "platform/audio/pulse/PulseLineMixer.h"
#include "platform/audio/pulse/PulseLines.h"
#include "platform/audio/pulse/PulseRecorder.h"

#include <memory>

namespace varnelo::testing {

// A line mixer and a recorder on one connection to the sound server, as the
// factory makes them: the recorder captures the line the mixer chose.
struct PulseInput {
    std::shared_ptr<PulseLines> lines = std::make_shared<PulseLines>();
    PulseLineMixer mixer{lines};
    PulseRecorder rec{lines}; // after the lines it captures
};

} // namespace varnelo::testing
