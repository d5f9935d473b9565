#pragma once

#include <vector>

namespace varnelo {

// The moving parts of the level display: bar heights and peak ticks (0..1 of
// the full height). Bars jump up to the levels shown and fall at a steady
// pace; ticks hold their peak a while and then fall. Fixed buffers; no
// allocation after setBarCount.
class BarMeter {
public:
    void setBarCount(int bars);
    int barCount() const { return bars_; }

    // Timing: ticks hold `holdMs` at their peak, then fall one spot of
    // `spots` every `releaseMs`; bars fall the full height in kBarFallMs.
    void setTickTiming(int holdMs, int releaseMs, int spots);

    // Shows one set of barCount() levels.
    void show(const float* levels);

    // Moves time on by `ms`: bars and ticks fall.
    void advance(double ms);

    bool atRest() const;
    void clear();

    double bar(int i) const { return bars_ > i && i >= 0 ? level_[i] : 0.0; }
    double tick(int i) const { return bars_ > i && i >= 0 ? tick_[i] : 0.0; }

    static constexpr double kBarFallMs = 350.0;

private:
    int bars_ = 0;
    std::vector<double> level_, tick_, holdLeft_;
    int holdMs_ = 200;
    double tickFallPerMs_ = 1.0 / (27 * 20.0);
};

} // namespace varnelo
