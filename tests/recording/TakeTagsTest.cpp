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
        inode_ = inodeOf(file);
        head_ = head(file);
        written_ = bytesWritten();
    }
    ~StopWatch() { ::close(inotify_); }

    // Names created in or moved into the folder since the watch began.
    QStringList created() {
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
    bool sameFile() const { return inodeOf(file_) == inode_; }
    bool headUnchanged() const { return head(file_) == head_; }
    int64_t written() const { return bytesWritten() - written_; }

    static int64_t inodeOf(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int64_t(info.st_ino) : -1;
    }

private:
    // The first 4 KiB block, where the comment header lies.
    static QByteArray head(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
    }
    // Bytes this process has handed to write calls so far.
    static int64_t bytesWritten() {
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
QString oggInfoProblems(const QString& path) {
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
int64_t decodedFrames(const QString& path) {
    return test::decodedSound(path).size() / int64_t(2 * sizeof(float));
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
    void answer(const std::optional<FileComments>& tags) {
        host.onStoredTags = [tags](QString& refusal) {
            if (!tags)
                refusal = QStringLiteral("Invalid Year Value");
            return tags;
        };
    }
};

TEST_P(TakeTags, TheStopWritesOnlyWhatChanged) {
    const TagsCase& c = GetParam();
    answer(c.atStart);
    engine_.startRecording();
    ASSERT_TRUE(takeOpen(engine_));
    const QString path = engine_.takeFileName();
    Run(3000);
    answer(c.atStop);
    const int64_t sizeBefore = QFileInfo(path).size();
    StopWatch watch(outDir_, path);
    handle([&] { engine_.stopRecording(); });

    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(boxes.texts, c.message ? QStringList{c.message} : QStringList{});
    EXPECT_EQ(host.listed, QStringList{path});
    const QStringList created = watch.created();
    switch (c.rewrite) {
    case Rewrite::None:
        EXPECT_TRUE(watch.headUnchanged());
        break;
    case Rewrite::InPlace:
        EXPECT_FALSE(watch.headUnchanged());
        break;
    case Rewrite::WholeFile:
        // A new file beside it, renamed over it; nothing else is left.
        EXPECT_FALSE(watch.sameFile());
        EXPECT_TRUE(created.contains(QFileInfo(path).fileName()))
            << created.join(' ').toStdString();
        EXPECT_EQ(outFiles(), QStringList{QFileInfo(path).fileName()});
        break;
    }
    if (c.rewrite != Rewrite::WholeFile) {
        EXPECT_TRUE(watch.sameFile());
        EXPECT_TRUE(created.isEmpty()) << created.join(' ').toStdString();
        // The last pages only; a copy would write the whole file again.
        EXPECT_LT(watch.written(), 16 * 1024) << "of a file of " << sizeBefore << " bytes";
    }

    const QMap<QString, QString> tags = test::probedTags(path);
    SCOPED_TRACE(test::describe(tags));
    EXPECT_EQ(tags.value("title"), c.title ? QString::fromUtf8(c.title) : QString());
    EXPECT_EQ(tags.value("encoder"), QStringLiteral("Varnelo"));
    EXPECT_EQ(oggInfoProblems(path).toStdString(), "");
    EXPECT_EQ(decodedFrames(path), 3 * 44100); // the sound is whole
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
    settings_.writeInteger("output", "format", 4);
    answer(std::nullopt);
    engine_.startRecording();
    ASSERT_TRUE(takeOpen(engine_));
    const QString path = engine_.takeFileName();
    EXPECT_TRUE(path.endsWith(".raw")) << path.toStdString();
    Run(1000);
    handle([&] { engine_.stopRecording(); });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
    // [raw] defaults: 44100 Hz, stereo, 16 bits.
    EXPECT_EQ(QFileInfo(path).size(), 44100 * 2 * 2);
}

// Every part of a rolled-over take carries the tags, each in its own header,
// the parts' stops writing nothing more.
TEST_F(TakeTags, EveryPartCarriesTheTags) {
    settings_.writeBool("file", "enlength", true);
    settings_.writeBool("file", "rbtime", true);
    settings_.writeString("file", "timet", "1");
    settings_.writeBool("file", "limit_n", true);
    host.storedTags = kMorning;
    engine_.startRecording();
    Run(3500);
    handle([&] { engine_.stopRecording(); });
    ASSERT_EQ(host.listed.size(), 4);
    for (const QString& part : host.listed) {
        EXPECT_EQ(test::probedTags(part).value("title"), QStringLiteral("Morning Show"))
            << part.toStdString();
        EXPECT_EQ(oggInfoProblems(part).toStdString(), "") << part.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// The same in the real program, its stored tags in its settings file: the
// stop of a take changes neither the file's place nor its header.
class TakeTagsInProgram : public test::ProgramRig {};

TEST_F(TakeTagsInProgram, TheStopNeitherCopiesNorRewrites) {
    settings_->writeString("info", "title", "Night Broadcast");
    settings_->writeString("info", "arist", "Radio Varnelo");
    settings_->writeString("info", "year", "2025");
    recordBlocks(5);
    const QString path = prog().engine->takeFileName();
    StopWatch watch(dir_.filePath("out"), path);
    click("stop");
    ASSERT_FALSE(prog().engine->takeRuns());
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
    EXPECT_TRUE(watch.sameFile());
    EXPECT_TRUE(watch.headUnchanged());
    const QStringList created = watch.created();
    EXPECT_TRUE(created.isEmpty()) << created.join(' ').toStdString();
    const QMap<QString, QString> tags = test::probedTags(path);
    SCOPED_TRACE(test::describe(tags));
    EXPECT_EQ(tags.value("title"), QStringLiteral("Night Broadcast"));
    EXPECT_EQ(tags.value("artist"), QStringLiteral("Radio Varnelo"));
    EXPECT_EQ(tags.value("date"), QStringLiteral("2025"));
    EXPECT_EQ(oggInfoProblems(path).toStdString(), "");
}

} // namespace
} // namespace varnelo::testing
