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
    engine.StartRecording();
    EXPECT_EQ(host.settingsSaved, 1); // the settings dialog's values are stored first
    EXPECT_TRUE(TakeOpen(engine));
    EXPECT_TRUE((engine.takePhase() != TakePhase::Paused));
    EXPECT_EQ(engine.takeFileName(), Out("ZEV.OGG"));
    EXPECT_EQ(display.fileNameText.text, "File Name: ZEV.OGG");
    EXPECT_EQ(display.formatText.text, "File Info: Stereo 300Q 44100HZ");
    EXPECT_EQ(engine.blockSamples(), 8820); // 200 ms at 44100 Hz
    EXPECT_TRUE(visual.IsVisible());

    Run(1500);
    EXPECT_EQ(display.timeText.text, "Time: 00:00:01");
    EXPECT_EQ(engine.shownPosition(), 1500 * 44100 / 1000);
    const qint64 kb = QFileInfo(Out("ZEV.OGG")).size() / 1024;
    EXPECT_EQ(display.fileSizeText.text, QStringLiteral("File Size: %1 KB").arg(kb));
    EXPECT_TRUE(display.fileSizeText.texts.size() >= 7); // once per 200 ms block

    engine.StopRecording();
    EXPECT_TRUE(RecordingIdle());
    EXPECT_EQ(host.listed, QStringList{Out("ZEV.OGG")});
    EXPECT_EQ(test::ProbedTags(Out("ZEV.OGG")).value("title"), "Stored title");
    EXPECT_TRUE(display.AllTextsEmpty());
    EXPECT_FALSE(visual.IsVisible());
    EXPECT_FALSE(display.playBar.enabled);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();

    const DecodedTone tone = DecodeTone(checker, Out("ZEV.OGG"));
    EXPECT_EQ(tone.sampleRate, 44100);
    EXPECT_EQ(tone.frames, 1500 * 44100 / 1000); // the last, partial block too
    EXPECT_NEAR(tone.frequency, 1000, 5);
}

TEST_F(RecordingEngine, DateAndTimeNamingShowsTheStampedName) {
    settings.WriteBool("output", "rb_cust", false);
    engine.StartRecording();
    const QString shown = display.fileNameText.text;
    EXPECT_TRUE(QRegularExpression(R"(^File Name: ZEV-\d\d-\d\d-\d{4}--\d\d;\d\d;\d\d\.OGG$)")
                    .match(shown)
                    .hasMatch())
        << shown.toStdString();
    EXPECT_EQ(Out(shown.mid(QStringLiteral("File Name: ").size())), engine.takeFileName());
    engine.StopRecording();
    EXPECT_TRUE(QFileInfo::exists(engine.takeFileName()));
}

// The stop writes what was captured up to it, also when it falls inside a block.
class RecordingStop : public SimEngineRig, public ::testing::WithParamInterface<int> {};

TEST_P(RecordingStop, RawFileHoldsEverySampleUpToTheStop) {
    const int ms = GetParam();
    settings.WriteInteger("output", "format", 4);
    engine.StartRecording();
    EXPECT_EQ(display.formatText.text, "File Info: Stereo 16B 44100HZ");
    Run(ms, 10);
    engine.StopRecording();
    // 16-bit stereo: 4 bytes per sample position
    EXPECT_EQ(QFileInfo(Out("ZEV.raw")).size(), int64_t(ms) * 441 / 10 * 4);
}

INSTANTIATE_TEST_SUITE_P(StopMs, RecordingStop, ::testing::Values(1000, 1130, 1290, 50));

