/*
 * Converts between playing positions and the 0..980 play-bar scale through a rounded
 * multiply-divide.
 */
#include "audio/PlayBarMapping.h"

#include <algorithm>

namespace varnelo {

int64_t mulDiv(int64_t a, int64_t b, int64_t c) {
    if (c == 0)
        return -1;
    // The 128-bit product keeps a*b from overflowing 64 bits.
    __extension__ using Wide = __int128;
    Wide product = static_cast<Wide>(a) * b;
    Wide divisor = c;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    const Wide half = divisor / 2;
    // Adding half the divisor rounds halves away from zero: 7*1/2 gives 4, -7*1/2 gives -4.
    const Wide result = product >= 0 ? (product + half) / divisor : -((-product + half) / divisor);
    return static_cast<int64_t>(result);
}

int playBarPosition(int64_t sampleTotal, int64_t length) {
    if (length <= 0)
        return 0;
    // Halfway through, 2205000 of 4410000 samples, gives 490.
    const int64_t bar = mulDiv(sampleTotal, kPlayBarMax, length);
    return static_cast<int>(std::clamp<int64_t>(bar, 0, kPlayBarMax));
}

int64_t seekTarget(int barPosition, int64_t length) {
    if (length <= 0)
        return 0;
    // A negative bar position would give a negative target, held at 0.
    return std::max<int64_t>(0, mulDiv(barPosition, length, kPlayBarMax));
}

} // namespace varnelo
