#include "app/Program.h"

#include "app/FileIntake.h"
#include "app/Tfm_main.h"
#include "app/VarneloApplication.h"
#include "joiner/Tfm_list.h"
#include "platform/audio/factory/AudioComponents.h"
#include "schedule/Tfm_sche.h"
#include "settings/Tfm_dev.h"
#include "settings/Tfm_dir.h"
#include "settings/Tfm_set.h"
#include "tags/Tfm_id3.h"
#include "ui/DialogStyle.h"

#include <QCoreApplication>
#include <QDir>

namespace varnelo {

Program::Program(SettingsFile& settings, AudioComponentSet components, const QString& skinPath) {
    fm_main = std::make_unique<Tfm_main>(settings, std::move(components), skinPath);
    fm_sche = std::make_unique<Tfm_sche>(settings);
    fm_dev = std::make_unique<Tfm_dev>(*fm_main->AudioRecord1);
    fm_id3 = std::make_unique<Tfm_id3>(*fm_main->AudioInformation21, settings);
    // The tag editor wears the dialogs' look like every other window.
    ApplyDialogStyle(*fm_id3);
    fm_set = std::make_unique<Tfm_set>(settings, *fm_main->AudioFileWrite, *fm_dev, *fm_sche);
    fm_dir = std::make_unique<Tfm_dir>(settings, *fm_set);
    fm_list = std::make_unique<Tfm_list>(fm_main->State(), *fm_main->AudioFilepaly, fm_main->Skin1,
                                         fm_main.get());
    fm_list->SetJoinParts(settings, *fm_main->AudioFileWrite, CreateSampleConverter,
                          [] { return CreateAudioFile(); });
    fm_set->SetDirectoryDialog(fm_dir.get());
    fm_id3->SetJoinList([list = fm_list.get()]() -> std::optional<TagEditorItem> {
        const int index = list->FirstSelectedIndex();
        if (index < 0)
            return std::nullopt;
        return TagEditorItem{list->ItemCaption(index), list->ItemPath(index)};
    });
    fm_main->SetWindows(
        {fm_sche.get(), fm_dev.get(), fm_id3.get(), fm_set.get(), fm_dir.get(), fm_list.get()});
    fileIntake = std::make_unique<FileIntake>(fm_main->State(), *fm_list);
    fileIntake->AcceptDropsOn(fm_main.get());
    fileIntake->AcceptDropsOn(fm_list.get());
    QObject::connect(fm_main.get(), &Tfm_main::ShowSequenceEnded, fileIntake.get(),
                     &FileIntake::Ready);
    // Every error an event handler lets escape ends in the main window's handler.
    if (VarneloApplication* app = VarneloApplication::Instance()) {
        previousErrorHandler_ =
            app->SetErrorHandler([main = fm_main.get()](const QString& message) {
                main->ApplicationEvents1Exception(message);
            });
    }
}

Program::~Program() {
    if (VarneloApplication* app = VarneloApplication::Instance())
        app->SetErrorHandler(std::move(previousErrorHandler_));
    // In reverse order: later windows hold references into earlier ones.
    fileIntake.reset();
    fm_list.reset();
    fm_dir.reset();
    fm_set.reset();
    fm_id3.reset();
    fm_dev.reset();
    fm_sche.reset();
    fm_main.reset();
}

QString Program::DefaultSkinPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("du3vor.dll"));
}

} // namespace varnelo
