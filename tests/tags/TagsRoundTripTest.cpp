// Tags written into each format and read back, through the component itself
// and, for the places other programs look, through TagLib directly.
#include "TagTestFiles.h"
#include "platform/audio/tags/AudioInfo.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <taglib/id3v1tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

namespace varnelo {
namespace {

struct RoundTripCase {
    const char* name;
    const char* fixture;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

// Googletest builds a new fixture for each test, so every case copies its file into its own
// temporary folder, which is removed afterwards.
class TagsRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
    QTemporaryDir dir_;
};

TEST_P(TagsRoundTrip, WrittenTagsReadBackAndSoundStaysIntact) {
    const QString path = test::copyFixture(dir_, QString::fromLatin1(GetParam().fixture));

    // Duration and frequency are read before any write, so the checks after it can show that
    // writing tags left the sound alone.
    AudioInfo before;
    before.readFromFile(path);
    const int64_t duration = before.infoDuration();
    const int64_t frequency = before.infoFrequency();

    // The writer is never read from the file; it writes only the values set on it here.
    AudioInfo writer;
    writer.setInfoTitle(QStringLiteral("Night Train"));
    // The non-ASCII letters check that text survives the encoding of each tag format.
    writer.setInfoArtist(QStringLiteral("Ørjan Åberg"));
    writer.setInfoAlbum(QStringLiteral("Live at the Kiosk"));
    writer.setInfoComments(QStringLiteral("recorded at home"));
    // Index 17 is "Rock" in the genre table.
    writer.setInfoGenreIndex(17);
    writer.setInfoYear(2024);
    writer.setInfoTrack(7);
    writer.writeToFile(path);

    AudioInfo reader;
    reader.readFromFile(path);
    EXPECT_EQ(reader.infoTitle(), QStringLiteral("Night Train"));
    EXPECT_EQ(reader.infoArtist(), QStringLiteral("Ørjan Åberg"));
    EXPECT_EQ(reader.infoAlbum(), QStringLiteral("Live at the Kiosk"));
    EXPECT_EQ(reader.infoComments(), QStringLiteral("recorded at home"));
    EXPECT_EQ(reader.infoGenreIndex(), 17);
    EXPECT_EQ(reader.infoYear(), 2024);
    EXPECT_EQ(reader.infoTrack(), 7);
    EXPECT_EQ(reader.infoDuration(), duration);
    EXPECT_EQ(reader.infoFrequency(), frequency);

    // Rewriting with fewer values clears the others: the held set is
    // written as it stands, the file is not read first.
    AudioInfo second;
    second.setInfoTitle(QStringLiteral("Only a title"));
    second.writeToFile(path);
    reader.readFromFile(path);
    EXPECT_EQ(reader.infoTitle(), QStringLiteral("Only a title"));
    EXPECT_EQ(reader.infoArtist(), QString());
    EXPECT_EQ(reader.infoAlbum(), QString());
    EXPECT_EQ(reader.infoComments(), QString());
    EXPECT_EQ(reader.infoGenreIndex(), -1);
    EXPECT_EQ(reader.infoYear(), 0);
    EXPECT_EQ(reader.infoTrack(), 0);
    EXPECT_EQ(reader.infoDuration(), duration);
}

INSTANTIATE_TEST_SUITE_P(EachFormat, TagsRoundTrip,
                         ::testing::Values(RoundTripCase{"mp3", "tags_tone.mp3"},
                                           RoundTripCase{"ogg", "tags_tone.ogg"},
                                           RoundTripCase{"wma", "tags_tone.wma"},
                                           RoundTripCase{"wav", "tags_tone.wav"},
                                           RoundTripCase{"flac", "tags_tone.flac"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// An MP3 gets two tags: ID3v2 in version 2.3 (major version 3), holding the genre as the name
// "Blues", and ID3v1, holding index 0 as a genre number.
TEST(TagsWritten, Mp3CarriesBothId3v2AndId3v1) {
    QTemporaryDir dir;
    const QString path = test::copyFixture(dir, QStringLiteral("tags_tone.mp3"));
    AudioInfo writer;
    writer.setInfoTitle(QStringLiteral("Both Tags"));
    writer.setInfoGenreIndex(0);
    writer.setInfoYear(1999);
    writer.setInfoTrack(3);
    writer.writeToFile(path);

    // QFile::encodeName turns the path into the local 8-bit form that TagLib's char* constructor
    // expects.
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    ASSERT_TRUE(file.isValid());
    ASSERT_TRUE(file.hasID3v2Tag());
    ASSERT_TRUE(file.hasID3v1Tag());
    EXPECT_EQ(file.ID3v2Tag()->title(), TagLib::String("Both Tags"));
    EXPECT_EQ(file.ID3v2Tag()->genre(), TagLib::String("Blues"));
    EXPECT_EQ(file.ID3v2Tag()->header()->majorVersion(), 3u);
    EXPECT_EQ(file.ID3v1Tag()->title(), TagLib::String("Both Tags"));
    EXPECT_EQ(file.ID3v1Tag()->genreNumber(), 0u);
    EXPECT_EQ(file.ID3v1Tag()->year(), 1999u);
    EXPECT_EQ(file.ID3v1Tag()->track(), 3u);
}

// Setting only the artist must still write it both into the RIFF INFO chunk and into an ID3v2 tag
// inside the WAV file.
TEST(TagsWritten, WavCarriesRiffInfoAndId3v2) {
    QTemporaryDir dir;
    const QString path = test::copyFixture(dir, QStringLiteral("tags_tone.wav"));
    AudioInfo writer;
    writer.setInfoArtist(QStringLiteral("Info Artist"));
    writer.writeToFile(path);

    TagLib::RIFF::WAV::File file(QFile::encodeName(path).constData());
    ASSERT_TRUE(file.isValid());
    EXPECT_TRUE(file.hasInfoTag());
    EXPECT_TRUE(file.hasID3v2Tag());
    EXPECT_EQ(file.InfoTag()->artist(), TagLib::String("Info Artist"));
    EXPECT_EQ(file.ID3v2Tag()->artist(), TagLib::String("Info Artist"));
}

TEST(TagsWritten, KeepThePermissionsOfTheFile) {
    QTemporaryDir dir;
    const QString path = test::copyFixture(dir, QStringLiteral("tags_tone.ogg"));
    // Owner may read and write, group and others may only read; writing tags must not change these
    // bits.
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, mode));
    AudioInfo writer;
    writer.setInfoTitle(QStringLiteral("x"));
    writer.writeToFile(path);
    // In Qt's flags, 0x7077 keeps the Owner, Group and Other bits and drops the User bits, which
    // Qt derives for the current user.
    EXPECT_EQ(QFile::permissions(path) & 0x7077, mode);
    // Nothing of the work is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(TagsWritten, FileNamesOutsideAscii) {
    QTemporaryDir dir;
    const QString source = test::copyFixture(dir, QStringLiteral("tags_tone.mp3"));
    // Renaming the fixture to a name with accented and Japanese letters checks that paths outside
    // ASCII reach the file on both write and read.
    const QString path = dir.filePath(QStringLiteral("Mötley Ünïcode 日本.mp3"));
    ASSERT_TRUE(QFile::rename(source, path));
    AudioInfo info;
    info.setInfoTitle(QStringLiteral("日本の歌"));
    info.writeToFile(path);
    AudioInfo reader;
    reader.readFromFile(path);
    EXPECT_EQ(reader.infoTitle(), QStringLiteral("日本の歌"));
    // A frequency of 44100 shows that the renamed file still reads as the original stream.
    EXPECT_EQ(reader.infoFrequency(), 44100);
}

// Writing through a symbolic link must update the target and leave the link a link, rather than
// replacing it with a regular file.
TEST(TagsWritten, ThroughALinkTheLinkStays) {
    QTemporaryDir dir;
    const QString path = test::copyFixture(dir, QStringLiteral("tags_tone.flac"));
    const QString link = dir.filePath(QStringLiteral("link.flac"));
    ASSERT_TRUE(QFile::link(path, link));
    AudioInfo writer;
    writer.setInfoAlbum(QStringLiteral("Linked"));
    writer.writeToFile(link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    AudioInfo reader;
    // Reading through the target path proves the new album reached the real file.
    reader.readFromFile(path);
    EXPECT_EQ(reader.infoAlbum(), QStringLiteral("Linked"));
}

} // namespace
} // namespace varnelo
