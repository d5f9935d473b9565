/*
 * Builds every object of the program in a fixed order and wires them to each other, to Qt signals
 * and to the error policy; the destructor restores the earlier policy and then tears the objects
 * down in roughly the reverse order. The five dialogs are OnFirstUse holders whose factories
 * capture `this` and dereference members made later in the constructor body, such as mainWindow,
 * listWindow and schedule. That works only because a factory runs at the first get(), which must
 * come after the constructor body has filled those members. The session keeper is fed by a work
 * reader that polls the engine, the commands, the join list and the schedule.
 */
#include "app/Program.h"

#include "app/CommandRouter.h"
#include "app/FileIntake.h"
#include "app/MainWindow.h"
#include "app/SessionKeeper.h"
#include "audio/AudioEngine.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/audio/visual/SpectrumDisplay.h"
#include "platform/core/ErrorReport.h"
#include "platform/shell/DbusDesktopSession.h"
#include "platform/shell/PowerOff.h"
#include "schedule/ComputerShutdown.h"
#include "schedule/Schedule.h"
#include "schedule/ScheduleAhead.h"
#include "schedule/ScheduleDialog.h"
#include "schedule/ScheduleTrigger.h"
#include "settings/OutputFolderDialog.h"
#include "settings/SettingsDialog.h"
#include "settings/SourceDialog.h"
#include "tags/TagEditor.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

