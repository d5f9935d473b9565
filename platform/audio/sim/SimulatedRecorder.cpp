#include "platform/audio/sim/SimulatedRecorder.h"

#include "platform/audio/sim/SimulatedSoundServer.h"

#include "platform/core/ErrorReport.h"

#include <algorithm>

namespace varnelo {

SimulatedRecorder::SimulatedRecorder(std::shared_ptr<SimulatedSoundServer> server, QObject* parent)
    : IRecorder(parent), server_(std::move(server)) {
    connect(server_.get(), &SimulatedSoundServer::ticked, this, &SimulatedRecorder::onTick);
}

void SimulatedRecorder::setRecordFormat(int sampleRate, int channels) {
    rate_ = sampleRate > 0 ? sampleRate : 44100;
    channels_ = std::clamp(channels, 1, 2);
    blocks_.reset(rate_, channels_);
}

void SimulatedRecorder::startRecord() {
    if (capturing_)
        return;
    capturing_ = true;
    ++run_;
    startedAt_ = server_->now();
    sinceStart_ = 0;
    nextTimerAt_ = rate_ / 10;
}

void SimulatedRecorder::stopRecord() {
    if (!capturing_)
        return;
    capturing_ = false;
    flushRecord();
}

// Everything due up to the clock's last tick was rendered then: what waits in
// the block being filled is all there is to hand on.
void SimulatedRecorder::flushRecord() {
    blocks_.endPartialBlock();
    offerBlocks();
}

void SimulatedRecorder::offerBlocks() {
    blocks_.offerBlocks([this] { emit blockRecorded(blocksDelivered_++); }, [] { return true; });
}

SampleArray SimulatedRecorder::getRecordArray() {
    return blocks_.take();
}

void SimulatedRecorder::onTick(qint64 now) {
    catchErrors([&] { tick(now); });
}

void SimulatedRecorder::tick(qint64 now) {
    if (!capturing_)
        return;
    const int run = run_;
    // What the clock brought since the last tick is captured as the server
    // stands now.
    if (const bool lost = !server_->activeLinePresent(); lost != silent_) {
        // The change falls after every sample handed on so far.
        catchErrors([this] { flushRecord(); });
        if (!capturing_ || run != run_)
            return;
        silent_ = lost;
        catchErrors([&] {
            if (lost)
                emit soundLost(server_->away() ? SoundLoss::Server : SoundLoss::Line);
            else
                emit soundBack();
        });
        if (!capturing_ || run != run_)
            return;
    }
    const int64_t due = (now - startedAt_) * rate_ / 1000000 - sinceStart_;
    int64_t produced = 0;
    // A handler may stop, or stop and start again; then this tick is over.
    while (produced < due && capturing_ && run == run_) {
        // Up to the end of the block being filled, or the next timer event.
        const int64_t n = std::min({due - produced, blocks_.framesToNextBlock(),
                                    std::max<int64_t>(nextTimerAt_ - sinceStart_, 1)});
        chunk_.resize(size_t(n * channels_));
        if (silent_)
            std::fill(chunk_.begin(), chunk_.end(), 0.0f);
        else
            server_->render(position_, n, rate_, channels_, chunk_.data());
        position_ += n;
        sinceStart_ += n;
        produced += n;
        blocks_.append(chunk_.data(), chunk_.size());
        catchErrors([&] {
            blocks_.offerBlocks([this] { emit blockRecorded(blocksDelivered_++); },
                                [&] { return capturing_ && run == run_; });
        });
        // A handler that stopped the capture gets no timer event of the old run.
        if (capturing_ && run == run_ && sinceStart_ >= nextTimerAt_) {
            nextTimerAt_ += rate_ / 10;
            catchErrors([this] { emit progressed(sinceStart_, 0, 0); });
        }
    }
}

} // namespace varnelo
