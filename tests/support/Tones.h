#pragma once

// Sines to feed the components, and the frequency of what comes back.

#include "platform/audio/api/SampleArray.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace varnelo::testing {

// The sample of a sine of `hz` at `rate` at sample position `position`.
inline double sineValue(double hz, int rate, int64_t position, double amplitude = 0.5) {
    return amplitude * std::sin(2 * std::numbers::pi * hz * double(position) / rate);
}

// `frames` of a sine of `hz` at `rate`, `channels` interleaved, from sample
// position `first` on (so that consecutive blocks join without a click).
SampleArray sineWave(double hz, int rate, int channels, int64_t frames, double amplitude = 0.5,
                     int64_t first = 0);

// The first channel of interleaved audio.
std::vector<float> firstChannel(const SampleArray& audio);

// Frequency from the upward zero crossings of the first channel, over the
// span from the first to the last one. A little hysteresis keeps the faint
// noise of an encoder's leading silence from counting as signal. 0 when
// fewer than two crossings.
double zeroCrossingFrequency(const SampleArray& audio);

// Frequency from the middle half of the spacings of rising zero crossings
// (with hysteresis), so that a gap in the sound (an output underrun on a
// loaded machine) does not bend the figure. 0 when fewer than four spacings.
double spacingFrequency(const std::vector<float>& mono, int rate);

} // namespace varnelo::testing
