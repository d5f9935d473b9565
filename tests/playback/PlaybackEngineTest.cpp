/*
 * Drives the playback engine through the simulated rig: a playlist of two OGG tones, a display
 * whose texts and play bar are recorded, and a player whose heard samples are collected. Run
 * advances playback in milliseconds; at 44100 Hz, Run(1000) gives 44100 heard frames, which is how
 * the expected frame counts below are derived. Expected bar positions and seek targets come from
 * playBarPosition and seekTarget, so the engine is checked against the same mapping. Errors are
 * caught through handle or routed to the engine, and each test then checks that the engine ends up
 * idle, with its texts cleared and its file closed.
 */
#include "SimEngineRig.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace varnelo::testing {
namespace {

// The two entries have different names and lengths (one and three seconds), so the file name text
// shows which entry was chosen and the longer file leaves room for seeks.
class PlaybackEngine : public SimEngineRig {
protected:
    void SetUp() override {
        SimEngineRig::SetUp();
        first_ = dir_.filePath("first.ogg");
        last_ = dir_.filePath("last.ogg");
        // The last entry is written by makeTone, so its format is known and the "File Info" text
        // can be checked against it.
        makeToneOgg(writer_, first_, 1.0, 440);
        makeTone(last_, 3.0);
        playlist.paths = {first_, last_};
    }
    // A stereo 44100 Hz tone in bitrate mode at 128 kbps.
    void makeTone(const QString& path, double seconds) {
        writer_.setOggParams(44100, 2, 128, 128, 128, 0);
        writer_.setInputFormat(44100, 2);
        writer_.createNewFile(path);
        SampleArray block;
        // The count is frames times two channels: 3.0 seconds gives 132300 frames, or 264600
        // floats.
        block.samples.assign(static_cast<size_t>(seconds * 44100) * 2, 0.0f);
        for (size_t i = 0; i < block.samples.size(); i += 2)
            block.samples[i] = block.samples[i + 1] = (i / 2 % 100 < 50) ? 0.25f : -0.25f;
        writer_.writeArray(block);
        writer_.closeFile();
    }
    int64_t lastLength() {
        AudioReader file;
        file.openFile(last_);
        return file.length();
    }
    // heard() holds interleaved stereo samples, so halving its size gives frames.
    int64_t heardFrames() const { return static_cast<int64_t>(player_.heard().size()) / 2; }
    bool playbackIdle() const {
        // Both conditions must hold, so a paused playback never counts as idle.
        return !playbackOpen(engine_) && (engine_.playbackPhase() != PlaybackPhase::Paused);
    }

