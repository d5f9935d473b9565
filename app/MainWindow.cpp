#include "app/MainWindow.h"

#include "app/CommandRouter.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/api/ILineMixer.h"
#include "platform/audio/visual/SpectrumDisplay.h"
#include "platform/core/AppError.h"
#include "platform/core/ErrorReport.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QCloseEvent>
#include <QDialog>
#include <QScopeGuard>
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

MainWindow::MainWindow(SettingsFile& settings, ILineMixer& lineMixer, const QString& skinPath,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      settings_(settings), lineMixer_(lineMixer), skinPath_(skinPath) {
    setWindowTitle(QStringLiteral("Varnelo"));
    setObjectName(QStringLiteral("mainWindow"));
    setFixedSize(kClientWidth, kClientHeight);
    move(kLeft, kTop);

    spectrum = new SpectrumDisplay(this);
    spectrum->setObjectName(QStringLiteral("spectrum"));
    spectrum->setGeometry(216, 71, 115, 81);

    // A command that fails goes to the error policy here, not back into the skin.
    connect(&skin, &Skin::clicked, this,
            guarded([this](ISkinObject* object) { onSkinClick(object); }));
    connect(&skin, &Skin::pressed, this,
            guarded([this](ISkinObject* object, int button, int x, int y) {
                onSkinMouseDown(object, button, x, y);
            }));
    connect(&skin, &Skin::released, this,
            guarded([this](ISkinObject* object, int button, int x, int y) {
                onSkinMouseUp(object, button, x, y);
            }));
    // The commands a recorder is used with most, from the keyboard.
    for (const auto& [object, keys] : kTransportShortcuts)
        skin.setShortcut(QLatin1String(object), QKeySequence(keys));
}

MainWindow::~MainWindow() = default;

void MainWindow::setParts(JoinListWindow& listWindow, CommandRouter& commands,
                          std::function<void(const SourceList&)> showSources) {
    listWindow_ = &listWindow;
    commands_ = &commands;
    showSources_ = std::move(showSources);
    connectGuarded(listWindow_, &JoinListWindow::windowMousePressed, this,
                   &MainWindow::onListWindowMouseDown);
    connectGuarded(listWindow_, &JoinListWindow::windowMouseMoved, this,
                   &MainWindow::onListWindowMouseMove);
    connectGuarded(listWindow_, &JoinListWindow::windowMouseReleased, this,
                   &MainWindow::onListWindowMouseUp);

    // Title bar drags follow the same rules as background drags: the main
    // window takes a list window it sits on along and snaps onto it; the
    // list window slides along the main window's bottom edge while docked
    // and tears away from it, or snaps onto it.
    skin.setWindowDragHandler(this, [this](QPoint delta, bool) { moveMainWindow(delta, true); });
    skin.setWindowDragHandler(listWindow_, [this](QPoint delta, bool first) {
        if (first)
            listBarHeldDocked_ = listWindow_->geometry().top() == geometry().top() + height();
        listBarHeldDocked_ = moveListWindow(delta, listBarHeldDocked_);
    });
}

// --- show sequence ---

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (showSequenceRan_)
        return;
    showSequenceRan_ = true;
    // Run once the show is complete: applying the skin re-creates the
    // window, which must not happen inside its own show event.
    QMetaObject::invokeMethod(this, &MainWindow::completeFirstShow, Qt::QueuedConnection);
}

void MainWindow::completeFirstShow() {
    bool completed = false;
    try {
        runShowSequence();
        completed = true;
    } catch (const std::exception& error) {
        reportError(messageOf(error));
    }
    emit showSequenceEnded(completed);
}

void MainWindow::runShowSequence() {
    // 1. The settings object was made before the windows (every dialog holds
    //    it); it reads Varn.ini afresh on every access.
    // 2. The engine starts idle.
    // 4. Every device in turn; the last one stays selected.
    // 5. The lines of that device; the (last) active line is selected.
    //    The recording source window shows what was read, up to an error.
    const auto show = qScopeGuard([this] { showSources_(sources_); });
    const int n = SourceDialog::readSources(lineMixer_, sources_);
    // 6. Only the list shows the stored device.
    sources_.deviceShown = settings_.read(setting_keys::kShownDevice).value_or(n);
    // 7. Line 0 (no active line) selects none; the volume then reads 0. It
    //    is shown, not written back.
    lineMixer_.selectLine(sources_.lineShown + 1);
    sources_.volume = lineMixer_.lineVolume();
    // 8. The settings dialog's directory box shows "dir" from the dialog's
    //    making on (loaded from the settings file then, as at every showing),
    //    so "path" put there first would never be seen.
    // 9. The play bar follows the playback from the start.
    // 10.
    spectrum->setLineCount(17);
    // 11.
    skin.loadSkin(skinPath_);
    requireSkinObjects();
    skin.applySkin(this);
    skin.applySkinForm(this, QStringLiteral("ve3zod"));
    bindSkinObjects();
    // 12.
    display_.playBar.slider->setPosition(0);
    display_.playBar.element->redraw();
    display_.playBar.element->setEnabled(false);
    // 13.
    spectrum->setShown(false);
    // 14. Its own show applies "listwin" and docks it under this window.
    listWindow_->show();
}

