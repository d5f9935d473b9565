#pragma once

// The dialogs wired as the program wires them, on a private settings file,
// the real file component (its encoder answers the OGG check) and the
// simulated sound server. Message boxes are recorded, not shown.
#include "MessageBoxCapture.h"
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

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace varnelo::testing {

// `settingsName`: the settings file, in the rig's own folder unless absolute.
struct DialogRig {
    explicit DialogRig(const QString& settingsName = QStringLiteral("Varn.ini"),
                       IAudioWriter* fileWriteOverride = nullptr)
        : settings(QDir::isAbsolutePath(settingsName) ? settingsName : dir.filePath(settingsName)),
          server(std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual)),
          mixer(server), schedule(settings), scheduleDialog(schedule), sourceDialog(mixer),
          settingsDialog(settings, fileWriteOverride ? *fileWriteOverride : fileWrite, sourceDialog,
                         scheduleDialog),
          folderDialog(settings, settingsDialog) {
        settingsDialog.setOutputFolderDialog(&folderDialog);
    }

    bool settingsFileExists() const { return QFile::exists(settings.path()); }
    QByteArray settingsBytes() const {
        QFile file(settings.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    SettingsFile settings;
    AudioWriter fileWrite;
    std::shared_ptr<SimulatedSoundServer> server;
    SimulatedLineMixer mixer;
    Schedule schedule;
    ScheduleDialog scheduleDialog;
    SourceDialog sourceDialog;
    SettingsDialog settingsDialog;
    OutputFolderDialog folderDialog;
    MessageBoxCapture boxes;
};

} // namespace varnelo::testing
