// Without a reachable sound server (this binary's PULSE_SERVER leads nowhere).
#include "platform/audio/factory/AudioComponents.h"
#include "platform/audio/pulse/PulseLineMixer.h"
#include "platform/audio/pulse/PulsePlayer.h"
#include "platform/audio/pulse/PulseRecorder.h"
#include "platform/core/AppError.h"

#include <gtest/gtest.h>

using namespace varnelo;

TEST(NoSoundServer, NoDeviceAClearRecordingErrorAndAPlayerError) {
    // Mixer and recorder share one PulseLines, so both see the same missing server.
    const auto lines = std::make_shared<PulseLines>();
    PulseLineMixer mixer(lines);
    PulseRecorder rec(lines);
    EXPECT_EQ(mixer.deviceLastIndex(), -1);
    EXPECT_EQ(mixer.deviceLineCount(), 0);
    mixer.selectLine(1);
    EXPECT_EQ(mixer.lineVolume(), 0);
    EXPECT_FALSE(mixer.lineSelected());
    rec.setRecordFormat(44100, 2);
    try {
        rec.startRecord();
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(),
                  "No sound server is running: start PulseAudio or PipeWire to record.");
    }

    PulsePlayer player;
    player.setPlayFormat(44100, 2);
    try {
        player.startPlay();
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "Cannot play: no sound server is running (start PulseAudio or "
                               "PipeWire).");
    }
}

// The factory picks the simulated server only when asked to, and then shares one.
TEST(NoSoundServer, TheFactoryUsesTheSimulatedServerOnlyWhenAskedTo) {
    // Unset, the factory uses the real server, which this binary cannot reach: no device, and a
    // player that throws on start.
    qunsetenv("VARNELO_SOUND_SERVER");
    EXPECT_EQ(createSoundInput().mixer->deviceLastIndex(), -1);
    EXPECT_THROW(createAudioPlayer()->startPlay(), AppError);

    qputenv("VARNELO_SOUND_SERVER", "simulated");
    auto first = createSoundInput().mixer;
    auto second = createSoundInput().mixer;
    ASSERT_EQ(first->deviceLastIndex(), 0);
    EXPECT_EQ(first->deviceName(), "Simulated Sound Card");
    first->selectLine(3);
    first->setLineSelected(true);
    first->setLineVolume(1234);
    second->selectLine(3);
    EXPECT_TRUE(second->lineSelected());
    EXPECT_EQ(second->lineVolume(), 1234);
    auto player = createAudioPlayer();
    player->setPlayFormat(44100, 2);
    EXPECT_NO_THROW(player->startPlay());
    // Cleared again so later tests in the same process get the real server.
    qunsetenv("VARNELO_SOUND_SERVER");
}
