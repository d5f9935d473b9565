/*
 * Keeps per-bar heights and peak ticks for the level display: show raises them to new levels,
 * advance lets them fall with time. setBarCount must come first, since show reads barCount()
 * levels.
 */
#include "platform/audio/visual/BarMeter.h"

#include <algorithm>

namespace varnelo {

void BarMeter::setBarCount(int bars) {
    bars_ = std::max(bars, 1);
    level_.assign(bars_, 0.0);
    tick_.assign(bars_, 0.0);
    holdLeft_.assign(bars_, 0.0);
}

void BarMeter::setTickTiming(int holdMs, int releaseMs, int spots) {
    holdMs_ = std::max(holdMs, 0);
    // A tick falls one of `spots` spots per releaseMs: at 27 spots and 20 ms, 1/540 of the height
    // per ms.
    tickFallPerMs_ = 1.0 / (std::max(spots, 1) * std::max(releaseMs, 1));
}

void BarMeter::show(const float* levels) {
    for (int i = 0; i < bars_; ++i) {
        if (levels[i] > level_[i])
            level_[i] = levels[i]; // bars jump up, fall slowly
        // A bar that reaches its tick again, even at the same height, restarts the hold.
        if (level_[i] >= tick_[i]) {
            tick_[i] = level_[i];
            holdLeft_[i] = holdMs_;
        }
    }
}

void BarMeter::advance(double ms) {
    if (ms < 0)
        ms = 0;
    const double fall = ms / kBarFallMs;
    for (int i = 0; i < bars_; ++i) {
        level_[i] = std::max(0.0, level_[i] - fall);
        double left = ms;
        // Hold time is spent before any fall: with 50 ms held, a 33 ms step only holds; the next
        // spends 17 ms holding and 16 falling.
        if (holdLeft_[i] > 0) {
            const double held = std::min(holdLeft_[i], left);
            holdLeft_[i] -= held;
            left -= held;
        }
        tick_[i] = std::max(0.0, tick_[i] - left * tickFallPerMs_);
    }
}

bool BarMeter::atRest() const {
    for (int i = 0; i < bars_; ++i)
        if (level_[i] > 0 || tick_[i] > 0)
            return false;
    return true;
}

void BarMeter::clear() {
    std::fill(level_.begin(), level_.end(), 0.0);
    std::fill(tick_.begin(), tick_.end(), 0.0);
    std::fill(holdLeft_.begin(), holdLeft_.end(), 0.0);
}

} // namespace varnelo
