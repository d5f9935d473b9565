#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace varnelo {

class ComputerShutdown;
class IScheduleHost;
class Schedule;
struct ScheduleAction;

// The schedule trigger: evaluates the schedule (Schedule::acting()) second by
// second on the local clock (ScheduleDecision.h), and begins and ends
// recordings and switches the computer off through the host.
//
// check() runs on every message the program handles and on a heartbeat at
// the start of every wall-clock second. Each second is evaluated exactly
// once, however many messages arrive in it; after a stall of the GUI thread
// every second since the last one evaluated is evaluated in order (at most
// the last kMaxReplaySeconds). In local time, a time inside the hour skipped
// when the clocks go forward never matches and one inside the repeated hour
// matches twice. A running join lets nothing begin or end. A take the
// schedule ends or replaces is not listed unless it was paused. GUI thread
// only.
class ScheduleTrigger : public QObject {
    Q_OBJECT
public:
    // Milliseconds since the epoch.
    using Clock = std::function<qint64()>;

    ScheduleTrigger(Schedule& schedule, IScheduleHost& host, ComputerShutdown& shutdown,
                    QObject* parent = nullptr);
    ~ScheduleTrigger() override;

    // Tests drive the trigger on a clock of their own.
    void setClock(Clock clock) { clock_ = std::move(clock); }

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
    void act(const ScheduleAction& action);
    void armHeartbeat();

    Schedule& schedule_;
    IScheduleHost& host_;
    ComputerShutdown& shutdown_;
    Clock clock_;
    QTimer heartbeat_;
    bool started_ = false;
    qint64 lastEvaluated_ = 0; // seconds since the epoch
};

} // namespace varnelo
