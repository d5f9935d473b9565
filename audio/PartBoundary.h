#pragma once

#include "platform/audio/api/SampleArray.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace varnelo {

// Where one part of a recording ends and the next begins at the length
// limit. Captured blocks go into the current part up to its cut; the samples
// after the cut wait for the next part, so the parts join sample by sample
// while capture runs on. GUI thread only.
class PartBoundary {
public:
    // A new recording: no cut, nothing written or waiting.
    void reset();
    // Each part ends after `frames` sample positions; none: it does not end.
    // A cut below what was written already falls where the part stands.
    void setCut(std::optional<int64_t> frames);
    // The samples of `block` that belong to the current part (possibly none);
    // the rest waits for the next part.
    SampleArray admit(const SampleArray& block);
    // Waiting samples that the current part can take now (its cut moved or
    // went away); they count as written.
    std::vector<SampleArray> release();
    // The next part begins; returns its first samples, those that waited.
    std::vector<SampleArray> beginNextPart();

    int64_t partFrames() const { return written_; }
    // Handed on since the current part began: written, or waiting beyond its cut.
    int64_t capturedFrames() const { return written_ + waitingFrames_; }

private:
    std::optional<int64_t> cut_;
    int64_t written_ = 0;
    std::deque<SampleArray> waiting_;
    int64_t waitingFrames_ = 0;
};

} // namespace varnelo
