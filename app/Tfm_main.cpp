#include "app/Tfm_main.h"

#include "app/Docking.h"
#include "audio/AudioEngine.h"
#include "joiner/Tfm_list.h"
#include "platform/audio/visual/TAudioVisualizationEx2.h"
#include "platform/core/AppError.h"
#include "platform/shell/DesktopShell.h"
#include "platform/shell/InfoBox.h"
#include "platform/shell/PowerOff.h"
#include "schedule/ComputerShutdown.h"
#include "schedule/ScheduleTrigger.h"
#include "schedule/Tfm_sche.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/Tfm_dev.h"
#include "settings/Tfm_set.h"
#include "tags/Tfm_id3.h"
#include "tags/WriteTagsToFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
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

Tfm_main::Tfm_main(SettingsFile& settings, AudioComponentSet components, const QString& skinPath,
                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      AudioRecord1(std::move(components.AudioRecord1)),
      AudioPlayer21(std::move(components.AudioPlayer21)),
      AudioFileWrite(std::move(components.AudioFileWrite)),
      AudioFilepaly(std::move(components.AudioFilepaly)),
      AudioInformation21(std::move(components.AudioInformation21)), settings_(settings),
      skinPath_(skinPath) {
    setWindowTitle(QStringLiteral("Varnelo"));
    setObjectName(QStringLiteral("fm_main"));
    setFixedSize(kClientWidth, kClientHeight);
    move(kLeft, kTop);

    AudioVisualization21 = new TAudioVisualizationEx2(this);
    AudioVisualization21->setObjectName(QStringLiteral("AudioVisualization21"));
    AudioVisualization21->setGeometry(216, 71, 115, 81);

    connect(&Skin1, &TSkin::Click, this, &Tfm_main::Skin1Click);
    connect(&Skin1, &TSkin::MouseDown, this, &Tfm_main::Skin1MouseDown);
    connect(&Skin1, &TSkin::MouseUp, this, &Tfm_main::Skin1MouseUp);
    // The commands a recorder is used with most, from the keyboard.
    for (const auto& [object, keys] : kTransportShortcuts)
        Skin1.SetShortcut(QLatin1String(object), QKeySequence(keys));

    // ApplicationEvents1: every event of the application passes the message
    // hook; the schedule trigger adds a heartbeat, so a quiet second is never
    // skipped.
    qApp->installEventFilter(this);

    FormCreate();
}

Tfm_main::~Tfm_main() {
    qApp->removeEventFilter(this);
}

void Tfm_main::SetWindows(const ProgramWindows& windows) {
    windows_ = windows;
    engine_ = std::make_unique<AudioEngine>(state_, settings_, *AudioRecord1, *AudioFileWrite,
                                            *AudioFilepaly, *AudioPlayer21, *AudioVisualization21,
                                            display_, *windows_.fm_list, *this, this);
    powerOff_ = std::make_unique<LogindPowerOff>();
    shutdown_ = std::make_unique<ComputerShutdown>(*this, *powerOff_);
    trigger_ =
        std::make_unique<ScheduleTrigger>(*windows_.fm_sche, settings_, state_, *this, *shutdown_);
    connect(windows_.fm_list, &Tfm_list::FormMouseDown, this, &Tfm_main::ListFormMouseDown);
    connect(windows_.fm_list, &Tfm_list::FormMouseMove, this, &Tfm_main::ListFormMouseMove);
    connect(windows_.fm_list, &Tfm_list::FormMouseUp, this, &Tfm_main::ListFormMouseUp);

    // Title bar drags follow the same rules as background drags: the main
    // window takes a list window it sits on along and snaps onto it; the
    // list window slides along the main window's bottom edge while docked
    // and tears away from it, or snaps onto it.
    Skin1.SetWindowDragHandler(this, [this](QPoint delta, bool) { MoveMainWindow(delta, true); });
    Skin1.SetWindowDragHandler(windows_.fm_list, [this](QPoint delta, bool first) {
        if (first)
            listBarHeldDocked_ = windows_.fm_list->geometry().top() == geometry().top() + height();
        listBarHeldDocked_ = MoveListWindow(delta, listBarHeldDocked_);
    });
}

void Tfm_main::FormCreate() {
    state_.ListWindowShown = false;
}

// --- show sequence ---

void Tfm_main::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (showSequenceRan_)
        return;
    showSequenceRan_ = true;
    // Run once the show is complete: applying the skin re-creates the
    // window, which must not happen inside its own show event.
    QMetaObject::invokeMethod(this, &Tfm_main::RunShowSequence, Qt::QueuedConnection);
}

