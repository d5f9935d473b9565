#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace varnelo {

// The silence of a take while its sound is away (the sound server or the
// recorded line went away): the take keeps the clock's time, so the gap is
// as many silent frames as the clock says went by, no more, no less. Counted
// from the gap's start on every time, so no rounding drifts over hours.
// GUI thread, except now().
class SoundGap {
public:
    // The monotonic clock, in nanoseconds.
    using Clock = std::function<int64_t()>;

    // How long the silence waits on the clock, once the sound is on its way
    // back, for the sound to arrive: what arrives within it lands where it
    // belongs.
    static constexpr int64_t kRejoinMarginNs = 100'000'000;

    explicit SoundGap(Clock clock) : clock_(std::move(clock)) {}

    // Any thread (the clock is).
    int64_t now() const { return clock_(); }

    // Frames per second of the take; a gap counts at the rate it began with.
    void setRate(int sampleRate) { rate_ = sampleRate > 0 ? sampleRate : 44100; }
    int rate() const { return rate_; }

    bool lasts() const { return lasts_; }
    // The silent frames handed on in this gap so far.
    int64_t silentFrames() const { return silentFrames_; }

    // The sound went away; the last of it arrived at `lastSoundNs`. Lost
    // again before the sound came back, the gap that lasts goes on: false.
    // Otherwise a gap begins where the last sound arrived: true.
    bool lose(int64_t lastSoundNs) {
        if (lasts_)
            return false;
        begin(lastSoundNs);
        return true;
    }
    // A gap begins at `fromNs` on the clock (a take resumed while its sound
    // is away), with nothing handed on yet.
    void begin(int64_t fromNs) {
        lasts_ = true;
        fromNs_ = fromNs;
        silentFrames_ = 0;
    }
    // The take ended or took a new format: no gap lasts.
    void clear() {
        lasts_ = false;
        fromNs_ = 0;
        silentFrames_ = 0;
    }

    // The silent frames due up to `untilNs` that were not handed on yet;
    // they count as handed on from now on. 0 when none are due (the gap's
    // silence never goes back).
    int64_t takeDue(int64_t untilNs) {
        if (!lasts_)
            return 0;
        // In microseconds: a day at the highest rates stays within 64 bits.
        const int64_t due = (untilNs - fromNs_) / 1000 * rate_ / 1000000 - silentFrames_;
        if (due <= 0)
            return 0;
        silentFrames_ += due;
        return due;
    }
    // takeDue up to now; while the sound is on its way back (`awaiting`),
    // up to the margin before now, so the sound lands where the clock puts it.
    int64_t takeDueNow(bool awaiting) {
        const int64_t t = now();
        return takeDue(awaiting ? t - kRejoinMarginNs : t);
    }

    // The first `frames` of sound after the gap arrived at `arrivedNs`: they
    // were taken in a moment before, so the silence ends where they began.
    // Returns the silent frames still due before them; the gap is over.
    int64_t end(int64_t frames, int64_t arrivedNs) {
        const int64_t due = takeDue(arrivedNs - frames * 1000000000 / rate_);
        lasts_ = false;
        return due;
    }

private:
    Clock clock_;
    int rate_ = 44100;
    bool lasts_ = false;
    int64_t fromNs_ = 0;
    int64_t silentFrames_ = 0;
};

} // namespace varnelo
