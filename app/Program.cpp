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

Program::Program(SettingsFile& settings, AudioComponentSet components, const QString& skinPath) {
    mainWindow = std::make_unique<MainWindow>(settings, std::move(components), skinPath);
    sourceDialog = std::make_unique<SourceDialog>(*mainWindow->lineMixer);
    tagEditor = std::make_unique<TagEditor>(*mainWindow->audioInfo, settings);
    settingsDialog = std::make_unique<SettingsDialog>(
        settings, *mainWindow->writer, *sourceDialog,
        [main = mainWindow.get()]() -> QWidget& { return main->scheduleDialog(); });
    folderDialog = std::make_unique<OutputFolderDialog>(settings, *settingsDialog);
    listWindow = std::make_unique<JoinListWindow>(
        mainWindow->State(), *mainWindow->reader, [] { return createAudioReader(); },
        mainWindow->skin, mainWindow.get());
    listWindow->SetJoinParts(settings, *mainWindow->writer, CreateSampleConverter,
                             [] { return createAudioReader(); });
    settingsDialog->SetOutputFolderDialog(folderDialog.get());
    tagEditor->SetJoinList([list = listWindow.get()]() -> std::optional<TagEditorItem> {
        const int index = list->FirstSelectedIndex();
        if (index < 0)
            return std::nullopt;
        return TagEditorItem{list->ItemCaption(index), list->ItemPath(index)};
    });
    mainWindow->SetWindows(
        {sourceDialog.get(), tagEditor.get(), settingsDialog.get(), listWindow.get()});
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
    // In reverse order: later windows hold references into earlier ones.
    fileIntake.reset();
    listWindow.reset();
    folderDialog.reset();
    settingsDialog.reset();
    tagEditor.reset();
    sourceDialog.reset();
    mainWindow.reset();
}

QString Program::DefaultSkinPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("du3vor.dll"));
}

} // namespace varnelo
