
// Against the private PulseAudio daemon of the "pulse" test fixture, whose
// null sink "varnelo_null" has the monitor source "varnelo_null.monitor".
#include "PulseInput.h"
#include "PulseTestSupport.h"
#include "SignalPlayer.h"
#include "TestSignals.h"
#include "Tones.h"
#include "platform/audio/pulse/PulsePlayer.h"
#include "platform/audio/pulse/PulseRecorder.h"
#include "platform/core/AppError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>

using namespace varnelo;
using varnelo::testing::decodeCounts;
using varnelo::testing::firstBreak;
using varnelo::testing::kCountingPeriod;
using varnelo::testing::lineNamed;
using varnelo::testing::loadNullSink;
using varnelo::testing::pactl;
using varnelo::testing::PulseInput;
using varnelo::testing::SignalPlayer;
using varnelo::testing::sineWave;
using varnelo::testing::spacingFrequency;

namespace {

TEST(PulseDevices, TheServerIsOneDeviceWithItsSourcesAsLines) {
    PulseInput input;
    PulseLineMixer& mixer = input.mixer;
    ASSERT_EQ(mixer.deviceLastIndex(), 0);
    mixer.selectDevice(0);
    EXPECT_FALSE(mixer.deviceName().isEmpty());
    const int monitor = lineNamed(mixer, "Monitor of Null_Output");
    ASSERT_GT(monitor, 0) << "lines: " << mixer.deviceLineCount();
    mixer.selectLine(monitor);
    EXPECT_TRUE(mixer.lineSelected()); // the daemon's only source is its default
    for (int none : {0, mixer.deviceLineCount() + 1}) {
        mixer.selectLine(none);
        EXPECT_EQ(mixer.lineVolume(), 0);
        EXPECT_FALSE(mixer.lineSelected());
    }
}

TEST(PulseDevices, LineVolumeRoundTripAndTheDefaultSourceSwitch) {
    const QString module = loadNullSink("varnelo_second", "Second_Output");
    ASSERT_FALSE(module.isEmpty());
    {
        PulseInput input;
        PulseLineMixer& mixer = input.mixer;
        const int first = lineNamed(mixer, "Monitor of Null_Output");
        const int second = lineNamed(mixer, "Monitor of Second_Output");
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);

        mixer.selectLine(second);
        mixer.setLineVolume(32768);
        EXPECT_NEAR(mixer.lineVolume(), 32768, 2);
        mixer.setLineVolume(65536);
        EXPECT_NEAR(mixer.lineVolume(), 65536, 2);

        mixer.setLineSelected(true);
        EXPECT_TRUE(mixer.lineSelected());
        EXPECT_EQ(pactl({"get-default-source"}), "varnelo_second.monitor");
        mixer.selectLine(first);
        EXPECT_FALSE(mixer.lineSelected());
        mixer.setLineSelected(true);
        EXPECT_TRUE(mixer.lineSelected());
        EXPECT_EQ(pactl({"get-default-source"}), "varnelo_null.monitor");
    }
    pactl({"unload-module", module});
}

