#include "RecordingRig.h"

#include "PulseTestSupport.h"
#include "platform/audio/factory/AudioComponents.h"
#include "settings/SettingsFile.h"

#include <QProcess>

namespace varnelo::testing {

namespace {
const QString kDaemonScript = QStringLiteral(VARNELO_SOURCE_DIR "/tests/support/pulse-daemon.sh");
}

PrivateSoundServer::PrivateSoundServer() {
    started_ = dir_.isValid() && QProcess::execute(kDaemonScript, {"start", dir_.path()}) == 0;
    if (started_)
        qputenv("PULSE_SERVER", ("unix:" + dir_.path() + "/native").toLocal8Bit());
}

PrivateSoundServer::~PrivateSoundServer() {
    if (started_)
        QProcess::execute(kDaemonScript, {"stop", dir_.path()});
}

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
      engine(state, settings, *recorder, *writer, CreateAudioFile, *player, visual, display,
             playlist, host) {}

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