// The samples of RAW parts, joined, against what the simulated line gave.
void ExpectJoinedPartsAreTheSignal(const SimulatedSoundServer& server, const QStringList& parts) {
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
    settings.WriteInteger("output", "format", 4);
    settings.WriteBool("file", "enlength", true);
    settings.WriteBool("file", "rbtime", true);
    settings.WriteString("file", "timet", "3");
    settings.WriteBool("file", "limit_n", true);
    engine.StartRecording();
    if (c.pauseAtMs > 0) {
        Run(c.pauseAtMs, c.stepMs);
        engine.PauseResumeRecording();
        Run(1000, c.stepMs);
        engine.PauseResumeRecording();
        Run(8500 - c.pauseAtMs, c.stepMs);
    } else {
        Run(8500, c.stepMs);
    }
    engine.StopRecording();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    const QStringList parts{Out("ZEV.raw"), Out("ZEV-2.raw"), Out("ZEV-3.raw")};
    EXPECT_EQ(host.listed, parts);
    EXPECT_EQ(QFileInfo(parts[0]).size(), 3 * 44100 * 4);
    EXPECT_EQ(QFileInfo(parts[1]).size(), 3 * 44100 * 4);
    EXPECT_EQ(QFileInfo(parts[2]).size(), 2500 * 441 / 10 * 4);
    ExpectJoinedPartsAreTheSignal(*server, parts);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingRollOver,
                         ::testing::Values(RollOverCase{"Plain", 0, 20},
                                           RollOverCase{"AfterAPause", 1310, 10}),
                         [](const ::testing::TestParamInfo<RollOverCase>& instance) {
                             return instance.param.label;
                         });

TEST_F(RecordingEngine, StartWhileRecordingChangesNothing) {
    engine.StartRecording();
    Run(500);
    const QString file = engine.takeFileName();
    const int64_t total = engine.shownPosition();
    engine.StartRecording();
    EXPECT_EQ(engine.takeFileName(), file);
    EXPECT_EQ(engine.shownPosition(), total);
    EXPECT_TRUE(TakeOpen(engine));
    EXPECT_EQ(host.settingsSaved, 1);
    EXPECT_TRUE(host.listed.isEmpty());
}

// Paused time is not counted; a resume continues the time and the same file.
TEST_F(RecordingEngine, PauseAndResumeKeepTheTimeAndTheFile) {
    engine.StartRecording();
    Run(1200);
    engine.PauseResumeRecording();
    EXPECT_FALSE((engine.takePhase() != TakePhase::Paused));
    EXPECT_TRUE(TakeOpen(engine));
    EXPECT_EQ(engine.runStart(), 1200 * 441 / 10);
    Run(3000); // nothing is captured while paused
    EXPECT_EQ(display.timeText.text, "Time: 00:00:01");

    engine.StartRecording(); // "vavudizu" while paused resumes
    EXPECT_TRUE((engine.takePhase() != TakePhase::Paused));
    EXPECT_EQ(host.settingsSaved, 1); // a resume does not store the settings again
    Run(900);
    EXPECT_EQ(display.timeText.text, "Time: 00:00:02");
    EXPECT_EQ(engine.shownPosition(), 2100 * 441 / 10);
    engine.PauseResumeRecording();
    engine.PauseResumeRecording(); // the pause command resumes too
    Run(1000);
    EXPECT_EQ(display.timeText.text, "Time: 00:00:03");
    engine.StopRecording();

    EXPECT_EQ(OutFiles(), QStringList{"ZEV.OGG"});
    const DecodedTone tone = DecodeTone(checker, Out("ZEV.OGG"));
    EXPECT_NEAR(tone.frames, 3100.0 * 44100 / 1000, 44100.0 / 5);
    EXPECT_NEAR(tone.frequency, 1000, 5);
}

