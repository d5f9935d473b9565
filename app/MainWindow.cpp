#include "app/MainWindow.h"

#include "audio/AudioEngine.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/audio/visual/SpectrumDisplay.h"
#include "platform/core/AppError.h"
#include "platform/core/ErrorReport.h"
#include "platform/shell/DesktopShell.h"
#include "platform/shell/InfoBox.h"
#include "platform/shell/PowerOff.h"
#include "schedule/ComputerShutdown.h"
#include "schedule/Schedule.h"
#include "schedule/ScheduleDialog.h"
#include "schedule/ScheduleTrigger.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SourceDialog.h"
#include "tags/StoredTagComments.h"
#include "tags/TagEditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <cstdint>
#include <utility>

namespace varnelo {

namespace {
// Listed in the user's guide and the manual page as well.
const std::pair<const char*, QKeyCombination> kTransportShortcuts[] = {
    {"vavudizu", Qt::CTRL | Qt::Key_R},
    {"pause", Qt::CTRL | Qt::Key_P},
    {"stop", Qt::CTRL | Qt::Key_S},
    {"play", Qt::CTRL | Qt::Key_L},
};
} // namespace

MainWindow::MainWindow(SettingsFile& settings, AudioComponentSet components,
                       const QString& skinPath, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      lineMixer(std::move(components.lineMixer)), recorder(std::move(components.recorder)),
      player(std::move(components.player)), writer(std::move(components.writer)),
      reader(std::move(components.reader)), audioInfo(std::move(components.audioInfo)),
      settings_(settings), skinPath_(skinPath) {
    setWindowTitle(QStringLiteral("Varnelo"));
    setObjectName(QStringLiteral("mainWindow"));
    setFixedSize(kClientWidth, kClientHeight);
    move(kLeft, kTop);

    spectrum = new SpectrumDisplay(this);
    spectrum->setObjectName(QStringLiteral("spectrum"));
    spectrum->setGeometry(216, 71, 115, 81);

    // A command that fails goes to the error policy here, not back into the skin.
    connect(&skin, &Skin::Click, this,
            guarded([this](ISkinObject* object) { OnSkinClick(object); }));
    connect(&skin, &Skin::MouseDown, this,
            guarded([this](ISkinObject* object, int button, int x, int y) {
                OnSkinMouseDown(object, button, x, y);
            }));
    connect(&skin, &Skin::MouseUp, this,
            guarded([this](ISkinObject* object, int button, int x, int y) {
                OnSkinMouseUp(object, button, x, y);
            }));
    // The commands a recorder is used with most, from the keyboard.
    for (const auto& [object, keys] : kTransportShortcuts)
        skin.SetShortcut(QLatin1String(object), QKeySequence(keys));

    // Every event of the application passes the message
    // hook; the schedule trigger adds a heartbeat, so a quiet second is never
    // skipped.
    qApp->installEventFilter(this);

    // The stored schedule acts from start-up on, without the dialog.
    schedule_ = std::make_unique<Schedule>(settings_);

    Create();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
}

void MainWindow::SetWindows(const ProgramWindows& windows) {
    windows_ = windows;
    // A playback reads through a reading component of its own, on its own thread.
    engine_ = std::make_unique<AudioEngine>(
        settings_, *recorder, *writer, [] { return createAudioReader(); }, *player, *spectrum,
        display_, *windows_.listWindow, *this, this);
    connect(engine_.get(), &AudioEngine::takePhaseChanged, this, &MainWindow::MirrorPhases);
    connect(engine_.get(), &AudioEngine::playbackPhaseChanged, this, &MainWindow::MirrorPhases);
    powerOff_ = std::make_unique<LogindPowerOff>();
    shutdown_ = std::make_unique<ComputerShutdown>(*this, *powerOff_);
    trigger_ = std::make_unique<ScheduleTrigger>(*schedule_, *this, *shutdown_);
    connectGuarded(windows_.listWindow, &JoinListWindow::WindowMouseDown, this,
                   &MainWindow::OnListWindowMouseDown);
    connectGuarded(windows_.listWindow, &JoinListWindow::WindowMouseMove, this,
                   &MainWindow::OnListWindowMouseMove);
    connectGuarded(windows_.listWindow, &JoinListWindow::WindowMouseUp, this,
                   &MainWindow::OnListWindowMouseUp);

    // Title bar drags follow the same rules as background drags: the main
    // window takes a list window it sits on along and snaps onto it; the
    // list window slides along the main window's bottom edge while docked
    // and tears away from it, or snaps onto it.
    skin.SetWindowDragHandler(this, [this](QPoint delta, bool) { MoveMainWindow(delta, true); });
    skin.SetWindowDragHandler(windows_.listWindow, [this](QPoint delta, bool first) {
        if (first)
            listBarHeldDocked_ =
                windows_.listWindow->geometry().top() == geometry().top() + height();
        listBarHeldDocked_ = MoveListWindow(delta, listBarHeldDocked_);
    });
}

void MainWindow::Create() {}

// --- show sequence ---

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (showSequenceRan_)
        return;
    showSequenceRan_ = true;
    // Run once the show is complete: applying the skin re-creates the
    // window, which must not happen inside its own show event.
    QMetaObject::invokeMethod(this, &MainWindow::CompleteFirstShow, Qt::QueuedConnection);
}

void MainWindow::CompleteFirstShow() {
    bool completed = false;
    try {
        RunShowSequence();
        completed = true;
        // The schedule acts once the windows it drives are ready.
        trigger_->start();
    } catch (const std::exception& error) {
        HandleError(MessageOf(error));
    }
    emit ShowSequenceEnded(completed);
}

void MainWindow::RunShowSequence() {
    // 1. The settings object was made before the windows (every dialog holds
    //    it); it reads Varn.ini afresh on every access.
    // 2. The engine starts idle.
    // 4. Every device in turn; the last one stays selected.
    // 5. The lines of that device; the (last) active line is selected.
    //    The recording source window shows what was read, up to an error.
    const auto show = qScopeGuard([this] { windows_.showSources(sources_); });
    const int n = SourceDialog::ReadSources(*lineMixer, sources_);
    // 6. Only the list shows the stored device.
    sources_.deviceShown = settings_.read(setting_keys::kShownDevice).value_or(n);
    // 7. Line 0 (no active line) selects none; the volume then reads 0. It
    //    is shown, not written back.
    lineMixer->SelectLine(sources_.lineShown + 1);
    sources_.volume = lineMixer->LineVolume();
    // 8. The settings dialog's directory box shows "dir" from the dialog's
    //    making on (loaded from the settings file then, as at every showing),
    //    so "path" put there first would never be seen.
    // 9. The play bar follows the playback from the start.
    // 10.
    spectrum->SetLineCount(17);
    // 11.
    skin.LoadSkin(skinPath_);
    RequireSkinObjects();
    skin.ApplySkin(this);
    skin.ApplySkinForm(this, QStringLiteral("ve3zod"));
    BindSkinObjects();
    // 12.
    display_.play_bar.slider->SetPosition(0);
    display_.play_bar.element->Redraw();
    display_.play_bar.element->SetEnabled(false);
    // 13.
    spectrum->SetVisible(false);
    // 14. Its own show applies "listwin" and docks it under this window.
    windows_.listWindow->show();
}

void MainWindow::RequireSkinObjects() {
    QStringList lacks;
    for (const RequiredSkinForm& required : RequiredSkinObjects()) {
        const QStringList missing = skin.MissingObjects(required.form, required.objects);
        if (!missing.isEmpty())
            lacks << QStringLiteral("\"%1\" on the form \"%2\"")
                         .arg(missing.join(QStringLiteral("\", \"")), required.form);
    }
    if (!lacks.isEmpty())
        throw AppError(QStringLiteral("The skin file %1 lacks objects the program needs: %2")
                           .arg(skinPath_, lacks.join(QStringLiteral("; "))));
}

void MainWindow::BindSkinObjects() {
    struct Slot {
        const char* name;
        BoundObject& bound;
    };
    const Slot lookups[] = {{"s_time", display_.s_time},       {"play_bar", display_.play_bar},
                            {"s_left", display_.s_left},       {"s_right", display_.s_right},
                            {"showp", display_.showp},         {"s_size", display_.s_size},
                            {"s_sizeson", display_.s_sizeson}, {"s_filename", display_.s_filename},
                            {"s_mono", display_.s_mono}};
    for (const Slot& slot : lookups) {
        ISkinObject* window = skin.GetSkinObject(this);
        slot.bound.object = window->FindObject(QLatin1String(slot.name));
    }
    // The interfaces, each queried only when the object exists; the repeated
    // queries replace what the slot held with the same interfaces.
    BoundObject* const queries[] = {&display_.s_size, &display_.s_sizeson, &display_.play_bar,
                                    &display_.s_left, &display_.s_right,   &display_.s_time,
                                    &display_.s_size, &display_.s_sizeson, &display_.s_filename,
                                    &display_.s_mono, &display_.showp};
    for (BoundObject* bound : queries) {
        if (!bound->object)
            continue;
        const bool slider = bound == &display_.play_bar;
        bound->slider = nullptr;
        bound->label = nullptr;
        bound->element = nullptr;
        if (slider)
            bound->slider = bound->object->QuerySlider();
        else
            bound->label = bound->object->QueryLabel();
        bound->element = bound->object->QueryElement();
    }
    // The objects the display writes to must exist; a skin without them is
    // refused here rather than failing at the first update.
    const std::pair<const char*, bool> required[] = {
        {"s_time", display_.s_time.label && display_.s_time.element},
        {"play_bar", display_.play_bar.slider && display_.play_bar.element},
        {"s_filename", display_.s_filename.label && display_.s_filename.element},
        {"s_mono", display_.s_mono.label && display_.s_mono.element},
        {"s_sizeson", display_.s_sizeson.label && display_.s_sizeson.element}};
    for (const auto& [name, present] : required)
        if (!present)
            throw AppError(QStringLiteral("The skin file %1 has no usable object \"%2\" on the "
                                          "form \"ve3zod\"")
                               .arg(skinPath_, QLatin1String(name)));
}

// --- application events ---

void MainWindow::HandleError(const QString& message) {
    if (engine_)
        engine_->HandleError(message);
    else
        ShowMessage(message); // before the windows are wired nothing runs
}

void MainWindow::CheckSchedule() {
    if (trigger_)
        catchErrors([this] { trigger_->check(); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    CheckSchedule();
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Nothing being written is left unfinished: a running join ends with its
    // file finished, a recording is stopped (its file closed and listed), a
    // playback is stopped. Files still being added are dropped.
    if (windows_.listWindow)
        windows_.listWindow->StopAdding();
    try {
        FinishJoin();
    } catch (const std::exception& error) {
        HandleError(MessageOf(error));
    }
    try {
        if (engine_)
            engine_->FinishAtClose();
    } catch (const std::exception& error) {
        HandleError(MessageOf(error));
    }
    event->accept();
    emit Closed();
}

// --- skin events ---

const IEnginePhases& MainWindow::Phases() const {
    return *engine_;
}

SkinCommandState MainWindow::CommandState() const {
    return {engine_->takePhase(), engine_->playbackPhase(), joinRuns(),
            windows_.listWindow->shown()};
}

void MainWindow::MirrorPhases() {
    state_.RecordingActive = engine_->takePhase() != TakePhase::Idle;
    state_.RecordingNotPaused = engine_->takePhase() != TakePhase::Paused;
    state_.PlaybackActive = engine_->playbackPhase() != PlaybackPhase::Idle;
    state_.PlaybackNotPaused = engine_->playbackPhase() != PlaybackPhase::Paused;
    state_.CurrentFileName = engine_->takeFileName();
}

void MainWindow::OnSkinClick(ISkinObject* object) {
    DispatchSkinClick(object->GetName(), CommandState(), *this);
}

void MainWindow::OnSkinMouseDown(ISkinObject* object, int, int, int) {
    const SkinPress press = MarkSkinPress(object->GetName());
    if (press.onCommand)
        skinControlPressed_ = true;
    if (press.holdsPlayBar)
        engine_->holdPlayBar();
}

void MainWindow::OnSkinMouseUp(ISkinObject* object, int, int, int) {
    HandleSkinRelease(object->GetName(), CommandState(), *this);
}

// --- engine operations ---

void MainWindow::StartRecording() {
    engine_->StartRecording();
}
void MainWindow::StopRecording() {
    engine_->StopRecording(TakeListing::Listed);
    MirrorPhases();
}
void MainWindow::PauseResumeRecording() {
    engine_->PauseResumeRecording();
}
void MainWindow::StartPlayback() {
    engine_->StartPlayback();
}
void MainWindow::StopPlayback() {
    engine_->StopPlayback();
}
void MainWindow::PauseResumePlayback() {
    engine_->PauseResumePlayback();
}
void MainWindow::SeekPlayback() {
    engine_->SeekPlayback();
}
void MainWindow::FeedPlayerBlock() {
    engine_->FeedPlayerBlock();
}

// --- IEngineHost ---

void MainWindow::SaveSettingsDialog() {
    windows_.settingsDialog().Ok();
}

void MainWindow::addRecordingToJoinList(const QString& path) {
    windows_.listWindow->addRecording(path);
}

JoinEngine* MainWindow::joinEngine() const {
    return windows_.listWindow ? windows_.listWindow->joinEngine() : nullptr;
}

bool MainWindow::joinRuns() const {
    const JoinEngine* join = joinEngine();
    return join && join->joinRuns();
}

std::optional<FileComments> MainWindow::StoredTagComments(QString& refusal) {
    return varnelo::StoredTagComments(*audioInfo, settings_, refusal);
}

void MainWindow::ShowMessage(const QString& text) {
    ShowInfoBox(this, text);
}

void MainWindow::FinishJoin() {
    // Ended at once, its output finished, whatever the ending throws.
    if (JoinEngine* join = joinEngine())
        join->finishAtClose();
}

// --- IScheduleHost ---

TakePhase MainWindow::takePhase() const {
    return engine_->takePhase();
}
PlaybackPhase MainWindow::playbackPhase() const {
    return engine_->playbackPhase();
}
void MainWindow::startRecording() {
    engine_->StartRecording();
}
void MainWindow::stopRecording(TakeListing listing) {
    engine_->StopRecording(listing);
    MirrorPhases();
}
void MainWindow::stopPlayback() {
    engine_->StopPlayback();
}

void MainWindow::finishForPowerOff(std::function<void()> then) {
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

// --- commands ---

void MainWindow::AddFiles() {
    windows_.listWindow->AddFiles();
}
void MainWindow::RemoveSelected() {
    windows_.listWindow->RemoveSelected();
}
void MainWindow::MoveSelectedUp() {
    windows_.listWindow->MoveSelectedUp();
}
void MainWindow::MoveSelectedDown() {
    windows_.listWindow->MoveSelectedDown();
}
void MainWindow::JoinFiles() {
    windows_.listWindow->JoinFiles();
}

void MainWindow::stopJoin() {
    if (JoinEngine* join = joinEngine())
        join->stop();
}

void MainWindow::FocusJoinList() {
    windows_.listWindow->activateWindow();
    windows_.listWindow->fileList->setFocus();
}

void MainWindow::ShowJoinList() {
    windows_.listWindow->show();
}

void MainWindow::CloseJoinList() {
    windows_.listWindow->close();
}

void MainWindow::ShowModalAt(QDialog& dialog, int dx) {
    // A dialog the settings dialog left open as an ordinary window cannot
    // turn modal while shown: it is hidden first, then shown modally.
    if (dialog.isVisible() && !dialog.isModal())
        dialog.hide();
    dialog.move(pos() + QPoint(dx, 0));
    dialog.exec();
}

ScheduleDialog& MainWindow::scheduleDialog() {
    if (!scheduleDialog_)
        scheduleDialog_ = std::make_unique<ScheduleDialog>(*schedule_);
    return *scheduleDialog_;
}

void MainWindow::ShowScheduleDialog() {
    ShowModalAt(scheduleDialog(), 27);
}

void MainWindow::ShowSourceDialog() {
    SourceDialog& sourceDialog = windows_.sourceDialog();
    sourceDialog.helpButton->setEnabled(true);
    ShowModalAt(sourceDialog, 114);
}

void MainWindow::ShowSettingsDialog() {
    ShowModalAt(windows_.settingsDialog(), 27);
}

void MainWindow::ShowTagEditor() {
    ShowModalAt(windows_.tagEditor(), 27);
}

void MainWindow::OpenHelp() {
    OpenHelpFile();
}

} // namespace varnelo
