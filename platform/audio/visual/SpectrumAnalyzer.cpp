#include "platform/audio/visual/SpectrumAnalyzer.h"

#include "platform/audio/ffmpeg/FfmpegLibraries.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace varnelo {
namespace {

constexpr double kLowestHz = 40.0;
constexpr double kHighestHz = 16000.0;
constexpr float kFloorDb = -60.0f; // the bottom of a bar

} // namespace

SpectrumAnalyzer::SpectrumAnalyzer() = default;

SpectrumAnalyzer::~SpectrumAnalyzer() {
    // An analyser that never analysed leaves FFmpeg unloaded.
    if (!tx_ && !in_ && !out_)
        return;
    const FfmpegFunctions& ff = ffmpeg();
    ff.av_tx_uninit(&tx_);
    ff.av_free(in_);
    ff.av_free(out_);
}

int SpectrumAnalyzer::windowSize(int rate) {
    int size = 256;
    while (size < 8192 && size * 20 < rate)
        size *= 2; // ≥ 1/20 s
    return size;
}

double SpectrumAnalyzer::bandEdge(int band, int bands, int rate) {
    const double top = std::min(kHighestHz, rate * 0.5 * 0.95);
    const double low = std::min(kLowestHz, top / 4);
    return low * std::pow(top / low, static_cast<double>(band) / std::max(bands, 1));
}

void SpectrumAnalyzer::setBandCount(int bands) {
    bands_ = std::max(bands, 1);
    levels_.assign(bands_, 0.0f);
    if (rate_ > 0)
        placeBands();
}

void SpectrumAnalyzer::reset() {
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    std::fill(levels_.begin(), levels_.end(), 0.0f);
    received_ = 0;
    played_ = 0;
    analysedHop_ = -1;
}

void SpectrumAnalyzer::prepare(int rate) {
    rate_ = rate;
    const int size = windowSize(rate);
    if (size != size_) {
        size_ = size;
        const FfmpegFunctions& ff = ffmpeg();
        ff.av_tx_uninit(&tx_);
        ff.av_free(in_);
        ff.av_free(out_);
        const float scale = 1.0f;
        av_tx_fn fn = nullptr;
        // Real input: the same bins in about three quarters of the time a
        // complex transform of the length takes.
        ff.av_tx_init(&tx_, &fn, AV_TX_FLOAT_RDFT, 0, size_, &scale, 0);
        txFn_ = fn;
        in_ = static_cast<float*>(ff.av_malloc_array(size_, sizeof(float)));
        out_ = static_cast<float*>(ff.av_malloc_array(size_ + 2, sizeof(float)));
        window_.resize(size_);
        binPower_.resize(size_ / 2 + 1);
        double sumSquares = 0;
        for (int i = 0; i < size_; ++i) {
            window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * i / size_));
            sumSquares += double{window_[i]} * window_[i];
        }
        // A sine of amplitude 1 puts size * Σw² / 4 of power into the
        // positive-frequency bins around it.
        reference_ = static_cast<float>(size_ * sumSquares / 4);
        hop_ = size_ / 2;
    }
    // Room for the lag, the hop being played and the window behind it.
    const auto needed = static_cast<size_t>(size_ + hop_ + std::ceil(kMaxLagMs * rate / 1000) + 1);
    size_t capacity = 1;
    while (capacity < needed)
        capacity *= 2;
    ring_.resize(capacity);
    levels_.resize(bands_);
    reset();
    placeBands();
}

void SpectrumAnalyzer::placeBands() {
    bandBins_.resize(bands_ + 1);
    const int lastBin = size_ / 2;
    int previous = 0;
    for (int b = 0; b <= bands_; ++b) {
        int bin = static_cast<int>(std::lround(bandEdge(b, bands_, rate_) * size_ / rate_));
        bin = std::clamp(std::max(bin, b == 0 ? 1 : previous + 1), 1, lastBin);
        bandBins_[b] = bin;
        previous = bin;
    }
}

