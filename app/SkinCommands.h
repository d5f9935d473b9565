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
    virtual void StartRecording() = 0;
    virtual void StopRecording() = 0;
    virtual void PauseResumeRecording() = 0;
    virtual void StartPlayback() = 0;
    virtual void StopPlayback() = 0;
    virtual void PauseResumePlayback() = 0;
    virtual void SeekPlayback() = 0;
    virtual void AddFiles() = 0;
    virtual void RemoveSelected() = 0;
    virtual void MoveSelectedUp() = 0;
    virtual void MoveSelectedDown() = 0;
    virtual void JoinFiles() = 0;
    // Asks a running join to stop; it ends with a finished output file.
    virtual void stopJoin() = 0;
    virtual void FocusJoinList() = 0;
    virtual void ShowJoinList() = 0;
    virtual void CloseJoinList() = 0;
    virtual void ShowScheduleDialog() = 0;
    virtual void ShowSourceDialog() = 0;
    virtual void ShowSettingsDialog() = 0;
    virtual void ShowTagEditor() = 0;
    virtual void OpenHelp() = 0;
};

// The objects a skin form must hold for the program's commands and display
// to work; a skin lacking one is refused rather than run with dead parts.
struct RequiredSkinForm {
    QString form;
    QStringList objects;
};
const std::vector<RequiredSkinForm>& RequiredSkinObjects();

// A click on the skin object `name` (exact, case-sensitive; names of both
// skin forms). Names that are no command do nothing.
void DispatchSkinClick(const QString& name, const SkinCommandState& state,
                       SkinCommandTargets& targets);

// What a press on a skin object means: a press on a command object (which
// keeps the press from dragging the window), and for the play bar, that it
// stops following the playback.
struct SkinPress {
    bool onCommand = false;
    bool holdsPlayBar = false;
};
SkinPress MarkSkinPress(const QString& name);

// A release over the skin object `name`: seeks when it is the play bar and a
// playback is active or paused.
void HandleSkinRelease(const QString& name, const SkinCommandState& state,
                       SkinCommandTargets& targets);

} // namespace varnelo
