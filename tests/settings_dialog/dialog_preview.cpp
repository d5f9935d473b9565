// Developer tool: renders the settings dialog's panes and the recording
// source window to PNG files, offscreen, on the simulated sound server.
//   varnelo_dialog_preview [output directory]
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"
#include "platform/audio/sim/SimulatedLineMixer.h"
#include "platform/audio/sim/SimulatedSoundServer.h"
#include "schedule/Schedule.h"
#include "schedule/ScheduleDialog.h"
#include "settings/OutputFolderDialog.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsFile.h"
#include "settings/SourceDialog.h"
#include "tests/recording_source/ShowSequenceFill.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWindow>
#include <cstdio>

using namespace varnelo;

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when the caller set none, and it must be set before
    // QApplication is built, because that is when the platform is picked.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Pictures go to the first argument's directory, or to the current directory when no argument
    // is given.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    // Settings are written to an ini file in a temporary directory, which is removed when main
    // returns.
    QTemporaryDir config;
    SettingsFile settings(config.filePath("Varn.ini"));
    AudioWriter fileWrite;
    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    SimulatedLineMixer mixer(server);
    Schedule schedule(settings);
    ScheduleDialog scheduleDialog(schedule);
    SourceDialog sourceDialog(mixer);
    SettingsDialog settingsDialog(settings, fileWrite, sourceDialog, scheduleDialog);
    OutputFolderDialog folderDialog(settings, settingsDialog);
    // The folder dialog needs the settings dialog to be built first, so the settings dialog gets
    // its pointer to it only afterwards.
    settingsDialog.setOutputFolderDialog(&folderDialog);
    testing::fillLikeShowSequence(sourceDialog, mixer, settings);

    settingsDialog.move(0, 0);
    settingsDialog.show();
    bool ok = true;
    auto save = [&](const QPixmap& picture, const QString& name) {
        // Once any save fails, ok stays false. The save is called before the && so that every
        // later picture is still written.
        ok = picture.save(out.filePath(name)) && ok;
        std::printf("%s\n", qPrintable(out.filePath(name)));
    };
    const char* names[] = {"source", "file", "schedule", "format", "ogg", "about"};
    // The count 6 matches the six entries in names, which map each pane position to its file name.
    for (int position = 0; position < 6; ++position) {
        settingsDialog.showPane(position);
        QPixmap picture = settingsDialog.grab();
        // Windows laid over the dialog are drawn where they stand on screen.
        QPainter painter(&picture);
        for (QWidget* over :
             {static_cast<QWidget*>(&sourceDialog), static_cast<QWidget*>(&scheduleDialog)})
            if (over->isVisible())
                painter.drawPixmap(over->pos() - settingsDialog.pos(), over->grab());
        // The painter is ended before the picture is saved.
        painter.end();
        save(picture, QStringLiteral("dialog-set-%1.png").arg(names[position]));
    }
    sourceDialog.move(0, 0);
    sourceDialog.show();
    save(sourceDialog.grab(), QStringLiteral("dialog-dev.png"));
    sourceDialog.showHelp();
    save(sourceDialog.grab(), QStringLiteral("dialog-dev-help.png"));
    folderDialog.show();
    save(folderDialog.grab(), QStringLiteral("dialog-dir.png"));
    // Exit status 1 means at least one picture failed to save.
    return ok ? 0 : 1;
}
