#pragma once

#include "platform/core/AppError.h"

#include <QString>
#include <exception>
#include <functional>
#include <utility>

namespace varnelo {

// Where an error goes that reaches one of the program's entry points from Qt
// (a slot, an event handler, a timer, a sound-server event): to the one
// error policy the program installs (end what runs, show the message). No
// exception may unwind through a signal emission or Qt's event dispatch, so
// every such entry point runs its work through catchErrors() or guarded().
// GUI thread only.
using ErrorPolicy = std::function<void(const QString& message)>;

// Installs `policy` and returns the one it replaces. Without a policy,
// errors are written to stderr.
ErrorPolicy installErrorPolicy(ErrorPolicy policy);

// Hands `message` to the installed policy. Never throws: an error of the
// policy itself goes to stderr.
void reportError(const QString& message) noexcept;

// Runs `work`; what it throws goes to the error policy. True when it ran
// without an error.
template <class Work>
bool catchErrors(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::exception& error) {
        reportError(MessageOf(error));
    } catch (...) {
        reportError(QStringLiteral("An unknown error occurred."));
    }
    return false;
}

// A slot for connect() that runs `work` with the signal's arguments through
// catchErrors.
template <class Work>
auto guarded(Work work) {
    return [work = std::move(work)](auto&&... args) mutable {
        catchErrors([&] { work(std::forward<decltype(args)>(args)...); });
    };
}

} // namespace varnelo
