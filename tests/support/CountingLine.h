#pragma once

// The simulated sound server with one line, "Counting", that plays the
// counting signal (TestSignals.h) and is the active line: a recording of it
// shows where every sample came from.

#include "TestSignals.h"
#include "platform/audio/sim/SimulatedSoundServer.h"

namespace varnelo::testing {

inline void playCountingLine(SimulatedSoundServer& server) {
    server.lines() = {{QStringLiteral("Counting"), 0.0, 65536,
                       [](int64_t first, int64_t frames, int, int channels, float* samples) {
                           renderCounting(first, frames, channels, samples);
                       }}};
    server.setActiveLine(1);
}

} // namespace varnelo::testing
