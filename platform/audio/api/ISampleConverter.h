#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace varnelo {

// Resamples and remixes interleaved float audio from one format to another,
// continuously across calls. Not shared: whichever thread made one uses it.
class ISampleConverter {
public:
    virtual ~ISampleConverter() = default;
    // Converts `frames` input frames; the result holds whole output frames
    // and stays valid until the next call.
    virtual const std::vector<float>& Convert(const float* samples, int64_t frames) = 0;
    // What the converter still holds at the end of the stream.
    virtual const std::vector<float>& Drain() = 0;
};

// Makes a converter from (inRate, inChannels) to (outRate, outChannels).
using SampleConverterFactory = std::function<std::unique_ptr<ISampleConverter>(
    int inRate, int inChannels, int outRate, int outChannels)>;

} // namespace varnelo