void Tfm_main::RunShowSequence() {
    bool completed = false;
    try {
        FormShow();
        completed = true;
        // The schedule acts once the windows it drives are ready.
        trigger_->Start();
    } catch (const std::exception& error) {
        ApplicationEvents1Exception(MessageOf(error));
    }
    emit ShowSequenceEnded(completed);
}

void Tfm_main::FormShow() {
    Tfm_dev& fm_dev = *windows_.fm_dev;

    // 1. The settings object was made before the windows (every dialog holds
    //    it); it reads Varn.ini afresh on every access.
    // 2. The engine's idle state.
    state_.AddRecordingToList = false;
    state_.SampleBase = 0;
    state_.RecordingNotPaused = true;
    state_.PlaybackNotPaused = true;
    // 3.
    AudioFileWrite->SetBoolOption(true);
    AudioFilepaly->SetBoolOption(true);
    // 4. Every device in turn; the last one stays selected.
    // 5. The lines of that device; the (last) active line is selected.
    const int n = fm_dev.ListSources();
    // 6. Only the combo box shows the stored device.
    fm_dev.cb_rd->setCurrentIndex(
        settings_.ReadInteger(QStringLiteral("rd"), QStringLiteral("rd"), n));
    // 7. Line 0 (no active line) selects none; the volume then reads 0.
    AudioRecord1->SelectLine(fm_dev.cb_rdson->currentIndex() + 1);
    fm_dev.ShowLineVolume();
    // 8.
    windows_.fm_set->ed_dir->setText(
        settings_.Read(setting_keys::kOutputPath, DefaultOutputDirectory()));
    //    The settings dialog then holds what is stored, as after a showing
    //    ("dir" takes the directory box's place), so the save a recording
    //    start runs on it keeps the user's settings instead of the form's
    //    first values.
    windows_.fm_set->LoadFromSettings();
    // 9.
    state_.PlayBarTracking = true;
    // 10.
    AudioVisualization21->SetLineCount(17);
    // 11.
    Skin1.LoadSkin(skinPath_);
    RequireSkinObjects();
    Skin1.ApplySkin(this);
    Skin1.ApplySkinForm(this, QStringLiteral("ve3zod"));
    BindSkinObjects();
    // 12.
    display_.play_bar.slider->SetPosition(0);
    display_.play_bar.element->Redraw();
    display_.play_bar.element->SetEnabled(false);
    state_.PlayBarTracking = true;
    // 13.
    AudioVisualization21->SetVisible(false);
    // 14. Its own show applies "listwin", docks it under this window and
    //     sets ListWindowShown.
    windows_.fm_list->show();
}

void Tfm_main::RequireSkinObjects() {
    QStringList lacks;
    for (const RequiredSkinForm& required : RequiredSkinObjects()) {
        const QStringList missing = Skin1.MissingObjects(required.form, required.objects);
        if (!missing.isEmpty())
            lacks << QStringLiteral("\"%1\" on the form \"%2\"")
                         .arg(missing.join(QStringLiteral("\", \"")), required.form);
    }
    if (!lacks.isEmpty())
        throw AppError(QStringLiteral("The skin file %1 lacks objects the program needs: %2")
                           .arg(skinPath_, lacks.join(QStringLiteral("; "))));
}

