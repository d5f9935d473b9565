#include "OutageTake.h"

#include "EngineFixture.h"
#include "IndependentReader.h"
#include "PrivateSoundServer.h"
#include "PulseTestSupport.h"
#include "SignalPlayer.h"
#include "TestSignals.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/audio/visual/SpectrumDisplay.h"
#include "settings/SettingsFile.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <memory>

namespace varnelo::testing {

namespace {

constexpr int kRate = 44100;
// Frames handed to `locateInSweep` at each end of the file; `frames - kWindow` is also taken as
// the last window's place in the file.
constexpr int64_t kWindow = 4096;

// Runs the event loop for `ms`, so the engine's timers and queued work go on during the wait,
// which a sleep would block.
void pass(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The host's part: the stop lists the file.
class ListingHost : public IEngineHost {
public:
    void saveSettingsDialog() override {}
    // `figures.listed` compares this with the take's file name after the stop.
    void addRecordingToJoinList(const QString& path) override { listed << path; }
    bool joinRuns() const override { return false; }
    bool mainWindowDragged() const override { return false; }
    std::optional<FileComments> storedTagComments(QString&) override { return FileComments(); }
    // Joined into the failure text when the take does not open.
    void showMessage(const QString& text) override { messages << text; }
    void finishJoin() override {}
    QStringList listed, messages;
};

// The first channel of a file, decoded by ffmpeg in another process.
std::vector<float> decoded(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "quiet", "-i", path, "-map", "0:a", "-af", "pan=mono|c0=c0", "-f",
                            "f32le", "-"});
    // If ffmpeg fails or times out, the output is short or empty; the length check after the stop
    // turns that into a failure.
    ffmpeg.waitForFinished(60000);
    const QByteArray pcm = ffmpeg.readAllStandardOutput();
    // Integer division drops trailing bytes that do not make a whole float.
    std::vector<float> samples(size_t(pcm.size()) / sizeof(float));
    std::memcpy(samples.data(), pcm.constData(), samples.size() * sizeof(float));
    return samples;
}

// A sweep's frame and the clock's time (ns) at which it was played.
struct Played {
    int64_t frame = 0;
    int64_t ns = 0;
    // Extrapolates the clock time of another frame of the same sweep at `kRate`: frame 1000 played
    // at 5e9 ns puts frame 45100 at 5e9 + 44100 * 1e9 / 44100 = 6e9 ns. Multiplying before
    // dividing keeps nanosecond precision.
    int64_t nsOf(int64_t other) const { return ns + (other - frame) * 1000000000 / kRate; }
};

} // namespace

