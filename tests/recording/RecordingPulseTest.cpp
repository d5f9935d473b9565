// End to end on the real sound server: a 1000 Hz tone played into the private
// daemon's null sink is recorded from its monitor by the engine through the
// program's own components, tagged, read back by another decoder and played
// to its end.

#include "../support/PulseTestSupport.h"
#include "EngineFixture.h"
#include "Tones.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/audio/visual/SpectrumDisplay.h"
#include "settings/SettingsFile.h"
#include "tags/StoredTagComments.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>

namespace varnelo::testing {
namespace {

// Keeps a continuous sine queued on a player.
class TonePlayer {
public:
    // Both signals call feed, so each request or finished block queues one more 4410-frame block,
    // which is 100 ms at 44100 Hz.
    TonePlayer(IPlayer& player, double frequency) : player_(player), frequency_(frequency) {
        QObject::connect(&player_, &IPlayer::blockWanted, [this] { feed(); });
        QObject::connect(&player_, &IPlayer::blockPlayed, [this] { feed(); });
    }
    // The format is set before startPlay. The two feeds queue 200 ms at once so the player has
    // sound before it first asks for more.
    void start() {
        player_.setPlayFormat(44100, 2);
        player_.startPlay();
        feed();
        feed();
    }
    // The flag is set before stopPlay, so a blockWanted or blockPlayed signal that arrives during
    // or after the stop queues nothing.
    void stop() {
        stopped_ = true;
        player_.stopPlay();
    }

private:
    void feed() {
        if (stopped_)
            return;
        // The running frame count goes with each block, so consecutive blocks continue one sine.
        // For example, the third block is generated from frame 8820.
        player_.playArray(sineWave(frequency_, 44100, 2, 4410, 0.5, position_));
        position_ += 4410;
    }
    IPlayer& player_;
    double frequency_;
    int64_t position_ = 0;
    bool stopped_ = false;
};

// Members are declared in dependency order: input_ before mixer_ and recorder_, which are moved
// out of it, and engine_ last, after every component it holds references to.
class RecordingOnTheSoundServer : public ::testing::Test, protected EngineStandIns {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qunsetenv("VARNELO_SOUND_SERVER");
        settings_.writeString("output", "dir", dir_.filePath("out"));
        settings_.writeBool("output", "rb_cust", true); // named "ZEV.OGG"
        settings_.writeString("info", "title", "Null Sink Tone");
        settings_.writeString("info", "arist", "Varnelo Tests");
        settings_.writeString("info", "year", "2024");
        // At each take the engine asks the host for tags, and this answer builds them from the
        // info settings written above, through info_.
        host.onStoredTags = [this](QString& refusal) {
            return storedTagComments(*info_, settings_, refusal);
        };
        // Engine errors are collected in errors, which the test checks after the stop and after
        // playback.
        routeErrorsToEngine(errorRoute, engine_, errors);
    }

