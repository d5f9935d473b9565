/*
 * Tests the simulated sound server's mixer, recorder and player, mostly on a manual clock that
 * each test advances in microseconds. ContinuityChecker is connected to blockRecorded and renders,
 * from the server, what the line should hold at the next position, so any lost, repeated or
 * shifted sample raises its worst difference above zero. The recorder tests drive an hour of
 * uneven steps, a pause and resume, a real-time clock with a stalled GUI thread, and stops and
 * restarts made from inside the recorder's own signals. The player test checks that playback ends
 * after an empty array and that stopPlay drops what was queued.
 */
#include "TestSignals.h"
#include "platform/audio/sim/SimulatedLineMixer.h"
#include "platform/audio/sim/SimulatedPlayer.h"
#include "platform/audio/sim/SimulatedRecorder.h"
#include "platform/audio/sim/SimulatedSoundServer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>

using namespace varnelo;
using varnelo::testing::largestDifference;

namespace {

// Collects every block the recorder announces and checks it continues the
// line's signal exactly where the previous block ended.
struct ContinuityChecker {
    ContinuityChecker(SimulatedRecorder& r, SimulatedSoundServer& s, int rateHz, int channelCount)
        : recorder(r), server(s), rate(rateHz), channels(channelCount) {}
    SimulatedRecorder& recorder;
    SimulatedSoundServer& server;
    int rate, channels;
    // Frames handed on so far, which is also where the next block must start in the server's
    // signal.
    int64_t position = 0;
    int64_t blocks = 0;
    double worst = 0;
    std::vector<float> expected;

