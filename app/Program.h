#pragma once

#include "app/AudioComponentSet.h"
#include "app/OnFirstUse.h"

#include <QString>
#include <functional>
#include <memory>

namespace varnelo {

class FileIntake;
class SettingsFile;
class SourceDialog;
class OutputFolderDialog;
class TagEditor;
class JoinListWindow;
class MainWindow;
class SettingsDialog;

// Every window of the program, created once and kept until the program ends:
// mainWindow and listWindow at the start, in this order; sourceDialog, tagEditor,
// settingsDialog and folderDialog when first asked for (the recording source window showing what
// the show sequence read from the line mixer, the settings dialog loaded from the settings file as
// it is made, the folder dialog made with it); the schedule dialog is the main window's, made
// when first opened. All are top-level windows and
// start hidden; showing mainWindow runs its show sequence. Under a VarneloApplication, the main
// window's error handler takes every error an event handler lets escape while the program lives.
// GUI thread only.
class Program {
public:
    Program(SettingsFile& settings, AudioComponentSet components, const QString& skinPath);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // du3vor.dll in the directory of the running executable.
    static QString DefaultSkinPath();

    std::unique_ptr<MainWindow> mainWindow;
    OnFirstUse<SourceDialog> sourceDialog;
    OnFirstUse<TagEditor> tagEditor;
    OnFirstUse<SettingsDialog> settingsDialog;
    OnFirstUse<OutputFolderDialog> folderDialog;
    std::unique_ptr<JoinListWindow> listWindow;
    // Files from the command line, a later start or a drop on either
    // skinned window, added once the show sequence has ended.
    std::unique_ptr<FileIntake> fileIntake;

private:
    std::function<void(const QString&)> previousErrorHandler_;
};

} // namespace varnelo
