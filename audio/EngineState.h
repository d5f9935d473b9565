#pragma once

#include <QString>
#include <cstdint>

namespace varnelo {

// What the join list and the schedule read of the program's phases, kept by
// the main window as copies of the engine's (AudioEngine owns them) and with
// the join's flag and the list window's shown flag. GUI thread only.
struct EngineState {
    // recording and playback state machines
    bool RecordingActive = false;
    bool RecordingNotPaused = true;
    bool PlaybackActive = false;
    bool PlaybackNotPaused = true;
    bool AddRecordingToList = false;
    QString CurrentFileName;

    // a join is running
    bool JoinActive = false;
    bool ListWindowShown = false;
};

} // namespace varnelo
