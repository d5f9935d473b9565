#pragma once

#include <QString>

namespace varnelo {

// Refuses, before any decoder opens it, a file that cannot be read as audio
// data: missing, unreadable, or not a regular file (a folder, a named pipe,
// a device). Opening a named pipe or a device for reading can block for good
// or never end, so the check itself never blocks on one. Throws AppError
// "Cannot read <path>: <reason>" with the reason given apart.
void requireReadableRegularFile(const QString& path);

// Throws AppError "Cannot read <path>: <reason>" with the reason given apart.
[[noreturn]] void failToRead(const QString& path, const QString& reason);

} // namespace varnelo
