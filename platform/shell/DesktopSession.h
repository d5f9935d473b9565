#pragma once

#include <QObject>
#include <QString>

namespace varnelo {

// The desktop session as the program meets it: what it asks of the desktop
// while it has work, and what the desktop announces (a sleep, a wake, a
// power-off, the session's end). Methods and signals: GUI thread only.
class IDesktopSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IDesktopSession() override = default;

    // Holds off the desktop's automatic sleep, never the screen's idle,
    // blanking or lock, with a reason the desktop can show. A new reason
    // replaces the last; an empty one lets go.
    virtual void holdOffSleep(const QString& reason) = 0;
    // Lists the program with `reason` when the user asks to log out; empty:
    // no longer.
    virtual void holdOffLogout(const QString& reason) = 0;
    // While on, a sleep or a power-off that comes anyway (a closed lid, the
    // menu's Suspend) waits a few seconds at most for the program: for
    // sleepComing's or shutdownComing's receivers to return.
    virtual void delaySleepAndShutdown(bool on) = 0;

signals:
    // Receivers finish what must reach the disk before they return; the
    // sleep or power-off goes on then.
    void sleepComing();
    void wokeUp();
    void shutdownComing();
    // The session ends (a termination signal, the display connection gone):
    // what the program writes must be finished before the receivers return.
    void sessionEnding();
};

// A session where nothing answers: no desktop, no logind. For tests of parts
// that need one.
class NoDesktopSession final : public IDesktopSession {
public:
    using IDesktopSession::IDesktopSession;
    void holdOffSleep(const QString&) override {}
    void holdOffLogout(const QString&) override {}
    void delaySleepAndShutdown(bool) override {}
};

} // namespace varnelo
