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
    // Converts `frames` input frames into `out`, which then holds whole
    // output frames and nothing else; its storage is reused.
    virtual void convert(const float* samples, int64_t frames, std::vector<float>& out) = 0;
    // What the converter still holds at the end of the stream, into `out`.
    virtual void drain(std::vector<float>& out) = 0;
    // Begins a new stream of the same formats, converted as a new converter
    // would convert it (whatever the last one left behind is dropped),
    // without building its filters again (that costs as much as decoding a
    // short file).
    virtual void restart() = 0;
};

// Makes a converter from (inRate, inChannels) to (outRate, outChannels).
using SampleConverterFactory = std::function<std::unique_ptr<ISampleConverter>(
    int inRate, int inChannels, int outRate, int outChannels)>;

} // namespace varnelo
