#pragma once

#include "app/SkinCommands.h"
#include "audio/EngineHost.h"
#include "schedule/ScheduleHost.h"

#include <QString>
#include <functional>

class QDialog;

namespace varnelo {

class AudioEngine;
class IAudioInfo;
class JoinEngine;
class JoinListWindow;
class MainWindow;
class PowerOffNotices;
class ScheduleDialog;
class SettingsDialog;
class SettingsFile;
class SourceDialog;
class TagEditor;

// The dialogs the commands open, each made when first asked for.
struct CommandDialogs {
    std::function<SourceDialog&()> sourceDialog;
    std::function<TagEditor&()> tagEditor;
    std::function<SettingsDialog&()> settingsDialog;
    std::function<ScheduleDialog&()> scheduleDialog;
};

// Carries out what the skin's commands, the schedule and the audio engine ask
// of the program: on the engine, the join list window and the dialogs. Holds
// no state of its own besides the power-off notices' window; what the
// commands see is the engine's phases, the join's and the list window's. GUI
// thread only.
class CommandRouter : public SkinCommandTargets, public IScheduleHost, public IEngineHost {
public:
    CommandRouter(MainWindow& mainWindow, JoinListWindow& listWindow, SettingsFile& settings,
                  IAudioInfo& audioInfo, CommandDialogs dialogs);

    // The engine is made after this router (it calls back into it); no
    // command runs before it is set.
    void setEngine(AudioEngine& engine) { engine_ = &engine; }

    // What the skin's commands see now.
    SkinCommandState commandState() const;
    // A press on the play bar: it stops following the playback.
    void holdPlayBar();
    // The error policy: ends a running join, recording and playback, then
    // shows the message.
    void handleError(const QString& message);
    // The main window closes: nothing being written is left unfinished (a
    // running join ends with its file finished, a recording is stopped and
    // listed, a playback stopped); files still being added are dropped.
    void finishAtClose();

    // SkinCommandTargets
    void startRecording() override;
    void stopRecording() override;
    void pauseResumeRecording() override;
    void startPlayback() override;
    void stopPlayback() override;
    void pauseResumePlayback() override;
    void seekPlayback() override;
    void addFiles() override;
    void removeSelected() override;
    void moveSelectedUp() override;
    void moveSelectedDown() override;
    void joinFiles() override;
    void stopJoin() override;
    void focusJoinList() override;
    void showJoinList() override;
    void closeJoinList() override;
    void showScheduleDialog() override;
    void showSourceDialog() override;
    void showSettingsDialog() override;
    void showTagEditor() override;
    void openHelp() override;

    // IEngineHost
    void saveSettingsDialog() override;
    void addRecordingToJoinList(const QString& path) override;
    bool joinRuns() const override;
    bool mainWindowDragged() const override;
    std::optional<FileComments> storedTagComments(QString& refusal) override;
    void showMessage(const QString& text) override;
    void finishJoin() override;

    // IScheduleHost (and joinRuns(), startRecording() and stopPlayback() above)
    TakePhase takePhase() const override;
    PlaybackPhase playbackPhase() const override;
    void stopRecording(TakeListing listing) override;
    void finishForPowerOff(std::function<void()> then) override;
    void showPowerOffNotice(const QString& text) override;

private:
    // The list window's join engine, once wired.
    JoinEngine* joinEngine() const;

    MainWindow& mainWindow_;
    JoinListWindow& listWindow_;
    SettingsFile& settings_;
    IAudioInfo& audioInfo_;
    CommandDialogs dialogs_;
    AudioEngine* engine_ = nullptr;
    PowerOffNotices* notices_ = nullptr; // made with the first notice, a child of the main window
};

} // namespace varnelo
