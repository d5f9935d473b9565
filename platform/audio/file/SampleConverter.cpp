#include "platform/audio/file/SampleConverter.h"

#include "platform/audio/ffmpeg/FfmpegLibraries.h"
#include "platform/audio/file/SwrAppend.h"
#include "platform/core/AppError.h"

#include <algorithm>

namespace varnelo {

SampleConverter::SampleConverter(int inRate, int inChannels, int outRate, int outChannels)
    : inRate_(inRate), inChannels_(inChannels), outRate_(outRate), outChannels_(outChannels) {
    const FfmpegFunctions& ff = ffmpeg();
    AVChannelLayout in, out;
    ff.av_channel_layout_default(&in, inChannels);
    ff.av_channel_layout_default(&out, outChannels);
    const int rc = ff.swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_FLT, outRate, &in,
                                          AV_SAMPLE_FMT_FLT, inRate, 0, nullptr);
    ff.av_channel_layout_uninit(&in);
    ff.av_channel_layout_uninit(&out);
    if (rc < 0 || ff.swr_init(swr_) < 0) {
        ff.swr_free(&swr_);
        throw conversionError();
    }
}

AppError SampleConverter::conversionError() const {
    return AppError(QStringLiteral("Cannot convert %1 Hz, %2 channel(s) to %3 Hz, %4 channel(s)")
                        .arg(inRate_)
                        .arg(inChannels_)
                        .arg(outRate_)
                        .arg(outChannels_));
}

SampleConverter::~SampleConverter() {
    // Only made once the libraries were loaded.
    ffmpeg().swr_free(&swr_);
}

void SampleConverter::convert(const float* samples, int64_t frames, std::vector<float>& out) {
    out.clear();
    const FfmpegFunctions& ff = ffmpeg();
    // The whole result and a piece's slack fit, so the array never moves
    // while it fills.
    const int bound = std::max(ff.swr_get_out_samples(swr_, int(frames)), 0) +
                      std::max(ff.swr_get_out_samples(swr_, int(kPieceFrames)), 0);
    out.reserve(size_t(bound) * size_t(outChannels_));
    // Piece by piece, the resampler's own buffers stay small and in the
    // cache; it keeps its place across calls, so the result is the same.
    for (int64_t done = 0; done < frames; done += kPieceFrames) {
        const int n = int(std::min<int64_t>(kPieceFrames, frames - done));
        convertPiece(samples + size_t(done) * size_t(inChannels_), n, out);
    }
}

void SampleConverter::convertPiece(const float* samples, int frames, std::vector<float>& out) {
    const uint8_t* in = reinterpret_cast<const uint8_t*>(samples);
    swrAppend(swr_, samples ? &in : nullptr, frames, outChannels_, out);
}

void SampleConverter::drain(std::vector<float>& out) {
    out.clear();
    convertPiece(nullptr, 0, out);
}

void SampleConverter::restart() {
    // A second initialisation empties the resampler's buffers and rewinds
    // its phase; it keeps the filter bank, as the rates are the same.
    if (ffmpeg().swr_init(swr_) < 0)
        throw conversionError();
}

} // namespace varnelo
