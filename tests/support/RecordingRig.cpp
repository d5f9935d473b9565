/*
 * Sets up the recording engine for tests on the components that createSoundInput,
 * createAudioPlayer and createAudioWriter return, and writes the settings for RAW takes that roll
 * over to a new file. The rig owns the mixer, recorder, player and writer, and its engine holds
 * references to them, so they must outlive it.
 */
#include "RecordingRig.h"

#include "PulseTestSupport.h"
#include "platform/audio/factory/AudioComponents.h"
#include "settings/SettingsFile.h"

namespace varnelo::testing {

// Writes all seven keys on each call, so any earlier values are overwritten; `seconds` is stored
// as text under "timet".
void writeRawRollOverSettings(SettingsFile& settings, const QString& outDir, int seconds) {
    settings.writeString("output", "dir", outDir);
    settings.writeBool("output", "rb_cust", true); // parts named "ZEV.raw", "ZEV-2.raw"...
    settings.writeInteger("output", "format", 4);
    settings.writeBool("file", "enlength", true);
    settings.writeBool("file", "rbtime", true);
    settings.writeString("file", "timet", QString::number(seconds));
    settings.writeBool("file", "limit_n", true);
}

// Delegates to the second constructor with the input that createSoundInput makes.
RecordingRig::RecordingRig(SettingsFile& settings) : RecordingRig(settings, createSoundInput()) {}

// Members are built in the header's declaration order, not this list's. The engine comes last
// there, so the recorder, writer and player it dereferences already exist.
RecordingRig::RecordingRig(SettingsFile& settings, SoundInput input)
    : mixer(std::move(input.mixer)), recorder(std::move(input.recorder)),
      player(createAudioPlayer()), writer(createAudioWriter()),
      engine(settings, *recorder, *writer, createAudioReader, *player, visual, display, playlist,
             host) {}

RecordingRig::~RecordingRig() = default;

bool RecordingRig::selectMonitor() {
    mixer->selectDevice(0);
    // Device 0 is selected first so that the line is looked up on it; a result of zero or below
    // returns false and chooses no line.
    const int line = lineNamed(*mixer, QStringLiteral("Monitor of Null_Output"));
    if (line <= 0)
        return false;
    mixer->selectLine(line);
    mixer->setLineSelected(true);
    return true;
}

} // namespace varnelo::testing
