/*
 * Implements the loops over whole recordings for the counting signal and the sweep: rendering and
 * decoding counts, finding the first break in them, and placing a window within the sweep.
 * locateInSweep first estimates the position from the window's frequency, then refines it by
 * correlation near that estimate.
 */
#include "TestSignals.h"

#include <algorithm>

namespace varnelo::testing {

void renderCounting(int64_t first, int64_t frames, int channels, float* out) {
    int16_t frame[2];
    for (int64_t i = 0; i < frames; ++i) {
        encodeCount(first + i, frame);
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = c < 2 ? float(frame[c] / 32767.0) : 0.0f;
    }
}

std::vector<int64_t> decodeCounts(const QByteArray& pcm) {
    // Four bytes per stereo 16-bit frame; a trailing partial frame is dropped.
    std::vector<int64_t> counts(static_cast<size_t>(pcm.size()) / 4);
    const auto* frames = reinterpret_cast<const int16_t*>(pcm.constData());
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] = decodeCount(frames + 2 * i);
    return counts;
}

int64_t firstBreak(const std::vector<int64_t>& counts) {
    for (size_t i = 1; i < counts.size(); ++i)
        if (counts[i] != (counts[i - 1] + 1) % kCountingPeriod)
            return static_cast<int64_t>(i);
    return -1;
}

int64_t locateInSweep(const std::vector<float>& window, int rate) {
    const auto n = static_cast<int64_t>(window.size());
    if (n < 1024)
        return -1;
    // Roughly from its frequency, counted in zero crossings...
    int64_t crossings = 0;
    for (int64_t i = 1; i < n; ++i)
        crossings += (window[size_t(i - 1)] < 0) != (window[size_t(i)] < 0);
    const double frequency = double(crossings) / 2 / (double(n) / rate);
    // The sweep's frequency is 200 + 300t, so t = (f - 200) / 300 gives the window's middle, and
    // n/2 is taken off to reach its start. At 44100 Hz, a window of 4410 samples with 200
    // crossings gives 1000 Hz, t ≈ 2.667 s and a guess of 115395.
    const auto guess = static_cast<int64_t>((frequency - 200) / 300 * rate) - n / 2;
    // ...then to the sample, where the sweep matches it best.
    const int64_t span = rate / 10;
    // Searches 4410 samples (a tenth of a second at 44100 Hz) on each side of the guess, clamped
    // at the sweep's start.
    const int64_t from = std::max<int64_t>(guess - span, 0);
    std::vector<double> sweep(size_t(2 * span + n));
    for (size_t i = 0; i < sweep.size(); ++i)
        sweep[i] = sweepValue(from + int64_t(i), rate);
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
        // Normalised correlation, so the level of the window does not matter; the 1e-12 keeps a
        // silent window from dividing by zero.
        const double match = dot / std::sqrt(energy * windowEnergy + 1e-12);
        if (match > best) {
            best = match;
            at = from + offset;
        }
    }
    return best > 0.9 ? at : -1;
}

double largestDifference(const float* a, const float* b, size_t count) {
    double largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, double(std::abs(a[i] - b[i])));
    return largest;
}

} // namespace varnelo::testing
