#pragma once

#include "audio/EnginePhases.h"
#include "schedule/ScheduleAhead.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace varnelo {

class IDesktopSession;

// The program's work as the desktop session must know it.
struct SessionWork {
    TakePhase take = TakePhase::Idle;
    QString takeFile;
    int joinFiles = 0; // a join runs with this many files; 0: none runs
    std::optional<ScheduledEvent> scheduled;
};

// What the session is asked to hold for that work: the automatic sleep held
// off with a reason (empty: not), the logout likewise, and a sleep or
// power-off that comes anyway delayed until the take's file is on the disk.
struct SessionHolds {
    QString awake;
    QString logout;
    bool delay = false;

    friend bool operator==(const SessionHolds&, const SessionHolds&) = default;
};

// A recording take holds off sleep and logout; a paused take holds neither
// (only the delay, its file being open); a join, else the schedule's next
// window or power-off, holds off sleep.
SessionHolds holdsFor(const SessionWork& work, const QDateTime& now);

// Keeps the desktop session told of the program's work (holdsFor), at every
// change the program announces (update()) and once a second for what the
// clock changes (the schedule's next event). GUI thread only.
class SessionKeeper : public QObject {
    Q_OBJECT
public:
    using WorkReader = std::function<SessionWork(const QDateTime& now)>;
    using Clock = std::function<QDateTime()>;

    SessionKeeper(IDesktopSession& session, WorkReader readWork, QObject* parent = nullptr);

    void setClock(Clock clock) { clock_ = std::move(clock); }
    // Reads the work and tells the session what changed.
    void update();

private:
    IDesktopSession& session_;
    WorkReader readWork_;
    Clock clock_;
    std::optional<SessionHolds> told_;
    QTimer clockWatch_;
};

} // namespace varnelo
