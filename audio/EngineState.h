#pragma once

#include <QString>
#include <cstdint>

namespace varnelo {

// What the join list reads of the take's and the playback's phases, kept by
// the main window as copies of the engine's (AudioEngine owns them). The
// join's phase is the join engine's (JoinEngine), whether the list window is
// shown the window's own. GUI thread only.
struct EngineState {
    // recording and playback state machines
    bool RecordingActive = false;
    bool RecordingNotPaused = true;
    bool PlaybackActive = false;
    bool PlaybackNotPaused = true;
    QString CurrentFileName;
};

} // namespace varnelo