    // Must run once for each blockRecorded: it takes the block, renders the same span from
    // position and keeps the largest difference, then moves position on by the block's frames.
    void take() {
        const SampleArray block = recorder.getRecordArray();
        const int64_t frames = block.frames();
        expected.resize(block.samples.size());
        server.render(position, frames, rate, channels, expected.data());
        worst = std::max(worst,
                         largestDifference(expected.data(), block.samples.data(), expected.size()));
        position += frames;
        ++blocks;
    }
};

TEST(SimulatedDevices, LinesVolumesAndTheActiveLine) {
    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    SimulatedLineMixer mixer(server);
    EXPECT_EQ(mixer.deviceLastIndex(), 0);
    EXPECT_EQ(mixer.deviceName(), "Simulated Sound Card");
    // Valid lines are 1 to 3; 0, 4 and -1 below are outside that range.
    ASSERT_EQ(mixer.deviceLineCount(), 3);
    mixer.selectLine(2);
    EXPECT_EQ(mixer.lineName(), "Sine 1000 Hz");
    EXPECT_FALSE(mixer.lineSelected());
    mixer.setLineSelected(true);
    EXPECT_TRUE(mixer.lineSelected());
    mixer.setLineVolume(12345);
    EXPECT_EQ(mixer.lineVolume(), 12345);
    for (int none : {0, 4, -1}) {
        mixer.selectLine(none);
        EXPECT_EQ(mixer.lineVolume(), 0);
        EXPECT_EQ(mixer.lineName(), "");
        EXPECT_FALSE(mixer.lineSelected());
        mixer.setLineSelected(true); // selects nothing
    }
    mixer.selectLine(2);
    EXPECT_TRUE(mixer.lineSelected());
}

TEST(SimulatedDevices, AnHourOfCaptureLosesAndRepeatsNothing) {
    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    SimulatedRecorder rec(server);
    rec.setRecordFormat(44100, 2);
    rec.setBlockSize(8820);
    ContinuityChecker check(rec, *server, 44100, 2);
    int64_t lastTimer = 0, timers = 0;
    QObject::connect(&rec, &IRecorder::blockRecorded, [&] { check.take(); });
    QObject::connect(&rec, &IRecorder::progressed, [&](qint64 samples) {
        EXPECT_GT(samples, lastTimer);
        lastTimer = samples;
        ++timers;
    });
    rec.startRecord();
    // Uneven steps, as a real clock gives them.
    for (int64_t t = 0; t < 3600LL * 1000000; t += 37000 + (t / 37000) % 50000)
        server->advance(37000 + (t / 37000) % 50000);
    rec.stopRecord();
    EXPECT_EQ(check.worst, 0.0);
    EXPECT_GE(check.position, 3600LL * 44100);
    // Every captured sample was handed on, the stop's partial block too.
    EXPECT_EQ(check.position, server->now() * 44100 / 1000000);
    // Whole blocks plus the stop's partial one, rounded up: a position of 8821 gives 2 blocks.
    EXPECT_EQ(check.blocks, (check.position + 8819) / 8820);
    // About ten progress reports per simulated second.
    EXPECT_NEAR(double(timers), 36000, 10);
}

TEST(SimulatedDevices, PauseAndResumeContinueWithoutGapOrRepeat) {
    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    SimulatedRecorder rec(server);
    rec.setRecordFormat(22050, 1);
    rec.setBlockSize(4410);
    ContinuityChecker check(rec, *server, 22050, 1);
    QObject::connect(&rec, &IRecorder::blockRecorded, [&] { check.take(); });
    QSignalSpy timers(&rec, &IRecorder::progressed);
    rec.startRecord();
    // 1.03 s at 22050 Hz is 22711 frames: five blocks of 4410 and a 661-frame rest that the stop
    // hands on.
    server->advance(1'030'000);
    rec.stopRecord();
    server->advance(5'000'000); // paused: nothing is captured
    const int64_t beforeResume = check.position;
    rec.startRecord();
    server->advance(2'000'000);
    EXPECT_EQ(check.worst, 0.0);
    // The pause handed on all of its 1.03 s; of the 2 s after the resume the
    // full blocks are there.
    EXPECT_EQ(beforeResume, 1'030'000LL * 22050 / 1'000'000);
    // 2 s after the resume is 44100 frames, exactly ten whole blocks, so every one is there
    // without a stop.
    EXPECT_EQ(check.position, beforeResume + int64_t{2} * 22050);
    EXPECT_GT(check.position, beforeResume);
    // The counter starts again from 0 after the resume.
    ASSERT_FALSE(timers.isEmpty());
    EXPECT_LE(timers.last().at(0).toLongLong(), 2 * 22050);
}

TEST(SimulatedDevices, ATwoSecondStallOfTheGuiThreadLosesNothing) {
    // The server advances on its own clock while this thread sleeps, so the blocks pile up during
    // the stall and must all arrive afterwards.
    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::RealTime);
    SimulatedRecorder rec(server);
    rec.setRecordFormat(44100, 2);
    rec.setBlockSize(8820);
    ContinuityChecker check(rec, *server, 44100, 2);
    const Qt::HANDLE gui = QThread::currentThreadId();
    bool offThread = false;
    QObject::connect(&rec, &IRecorder::blockRecorded, [&] {
        offThread |= QThread::currentThreadId() != gui;
        check.take();
    });
    QObject::connect(&rec, &IRecorder::progressed,
                     [&] { offThread |= QThread::currentThreadId() != gui; });
    QSignalSpy blocks(&rec, &IRecorder::blockRecorded);
    rec.startRecord();
    ASSERT_TRUE(blocks.wait(5000));
    QThread::msleep(2000); // the GUI thread is busy: no event is handled
    QElapsedTimer t;
    t.start();
    // Waits for three seconds of frames, but gives up after ten seconds of real time.
    while (check.position < int64_t{3} * 44100 && t.elapsed() < 10000)
        blocks.wait(1000);
    rec.stopRecord();
    EXPECT_EQ(check.worst, 0.0);
    EXPECT_GE(check.position, 3 * 44100);
    EXPECT_FALSE(offThread);
}

// What the program does inside the recorder's own events: pause, or stop and
// start again at the length limit.
enum class Inside { BlockStops, TimerStops, TimerStopsAndStarts };

class SimulatedRecorderHandler : public ::testing::TestWithParam<Inside> {};