    QString first_, last_;
};

TEST_F(PlaybackEngine, WithoutSelectionPlaysTheLastEntry) {
    engine_.startPlayback();
    // With no entry selected, starting playback selects the last entry (index 1) and plays it.
    EXPECT_EQ(playlist.selected, 1);
    EXPECT_TRUE(playbackOpen(engine_));
    EXPECT_TRUE((engine_.playbackPhase() != PlaybackPhase::Paused));
    EXPECT_EQ(display.fileNameText.text, "File Name: last.ogg");
    EXPECT_EQ(display.timeText.text, "Time: .ogg"); // until the first timer event
    EXPECT_EQ(display.formatText.text, "File Info: Stereo 128K 44100HZ");
    EXPECT_EQ(display.fileSizeText.text,
              QStringLiteral("File Size: %1 KB").arg(QFileInfo(last_).size() / 1024));
    EXPECT_EQ(engine_.blockSamples(), 4100);
    EXPECT_TRUE(display.playBar.enabled);
    EXPECT_TRUE(visual_.isVisible());

    // After one second the bar is playBarPosition(44100, length). For a file of about 132300
    // frames, that is near a third of 980, which the check against 300 relies on.
    Run(1000);
    EXPECT_EQ(display.timeText.text, "Time: 00:00:01");
    EXPECT_EQ(engine_.shownPosition(), 44100);
    EXPECT_EQ(heardFrames(), 44100);
    EXPECT_EQ(display.playBar.position, playBarPosition(44100, lastLength()));
    EXPECT_GT(display.playBar.position, 300);
    EXPECT_EQ(display.fileSizeText.texts.size(), 1); // the size is not updated afterwards
    engine_.stopPlayback();
}

TEST_F(PlaybackEngine, SelectedEntryIsPlayed) {
    playlist.selected = 0;
    engine_.startPlayback();
    EXPECT_EQ(display.fileNameText.text, "File Name: first.ogg");
    engine_.stopPlayback();
}

TEST_F(PlaybackEngine, EmptyListDoesNothing) {
    playlist.paths.clear();
    engine_.startPlayback();
    EXPECT_TRUE(playbackIdle());
    EXPECT_TRUE(display.fileNameText.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(PlaybackEngine, PlaysToTheEndAndReturnsToIdle) {
    engine_.startPlayback();
    // 3.5 seconds is more than the three-second file, so playback has reached its end.
    Run(3500);
    EXPECT_TRUE(playbackIdle());
    EXPECT_EQ(heardFrames(), lastLength());
    EXPECT_TRUE(display.allTextsEmpty());
    EXPECT_FALSE(display.playBar.enabled);
    EXPECT_FALSE(visual_.isVisible());
    EXPECT_EQ(openDescriptors(last_), 0); // the file is closed
    // runStart returns to 0 once the playback has ended.
    EXPECT_EQ(engine_.runStart(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

struct SeekCase {
    int bar;
    bool ends;
};

void PrintTo(const SeekCase& c, std::ostream* os) {
    *os << "bar " << c.bar;
}

class PlaybackSeek : public PlaybackEngine, public ::testing::WithParamInterface<SeekCase> {};

// The bar is held before it is moved, so that the timer cannot move it before seekPlayback reads
// it. After the seek the bar follows playback again.
TEST_P(PlaybackSeek, ReleaseOnThePlayBar) {
    const SeekCase c = GetParam();
    engine_.startPlayback();
    Run(500);
    engine_.holdPlayBar(); // the bar is held
    display.playBar.setPosition(c.bar);
    engine_.seekPlayback();
    EXPECT_TRUE(engine_.playBarFollows());
    // For the cases marked "ends", the seek finishes the playback at once, and the bar stays where
    // it was released.
    if (c.ends) {
        EXPECT_TRUE(playbackIdle());
        EXPECT_TRUE(display.allTextsEmpty());
        EXPECT_FALSE(display.playBar.enabled);
        EXPECT_EQ(display.playBar.position, c.bar); // the bar keeps its last position
        return;
    }
    const int64_t length = lastLength();
    const int64_t target = seekTarget(c.bar, length);
    EXPECT_EQ(engine_.runStart(), target);
    const int64_t heardBefore = heardFrames();
    Run(100);
    // 100 ms is 4410 frames. The position and bar checks are made only when that much audio
    // remains after the target.
    if (target + 4410 <= length) {
        EXPECT_TRUE(playbackOpen(engine_));
        EXPECT_EQ(engine_.shownPosition(), target + 4410);
        EXPECT_EQ(heardFrames() - heardBefore, 4410);
        EXPECT_EQ(display.playBar.position, playBarPosition(target + 4410, length));
    }
    // 4000 ms is more than the whole file, so the end is reached from any target.
    Run(4000);
    EXPECT_TRUE(playbackIdle());
    // Only what lies after the target is heard after the seek.
    EXPECT_EQ(heardFrames() - heardBefore, length - target);
}

INSTANTIATE_TEST_SUITE_P(Bars, PlaybackSeek,
                         ::testing::Values(SeekCase{0, false}, SeekCase{490, false},
                                           SeekCase{978, false}, SeekCase{979, true},
                                           SeekCase{980, true}),
                         [](const ::testing::TestParamInfo<SeekCase>& instance) {
                             return std::to_string(instance.param.bar);
                         });

TEST_F(PlaybackEngine, DraggedWindowAndHeldBarStopTheDisplay) {
    engine_.startPlayback();
    Run(500);
    // While the window is dragged, the time text and the bar stay frozen, but the engine keeps
    // following the position.
    const int bar = display.playBar.position;
    host.dragged = true;
    const int timeUpdates = display.timeText.texts.size();
    Run(1000);
    EXPECT_EQ(display.timeText.texts.size(), timeUpdates);
    EXPECT_EQ(display.playBar.position, bar);
    EXPECT_EQ(engine_.shownPosition(), 44100 + 22050); // the position is still followed
    host.dragged = false;
    Run(500);
    // 500 + 1000 + 500 ms of playback is two seconds, so the time text catches up as soon as
    // dragging stops.
    EXPECT_EQ(display.timeText.text, "Time: 00:00:02");
    EXPECT_EQ(display.playBar.position, playBarPosition(int64_t(2) * 44100, lastLength()));

    // A held bar stays where it is while the time goes on.
    engine_.holdPlayBar();
    const int held = display.playBar.position;
    Run(500);
    EXPECT_EQ(display.playBar.position, held);
    // Two and a half seconds played: 2 * 44100 + 22050 frames, although the held bar has not
    // moved.
    EXPECT_EQ(engine_.shownPosition(), 2 * 44100 + 22050);
    engine_.stopPlayback();
}

// Pause, seek while paused (the output runs again), pause (only clears the
// paused flag), pause (pauses).
TEST_F(PlaybackEngine, PauseSeekPauseSequence) {
    engine_.startPlayback();
    Run(1000);
    engine_.pauseResumePlayback();
    EXPECT_FALSE((engine_.playbackPhase() != PlaybackPhase::Paused));
    // Pausing after one second sets runStart to the position reached, 44100.
    EXPECT_EQ(engine_.runStart(), 44100);
    int64_t heard = heardFrames();
    Run(1000);
    EXPECT_EQ(heardFrames(), heard);
    EXPECT_EQ(display.timeText.text, "Time: 00:00:01");

    // The seek is made while paused and without holding the bar first; afterwards the output runs
    // again while the phase still reads Paused.
    display.playBar.setPosition(490);
    engine_.seekPlayback();
    const int64_t target = seekTarget(490, lastLength());
    Run(500);
    // 500 ms is 22050 frames, all taken from the seek target onward.
    EXPECT_EQ(heardFrames() - heard, 22050); // the sound runs again
    EXPECT_FALSE((engine_.playbackPhase() != PlaybackPhase::Paused));
    EXPECT_TRUE(playbackOpen(engine_));
    EXPECT_EQ(engine_.shownPosition(), target + 22050);

    engine_.pauseResumePlayback();
    EXPECT_TRUE((engine_.playbackPhase() != PlaybackPhase::Paused));
    heard = heardFrames();
    Run(200);
    // 200 ms is 8820 frames: this pause only cleared the flag, and the output kept running.
    EXPECT_EQ(heardFrames() - heard, 8820); // still running

    engine_.pauseResumePlayback();
    EXPECT_FALSE((engine_.playbackPhase() != PlaybackPhase::Paused));
    heard = heardFrames();
    Run(500);
    EXPECT_EQ(heardFrames(), heard); // now paused

    engine_.startPlayback(); // "play" while paused resumes
    EXPECT_TRUE((engine_.playbackPhase() != PlaybackPhase::Paused));
    Run(300);
    EXPECT_EQ(heardFrames() - heard, 13230);
    // The shown position adds up every stretch heard since the seek: 22050, then 8820, then 13230
    // frames (300 ms).
    EXPECT_EQ(engine_.shownPosition(), target + 22050 + 8820 + 13230);
    engine_.stopPlayback();
}

// The player drops its queue when paused; nothing of the file is skipped on resume.
TEST_F(PlaybackEngine, PauseAndResumeSkipNothing) {
    engine_.startPlayback();
    Run(1000);
    engine_.pauseResumePlayback();
    Run(700);
    engine_.pauseResumePlayback();
    Run(1000);
    // Only the two one-second stretches count; the 700 ms pause adds nothing, so the time reads
    // two seconds.
    EXPECT_EQ(display.timeText.text, "Time: 00:00:02");
    Run(2000);
    EXPECT_TRUE(playbackIdle());
    EXPECT_EQ(heardFrames(), lastLength());
}

// Refused while recording, and nothing during a join: the table of
// tests/recording/RecordingEngineTest.cpp covers both operations.

TEST_F(PlaybackEngine, DeletedFileReachesTheHandlerWhichStops) {
    ASSERT_TRUE(QFile::remove(last_));
    // handle catches what startPlayback raises. Exactly one error must name the missing path, and
    // the engine must be fully reset.
    handle([&] { engine_.startPlayback(); });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(last_)) << errors[0].toStdString();
    EXPECT_TRUE(playbackIdle());
    EXPECT_TRUE(display.allTextsEmpty());
    EXPECT_FALSE(display.playBar.enabled);
    EXPECT_FALSE(visual_.isVisible());
}

TEST_F(PlaybackEngine, UnreadableFileReachesTheHandlerWhichStops) {
    QFile junk(last_);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 5000 bytes of one repeated character: the file exists but its content is not audio the
    // reader can decode.
    junk.write(QByteArray(5000, 'x'));
    junk.close();
    handle([&] { engine_.startPlayback(); });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(last_)) << errors[0].toStdString();
    EXPECT_TRUE(playbackIdle());
    EXPECT_EQ(openDescriptors(last_), 0);
    EXPECT_TRUE(display.allTextsEmpty());
}

// A FLAC whose stream information promises three seconds and whose data
// stops after about one: it opens, plays, then fails in the middle.
void writeCutFlac(const QString& whole, const QString& cut) {
    // ffmpeg writes a three-second, 44100 Hz stereo sine as FLAC. The test stops if ffmpeg is
    // missing or fails.
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=44100:duration=3", "-ac", "2", whole});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Only the first third of the bytes is kept, so the header still describes three seconds while
    // the data ends after about one.
    out.write(in.readAll().left(int(in.size() / 3)));
}

// The player keeps asking for blocks while the error box is open: the
// playback must end at the first block that cannot be read (the engine ends
// it itself), so the user sees one box, not one per request. The error leaves
// the player's event through the application's notify.
class PlaybackEngineCutFile : public PlaybackEngine,
                              public ::testing::WithParamInterface<HandlerBox> {};

TEST_P(PlaybackEngineCutFile, EndsThePlaybackWithOneMessage) {
    const QString cut = dir_.filePath("cut.flac");
    writeCutFlac(dir_.filePath("whole.flac"), cut);
    playlist.paths = {cut};
    routeErrorsToEngine(errorRoute, engine_, errors, GetParam());
    handle([&] { engine_.startPlayback(); });
    // The cut file opens without error; the failure comes only once the data runs out during Run.
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    Run(3000);
    ASSERT_EQ(errors.size(), 1) << errors.join("; ").toStdString();
    EXPECT_TRUE(errors[0].contains(cut)) << errors[0].toStdString();
    // A box is recorded only when the handler closes it at once; with a box that stays open, none
    // is recorded here, but the error is still reported exactly once.
    EXPECT_EQ(boxes.texts, GetParam() == HandlerBox::ClosedAtOnce ? errors : QStringList{});
    EXPECT_TRUE(playbackIdle());
    EXPECT_EQ(openDescriptors(cut), 0);
    EXPECT_TRUE(display.allTextsEmpty());
    EXPECT_GT(heardFrames(), 0); // it played until the cut
}

INSTANTIATE_TEST_SUITE_P(Handlers, PlaybackEngineCutFile,
                         ::testing::Values(HandlerBox::ClosedAtOnce, HandlerBox::StaysOpen),
                         handlerBoxName);

// An empty file has Length 0: the bar stays at 0 instead of -1.
TEST_F(PlaybackEngine, EmptyFileKeepsTheBarAtZero) {
    // A zero-byte file opens without error and has length 0.
    const QString empty = dir_.filePath("empty.raw");
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    playlist.paths = {empty};
    handle([&] { engine_.startPlayback(); });
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    AudioReader probe;
    probe.openFile(empty);
    EXPECT_EQ(probe.length(), 0);
    // The bar is first set to 700, so that the tick visibly moves it back to 0; with length 0 the
    // mapping gives 0 and not -1.
    display.playBar.setPosition(700);
    engine_.onPlayerTick(4410, 0, 0);
    EXPECT_EQ(display.playBar.position, 0);
    Run(500);
    EXPECT_TRUE(playbackIdle()); // its end comes at once
}

TEST_F(PlaybackEngine, OutputEndedByTheServerStopsThePlayback) {
    engine_.startPlayback();
    Run(300);
    // Emitting the player's failed signal directly stands in for the sound server ending the
    // output; its message is shown in one box.
    emit player_.failed(QStringLiteral("The sound output was lost."));
    EXPECT_TRUE(playbackIdle());
    EXPECT_EQ(boxes.texts, QStringList{"The sound output was lost."});
    EXPECT_EQ(openDescriptors(last_), 0);
    EXPECT_TRUE(display.allTextsEmpty());
}

TEST_F(PlaybackEngine, FinishAtCloseStopsAPausedPlayback) {
    engine_.startPlayback();
    Run(300);
    engine_.pauseResumePlayback();
    // finishAtClose stops a paused playback too, and the file is closed.
    engine_.finishAtClose();
    EXPECT_TRUE(playbackIdle());
    EXPECT_EQ(openDescriptors(last_), 0);
}

} // namespace
} // namespace varnelo::testing
