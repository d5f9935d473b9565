#include "SimEngineRig.h"

#include "IndependentReader.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/core/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <sys/resource.h>

namespace varnelo::testing {
namespace {

using RecordingEngine = SimEngineRig;

TEST_F(RecordingEngine, RecordsIntoTheNamedFileAndFinishesIt) {
    engine_.startRecording();
    EXPECT_EQ(host.settingsSaved, 1); // the settings dialog's values are stored first
    EXPECT_TRUE(takeOpen(engine_));
    EXPECT_TRUE((engine_.takePhase() != TakePhase::Paused));
    EXPECT_EQ(engine_.takeFileName(), out("ZEV.OGG"));
    EXPECT_EQ(display.fileNameText.text, "File Name: ZEV.OGG");
    EXPECT_EQ(display.formatText.text, "File Info: Stereo 300Q 44100HZ");
    EXPECT_EQ(engine_.blockSamples(), 8820); // 200 ms at 44100 Hz
    EXPECT_TRUE(visual_.isVisible());

    Run(1500);
    EXPECT_EQ(display.timeText.text, "Time: 00:00:01");
    EXPECT_EQ(engine_.shownPosition(), 1500 * 44100 / 1000);
    const qint64 kb = QFileInfo(out("ZEV.OGG")).size() / 1024;
    EXPECT_EQ(display.fileSizeText.text, QStringLiteral("File Size: %1 KB").arg(kb));
    EXPECT_TRUE(display.fileSizeText.texts.size() >= 7); // once per 200 ms block

    engine_.stopRecording();
    EXPECT_TRUE(recordingIdle());
    EXPECT_EQ(host.listed, QStringList{out("ZEV.OGG")});
    EXPECT_EQ(test::probedTags(out("ZEV.OGG")).value("title"), "Stored title");
    EXPECT_TRUE(display.allTextsEmpty());
    EXPECT_FALSE(visual_.isVisible());
    EXPECT_FALSE(display.playBar.enabled);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();

    const DecodedTone tone = decodeTone(checker_, out("ZEV.OGG"));
    EXPECT_EQ(tone.sampleRate, 44100);
    EXPECT_EQ(tone.frames, 1500 * 44100 / 1000); // the last, partial block too
    EXPECT_NEAR(tone.frequency, 1000, 5);
}

TEST_F(RecordingEngine, DateAndTimeNamingShowsTheStampedName) {
    settings_.writeBool("output", "rb_cust", false);
    engine_.startRecording();
    const QString shown = display.fileNameText.text;
    EXPECT_TRUE(QRegularExpression(R"(^File Name: ZEV-\d\d-\d\d-\d{4}--\d\d;\d\d;\d\d\.OGG$)")
                    .match(shown)
                    .hasMatch())
        << shown.toStdString();
    EXPECT_EQ(out(shown.mid(QStringLiteral("File Name: ").size())), engine_.takeFileName());
    engine_.stopRecording();
    EXPECT_TRUE(QFileInfo::exists(engine_.takeFileName()));
}

// The stop writes what was captured up to it, also when it falls inside a block.
class RecordingStop : public SimEngineRig, public ::testing::WithParamInterface<int> {};

TEST_P(RecordingStop, RawFileHoldsEverySampleUpToTheStop) {
    const int ms = GetParam();
    settings_.writeInteger("output", "format", 4);
    engine_.startRecording();
    EXPECT_EQ(display.formatText.text, "File Info: Stereo 16B 44100HZ");
    Run(ms, 10);
    engine_.stopRecording();
    // 16-bit stereo: 4 bytes per sample position
    EXPECT_EQ(QFileInfo(out("ZEV.raw")).size(), int64_t(ms) * 441 / 10 * 4);
}

INSTANTIATE_TEST_SUITE_P(StopMs, RecordingStop, ::testing::Values(1000, 1130, 1290, 50));

// The samples of RAW parts, joined, against what the simulated line gave.
void expectJoinedPartsAreTheSignal(const SimulatedSoundServer& server, const QStringList& parts) {
    QByteArray pcm;
    for (const QString& part : parts) {
        QFile file(part);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << part.toStdString();
        pcm += file.readAll();
    }
    const auto* got = reinterpret_cast<const int16_t*>(pcm.constData());
    const int64_t frames = pcm.size() / 4;
    std::vector<float> expected(size_t(frames) * 2);
    server.render(0, frames, 44100, 2, expected.data());
    for (int64_t i = 0; i < frames * 2; ++i)
        ASSERT_NEAR(got[i], std::lround(expected[size_t(i)] * 32767.0), 1)
            << "sample position " << i / 2 << " of " << frames;
}

struct RollOverCase {
    const char* label;
    int pauseAtMs; // 0: no pause; a pause moves the block edges off the cuts
    int stepMs;    // the clock's steps
};

void PrintTo(const RollOverCase& c, std::ostream* os) {
    *os << c.label;
}

class RecordingRollOver : public SimEngineRig,
                          public ::testing::WithParamInterface<RollOverCase> {};

// Limit 3 s with a new file, 8.5 s recorded: 3 s, 3 s and 2.5 s, and the
// parts joined are the captured signal, with no gap and no repeat.
TEST_P(RecordingRollOver, PartsJoinSampleBySample) {
    const RollOverCase& c = GetParam();
    settings_.writeInteger("output", "format", 4);
    settings_.writeBool("file", "enlength", true);
    settings_.writeBool("file", "rbtime", true);
    settings_.writeString("file", "timet", "3");
    settings_.writeBool("file", "limit_n", true);
    engine_.startRecording();
    if (c.pauseAtMs > 0) {
        Run(c.pauseAtMs, c.stepMs);
        engine_.pauseResumeRecording();
        Run(1000, c.stepMs);
        engine_.pauseResumeRecording();
        Run(8500 - c.pauseAtMs, c.stepMs);
    } else {
        Run(8500, c.stepMs);
    }
    engine_.stopRecording();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    const QStringList parts{out("ZEV.raw"), out("ZEV-2.raw"), out("ZEV-3.raw")};
    EXPECT_EQ(host.listed, parts);
    EXPECT_EQ(QFileInfo(parts[0]).size(), 3 * 44100 * 4);
    EXPECT_EQ(QFileInfo(parts[1]).size(), 3 * 44100 * 4);
    EXPECT_EQ(QFileInfo(parts[2]).size(), 2500 * 441 / 10 * 4);
    expectJoinedPartsAreTheSignal(*server_, parts);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingRollOver,
                         ::testing::Values(RollOverCase{"Plain", 0, 20},
                                           RollOverCase{"AfterAPause", 1310, 10}),
                         [](const ::testing::TestParamInfo<RollOverCase>& instance) {
                             return instance.param.label;
                         });

TEST_F(RecordingEngine, StartWhileRecordingChangesNothing) {
    engine_.startRecording();
    Run(500);
    const QString file = engine_.takeFileName();
    const int64_t total = engine_.shownPosition();
    engine_.startRecording();
    EXPECT_EQ(engine_.takeFileName(), file);
    EXPECT_EQ(engine_.shownPosition(), total);
    EXPECT_TRUE(takeOpen(engine_));
    EXPECT_EQ(host.settingsSaved, 1);
    EXPECT_TRUE(host.listed.isEmpty());
}

// Paused time is not counted; a resume continues the time and the same file.
TEST_F(RecordingEngine, PauseAndResumeKeepTheTimeAndTheFile) {
    engine_.startRecording();
    Run(1200);
    engine_.pauseResumeRecording();
    EXPECT_FALSE((engine_.takePhase() != TakePhase::Paused));
    EXPECT_TRUE(takeOpen(engine_));
    EXPECT_EQ(engine_.runStart(), 1200 * 441 / 10);
    Run(3000); // nothing is captured while paused
    EXPECT_EQ(display.timeText.text, "Time: 00:00:01");

    engine_.startRecording(); // "vavudizu" while paused resumes
    EXPECT_TRUE((engine_.takePhase() != TakePhase::Paused));
    EXPECT_EQ(host.settingsSaved, 1); // a resume does not store the settings again
    Run(900);
    EXPECT_EQ(display.timeText.text, "Time: 00:00:02");
    EXPECT_EQ(engine_.shownPosition(), 2100 * 441 / 10);
    engine_.pauseResumeRecording();
    engine_.pauseResumeRecording(); // the pause command resumes too
    Run(1000);
    EXPECT_EQ(display.timeText.text, "Time: 00:00:03");
    engine_.stopRecording();

    EXPECT_EQ(outFiles(), QStringList{"ZEV.OGG"});
    const DecodedTone tone = decodeTone(checker_, out("ZEV.OGG"));
    EXPECT_NEAR(tone.frames, 3100.0 * 44100 / 1000, 44100.0 / 5);
    EXPECT_NEAR(tone.frequency, 1000, 5);
}

TEST_F(RecordingEngine, StopWhilePausedListsTheFile) {
    engine_.startRecording();
    Run(600);
    engine_.pauseResumeRecording();
    engine_.stopRecording();
    EXPECT_TRUE(recordingIdle());
    EXPECT_EQ(host.listed, QStringList{out("ZEV.OGG")});
}

struct LimitCase {
    const char* label;
    const char* limit;
    bool stop;
    bool newFile;
    bool recordingAfter; // still recording after 5 s
    const char* listed;  // files finished, comma-separated
    double partSeconds;  // length of each finished part
    const char* running; // shown name and time of the running part
    const char* time;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.label;
}

class RecordingLengthLimit : public SimEngineRig,
                             public ::testing::WithParamInterface<LimitCase> {};

TEST_P(RecordingLengthLimit, CutsEachFileAtTheLimit) {
    const LimitCase& c = GetParam();
    settings_.writeBool("file", "enlength", true);
    settings_.writeBool("file", "rbtime", true);
    settings_.writeString("file", "timet", c.limit);
    settings_.writeBool("file", "limit_s", c.stop);
    settings_.writeBool("file", "limit_n", c.newFile);

    engine_.startRecording();
    Run(5000);
    EXPECT_EQ(takeOpen(engine_), c.recordingAfter);
    QStringList expected;
    for (const QString& name : QString::fromUtf8(c.listed).split(',', Qt::SkipEmptyParts))
        expected << out(name);
    EXPECT_EQ(host.listed, expected);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    for (const QString& path : expected) {
        EXPECT_TRUE(QFileInfo::exists(path));
        // every finished part carries the stored tags
        EXPECT_EQ(test::probedTags(path).value("title"), "Stored title") << path.toStdString();
        if (c.partSeconds == 0)
            continue; // cut before its first block
        const DecodedTone tone = decodeTone(checker_, path);
        EXPECT_NEAR(static_cast<double>(tone.frames) / 44100, c.partSeconds, 0.05)
            << path.toStdString();
    }
    if (c.recordingAfter) {
        // The running part started at 00:00:00 and has its own time.
        EXPECT_EQ(display.timeText.text, QString::fromUtf8(c.time));
        EXPECT_EQ(display.fileNameText.text, QString::fromUtf8(c.running));
        engine_.stopRecording();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingLengthLimit,
    ::testing::Values(LimitCase{"Stop", "2", true, false, false, "ZEV.OGG", 2.0, "", ""},
                      // A roll-over never overwrites an earlier part of the same recording.
                      LimitCase{"NewFile", "2", false, true, true, "ZEV.OGG,ZEV-2.OGG", 2.0,
                                "File Name: ZEV-3.OGG", "Time: 00:00:01"},
                      LimitCase{"StopAndNewFile", "2", true, true, true, "ZEV.OGG,ZEV-2.OGG", 2.0,
                                "File Name: ZEV-3.OGG", "Time: 00:00:01"},
                      LimitCase{"NeitherAction", "2", false, false, true, "", 0,
                                "File Name: ZEV.OGG", "Time: 00:00:05"},
                      LimitCase{"ZeroStopsAtOnce", "0", true, false, false, "ZEV.OGG", 0.0, "", ""},
                      // A zero limit would cut every new part at once: the recording ends instead.
                      LimitCase{"ZeroWithNewFileStops", "0", false, true, false, "ZEV.OGG", 0.0, "",
                                ""}),
    [](const ::testing::TestParamInfo<LimitCase>& instance) { return instance.param.label; });

TEST_F(RecordingEngine, LimitIsReadAtEveryTimerEvent) {
    settings_.writeBool("file", "enlength", true);
    settings_.writeBool("file", "rbtime", true);
    settings_.writeBool("file", "limit_s", true);
    settings_.writeString("file", "timet", "60");
    engine_.startRecording();
    Run(2000);
    EXPECT_TRUE(takeOpen(engine_));
    settings_.writeString("file", "timet", "1");
    Run(200);
    EXPECT_TRUE(recordingIdle());
    EXPECT_EQ(host.listed, QStringList{out("ZEV.OGG")});
}

// A limit that is no whole number stops the recording at the first timer
// event with its message, once; the file keeps what was captured.
TEST_F(RecordingEngine, LimitThatIsNoWholeNumberStopsTheRecordingWithItsMessage) {
    settings_.writeBool("file", "enlength", true);
    settings_.writeBool("file", "rbtime", true);
    settings_.writeString("file", "timet", "1.5");
    engine_.startRecording();
    Run(2000);
    EXPECT_TRUE(recordingIdle());
    EXPECT_EQ(errors,
              QStringList{"The file length limit \"1.5\" is not a whole number of seconds."});
    EXPECT_EQ(host.listed, QStringList{out("ZEV.OGG")});
    EXPECT_TRUE(QFileInfo::exists(out("ZEV.OGG")));
}

TEST_F(RecordingEngine, DateAndTimeRollOverWithinOneSecondGetsANumber) {
    settings_.writeBool("output", "rb_cust", false);
    settings_.writeBool("file", "enlength", true);
    settings_.writeBool("file", "rbtime", true);
    settings_.writeBool("file", "limit_n", true);
    settings_.writeString("file", "timet", "1");
    engine_.startRecording();
    Run(2050); // two roll-overs within far less than a real second
    ASSERT_EQ(host.listed.size(), 2);
    EXPECT_NE(host.listed[0], host.listed[1]);
    EXPECT_NE(host.listed[1], engine_.takeFileName());
    engine_.stopRecording();
    EXPECT_EQ(outFiles().size(), 3);
}

// Quick takes, as fast clicks give them: time-stamped ones within one second
// keep both files; with a fixed name each take replaces the last, as chosen.
TEST_F(RecordingEngine, TakesWithinOneSecondOverwriteOnlyAFixedName) {
    for (const bool fixedName : {false, true}) {
        SCOPED_TRACE(fixedName ? "fixed name" : "time-stamped");
        for (const QString& file : outFiles())
            QFile::remove(out(file));
        host.listed.clear();
        settings_.writeBool("output", "rb_cust", fixedName);
        for (int take = 0; take < 2; ++take) {
            engine_.startRecording();
            Run(400);
            engine_.stopRecording();
        }
        ASSERT_EQ(host.listed.size(), 2);
        EXPECT_EQ(host.listed[0] == host.listed[1], fixedName);
        EXPECT_EQ(outFiles().size(), fixedName ? 1 : 2);
    }
}

// Recording and playback each on their own: one is refused while the other
// runs, and neither starts or stops during a join.
struct Operation {
    const char* name;
    void (*start)(AudioEngine&);
    void (*stop)(AudioEngine&);
    bool (*open)(const IEnginePhases&);
};
const Operation kRecording{"Recording", [](AudioEngine& e) { e.startRecording(); },
                           [](AudioEngine& e) { e.stopRecording(); }, &takeOpen};
const Operation kPlayback{"Playback", [](AudioEngine& e) { e.startPlayback(); },
                          [](AudioEngine& e) { e.stopPlayback(); }, &playbackOpen};

struct RefusalCase {
    const Operation* refused;
    const Operation* running;
    const char* message;
    const char* shownName; // the running one's file, still shown
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.refused->name;
}

class EngineOperations : public SimEngineRig {
protected:
    void SetUp() override {
        SimEngineRig::SetUp();
        const QString tone = dir_.filePath("tone.ogg");
        makeToneOgg(writer_, tone, 1.0, 440);
        playlist.paths = {tone};
    }
    void start(const Operation& op) { op.start(engine_); }
    void stop(const Operation& op) { op.stop(engine_); }
    bool active(const Operation& op) const { return op.open(engine_); }
    bool idle(const Operation& op) const { return !op.open(engine_); }
};

class RefusedWhileTheOtherRuns : public EngineOperations,
                                 public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedWhileTheOtherRuns, WithAMessageAndNothingChanged) {
    const RefusalCase& c = GetParam();
    start(*c.running);
    ASSERT_TRUE(active(*c.running)) << errors.join("; ").toStdString();
    const QStringList filesBefore = outFiles();
    start(*c.refused);
    EXPECT_EQ(boxes.texts, QStringList{c.message});
    EXPECT_TRUE(idle(*c.refused));
    EXPECT_TRUE(active(*c.running));
    EXPECT_EQ(outFiles(), filesBefore);
    EXPECT_EQ(display.fileNameText.text, c.shownName);
    stop(*c.running);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, RefusedWhileTheOtherRuns,
    ::testing::Values(
        RefusalCase{&kRecording, &kPlayback, "Please stop playing first.", "File Name: tone.ogg"},
        RefusalCase{&kPlayback, &kRecording, "Please stop recording first.", "File Name: ZEV.OGG"}),
    [](const auto& instance) { return std::string(instance.param.refused->name); });

class NothingDuringAJoin : public EngineOperations,
                           public ::testing::WithParamInterface<const Operation*> {};

TEST_P(NothingDuringAJoin, NeitherStartNorStop) {
    const Operation& op = *GetParam();
    host.joinRunning = true;
    start(op);
    EXPECT_EQ(host.settingsSaved, 0);
    EXPECT_TRUE(idle(op));
    host.joinRunning = false;
    start(op);
    host.joinRunning = true;
    stop(op);
    EXPECT_TRUE(active(op));
    host.joinRunning = false;
    stop(op);
    EXPECT_TRUE(idle(op));
}

INSTANTIATE_TEST_SUITE_P(Engine, NothingDuringAJoin, ::testing::Values(&kRecording, &kPlayback),
                         [](const auto& instance) { return std::string(instance.param->name); });

TEST_F(RecordingEngine, OggCombinationRejectedInBitrateModeCreatesNoFile) {
    settings_.writeBool("ogg", "enable quality", false);
    settings_.writeInteger("ogg", "frequency", 0);    // 6000 Hz
    settings_.writeInteger("ogg", "min bitrate", 16); // 320 kbps
    settings_.writeInteger("ogg", "max bitrate", 16);
    engine_.startRecording();
    EXPECT_EQ(boxes.texts, QStringList{"This OGG format is not supported."});
    EXPECT_TRUE(recordingIdle());
    EXPECT_TRUE(outFiles().isEmpty());
    EXPECT_FALSE(writer_.isOpen());
    EXPECT_TRUE(display.formatText.texts.isEmpty());
}

TEST_F(RecordingEngine, OggCombinationAcceptedInBitrateMode) {
    settings_.writeBool("ogg", "enable quality", false);
    engine_.startRecording();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(display.formatText.text, "File Info: Stereo 128K 44100HZ");
    Run(1000);
    engine_.stopRecording();
    EXPECT_NEAR(decodeTone(checker_, out("ZEV.OGG")).frequency, 1000, 5);
}

TEST_F(RecordingEngine, OutputDirectoryThatCannotBeCreated) {
    QFile blocker(dir_.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    settings_.writeString("output", "dir", dir_.filePath("blocker/out"));
    handle([&] { engine_.startRecording(); });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(dir_.filePath("blocker/out"))) << errors[0].toStdString();
    EXPECT_TRUE(recordingIdle());
    EXPECT_TRUE(host.listed.isEmpty());
}

// Stopping resets state and display whatever fails, and the error still reaches the handler.
TEST_F(RecordingEngine, StopResetsEverythingWhenTheStoredTagsFail) {
    host.onStoredTags = [](QString&) -> std::optional<FileComments> {
        throw AppError(QStringLiteral("Cannot read the stored tags"));
    };
    engine_.startRecording(); // the take starts untagged
    EXPECT_TRUE(takeOpen(engine_));
    Run(400);
    handle([&] { engine_.stopRecording(); });
    EXPECT_EQ(errors, QStringList{"Cannot read the stored tags"});
    EXPECT_TRUE(recordingIdle());
    EXPECT_TRUE(display.allTextsEmpty());
    EXPECT_FALSE(visual_.isVisible());
    EXPECT_FALSE(writer_.isOpen());
    EXPECT_EQ(host.listed, QStringList{out("ZEV.OGG")}); // the file is whole
    // The next recording starts normally.
    host.onStoredTags = nullptr;
    engine_.startRecording();
    EXPECT_TRUE(takeOpen(engine_));
    engine_.stopRecording();
}

// While the main window is dragged the time and size are not shown.
TEST_F(RecordingEngine, NoDisplayUpdatesWhileDragging) {
    engine_.startRecording();
    host.dragged = true;
    Run(1000);
    EXPECT_TRUE(display.timeText.texts.isEmpty());
    EXPECT_TRUE(display.fileSizeText.texts.isEmpty());
    host.dragged = false;
    Run(100);
    EXPECT_EQ(display.timeText.text, "Time: 00:00:01");
    engine_.stopRecording();
}

// Closing the window finishes a recording: its file is closed, listed and tagged.
TEST_F(RecordingEngine, FinishAtCloseFinishesTheFileAndIsHarmlessWhenIdle) {
    engine_.finishAtClose(); // idle: nothing happens
    EXPECT_TRUE(host.listed.isEmpty());
    engine_.startRecording();
    Run(1000);
    engine_.pauseResumeRecording();
    engine_.finishAtClose();
    EXPECT_TRUE(recordingIdle());
    EXPECT_EQ(host.listed, QStringList{out("ZEV.OGG")});
    EXPECT_NEAR(decodeTone(checker_, out("ZEV.OGG")).frequency, 1000, 5);
}

// A disk that fills up: the write fails inside the recorder's event, the
// error reaches the application's handler through its notify, the recording
// ends and the file stays readable up to the failure.
// The error box is modal and the capture goes on while it is open: the
// recording must end at the first failed block, not fail again at every
// following one and stack a box for each. The engine ends it itself (a
// handler that ends nothing sees one error) and under the program's handler
// the user sees one box.
class RecordingEngineDiskFull : public RecordingEngine,
                                public ::testing::WithParamInterface<HandlerBox> {};

TEST_P(RecordingEngineDiskFull, StopsTheRecordingAndKeepsTheFile) {
    routeErrorsToEngine(errorRoute, engine_, errors, GetParam());
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a signal
    struct rlimit small = saved;
    small.rlim_cur = rlim_t{24} * 1024; // no file may grow beyond 24 KB
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    engine_.startRecording();
    Run(10000);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(out("ZEV.OGG"))) << errors[0].toStdString();
    EXPECT_EQ(boxes.texts, GetParam() == HandlerBox::ClosedAtOnce ? errors : QStringList{});
    EXPECT_TRUE(recordingIdle());
    EXPECT_TRUE(display.allTextsEmpty());
    EXPECT_EQ(host.listed, QStringList{out("ZEV.OGG")});
    const DecodedTone tone = decodeTone(checker_, out("ZEV.OGG"));
    EXPECT_GT(tone.frames, 44100 / 2);
    EXPECT_NEAR(tone.frequency, 1000, 5);
}

INSTANTIATE_TEST_SUITE_P(Handlers, RecordingEngineDiskFull,
                         ::testing::Values(HandlerBox::ClosedAtOnce, HandlerBox::StaysOpen),
                         handlerBoxName);

} // namespace
} // namespace varnelo::testing

