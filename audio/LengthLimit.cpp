/*
 * Turns the stored length-limit settings into a LengthLimit: readLengthLimit checks two switches,
 * parses the seconds text through parseLimitSeconds and copies the stop and new-file flags.
 */
#include "audio/LengthLimit.h"

#include "platform/core/AppError.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QString>

namespace varnelo {

std::optional<int64_t> parseLimitSeconds(const QString& text) {
    bool ok = false;
    // Whitespace around the number is dropped and only base 10 is read, so " 90 " gives 90 while
    // "1:30" or "1.5" gives nothing.
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<LengthLimit> readLengthLimit(const SettingsFile& settings) {
    using namespace setting_keys;
    // The limit switch and the by-time choice must both be on; otherwise no limit holds.
    if (!settings.read(kLengthLimitOn) || !settings.read(kLimitByTime))
        return std::nullopt;
    const QString text = settings.read(kLimitSeconds);
    const auto seconds = parseLimitSeconds(text);
    if (!seconds)
        throw AppError(
            QStringLiteral("The file length limit \"%1\" is not a whole number of seconds.")
                .arg(text));
    LengthLimit limit;
    limit.seconds = *seconds;
    limit.stop = settings.read(kLimitStops);
    limit.newFile = settings.read(kLimitStartsNewFile);
    return limit;
}

} // namespace varnelo