TEST_F(RecordingEngine, StopWhilePausedListsTheFile) {
    engine.StartRecording();
    Run(600);
    engine.PauseResumeRecording();
    engine.StopRecording();
    EXPECT_TRUE(RecordingIdle());
    EXPECT_EQ(host.listed, QStringList{Out("ZEV.OGG")});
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
    settings.WriteBool("file", "enlength", true);
    settings.WriteBool("file", "rbtime", true);
    settings.WriteString("file", "timet", c.limit);
    settings.WriteBool("file", "limit_s", c.stop);
    settings.WriteBool("file", "limit_n", c.newFile);

    engine.StartRecording();
    Run(5000);
    EXPECT_EQ(TakeOpen(engine), c.recordingAfter);
    QStringList expected;
    for (const QString& name : QString::fromUtf8(c.listed).split(',', Qt::SkipEmptyParts))
        expected << Out(name);
    EXPECT_EQ(host.listed, expected);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    for (const QString& path : expected) {
        EXPECT_TRUE(QFileInfo::exists(path));
        // every finished part carries the stored tags
        EXPECT_EQ(test::ProbedTags(path).value("title"), "Stored title") << path.toStdString();
        if (c.partSeconds == 0)
            continue; // cut before its first block
        const DecodedTone tone = DecodeTone(checker, path);
        EXPECT_NEAR(static_cast<double>(tone.frames) / 44100, c.partSeconds, 0.05)
            << path.toStdString();
    }
    if (c.recordingAfter) {
        // The running part started at 00:00:00 and has its own time.
        EXPECT_EQ(display.timeText.text, QString::fromUtf8(c.time));
        EXPECT_EQ(display.fileNameText.text, QString::fromUtf8(c.running));
        engine.StopRecording();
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
    settings.WriteBool("file", "enlength", true);
    settings.WriteBool("file", "rbtime", true);
    settings.WriteBool("file", "limit_s", true);
    settings.WriteString("file", "timet", "60");
    engine.StartRecording();
    Run(2000);
    EXPECT_TRUE(TakeOpen(engine));
    settings.WriteString("file", "timet", "1");
    Run(200);
    EXPECT_TRUE(RecordingIdle());
    EXPECT_EQ(host.listed, QStringList{Out("ZEV.OGG")});
}

// A limit that is no whole number stops the recording at the first timer
// event with its message, once; the file keeps what was captured.
TEST_F(RecordingEngine, LimitThatIsNoWholeNumberStopsTheRecordingWithItsMessage) {
    settings.WriteBool("file", "enlength", true);
    settings.WriteBool("file", "rbtime", true);
    settings.WriteString("file", "timet", "1.5");
    engine.StartRecording();
    Run(2000);
    EXPECT_TRUE(RecordingIdle());
    EXPECT_EQ(errors,
              QStringList{"The file length limit \"1.5\" is not a whole number of seconds."});
    EXPECT_EQ(host.listed, QStringList{Out("ZEV.OGG")});
    EXPECT_TRUE(QFileInfo::exists(Out("ZEV.OGG")));
}

TEST_F(RecordingEngine, DateAndTimeRollOverWithinOneSecondGetsANumber) {
    settings.WriteBool("output", "rb_cust", false);
    settings.WriteBool("file", "enlength", true);
    settings.WriteBool("file", "rbtime", true);
    settings.WriteBool("file", "limit_n", true);
    settings.WriteString("file", "timet", "1");
    engine.StartRecording();
    Run(2050); // two roll-overs within far less than a real second
    ASSERT_EQ(host.listed.size(), 2);
    EXPECT_NE(host.listed[0], host.listed[1]);
    EXPECT_NE(host.listed[1], engine.takeFileName());
    engine.StopRecording();
    EXPECT_EQ(OutFiles().size(), 3);
}

// Quick takes, as fast clicks give them: time-stamped ones within one second
// keep both files; with a fixed name each take replaces the last, as chosen.
TEST_F(RecordingEngine, TakesWithinOneSecondOverwriteOnlyAFixedName) {
    for (const bool fixedName : {false, true}) {
        SCOPED_TRACE(fixedName ? "fixed name" : "time-stamped");
        for (const QString& file : OutFiles())
            QFile::remove(Out(file));
        host.listed.clear();
        settings.WriteBool("output", "rb_cust", fixedName);
        for (int take = 0; take < 2; ++take) {
            engine.StartRecording();
            Run(400);
            engine.StopRecording();
        }
        ASSERT_EQ(host.listed.size(), 2);
        EXPECT_EQ(host.listed[0] == host.listed[1], fixedName);
        EXPECT_EQ(OutFiles().size(), fixedName ? 1 : 2);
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
const Operation kRecording{"Recording", [](AudioEngine& e) { e.StartRecording(); },
                           [](AudioEngine& e) { e.StopRecording(); }, &TakeOpen};
const Operation kPlayback{"Playback", [](AudioEngine& e) { e.StartPlayback(); },
                          [](AudioEngine& e) { e.StopPlayback(); }, &PlaybackOpen};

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
        const QString tone = dir.filePath("tone.ogg");
        MakeToneOgg(writer, tone, 1.0, 440);
        playlist.paths = {tone};
    }
    void Start(const Operation& op) { op.start(engine); }
    void Stop(const Operation& op) { op.stop(engine); }
    bool Active(const Operation& op) const { return op.open(engine); }
    bool Idle(const Operation& op) const { return !op.open(engine); }
};

class RefusedWhileTheOtherRuns : public EngineOperations,
                                 public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedWhileTheOtherRuns, WithAMessageAndNothingChanged) {
    const RefusalCase& c = GetParam();
    Start(*c.running);
    ASSERT_TRUE(Active(*c.running)) << errors.join("; ").toStdString();
    const QStringList filesBefore = OutFiles();
    Start(*c.refused);
    EXPECT_EQ(boxes.texts, QStringList{c.message});
    EXPECT_TRUE(Idle(*c.refused));
    EXPECT_TRUE(Active(*c.running));
    EXPECT_EQ(OutFiles(), filesBefore);
    EXPECT_EQ(display.fileNameText.text, c.shownName);
    Stop(*c.running);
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
    Start(op);
    EXPECT_EQ(host.settingsSaved, 0);
    EXPECT_TRUE(Idle(op));
    host.joinRunning = false;
    Start(op);
    host.joinRunning = true;
    Stop(op);
    EXPECT_TRUE(Active(op));
    host.joinRunning = false;
    Stop(op);
    EXPECT_TRUE(Idle(op));
}

