#include "app/AudioComponentSet.h"

#include "platform/audio/factory/AudioComponents.h"

namespace varnelo {

AudioComponentSet AudioComponentSet::CreateDefault() {
    AudioComponentSet set;
    set.recorder = CreateAudioRecord();
    set.player = CreateAudioPlayer();
    set.writer = CreateAudioFile();
    set.reader = CreateAudioFile();
    set.audioInfo = CreateAudioInformation();
    return set;
}

} // namespace varnelo
