/*
 * Grows the vector by the resampler's upper bound for this input, converts straight into that
 * space, then shrinks it to the frames actually produced.
 */
#include "platform/audio/file/SwrAppend.h"

#include "platform/audio/ffmpeg/FfmpegLibraries.h"

#include <algorithm>

namespace varnelo {

int swrAppend(SwrContext* swr, const uint8_t** in, int frames, int outChannels,
              std::vector<float>& out) {
    const FfmpegFunctions& ff = ffmpeg();
    const int capacity = std::max(ff.swr_get_out_samples(swr, frames), 0);
    const size_t at = out.size();
    out.resize(at + size_t(capacity) * size_t(outChannels));
    uint8_t* to = reinterpret_cast<uint8_t*>(out.data() + at);
    const int got = ff.swr_convert(swr, &to, capacity, in, frames);
    // With capacity 1024, 2 channels and 1000 frames got: 2048 floats are added, then 48 cut.
    out.resize(at + size_t(std::max(got, 0)) * size_t(outChannels));
    return got;
}

} // namespace varnelo
