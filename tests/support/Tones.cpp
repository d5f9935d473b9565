/*
 * Generates sine test signals and measures frequency in two ways. Both measures count rising zero
 * crossings of the first channel with a little hysteresis. zeroCrossingFrequency spans the first
 * to the last crossing, while spacingFrequency averages only the middle half of the sorted
 * spacings, so outliers such as gaps drop out.
 */
#include "Tones.h"

#include <algorithm>

namespace varnelo::testing {

SampleArray sineWave(double hz, int rate, int channels, int64_t frames, double amplitude,
                     int64_t first) {
    SampleArray a;
    a.channels = channels;
    a.sampleRate = rate;
    // Interleaved samples; the same value goes to every channel of a frame, and `first` shifts the
    // phase so that consecutive blocks continue one another.
    a.samples.resize(size_t(frames * channels));
    for (int64_t i = 0; i < frames; ++i) {
        const auto v = float(sineValue(hz, rate, first + i, amplitude));
        for (int c = 0; c < channels; ++c)
            a.samples[size_t(i * channels + c)] = v;
    }
    return a;
}

std::vector<float> firstChannel(const SampleArray& audio) {
    std::vector<float> mono(size_t(audio.frames()));
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = audio.samples[i * size_t(audio.channels)];
    return mono;
}

double zeroCrossingFrequency(const SampleArray& audio) {
    constexpr float kArm = -0.02f;
    const int64_t frames = audio.frames();
    int64_t crossings = 0, first = -1, last = -1;
    bool armed = false;
    for (int64_t i = 0; i < frames; ++i) {
        const float v = audio.samples[size_t(i * audio.channels)];
        // A crossing counts only once the signal has gone below -0.02 and then reaches 0 again, so
        // small noise around zero is not counted.
        if (v < kArm) {
            armed = true;
        } else if (armed && v >= 0) {
            armed = false;
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    // Crossings at frames 0, 100 and 200 at 44100 Hz give two periods in 200 frames: 441 Hz.
    return double(crossings - 1) * audio.sampleRate / double(last - first);
}

double spacingFrequency(const std::vector<float>& mono, int rate) {
    std::vector<int64_t> spacing;
    int64_t last = -1;
    int sign = 0;
    for (size_t i = 0; i < mono.size(); ++i) {
        if (mono[i] > 0.01f) {
            // A rise counts only after a dip below -0.01, and the first rise only sets `last`.
            if (sign < 0) {
                if (last >= 0)
                    spacing.push_back(int64_t(i) - last);
                last = int64_t(i);
            }
            sign = 1;
        } else if (mono[i] < -0.01f) {
            sign = -1;
        }
    }
    if (spacing.size() < 4)
        return 0;
    // Spacings alternate between neighbouring integers; average the middle half.
    std::sort(spacing.begin(), spacing.end());
    // With 8 spacings, indices 2 to 5 are averaged. A mean of 100.2 frames at 44100 Hz gives about
    // 440.1 Hz.
    const size_t from = spacing.size() / 4, to = spacing.size() * 3 / 4;
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(spacing[i]);
    return rate / (sum / double(to - from));
}

} // namespace varnelo::testing
