#include "RecordingRig.h"

#include "PulseTestSupport.h"
#include "platform/audio/factory/AudioComponents.h"
#include "settings/SettingsFile.h"

namespace varnelo::testing {

void WriteRawRollOverSettings(SettingsFile& settings, const QString& outDir, int seconds) {
    settings.WriteString("output", "dir", outDir);
    settings.WriteInteger("output", "format", 4);
    settings.WriteBool("file", "enlength", true);
    settings.WriteBool("file", "rbtime", true);
    settings.WriteString("file", "timet", QString::number(seconds));
    settings.WriteBool("file", "limit_n", true);
}

RecordingRig::RecordingRig(SettingsFile& settings)
    : recorder(CreateAudioRecord()), player(CreateAudioPlayer()), writer(CreateAudioFile()),
      engine(settings, *recorder, *writer, CreateAudioFile, *player, visual, display, playlist,
             host) {}

RecordingRig::~RecordingRig() = default;

bool RecordingRig::SelectMonitor() {
    recorder->SelectDevice(0);
    const int line = LineNamed(*recorder, QStringLiteral("Monitor of Null_Output"));
    if (line <= 0)
        return false;
    recorder->SelectLine(line);
    recorder->SetLineSelected(true);
    return true;
}

} // namespace varnelo::testing
