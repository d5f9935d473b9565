#pragma once

// Signals that tell, in a recording of them, where every sample came from.
//
// The counting signal: a stereo signal whose every frame tells its own position: the left channel
// holds the position modulo 2048, the right one the next 11 bits, each in
// steps of 32 of 16-bit full scale. It survives the sound server's and the
// RAW writer's conversions (a step of 32 outlasts their rounding) and repeats
// only after 4194304 frames (95 s at 44100 Hz), so a recording of it shows
// where every sample came from: a gap, a repeat, a late start or a lost end.
//
// What loops over whole recordings lives in TestSignals.cpp, compiled at the
// build's optimisation like the program: test code may be compiled without.

#include <QByteArray>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace varnelo::testing {

constexpr int64_t kCountingPeriod = int64_t{2048} * 2048;

inline void encodeCount(int64_t position, int16_t* frame) {
    const int64_t n = position % kCountingPeriod;
    frame[0] = static_cast<int16_t>((n % 2048 - 1024) * 32);
    frame[1] = static_cast<int16_t>((n / 2048 - 1024) * 32);
}

inline int64_t decodeCount(const int16_t* frame) {
    const auto low = static_cast<int64_t>(std::lround(frame[0] / 32.0)) + 1024;
    const auto high = static_cast<int64_t>(std::lround(frame[1] / 32.0)) + 1024;
    return high * 2048 + low;
}

// The counting signal as float frames (what a 16-bit writer turns back into
// the exact counts), for frames [first, first + frames): the first two
// channels count, any further ones are silent.
void renderCounting(int64_t first, int64_t frames, int channels, float* out);

// The positions told by the frames of 16-bit stereo PCM.
std::vector<int64_t> decodeCounts(const QByteArray& pcm);

// Where a run of counts breaks: the index of the first frame that does not
// follow its predecessor, or -1 when every one does.
int64_t firstBreak(const std::vector<int64_t>& counts);

// The sweep: a sine rising from 200 Hz by 300 Hz a second, at half scale.
// Lossy coding keeps its shape, so a window of a decoded OGG recording shows
// where in the sweep it lies (to the sample, while it rises below 10 kHz).
inline double sweepValue(int64_t position, int rate) {
    const double t = double(position) / rate;
    return 0.5 * std::sin(2 * std::numbers::pi * (200 * t + 150 * t * t));
}

// The sweep position of the first frame of `window` (mono), or -1 when no
// place of the sweep matches it.
int64_t locateInSweep(const std::vector<float>& window, int rate);

// The largest difference between two runs of `count` samples.
double largestDifference(const float* a, const float* b, size_t count);

} // namespace varnelo::testing
