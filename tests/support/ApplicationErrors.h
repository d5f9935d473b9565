#pragma once

// Code run the way the program runs it: inside an event the application
// delivers, so an error it lets escape unwinds through the event's delivery
// into VarneloApplication::notify and on to the application's error handler.
#include "app/VarneloApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <functional>
#include <stdexcept>
#include <utility>

namespace varnelo::testing {

// Runs `action` inside an event delivered through the application now. The
// event is sent, not posted: posted events sent to one receiver stay behind
// as spent entries in the thread's queue, which grows with every step of a
// long simulated run.
inline void runAsEvent(const std::function<void()>& action) {
    class ActionReceiver : public QObject {
    public:
        explicit ActionReceiver(const std::function<void()>& run) : run_(run) {}
        bool event(QEvent* event) override {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            run_();
            return true;
        }

    private:
        const std::function<void()>& run_;
    } receiver(action);
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &event);
}

// While it lives, the application's errors go to the handler last set; the
// handler before it comes back afterwards.
class ApplicationErrorRoute {
public:
    ApplicationErrorRoute() = default;
    explicit ApplicationErrorRoute(VarneloApplication::ErrorHandler handler) {
        set(std::move(handler));
    }
    ~ApplicationErrorRoute() {
        if (installed_)
            app().setErrorHandler(std::move(previous_));
    }
    ApplicationErrorRoute(const ApplicationErrorRoute&) = delete;
    ApplicationErrorRoute& operator=(const ApplicationErrorRoute&) = delete;

    void set(VarneloApplication::ErrorHandler handler) {
        VarneloApplication::ErrorHandler replaced = app().setErrorHandler(std::move(handler));
        if (!installed_)
            previous_ = std::move(replaced);
        installed_ = true;
    }

private:
    static VarneloApplication& app() {
        VarneloApplication* app = VarneloApplication::current();
        if (!app)
            throw std::logic_error("the test binary does not run under a VarneloApplication");
        return *app;
    }

    VarneloApplication::ErrorHandler previous_;
    bool installed_ = false;
};

} // namespace varnelo::testing