void Tfm_main::BindSkinObjects() {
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
        ISkinObject* window = Skin1.GetSkinObject(this);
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

void Tfm_main::ApplicationEvents1Exception(const QString& message) {
    if (engine_)
        engine_->HandleError(message);
    else
        ShowMessage(message); // before the windows are wired nothing runs
}

void Tfm_main::ApplicationEvents1Message() {
    if (trigger_)
        trigger_->Check();
}

bool Tfm_main::eventFilter(QObject* watched, QEvent* event) {
    ApplicationEvents1Message();
    return QWidget::eventFilter(watched, event);
}

void Tfm_main::closeEvent(QCloseEvent* event) {
    // Nothing being written is left unfinished: a running join ends with its
    // file finished, a recording is stopped (its file closed, listed and
    // tagged), a playback is stopped.
    try {
        FinishJoin();
    } catch (const std::exception& error) {
        ApplicationEvents1Exception(MessageOf(error));
    }
    try {
        if (engine_)
            engine_->FinishAtClose();
    } catch (const std::exception& error) {
        ApplicationEvents1Exception(MessageOf(error));
    }
    event->accept();
    emit MainFormClosed();
}

// --- skin events ---

void Tfm_main::Skin1Click(ISkinObject* Source) {
    DispatchSkinClick(Source->GetName(), state_, *this);
}

void Tfm_main::Skin1MouseDown(ISkinObject* Source, int, int, int) {
    MarkSkinPress(Source->GetName(), state_);
}

void Tfm_main::Skin1MouseUp(ISkinObject* Source, int, int, int) {
    HandleSkinRelease(Source->GetName(), state_, *this);
}

// --- dragging and docking ---

bool Tfm_main::LeftButtonDown() {
    // Asked of the window system at this moment, not taken from the event.
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

void Tfm_main::MoveWindowTo(QWidget& window, QPoint topLeft) {
    // Skinned windows have no frame: their client area is the window.
    window.setGeometry(QRect(topLeft, window.geometry().size()));
}

void Tfm_main::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    FormMouseDown(p.x(), p.y());
}

void Tfm_main::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    FormMouseMove(p.x(), p.y());
}

void Tfm_main::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    FormMouseUp(p.x(), p.y());
}

void Tfm_main::FormMouseDown(int x, int y) {
    if (state_.SkinControlPressed) {
        state_.MainDragIdle = true;
        return;
    }
    state_.MainDragIdle = false;
    MainDragAnchor = QPoint(x, y);
}

void Tfm_main::FormMouseMove(int x, int y) {
    MoveMainWindow(QPoint(x, y) - MainDragAnchor, !state_.MainDragIdle && LeftButtonDown());
}

void Tfm_main::MoveMainWindow(QPoint delta, bool dragging) {
    if (!windows_.fm_list) {
        if (dragging)
            MoveWindowTo(*this, pos() + delta);
        return;
    }
    Tfm_list& list = *windows_.fm_list;
    const PairPosition at{geometry().topLeft(), height(), list.geometry().topLeft()};
    const PairPosition to = MainWindowMouseMove(at, delta, QPoint(0, 0), dragging);
    if (to.main != at.main)
        MoveWindowTo(*this, to.main);
    if (to.list != at.list)
        MoveWindowTo(list, to.list);
}

void Tfm_main::FormMouseUp(int, int) {
    state_.MainDragIdle = true;
    state_.SkinControlPressed = false;
}

void Tfm_main::ListFormMouseDown(int x, int y) {
    if (state_.SkinControlPressed) {
        state_.ListDragIdle = true;
        return;
    }
    state_.ListDragIdle = false;
    ListDragAnchor = QPoint(x, y);
}

void Tfm_main::ListFormMouseMove(int x, int y) {
    if (state_.ListDragIdle || !LeftButtonDown() || !windows_.fm_list)
        return;
    state_.SkinControlPressed =
        MoveListWindow(QPoint(x, y) - ListDragAnchor, state_.SkinControlPressed);
}