    QTemporaryDir dir_;
    SettingsFile settings_{dir_.filePath("Varn.ini")};
    SoundInput input_ = createSoundInput();
    std::unique_ptr<ILineMixer> mixer_ = std::move(input_.mixer);
    std::unique_ptr<IRecorder> recorder_ = std::move(input_.recorder);
    std::unique_ptr<IPlayer> player_ = createAudioPlayer();
    std::unique_ptr<IPlayer> tonePlayer_ = createAudioPlayer();
    std::unique_ptr<IAudioWriter> writer_ = createAudioWriter();
    std::unique_ptr<IAudioReader> checker_ = createAudioReader();
    std::unique_ptr<IAudioInfo> info_ = createAudioInformation();
    SpectrumDisplay visual_;
    AudioEngine engine_{settings_,       *recorder_, *writer_, createAudioReader, *player_, visual_,
                        display.objects, playlist,   host};
};

TEST_F(RecordingOnTheSoundServer, RecordsTheMonitorTagsThePartAndPlaysItBack) {
    // A negative last index means the server listed no device, and the test stops here.
    ASSERT_GE(mixer_->deviceLastIndex(), 0) << "no sound server";
    mixer_->selectDevice(0);
    // The monitor must be found at an index above 0, and only it is selected and enabled for
    // recording.
    const int monitor = lineNamed(*mixer_, "Monitor of Null_Output");
    ASSERT_GT(monitor, 0);
    mixer_->selectLine(monitor);
    mixer_->setLineSelected(true);

    // The tone runs before the recording starts, so the file holds it throughout.
    TonePlayer tone(*tonePlayer_, 1000);
    // Waiting for the tone player's first progress ensures the sink is already rendering the tone
    // when the take starts.
    QSignalSpy toneTimer(tonePlayer_.get(), &IPlayer::progressed);
    tone.start();
    ASSERT_TRUE(toneTimer.wait(5000));

    engine_.startRecording();
    ASSERT_TRUE(takeOpen(engine_)) << errors.join("; ").toStdString();
    const QString path = engine_.takeFileName();
    EXPECT_EQ(path, dir_.filePath("out/ZEV.OGG"));
    QSignalSpy recordTimer(recorder_.get(), &IRecorder::progressed);
    // The loop waits on progress ticks until the engine shows 88200 frames, which is 2 s. It stops
    // early if an error arrives and fails if a tick takes over 5 s.
    while (engine_.shownPosition() < int64_t{2} * 44100 && errors.isEmpty())
        ASSERT_TRUE(recordTimer.wait(5000)) << "the recorder's timer stopped";
    // The time shown is that of the samples recorded so far, whole seconds.
    const int recordedSeconds = static_cast<int>(engine_.shownPosition() / 44100);
    // The shown time is whole seconds of recorded frames. For example, 90000 frames gives 2 s and
    // "Time: 00:00:02".
    EXPECT_EQ(display.timeText.text,
              "Time: " + QTime(0, 0).addSecs(recordedSeconds).toString("hh:mm:ss"));
    EXPECT_TRUE(display.fileSizeText.text.startsWith("File Size: "));
    engine_.stopRecording();
    tone.stop();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(host.listed, QStringList{path});

    // Length and frequency, decoded by the file component.
    const DecodedTone recorded = decodeTone(*checker_, path);
    // The 1.7 to 2.6 s bounds allow for the stop landing somewhat after the 2 s mark and for
    // blocks still pending at either end.
    const double seconds = static_cast<double>(recorded.frames) / recorded.sampleRate;
    EXPECT_EQ(recorded.sampleRate, 44100);
    EXPECT_GE(seconds, 1.7);
    EXPECT_LE(seconds, 2.6);
    EXPECT_NEAR(recorded.frequency, 1000, 10);
    EXPECT_GT(recorded.peak, 0.3);

    // The stored tags are in the file.
    info_->readFromFile(path);
    EXPECT_EQ(info_->infoTitle(), "Null Sink Tone");
    EXPECT_EQ(info_->infoArtist(), "Varnelo Tests");
    EXPECT_EQ(info_->infoYear(), 2024);

    // Another decoder reads the file, its length and its title.
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    ASSERT_FALSE(ffprobe.isEmpty()) << "ffprobe is missing (scripts/install-deps.sh installs it)";
    {
        QProcess probe;
        probe.start(
            ffprobe,
            {"-v", "error", "-show_entries",
             "format=duration:format_tags=title:stream=codec_name,sample_rate:stream_tags=title",
             "-of", "default=noprint_wrappers=1", path});
        ASSERT_TRUE(probe.waitForFinished(30000));
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        EXPECT_TRUE(out.contains("codec_name=vorbis")) << out.toStdString();
        EXPECT_TRUE(out.contains("sample_rate=44100")) << out.toStdString();
        EXPECT_TRUE(out.contains(QRegularExpression("TAG:title=Null Sink Tone",
                                                    QRegularExpression::CaseInsensitiveOption)))
            << out.toStdString();
        // ffprobe prints the duration in decimal seconds. Its value must agree within 0.05 s with
        // the frame count the program's own reader decoded.
        const auto duration = QRegularExpression(R"(duration=([0-9.]+))").match(out);
        ASSERT_TRUE(duration.hasMatch()) << out.toStdString();
        EXPECT_NEAR(duration.captured(1).toDouble(), seconds, 0.05);
    }

    // Played back through the engine to its end.
    playlist.paths = {path};
    // The spy exists before startPlayback, so a playEnded that comes soon after the start is still
    // counted.
    QSignalSpy ended(player_.get(), &IPlayer::playEnded);
    engine_.startPlayback();
    EXPECT_EQ(display.fileNameText.text, "File Name: ZEV.OGG");
    EXPECT_TRUE(display.formatText.text.startsWith("File Info: Stereo "))
        << display.formatText.text.toStdString();
    ASSERT_TRUE(ended.wait(15000)) << errors.join("; ").toStdString();
    EXPECT_FALSE(playbackOpen(engine_));
    // texts keeps every value the time field showed, so a one-second mark seen during playback is
    // found even after the display is cleared.
    EXPECT_TRUE(display.timeText.texts.contains("Time: 00:00:01"));
    // When playback ends, every display field is emptied.
    EXPECT_TRUE(display.allTextsEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

} // namespace
} // namespace varnelo::testing