INSTANTIATE_TEST_SUITE_P(Engine, NothingDuringAJoin, ::testing::Values(&kRecording, &kPlayback),
                         [](const auto& instance) { return std::string(instance.param->name); });

TEST_F(RecordingEngine, OggCombinationRejectedInBitrateModeCreatesNoFile) {
    settings.WriteBool("ogg", "enable quality", false);
    settings.WriteInteger("ogg", "frequency", 0);    // 6000 Hz
    settings.WriteInteger("ogg", "min bitrate", 16); // 320 kbps
    settings.WriteInteger("ogg", "max bitrate", 16);
    engine.StartRecording();
    EXPECT_EQ(boxes.texts, QStringList{"This OGG format is not supported."});
    EXPECT_TRUE(RecordingIdle());
    EXPECT_TRUE(OutFiles().isEmpty());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(display.formatText.texts.isEmpty());
}

TEST_F(RecordingEngine, OggCombinationAcceptedInBitrateMode) {
    settings.WriteBool("ogg", "enable quality", false);
    engine.StartRecording();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(display.formatText.text, "File Info: Stereo 128K 44100HZ");
    Run(1000);
    engine.StopRecording();
    EXPECT_NEAR(DecodeTone(checker, Out("ZEV.OGG")).frequency, 1000, 5);
}

TEST_F(RecordingEngine, OutputDirectoryThatCannotBeCreated) {
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    settings.WriteString("output", "dir", dir.filePath("blocker/out"));
    Handle([&] { engine.StartRecording(); });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(dir.filePath("blocker/out"))) << errors[0].toStdString();
    EXPECT_TRUE(RecordingIdle());
    EXPECT_TRUE(host.listed.isEmpty());
}

// Stopping resets state and display whatever fails, and the error still reaches the handler.
TEST_F(RecordingEngine, StopResetsEverythingWhenTheStoredTagsFail) {
    host.onStoredTags = [](QString&) -> std::optional<FileComments> {
        throw AppError(QStringLiteral("Cannot read the stored tags"));
    };
    engine.StartRecording(); // the take starts untagged
    EXPECT_TRUE(TakeOpen(engine));
    Run(400);
    Handle([&] { engine.StopRecording(); });
    EXPECT_EQ(errors, QStringList{"Cannot read the stored tags"});
    EXPECT_TRUE(RecordingIdle());
    EXPECT_TRUE(display.AllTextsEmpty());
    EXPECT_FALSE(visual.IsVisible());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(host.listed, QStringList{Out("ZEV.OGG")}); // the file is whole
    // The next recording starts normally.
    host.onStoredTags = nullptr;
    engine.StartRecording();
    EXPECT_TRUE(TakeOpen(engine));
    engine.StopRecording();
}

// While the main window is dragged the time and size are not shown.
TEST_F(RecordingEngine, NoDisplayUpdatesWhileDragging) {
    engine.StartRecording();
    host.dragged = true;
    Run(1000);
    EXPECT_TRUE(display.timeText.texts.isEmpty());
    EXPECT_TRUE(display.fileSizeText.texts.isEmpty());
    host.dragged = false;
    Run(100);
    EXPECT_EQ(display.timeText.text, "Time: 00:00:01");
    engine.StopRecording();
}

