#pragma once

#include "audio/EnginePhases.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace varnelo {

// What the skin's commands see of the program: the engine's phases, the
// join's, and whether the join list window is shown.
struct SkinCommandState {
    TakePhase take = TakePhase::Idle;
    PlaybackPhase playback = PlaybackPhase::Idle;
    bool joinRuns = false;
    bool listShown = false;
};

// What the skin's commands act on. The main window implements it; the
// dispatch below decides, by object name and state, what is called.
class SkinCommandTargets {
public:
    virtual ~SkinCommandTargets() = default;
    virtual void startRecording() = 0;
    virtual void stopRecording() = 0;
    virtual void pauseResumeRecording() = 0;
    virtual void startPlayback() = 0;
    virtual void stopPlayback() = 0;
    virtual void pauseResumePlayback() = 0;
    virtual void seekPlayback() = 0;
    virtual void addFiles() = 0;
    virtual void removeSelected() = 0;
    virtual void moveSelectedUp() = 0;
    virtual void moveSelectedDown() = 0;
    virtual void joinFiles() = 0;
    // Asks a running join to stop; it ends with a finished output file.
    virtual void stopJoin() = 0;
    virtual void focusJoinList() = 0;
    virtual void showJoinList() = 0;
    virtual void closeJoinList() = 0;
    virtual void showScheduleDialog() = 0;
    virtual void showSourceDialog() = 0;
    virtual void showSettingsDialog() = 0;
    virtual void showTagEditor() = 0;
    virtual void openHelp() = 0;
};

// The objects a skin form must hold for the program's commands and display
// to work; a skin lacking one is refused rather than run with dead parts.
struct RequiredSkinForm {
    QString form;
    QStringList objects;
};
const std::vector<RequiredSkinForm>& requiredSkinObjects();

// A click on the skin object `name` (exact, case-sensitive; names of both
// skin forms). Names that are no command do nothing.
void dispatchSkinClick(const QString& name, const SkinCommandState& state,
                       SkinCommandTargets& targets);

// What a press on a skin object means: a press on a command object (which
// keeps the press from dragging the window), and for the play bar, that it
// stops following the playback.
struct SkinPress {
    bool onCommand = false;
    bool holdsPlayBar = false;
};
SkinPress markSkinPress(const QString& name);

// A release over the skin object `name`: seeks when it is the play bar and a
// playback is active or paused.
void handleSkinRelease(const QString& name, const SkinCommandState& state,
                       SkinCommandTargets& targets);

} // namespace varnelo
