#include "audio/PartBoundary.h"

#include <algorithm>

namespace varnelo {

namespace {
// Sample positions [from, to) of `block`.
SampleArray Slice(const SampleArray& block, int64_t from, int64_t to) {
    SampleArray slice;
    slice.channels = block.channels;
    slice.sampleRate = block.sampleRate;
    const auto channels = static_cast<int64_t>(block.channels);
    slice.samples.assign(block.samples.begin() + from * channels,
                         block.samples.begin() + to * channels);
    return slice;
}
} // namespace

void PartBoundary::Reset() {
    cut_.reset();
    written_ = 0;
    waiting_.clear();
    waitingFrames_ = 0;
}

void PartBoundary::SetCut(std::optional<int64_t> frames) {
    cut_ = frames;
}

SampleArray PartBoundary::Admit(const SampleArray& block) {
    const int64_t frames = block.Frames();
    // Once samples wait, everything after them waits too: the order holds.
    const int64_t room =
        !waiting_.empty() ? 0 : (cut_ ? std::clamp<int64_t>(*cut_ - written_, 0, frames) : frames);
    written_ += room;
    if (room < frames) {
        waiting_.push_back(room == 0 ? block : Slice(block, room, frames));
        waitingFrames_ += frames - room;
    }
    return room == frames ? block : Slice(block, 0, room);
}

std::vector<SampleArray> PartBoundary::Release() {
    std::deque<SampleArray> waiting;
    waiting.swap(waiting_);
    waitingFrames_ = 0;
    std::vector<SampleArray> released;
    for (const SampleArray& block : waiting) {
        SampleArray admitted = Admit(block);
        if (!admitted.empty())
            released.push_back(std::move(admitted));
    }
    return released;
}

std::vector<SampleArray> PartBoundary::BeginNextPart() {
    written_ = 0;
    return Release();
}

} // namespace varnelo
