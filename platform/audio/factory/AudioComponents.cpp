/*
 * Builds the audio components behind their interfaces. When VARNELO_SOUND_SERVER is "simulated",
 * the mixer, recorder and player made while one of them lives share a single simulated server;
 * otherwise each sound input gets its own shared PulseLines and the player stands alone. The
 * reader, writer, converter and tag component are the same either way.
 */
#include "platform/audio/factory/AudioComponents.h"

#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"
#include "platform/audio/file/SampleConverter.h"
#include "platform/audio/pulse/PulseLineMixer.h"
#include "platform/audio/pulse/PulsePlayer.h"
#include "platform/audio/pulse/PulseRecorder.h"
#include "platform/audio/sim/SimulatedLineMixer.h"
#include "platform/audio/sim/SimulatedPlayer.h"
#include "platform/audio/sim/SimulatedRecorder.h"
#include "platform/audio/sim/SimulatedSoundServer.h"
#include "platform/audio/tags/AudioInfo.h"

namespace varnelo {

namespace {

// The environment is read again on every call, so each component follows the variable as it stands
// when that component is made.
bool simulated() {
    return qEnvironmentVariable("VARNELO_SOUND_SERVER") == QLatin1String("simulated");
}

std::shared_ptr<SimulatedSoundServer> simulatedServer() {
    // Held weakly: components made while another still holds the server share it, and once every
    // holder is gone, the next call makes a fresh server.
    static std::weak_ptr<SimulatedSoundServer> shared;
    auto server = shared.lock();
    if (!server) {
        server = std::make_shared<SimulatedSoundServer>();
        shared = server;
    }
    return server;
}

} // namespace

SoundInput createSoundInput(QObject* recorderParent) {
    SoundInput input;
    if (simulated()) {
        const std::shared_ptr<SimulatedSoundServer> server = simulatedServer();
        input.mixer = std::make_unique<SimulatedLineMixer>(server);
        input.recorder = std::make_unique<SimulatedRecorder>(server, recorderParent);
        return input;
    }
    // The mixer and the recorder share the connection and the line chosen.
    const auto lines = std::make_shared<PulseLines>();
    input.mixer = std::make_unique<PulseLineMixer>(lines);
    input.recorder = std::make_unique<PulseRecorder>(lines, recorderParent);
    return input;
}

std::unique_ptr<IPlayer> createAudioPlayer(QObject* parent) {
    // The player shares the server that the simulated mixer and recorder use, so what it plays and
    // what they record meet there.
    if (simulated())
        return std::make_unique<SimulatedPlayer>(simulatedServer(), parent);
    return std::make_unique<PulsePlayer>(parent);
}

std::unique_ptr<IAudioReader> createAudioReader() {
    return std::make_unique<AudioReader>();
}

std::unique_ptr<IAudioWriter> createAudioWriter() {
    return std::make_unique<AudioWriter>();
}

std::unique_ptr<ISampleConverter> createSampleConverter(int inRate, int inChannels, int outRate,
                                                        int outChannels) {
    return std::make_unique<SampleConverter>(inRate, inChannels, outRate, outChannels);
}

std::unique_ptr<IAudioInfo> createAudioInformation() {
    return std::make_unique<AudioInfo>();
}

} // namespace varnelo