bool Tfm_main::MoveListWindow(QPoint delta, bool heldDocked) {
    Tfm_list& list = *windows_.fm_list;
    const int mainBottom = geometry().top() + height();
    const ListDrag at{list.geometry().topLeft(), heldDocked};
    const ListDrag to = ListWindowMouseMove(at, mainBottom, delta, QPoint(0, 0));
    if (to.list != at.list)
        MoveWindowTo(list, to.list);
    return to.heldDocked;
}

void Tfm_main::ListFormMouseUp(int, int) {
    state_.ListDragIdle = true;
    state_.SkinControlPressed = false;
    state_.MainDragIdle = true;
}

// --- engine operations ---

void Tfm_main::StartRecording() {
    engine_->StartRecording();
}
void Tfm_main::StopRecording() {
    engine_->StopRecording();
}
void Tfm_main::PauseResumeRecording() {
    engine_->PauseResumeRecording();
}
void Tfm_main::StartPlayback() {
    engine_->StartPlayback();
}
void Tfm_main::StopPlayback() {
    engine_->StopPlayback();
}
void Tfm_main::PauseResumePlayback() {
    engine_->PauseResumePlayback();
}
void Tfm_main::SeekPlayback() {
    engine_->SeekPlayback();
}
void Tfm_main::FeedPlayerBlock() {
    engine_->FeedPlayerBlock();
}

// --- IEngineHost ---

void Tfm_main::SaveSettingsDialog() {
    windows_.fm_set->set_bt_okClick();
}

void Tfm_main::AddFilesToJoinList() {
    windows_.fm_list->AddFiles();
}

void Tfm_main::WriteTagsToFile(const QString& path) {
    varnelo::WriteTagsToFile(*AudioInformation21, settings_, this, path);
}

void Tfm_main::ShowMessage(const QString& text) {
    ShowInfoBox(this, text);
}

void Tfm_main::FinishJoin() {
    // Cleared whatever ending the join throws: nothing else may run meanwhile.
    const auto clear = qScopeGuard([this] { state_.JoinActive = false; });
    if (windows_.fm_list)
        windows_.fm_list->FinishJoinAtClose();
}

// --- IScheduleHost ---

void Tfm_main::FinishForPowerOff(std::function<void()> then) {
    // No box: nobody may be there to close it before the power goes. A join
    // running further up the call stack finds itself ended and returns.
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

void Tfm_main::AddFiles() {
    windows_.fm_list->AddFiles();
}
void Tfm_main::RemoveSelected() {
    windows_.fm_list->RemoveSelected();
}
void Tfm_main::MoveSelectedUp() {
    windows_.fm_list->MoveSelectedUp();
}
void Tfm_main::MoveSelectedDown() {
    windows_.fm_list->MoveSelectedDown();
}
void Tfm_main::JoinFiles() {
    windows_.fm_list->JoinFiles();
}

void Tfm_main::FocusJoinList() {
    windows_.fm_list->activateWindow();
    windows_.fm_list->lv->setFocus();
}

void Tfm_main::ShowJoinList() {
    windows_.fm_list->show();
}

void Tfm_main::CloseJoinList() {
    windows_.fm_list->close();
}

void Tfm_main::ShowModalAt(QDialog& dialog, int dx) {
    // A dialog the settings dialog left open as an ordinary window cannot
    // turn modal while shown: it is hidden first, then shown modally.
    if (dialog.isVisible() && !dialog.isModal())
        dialog.hide();
    dialog.move(pos() + QPoint(dx, 0));
    dialog.exec();
}

void Tfm_main::ShowScheduleDialog() {
    ShowModalAt(*windows_.fm_sche, 27);
}

void Tfm_main::ShowSourceDialog() {
    windows_.fm_dev->dev_bt_help->setEnabled(true);
    ShowModalAt(*windows_.fm_dev, 114);
}

void Tfm_main::ShowSettingsDialog() {
    ShowModalAt(*windows_.fm_set, 27);
}

void Tfm_main::ShowTagEditor() {
    ShowModalAt(*windows_.fm_id3, 27);
}

void Tfm_main::OpenHelp() {
    OpenHelpFile();
}

} // namespace varnelo
