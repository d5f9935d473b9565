#pragma once

#include "app/AudioComponentSet.h"
#include "app/OnFirstUse.h"

#include <QString>
#include <functional>
#include <memory>

namespace varnelo {

class AudioEngine;
class CommandRouter;
class ComputerShutdown;
class FileIntake;
class IDesktopSession;
class IPowerOff;
class JoinListWindow;
class MainWindow;
class OutputFolderDialog;
class Schedule;
class ScheduleDialog;
class ScheduleTrigger;
class SessionKeeper;
class SettingsDialog;
class SettingsFile;
class SourceDialog;
class TagEditor;

// Every object of the program, made here once and kept until the program
// ends: the audio components, the main window and the join list window, the
// commands, the audio engine, the live schedule with its trigger and the
// automatic power-off, and the desktop session with its keeper, in this order. The recording source
// window, the tag editor, the settings dialog with its output folder dialog and the schedule dialog
// are made when first asked for (the recording source window showing what the show sequence read
// from the line mixer, the settings dialog loaded from the settings file as it is made). All
// windows are top-level and start hidden; showing mainWindow runs its show sequence, after which
// the schedule acts. While the program lives, every error an entry point from Qt catches goes to
// the commands' error policy. GUI thread only.
class Program {
public:
    Program(SettingsFile& settings, AudioComponentSet components, const QString& skinPath);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // du3vor.dll in the directory of the running executable.
    static QString defaultSkinPath();

    AudioComponentSet components;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<JoinListWindow> listWindow;
    std::unique_ptr<CommandRouter> commands;
    std::unique_ptr<AudioEngine> engine;
    // The live schedule, which the dialog shows and the trigger acts on.
    std::unique_ptr<Schedule> schedule;
    std::unique_ptr<IPowerOff> powerOff;
    std::unique_ptr<ComputerShutdown> shutdown;
    std::unique_ptr<ScheduleTrigger> trigger;
    // The desktop session, kept told of the work: sleep and logout held off,
    // a take finished or flushed when the session ends or the computer sleeps.
    std::unique_ptr<IDesktopSession> session;
    std::unique_ptr<SessionKeeper> sessionKeeper;
    OnFirstUse<SourceDialog> sourceDialog;
    OnFirstUse<TagEditor> tagEditor;
    OnFirstUse<SettingsDialog> settingsDialog;
    OnFirstUse<OutputFolderDialog> folderDialog;
    OnFirstUse<ScheduleDialog> scheduleDialog;
    // Files from the command line, a later start or a drop on either
    // skinned window, added once the show sequence has ended.
    std::unique_ptr<FileIntake> fileIntake;

private:
    void makeSession();

    std::function<void(const QString&)> previousErrorPolicy_;
};

} // namespace varnelo
