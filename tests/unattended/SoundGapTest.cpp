// The silence of a take whose sound went away, on a clock driven by hand.
#include "platform/audio/blocks/SoundGap.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace varnelo {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kSecond = 1000 * kMs;

struct HandClock {
    int64_t ns = 0;
    SoundGap::Clock clock() {
        return [this] { return ns; };
    }
};

// Silent frames a gap owes at `elapsedNs` from its start: every whole sample
// period that went by, counted in microseconds as the take's clock does.
int64_t owed(int64_t elapsedNs, int rate) {
    return elapsedNs / 1000 * rate / 1'000'000;
}

struct PaceCase {
    const char* name;
    int rate;
    int64_t tickNs;   // the recorder's timer
    int64_t lengthNs; // how long the gap lasts
};

class SoundGapPace : public ::testing::TestWithParam<PaceCase> {};

// Silence is handed on at the clock's pace: after each tick the gap holds
// exactly the samples the clock says went by, never one more, so hours of
// ticks at any rate add up without drift.
TEST_P(SoundGapPace, EverySampleTheClockSaysWentByOnceAndNoMore) {
    const PaceCase& c = GetParam();
    HandClock hand;
    hand.ns = 7 * kSecond + 123; // the monotonic clock does not start at 0
    SoundGap gap(hand.clock());
    gap.setRate(c.rate);
    const int64_t start = hand.ns;
    ASSERT_TRUE(gap.lose(start));
    int64_t handedOn = 0;
    while (hand.ns - start < c.lengthNs) {
        hand.ns = std::min(hand.ns + c.tickNs, start + c.lengthNs);
        const int64_t due = gap.takeDueNow(false);
        ASSERT_GE(due, 0);
        handedOn += due;
        ASSERT_EQ(handedOn, owed(hand.ns - start, c.rate)) << "at " << hand.ns - start << " ns";
    }
    EXPECT_EQ(handedOn, gap.silentFrames());
    // A whole number of seconds is a whole number of samples.
    EXPECT_EQ(handedOn, c.lengthNs / kSecond * c.rate);
    EXPECT_EQ(gap.takeDueNow(false), 0); // asked again at the same time: nothing more
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundGapPace,
    ::testing::Values(PaceCase{"Cd100msFor10s", 44100, 100 * kMs, 10 * kSecond},
                      PaceCase{"Telephony37msFor10s", 8000, 37 * kMs, 10 * kSecond},
                      PaceCase{"Odd11025At33msFor1min", 11025, 33'333'333, 60 * kSecond},
                      PaceCase{"Studio192kAt1msFor5s", 192000, 1 * kMs, 5 * kSecond},
                      PaceCase{"Cd100msFor3h", 44100, 100 * kMs, int64_t(3) * 3600 * kSecond},
                      PaceCase{"Dvd48kAt20msFor1h", 48000, 20 * kMs, 3600 * kSecond},
                      PaceCase{"Cd7sFor24h", 44100, 7 * kSecond + 1, int64_t(24) * 3600 * kSecond}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct RejoinCase {
    const char* name;
    int64_t silenceUpToNs; // where the ticks before the sound left the silence
    bool awaiting;         // the stream was back at that tick: the margin applies
    int64_t frames;        // the first sound after the gap
    int64_t arrivedNs;     // when it arrived
    int64_t silenceAtEnd;  // silent frames in the whole gap
};

class SoundGapRejoin : public ::testing::TestWithParam<RejoinCase> {};

// The gap ends where its first sound begins: the sound arrived a moment after
// it was taken in, so silence is added up to its start and never more, even
// when the ticks already handed on silence past it.
TEST_P(SoundGapRejoin, TheSilenceEndsWhereTheFirstSoundBegins) {
    const RejoinCase& c = GetParam();
    HandClock hand;
    SoundGap gap(hand.clock());
    gap.setRate(44100);
    ASSERT_TRUE(gap.lose(0));
    hand.ns = c.silenceUpToNs + (c.awaiting ? SoundGap::kRejoinMarginNs : 0);
    const int64_t before = gap.takeDueNow(c.awaiting);
    EXPECT_EQ(before, owed(c.silenceUpToNs, 44100));
    const int64_t rest = gap.end(c.frames, c.arrivedNs);
    EXPECT_GE(rest, 0);
    EXPECT_EQ(before + rest, c.silenceAtEnd);
    EXPECT_FALSE(gap.lasts());
    // Over: the clock going on adds nothing.
    hand.ns += 10 * kSecond;
    EXPECT_EQ(gap.takeDueNow(false), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundGapRejoin,
    ::testing::Values(
        // 20 ms of sound arriving at 2.05 s began at 2.03 s: 89523 frames.
        RejoinCase{"SoundAfterTheTick", 2 * kSecond, true, 882, 2050 * kMs, 89523},
        // Arrived while the margin held the silence back: placed where it began
        // (2.06 s), the silence filled up to there.
        RejoinCase{"SoundWithinTheMargin", 2 * kSecond, true, 882, 2080 * kMs, 90846},
        // The ticks handed on silence up to 2 s; the sound began at 1.95 s:
        // the silence stays as it is (what is handed on is not taken back).
        RejoinCase{"SoundThatBeganBeforeTheTick", 2 * kSecond, false, 4410, 2050 * kMs, 88200},
        // The sound took in before the gap's start: no silence at all.
        RejoinCase{"AtOnce", 0, false, 44100, 500 * kMs, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A second loss while the gap lasts (the line came back and went again
// before any sound) is the same gap: nothing starts over or counts twice.
TEST(SoundGap, ASecondLossDuringAGapGoesOnWithTheSameGap) {
    HandClock hand;
    SoundGap gap(hand.clock());
    gap.setRate(48000);
    ASSERT_TRUE(gap.lose(1 * kSecond));
    hand.ns = 3 * kSecond;
    EXPECT_EQ(gap.takeDueNow(false), 2 * 48000);
    EXPECT_FALSE(gap.lose(2900 * kMs)); // lost again
    hand.ns = 4 * kSecond;
    EXPECT_EQ(gap.takeDueNow(false), 48000);
    EXPECT_EQ(gap.silentFrames(), 3 * 48000);
    // Once it ended, a loss begins a new gap, counted from its own start.
    EXPECT_EQ(gap.end(480, 4 * kSecond), 0);
    ASSERT_TRUE(gap.lose(5 * kSecond));
    hand.ns = 5500 * kMs;
    EXPECT_EQ(gap.takeDueNow(false), 24000);
    EXPECT_EQ(gap.silentFrames(), 24000);
}

// A resume while the sound is away starts the gap at the resume; a cleared
// gap (a new take) owes nothing.
TEST(SoundGap, AResumeBeginsTheGapAndANewTakeClearsIt) {
    HandClock hand;
    hand.ns = 10 * kSecond;
    SoundGap gap(hand.clock());
    gap.setRate(22050);
    gap.begin(gap.now());
    hand.ns += 2 * kSecond;
    EXPECT_EQ(gap.takeDueNow(false), 44100);
    gap.clear();
    EXPECT_FALSE(gap.lasts());
    hand.ns += 2 * kSecond;
    EXPECT_EQ(gap.takeDueNow(false), 0);
    EXPECT_EQ(gap.silentFrames(), 0);
}

} // namespace
} // namespace varnelo
