#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace varnelo {

class ComputerShutdown;
class IScheduleHost;
class SettingsFile;
class ScheduleDialog;
struct EngineState;

// The schedule trigger: compares the clock, second by second, with the
// recording windows and the shutdown time that the schedule dialog's controls
// hold, and begins and ends recordings and switches the computer off.
//
// Check() runs on every message the program handles and on a heartbeat at
// the start of every wall-clock second. Each second is evaluated exactly
// once, however many messages arrive in it; after a stall of the GUI thread
// every second since the last one evaluated is evaluated in order (at most
// the last kMaxReplaySeconds). Times compare by their text in the locale's
// long time format, dates by the short date format, in local time, so a time
// inside the hour skipped when the clocks go forward never matches and one
// inside the repeated hour matches twice. GUI thread only.
class ScheduleTrigger : public QObject {
    Q_OBJECT
public:
    // Milliseconds since the epoch.
    using Clock = std::function<qint64()>;
    static constexpr int kMaxReplaySeconds = 60;

    ScheduleTrigger(ScheduleDialog& scheduleDialog, SettingsFile& settings, EngineState& state,
                    IScheduleHost& host, ComputerShutdown& shutdown, QObject* parent = nullptr);

    // Tests drive the trigger on a clock of their own.
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // From now on, evaluates the seconds as they come; the heartbeat runs.
    void Start();
    // Evaluates every second not evaluated yet, up to the clock's current one.
    // Re-entrant: an action that runs a nested message loop goes on from the
    // next second not yet evaluated.
    void Check();

private:
    void EvaluateSecond(qint64 second);
    void Begin();
    void End();
    void ArmHeartbeat();

    QPointer<ScheduleDialog> scheduleDialog_;
    SettingsFile& settings_;
    EngineState& state_;
    IScheduleHost& host_;
    ComputerShutdown& shutdown_;
    Clock clock_;
    QTimer heartbeat_;
    bool started_ = false;
    qint64 next_ = 0; // the next second to evaluate (seconds since the epoch)
};

} // namespace varnelo
