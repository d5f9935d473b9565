#include "JoinRig.h"

#include "TestAudioFiles.h"
#include "joiner/JoinOutputPath.h"

#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>
#include <utility>

namespace varnelo::testing {
namespace {

// Each source a tone of its own, so order and duration show in the output.
const Tone kWav8{"t300_8k_mono_u8.wav", 300, 8000, 1, 1.0, wav8()};
// Each tone differs in frequency, so checkSegments can tell in the output which source a stretch
// came from and in what order.
const Tone kWav16{"t500_44k_stereo_s16.wav", 500, 44100, 2, 1.2, wav16()};
const Tone kWav24{"t700_48k_stereo_s24.wav", 700, 48000, 2, 0.8, wav24()};
const Tone kWavFloat{"t900_32k_mono_f32.wav", 900, 32000, 1, 1.0, wavFloat()};
const Tone kRaw{"t1100.raw", 1100, 44100, 2, 1.0, raw()};
const Tone kMp3{"t1300_44k_stereo.mp3", 1300, 44100, 2, 1.5, mp3()};
const Tone kWma{"t1500_22k_mono.wma", 1500, 22050, 1, 1.3, wma()};
const Tone kOgg{"t1700_16k_mono.ogg", 1700, 16000, 1, 1.1, ogg()};
// Longer than two blocks of its format (8000 x 1 x 4 sample positions each).
const Tone kLong{"t400_8k_mono_long.wav", 400, 8000, 1, 9.0, wav16()};
// A source of no length at all.
const Tone* const kEmpty = nullptr;

using Stored = std::vector<std::pair<const char*, const char*>>; // key in [ogg], value

// One parameterized join: the sources in list order, the "ogg" keys written before the join, and
// what the probed output must report.
struct JoinCase {
    const char* label;
    std::vector<const Tone*> sources;
    Stored ogg;
    // The expected sample rate of the joined file; channels below is likewise the expected output
    // channel count, not that of any source.
    int rate;
    int channels;
    // The Vorbis header's bitrates (bits per second); quality mode states
    // only its nominal bitrate (0 for the bounds).
    int maxBitrate, nominalBitrate, minBitrate;
};

// googletest calls this to print a parameter, so failures and test names show the label instead of
// raw bytes.
void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << c.label;
}

constexpr int kAny = 0;

// Rows with no stored keys expect 44100 Hz stereo at a fixed 128000, and so does the row whose
// positions lie outside their tables. The other rows expect the rate, channels and bitrates that
// their keys select.
const JoinCase kJoinCases[] = {
    {"one file", {&kMp3}, {}, 44100, 2, 128000, 128000, 128000},
    {"mixed formats, rates and channels in list order",
     {&kWav8, &kWav16, &kWav24, &kWavFloat, &kRaw, &kMp3, &kWma, &kOgg},
     {},
     44100,
     2,
     128000,
     128000,
     128000},
    {"a source of no length between two",
     {&kWav16, kEmpty, &kOgg},
     {},
     44100,
     2,
     128000,
     128000,
     128000},
    {"quality mode at its own rate and channels",
     {&kOgg, &kWav8, &kMp3},
     {{"enable quality", "1"}, {"quality", "500"}, {"frequency", "5"}, {"channel", "0"}},
     22050,
     1,
     0,
     kAny,
     0},
    {"variable bitrate mode between its bounds",
     {&kWma, &kWav24},
     {{"enable vbr", "1"}, {"min bitrate", "7"}, {"max bitrate", "13"}, {"bitrate", "11"}},
     44100,
     2,
     192000,
     128000,
     64000},
    {"both mode keys missing: the fixed mode at 128/128",
     {&kWavFloat, &kRaw},
     {{"frequency", "9"}, {"channel", "0"}, {"bitrate", "12"}},
     48000,
     1,
     128000,
     128000,
     128000},
    {"positions outside their tables read as the defaults",
     {&kWav16, &kMp3},
     {{"enable vbr", "1"},
      {"frequency", "42"},
      {"channel", "7"},
      {"bitrate", "99"},
      {"max bitrate", "-3"},
      {"min bitrate", "17"}},
     44100,
     2,
     128000,
     128000,
     128000},
};

// The rig's fixture with a JoinCase parameter; each row of kJoinCases runs on a fresh rig.
class JoinCases : public JoinRig, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoinCases, WritesOneOggOfEverySourceInListOrder) {
    const JoinCase& c = GetParam();
    // The keys go in before the join, so the engine reads them when it sets up the encoder.
    for (const auto& [key, value] : c.ogg)
        settings_.writeString("ogg", key, value);
    std::vector<Segment> segments;
    double total = 0;
    for (const Tone* tone : c.sources) {
        // A null entry stands for a zero-length WAV listed as "00:00:00". It adds no segment and
        // nothing to total, but it is still an item that must show "Converting".
        if (!tone) {
            const QString empty = dir_.filePath("empty.wav");
            makeWav(empty, 44100, 2, 0);
            list_.add(empty, "00:00:00");
            continue;
        }
        const QString path = source(*tone);
        // The duration text keeps whole seconds only: 1.2 s is listed as "00:00:01".
        list_.add(path, QStringLiteral("00:00:0%1").arg(int(tone->seconds)));
        // The expected length is what decodedSeconds reports for this file, not tone->seconds, and
        // total is the sum of those lengths.
        segments.push_back({tone->hz, decodedSeconds(path, *tone)});
        total += segments.back().seconds;
    }
    // A copy taken before the join, so each item's text after the join can be compared with its
    // text before it.
    const std::vector<StandInList::Item> before = list_.items;

