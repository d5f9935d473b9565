#pragma once

#include "platform/core/AppError.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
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
template <class Work> bool catchErrors(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::exception& error) {
        reportError(messageOf(error));
    } catch (...) {
        reportError(QStringLiteral("An unknown error occurred."));
    }
    return false;
}

// A slot for connect() that runs `work` through catchErrors. connect()
// passes as many of the signal's arguments as `work` takes (all or none
// here): a call that does not fit is no candidate, so its probe fails softly.
template <class Work> class GuardedSlot {
public:
    explicit GuardedSlot(Work work) : work_(std::move(work)) {}
    template <class... Args>
    requires std::is_invocable_v<Work&, Args&&...>
    void operator()(Args&&... args) {
        catchErrors([&] { work_(std::forward<Args>(args)...); });
    }

private:
    Work work_;
};

template <class Work> GuardedSlot<Work> guarded(Work work) {
    return GuardedSlot<Work>(std::move(work));
}

// connect() of a signal to a member slot of `receiver`, the slot run through
// catchErrors. The slot takes all of the signal's arguments or none.
template <class Sender, class Signal, class Receiver, class Slot>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, Receiver* receiver,
                                       Slot slot) {
    return QObject::connect(
        sender, signal, receiver,
        guarded([receiver, slot](auto&&... args) -> decltype(std::invoke(
                                                     slot, receiver,
                                                     std::forward<decltype(args)>(args)...)) {
            return std::invoke(slot, receiver, std::forward<decltype(args)>(args)...);
        }));
}

} // namespace varnelo
