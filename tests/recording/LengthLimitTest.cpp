/*
 * Tests three pieces: timeText, which formats milliseconds as a clock; parseLimitSeconds, which
 * reads whole decimal seconds; and readLengthLimit, which builds a length limit from the "file"
 * settings section or returns none.
 */
#include "audio/LengthLimit.h"

#include "audio/TimeText.h"
#include "platform/core/AppError.h"
#include "settings/SettingsFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

// Milliseconds are truncated to whole seconds, and minutes and seconds are two digits. Hours are
// not wrapped at a day, e.g. 36061000 ms is 10:01:01 and 360000000000 ms is 100000 hours.
TEST(TimeText, TwoDigitsEachAndHoursBeyondADay) {
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {999, "00:00:00"},
        {1000, "00:00:01"},
        {119999, "00:01:59"},
        {120000, "00:02:00"},
        {3599999, "00:59:59"},
        {3600000, "01:00:00"},
        {36000000 + 61000, "10:01:01"},
        // 14 hours: beyond 2^31 samples at 44100 Hz, still right
        {50400000, "14:00:00"},
        {360000000000, "100000:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeText(c.ms), QString::fromUtf8(c.text)) << c.ms;
}

// Surrounding spaces and a minus sign are accepted. Any other non-digit, an empty string or a
// fraction yields an empty result, which tests as false.
TEST(LengthLimitText, DecimalWholeSecondsOnly) {
    EXPECT_EQ(parseLimitSeconds("120"), 120);
    EXPECT_EQ(parseLimitSeconds(" 30 "), 30);
    EXPECT_EQ(parseLimitSeconds("0"), 0);
    EXPECT_EQ(parseLimitSeconds("-5"), -5);
    EXPECT_FALSE(parseLimitSeconds("abc"));
    EXPECT_FALSE(parseLimitSeconds(""));
    EXPECT_FALSE(parseLimitSeconds("12abc"));
    EXPECT_FALSE(parseLimitSeconds("1.5"));
}

// Each test gets its own temporary directory, so settings start empty; set() writes only into the
// "file" section.
class LengthLimitSettings : public ::testing::Test {
protected:
    void set(const char* key, const char* value) { settings_.writeString("file", key, value); }
    QTemporaryDir dir_;
    SettingsFile settings_{dir_.filePath("Varn.ini")};
};

// A limit exists only while both enlength and rbtime are on. Turning enlength back off removes it
// again, even with rbtime still set.
TEST_F(LengthLimitSettings, NeedsBothSwitches) {
    EXPECT_FALSE(readLengthLimit(settings_));
    set("enlength", "1");
    EXPECT_FALSE(readLengthLimit(settings_));
    set("rbtime", "1");
    const auto limit = readLengthLimit(settings_);
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->seconds, 120); // "timet" default
    EXPECT_FALSE(limit->stop);
    EXPECT_FALSE(limit->newFile);
    set("enlength", "0");
    EXPECT_FALSE(readLengthLimit(settings_));
}

TEST_F(LengthLimitSettings, ReadsActionsAndTime) {
    set("enlength", "1");
    set("rbtime", "1");
    set("timet", "7");
    set("limit_s", "1");
    set("limit_n", "1");
    const auto limit = readLengthLimit(settings_);
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->seconds, 7);
    EXPECT_TRUE(limit->stop);
    EXPECT_TRUE(limit->newFile);
}

// A "timet" that is no number is an error naming it, once the limit is on.
TEST_F(LengthLimitSettings, TimeThatIsNoNumberRaisesAnError) {
    set("timet", "two minutes");
    // While the limit is off a bad "timet" is not parsed, so nothing is thrown and no limit is
    // returned.
    EXPECT_FALSE(readLengthLimit(settings_));
    set("enlength", "1");
    set("rbtime", "1");
    // Reaching ADD_FAILURE means readLengthLimit returned instead of throwing AppError.
    try {
        readLengthLimit(settings_);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(),
                  "The file length limit \"two minutes\" is not a whole number of seconds.");
    }
}

} // namespace
} // namespace varnelo