    // Spies made before join() count only this join's signals; exactly one start and one end are
    // expected.
    QSignalSpy started(&engine_, &JoinEngine::joinStarted);
    QSignalSpy ended(&engine_, &JoinEngine::joinEnded);
    join();

    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("\n").toStdString();
    EXPECT_TRUE(endedCleanly());
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(ended.size(), 1);
    ASSERT_EQ(engine_.outputPath(), output());
    ProbedFile joined;
    ASSERT_TRUE(probe(output(), joined));
    EXPECT_EQ(joined.codec, "vorbis");
    EXPECT_EQ(joined.rate, c.rate);
    EXPECT_EQ(joined.channels, c.channels);
    // 30 ms of slack on the summed decoded lengths.
    EXPECT_NEAR(joined.seconds, total, 0.030);
    EXPECT_EQ(checkSegments(joined, segments), "");
    EXPECT_EQ(joined.maxBitrate, c.maxBitrate);
    EXPECT_EQ(joined.minBitrate, c.minBitrate);
    if (c.nominalBitrate != kAny) {
        EXPECT_EQ(joined.nominalBitrate, c.nominalBitrate);
    }

    // Every item showed "Converting" once, in order, and has its text back.
    std::vector<int> order(c.sources.size());
    // The expected order is every index from 0 up, the empty source included.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    EXPECT_EQ(list_.converted(), order);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(list_.items[i].status, before[i].status) << "item " << i;
        EXPECT_EQ(list_.items[i].progress, -1) << "item " << i;
    }
    EXPECT_EQ(list_.headers.first(), "Status");
    EXPECT_EQ(list_.header, "Time");
    // The engine never asked for an item index outside 0..count()-1.
    EXPECT_TRUE(list_.readsAfterEnd.empty());
    // Since answer_ lies in dir_, the folder opened once at the end is dir_ itself.
    ASSERT_EQ(opened_.size(), 1);
    EXPECT_EQ(opened_[0].toLocalFile(), dir_.path());
}

INSTANTIATE_TEST_SUITE_P(Join, JoinCases, ::testing::ValuesIn(kJoinCases));

// A reader that reports every request made of it (on the decoding thread;
// read once the join has returned).
class RequestLog : public AudioReader {
public:
    explicit RequestLog(std::vector<int>& requests) : requests_(requests) {}
    // Records the requested count before delegating, so the log holds requests even if the read
    // returns fewer samples.
    SampleArray readArray(int count) override {
        requests_.push_back(count);
        return AudioReader::readArray(count);
    }

private:
    // A reference to the test's vector, which outlives every reader made during join().
    std::vector<int>& requests_;
};

