// A take carries the stored tags in its own comment header from its start, so
// that its stop writes nothing more: the file keeps its inode, nothing is
// created beside it, its first block is not written again, and only the last
// pages reach the disk. Tags changed during the take are put into the
// header's place at the stop; tags that outgrow the room it keeps make the
// file be written anew. Judged by ffprobe, ogginfo and ffmpeg in their own
// processes. (The stop used to copy the whole file and rename the copy over
// it, on the GUI thread.)
#include "IndependentReader.h"
#include "ProgramRig.h"
#include "SimEngineRig.h"

#include <QFile>
#include <QProcess>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnelo::testing {
namespace {

// What happens on the disk while a stop runs: which names appear in the
// output folder, how many bytes the program writes, whether the file's first
// block changes and whether it is still the same file.
class StopWatch {
public:
    StopWatch(const QString& folder, const QString& file) : file_(file) {
        inotify_ = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(inotify_, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
        inode_ = Inode(file);
        head_ = Head(file);
        written_ = BytesWritten();
    }
    ~StopWatch() { ::close(inotify_); }

    // Names created in or moved into the folder since the watch began.
    QStringList Created() {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        ssize_t got;
        while ((got = ::read(inotify_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0)
                    names << QFile::decodeName(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }
    bool SameFile() const { return Inode(file_) == inode_; }
    bool HeadUnchanged() const { return Head(file_) == head_; }
    int64_t Written() const { return BytesWritten() - written_; }

    static int64_t Inode(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int64_t(info.st_ino) : -1;
    }

private:
    // The first 4 KiB block, where the comment header lies.
    static QByteArray Head(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
    }
    // Bytes this process has handed to write calls so far.
    static int64_t BytesWritten() {
        QFile io(QStringLiteral("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("wchar:"))
                return line.mid(6).trimmed().toLongLong();
        return -1;
    }

    QString file_;
    int inotify_ = -1;
    int64_t inode_ = -1;
    QByteArray head_;
    int64_t written_ = 0;
};

// What ogginfo finds wrong with a file: its warnings and errors, empty for a
// sound file.
QString OggInfoProblems(const QString& path) {
    QProcess ogginfo;
    ogginfo.start(QStringLiteral("ogginfo"), {path});
    if (!ogginfo.waitForFinished(60000))
        return QStringLiteral("ogginfo did not finish");
    QStringList problems;
    const QString said =
        QString::fromLocal8Bit(ogginfo.readAllStandardOutput() + ogginfo.readAllStandardError());
    for (const QString& line : said.split(u'\n'))
        if (line.contains(QLatin1String("WARNING"), Qt::CaseInsensitive) ||
            line.contains(QLatin1String("ERROR"), Qt::CaseInsensitive))
            problems << line;
    if (ogginfo.exitCode() != 0)
        problems << QStringLiteral("exit status %1").arg(ogginfo.exitCode());
    return problems.join(u'\n');
}

// Frames ffmpeg decodes from a stereo file.
int64_t DecodedFrames(const QString& path) {
    return test::DecodedSound(path).size() / int64_t(2 * sizeof(float));
}

enum class Rewrite { None, InPlace, WholeFile };

struct TagsCase {
    const char* name;
    std::optional<FileComments> atStart; // nothing: refused
    std::optional<FileComments> atStop;
    const char* title;   // ffprobe's title afterwards; nullptr: none
    const char* message; // the box the stop shows; nullptr: none
    Rewrite rewrite;
};

void PrintTo(const TagsCase& c, std::ostream* os) {
    *os << c.name;
}

const FileComments kMorning{{"ALBUM", "Broadcasts"}, {"TITLE", "Morning Show"}, {"DATE", "2024"}};
const FileComments kEvening{{"ALBUM", "Broadcasts"}, {"TITLE", "Evening Show, longer"}};
// More than the 4 KiB the header keeps.
const FileComments kLong{{"TITLE", "Long"}, {"COMMENT", QString(6000, u'x')}};

class TakeTags : public SimEngineRig, public ::testing::WithParamInterface<TagsCase> {
protected:
    void Answer(const std::optional<FileComments>& tags) {
        host.onStoredTags = [tags](QString& refusal) {
            if (!tags)
                refusal = QStringLiteral("Invalid Year Value");
            return tags;
        };
    }
};

TEST_P(TakeTags, TheStopWritesOnlyWhatChanged) {
    const TagsCase& c = GetParam();
    Answer(c.atStart);
    engine.StartRecording();
    ASSERT_TRUE(TakeOpen(engine));
    const QString path = engine.takeFileName();
    Run(3000);
    Answer(c.atStop);
    const int64_t sizeBefore = QFileInfo(path).size();
    StopWatch watch(outDir, path);
    Handle([&] { engine.StopRecording(); });

    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(boxes.texts, c.message ? QStringList{c.message} : QStringList{});
    EXPECT_EQ(host.listed, QStringList{path});
    const QStringList created = watch.Created();
    switch (c.rewrite) {
    case Rewrite::None:
        EXPECT_TRUE(watch.HeadUnchanged());
        break;
    case Rewrite::InPlace:
        EXPECT_FALSE(watch.HeadUnchanged());
        break;
    case Rewrite::WholeFile:
        // A new file beside it, renamed over it; nothing else is left.
        EXPECT_FALSE(watch.SameFile());
        EXPECT_TRUE(created.contains(QFileInfo(path).fileName()))
            << created.join(' ').toStdString();
        EXPECT_EQ(OutFiles(), QStringList{QFileInfo(path).fileName()});
        break;
    }
    if (c.rewrite != Rewrite::WholeFile) {
        EXPECT_TRUE(watch.SameFile());
        EXPECT_TRUE(created.isEmpty()) << created.join(' ').toStdString();
        // The last pages only; a copy would write the whole file again.
        EXPECT_LT(watch.Written(), 16 * 1024) << "of a file of " << sizeBefore << " bytes";
    }

    const QMap<QString, QString> tags = test::ProbedTags(path);
    SCOPED_TRACE(test::Describe(tags));
    EXPECT_EQ(tags.value("title"), c.title ? QString::fromUtf8(c.title) : QString());
    EXPECT_EQ(tags.value("encoder"), QStringLiteral("Varnelo"));
    EXPECT_EQ(OggInfoProblems(path).toStdString(), "");
    EXPECT_EQ(DecodedFrames(path), 3 * 44100); // the sound is whole
}

INSTANTIATE_TEST_SUITE_P(
    Table, TakeTags,
    ::testing::Values(
        TagsCase{"Unchanged", kMorning, kMorning, "Morning Show", nullptr, Rewrite::None},
        TagsCase{"NoStoredTags", FileComments{}, FileComments{}, nullptr, nullptr, Rewrite::None},
        TagsCase{"ChangedDuringTheTake", kMorning, kEvening, "Evening Show, longer", nullptr,
                 Rewrite::InPlace},
        TagsCase{"RefusedAtTheStartOnly", std::nullopt, kEvening, "Evening Show, longer", nullptr,
                 Rewrite::InPlace},
        TagsCase{"RefusedAtTheStopOnly", kMorning, std::nullopt, "Morning Show",
                 "Invalid Year Value", Rewrite::None},
        TagsCase{"RefusedAtBothEnds", std::nullopt, std::nullopt, nullptr, "Invalid Year Value",
                 Rewrite::None},
        TagsCase{"OutgrowingTheRoom", kMorning, kLong, "Long", nullptr, Rewrite::WholeFile},
        TagsCase{"LongFromTheStart", kLong, kLong, "Long", nullptr, Rewrite::None}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A RAW take has no place for tags: its file is the samples alone, and stored
// tags that cannot be written say nothing.
TEST_F(TakeTags, ARawTakeStaysUntagged) {
    settings.WriteInteger("output", "format", 4);
    Answer(std::nullopt);
    engine.StartRecording();
    ASSERT_TRUE(TakeOpen(engine));
    const QString path = engine.takeFileName();
    EXPECT_TRUE(path.endsWith(".raw")) << path.toStdString();
    Run(1000);
    Handle([&] { engine.StopRecording(); });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
    // [raw] defaults: 44100 Hz, stereo, 16 bits.
    EXPECT_EQ(QFileInfo(path).size(), 44100 * 2 * 2);
}

// Every part of a rolled-over take carries the tags, each in its own header,
// the parts' stops writing nothing more.
TEST_F(TakeTags, EveryPartCarriesTheTags) {
    settings.WriteBool("file", "enlength", true);
    settings.WriteBool("file", "rbtime", true);
    settings.WriteString("file", "timet", "1");
    settings.WriteBool("file", "limit_n", true);
    host.storedTags = kMorning;
    engine.StartRecording();
    Run(3500);
    Handle([&] { engine.StopRecording(); });
    ASSERT_EQ(host.listed.size(), 4);
    for (const QString& part : host.listed) {
        EXPECT_EQ(test::ProbedTags(part).value("title"), QStringLiteral("Morning Show"))
            << part.toStdString();
        EXPECT_EQ(OggInfoProblems(part).toStdString(), "") << part.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// The same in the real program, its stored tags in its settings file: the
// stop of a take changes neither the file's place nor its header.
class TakeTagsInProgram : public test::ProgramRig {};

TEST_F(TakeTagsInProgram, TheStopNeitherCopiesNorRewrites) {
    settings_->WriteString("info", "title", "Night Broadcast");
    settings_->WriteString("info", "arist", "Radio Varnelo");
    settings_->WriteString("info", "year", "2025");
    RecordBlocks(5);
    const QString path = Prog().engine->takeFileName();
    StopWatch watch(dir_.filePath("out"), path);
    Click("stop");
    ASSERT_FALSE(Prog().engine->takeRuns());
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
    EXPECT_TRUE(watch.SameFile());
    EXPECT_TRUE(watch.HeadUnchanged());
    const QStringList created = watch.Created();
    EXPECT_TRUE(created.isEmpty()) << created.join(' ').toStdString();
    const QMap<QString, QString> tags = test::ProbedTags(path);
    SCOPED_TRACE(test::Describe(tags));
    EXPECT_EQ(tags.value("title"), QStringLiteral("Night Broadcast"));
    EXPECT_EQ(tags.value("artist"), QStringLiteral("Radio Varnelo"));
    EXPECT_EQ(tags.value("date"), QStringLiteral("2025"));
    EXPECT_EQ(OggInfoProblems(path).toStdString(), "");
}

} // namespace
} // namespace varnelo::testing