// Closing the window finishes a recording: its file is closed, listed and tagged.
TEST_F(RecordingEngine, FinishAtCloseFinishesTheFileAndIsHarmlessWhenIdle) {
    engine.FinishAtClose(); // idle: nothing happens
    EXPECT_TRUE(host.listed.isEmpty());
    engine.StartRecording();
    Run(1000);
    engine.PauseResumeRecording();
    engine.FinishAtClose();
    EXPECT_TRUE(RecordingIdle());
    EXPECT_EQ(host.listed, QStringList{Out("ZEV.OGG")});
    EXPECT_NEAR(DecodeTone(checker, Out("ZEV.OGG")).frequency, 1000, 5);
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
    RouteErrorsToEngine(errorRoute, engine, errors, GetParam());
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a signal
    struct rlimit small = saved;
    small.rlim_cur = rlim_t{24} * 1024; // no file may grow beyond 24 KB
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    engine.StartRecording();
    Run(10000);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(Out("ZEV.OGG"))) << errors[0].toStdString();
    EXPECT_EQ(boxes.texts, GetParam() == HandlerBox::ClosedAtOnce ? errors : QStringList{});
    EXPECT_TRUE(RecordingIdle());
    EXPECT_TRUE(display.AllTextsEmpty());
    EXPECT_EQ(host.listed, QStringList{Out("ZEV.OGG")});
    const DecodedTone tone = DecodeTone(checker, Out("ZEV.OGG"));
    EXPECT_GT(tone.frames, 44100 / 2);
    EXPECT_NEAR(tone.frequency, 1000, 5);
}

INSTANTIATE_TEST_SUITE_P(Handlers, RecordingEngineDiskFull,
                         ::testing::Values(HandlerBox::ClosedAtOnce, HandlerBox::StaysOpen),
                         HandlerBoxName);

} // namespace
} // namespace varnelo::testing

namespace varnelo::testing {
namespace {
// A recorder whose capture does not start (here: no sound server at all) ends
// the recording at once; the reason reaches the handler.
TEST_F(RecordingEngine, RecorderThatDoesNotStartEndsTheRecording) {
    qunsetenv("VARNELO_SOUND_SERVER");
    const std::unique_ptr<IRecorder> noServer = createSoundInput().recorder;
    AudioEngine other{settings, *noServer,       writer,   MakeReader, player,
                      visual,   display.objects, playlist, host};
    RouteErrorsToEngine(errorRoute, other, errors);
    Handle([&] { other.StartRecording(); });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("sound server")) << errors[0].toStdString();
    EXPECT_TRUE(RecordingIdle());
    EXPECT_FALSE(writer.IsOpen());
    // Nothing was recorded: no file is made, listed or tagged.
    EXPECT_EQ(OutFiles(), QStringList{});
    EXPECT_EQ(host.listed, QStringList{});
    EXPECT_TRUE(display.AllTextsEmpty());
    EXPECT_FALSE(visual.IsVisible());
}

// The sound server ends the capture on its own: the file is finished and the reason shown.
TEST_F(RecordingEngine, CaptureEndedByTheServerFinishesTheFile) {
    engine.StartRecording();
    Run(1000);
    emit recorder.OnError(QStringLiteral("The recording source was removed."));
    EXPECT_TRUE(RecordingIdle());
    EXPECT_EQ(boxes.texts, QStringList{"The recording source was removed."});
    EXPECT_EQ(host.listed, QStringList{Out("ZEV.OGG")});
    EXPECT_TRUE(display.AllTextsEmpty());
    EXPECT_NEAR(DecodeTone(checker, Out("ZEV.OGG")).frequency, 1000, 5);
    emit recorder.OnError(QStringLiteral("late")); // after the stop: nothing
    EXPECT_EQ(boxes.texts.size(), 1);
}

// The measuring helper itself, on a tone of known frequency and length.
TEST_F(RecordingEngine, ToneMeasureReadsAKnownTone) {
    MakeToneOgg(writer, dir.filePath("tone.ogg"), 1.5, 1000);
    const DecodedTone tone = DecodeTone(checker, dir.filePath("tone.ogg"));
    EXPECT_EQ(tone.frames, 66150);
    EXPECT_NEAR(tone.frequency, 1000, 5);
    EXPECT_NEAR(tone.peak, 0.5, 0.05);
}
} // namespace
} // namespace varnelo::testing
