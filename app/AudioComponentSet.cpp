#include "app/AudioComponentSet.h"

#include "platform/audio/factory/AudioComponents.h"

namespace varnelo {

AudioComponentSet AudioComponentSet::CreateDefault() {
    AudioComponentSet set;
    SoundInput input = createSoundInput();
    set.lineMixer = std::move(input.mixer);
    set.recorder = std::move(input.recorder);
    set.player = CreateAudioPlayer();
    set.writer = createAudioWriter();
    set.reader = createAudioReader();
    set.audioInfo = CreateAudioInformation();
    return set;
}

} // namespace varnelo