TEST(PulseDevices, RecordsWhatThePlayerPlaysIntoTheSink) {
    PulseInput input;
    PulseLineMixer& mixer = input.mixer;
    PulseRecorder& rec = input.rec;
    PulsePlayer player;
    const int monitor = lineNamed(mixer, "Monitor of Null_Output");
    ASSERT_GT(monitor, 0);
    mixer.selectLine(monitor);
    mixer.setLineVolume(65536);

    // Keep about two blocks queued in the player, as playback does.
    int64_t fed = 0;
    auto feed = [&] {
        player.playArray(sineWave(1000, 44100, 2, 4100, 0.5, fed));
        fed += 4100;
    };
    const Qt::HANDLE gui = QThread::currentThreadId();
    bool offThread = false;
    QObject::connect(&player, &IPlayer::blockPlayed, [&] {
        offThread |= QThread::currentThreadId() != gui;
        feed();
    });
    QObject::connect(&player, &IPlayer::blockWanted, [&] { feed(); });
    player.setPlayFormat(44100, 2);
    player.startPlay();
    feed();
    feed();

    std::vector<float> left;
    std::vector<int64_t> blockFrames;
    rec.setRecordFormat(44100, 2);
    rec.setBlockSize(8820);
    QObject::connect(&rec, &IRecorder::blockRecorded, [&] {
        offThread |= QThread::currentThreadId() != gui;
        const SampleArray block = rec.getRecordArray();
        blockFrames.push_back(block.frames());
        for (int64_t i = 0; i < block.frames(); ++i)
            left.push_back(block.samples[size_t(2 * i)]);
    });
    QSignalSpy timer(&rec, &IRecorder::progressed);
    rec.startRecord();

    QElapsedTimer t;
    t.start();
    while (blockFrames.size() < 10 && t.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    rec.stopRecord();
    player.stopPlay();

    ASSERT_GE(blockFrames.size(), 10u);
    // Whole blocks while capturing; the stop hands on the last, partial one.
    for (size_t i = 0; i + 1 < blockFrames.size(); ++i)
        EXPECT_EQ(blockFrames[i], 8820) << "block " << i;
    EXPECT_LE(blockFrames.back(), 8820);
    EXPECT_FALSE(offThread);
    EXPECT_GE(timer.count(), 5);
    // The tone arrives after the output's latency; look at the last second.
    const std::vector<float> tail(left.end() - 44100, left.end());
    EXPECT_NEAR(spacingFrequency(tail, 44100), 1000, 10);
}

TEST(PulseDevices, PauseAndResumeHandOnEveryCapturedBlockOnce) {
    PulseInput input;
    PulseRecorder& rec = input.rec;
    rec.setRecordFormat(8000, 1);
    rec.setBlockSize(800);
    int64_t frames = 0;
    std::vector<int64_t> blockFrames;
    QObject::connect(&rec, &IRecorder::blockRecorded, [&] {
        blockFrames.push_back(rec.getRecordArray().frames());
        frames += blockFrames.back();
    });
    QSignalSpy blocks(&rec, &IRecorder::blockRecorded);
    QSignalSpy timer(&rec, &IRecorder::progressed);
    rec.startRecord();
    while (blocks.count() < 5)
        ASSERT_TRUE(blocks.wait(5000));
    rec.stopRecord();
    const int64_t atPause = frames;
    const size_t blocksAtPause = blockFrames.size();
    QElapsedTimer paused;
    paused.start();
    while (paused.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Blocks wait while paused.
    EXPECT_EQ(frames, atPause);
    rec.startRecord();
    timer.clear();
    while (blocks.count() < 12)
        ASSERT_TRUE(blocks.wait(5000));
    rec.stopRecord();
    // Whole blocks, but for the last one of each run: each stop hands on
    // what was captured up to it.
    for (size_t i = 0; i < blockFrames.size(); ++i) {
        if (i + 1 != blocksAtPause && i + 1 != blockFrames.size()) {
            EXPECT_EQ(blockFrames[i], 800) << "block " << i;
        }
    }
    // The paused half second was not captured: about 1.2 s of blocks in all.
    EXPECT_LT(frames, 8000 * 2);
    ASSERT_FALSE(timer.isEmpty());
    EXPECT_LT(timer.first().at(0).toLongLong(), 8000); // counts from 0 after the resume
}

// The largest sample of the blocks handed on while `meanwhile` runs.
float loudestOf(IRecorder& rec, const std::function<void()>& meanwhile) {
    float loudest = 0;
    const QMetaObject::Connection c = QObject::connect(&rec, &IRecorder::blockRecorded, [&] {
        for (float v : rec.getRecordArray().samples)
            loudest = std::max(loudest, std::fabs(v));
    });
    meanwhile();
    QObject::disconnect(c);
    return loudest;
}

// A line that goes away does not end the capture, nor move it to another
// source (the null sink's monitor, which plays a signal, is the default):
// the recorder says so once and hands on silence at the clock's pace.
TEST(PulseDevices, AVanishedSourceLeavesTheCaptureSilentAndWaiting) {
    SignalPlayer signal(SignalPlayer::Signal::Counting, QStringLiteral("varnelo_null"),
                        SignalPlayer::Buffer::Large);
    const QString module = loadNullSink("varnelo_gone", "Gone_Output");
    ASSERT_FALSE(module.isEmpty());
    PulseInput input;
    PulseLineMixer& mixer = input.mixer;
    PulseRecorder& rec = input.rec;
    const int line = lineNamed(mixer, "Monitor of Gone_Output");
    ASSERT_GT(line, 0);
    mixer.selectLine(line);
    rec.setRecordFormat(44100, 2);
    rec.setBlockSize(4410);
    QSignalSpy blocks(&rec, &IRecorder::blockRecorded);
    QSignalSpy lost(&rec, &IRecorder::soundLost);
    QSignalSpy errors(&rec, &IRecorder::failed);
    QObject::connect(&rec, &IRecorder::blockRecorded, [&] { rec.getRecordArray(); });
    rec.startRecord();
    ASSERT_TRUE(blocks.wait(5000));
    pactl({"unload-module", module});
    ASSERT_TRUE(lost.wait(5000));
    EXPECT_EQ(lost.first().at(0).value<IRecorder::SoundLoss>(), IRecorder::SoundLoss::Line);
    const float loudest = loudestOf(rec, [&] {
        blocks.clear();
        while (blocks.size() < 10)
            ASSERT_TRUE(blocks.wait(5000));
    });
    EXPECT_EQ(loudest, 0.0f) << "recorded from another source";
    rec.stopRecord();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(lost.size(), 1);
    // The line's own operations name the line that went away.
    const std::function<void()> calls[] = {[&] { mixer.lineVolume(); },
                                           [&] { mixer.setLineVolume(1000); },
                                           [&] { mixer.setLineSelected(true); }};
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(),
                      "The recording line \"Monitor of Gone_Output\" is no longer available.");
        }
    }
    EXPECT_FALSE(mixer.lineSelected());
}

