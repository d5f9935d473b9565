/*
 * Splits captured blocks at a part's cut. admit passes on what fits before the cut and queues the
 * rest, release re-admits the queue after setCut moves the cut, and beginNextPart zeroes the
 * written count and releases the queue into the new part.
 */
#include "audio/PartBoundary.h"

#include <algorithm>

namespace varnelo {

namespace {
// Sample positions [from, to) of `block`.
SampleArray slice(const SampleArray& block, int64_t from, int64_t to) {
    SampleArray slice;
    slice.channels = block.channels;
    slice.sampleRate = block.sampleRate;
    // Samples hold `channels` values per frame, so frame positions are scaled by the channel
    // count.
    const auto channels = static_cast<int64_t>(block.channels);
    slice.samples.assign(block.samples.begin() + from * channels,
                         block.samples.begin() + to * channels);
    return slice;
}
} // namespace

void PartBoundary::reset() {
    cut_.reset();
    written_ = 0;
    waiting_.clear();
    waitingFrames_ = 0;
}

void PartBoundary::setCut(std::optional<int64_t> frames) {
    cut_ = frames;
}

SampleArray PartBoundary::admit(const SampleArray& block) {
    const int64_t frames = block.frames();
    // Once samples wait, everything after them waits too: the order holds.
    const int64_t room =
        !waiting_.empty() ? 0 : (cut_ ? std::clamp<int64_t>(*cut_ - written_, 0, frames) : frames);
    written_ += room;
    if (room < frames) {
        waiting_.push_back(room == 0 ? block : slice(block, room, frames));
        waitingFrames_ += frames - room;
    }
    return room == frames ? block : slice(block, 0, room);
}

std::vector<SampleArray> PartBoundary::release() {
    // The queue is swapped out first so admit sees it empty and can queue again whatever still
    // does not fit.
    std::deque<SampleArray> waiting;
    waiting.swap(waiting_);
    waitingFrames_ = 0;
    std::vector<SampleArray> released;
    for (const SampleArray& block : waiting) {
        SampleArray admitted = admit(block);
        if (!admitted.empty())
            released.push_back(std::move(admitted));
    }
    return released;
}

std::vector<SampleArray> PartBoundary::beginNextPart() {
    // Zeroing written first lets the waiting blocks count against the new part's cut.
    written_ = 0;
    return release();
}

} // namespace varnelo
