#pragma once

// Signals that tell, in a recording of them, where every sample came from.
//
// The counting signal: a stereo signal whose every frame tells its own position: the left channel
// holds the position modulo 2048, the right one the next 11 bits, each in
// steps of 32 of 16-bit full scale. It survives the sound server's and the
// RAW writer's conversions (a step of 32 outlasts their rounding) and repeats
// only after 4194304 frames (95 s at 44100 Hz), so a recording of it shows
// where every sample came from: a gap, a repeat, a late start or a lost end.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace varnelo::testing {

constexpr int64_t kCountingPeriod = 2048 * 2048;

inline void EncodeCount(int64_t position, int16_t* frame) {
    const int64_t n = position % kCountingPeriod;
    frame[0] = static_cast<int16_t>((n % 2048 - 1024) * 32);
    frame[1] = static_cast<int16_t>((n / 2048 - 1024) * 32);
}

inline int64_t DecodeCount(const int16_t* frame) {
    const auto low = static_cast<int64_t>(std::lround(frame[0] / 32.0)) + 1024;
    const auto high = static_cast<int64_t>(std::lround(frame[1] / 32.0)) + 1024;
    return high * 2048 + low;
}

// The positions told by the frames of 16-bit stereo PCM.
inline std::vector<int64_t> DecodeCounts(const QByteArray& pcm) {
    std::vector<int64_t> counts(static_cast<size_t>(pcm.size()) / 4);
    const auto* frames = reinterpret_cast<const int16_t*>(pcm.constData());
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] = DecodeCount(frames + 2 * i);
    return counts;
}

// Where a run of counts breaks: the index of the first frame that does not
// follow its predecessor, or -1 when every one does.
inline int64_t FirstBreak(const std::vector<int64_t>& counts) {
    for (size_t i = 1; i < counts.size(); ++i)
        if (counts[i] != (counts[i - 1] + 1) % kCountingPeriod)
            return static_cast<int64_t>(i);
    return -1;
}

// The sweep: a sine rising from 200 Hz by 300 Hz a second, at half scale.
// Lossy coding keeps its shape, so a window of a decoded OGG recording shows
// where in the sweep it lies (to the sample, while it rises below 10 kHz).
inline double SweepValue(int64_t position, int rate) {
    const double t = double(position) / rate;
    return 0.5 * std::sin(2 * std::numbers::pi * (200 * t + 150 * t * t));
}

// The sweep position of the first frame of `window` (mono), or -1 when no
// place of the sweep matches it.
inline int64_t LocateInSweep(const std::vector<float>& window, int rate) {
    const auto n = static_cast<int64_t>(window.size());
    if (n < 1024)
        return -1;
    // Roughly from its frequency, counted in zero crossings...
    int64_t crossings = 0;
    for (int64_t i = 1; i < n; ++i)
        crossings += (window[size_t(i - 1)] < 0) != (window[size_t(i)] < 0);
    const double frequency = double(crossings) / 2 / (double(n) / rate);
    const auto guess = static_cast<int64_t>((frequency - 200) / 300 * rate) - n / 2;
    // ...then to the sample, where the sweep matches it best.
    const int64_t span = rate / 10;
    const int64_t from = std::max<int64_t>(guess - span, 0);
    std::vector<double> sweep(size_t(2 * span + n));
    for (size_t i = 0; i < sweep.size(); ++i)
        sweep[i] = SweepValue(from + int64_t(i), rate);
    double windowEnergy = 0;
    for (float v : window)
        windowEnergy += double(v) * v;
    double best = 0;
    int64_t at = -1;
    for (int64_t offset = 0; offset + n <= int64_t(sweep.size()); ++offset) {
        double dot = 0, energy = 0;
        for (int64_t i = 0; i < n; ++i) {
            const double s = sweep[size_t(offset + i)];
            dot += s * window[size_t(i)];
            energy += s * s;
        }
        const double match = dot / std::sqrt(energy * windowEnergy + 1e-12);
        if (match > best) {
            best = match;
            at = from + offset;
        }
    }
    return best > 0.9 ? at : -1;
}

} // namespace varnelo::testing