TEST_F(JoinRig, ReadsBlocksOfChannelsTimesRateTimesFourAndCutsTheLastToWhatIsLeft) {
    std::vector<int> requests;
    // Every reader the engine creates, one per source, logs into the same vector.
    makeReader_ = [&requests] { return std::make_unique<RequestLog>(requests); };
    // kLong is 9 s of 8000 Hz mono, which is 72000 positions; a block of 8000 × 1 × 4 = 32000
    // leaves 8000 after two full blocks.
    list_.add(source(kLong));
    list_.add(source(kWav16));
    join();
    ASSERT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    // 9 s at 8000 Hz mono: 32000, 32000 and the 8000 left; 1.2 s at 44100 Hz
    // stereo is shorter than its block (352800) and read in one request.
    EXPECT_EQ(requests, (std::vector<int>{32000, 32000, 8000, 52920}));
    ProbedFile joined;
    ASSERT_TRUE(probe(output(), joined));
    // 9.0 s plus 1.2 s gives 10.2 s.
    EXPECT_NEAR(joined.seconds, 10.2, 0.030);
    EXPECT_EQ(checkSegments(joined, {{400, 9.0}, {500, 1.2}}), "");
}

struct RefusalCase {
    const char* label;
    // Gets the rig itself so that it can reach the JoinRefusals accessors by cast, as well as the
    // phases and the list.
    std::function<void(JoinRig&, StandInPhases&, StandInList&)> arrange;
    const char* box; // "" for none
    // 0 when the engine refuses before asking for a file name, 1 when the refusal comes at or
    // after the dialog.
    int dialogs;     // save dialogs shown
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.label;
}

// Exposes the rig's protected answer_ and duringDialog_ to the arrange lambdas, which only receive
// a JoinRig&.
class JoinRefusals : public JoinRig, public ::testing::WithParamInterface<RefusalCase> {
public:
    std::optional<QString>& answer() { return answer_; }
    std::function<void()>& duringDialog() { return duringDialog_; }
};

// The first four refuse before the dialog. Cancelling returns no path. The last two change a phase
// while the dialog is open, so their refusal needs a check made after the dialog returns.
const RefusalCase kRefusals[] = {
    {"an empty list", [](JoinRig&, StandInPhases&, StandInList& l) { l.items.clear(); },
     "Please add file!", 0},
    {"a playback",
     [](JoinRig&, StandInPhases& s, StandInList&) { s.playback = PlaybackPhase::Playing; },
     "Please stop playing first.", 0},
    {"a recording", [](JoinRig&, StandInPhases& s, StandInList&) { s.take = TakePhase::Recording; },
     "Please stop recording first.", 0},
    {"a paused recording",
     [](JoinRig&, StandInPhases& s, StandInList&) { s.take = TakePhase::Paused; },
     "Please stop recording first.", 0},
    {"the save dialog cancelled",
     [](JoinRig& rig, StandInPhases&, StandInList&) {
         // The cast holds because the test passes *this, which is always a JoinRefusals.
         static_cast<JoinRefusals&>(rig).answer() = std::nullopt;
     },
     "", 1},
    {"a playback started while the save dialog was open",
     [](JoinRig& rig, StandInPhases& s, StandInList&) {
         // Captures the fixture's phases_ by reference; it lives as long as the test.
         static_cast<JoinRefusals&>(rig).duringDialog() = [&s] {
             s.playback = PlaybackPhase::Playing;
         };
     },
     "Please stop playing first.", 1},
    {"a recording started while the save dialog was open",
     [](JoinRig& rig, StandInPhases& s, StandInList&) {
         static_cast<JoinRefusals&>(rig).duringDialog() = [&s] { s.take = TakePhase::Recording; };
     },
     "Please stop recording first.", 1},
};