// Gone while paused: the resume goes on silent and says why, never from
// another source; once the line is back, so is its sound.
TEST(PulseDevices, ASourceThatVanishesWhilePausedIsWaitedForAtTheResume) {
    SignalPlayer signal(SignalPlayer::Signal::Counting, QStringLiteral("varnelo_null"),
                        SignalPlayer::Buffer::Large);
    QString module = loadNullSink("varnelo_gone", "Gone_Output");
    ASSERT_FALSE(module.isEmpty());
    PulseInput input;
    PulseLineMixer& mixer = input.mixer;
    PulseRecorder& rec = input.rec;
    mixer.selectLine(lineNamed(mixer, "Monitor of Gone_Output"));
    rec.setRecordFormat(44100, 2);
    rec.setBlockSize(4410);
    QSignalSpy blocks(&rec, &IRecorder::blockRecorded);
    QSignalSpy lost(&rec, &IRecorder::soundLost);
    QSignalSpy back(&rec, &IRecorder::soundBack);
    QObject::connect(&rec, &IRecorder::blockRecorded, [&] { rec.getRecordArray(); });
    rec.startRecord();
    ASSERT_TRUE(blocks.wait(5000));
    rec.stopRecord();
    pactl({"unload-module", module});
    // The server's notice may reach the recorder before or after the resume.
    QCoreApplication::processEvents();
    rec.startRecord();
    if (lost.isEmpty()) {
        ASSERT_TRUE(lost.wait(5000));
    }
    const float loudest = loudestOf(rec, [&] {
        blocks.clear();
        while (blocks.size() < 5)
            ASSERT_TRUE(blocks.wait(5000));
    });
    EXPECT_EQ(loudest, 0.0f) << "recorded from another source";
    module = loadNullSink("varnelo_gone", "Gone_Output");
    ASSERT_TRUE(back.wait(5000));
    rec.stopRecord();
    pactl({"unload-module", module});
}

