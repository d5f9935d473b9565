/*
 * Pins down the genre table of AudioInfo and the setters that check their input. genreName maps
 * indexes 0 to 147 to names and anything else to an empty string. setInfoGenreS takes a name or a
 * number and resolves it to an index, or to -1 when it names none. setInfoGenreIndex stores -1 for
 * any index outside the table. setInfoYear and setInfoTrack throw AppError on out-of-range values
 * and keep what they held.
 */
#include "platform/audio/tags/AudioInfo.h"
#include "platform/core/AppError.h"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

TEST(GenreName, NamesTheId3v1Genres) {
    AudioInfo info;
    EXPECT_EQ(info.genreName(0), QStringLiteral("Blues"));
    EXPECT_EQ(info.genreName(17), QStringLiteral("Rock"));
    EXPECT_EQ(info.genreName(147), QStringLiteral("Synthpop"));
    // Both sides of the table give an empty string rather than a wrong name: -1 just below index
    // 0, 148 just past index 147.
    EXPECT_EQ(info.genreName(-1), QString());
    EXPECT_EQ(info.genreName(148), QString());
}

TEST(GenreName, EveryNameLeadsBackToItsIndex) {
    AudioInfo info;
    for (int i = 0; i < AudioInfo::kGenreCount; ++i) {
        const QString name = info.genreName(i);
        ASSERT_FALSE(name.isEmpty()) << i;
        // Each name must resolve back to its own index, and so must its decimal text, so no two
        // genres may share a name.
        info.setInfoGenreS(name);
        EXPECT_EQ(info.infoGenreIndex(), i) << name.toStdString();
        info.setInfoGenreS(QString::number(i));
        EXPECT_EQ(info.infoGenreIndex(), i);
    }
}

struct GenreTextCase {
    const char* text;
    int index;
};

// Googletest uses this to show the parameter; quoting the text makes the empty and the
// space-padded cases readable in failure output.
void PrintTo(const GenreTextCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class GenreText : public ::testing::TestWithParam<GenreTextCase> {};

TEST_P(GenreText, SetsTheIndexItNames) {
    AudioInfo info;
    // Starting from index 5 proves that text naming no genre sets -1 rather than leaving the old
    // index in place.
    info.setInfoGenreIndex(5); // something to be replaced
    info.setInfoGenreS(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(info.infoGenreIndex(), GetParam().index);
}

// Numbers are trimmed (" 17 ") and may be wrapped in parentheses ("(17)"); names match regardless
// of case ("rock"); an empty text, numbers outside 0 to 147, and "99999999999", which does not fit
// an int, all give -1.
INSTANTIATE_TEST_SUITE_P(
    Texts, GenreText,
    ::testing::Values(GenreTextCase{"17", 17}, GenreTextCase{"0", 0}, GenreTextCase{"147", 147},
                      GenreTextCase{" 17 ", 17}, GenreTextCase{"(17)", 17},
                      GenreTextCase{"Rock", 17}, GenreTextCase{"rock", 17},
                      GenreTextCase{"Synthpop", 147}, GenreTextCase{"", -1},
                      GenreTextCase{"-1", -1}, GenreTextCase{"148", -1}, GenreTextCase{"255", -1},
                      GenreTextCase{"Not a genre", -1}, GenreTextCase{"99999999999", -1}));

// Each value is set over the valid index 3, so reading -1 shows the value replaced it with "none"
// rather than being ignored.
TEST(GenreIndex, OutsideTheListMeansNone) {
    AudioInfo info;
    for (const int32_t value : {-1, -200, 148, 255, 70000}) {
        info.setInfoGenreIndex(3);
        info.setInfoGenreIndex(value);
        EXPECT_EQ(info.infoGenreIndex(), -1) << value;
    }
    info.setInfoGenreIndex(147);
    EXPECT_EQ(info.infoGenreIndex(), 147);
}

struct RefusedValueCase {
    const char* name;
    bool year; // else track
    int32_t value;
};

void PrintTo(const RefusedValueCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedValue : public ::testing::TestWithParam<RefusedValueCase> {};

TEST_P(RefusedValue, ThrowsAndKeepsTheHeldValue) {
    const RefusedValueCase& c = GetParam();
    AudioInfo info;
    info.setInfoYear(1987);
    info.setInfoTrack(12);
    try {
        if (c.year)
            info.setInfoYear(c.value);
        else
            info.setInfoTrack(c.value);
        // This is reached only when the setter did not throw.
        FAIL() << "accepted " << c.value;
    } catch (const AppError& e) {
        // The message quotes the refused value and the allowed range, for example "The year 10000
        // is not a year from 0 to 9999."
        const QString expected =
            c.year ? QStringLiteral("The year %1 is not a year from 0 to 9999.")
                   : QStringLiteral("The track number %1 is not a number from 0 to 32767.");
        EXPECT_EQ(e.message(), expected.arg(c.value));
    }
    // Both fields are checked in every case, so a refused year must not touch the track either,
    // and the reverse.
    EXPECT_EQ(info.infoYear(), 1987);
    EXPECT_EQ(info.infoTrack(), 12);
}

// The lambda gives each instance its case name as the test name; googletest requires such names to
// be made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, RefusedValue,
                         ::testing::Values(RefusedValueCase{"negativeYear", true, -1},
                                           RefusedValueCase{"fiveDigitYear", true, 10000},
                                           RefusedValueCase{"hugeYear", true, 2147483647},
                                           RefusedValueCase{"negativeTrack", false, -1},
                                           RefusedValueCase{"trackAbove16Bit", false, 32768},
                                           RefusedValueCase{"hugeTrack", false, 2147483647}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Both ends of each range are accepted: 0 and 9999 for the year, 0 and 32767 for the track.
TEST(AcceptedValues, BoundsAreKept) {
    AudioInfo info;
    for (const int32_t year : {0, 1, 2024, 9999}) {
        info.setInfoYear(year);
        EXPECT_EQ(info.infoYear(), year);
    }
    for (const int32_t track : {0, 1, 255, 32767}) {
        info.setInfoTrack(track);
        EXPECT_EQ(info.infoTrack(), track);
    }
}

} // namespace
} // namespace varnelo