void SpectrumAnalyzer::append(const float* samples, int64_t frames, int channels, int rate) {
    if (channels <= 0 || rate <= 0 || frames <= 0)
        return;
    if (rate != rate_)
        prepare(rate);
    // What lies before the newest ring-full could never be played.
    const auto capacity = static_cast<int64_t>(ring_.size());
    if (frames > capacity) {
        samples += (frames - capacity) * channels;
        received_ += frames - capacity;
        frames = capacity;
    }
    const float scale = 1.0f / static_cast<float>(channels);
    for (int64_t done = 0; done < frames;) {
        const auto at = static_cast<size_t>((received_ + done) & (capacity - 1));
        const int64_t run = std::min(frames - done, capacity - static_cast<int64_t>(at));
        const float* from = samples + done * channels;
        float* to = ring_.data() + at;
        if (channels == 1) {
            std::copy(from, from + run, to);
        } else if (channels == 2) {
            for (int64_t f = 0; f < run; ++f)
                to[f] = (from[2 * f] + from[2 * f + 1]) * scale;
        } else {
            for (int64_t f = 0; f < run; ++f) {
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c)
                    sum += from[f * channels + c];
                to[f] = sum * scale;
            }
        }
        done += run;
    }
    received_ += frames;
}

const float* SpectrumAnalyzer::play(double ms) {
    if (rate_ <= 0)
        return nullptr;
    const auto end = static_cast<double>(wholeHopsEnd());
    const double moved = played_ + std::max(ms, 0.0) * rate_ / 1000.0;
    played_ = std::max(std::min(moved, end), end - kMaxLagMs * rate_ / 1000.0);
    if (played_ >= end)
        return nullptr;
    // The hops passed over since the last frame were never drawn: only the
    // one being played is analysed, once.
    const int64_t hop = static_cast<int64_t>(played_) / hop_;
    if (hop != analysedHop_) {
        analyse((hop + 1) * hop_);
        analysedHop_ = hop;
    }
    return levels_.data();
}

void SpectrumAnalyzer::analyse(int64_t end) {
    if (!tx_)
        return;
    // The window [end - size_, end), oldest first; before the first sample
    // there was silence.
    const auto mask = static_cast<int64_t>(ring_.size()) - 1;
    int i = static_cast<int>(std::clamp<int64_t>(size_ - end, 0, size_));
    std::fill(in_, in_ + i, 0.0f);
    while (i < size_) {
        const int64_t at = (end - size_ + i) & mask;
        const int run = static_cast<int>(std::min<int64_t>(size_ - i, mask + 1 - at));
        const float* from = ring_.data() + at;
        for (int k = 0; k < run; ++k)
            in_[i + k] = from[k] * window_[i + k];
        i += run;
    }
    txFn_(tx_, out_, in_, sizeof(float));
    // The power of every bin the bands cover, in one loop the compiler can
    // widen; then each band's sum, bin after bin.
    const int bins = size_ / 2 + 1;
    const int last = std::min(std::max(bandBins_[bands_], bandBins_[bands_ - 1] + 1), bins);
    for (int k = bandBins_[0]; k < last; ++k) {
        const float re = out_[2 * static_cast<std::ptrdiff_t>(k)];
        const float im = out_[2 * static_cast<std::ptrdiff_t>(k) + 1];
        binPower_[k] = re * re + im * im;
    }
    for (int b = 0; b < bands_; ++b) {
        const int from = bandBins_[b];
        const int to = std::min(std::max(bandBins_[b + 1], from + 1), bins);
        float power = 0.0f;
        for (int k = from; k < to; ++k)
            power += binPower_[k];
        const float db = 10.0f * std::log10(power / reference_ + 1e-12f);
        levels_[b] = std::clamp((db - kFloorDb) / -kFloorDb, 0.0f, 1.0f);
    }
}

} // namespace varnelo
