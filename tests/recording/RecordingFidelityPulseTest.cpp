// Every second the user recorded is in the files: on the real sound server a
// counting signal played into the private daemon's null sink is recorded from
// its monitor through the program's own components, and every frame of the
// files tells where it came from. The first recording after the program's
// start begins at its click, roll-overs join sample by sample and the stop
// keeps what was captured up to it; a new parec on the same source is the
// yardstick for the start.

#include "../support/PulseTestSupport.h"
#include "../support/SignalPlayer.h"
#include "../support/TestSignals.h"
#include "EngineFixture.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/audio/visual/SpectrumDisplay.h"
#include "settings/SettingsFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace varnelo::testing {
namespace {

constexpr int64_t kRate = 44100;
constexpr int64_t kMs = kRate / 1000; // frames per millisecond

// The frames of RAW files, one after the other, as another reader sees them.
std::vector<int64_t> countsOf(const QStringList& paths) {
    QByteArray pcm;
    for (const QString& path : paths) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        pcm += file.readAll();
    }
    return decodeCounts(pcm);
}

// parec started at a click: the first frame it captured.
class Parec {
public:
    Parec() {
        process_.start("parec", {"--device=varnelo_null.monitor", "--format=s16le", "--rate=44100",
                                 "--channels=2", "--raw"});
    }
    int64_t firstFrame() {
        while (process_.bytesAvailable() < 4 && process_.waitForReadyRead(5000)) {
        }
        const QByteArray first = process_.read(4);
        process_.kill();
        process_.waitForFinished(5000);
        return first.size() == 4 ? decodeCount(reinterpret_cast<const int16_t*>(first.data())) : -1;
    }

private:
    QProcess process_;
};

class RecordingFidelity : public ::testing::Test, protected EngineStandIns {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qunsetenv("VARNELO_SOUND_SERVER");
        settings_.writeString("output", "dir", dir_.filePath("out"));
        settings_.writeBool("output", "rb_cust", true); // named "ZEV.raw"
        settings_.writeInteger("output", "format", 4);  // RAW: every sample as captured
    }

    // The program starts: the recorder lists its lines and selects the
    // recording line, as the main window's show does.
    void startProgram() {
        SoundInput input = createSoundInput();
        mixer_ = std::move(input.mixer);
        recorder_ = std::move(input.recorder);
        ASSERT_GE(mixer_->deviceLastIndex(), 0) << "no sound server";
        mixer_->selectDevice(0);
        const int monitor = lineNamed(*mixer_, "Monitor of Null_Output");
        ASSERT_GT(monitor, 0);
        mixer_->selectLine(monitor);
        mixer_->setLineSelected(true);
        engine_ = std::make_unique<AudioEngine>(settings_, *recorder_, *writer_, createAudioReader,
                                                *player_, visual_, display.objects, playlist, host);
        routeErrorsToEngine(errorRoute, *engine_, errors);
    }
    AudioEngine& engine() { return *engine_; }
    QString out(const QString& name) const { return dir_.filePath("out/" + name); }
    void TearDown() override {
        if (!suspendModule_.isEmpty())
            pactl({"unload-module", suspendModule_});
    }

    // The user looks at the window (or listens) for a while.
    static void pass(int ms) { QTest::qWait(ms); }

    // Stops 150 ms after a block was handed on, well inside the next block.
    void stopInsideABlock(SignalPlayer& signal, int64_t& playedAtStop) {
        QSignalSpy blocks(recorder_.get(), &IRecorder::blockRecorded);
        ASSERT_TRUE(blocks.wait(5000));
        pass(150);
        playedAtStop = signal.playedFrame();
        engine().stopRecording();
    }

    QTemporaryDir dir_;
    SettingsFile settings_{dir_.filePath("Varn.ini")};
    std::unique_ptr<ILineMixer> mixer_;
    std::unique_ptr<IRecorder> recorder_;
    std::unique_ptr<IPlayer> player_ = createAudioPlayer();
    std::unique_ptr<IAudioWriter> writer_ = createAudioWriter();
    SpectrumDisplay visual_;
    std::unique_ptr<AudioEngine> engine_; // after the components it uses
    QString suspendModule_;
};

struct StartCase {
    const char* label;
    bool playerFirst; // the player ran (its source idle) before the program started
    SignalPlayer::Buffer buffer;
    bool suspendOnIdle; // the server suspends idle sinks: the sink sleeps until the player starts
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.label;
}

