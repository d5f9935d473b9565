#pragma once

#include "platform/audio/api/IAudioFile.h"
#include "platform/audio/api/IAudioInfo.h"
#include "platform/audio/api/IPlayer.h"
#include "platform/audio/api/IRecorder.h"
#include "platform/audio/api/ISampleConverter.h"

#include <memory>

namespace varnelo {

// The program's audio components. With VARNELO_SOUND_SERVER=simulated in the
// environment the recorder and player use the simulated sound server (one
// shared instance); otherwise the desktop's sound server.
std::unique_ptr<IRecorder> CreateAudioRecord(QObject* parent = nullptr);
std::unique_ptr<IPlayer> CreateAudioPlayer(QObject* parent = nullptr);
std::unique_ptr<IAudioFile> CreateAudioFile();
std::unique_ptr<IAudioInfo> CreateAudioInformation();
std::unique_ptr<ISampleConverter> CreateSampleConverter(int inRate, int inChannels, int outRate,
                                                        int outChannels);

} // namespace varnelo