TEST_P(JoinRefusals, ShowTheirTextAndWriteNothing) {
    const RefusalCase& c = GetParam();
    // A source is listed before arrange runs, so "an empty list" has something to clear and the
    // other cases fail only for their own reason.
    list_.add(source(kWav16));
    c.arrange(*this, phases_, list_);
    QSignalSpy started(&engine_, &JoinEngine::joinStarted);
    join();
    EXPECT_TRUE(errors_.isEmpty());
    // An empty box text in the case means no box at all.
    EXPECT_EQ(boxes_, *c.box ? QStringList{c.box} : QStringList{});
    EXPECT_EQ(dialogs_, c.dialogs);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(engine_.phase(), JoinPhase::Idle);
    EXPECT_FALSE(QFile::exists(output()));
    EXPECT_TRUE(list_.statuses.empty());
    EXPECT_TRUE(list_.headers.isEmpty());
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_FALSE(writer_.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Join, JoinRefusals, ::testing::ValuesIn(kRefusals));

// A second "join" while one runs (the first one's events let commands run)
// is ignored without a word; the first goes on to its end.
TEST_F(JoinRig, ASecondJoinWhileOneRunsIsIgnored) {
    list_.add(source(kWav16), "00:00:01");
    list_.add(source(kOgg), "00:00:01");
    bool ranMeanwhile = false;
    // onStatus runs inside setItemStatus, during the running join; ranMeanwhile limits the nested
    // call to one.
    list_.onStatus = [&](int item, const QString& text) {
        if (item != 0 || text != "Converting" || ranMeanwhile)
            return;
        ranMeanwhile = true;
        EXPECT_TRUE(engine_.joinRuns());
        // This nested call must do nothing: no second dialog, no box, and the first join still
        // converts both items.
        engine_.joinFiles();
    };
    join();
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_EQ(dialogs_, 1);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("\n").toStdString();
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    EXPECT_TRUE(endedCleanly());
    EXPECT_EQ(list_.converted(), (std::vector<int>{0, 1}));
    ProbedFile joined;
    ASSERT_TRUE(probe(output(), joined));
    EXPECT_EQ(checkSegments(joined, {{kWav16.hz, decodedSeconds(source(kWav16), kWav16)},
                                     {kOgg.hz, decodedSeconds(source(kOgg), kOgg)}}),
              "");
}

struct FormatRefusal {
    const char* label;
    Stored ogg;
    const char* box;
};
void PrintTo(const FormatRefusal& c, std::ostream* os) {
    *os << c.label;
}
class JoinFormatRefusals : public JoinRig, public ::testing::WithParamInterface<FormatRefusal> {};

// The two modes show differently worded texts, and each is matched exactly.
const FormatRefusal kFormatRefusals[] = {
    {"variable bitrate mode",
     {{"enable vbr", "1"},
      {"frequency", "0"},
      {"bitrate", "16"},
      {"min bitrate", "16"},
      {"max bitrate", "16"}},
     "This OGG format is not supported."},
    {"fixed mode", {{"frequency", "0"}, {"bitrate", "16"}}, "This OGG Format not supported."},
};

TEST_P(JoinFormatRefusals, LeaveNoFileAndTheListUntouched) {
    for (const auto& [key, value] : GetParam().ogg)
        settings_.writeString("ogg", key, value);
    list_.add(source(kWav16));
    join();
    EXPECT_EQ(boxes_, QStringList{GetParam().box});
    EXPECT_TRUE(errors_.isEmpty());
    // The format is refused only after the dialog has been answered, yet nothing is written.
    EXPECT_EQ(dialogs_, 1);
    EXPECT_TRUE(endedCleanly());
    EXPECT_FALSE(QFile::exists(output()));
    EXPECT_TRUE(list_.statuses.empty());
    EXPECT_TRUE(list_.headers.isEmpty());
    EXPECT_TRUE(opened_.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Join, JoinFormatRefusals, ::testing::ValuesIn(kFormatRefusals));

TEST_F(JoinRig, StopBetweenTwoSourcesFinishesTheOutputWithTheSourcesDone) {
    list_.add(source(kMp3), "00:00:01");
    list_.add(source(kWav24), "00:00:00");
    list_.add(source(kOgg), "00:00:01");
    // Item 1 (kWav24, listed "00:00:00") is stopped as it starts, so only the MP3 reaches the
    // output.
    list_.onStatus = [this](int item, const QString& text) {
        if (item == 1 && text == "Converting")
            engine_.stop(); // "stopj"
    };
    join();
    EXPECT_TRUE(errors_.isEmpty());
    // After a stop the output's folder is still opened once.
    expectEndedEarly(1);
    EXPECT_EQ(list_.converted(), (std::vector<int>{0, 1}));
    ProbedFile joined;
    ASSERT_TRUE(probe(output(), joined));
    EXPECT_NEAR(joined.seconds, kMp3.seconds, 0.030);
    EXPECT_EQ(checkSegments(joined, {{kMp3.hz, kMp3.seconds}}), "");
}

TEST_F(JoinRig, StopInTheMiddleOfASourceEndsItThereAndSkipsTheRest) {
    list_.add(source(kLong), "00:00:09");
    list_.add(source(kWav16), "00:00:01");
    int stoppedAt = -1;
    // Stops at the first progress of 50% or more on item 0 and remembers that percentage.
    list_.onProgress = [&](int item, int percent) {
        if (item == 0 && percent >= 50 && stoppedAt < 0) {
            stoppedAt = percent;
            engine_.stop();
        }
    };
    join();
    EXPECT_TRUE(errors_.isEmpty());
    expectEndedEarly(1);
    EXPECT_EQ(list_.converted(), std::vector<int>{0});
    EXPECT_EQ(list_.items[0].progress, -1);
    ProbedFile joined;
    ASSERT_TRUE(probe(output(), joined));
    // Everything up to the stop, and not one slice more.
    const double upTo = kLong.seconds * stoppedAt / 100.0;
    // A window of ±0.3 s around that share of 9 s: at 50%, 4.2 to 4.8 s.
    EXPECT_GT(joined.seconds, upTo - 0.3);
    EXPECT_LT(joined.seconds, upTo + 0.3);
    // The whole output must be kLong's tone; nothing of the second source may follow.
    EXPECT_EQ(checkSegments(joined, {{kLong.hz, joined.seconds}}), "");
}

TEST_F(JoinRig, ClosingDuringAJoinFinishesTheOutputWithoutOpeningItsFolder) {
    list_.add(source(kWav8), "00:00:01");
    list_.add(source(kWma), "00:00:01");
    list_.add(source(kOgg), "00:00:01");
    list_.onStatus = [this](int item, const QString& text) {
        if (item == 1 && text == "Converting")
            engine_.finishAtClose();
    };
    join();
    EXPECT_TRUE(errors_.isEmpty());
    // Unlike stop(), finishing at close opens no folder.
    expectEndedEarly(0);
    EXPECT_EQ(list_.converted(), (std::vector<int>{0, 1}));
    ProbedFile joined;
    ASSERT_TRUE(probe(output(), joined));
    EXPECT_NEAR(joined.seconds, kWav8.seconds, 0.030);
    EXPECT_EQ(checkSegments(joined, {{kWav8.hz, kWav8.seconds}}), "");
}

// What happens to the second of three listed files once the join has begun.
struct SourceFault {
    const char* label;
    std::function<void(const QString& path)> harm;
    // Text that the single error message must contain, along with the file's path.
    const char* reason;
};
void PrintTo(const SourceFault& c, std::ostream* os) {
    *os << c.label;
}
class JoinSourceFaults : public JoinRig, public ::testing::WithParamInterface<SourceFault> {};

const SourceFault kSourceFaults[] = {
    {"deleted", [](const QString& path) { QFile::remove(path); }, "no such file"},
    {"cut off",
     [](const QString& path) {
         QFile file(path);
         // Truncates the file to half its size, leaving its header and half its data.
         file.resize(file.size() / 2);
     },
     "cut off"},
};

TEST_P(JoinSourceFaults, EndTheJoinWithOneMessageAndAValidOutput) {
    const QString victim = dir_.filePath("victim.wav");
    // A copy, so harming it leaves the shared source directory's kWav24 intact for other tests.
    ASSERT_TRUE(QFile::copy(source(kWav24), victim));
    list_.add(source(kWav16), "00:00:01");
    list_.add(victim, "00:00:00");
    list_.add(source(kOgg), "00:00:01");
    // The file changes after it was listed, while the join starts.
    duringDialog_ = [&] { GetParam().harm(victim); };
    join();
    // The damaged file ends the join: a single error naming it, and the output holds only the
    // first source.
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains(victim)) << errors_[0].toStdString();
    EXPECT_TRUE(errors_[0].contains(GetParam().reason)) << errors_[0].toStdString();
    EXPECT_TRUE(boxes_.isEmpty());
    expectEndedEarly(0);
    ProbedFile joined;
    ASSERT_TRUE(probe(output(), joined));
    EXPECT_EQ(joined.codec, "vorbis");
    EXPECT_NEAR(joined.seconds, kWav16.seconds, 0.030);
    EXPECT_EQ(checkSegments(joined, {{kWav16.hz, kWav16.seconds}}), "");
}

INSTANTIATE_TEST_SUITE_P(Join, JoinSourceFaults, ::testing::ValuesIn(kSourceFaults));

// A reader that opens its files but says they have no channels.
class NoChannels : public AudioReader {
public:
    // The reader still opens files normally; only the channel count reads as 0.
    int fileChannels() const override { return 0; }
};

TEST_F(JoinRig, ASourceWithoutChannelsIsReportedAsUnreadable) {
    list_.add(source(kWav16));
    makeReader_ = [] { return std::make_unique<NoChannels>(); };
    join();
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_EQ(errors_[0], QStringLiteral("Cannot read %1: it has no channels").arg(source(kWav16)));
    expectEndedEarly(0);
    ProbedFile joined;
    ASSERT_TRUE(probe(output(), joined)); // a valid, empty OGG
    EXPECT_EQ(joined.seconds, 0);
}

// The file size limit stands in for a full disk: the output's writes fail
// part-way through, as they would on a disk with no room left.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that writing past the limit fails the write (EFBIG) instead of ending
    // the process. Only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t bytes) {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit and then the signal handler, the reverse of the constructor.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

TEST_F(JoinRig, AFullDiskEndsTheJoinWithOneMessageAndTheOutputSoFar) {
    list_.add(source(kLong), "00:00:09");
    list_.add(source(kWav16), "00:00:01");
    {
        // A 48 KiB limit, held only while join() runs so that later file writes are not limited.
        const FileSizeLimit limit(48L * 1024);
        join();
    }
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains(output())) << errors_[0].toStdString();
    expectEndedEarly(0);
    ProbedFile joined;
    ASSERT_TRUE(probe(output(), joined));
    EXPECT_EQ(joined.codec, "vorbis");
    // The output holds more than 1 s but less than kLong's 9 s: the writes failed part-way through
    // the first source.
    EXPECT_GT(joined.seconds, 1.0);
    EXPECT_LT(joined.seconds, kLong.seconds);
    // The tone is checked over all but the output's last 0.1 s.
    EXPECT_EQ(checkSegments(joined, {{kLong.hz, joined.seconds - 0.1}}), "");
}

