#include "app/Program.h"

#include "app/FileIntake.h"
#include "app/MainWindow.h"
#include "app/VarneloApplication.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/factory/AudioComponents.h"
#include "schedule/ScheduleDialog.h"
#include "settings/OutputFolderDialog.h"
#include "settings/SettingsDialog.h"
#include "settings/SourceDialog.h"
#include "tags/TagEditor.h"

#include <QCoreApplication>
#include <QDir>

namespace varnelo {

Program::Program(SettingsFile& settings, AudioComponentSet components, const QString& skinPath)
    : sourceDialog([this] {
          auto dialog = std::make_unique<SourceDialog>(*mainWindow->lineMixer);
          dialog->ShowSources(mainWindow->Sources());
          return dialog;
      }),
      tagEditor([this, &settings] {
          auto editor = std::make_unique<TagEditor>(*mainWindow->audioInfo, settings);
          editor->SetJoinList([list = listWindow.get()]() -> std::optional<TagEditorItem> {
              const int index = list->FirstSelectedIndex();
              if (index < 0)
                  return std::nullopt;
              return TagEditorItem{list->ItemCaption(index), list->ItemPath(index)};
          });
          return editor;
      }),
      settingsDialog(
          [this, &settings] {
              auto dialog = std::make_unique<SettingsDialog>(
                  settings, *mainWindow->writer, *sourceDialog,
                  [main = mainWindow.get()]() -> QWidget& { return main->scheduleDialog(); });
              // What is stored, as a showing loads it: the save a recording start runs on
              // the unseen dialog then rewrites the user's settings unchanged.
              dialog->LoadFromSettings();
              return dialog;
          },
          [this](SettingsDialog& dialog) { dialog.SetOutputFolderDialog(folderDialog.get()); }),
      folderDialog([this, &settings] {
          return std::make_unique<OutputFolderDialog>(settings, *settingsDialog);
      }) {
    mainWindow = std::make_unique<MainWindow>(settings, std::move(components), skinPath);
    listWindow = std::make_unique<JoinListWindow>(
        mainWindow->State(), *mainWindow->reader, [] { return createAudioReader(); },
        mainWindow->skin, mainWindow.get());
    listWindow->SetJoinParts(settings, *mainWindow->writer, CreateSampleConverter,
                             [] { return createAudioReader(); });
    ProgramWindows windows;
    windows.sourceDialog = [this]() -> SourceDialog& { return *sourceDialog; };
    windows.showSources = [this](const SourceList& sources) {
        if (sourceDialog.made())
            sourceDialog->ShowSources(sources);
    };
    windows.tagEditor = [this]() -> TagEditor& { return *tagEditor; };
    windows.settingsDialog = [this]() -> SettingsDialog& { return *settingsDialog; };
    windows.listWindow = listWindow.get();
    mainWindow->SetWindows(windows);
    fileIntake = std::make_unique<FileIntake>(mainWindow->State(), *listWindow);
    fileIntake->AcceptDropsOn(mainWindow.get());
    fileIntake->AcceptDropsOn(listWindow.get());
    QObject::connect(mainWindow.get(), &MainWindow::ShowSequenceEnded, fileIntake.get(),
                     &FileIntake::Ready);
    // Every error an event handler lets escape ends in the main window's handler.
    if (VarneloApplication* app = VarneloApplication::Instance()) {
        previousErrorHandler_ = app->SetErrorHandler(
            [main = mainWindow.get()](const QString& message) { main->HandleError(message); });
    }
}

Program::~Program() {
    if (VarneloApplication* app = VarneloApplication::Instance())
        app->SetErrorHandler(std::move(previousErrorHandler_));
    // Later windows hold references into earlier ones: the windows made on first use into every
    // window made at the start.
    fileIntake.reset();
    folderDialog.reset();
    settingsDialog.reset();
    tagEditor.reset();
    sourceDialog.reset();
    listWindow.reset();
    mainWindow.reset();
}

QString Program::DefaultSkinPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("du3vor.dll"));
}

} // namespace varnelo