void MainWindow::requireSkinObjects() {
    QStringList lacks;
    for (const RequiredSkinForm& required : requiredSkinObjects()) {
        const QStringList missing = skin.missingObjects(required.form, required.objects);
        if (!missing.isEmpty())
            lacks << QStringLiteral("\"%1\" on the form \"%2\"")
                         .arg(missing.join(QStringLiteral("\", \"")), required.form);
    }
    if (!lacks.isEmpty())
        throw AppError(QStringLiteral("The skin file %1 lacks objects the program needs: %2")
                           .arg(skinPath_, lacks.join(QStringLiteral("; "))));
}

void MainWindow::bindSkinObjects() {
    struct Slot {
        const char* name;
        BoundObject& bound;
    };
    const Slot lookups[] = {
        {"s_time", display_.timeText},        {"play_bar", display_.playBar},
        {"s_left", display_.spareLeft},       {"s_right", display_.spareRight},
        {"showp", display_.spareShowp},       {"s_size", display_.spareSize},
        {"s_sizeson", display_.fileSizeText}, {"s_filename", display_.fileNameText},
        {"s_mono", display_.formatText}};
    for (const Slot& slot : lookups) {
        ISkinObject* window = skin.getSkinObject(this);
        slot.bound.object = window->findObject(QLatin1String(slot.name));
    }
    // The interfaces, each queried only when the object exists; the repeated
    // queries replace what the slot held with the same interfaces.
    BoundObject* const queries[] = {
        &display_.spareSize,    &display_.fileSizeText, &display_.playBar,   &display_.spareLeft,
        &display_.spareRight,   &display_.timeText,     &display_.spareSize, &display_.fileSizeText,
        &display_.fileNameText, &display_.formatText,   &display_.spareShowp};
    for (BoundObject* bound : queries) {
        if (!bound->object)
            continue;
        const bool slider = bound == &display_.playBar;
        bound->slider = nullptr;
        bound->label = nullptr;
        bound->element = nullptr;
        if (slider)
            bound->slider = bound->object->querySlider();
        else
            bound->label = bound->object->queryLabel();
        bound->element = bound->object->queryElement();
    }
    // The objects the display writes to must exist; a skin without them is
    // refused here rather than failing at the first update.
    const std::pair<const char*, bool> required[] = {
        {"s_time", display_.timeText.label && display_.timeText.element},
        {"play_bar", display_.playBar.slider && display_.playBar.element},
        {"s_filename", display_.fileNameText.label && display_.fileNameText.element},
        {"s_mono", display_.formatText.label && display_.formatText.element},
        {"s_sizeson", display_.fileSizeText.label && display_.fileSizeText.element}};
    for (const auto& [name, present] : required)
        if (!present)
            throw AppError(QStringLiteral("The skin file %1 has no usable object \"%2\" on the "
                                          "form \"ve3zod\"")
                               .arg(skinPath_, QLatin1String(name)));
}

// --- application events ---

void MainWindow::closeEvent(QCloseEvent* event) {
    emit closing();
    event->accept();
    emit closed();
}

// --- skin events ---

void MainWindow::onSkinClick(ISkinObject* object) {
    dispatchSkinClick(object->getName(), commands_->commandState(), *commands_);
}

void MainWindow::onSkinMouseDown(ISkinObject* object, int, int, int) {
    const SkinPress press = markSkinPress(object->getName());
    if (press.onCommand)
        skinControlPressed_ = true;
    if (press.holdsPlayBar)
        commands_->holdPlayBar();
}

void MainWindow::onSkinMouseUp(ISkinObject* object, int, int, int) {
    handleSkinRelease(object->getName(), commands_->commandState(), *commands_);
}

void MainWindow::showModalAt(QDialog& dialog, int dx) {
    // A dialog the settings dialog left open as an ordinary window cannot
    // turn modal while shown: it is hidden first, then shown modally.
    if (dialog.isVisible() && !dialog.isModal())
        dialog.hide();
    dialog.move(pos() + QPoint(dx, 0));
    dialog.exec();
}

} // namespace varnelo
