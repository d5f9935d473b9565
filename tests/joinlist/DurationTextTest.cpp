/*
 * Checks durationText against a table of millisecond counts as hours, minutes and seconds of at
 * least two digits each. Parts of a second are cut off, never rounded up, so 999 ms still reads as
 * zero. The hours have no upper limit and keep growing past two digits, even for counts too big
 * for 32 bits. A negative count reads as zero.
 */
#include "joiner/DurationText.h"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

struct DurationCase {
    int64_t milliseconds;
    const char* text;
};

class DurationTextTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DurationTextTest, FormatsHoursMinutesSeconds) {
    EXPECT_EQ(durationText(GetParam().milliseconds), QString::fromLatin1(GetParam().text));
}

// The last rows need 64-bit arithmetic: (1000 × 3600 + 61) × 1000 ms is 1000 h 1 min 1 s, and 50
// days is 4 320 000 000 ms, which is 1200 h and above 2³². For that reason the 50 is widened with
// INT64_C before it is multiplied.
INSTANTIATE_TEST_SUITE_P(
    Table, DurationTextTest,
    ::testing::Values(DurationCase{0, "00:00:00"}, DurationCase{999, "00:00:00"},
                      DurationCase{1999, "00:00:01"}, // truncated, never rounded
                      DurationCase{59999, "00:00:59"}, DurationCase{60000, "00:01:00"},
                      DurationCase{3725400, "01:02:05"}, // 1 h 2 min 5.4 s
                      DurationCase{3599999, "00:59:59"}, DurationCase{3600000, "01:00:00"},
                      DurationCase{359999999, "99:59:59"},  // last two-digit hour
                      DurationCase{360000000, "100:00:00"}, // three-digit hours
                      DurationCase{(1000LL * 3600 + 61) * 1000, "1000:01:01"},
                      DurationCase{INT64_C(50) * 24 * 3600 * 1000, "1200:00:00"}, // past 32 bits
                      DurationCase{-5, "00:00:00"}));

} // namespace
} // namespace varnelo
