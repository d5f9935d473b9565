#pragma once

#include "platform/audio/api/IAudioInfo.h"
#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "platform/audio/api/ILineMixer.h"
#include "platform/audio/api/IPlayer.h"
#include "platform/audio/api/IRecorder.h"

#include <memory>

namespace varnelo {

// The audio components that sit on the main window. The program makes the
// real ones (the desktop's sound server, or the simulated one when
// VARNELO_SOUND_SERVER=simulated); tests hand in their own.
struct AudioComponentSet {
    std::unique_ptr<ILineMixer> lineMixer;
    std::unique_ptr<IRecorder> recorder;
    std::unique_ptr<IPlayer> player;
    std::unique_ptr<IAudioWriter> writer;
    std::unique_ptr<IAudioReader> reader;
    std::unique_ptr<IAudioInfo> audioInfo;

    static AudioComponentSet createDefault();
};

} // namespace varnelo
