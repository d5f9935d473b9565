#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVTXContext;

namespace varnelo {

// Keeps the newest sound handed to it, mixed to mono, and plays it out: the
// play position moves on with the time the display lets pass, one hop (half a
// window) after another, and each hop shows the band levels (0 silence .. 1 a
// full-scale sine in the band, log-spaced bands) of the window that ends with
// it. Nothing is analysed until a frame asks for it, and a frame analyses at
// most the one hop it shows: the cost follows the frames drawn, not the sound
// received. Buffers are made when the rate or band count changes, never per
// call.
class SpectrumAnalyzer {
public:
    // The play position never lags the newest sound by more than this: older
    // sound could not be shown in time anyway and is passed over.
    static constexpr double kMaxLagMs = 300.0;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    void setBandCount(int bands);
    int bandCount() const { return bands_; }

    // Appends `frames` sample positions of `channels` interleaved channels at
    // `rate` (a new rate starts afresh). Only the part that can still be
    // played is kept.
    void append(const float* samples, int64_t frames, int channels, int rate);

    // Moves the play position on by `ms` (not past the newest whole hop, not
    // further behind it than kMaxLagMs). Returns the levels of the hop being
    // played, bandCount() of them, or nullptr when everything is played out.
    const float* play(double ms);
    // Sound received and not yet played.
    bool pending() const { return played_ < double(wholeHopsEnd()); }

    // Lower edge of band `band` (0..bands; `bands` gives the top edge) in Hz.
    static double bandEdge(int band, int bands, int rate);
    // Window length used at `rate`: the smallest power of two of at least
    // 1/20 s (4096 at 44100 Hz, 93 ms); a hop is half of it.
    static int windowSize(int rate);

    // Forgets the sound; the next sound starts from silence.
    void reset();

private:
    void prepare(int rate);
    void placeBands();
    void analyse(int64_t end); // the window ending at `end` -> levels_
    int64_t wholeHopsEnd() const { return hop_ > 0 ? received_ / hop_ * hop_ : 0; }

    int bands_ = 17;
    int rate_ = 0;
    int size_ = 0; // FFT length
    int hop_ = 0;
    AVTXContext* tx_ = nullptr;
    void (*txFn_)(AVTXContext*, void*, void*, std::ptrdiff_t) = nullptr;
    float* in_ = nullptr; // the windowed samples, aligned for the FFT
    float* out_ = nullptr;
    std::vector<float> ring_;     // the newest ring_.size() mono samples (a power of two)
    int64_t received_ = 0;        // positions appended since the start
    double played_ = 0;           // the play position
    int64_t analysedHop_ = -1;    // the hop levels_ belong to
    std::vector<float> window_;   // Hann window
    std::vector<float> binPower_; // the power of each bin in the last analysis
    std::vector<int> bandBins_;   // bands_ + 1 bin edges
    std::vector<float> levels_;   // bands_ levels of the last analysis
    float reference_ = 1.0f;      // band power of a full-scale sine
};

} // namespace varnelo
