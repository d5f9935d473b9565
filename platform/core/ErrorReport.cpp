/*
 * Keeps the single error policy in a function-local static and hands each message to it, with
 * stderr as the fallback.
 */
#include "platform/core/ErrorReport.h"

#include <cstdio>

namespace varnelo {

namespace {
ErrorPolicy& installedPolicy() {
    static ErrorPolicy policy;
    return policy;
}

void writeToStderr(const QString& message) noexcept {
    std::fprintf(stderr, "varnelo: %s\n", qPrintable(message));
}
} // namespace

ErrorPolicy installErrorPolicy(ErrorPolicy policy) {
    return std::exchange(installedPolicy(), std::move(policy));
}

void reportError(const QString& message) noexcept {
    const ErrorPolicy& policy = installedPolicy();
    if (!policy) {
        writeToStderr(message);
        return;
    }
    try {
        policy(message);
    } catch (const std::exception& error) {
        // The policy's own failure has nowhere left to go.
        writeToStderr(messageOf(error));
    } catch (...) {
        // An exception that is not a std::exception carries no text, so the original message is
        // written instead.
        writeToStderr(message);
    }
}

} // namespace varnelo
