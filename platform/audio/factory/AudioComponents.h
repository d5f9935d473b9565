#pragma once

#include "platform/audio/api/IAudioInfo.h"
#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "platform/audio/api/ILineMixer.h"
#include "platform/audio/api/IPlayer.h"
#include "platform/audio/api/IRecorder.h"
#include "platform/audio/api/ISampleConverter.h"

#include <memory>

namespace varnelo {

// The program's audio components. With VARNELO_SOUND_SERVER=simulated in the
// environment the line mixer, recorder and player use the simulated sound
// server (one shared instance); otherwise the desktop's sound server.

// The line mixer and the capture of one connection to the sound server: the
// recorder records the line the mixer chose. Either may go first.
struct SoundInput {
    std::unique_ptr<ILineMixer> mixer;
    std::unique_ptr<IRecorder> recorder;
};
SoundInput createSoundInput(QObject* recorderParent = nullptr);
std::unique_ptr<IPlayer> createAudioPlayer(QObject* parent = nullptr);
std::unique_ptr<IAudioReader> createAudioReader();
std::unique_ptr<IAudioWriter> createAudioWriter();
std::unique_ptr<IAudioInfo> createAudioInformation();
std::unique_ptr<ISampleConverter> createSampleConverter(int inRate, int inChannels, int outRate,
                                                        int outChannels);

} // namespace varnelo
