#include "app/CommandRouter.h"

#include "app/MainWindow.h"
#include "audio/AudioEngine.h"
#include "joiner/JoinListWindow.h"
#include "platform/core/AppError.h"
#include "platform/core/ErrorReport.h"
#include "platform/shell/DesktopShell.h"
#include "platform/shell/InfoBox.h"
#include "platform/shell/PowerOff.h"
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
    return {engine_->takePhase(), engine_->playbackPhase(), joinRuns(), listWindow_.shown()};
}

void CommandRouter::holdPlayBar() {
    engine_->holdPlayBar();
}

void CommandRouter::handleError(const QString& message) {
    if (engine_)
        engine_->HandleError(message);
    else
        ShowMessage(message); // before the engine is made nothing runs
}

void CommandRouter::finishAtClose() {
    listWindow_.StopAdding();
    catchErrors([this] { FinishJoin(); });
    catchErrors([this] {
        if (engine_)
            engine_->FinishAtClose();
    });
}

// --- recording and playback ---

void CommandRouter::StartRecording() {
    engine_->StartRecording();
}
void CommandRouter::StopRecording() {
    engine_->StopRecording(TakeListing::Listed);
}
void CommandRouter::PauseResumeRecording() {
    engine_->PauseResumeRecording();
}
void CommandRouter::StartPlayback() {
    engine_->StartPlayback();
}
void CommandRouter::StopPlayback() {
    engine_->StopPlayback();
}
void CommandRouter::PauseResumePlayback() {
    engine_->PauseResumePlayback();
}
void CommandRouter::SeekPlayback() {
    engine_->SeekPlayback();
}

// --- the join list ---

void CommandRouter::AddFiles() {
    listWindow_.AddFiles();
}
void CommandRouter::RemoveSelected() {
    listWindow_.RemoveSelected();
}
void CommandRouter::MoveSelectedUp() {
    listWindow_.MoveSelectedUp();
}
void CommandRouter::MoveSelectedDown() {
    listWindow_.MoveSelectedDown();
}
void CommandRouter::JoinFiles() {
    listWindow_.JoinFiles();
}

void CommandRouter::stopJoin() {
    if (JoinEngine* join = joinEngine())
        join->stop();
}

void CommandRouter::FocusJoinList() {
    listWindow_.activateWindow();
    listWindow_.fileList->setFocus();
}

void CommandRouter::ShowJoinList() {
    listWindow_.show();
}

void CommandRouter::CloseJoinList() {
    listWindow_.close();
}

// --- dialogs ---

void CommandRouter::ShowScheduleDialog() {
    mainWindow_.ShowModalAt(dialogs_.scheduleDialog(), 27);
}

void CommandRouter::ShowSourceDialog() {
    SourceDialog& sourceDialog = dialogs_.sourceDialog();
    sourceDialog.helpButton->setEnabled(true);
    mainWindow_.ShowModalAt(sourceDialog, 114);
}

void CommandRouter::ShowSettingsDialog() {
    mainWindow_.ShowModalAt(dialogs_.settingsDialog(), 27);
}

void CommandRouter::ShowTagEditor() {
    mainWindow_.ShowModalAt(dialogs_.tagEditor(), 27);
}

void CommandRouter::OpenHelp() {
    OpenHelpFile();
}

// --- IEngineHost ---

void CommandRouter::SaveSettingsDialog() {
    dialogs_.settingsDialog().Ok();
}

void CommandRouter::addRecordingToJoinList(const QString& path) {
    listWindow_.addRecording(path);
}

JoinEngine* CommandRouter::joinEngine() const {
    return listWindow_.joinEngine();
}

bool CommandRouter::joinRuns() const {
    const JoinEngine* join = joinEngine();
    return join && join->joinRuns();
}

bool CommandRouter::mainWindowDragged() const {
    return !mainWindow_.mainDragIdle();
}

std::optional<FileComments> CommandRouter::StoredTagComments(QString& refusal) {
    return varnelo::StoredTagComments(audioInfo_, settings_, refusal);
}

void CommandRouter::ShowMessage(const QString& text) {
    ShowInfoBox(&mainWindow_, text);
}

void CommandRouter::FinishJoin() {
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
void CommandRouter::startRecording() {
    engine_->StartRecording();
}
void CommandRouter::stopRecording(TakeListing listing) {
    engine_->StopRecording(listing);
}
void CommandRouter::stopPlayback() {
    engine_->StopPlayback();
}

void CommandRouter::finishForPowerOff(std::function<void()> then) {
    // No box: nobody may be there to close it before the power goes. A
    // running join ends here, its output finished, before `then` runs.
    const auto finish = [](const char* what, auto&& action) {
        try {
            action();
        } catch (const std::exception& error) {
            WriteProgramLog(QStringLiteral("finishing %1 before the power-off: %2")
                                .arg(QLatin1String(what), MessageOf(error)));
        }
    };
    finish("the join", [this] { FinishJoin(); });
    finish("the recording", [this] { engine_->FinishAtClose(); });
    then();
}

} // namespace varnelo