TEST_P(SimulatedRecorderHandler, StopsAndStartsFromItsOwnEvents) {
    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    SimulatedRecorder rec(server);
    rec.setRecordFormat(8000, 1);
    rec.setBlockSize(1600);
    ContinuityChecker check(rec, *server, 8000, 1);
    std::vector<qint64> timers;
    int afterStop = 0, restarts = 0;
    bool stopped = false;
    // Stops once; in TimerStopsAndStarts it starts again up to three times, and any signal after
    // the final stop is counted as a failure.
    auto act = [&] {
        if (stopped) {
            ++afterStop; // nothing may follow a stop inside the same tick
            return;
        }
        rec.stopRecord();
        if (GetParam() == Inside::TimerStopsAndStarts && restarts < 3) {
            ++restarts;
            rec.startRecord();
            return;
        }
        stopped = true;
    };
    QObject::connect(&rec, &IRecorder::blockRecorded, [&] {
        check.take();
        if (GetParam() == Inside::BlockStops)
            act();
    });
    QObject::connect(&rec, &IRecorder::progressed, [&](qint64 samples) {
        timers.push_back(samples);
        // 4000 samples at 8000 Hz is half a second into the run.
        if (GetParam() != Inside::BlockStops && samples >= 4000)
            act();
    });
    rec.startRecord();
    for (int tick = 0; tick < 100; ++tick)
        server->advance(100'000);
    EXPECT_EQ(afterStop, 0);
    EXPECT_EQ(check.worst, 0.0);
    ASSERT_FALSE(timers.empty());
    if (GetParam() == Inside::TimerStopsAndStarts) {
        // Each new run counts from 0 again and the signal goes on seamlessly.
        EXPECT_EQ(restarts, 3);
        // Each of the four runs reports 800 once, its first 0.1 s tick at 8000 Hz, because every
        // run counts from 0.
        EXPECT_EQ(std::count(timers.begin(), timers.end(), 800), 4);
        EXPECT_GT(check.blocks, 5);
    } else {
        EXPECT_TRUE(stopped);
        const int64_t heldBack = check.position;
        server->advance(1'000'000); // stopped: nothing more
        EXPECT_EQ(check.position, heldBack);
        // Cleared so that the resumed run can stop itself again, and no signal may follow that
        // stop either.
        stopped = false; // the resumed run may stop itself again
        rec.startRecord();
        server->advance(1'000'000);
        EXPECT_EQ(afterStop, 0);
        EXPECT_EQ(check.worst, 0.0);
        EXPECT_GT(check.position, heldBack);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SimulatedRecorderHandler,
                         ::testing::Values(Inside::BlockStops, Inside::TimerStops,
                                           Inside::TimerStopsAndStarts));

TEST(SimulatedDevices, PlayerEndsAfterTheEmptyArrayAndStopDropsTheQueue) {
    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    SimulatedPlayer player(server);
    player.setPlayFormat(8000, 1);
    QSignalSpy ended(&player, &IPlayer::playEnded);
    QSignalSpy finished(&player, &IPlayer::blockPlayed);
    QSignalSpy requests(&player, &IPlayer::blockWanted);
    SampleArray block;
    block.channels = 1;
    block.sampleRate = 8000;
    block.samples.assign(4000, 0.25f);
    player.startPlay();
    player.playArray(block);
    player.playArray(block);
    player.playArray(SampleArray{});
    // Each 4000-sample block lasts 0.5 s at 8000 Hz: after 0.9 s only the first is done, and after
    // 1.1 s both are done and the empty array ends playback.
    server->advance(900'000);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(ended.isEmpty());
    server->advance(200'000);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(player.heard().size(), 8000u);

    // A seek: stopPlay drops the queue; the next start plays only the new data.
    player.stopPlay();
    player.playArray(block);
    // Stopping again drops the block just queued, so the next start plays only the 800 samples
    // queued after it.
    player.stopPlay();
    block.samples.assign(800, -0.5f);
    player.playArray(block);
    player.startPlay();
    server->advance(100'000);
    EXPECT_EQ(player.heard().size(), 8800u);
    EXPECT_EQ(player.heard().back(), -0.5f);
    server->advance(100'000);
    // 800 samples last 0.1 s, so by now the queue is empty and the player asks for more.
    EXPECT_GE(requests.count(), 1); // starved: asks for more
}

} // namespace
