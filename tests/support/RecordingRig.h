#pragma once

// The recording engine on the real sound-server components, outside the
// program's windows (a child process to be killed, a benchmark): nothing is
// listed, tagged or shown. GUI thread only.

#include "PrivateSoundServer.h"
#include "QuietEngineHost.h"
#include "audio/AudioEngine.h"
#include "audio/DisplayObjects.h"
#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "platform/audio/api/ILineMixer.h"
#include "platform/audio/api/IPlayer.h"
#include "platform/audio/api/IRecorder.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/audio/visual/SpectrumDisplay.h"

#include <QTemporaryDir>
#include <memory>

namespace varnelo {
class SettingsFile;
}

namespace varnelo::testing {

// Recordings as RAW (every sample as captured) into `outDir`, going on in a
// new file every `seconds`.
void writeRawRollOverSettings(SettingsFile& settings, const QString& outDir, int seconds);

class RecordingRig {
public:
    explicit RecordingRig(SettingsFile& settings);
    RecordingRig(SettingsFile& settings, SoundInput input);
    ~RecordingRig();

    // Chooses the private daemon's null sink monitor as the recording line,
    // as the main window's show does; false when there is no such line.
    bool selectMonitor();

    DisplayObjects display;
    QuietEngineHost host;
    EmptyPlaylist playlist;
    std::unique_ptr<ILineMixer> mixer;
    std::unique_ptr<IRecorder> recorder;
    std::unique_ptr<IPlayer> player;
    std::unique_ptr<IAudioWriter> writer;
    SpectrumDisplay visual;
    AudioEngine engine; // after the components it uses
};

} // namespace varnelo::testing
