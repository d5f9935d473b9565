#pragma once

#include <cstdint>
#include <optional>

class QString;

namespace varnelo {

class SettingsFile;

// The length limit of a recording, read from [file] at every timer event.
struct LengthLimit {
    int64_t seconds = 0;  // each file is cut when its time reaches this
    bool stop = false;    // "limit_s"
    bool newFile = false; // "limit_n"
};

// The limit in force, or nothing when limitation is off. A "timet" that holds
// no whole number of seconds throws AppError, which ends the recording with
// that message.
std::optional<LengthLimit> readLengthLimit(const SettingsFile& settings);

// "timet" as whole seconds; nothing when it is not a decimal integer.
std::optional<int64_t> parseLimitSeconds(const QString& text);

} // namespace varnelo
