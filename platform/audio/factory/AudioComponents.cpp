#include "platform/audio/factory/AudioComponents.h"

#include "platform/audio/file/AudioFile.h"
#include "platform/audio/file/SampleConverter.h"
#include "platform/audio/pulse/PulsePlayer.h"
#include "platform/audio/pulse/PulseRecorder.h"
#include "platform/audio/sim/SimulatedPlayer.h"
#include "platform/audio/sim/SimulatedRecorder.h"
#include "platform/audio/sim/SimulatedSoundServer.h"
#include "platform/audio/tags/AudioInfo.h"

namespace varnelo {

namespace {

bool simulated() {
    return qEnvironmentVariable("VARNELO_SOUND_SERVER") == QLatin1String("simulated");
}

std::shared_ptr<SimulatedSoundServer> simulatedServer() {
    static std::weak_ptr<SimulatedSoundServer> shared;
    auto server = shared.lock();
    if (!server) {
        server = std::make_shared<SimulatedSoundServer>();
        shared = server;
    }
    return server;
}

} // namespace

std::unique_ptr<IRecorder> CreateAudioRecord(QObject* parent) {
    if (simulated())
        return std::make_unique<SimulatedRecorder>(simulatedServer(), parent);
    return std::make_unique<PulseRecorder>(parent);
}

std::unique_ptr<IPlayer> CreateAudioPlayer(QObject* parent) {
    if (simulated())
        return std::make_unique<SimulatedPlayer>(simulatedServer(), parent);
    return std::make_unique<PulsePlayer>(parent);
}

std::unique_ptr<IAudioFile> CreateAudioFile() {
    return std::make_unique<AudioFile>();
}

std::unique_ptr<ISampleConverter> CreateSampleConverter(int inRate, int inChannels, int outRate,
                                                        int outChannels) {
    return std::make_unique<SampleConverter>(inRate, inChannels, outRate, outChannels);
}

std::unique_ptr<IAudioInfo> CreateAudioInformation() {
    return std::make_unique<AudioInfo>();
}

} // namespace varnelo
