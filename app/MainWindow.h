#pragma once

#include "app/AudioComponentSet.h"
#include "app/SkinCommands.h"
#include "audio/DisplayObjects.h"
#include "audio/EngineHost.h"
#include "audio/EngineState.h"
#include "platform/skin/Skin.h"
#include "schedule/ScheduleHost.h"
#include "settings/SourceDialog.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QDialog;

namespace varnelo {

class AudioEngine;
class ComputerShutdown;
class IPowerOff;
class JoinEngine;
class Schedule;
class ScheduleTrigger;
class SettingsFile;
class SpectrumDisplay;
class SourceDialog;
class TagEditor;
class JoinListWindow;
class ScheduleDialog;
class SettingsDialog;

// The other windows, created after the main window; the recording source
// window, the tag editor and the settings dialog are made when first asked
// for, the schedule dialog (the main window's) when first opened.
struct ProgramWindows {
    std::function<SourceDialog&()> sourceDialog;
    // Hands what the start read from the line mixer to the recording source
    // window, at once when it is already made.
    std::function<void(const SourceList&)> showSources;
    std::function<TagEditor&()> tagEditor;
    std::function<SettingsDialog&()> settingsDialog;
    JoinListWindow* listWindow = nullptr;
};

// The skinned main window "Varnelo": holds the skin control and
// the audio components, runs the show sequence when first shown, turns skin
// clicks into commands, drags and docks itself and the join list window, and
// handles every error that escapes a handler. Closing it finishes what runs
// and ends the program. GUI thread only.
class MainWindow : public QWidget,
                   public IEngineHost,
                   public SkinCommandTargets,
                   public IScheduleHost {
    Q_OBJECT
public:
    static constexpr int kLeft = 326;
    static constexpr int kTop = 227;
    static constexpr int kClientWidth = 383;
    static constexpr int kClientHeight = 207;

    // `skinPath`: the skin file; the program passes du3vor.dll beside the
    // executable.
    MainWindow(SettingsFile& settings, AudioComponentSet components, const QString& skinPath,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Wires the windows created after this one; the show sequence and the
    // commands need them.
    void SetWindows(const ProgramWindows& windows);

    // What the window's creation sets up.
    void Create();
    // The show sequence; an error stops it at the failing step and propagates.
    void RunShowSequence();
    void BindSkinObjects();
    // Refuses a skin lacking an object of RequiredSkinObjects(), naming them all.
    void RequireSkinObjects();

    // The application-wide error handler: ends a running join, recording and
    // playback, then shows the message (AudioEngine::HandleError).
    void HandleError(const QString& message);
    // The application-wide message hook: runs for every event taken from the
    // queue and, through the schedule trigger's heartbeat, at every second.
    void CheckSchedule();

    // Skin events.
    void OnSkinClick(ISkinObject* object);
    void OnSkinMouseDown(ISkinObject* object, int Button, int x, int y);
    void OnSkinMouseUp(ISkinObject* object, int Button, int x, int y);

    // The main window's own mouse events (client coordinates).
    void OnWindowMouseDown(int x, int y);
    void OnWindowMouseMove(int x, int y);
    void OnWindowMouseUp(int x, int y);
    // The join list window's mouse events (its client coordinates).
    void OnListWindowMouseDown(int x, int y);
    void OnListWindowMouseMove(int x, int y);
    void OnListWindowMouseUp(int x, int y);

    // Recording and playback operations (the audio engine's).
    void StartRecording() override;
    void StopRecording() override;
    void PauseResumeRecording() override;
    void StartPlayback() override;
    void StopPlayback() override;
    void PauseResumePlayback() override;
    void SeekPlayback() override;
    void FeedPlayerBlock();

    // IEngineHost
    void SaveSettingsDialog() override;
    void addRecordingToJoinList(const QString& path) override;
    bool joinRuns() const override;
    bool mainWindowDragged() const override { return !mainDragIdle_; }
    std::optional<FileComments> StoredTagComments(QString& refusal) override;
    void ShowMessage(const QString& text) override;
    void FinishJoin() override;

    // IScheduleHost (and joinRuns() above)
    TakePhase takePhase() const override;
    PlaybackPhase playbackPhase() const override;
    void startRecording() override;
    void stopRecording(TakeListing listing) override;
    void stopPlayback() override;
    void finishForPowerOff(std::function<void()> then) override;

    // Commands of the skin (SkinCommandTargets).
    void AddFiles() override;
    void RemoveSelected() override;
    void MoveSelectedUp() override;
    void MoveSelectedDown() override;
    void JoinFiles() override;
    void stopJoin() override;
    void FocusJoinList() override;
    void ShowJoinList() override;
    void CloseJoinList() override;
    void ShowScheduleDialog() override;
    void ShowSourceDialog() override;
    void ShowSettingsDialog() override;
    void ShowTagEditor() override;
    void OpenHelp() override;

    EngineState& State() { return state_; }
    // The take's and the playback's phase (the engine's).
    const IEnginePhases& Phases() const;
    const AudioEngine& Engine() const { return *engine_; }
    // No drag of the main or the list window is armed; the last press was on
    // a command object of the skin.
    bool mainDragIdle() const { return mainDragIdle_; }
    bool listDragIdle() const { return listDragIdle_; }
    bool skinControlPressed() const { return skinControlPressed_; }
    DisplayObjects& Display() { return display_; }
    // What the show sequence read from the line mixer for the recording
    // source window (what came before an error, when one stopped it).
    const SourceList& Sources() const { return sources_; }
    bool ShowSequenceRan() const { return showSequenceRan_; }
    // Runs once the show sequence has completed.
    ScheduleTrigger& scheduleTrigger() { return *trigger_; }
    // Made when first asked for.
    ScheduleDialog& scheduleDialog();

    // Components of the main window.
    Skin skin;
    std::unique_ptr<ILineMixer> lineMixer;
    std::unique_ptr<IRecorder> recorder;
    std::unique_ptr<IPlayer> player;
    std::unique_ptr<IAudioWriter> writer;
    std::unique_ptr<IAudioReader> reader;
    std::unique_ptr<IAudioInfo> audioInfo;
    SpectrumDisplay* spectrum = nullptr;

signals:
    // The show sequence ran to its end (true) or an error stopped it (false,
    // after the error handler).
    void ShowSequenceEnded(bool completed);
    // The main window closed; the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CompleteFirstShow();
    // What the skin's commands see now.
    SkinCommandState CommandState() const;
    // Copies the engine's phases into the state the join list still reads.
    void MirrorPhases();
    // The list window's join engine, once wired.
    JoinEngine* joinEngine() const;
    // Places a dialog at the offset from this window and shows it modally.
    void ShowModalAt(QDialog& dialog, int dx);
    void MoveWindowTo(QWidget& window, QPoint topLeft);
    // The move rules shared by background and title bar drags. `delta`: the
    // pointer's position in the window's client coordinates less the press
    // position. `dragging`: a drag is armed and the left button is down.
    void MoveMainWindow(QPoint delta, bool dragging);
    // Returns whether the list window is held docked after the move.
    bool MoveListWindow(QPoint delta, bool heldDocked);
    static bool LeftButtonDown();
    // Starts a compositor move of `window`'s top-level window and ends the
    // press (Wayland).
    void HandDragToWindowSystem(QWidget& window);

    SettingsFile& settings_;
    QString skinPath_;
    EngineState state_;
    DisplayObjects display_;
    SourceList sources_;
    ProgramWindows windows_;
    std::unique_ptr<AudioEngine> engine_;
    std::unique_ptr<IPowerOff> powerOff_;
    std::unique_ptr<ComputerShutdown> shutdown_;
    // The live schedule, which the dialog shows and the trigger acts on.
    std::unique_ptr<Schedule> schedule_;
    std::unique_ptr<ScheduleDialog> scheduleDialog_;
    std::unique_ptr<ScheduleTrigger> trigger_;
    bool showSequenceRan_ = false;
    // The drags of the two skinned windows: none armed, and whether the
    // press that began one was on a command object.
    bool mainDragIdle_ = true; // so a scheduled recording shows its time
    bool listDragIdle_ = false;
    bool skinControlPressed_ = false;
    QPoint mainDragAnchor_;
    QPoint listDragAnchor_;
    // A title bar drag of the list window that started docked stays docked
    // (it slides) until it tears away, as one that snapped on during a drag.
    bool listBarHeldDocked_ = false;
};

} // namespace varnelo