class FirstRecording : public RecordingFidelity, public ::testing::WithParamInterface<StartCase> {};

// A media player's two-second buffer lets the null sink render a second or
// more ahead; a stream that connects at the click gets only what is rendered
// after it. The first recording must still begin within 100 ms of its click,
// and no later after its click than a parec after its own start.
TEST_P(FirstRecording, BeginsAtItsClickAndEndsAtItsStop) {
    const StartCase& c = GetParam();
    if (c.suspendOnIdle) {
        suspendModule_ = pactl({"load-module", "module-suspend-on-idle", "timeout=1"});
        ASSERT_FALSE(suspendModule_.isEmpty());
    }
    std::unique_ptr<SignalPlayer> signal;
    const auto play = [&] {
        signal = std::make_unique<SignalPlayer>(SignalPlayer::Signal::Counting, "varnelo_null",
                                                c.buffer);
    };
    if (c.playerFirst) {
        play();
        pass(3000);
    }
    ASSERT_NO_FATAL_FAILURE(startProgram());
    if (c.suspendOnIdle) {
        // The program waits with its line chosen while the sink goes to sleep.
        QDeadlineTimer deadline(15000);
        while (!pactl({"list", "sinks", "short"}).contains("SUSPENDED") && !deadline.hasExpired())
            pass(50);
        ASSERT_TRUE(pactl({"list", "sinks", "short"}).contains("SUSPENDED"));
    }
    if (!signal)
        play();
    pass(3000);

    const int64_t playedAtParec = signal->playedFrame();
    Parec parec;
    const int64_t playedAtClick = signal->playedFrame();
    engine().startRecording();
    ASSERT_TRUE(takeOpen(engine())) << errors.join("; ").toStdString();
    const int64_t parecFirst = parec.firstFrame();
    pass(2000);
    int64_t playedAtStop = 0;
    ASSERT_NO_FATAL_FAILURE(stopInsideABlock(*signal, playedAtStop));
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();

    const std::vector<int64_t> counts = countsOf({out("ZEV.raw")});
    ASSERT_GT(counts.size(), size_t(kRate));
    // A player with a short buffer falls behind on a busy machine, and the
    // server's rewinds then break its signal in the monitor before any
    // recorder sees it; with a large buffer it stays whole.
    const int64_t broken = c.buffer == SignalPlayer::Buffer::Large ? firstBreak(counts) : -1;
    EXPECT_EQ(broken, -1) << "a gap or a repeat inside the recording: frame "
                          << (broken > 0 ? counts[size_t(broken - 1)] : 0) << " then "
                          << (broken > 0 ? counts[size_t(broken)] : 0);
    const int64_t startLoss = counts.front() - playedAtClick;
    EXPECT_LT(startLoss, 100 * kMs) << "begins " << startLoss / kMs << " ms after the click";
    // The monitor hands out what its sink renders, in pieces of up to 20 ms:
    // each starts with the next piece after it asked.
    const int64_t parecLoss = parecFirst - playedAtParec;
    EXPECT_LE(startLoss, parecLoss + 20 * kMs)
        << "begins " << startLoss / kMs << " ms after the click, parec " << parecLoss / kMs;
    // The player's clock and the monitor's agree to some milliseconds; a
    // dropped last block would miss 150 ms.
    const int64_t stopLoss = playedAtStop - counts.back();
    EXPECT_LT(stopLoss, 30 * kMs) << "ends " << stopLoss / kMs << " ms before the stop";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstRecording,
    ::testing::Values(
        StartCase{"PlayerStartsAfterTheProgram", false, SignalPlayer::Buffer::Large, false},
        StartCase{"SourceIdleBeforeTheProgram", true, SignalPlayer::Buffer::Large, false},
        StartCase{"SinkAsleepUntilThePlayerStarts", false, SignalPlayer::Buffer::Large, true},
        StartCase{"LowLatencyPlayer", true, SignalPlayer::Buffer::Short, false}),
    [](const ::testing::TestParamInfo<StartCase>& instance) { return instance.param.label; });

