#include "RecordingRig.h"

#include "PulseTestSupport.h"
#include "platform/audio/factory/AudioComponents.h"
#include "settings/SettingsFile.h"

namespace varnelo::testing {

void WriteRawRollOverSettings(SettingsFile& settings, const QString& outDir, int seconds) {
    settings.WriteString("output", "dir", outDir);
    settings.WriteBool("output", "rb_cust", true); // parts named "ZEV.raw", "ZEV-2.raw"...
    settings.WriteInteger("output", "format", 4);
    settings.WriteBool("file", "enlength", true);
    settings.WriteBool("file", "rbtime", true);
    settings.WriteString("file", "timet", QString::number(seconds));
    settings.WriteBool("file", "limit_n", true);
}

RecordingRig::RecordingRig(SettingsFile& settings) : RecordingRig(settings, createSoundInput()) {}

RecordingRig::RecordingRig(SettingsFile& settings, SoundInput input)
    : mixer(std::move(input.mixer)), recorder(std::move(input.recorder)),
      player(CreateAudioPlayer()), writer(createAudioWriter()),
      engine(settings, *recorder, *writer, createAudioReader, *player, visual, display, playlist,
             host) {}

RecordingRig::~RecordingRig() = default;

bool RecordingRig::SelectMonitor() {
    mixer->SelectDevice(0);
    const int line = LineNamed(*mixer, QStringLiteral("Monitor of Null_Output"));
    if (line <= 0)
        return false;
    mixer->SelectLine(line);
    mixer->SetLineSelected(true);
    return true;
}

} // namespace varnelo::testing
