// The stored tags as a new recording's comments: written into a real OGG
// file by the file component and read back by the tag component.
#include "tags/StoredTagComments.h"

#include "TestAudioFiles.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"
#include "platform/audio/tags/AudioInfo.h"
#include "settings/SettingsFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

// Each test gets a fresh temporary directory holding both the settings file and the recording, so
// no stored tag or recording leaks from one test into the next.
class StoredTagCommentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If the temporary directory cannot be made, the test stops here instead of writing to a
        // path inside a directory that does not exist.
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("recording.ogg");
    }

    void store(const QString& key, const QString& value) {
        settings_.writeString(QStringLiteral("info"), key, value);
    }
    // A recording made with the stored tags as its comments; false when they
    // were refused.
    bool record(AudioInfo& component) {
        // When the stored tags are refused, refusal_ receives the message and record returns
        // before any file is written, so path_ then names no file.
        const std::optional<FileComments> comments =
            storedTagComments(component, settings_, refusal_);
        if (!comments)
            return false;
        AudioWriter writer;
        writer.setComments(*comments);
        // The writer that now carries the comments also writes the audio, which is how the tags
        // end up inside a real OGG file.
        testing::makeOgg(writer, path_, 1.0);
        return true;
    }

    // dir_ must stay declared before settings_: members are built in declaration order, and
    // settings_ takes its path from dir_.
    QTemporaryDir dir_;
    SettingsFile settings_{dir_.filePath("Varn.ini")};
    QString path_;
    QString refusal_;
};

TEST_F(StoredTagCommentsTest, TheRecordingCarriesTheStoredTags) {
    store("title", "Evening News");
    store("arist", "Radio One");
    store("album", "Broadcasts");
    store("comment", "recorded live");
    // The genre is stored as an integer here and as text in the genre table below; the file gets
    // the genre either way.
    settings_.writeInteger("info", "genre", 101); // the editor stores the genre's index
    store("year", "2024");
    store("Track", "7");

    AudioInfo component;
    ASSERT_TRUE(record(component)) << refusal_.toStdString();
    EXPECT_TRUE(refusal_.isEmpty());

    AudioInfo check;
    check.readFromFile(path_);
    EXPECT_EQ(check.infoTitle(), QStringLiteral("Evening News"));
    EXPECT_EQ(check.infoArtist(), QStringLiteral("Radio One"));
    EXPECT_EQ(check.infoAlbum(), QStringLiteral("Broadcasts"));
    EXPECT_EQ(check.infoComments(), QStringLiteral("recorded live"));
    EXPECT_EQ(check.infoGenreIndex(), 101);
    // The genre name is compared with the writing component's name for the same index, so the test
    // does not depend on the list's wording.
    EXPECT_EQ(check.genreName(101), component.genreName(101));
    EXPECT_EQ(check.infoYear(), 2024);
    EXPECT_EQ(check.infoTrack(), 7);
    EXPECT_GT(check.infoDuration(), 900); // the audio is still there
}

// With nothing stored, the comments are an empty list rather than a refusal, and the file reads
// back with an empty title and zero year and track.
TEST_F(StoredTagCommentsTest, FreshSettingsGiveNoTagComments) {
    AudioInfo component;
    QString none;
    const std::optional<FileComments> comments = storedTagComments(component, settings_, none);
    ASSERT_TRUE(comments);
    EXPECT_TRUE(comments->empty());
    EXPECT_TRUE(none.isEmpty());
    ASSERT_TRUE(record(component));
    AudioInfo check;
    check.readFromFile(path_);
    EXPECT_EQ(check.infoTitle(), QString());
    EXPECT_EQ(check.infoYear(), 0);
    EXPECT_EQ(check.infoTrack(), 0);
}

struct GenreCase {
    const char* name;
    const char* stored;
    // index gives the genre expected back from the file; -1 means the stored text must not yield
    // one.
    int index; // -1: no genre
};

void PrintTo(const GenreCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredGenreTest : public StoredTagCommentsTest,
                        public ::testing::WithParamInterface<GenreCase> {};

// The editor stores the genre's position in its list; the file gets that genre.
TEST_P(StoredGenreTest, StoredIndexBecomesTheFilesGenre) {
    store("genre", GetParam().stored);
    AudioInfo component;
    ASSERT_TRUE(record(component));
    AudioInfo check;
    check.readFromFile(path_);
    const int index = check.infoGenreIndex();
    // With no genre expected, any index below 0 or above 147 passes. For example, a stored "200"
    // must not read back as a genre within the list.
    if (GetParam().index < 0)
        EXPECT_TRUE(index < 0 || index > 147) << index;
    else
        EXPECT_EQ(index, GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredGenreTest,
    ::testing::Values(GenreCase{"First", "0", 0}, GenreCase{"Index17", "17", 17},
                      GenreCase{"Last", "147", 147}, GenreCase{"NoneChosen", "-1", -1},
                      GenreCase{"Empty", "", -1}, GenreCase{"PastTheList", "200", -1}),
    [](const auto& instance) { return std::string(instance.param.name); });

struct InvalidNumberCase {
    const char* name;
    const char* year;
    const char* track;
    const char* message;
};

void PrintTo(const InvalidNumberCase& c, std::ostream* os) {
    *os << c.name;
}

class InvalidNumberTest : public StoredTagCommentsTest,
                          public ::testing::WithParamInterface<InvalidNumberCase> {};

// A title is stored as well, so the comments would not be empty; even so, the bad number stops
// record before any file is written.
TEST_P(InvalidNumberTest, RefusedWithTheMessage) {
    store("title", "Not Written");
    store("year", GetParam().year);
    store("Track", GetParam().track);
    AudioInfo component;
    EXPECT_FALSE(record(component));
    EXPECT_EQ(refusal_, QString::fromLatin1(GetParam().message));
}

// BothBadYearFirst shows that the year is checked before the track: only the first refusal's
// message is reported.
INSTANTIATE_TEST_SUITE_P(
    Table, InvalidNumberTest,
    ::testing::Values(InvalidNumberCase{"EmptyYear", "", "1", "Invalid Year Value"},
                      InvalidNumberCase{"YearPast32Bits", "99999999999", "1", "Invalid Year Value"},
                      InvalidNumberCase{"LettersInYear", "20x4", "1", "Invalid Year Value"},
                      // a whole number the component refuses
                      InvalidNumberCase{"NegativeYear", "-5", "1", "Invalid Year Value"},
                      InvalidNumberCase{"NegativeTrack", "2024", "-1", "Invalid Track Value"},
                      InvalidNumberCase{"EmptyTrack", "2024", "", "Invalid Track Value"},
                      InvalidNumberCase{"LettersInTrack", "2024", "seven", "Invalid Track Value"},
                      InvalidNumberCase{"BothBadYearFirst", "", "", "Invalid Year Value"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(ParseTagNumberTest, AcceptsWholeDecimalNumbersInThe32BitRange) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // "2147483647" is accepted and "2147483648" is refused, so the limit is the signed 32-bit
    // maximum. Fractions, a hex prefix and trailing letters are all refused.
    const Case cases[] = {{"0", true, 0},           {"2024", true, 2024},
                          {"-5", true, -5},         {"2147483647", true, 2147483647},
                          {"2147483648", false, 0}, {"", false, 0},
                          {"1.5", false, 0},        {"0x10", false, 0},
                          {"12a", false, 0}};
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(parseTagNumber(QString::fromLatin1(c.text), value), c.ok) << c.text;
        // The value is compared only on success; after a failure its content is no part of what is
        // checked.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

} // namespace
} // namespace varnelo