OutageFigures runOutageTake(Outage outage) {
    OutageFigures figures;
    PrivateSoundServer daemon;
    QTemporaryDir dir;
    if (!daemon.started() || !dir.isValid()) {
        figures.failure = "no private sound server";
        return figures;
    }
    // `ServerKilled` records the daemon's own sink; `LineUnloaded` adds a sink of its own, so
    // there is a module to unload.
    const bool line = outage == Outage::LineUnloaded;
    const QString sink = line ? QStringLiteral("varnelo_line") : QStringLiteral("varnelo_null");
    const QString monitor =
        line ? QStringLiteral("Monitor of Line_Output") : QStringLiteral("Monitor of Null_Output");
    QString module = line ? daemon.addSink(sink, "Line_Output") : QString();
    if (line && module.isEmpty()) {
        figures.failure = "the line's sink was refused";
        return figures;
    }
    SettingsFile settings(dir.filePath("Varn.ini"));
    settings.writeString("output", "dir", dir.filePath("out"));
    settings.writeBool("output", "rb_cust", true); // named "ZEV" + extension
    FakeDisplay display;
    ListingHost host;
    FakePlaylist playlist;
    SoundInput input = createSoundInput();
    ILineMixer& mixer = *input.mixer;
    std::unique_ptr<IRecorder> recorder = std::move(input.recorder);
    std::unique_ptr<IPlayer> player = createAudioPlayer();
    std::unique_ptr<IAudioWriter> writer = createAudioWriter();
    SpectrumDisplay visual;
    AudioEngine engine(settings, *recorder, *writer, createAudioReader, *player, visual,
                       display.objects, playlist, host);
    mixer.selectDevice(0);
    const int number = lineNamed(mixer, monitor);
    // `lineNamed` gives 0 when no line has that name.
    if (number <= 0) {
        figures.failure = "no line " + monitor;
        return figures;
    }
    mixer.selectLine(number);
    mixer.setLineSelected(true);

    auto sweep = std::make_unique<SignalPlayer>(SignalPlayer::Signal::Sweep, sink,
                                                SignalPlayer::Buffer::Large);
    // Two seconds pass before the clock starts, so the sweep is already playing when the take
    // begins.
    pass(2000);
    QElapsedTimer clock;
    clock.start();
    // Pairs the sweep's played frame with the clock at one instant; `before` and `after` are the
    // anchors that map file positions to clock time.
    const auto playing = [&] { return Played{sweep->playedFrame(), clock.nsecsElapsed()}; };
    const Played before = playing();
    engine.startRecording();
    if (!takeOpen(engine)) {
        figures.failure = "the take did not start: " + host.messages.join("; ");
        return figures;
    }
    // Waits until `ms` on the clock, not `ms` from now, so time spent in the calls does not push
    // later steps back; past that time it passes 0 ms.
    const auto until = [&](int64_t ms) { pass(int(std::max<int64_t>(ms - clock.elapsed(), 0))); };
    until(4000);
    const int64_t outageNs = clock.nsecsElapsed();
    if (line) {
        daemon.pactl({"unload-module", module});
    } else {
        daemon.kill();
    }
    // The first sweep's player ends with the outage; a new one plays after the return.
    sweep.reset();
    until(5500);
    figures.fileInfoTexts << display.formatText.text;
    until(7000);
    if (line) {
        // The sink comes back under the same name, so the same monitor line exists again.
        module = daemon.addSink(sink, "Line_Output");
    } else {
        daemon.start();
    }
    sweep = std::make_unique<SignalPlayer>(SignalPlayer::Signal::Sweep, sink,
                                           SignalPlayer::Buffer::Large);
    until(8000);
    const Played after = playing();
    until(11500);
    figures.fileInfoTexts << display.formatText.text;
    until(12400);
    const int64_t stopNs = clock.nsecsElapsed();
    engine.stopRecording();
    // True only when the stop handed over exactly one path, the take's file.
    figures.listed = host.listed == QStringList{engine.takeFileName()};

    const std::vector<float> file = decoded(engine.takeFileName());
    figures.chapters = test::probedChapters(engine.takeFileName());
    // Fewer than 8 s of frames, including an empty decode, cannot be judged.
    if (int64_t(file.size()) < int64_t{8} * kRate) {
        figures.failure = QStringLiteral("the file holds %1 frames").arg(file.size());
        return figures;
    }
    const int64_t first =
        locateInSweep(std::vector<float>(file.begin(), file.begin() + kWindow), kRate);
    const int64_t last = locateInSweep(std::vector<float>(file.end() - kWindow, file.end()), kRate);
    // A negative position means that end's samples were not matched to a sweep.
    if (first < 0 || last < 0) {
        figures.failure = "the sweeps are not found in the file";
        return figures;
    }
    // The file's frame 0 is what the first sweep played at `firstNs`.
    const int64_t firstNs = before.nsOf(first);
    const auto frames = int64_t(file.size());
    figures.fileSeconds = double(frames) / kRate;
    figures.clockSeconds = double(stopNs - firstNs) / 1e9;
    figures.outageSeconds = double(outageNs - firstNs) / 1e9;
    // Where the clock puts the last window in the file: the clock time of sweep frame `last`,
    // after `firstNs`, in frames. An expected 500000 against an actual 500441 gives +10 ms.
    const double expectedFrame = double(after.nsOf(last) - firstNs) * kRate / 1e9;
    figures.afterGapOffsetMs = (double(frames - kWindow) - expectedFrame) * 1000 / kRate;
    // Finds the first run of `kRate / 10` (100 ms) samples below 1e-4; the run reaching 4410 at
    // frame 200000 starts at 195591, 4.435 s. With no such run the figure stays 0.
    for (int64_t at = 0, quiet = 0; at < frames; ++at) {
        quiet = std::fabs(file[size_t(at)]) < 1e-4f ? quiet + 1 : 0;
        if (quiet == kRate / 10) {
            figures.gapStartSeconds = double(at - quiet + 1) / kRate;
            break;
        }
    }
    // The daemon itself is stopped by its destructor on every return.
    if (line)
        daemon.pactl({"unload-module", module});
    return figures;
}

} // namespace varnelo::testing
