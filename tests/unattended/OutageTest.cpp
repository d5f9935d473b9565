// A take on a real PulseAudio daemon goes on through the daemon killed and
// started again, or its recorded line unloaded and loaded again: one file,
// as long as the clock's time, the sound after the gap where the clock puts
// it, the gap marked as chapters that ffprobe reads, the file info saying
// what the take waits for. See OutageTake.h for the take.
#include "EngineFixture.h"
#include "OutageTake.h"

#include <gtest/gtest.h>

namespace varnelo::testing {
namespace {

struct OutageCase {
    const char* label;
    Outage outage;
    const char* waiting;
    const char* gapName;
};

void PrintTo(const OutageCase& c, std::ostream* os) {
    *os << c.label;
}

class RealOutage : public ::testing::TestWithParam<OutageCase> {};

TEST_P(RealOutage, TheTakeGoesOnIntoTheSameFileOnTheClocksTime) {
    const OutageCase& c = GetParam();
    const OutageFigures f = runOutageTake(c.outage);
    ASSERT_TRUE(f.failure.isEmpty()) << f.failure.toStdString();
    EXPECT_TRUE(f.listed);
    EXPECT_NEAR(f.fileSeconds, f.clockSeconds, 0.1) << "the file's time is not the clock's";
    EXPECT_NEAR(f.afterGapOffsetMs, 0, 100)
        << "the sound after the gap is not where the clock puts it";
    // The sound the server held and had not handed on when it went away is
    // gone with it: the gap may begin a little before the outage, never after.
    EXPECT_GT(f.gapStartSeconds, f.outageSeconds - 0.15);
    EXPECT_LT(f.gapStartSeconds, f.outageSeconds + 0.1);
    ASSERT_EQ(f.chapters.size(), 2) << f.chapters.join("; ").toStdString();
    const QStringList gap = f.chapters[0].split(' ');
    EXPECT_NEAR(gap[0].toDouble() / 1000, f.gapStartSeconds, 0.05);
    EXPECT_EQ(f.chapters[0].section(' ', 1), QString::fromUtf8(c.gapName));
    const double back = f.chapters[1].section(' ', 0, 0).toDouble() / 1000;
    // The sound is back with the first sound the server sends again: a null
    // sink's monitor sends nothing for up to two seconds after its player's
    // new, long-buffered stream.
    EXPECT_GE(back, 7.0);
    EXPECT_LT(back, 10.0) << "reconnected late";
    EXPECT_EQ(f.chapters[1].section(' ', 1), "Sound again");
    EXPECT_EQ(f.fileInfoTexts,
              (QStringList{QString::fromUtf8(c.waiting), "File Info: Stereo 300Q 44100HZ"}));
    RecordProperty("after_gap_offset_ms", int(f.afterGapOffsetMs));
    RecordProperty("gap_before_outage_ms", int((f.outageSeconds - f.gapStartSeconds) * 1000));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealOutage,
    ::testing::Values(OutageCase{"ServerKilledAndStartedAgain", Outage::ServerKilled,
                                 "Waiting for the sound server...",
                                 "No sound: the sound server was away"},
                      OutageCase{"LineUnloadedAndLoadedAgain", Outage::LineUnloaded,
                                 "Waiting for the recording line...",
                                 "No sound: the recording line was away"}),
    [](const ::testing::TestParamInfo<OutageCase>& instance) { return instance.param.label; });

} // namespace
} // namespace varnelo::testing
