/*
 * Turns milliseconds into "hh:mm:ss", dropping any part of a second; hours never wrap, so 100
 * hours gives "100:00:00".
 */
#include "audio/TimeText.h"

namespace varnelo {

QString timeText(int64_t ms) {
    const int64_t seconds = ms / 1000;
    const int64_t hours = seconds / 3600;
    // For 3723999 ms: 3723 s, 1 h, (3723 - 3600) / 60 = 2 min and 3723 % 60 = 3 s, so "01:02:03".
    const int64_t minutes = (seconds - 3600 * hours) / 60;
    const int64_t secs = seconds % 60;
    const auto two = [](int64_t value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(secs);
}

} // namespace varnelo
