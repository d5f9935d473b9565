/*
 * Forwards the skin's commands, the schedule's requests and the engine's callbacks to the audio
 * engine, the join list window and dialogs made on first request. The engine pointer is set after
 * construction through setEngine; most methods dereference it unchecked, so they need it set,
 * while handleError and finishAtClose test it first. Closing and power-off both finish a running
 * join before the engine's own finishing. Whether a join runs is read from the list window's join
 * engine, which may not be wired yet, so every join query tests it for null.
 */
#include "app/CommandRouter.h"

#include "app/MainWindow.h"
#include "audio/AudioEngine.h"
#include "joiner/JoinListWindow.h"
#include "platform/core/AppError.h"
#include "platform/core/ErrorReport.h"
#include "platform/shell/DesktopShell.h"
#include "platform/shell/InfoBox.h"
#include "platform/shell/PowerOff.h"
#include "schedule/PowerOffNotices.h"
#include "schedule/ScheduleDialog.h"
#include "settings/SettingsDialog.h"
#include "settings/SourceDialog.h"
#include "tags/StoredTagComments.h"
#include "tags/TagEditor.h"

#include <QPushButton>
#include <QTreeView>

namespace varnelo {

CommandRouter::CommandRouter(MainWindow& mainWindow, JoinListWindow& listWindow,
                             SettingsFile& settings, IAudioInfo& audioInfo, CommandDialogs dialogs)
    : mainWindow_(mainWindow), listWindow_(listWindow), settings_(settings), audioInfo_(audioInfo),
      dialogs_(std::move(dialogs)) {}

SkinCommandState CommandRouter::commandState() const {
    // The state the skin's commands are judged by: the engine's take and playback phases, whether
    // a join runs and whether the list window is shown.
    return {engine_->takePhase(), engine_->playbackPhase(), joinRuns(), listWindow_.shown()};
}

void CommandRouter::holdPlayBar() {
    engine_->holdPlayBar();
}

void CommandRouter::handleError(const QString& message) {
    if (engine_)
        engine_->handleError(message);
    else
        showMessage(message); // before the engine is made nothing runs
}

void CommandRouter::finishAtClose() {
    // Adding stops before anything is finished, and the join is finished before the engine, each
    // step in its own catchErrors call.
    listWindow_.stopAdding();
    catchErrors([this] { finishJoin(); });
    catchErrors([this] {
        if (engine_)
            engine_->finishAtClose();
    });
}

// --- recording and playback ---

void CommandRouter::startRecording() {
    engine_->startRecording();
}
void CommandRouter::stopRecording() {
    // A stop from the skin always lists the take; the schedule picks the listing through the
    // stopRecording(TakeListing) overload.
    engine_->stopRecording(TakeListing::Listed);
}
void CommandRouter::pauseResumeRecording() {
    engine_->pauseResumeRecording();
}
void CommandRouter::startPlayback() {
    engine_->startPlayback();
}
void CommandRouter::stopPlayback() {
    engine_->stopPlayback();
}
void CommandRouter::pauseResumePlayback() {
    engine_->pauseResumePlayback();
}
void CommandRouter::seekPlayback() {
    engine_->seekPlayback();
}

// --- the join list ---

void CommandRouter::addFiles() {
    listWindow_.addFiles();
}
void CommandRouter::removeSelected() {
    listWindow_.removeSelected();
}
void CommandRouter::moveSelectedUp() {
    listWindow_.moveSelectedUp();
}
void CommandRouter::moveSelectedDown() {
    listWindow_.moveSelectedDown();
}
void CommandRouter::joinFiles() {
    listWindow_.joinFiles();
}

void CommandRouter::stopJoin() {
    // No join engine yet means there is no join to stop.
    if (JoinEngine* join = joinEngine())
        join->stop();
}

void CommandRouter::focusJoinList() {
    // The window is activated before the focus is set, so the file list's focus lands in the
    // active window.
    listWindow_.activateWindow();
    listWindow_.fileList->setFocus();
}

void CommandRouter::showJoinList() {
    listWindow_.show();
}

void CommandRouter::closeJoinList() {
    listWindow_.close();
}

// --- dialogs ---

void CommandRouter::showScheduleDialog() {
    // showModalAt moves the dialog to the main window's position plus this many pixels to the
    // right, then runs it modally until it closes.
    mainWindow_.showModalAt(dialogs_.scheduleDialog(), 27);
}

void CommandRouter::showSourceDialog() {
    SourceDialog& sourceDialog = dialogs_.sourceDialog();
    // The help button is enabled on every showing from this command.
    sourceDialog.helpButton->setEnabled(true);
    mainWindow_.showModalAt(sourceDialog, 114);
}

void CommandRouter::showSettingsDialog() {
    mainWindow_.showModalAt(dialogs_.settingsDialog(), 27);
}

void CommandRouter::showTagEditor() {
    mainWindow_.showModalAt(dialogs_.tagEditor(), 27);
}

void CommandRouter::openHelp() {
    openHelpFile();
}

// --- IEngineHost ---

void CommandRouter::saveSettingsDialog() {
    dialogs_.settingsDialog().ok();
}

void CommandRouter::addRecordingToJoinList(const QString& path) {
    listWindow_.addRecording(path);
}

JoinEngine* CommandRouter::joinEngine() const {
    return listWindow_.joinEngine();
}

bool CommandRouter::joinRuns() const {
    const JoinEngine* join = joinEngine();
    // False while no join engine is wired.
    return join && join->joinRuns();
}

bool CommandRouter::mainWindowDragged() const {
    return !mainWindow_.mainDragIdle();
}

std::optional<FileComments> CommandRouter::storedTagComments(QString& refusal) {
    // The namespace-qualified name calls the free function; unqualified, it would find this member
    // and call itself.
    return varnelo::storedTagComments(audioInfo_, settings_, refusal);
}

void CommandRouter::showMessage(const QString& text) {
    showInfoBox(&mainWindow_, text);
}

void CommandRouter::finishJoin() {
    // Ended at once, its output finished, whatever the ending throws.
    if (JoinEngine* join = joinEngine())
        join->finishAtClose();
}

// --- IScheduleHost ---

TakePhase CommandRouter::takePhase() const {
    return engine_->takePhase();
}
PlaybackPhase CommandRouter::playbackPhase() const {
    return engine_->playbackPhase();
}
void CommandRouter::stopRecording(TakeListing listing) {
    engine_->stopRecording(listing);
}

void CommandRouter::finishForPowerOff(std::function<void()> then) {
    // No box: nobody may be there to close it before the power goes. A
    // running join ends here, its output finished, before `then` runs.
    const auto finish = [](const char* what, auto&& action) {
        // A std::exception from one step is written to the program log and the next step still
        // runs.
        try {
            action();
        } catch (const std::exception& error) {
            writeProgramLog(QStringLiteral("finishing %1 before the power-off: %2")
                                .arg(QLatin1String(what), messageOf(error)));
        }
    };
    // The join first, then the engine, then the caller's continuation.
    finish("the join", [this] { finishJoin(); });
    finish("the recording", [this] { engine_->finishAtClose(); });
    then();
}

void CommandRouter::showPowerOffNotice(const QString& text) {
    // Not the information box: that one waits for its OK, and the user may
    // be away for hours.
    if (!notices_) {
        // Made once as a child of the main window, which then owns it; every later notice goes
        // into the same window.
        notices_ = new PowerOffNotices(&mainWindow_);
        notices_->setWindowTitle(mainWindow_.windowTitle());
    }
    notices_->add(text);
}

} // namespace varnelo