namespace varnelo {

Program::Program(SettingsFile& settings, AudioComponentSet audioComponents, const QString& skinPath)
    : components(std::move(audioComponents)), sourceDialog([this] {
          // Shows what mainWindow->sources() holds at this moment: nothing before the show
          // sequence runs, and only the part read before an error if one stopped it.
          auto dialog = std::make_unique<SourceDialog>(*components.lineMixer);
          dialog->showSources(mainWindow->sources());
          return dialog;
      }),
      tagEditor([this, &settings] {
          auto editor = std::make_unique<TagEditor>(*components.audioInfo, settings);
          // Gives the editor the first selected join list item, or nullopt when
          // firstSelectedIndex() is negative (nothing selected).
          editor->setJoinList([list = listWindow.get()]() -> std::optional<TagEditorItem> {
              const int index = list->firstSelectedIndex();
              if (index < 0)
                  return std::nullopt;
              return TagEditorItem{list->itemCaption(index), list->itemPath(index)};
          });
          return editor;
      }),
      settingsDialog(
          [this, &settings] {
              // Dereferencing sourceDialog here makes the source dialog along with this one, while
              // the schedule dialog is only asked for when the callback runs.
              auto dialog = std::make_unique<SettingsDialog>(
                  settings, *components.writer, *sourceDialog,
                  [this]() -> QWidget& { return *scheduleDialog; });
              // What is stored, as a showing loads it: the save a recording start runs on
              // the unseen dialog then rewrites the user's settings unchanged.
              dialog->loadFromSettings();
              return dialog;
          },
          [this](SettingsDialog& dialog) { dialog.setOutputFolderDialog(folderDialog.get()); }),
      folderDialog([this, &settings] {
          // When the settings dialog is made first, its then-callback asks for this dialog, and
          // *settingsDialog returns the one already held, because OnFirstUse stores a window
          // before it runs `then`.
          return std::make_unique<OutputFolderDialog>(settings, *settingsDialog);
      }),
      scheduleDialog([this] { return std::make_unique<ScheduleDialog>(*schedule); }) {
    mainWindow = std::make_unique<MainWindow>(settings, *components.lineMixer, skinPath);
    // The list window gets one reader now plus a factory for fresh readers, and it shares the main
    // window's skin.
    listWindow = std::make_unique<JoinListWindow>(
        *components.reader, [] { return createAudioReader(); }, mainWindow->skin, mainWindow.get());
    CommandDialogs dialogs;
    dialogs.sourceDialog = [this]() -> SourceDialog& { return *sourceDialog; };
    dialogs.tagEditor = [this]() -> TagEditor& { return *tagEditor; };
    dialogs.settingsDialog = [this]() -> SettingsDialog& { return *settingsDialog; };
    dialogs.scheduleDialog = [this]() -> ScheduleDialog& { return *scheduleDialog; };
    commands = std::make_unique<CommandRouter>(*mainWindow, *listWindow, settings,
                                               *components.audioInfo, std::move(dialogs));
    // A playback reads through a reading component of its own, on its own thread.
    engine = std::make_unique<AudioEngine>(
        settings, *components.recorder, *components.writer, [] { return createAudioReader(); },
        *components.player, *mainWindow->spectrum, mainWindow->display(), *listWindow, *commands);
    // The engine needs the commands, so it is made after them and then handed back to them here.
    commands->setEngine(*engine);
    listWindow->setJoinParts(*engine, settings, *components.writer, createSampleConverter,
                             [] { return createAudioReader(); });
    // A source dialog that is already made is refreshed from the show sequence; an unmade one
    // reads mainWindow->sources() when it is made.
    mainWindow->setParts(*listWindow, *commands, [this](const SourceList& sources) {
        if (sourceDialog.made())
            sourceDialog->showSources(sources);
    });

    // The stored schedule acts from the end of the show sequence on, without the dialog.
    schedule = std::make_unique<Schedule>(settings);
    powerOff = std::make_unique<LogindPowerOff>();
    shutdown = std::make_unique<ComputerShutdown>(*commands, *powerOff);
    trigger = std::make_unique<ScheduleTrigger>(*schedule, *commands, *shutdown);
    // The trigger starts only after a completed show sequence, and an error thrown by start() goes
    // through catchErrors.
    QObject::connect(mainWindow.get(), &MainWindow::showSequenceEnded, trigger.get(),
                     [trigger = trigger.get()](bool completed) {
                         if (completed)
                             catchErrors([trigger] { trigger->start(); });
                     });

    // This must run after schedule is made, because the work reader and whenChanged use it.
    makeSession();

    fileIntake = std::make_unique<FileIntake>(*engine, *listWindow);
    fileIntake->acceptDropsOn(mainWindow.get());
    fileIntake->acceptDropsOn(listWindow.get());
    // The intake is told on either outcome of the show sequence, completed or stopped by an error.
    QObject::connect(mainWindow.get(), &MainWindow::showSequenceEnded, fileIntake.get(),
                     &FileIntake::ready);
    QObject::connect(mainWindow.get(), &MainWindow::closing, mainWindow.get(),
                     [commands = commands.get()] { commands->finishAtClose(); });
    // Every error an entry point from Qt catches ends in the commands' error policy.
    previousErrorPolicy_ = installErrorPolicy(
        [commands = commands.get()](const QString& message) { commands->handleError(message); });
}

Program::~Program() {
    // The earlier policy comes back first, so errors during teardown never reach commands that are
    // being destroyed.
    installErrorPolicy(std::move(previousErrorPolicy_));
    // Later objects hold references into earlier ones: the windows made on first use into every
    // object made at the start.
    fileIntake.reset();
    scheduleDialog.reset();
    folderDialog.reset();
    settingsDialog.reset();
    tagEditor.reset();
    sourceDialog.reset();
    sessionKeeper.reset();
    session.reset();
    trigger.reset();
    shutdown.reset();
    powerOff.reset();
    schedule.reset();
    engine.reset();
    commands.reset();
    // The list window holds a reference to mainWindow->skin, so it must go before the main window.
    listWindow.reset();
    mainWindow.reset();
}

void Program::makeSession() {
    session = std::make_unique<DbusDesktopSession>(QGuiApplication::desktopFileName());
    sessionKeeper = std::make_unique<SessionKeeper>(*session, [this](const QDateTime& now) {
        SessionWork work;
        // Called on each update() and each one-second tick, so every read here happens every
        // second.
        work.take = engine->takePhase();
        work.takeFile = engine->takeFileName();
        // joinFiles stays 0, which means no join, unless a join runs.
        if (commands->joinRuns())
            work.joinFiles = listWindow->count();
        work.scheduled = nextScheduledEvent(schedule->acting(), now);
        return work;
    });
    const auto update = [keeper = sessionKeeper.get()] { keeper->update(); };
    QObject::connect(engine.get(), &AudioEngine::takePhaseChanged, sessionKeeper.get(), update);
    // With no join engine, join changes still reach the session within a second through the
    // keeper's timer.
    if (JoinEngine* join = listWindow->joinEngine()) {
        QObject::connect(join, &JoinEngine::joinStarted, sessionKeeper.get(), update);
        QObject::connect(join, &JoinEngine::joinEnded, sessionKeeper.get(), update);
    }
    schedule->whenChanged(update);
    // What was captured before a sleep is on the disk before it; the take
    // goes on in its file on waking.
    QObject::connect(session.get(), &IDesktopSession::sleepComing, engine.get(),
                     [engine = engine.get()] { engine->prepareForSleep(); });
    QObject::connect(session.get(), &IDesktopSession::wokeUp, engine.get(),
                     [engine = engine.get()] { engine->wakeUp(); });
    // A power-off or the session's end finishes the work as the main
    // window's close does.
    const auto finish = [commands = commands.get()] { commands->finishAtClose(); };
    QObject::connect(session.get(), &IDesktopSession::shutdownComing, mainWindow.get(), finish);
    QObject::connect(session.get(), &IDesktopSession::sessionEnding, mainWindow.get(), finish);
    // told_ starts empty, so this first update always tells the session what to hold.
    sessionKeeper->update();
}

QString Program::defaultSkinPath() {
    // The path is built from the executable's directory and does not depend on the working
    // directory.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("du3vor.dll"));
}

} // namespace varnelo
