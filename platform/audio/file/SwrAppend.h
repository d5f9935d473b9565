#pragma once

#include <cstdint>
#include <vector>

struct SwrContext;

namespace varnelo {

// Converts `frames` input frames with `swr` (its output interleaved float,
// `outChannels` per frame) straight onto the end of `out`, with no copy on
// the way. Returns the frames added, or FFmpeg's negative error code with
// `out` as it was. A null `in` drains what the resampler still holds.
int swrAppend(SwrContext* swr, const uint8_t** in, int frames, int outChannels,
              std::vector<float>& out);

} // namespace varnelo
