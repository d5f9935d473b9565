#pragma once

#include "schedule/ScheduleDecision.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace varnelo {

class ComputerShutdown;
class IScheduleHost;
class Schedule;

// The schedule trigger: evaluates the schedule (Schedule::acting()) second by
// second on the local clock (ScheduleDecision.h), and begins and ends
// recordings and switches the computer off through the host.
//
// check() runs on every message the program handles and on a heartbeat at
// the start of every wall-clock second. Each second is evaluated exactly
// once, however many messages arrive in it; after a stall of the GUI thread
// every second since the last one evaluated is evaluated in order. A monotonic
// clock tells a stall from a jump of the wall clock (sleep, a clock set by
// hand or by time synchronisation) and daylight saving moves the local clock:
// over a jump forward a take whose end was passed ends, a window whose begin
// was passed begins for the rest of it, and a power-off passed is not carried
// out but reported; after a jump back no window begins again on the same day
// and a take is ended only by its own window's end. A running join lets
// nothing begin or end. A take the schedule ends or replaces is not listed
// unless it was paused. GUI thread only.
class ScheduleTrigger : public QObject {
    Q_OBJECT
public:
    // Milliseconds: since the epoch for the wall clock, since any start for
    // the monotonic one.
    using Clock = std::function<qint64()>;

    ScheduleTrigger(Schedule& schedule, IScheduleHost& host, ComputerShutdown& shutdown,
                    QObject* parent = nullptr);
    ~ScheduleTrigger() override;

    // Tests drive the trigger on clocks of their own. Without a monotonic
    // clock the wall clock stands in for it: its moves are stalls, never
    // jumps (daylight saving still moves the local time). Once started, the
    // next check goes on from the new clocks' current second.
    void setClock(Clock wall, Clock monotonic = {});

    // From now on, evaluates the seconds as they come; the heartbeat runs.
    void start();
    // Evaluates every second not evaluated yet, up to the clock's current
    // one. Re-entrant: an action that runs a nested message loop goes on
    // from the next second not yet evaluated. An error of an action ends the
    // check and propagates: the rest of its second is dropped, the seconds
    // after it are left to the next check.
    void check();

protected:
    // Runs check() for every event the application handles once started.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ClockReading clocksNow() const;
    void act(const ScheduleAction& action);
    void armHeartbeat();

    Schedule& schedule_;
    IScheduleHost& host_;
    ComputerShutdown& shutdown_;
    QElapsedTimer sinceMade_;
    Clock clock_;
    Clock monotonic_;
    QTimer heartbeat_;
    bool started_ = false;
    bool newClocks_ = false;
    ScheduleMemory memory_;
};

} // namespace varnelo
