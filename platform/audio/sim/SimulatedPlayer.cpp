/*
 * Plays queued arrays at the simulated server's clock. On each tick it works out how many frames
 * are due and takes them from the front array, emitting blockPlayed, progressed (every rate/10
 * frames) and blockWanted when the queue runs dry. An empty array ends playback with playEnded.
 */
#include "platform/audio/sim/SimulatedPlayer.h"

#include "platform/audio/sim/SimulatedSoundServer.h"
#include "platform/core/ErrorReport.h"

namespace varnelo {

SimulatedPlayer::SimulatedPlayer(std::shared_ptr<SimulatedSoundServer> server, QObject* parent)
    : IPlayer(parent), server_(std::move(server)) {
    // Each signal of a tick is guarded: a receiver's error goes to the error
    // policy and the tick's work goes on.
    connect(server_.get(), &SimulatedSoundServer::ticked, this,
            [this](qint64 now) { catchErrors([&] { onTick(now); }); });
}

void SimulatedPlayer::setPlayFormat(int sampleRate, int channels) {
    rate_ = sampleRate > 0 ? sampleRate : 44100;
    channels_ = std::max(channels, 1);
}

void SimulatedPlayer::startPlay() {
    if (playing_)
        return;
    playing_ = true;
    ended_ = false;
    // `run_` lets onTick notice that a handler restarted playback during its loop.
    ++run_;
    startedAt_ = server_->now();
    sinceStart_ = 0;
    nextTimerAt_ = rate_ / 10;
}

void SimulatedPlayer::stopPlay() {
    playing_ = false;
    queue_.clear(); // a seek is heard at once
    frontOffset_ = 0;
}

void SimulatedPlayer::playArray(const SampleArray& array) {
    queue_.push_back(array);
}

void SimulatedPlayer::onTick(qint64 now) {
    if (!playing_ || ended_)
        return;
    const int run = run_;
    // `now` is in microseconds. At 44100 Hz, 100000 µs after the start gives 4410 frames, less
    // those already heard.
    int64_t due = (now - startedAt_) * rate_ / 1000000 - sinceStart_;
    while (due > 0 && playing_ && run == run_) {
        if (queue_.empty()) {
            // Nothing queued: the output starves (silence is not counted as heard).
            startedAt_ = now - sinceStart_ * 1000000 / rate_;
            catchErrors([this] { emit blockWanted(); });
            if (queue_.empty())
                return;
            continue;
        }
        SampleArray& front = queue_.front();
        // An empty array marks the end; nothing after it is played.
        if (front.samples.empty()) {
            queue_.pop_front();
            ended_ = true;
            catchErrors([this] { emit playEnded(); });
            return;
        }
        const int64_t left = int64_t(front.samples.size() - frontOffset_) / channels_;
        // Bounded by the frames due, the frames left in the front array and the frames up to the
        // next progress point, and always at least 1. At 44100 Hz that point comes every 4410
        // frames.
        const int64_t n = std::min({due, left, std::max<int64_t>(nextTimerAt_ - sinceStart_, 1)});
        if (server_->manualClock())
            heard_.insert(heard_.end(), front.samples.begin() + frontOffset_,
                          front.samples.begin() + frontOffset_ + n * channels_);
        frontOffset_ += size_t(n * channels_);
        sinceStart_ += n;
        due -= n;
        if (frontOffset_ >= front.samples.size()) {
            queue_.pop_front();
            frontOffset_ = 0;
            catchErrors([this] { emit blockPlayed(); });
        }
        if (sinceStart_ >= nextTimerAt_ && playing_ && run == run_) {
            nextTimerAt_ += rate_ / 10;
            catchErrors([this] { emit progressed(sinceStart_, 0, 0); });
        }
    }
}

} // namespace varnelo
