// Files that cannot be read or written: the message names the file and the
// reason, the held values and the file stay as they were.
#include "TagTestFiles.h"
#include "platform/audio/tags/AudioInfo.h"
#include "platform/core/AppError.h"

#include <QFile>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

// Each value says how the test sets up the path before the call: nothing created, a text file
// under an audio name, a read-only copy of a fixture, or a folder under a file name.
enum class Prepare { Missing, NotAudio, ReadOnly, UnknownKind, Folder };

struct BadFileCase {
    const char* name;
    Prepare prepare;
    const char* fileName;
    bool write;
    const char* reason; // the message is "Cannot <verb> the tags of "<path>": <reason>"
};

void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

class BadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFile, ThrowsNamingFileAndReason) {
    const BadFileCase& c = GetParam();
    QTemporaryDir dir;
    // For ReadOnly, fileName names a fixture, and the path is replaced by that of its copy.
    QString path = dir.filePath(QString::fromLatin1(c.fileName));
    switch (c.prepare) {
    case Prepare::Missing:
        break;
    // The text repeated 200 times comes to 7400 bytes under an audio extension.
    case Prepare::NotAudio:
    case Prepare::UnknownKind: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("this is a shopping list, not a sound\n").repeated(200));
        break;
    }
    case Prepare::ReadOnly:
        path = test::copyFixture(dir, QString::fromLatin1(c.fileName));
        // Only read bits for owner and group are set, so no one may write the copy.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        break;
    case Prepare::Folder:
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(c.fileName)));
    }
    // The bytes are taken before the call, so a failed read or write must leave the file's
    // contents exactly as they were.
    const QByteArray bytesBefore = test::fileBytes(path);

    AudioInfo info;
    // Values set before the call must survive the failure unchanged.
    info.setInfoTitle(QStringLiteral("held"));
    info.setInfoTrack(4);
    try {
        if (c.write)
            info.writeToFile(path);
        else
            info.readFromFile(path);
        FAIL() << "no error";
    } catch (const AppError& e) {
        // The verb follows the operation tried, and the path in the message is the full path the
        // call was given.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot %1 the tags of \"%2\": %3")
                                   .arg(QLatin1String(c.write ? "write" : "read"), path,
                                        QString::fromUtf8(c.reason)));
    }
    EXPECT_EQ(info.infoTitle(), QStringLiteral("held"));
    EXPECT_EQ(info.infoTrack(), 4);
    EXPECT_EQ(test::fileBytes(path), bytesBefore);
    // A failed write leaves no work file behind.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
        c.prepare == Prepare::Missing ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFile,
    ::testing::Values(
        BadFileCase{"readMissing", Prepare::Missing, "gone.mp3", false, "the file does not exist."},
        BadFileCase{"writeMissing", Prepare::Missing, "gone.ogg", true, "the file does not exist."},
        BadFileCase{"readFolder", Prepare::Folder, "folder.wav", false, "it is not a file."},
        BadFileCase{"readTextAsMp3", Prepare::NotAudio, "list.mp3", false,
                    "it is not a valid MP3 file."},
        BadFileCase{"writeTextAsMp3", Prepare::NotAudio, "list.mp3", true,
                    "it is not a valid MP3 file."},
        BadFileCase{"readTextAsOgg", Prepare::NotAudio, "list.ogg", false,
                    "it is not a valid OGG Vorbis file."},
        BadFileCase{"writeTextAsWma", Prepare::NotAudio, "list.wma", true,
                    "it is not a valid WMA file."},
        BadFileCase{"readTextAsWav", Prepare::NotAudio, "list.wav", false,
                    "it is not a valid WAV file."},
        BadFileCase{"writeTextAsFlac", Prepare::NotAudio, "list.flac", true,
                    "it is not a valid FLAC file."},
        BadFileCase{"writeReadOnly", Prepare::ReadOnly, "tags_tone.mp3", true,
                    "the file is read-only."}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A .txt extension is refused before any content is looked at, with a separate "Cannot handle"
// message that is the same for reading and for writing.
TEST(UnknownKind, IsRefusedByItsExtension) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("text");
    f.close();
    AudioInfo info;
    for (const bool write : {false, true}) {
        try {
            // The same object is used for both calls, so a read that failed first must not affect
            // the write that follows.
            write ? info.writeToFile(path) : info.readFromFile(path);
            FAIL() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot handle the tags of \"%1\": only MP3, "
                                                  "OGG, WMA, WAV and FLAC files have tags here.")
                                       .arg(path));
        }
    }
}

TEST(ReadOnly, ReadingStillWorks) {
    QTemporaryDir dir;
    const QString path = test::copyFixture(dir, QStringLiteral("tags_tone.wav"));
    // With only the owner's read bit left, reading must still succeed; only writing needs write
    // permission.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
    AudioInfo info;
    info.readFromFile(path);
    EXPECT_EQ(info.infoFrequency(), 8000);
}

} // namespace
} // namespace varnelo
