#pragma once

namespace varnelo {

// What a take is doing. A paused take keeps its file open.
enum class TakePhase { Idle, Recording, Paused };

// What a playback is doing. A paused playback keeps its file open.
enum class PlaybackPhase { Idle, Playing, Paused };

// Whether a take that is stopped goes into the join list: a take the user
// stops does; one the schedule ends or replaces does only when it was paused.
enum class TakeListing { Listed, ListedIfPaused };

// The engine's phases as the other parts of the program read them. The
// engine alone changes them (AudioEngine) and announces each change by its
// signals. GUI thread only.
class IEnginePhases {
public:
    virtual ~IEnginePhases() = default;
    virtual TakePhase takePhase() const = 0;
    virtual PlaybackPhase playbackPhase() const = 0;

    // A take records or is paused.
    bool takeRuns() const { return takePhase() != TakePhase::Idle; }
    // A playback plays or is paused.
    bool playbackRuns() const { return playbackPhase() != PlaybackPhase::Idle; }
};

// The phases of an engine that never runs: what a join list reads until it
// is wired to the program's engine.
class NoEnginePhases final : public IEnginePhases {
public:
    TakePhase takePhase() const override { return TakePhase::Idle; }
    PlaybackPhase playbackPhase() const override { return PlaybackPhase::Idle; }
};

} // namespace varnelo
