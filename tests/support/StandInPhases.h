#pragma once

// Engine phases a test sets by hand, for the parts that only read them.

#include "audio/EnginePhases.h"

namespace varnelo::testing {

class StandInPhases final : public IEnginePhases {
public:
    TakePhase takePhase() const override { return take; }
    PlaybackPhase playbackPhase() const override { return playback; }

    TakePhase take = TakePhase::Idle;
    PlaybackPhase playback = PlaybackPhase::Idle;
};

} // namespace varnelo::testing
