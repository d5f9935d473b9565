/*
 * Declares a converter that owns one FFmpeg resampler context, made in the constructor and freed
 * in the destructor; copying is deleted so that the context is freed once.
 */
#pragma once

#include "platform/audio/api/ISampleConverter.h"
#include "platform/core/AppError.h"

#include <cstdint>
#include <vector>

struct SwrContext;

namespace varnelo {

// Resamples and remixes interleaved float audio, continuously across calls.
class SampleConverter : public ISampleConverter {
public:
    SampleConverter(int inRate, int inChannels, int outRate, int outChannels);
    ~SampleConverter() override;
    SampleConverter(const SampleConverter&) = delete;
    SampleConverter& operator=(const SampleConverter&) = delete;

    void convert(const float* samples, int64_t frames, std::vector<float>& out) override;
    void drain(std::vector<float>& out) override;
    void restart() override;

private:
    // convert feeds its input to the resampler in pieces of at most this many frames.
    static constexpr int64_t kPieceFrames = 4096;
    void convertPiece(const float* samples, int frames, std::vector<float>& out);

    // Builds the error naming both rates and channel counts.
    AppError conversionError() const;

    SwrContext* swr_ = nullptr;
    int inRate_;
    int inChannels_;
    int outRate_;
    int outChannels_;
};

} // namespace varnelo
