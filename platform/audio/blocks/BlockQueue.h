#pragma once

#include "platform/audio/api/SampleArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace varnelo {

// Cuts a stream of captured interleaved samples into blocks of a fixed size
// and keeps completed blocks until they are taken. Header-only: the simulated
// recorder and the sound server's recorder both use it. GUI thread only.
class BlockQueue {
public:
    // A new format: what was queued in the old one is dropped.
    void reset(int sampleRate, int channels) {
        rate_ = sampleRate;
        channels_ = channels;
        clear();
    }
    void setBlockFrames(int blockFrames) { blockFrames_ = blockFrames > 0 ? blockFrames : 1; }
    void clear() {
        partial_.clear();
        ready_.clear();
    }

    // Appends frames; returns how many blocks they completed. Each sample
    // is copied once, straight into the block being filled.
    int append(const float* samples, std::size_t count) {
        const std::size_t blockElements = std::size_t(blockFrames_) * std::size_t(channels_);
        int completed = cutWholeBlocks();
        while (count > 0) {
            if (partial_.empty())
                partial_.reserve(blockElements);
            const std::size_t n = std::min(count, blockElements - partial_.size());
            partial_.insert(partial_.end(), samples, samples + n);
            samples += n;
            count -= n;
            if (partial_.size() == blockElements) {
                complete(std::move(partial_));
                partial_ = {};
                ++completed;
            }
        }
        return completed;
    }
    // The block being filled ends here, shorter than the block size: a stop
    // or a flush hands on what was captured, and the next block starts with
    // the very next sample.
    void endPartialBlock() {
        if (partial_.empty())
            return;
        complete(std::move(partial_));
        partial_ = {};
    }
    // Frames still missing from the block being filled; at least 1, also
    // when a smaller block size left more than a block waiting.
    int64_t framesToNextBlock() const {
        return std::max<int64_t>(blockFrames_ - int64_t(partial_.size()) / channels_, 1);
    }

    // Offers the completed blocks in order through `offer` (whose handler
    // takes them with Take) while `goOn()` holds; an offer that takes nothing
    // ends the round, so a handler that ignores blocks cannot make it spin.
    template <typename Offer, typename GoOn> void offerBlocks(Offer&& offer, GoOn&& goOn) {
        while (goOn() && hasBlock()) {
            const std::size_t before = readyCount();
            offer();
            if (readyCount() >= before)
                break;
        }
    }

    bool hasBlock() const { return !ready_.empty(); }
    std::size_t readyCount() const { return ready_.size(); }
    // The oldest completed block; an empty array of the format when none.
    SampleArray take() {
        SampleArray block;
        block.channels = channels_;
        block.sampleRate = rate_;
        if (!ready_.empty()) {
            block = std::move(ready_.front());
            ready_.pop_front();
        }
        return block;
    }

private:
    void complete(std::vector<float>&& samples) {
        SampleArray block;
        block.channels = channels_;
        block.sampleRate = rate_;
        block.samples = std::move(samples);
        ready_.push_back(std::move(block));
    }
    // A smaller block size can leave more than a block waiting: it is cut
    // into whole blocks first, in order.
    int cutWholeBlocks() {
        const std::size_t blockElements = std::size_t(blockFrames_) * std::size_t(channels_);
        if (partial_.size() < blockElements)
            return 0;
        int completed = 0;
        std::size_t used = 0;
        while (partial_.size() - used >= blockElements) {
            complete(std::vector<float>(partial_.begin() + std::ptrdiff_t(used),
                                        partial_.begin() + std::ptrdiff_t(used + blockElements)));
            used += blockElements;
            ++completed;
        }
        partial_.erase(partial_.begin(), partial_.begin() + std::ptrdiff_t(used));
        return completed;
    }

    int rate_ = 44100;
    int channels_ = 2;
    int blockFrames_ = 8820;
    std::vector<float> partial_;
    std::deque<SampleArray> ready_;
};

} // namespace varnelo