// The GUI thread stalls for two seconds while the server's thread captures
// on. A counting signal played into the null sink from another connection
// comes through the stall without a gap or a repeat, however long the stall
// really took on a loaded machine.
TEST(PulseDevices, ATwoSecondStallOfTheGuiThreadLosesNothing) {
    SignalPlayer signal(SignalPlayer::Signal::Counting, QStringLiteral("varnelo_null"),
                        SignalPlayer::Buffer::Large);
    PulseInput input;
    PulseLineMixer& mixer = input.mixer;
    PulseRecorder& rec = input.rec;
    const int monitor = lineNamed(mixer, "Monitor of Null_Output");
    ASSERT_GT(monitor, 0);
    mixer.selectLine(monitor);
    mixer.setLineVolume(65536); // the counts survive only an unchanged level
    rec.setRecordFormat(44100, 2);
    rec.setBlockSize(4410);
    QByteArray pcm; // what was handed on, as 16-bit stereo
    QObject::connect(&rec, &IRecorder::blockRecorded, [&] {
        const SampleArray block = rec.getRecordArray();
        for (float v : block.samples) {
            const auto s = int16_t(std::lround(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
            pcm.append(reinterpret_cast<const char*>(&s), sizeof s);
        }
    });
    QSignalSpy blocks(&rec, &IRecorder::blockRecorded);
    rec.startRecord();
    // The signal is there once a whole block counts on (a null sink starts late).
    const auto countingFrom = [&]() -> int64_t {
        const std::vector<int64_t> counts = decodeCounts(pcm);
        if (counts.empty())
            return -1;
        size_t from = counts.size() - 1;
        while (from > 0 && counts[from] == (counts[from - 1] + 1) % kCountingPeriod)
            --from;
        return counts.size() - from >= 4410 ? int64_t(from) : -1;
    };
    int64_t first = -1;
    while ((first = countingFrom()) < 0)
        ASSERT_TRUE(blocks.wait(5000)) << "the counting signal never arrived";
    const qsizetype beforeStall = pcm.size();
    QThread::msleep(2000); // the GUI thread is busy; the server's thread captures on
    // What was captured meanwhile arrives once the GUI thread runs again:
    // all of it, in order, and nothing twice; then capture goes on.
    while (pcm.size() - beforeStall < qsizetype{3} * 44100 * 4)
        ASSERT_TRUE(blocks.wait(5000)) << "capture stopped after the stall";
    rec.stopRecord();
    const std::vector<int64_t> counts = decodeCounts(pcm);
    const std::vector<int64_t> heard(counts.begin() + first, counts.end());
    EXPECT_EQ(firstBreak(heard), -1) << "of " << heard.size() << " frames";
}

TEST(PulseDevices, DestroyingARecorderWhileItCapturesIsSafe) {
    int oldBlocks = 0;
    {
        auto input = std::make_unique<PulseInput>();
        PulseRecorder* rec = &input->rec;
        rec->setRecordFormat(44100, 2);
        rec->setBlockSize(441);
        QObject::connect(rec, &IRecorder::blockRecorded, [&, r = rec] {
            r->getRecordArray();
            ++oldBlocks;
        });
        QSignalSpy blocks(rec, &IRecorder::blockRecorded);
        rec->startRecord();
        ASSERT_TRUE(blocks.wait(5000));
        QThread::msleep(200); // the server's thread queues data and events meanwhile
        input.reset();        // still capturing, with events pending
    }
    const int atDestruction = oldBlocks;
    // The old recorder's pending events die with it; a new one records.
    PulseInput input;
    PulseRecorder& rec = input.rec;
    rec.setRecordFormat(44100, 2);
    rec.setBlockSize(441);
    QObject::connect(&rec, &IRecorder::blockRecorded, [&] { rec.getRecordArray(); });
    QSignalSpy blocks(&rec, &IRecorder::blockRecorded);
    rec.startRecord();
    while (blocks.count() < 3)
        ASSERT_TRUE(blocks.wait(5000));
    EXPECT_EQ(oldBlocks, atDestruction);
}

TEST(PulseDevices, PlayerEndsAfterTheEmptyArrayAndCountsWhatWasHeard) {
    PulsePlayer player;
    player.setPlayFormat(44100, 2);
    QSignalSpy ended(&player, &IPlayer::playEnded);
    QSignalSpy finished(&player, &IPlayer::blockPlayed);
    QSignalSpy timer(&player, &IPlayer::progressed);
    player.startPlay();
    for (int i = 0; i < 5; ++i)
        player.playArray(sineWave(440, 44100, 2, 8820, 0.5, int64_t{i} * 8820));
    player.playArray(SampleArray{});
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(finished.count(), 5);
    ASSERT_FALSE(timer.isEmpty());
    EXPECT_LE(timer.last().at(0).toLongLong(), 5 * 8820 + 4410);
    EXPECT_GT(timer.last().at(0).toLongLong(), 2 * 8820);

    // Stop drops the queue: a second run starts from nothing queued.
    player.stopPlay();
    ended.clear();
    player.startPlay();
    player.playArray(sineWave(440, 44100, 2, 4410));
    player.playArray(SampleArray{});
    ASSERT_TRUE(ended.wait(10000));
}

} // namespace