namespace varnelo::testing {
namespace {
// A recorder whose capture does not start (here: no sound server at all) ends
// the recording at once; the reason reaches the handler.
TEST_F(RecordingEngine, RecorderThatDoesNotStartEndsTheRecording) {
    qunsetenv("VARNELO_SOUND_SERVER");
    const std::unique_ptr<IRecorder> noServer = createSoundInput().recorder;
    AudioEngine other{settings_, *noServer,       writer_,  makeReader, player_,
                      visual_,   display.objects, playlist, host};
    routeErrorsToEngine(errorRoute, other, errors);
    handle([&] { other.startRecording(); });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("sound server")) << errors[0].toStdString();
    EXPECT_TRUE(recordingIdle());
    EXPECT_FALSE(writer_.isOpen());
    // Nothing was recorded: no file is made, listed or tagged.
    EXPECT_EQ(outFiles(), QStringList{});
    EXPECT_EQ(host.listed, QStringList{});
    EXPECT_TRUE(display.allTextsEmpty());
    EXPECT_FALSE(visual_.isVisible());
}

// The sound server ends the capture on its own: the file is finished and the reason shown.
TEST_F(RecordingEngine, CaptureEndedByTheServerFinishesTheFile) {
    engine_.startRecording();
    Run(1000);
    emit recorder_.failed(QStringLiteral("The recording source was removed."));
    EXPECT_TRUE(recordingIdle());
    EXPECT_EQ(boxes.texts, QStringList{"The recording source was removed."});
    EXPECT_EQ(host.listed, QStringList{out("ZEV.OGG")});
    EXPECT_TRUE(display.allTextsEmpty());
    EXPECT_NEAR(decodeTone(checker_, out("ZEV.OGG")).frequency, 1000, 5);
    emit recorder_.failed(QStringLiteral("late")); // after the stop: nothing
    EXPECT_EQ(boxes.texts.size(), 1);
}

// The measuring helper itself, on a tone of known frequency and length.
TEST_F(RecordingEngine, ToneMeasureReadsAKnownTone) {
    makeToneOgg(writer_, dir_.filePath("tone.ogg"), 1.5, 1000);
    const DecodedTone tone = decodeTone(checker_, dir_.filePath("tone.ogg"));
    EXPECT_EQ(tone.frames, 66150);
    EXPECT_NEAR(tone.frequency, 1000, 5);
    EXPECT_NEAR(tone.peak, 0.5, 0.05);
}
} // namespace
} // namespace varnelo::testing