// Length limit 3 s with a new file at the limit, 8.5 s recorded: the parts
// hold exactly 3 s each and joined they are the captured signal, without a
// gap or a repeat at the cuts.
TEST_F(RecordingFidelity, RollOverJoinsThePartsSampleBySample) {
    settings_.writeBool("file", "enlength", true);
    settings_.writeBool("file", "rbtime", true);
    settings_.writeString("file", "timet", "3");
    settings_.writeBool("file", "limit_n", true);
    ASSERT_NO_FATAL_FAILURE(startProgram());
    SignalPlayer signal(SignalPlayer::Signal::Counting, "varnelo_null",
                        SignalPlayer::Buffer::Large);
    pass(2000);

    const int64_t playedAtClick = signal.playedFrame();
    engine().startRecording();
    pass(8300);
    int64_t playedAtStop = 0;
    ASSERT_NO_FATAL_FAILURE(stopInsideABlock(signal, playedAtStop));
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();

    const QStringList parts{out("ZEV.raw"), out("ZEV-2.raw"), out("ZEV-3.raw")};
    EXPECT_EQ(host.listed, parts);
    for (const QString& part : parts.mid(0, 2))
        EXPECT_EQ(QFile(part).size(), 3 * kRate * 4) << part.toStdString();
    const std::vector<int64_t> counts = countsOf(parts);
    ASSERT_GT(counts.size(), size_t(6 * kRate));
    EXPECT_EQ(firstBreak(counts), -1) << "the parts do not join";
    EXPECT_LT(counts.front() - playedAtClick, 100 * kMs);
    EXPECT_LT(playedAtStop - counts.back(), 30 * kMs);
}

// An OGG file decoded by ffmpeg in another process: its first channel.
std::vector<float> decodeWithFfmpeg(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "quiet", "-i", path, "-map", "0:a", "-af", "pan=mono|c0=c0", "-f",
                            "f32le", "-"});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    const QByteArray pcm = ffmpeg.readAllStandardOutput();
    std::vector<float> samples(size_t(pcm.size()) / sizeof(float));
    std::memcpy(samples.data(), pcm.constData(), samples.size() * sizeof(float));
    return samples;
}

// Killed after 6 s of recording OGG, the program leaves a file that begins
// at its click and holds everything up to at most half a second before the
// kill, without a gap. A sweep locates the file's first and last frames in
// what was played.
TEST_F(RecordingFidelity, KilledWhileRecordingLosesAtMostHalfASecond) {
    ASSERT_FALSE(QStandardPaths::findExecutable("ffmpeg").isEmpty());
    settings_.writeInteger("output", "format", 0);
    SignalPlayer signal(SignalPlayer::Signal::Sweep, "varnelo_null", SignalPlayer::Buffer::Large);
    QProcess child;
    child.start(QStringLiteral(VARNELO_BIN_DIR "/recording_child"), {settings_.path()});
    ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
    ASSERT_EQ(child.readLine().trimmed(), "ready");
    pass(3000);

    const int64_t playedAtClick = signal.playedFrame();
    child.write("record\n");
    ASSERT_TRUE(child.waitForReadyRead(10000));
    ASSERT_EQ(child.readLine().trimmed(), "recording");
    pass(6000);
    const int64_t playedAtKill = signal.playedFrame();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));

    const std::vector<float> decoded = decodeWithFfmpeg(out("ZEV.OGG"));
    ASSERT_GT(decoded.size(), size_t(kRate));
    const size_t window = 4096;
    const int64_t first =
        locateInSweep(std::vector<float>(decoded.begin(), decoded.begin() + window), int(kRate));
    const int64_t last =
        locateInSweep(std::vector<float>(decoded.end() - window, decoded.end()), int(kRate));
    ASSERT_GE(first, 0) << "the file's beginning is not the sweep";
    ASSERT_GE(last, 0) << "the file's end is not the sweep";
    const int64_t end = last + int64_t(window);
    EXPECT_NEAR(double(end - first), double(decoded.size()), 2)
        << "a gap or a repeat inside the file";
    EXPECT_LT(first - playedAtClick, 100 * kMs)
        << "begins " << (first - playedAtClick) / kMs << " ms after the click";
    EXPECT_LE(playedAtKill - end, 500 * kMs)
        << "ends " << (playedAtKill - end) / kMs << " ms before the kill";
    RecordProperty("lost_before_kill_ms", int((playedAtKill - end) / kMs));
}

} // namespace
} // namespace varnelo::testing
