// Counts beyond 2^31 samples (3e9: about 19 hours at 44100 Hz), where a
// 32-bit count would wrap: the components' sample/time conversions, and the
// engine's counters, time text and length limit fed by the recorder's and
// the player's timer events.
#include "SimEngineRig.h"

#include "platform/audio/pulse/PulsePlayer.h"
#include "platform/audio/pulse/PulseRecorder.h"

#include <functional>
#include <memory>

namespace varnelo::testing {
namespace {

constexpr int64_t kThreeBillion = 3'000'000'000;

struct ConversionCase {
    const char* component;
    int rate;
    // samplesToMs, and msToSamples where the component has it (recorders).
    std::function<int64_t(int64_t)> samplesToMs;
    std::function<int64_t(int64_t)> msToSamples;
};

void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.component << " at " << c.rate;
}

std::vector<ConversionCase> conversionCases() {
    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    std::vector<ConversionCase> cases;
    for (int rate : {44100, 48000}) {
        auto simRecord = std::make_shared<SimulatedRecorder>(server);
        simRecord->setRecordFormat(rate, 2);
        auto simPlayer = std::make_shared<SimulatedPlayer>(server);
        simPlayer->setPlayFormat(rate, 2);
        auto pulseRecord = std::make_shared<PulseRecorder>(std::make_shared<PulseLines>());
        pulseRecord->setRecordFormat(rate, 2);
        auto pulsePlayer = std::make_shared<PulsePlayer>();
        pulsePlayer->setPlayFormat(rate, 2);
        cases.push_back({"simulated recorder", rate,
                         [simRecord](int64_t s) { return simRecord->samplesToMs(s); },
                         [simRecord](int64_t ms) { return simRecord->msToSamples(ms); }});
        cases.push_back({"simulated player", rate,
                         [simPlayer](int64_t s) { return simPlayer->samplesToMs(s); }, nullptr});
        cases.push_back({"sound server recorder", rate,
                         [pulseRecord](int64_t s) { return pulseRecord->samplesToMs(s); },
                         [pulseRecord](int64_t ms) { return pulseRecord->msToSamples(ms); }});
        cases.push_back({"sound server player", rate,
                         [pulsePlayer](int64_t s) { return pulsePlayer->samplesToMs(s); },
                         nullptr});
    }
    return cases;
}

TEST(LongRecordingCounts, EveryComponentConvertsBeyondTwoToThe31Samples) {
    for (const ConversionCase& c : conversionCases()) {
        SCOPED_TRACE(::testing::PrintToString(c));
        // 3e9 samples are 68027210.88 ms at 44100 Hz and 62500000 ms at 48000 Hz.
        const int64_t ms = c.rate == 44100 ? 68'027'210 : 62'500'000;
        EXPECT_EQ(c.samplesToMs(kThreeBillion), ms);
        EXPECT_EQ(c.samplesToMs(kThreeBillion + c.rate), ms + 1000);
        if (c.msToSamples) {
            EXPECT_EQ(c.msToSamples(ms), c.rate == 44100 ? 2'999'999'961 : kThreeBillion);
            // A length limit of 68028 s, as the engine converts it into a cut.
            EXPECT_EQ(c.msToSamples(68'028'000), int64_t{68'028} * c.rate);
        }
    }
}

using LongRecording = SimEngineRig;

// The recorder's timer reports 3e9 samples since the start: the time shows
// 18:53:47 and a limit of 68028 s is not reached; one second later it is,
// and the recording stops with its file finished.
TEST_F(LongRecording, TheTimeAndTheLengthLimitHoldBeyondTwoToThe31Samples) {
    settings_.writeBool("file", "enlength", true);
    settings_.writeBool("file", "rbtime", true);
    settings_.writeString("file", "timet", "68028");
    settings_.writeBool("file", "limit_s", true);
    engine_.startRecording();
    Run(400);
    ASSERT_TRUE(takeOpen(engine_));
    emit recorder_.progressed(kThreeBillion, 0, 0);
    EXPECT_EQ(engine_.shownPosition(), kThreeBillion);
    EXPECT_EQ(display.timeText.text, "Time: 18:53:47");
    EXPECT_TRUE(takeOpen(engine_)) << "stopped before the limit";
    emit recorder_.progressed(int64_t{68'028} * 44100, 0, 0);
    EXPECT_TRUE(
        display.timeText.texts.contains("Time: 18:53:48")); // shown, then cleared by the stop
    EXPECT_FALSE(takeOpen(engine_)) << "the limit did not stop the recording";
    EXPECT_EQ(host.listed, QStringList{out("ZEV.OGG")});
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// The player's timer reports 3e9 samples: the time shows them and the play
// bar stands at its end (the file is shorter).
TEST_F(LongRecording, ThePlayingTimeHoldsBeyondTwoToThe31Samples) {
    const QString path = dir_.filePath("tone.ogg");
    makeToneOgg(writer_, path, 1.0, 440);
    playlist.paths = {path};
    engine_.startPlayback();
    ASSERT_TRUE(playbackOpen(engine_)) << errors.join("; ").toStdString();
    emit player_.progressed(kThreeBillion, 0, 0);
    EXPECT_EQ(engine_.shownPosition(), kThreeBillion);
    EXPECT_EQ(display.timeText.text, "Time: 18:53:47");
    EXPECT_EQ(display.playBar.position, kPlayBarMax);
    engine_.stopPlayback();
}

} // namespace
} // namespace varnelo::testing
