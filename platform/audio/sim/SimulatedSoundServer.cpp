/*
 * Keeps the simulated server's clock and renders its active line: a real-time clock ticks every 20
 * ms from a wall timer, a manual one moves only through advance, and each move emits ticked so
 * clients pull samples through render. render uses a line's own signal, a cached one-period table
 * for whole-hertz sines, or a per-sample sine otherwise.
 */
#include "platform/audio/sim/SimulatedSoundServer.h"

#include "platform/core/ErrorReport.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace varnelo {

SimulatedSoundServer::SimulatedSoundServer(Clock clock, QObject* parent)
    : QObject(parent), clock_(clock), lines_{{QStringLiteral("Sine 440 Hz"), 440.0, 32768},
                                             {QStringLiteral("Sine 1000 Hz"), 1000.0, 32768},
                                             {QStringLiteral("Silence"), 0.0, 32768}} {
    // A manual clock starts no timer: now_ stays at 0 until advance is called.
    if (clock_ == Clock::RealTime) {
        wall_.start();
        timer_.setInterval(20);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &SimulatedSoundServer::tick);
        timer_.start();
    }
}

bool SimulatedSoundServer::activeLinePresent() const {
    return !away_ && activeLine_ >= 1 && activeLine_ <= int(lines_.size()) &&
           lines_[size_t(activeLine_ - 1)].present;
}

void SimulatedSoundServer::tick() {
    // now_ is read from the wall clock, not summed from timer intervals, so late timeouts add no
    // drift.
    now_ = wall_.nsecsElapsed() / 1000;
    // The timer's event: no receiver's error may unwind through Qt.
    catchErrors([this] { emit ticked(now_); });
}

// Unlike tick, this emit is not wrapped in catchErrors, so a receiver's error reaches the caller
// of advance.
void SimulatedSoundServer::advance(int64_t microseconds) {
    now_ += microseconds;
    emit ticked(now_);
}

const std::vector<double>& SimulatedSoundServer::period(double frequency, int rate) const {
    if (periodFrequency_ != frequency || periodRate_ != rate) {
        // A whole number of hertz repeats after rate / gcd(rate, frequency)
        // samples: one table of that length gives every position exactly.
        const int64_t hz = int64_t(frequency);
        // Example: 440 Hz at 44100 Hz gives gcd 20 and a 2205-sample table; 1000 Hz gives gcd 100
        // and 441 samples.
        const int64_t length = rate / std::gcd(int64_t(rate), hz);
        period_.resize(size_t(length));
        // hz * n % rate keeps the phase below one cycle, so the sine's argument stays in [0, 2π).
        for (int64_t n = 0; n < length; ++n)
            period_[size_t(n)] = std::sin(2 * std::numbers::pi * double(hz * n % rate) / rate);
        periodFrequency_ = frequency;
        periodRate_ = rate;
    }
    return period_;
}

void SimulatedSoundServer::render(int64_t first, int64_t frames, int rate, int channels,
                                  float* out) const {
    // An active line outside 1..size falls back to kNoLine, whose frequency 0 renders silence;
    // render does not consult away_ or present.
    const bool valid = activeLine_ >= 1 && activeLine_ <= int(lines_.size());
    static const Line kNoLine{{}, 0.0, 0};
    const Line& line = valid ? lines_[size_t(activeLine_ - 1)] : kNoLine;
    if (line.signal) {
        line.signal(first, frames, rate, channels, out);
        return;
    }
    // A volume of 32768 gives 0.5 * 32768 / 65536 = 0.25 of full scale.
    const double amplitude = 0.5 * line.volume / 65536.0;
    const bool whole = line.frequency >= 1 && line.frequency == std::floor(line.frequency);
    // The value follows the absolute position, so blocks join seamlessly.
    if (whole) {
        // Runs through the period table, without a division per sample.
        const std::vector<double>& table = period(line.frequency, rate);
        const auto length = int64_t(table.size());
        // Each pass copies from at to the table's end, or up to the frame count, then wraps to 0.
        int64_t at = first % length;
        for (int64_t i = 0; i < frames;) {
            const int64_t run = std::min(frames - i, length - at);
            const double* from = table.data() + at;
            float* to = out + i * channels;
            if (channels == 2) {
                for (int64_t k = 0; k < run; ++k)
                    to[2 * k] = to[2 * k + 1] = float(amplitude * from[k]);
            } else {
                for (int64_t k = 0; k < run; ++k)
                    std::fill_n(to + k * channels, channels, float(amplitude * from[k]));
            }
            i += run;
            at = 0;
        }
        return;
    }
    for (int64_t i = 0; i < frames; ++i) {
        float v = 0.0f;
        if (line.frequency > 0) {
            // The position wraps every rate * 1000 frames, keeping t below 1000 seconds.
            const double t = double((first + i) % (int64_t(rate) * 1000)) / rate;
            v = float(amplitude * std::sin(2 * std::numbers::pi * line.frequency * t));
        }
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = v;
    }
}

} // namespace varnelo
