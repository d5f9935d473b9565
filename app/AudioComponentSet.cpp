/*
 * Fills each field from the platform factories; the sound input's mixer and recorder come from one
 * call and are moved out into their own fields.
 */
#include "app/AudioComponentSet.h"

#include "platform/audio/factory/AudioComponents.h"

namespace varnelo {

AudioComponentSet AudioComponentSet::createDefault() {
    AudioComponentSet set;
    SoundInput input = createSoundInput();
    set.lineMixer = std::move(input.mixer);
    set.recorder = std::move(input.recorder);
    set.player = createAudioPlayer();
    set.writer = createAudioWriter();
    set.reader = createAudioReader();
    set.audioInfo = createAudioInformation();
    return set;
}

} // namespace varnelo