TEST_F(JoinRig, MakesTheOutputDirectoryAndStartsTheDialogThere) {
    const QString deeper = dir_.filePath("out/a/b");
    settings_.writeString("output", "dir", deeper);
    list_.add(source(kWav8));
    // The answer carries an .MP3 extension; the file is written as .ogg beside it, and nothing is
    // written under the answered name.
    answer_ = dir_.filePath("named.MP3");
    join();
    EXPECT_TRUE(QFileInfo(deeper).isDir());
    // The dialog starts in the configured directory, which join() has created even though it did
    // not exist before.
    EXPECT_EQ(dialogDir_, deeper);
    EXPECT_TRUE(QFile::exists(dir_.filePath("named.ogg")));
    EXPECT_FALSE(QFile::exists(dir_.filePath("named.MP3")));
}

TEST(JoinOutputPath, ReplacesOrAppendsTheExtension) {
    // Any extension is replaced, whatever its case. A dot in a folder name or at the start of a
    // file name is not taken as an extension, so ".ogg" is appended there.
    const std::pair<const char*, const char*> cases[] = {
        {"/m/a.OGG", "/m/a.ogg"},
        {"/m/a.mp3", "/m/a.ogg"},
        {"/m/a", "/m/a.ogg"},
        {"/m/a.b.wav", "/m/a.b.ogg"},
        {"/m/.hidden", "/m/.hidden.ogg"},
        {"/m/dir.x/a", "/m/dir.x/a.ogg"},
    };
    for (const auto& [chosen, written] : cases)
        EXPECT_EQ(joinOutputPath(chosen), written) << chosen;
}

} // namespace
} // namespace varnelo::testing
