#include "audio/LengthLimit.h"

#include "platform/core/AppError.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QString>

namespace varnelo {

std::optional<int64_t> ParseLimitSeconds(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<LengthLimit> ReadLengthLimit(const SettingsFile& settings) {
    using namespace setting_keys;
    if (!settings.Read(kLengthLimitOn, false) || !settings.Read(kLimitByTime, false))
        return std::nullopt;
    const QString text = settings.Read(kLimitSeconds, QStringLiteral("120"));
    const auto seconds = ParseLimitSeconds(text);
    if (!seconds)
        throw AppError(
            QStringLiteral("The file length limit \"%1\" is not a whole number of seconds.")
                .arg(text));
    LengthLimit limit;
    limit.seconds = *seconds;
    limit.stop = settings.Read(kLimitStops, false);
    limit.newFile = settings.Read(kLimitStartsNewFile, false);
    return limit;
}

} // namespace varnelo
