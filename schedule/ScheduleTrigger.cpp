#include "schedule/ScheduleTrigger.h"

#include "platform/core/ErrorReport.h"
#include "platform/shell/PowerOff.h"
#include "schedule/ComputerShutdown.h"
#include "schedule/Schedule.h"
#include "schedule/ScheduleHost.h"

#include <QCoreApplication>
#include <QDateTime>

namespace varnelo {

namespace {
// The heartbeat fires this long after a second starts, so the clock it reads
// is surely in the new second.
constexpr int kHeartbeatLagMs = 2;

QString localText(qint64 localSecond) {
    return localDateTimeOf(localSecond).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

ScheduleTrigger::ScheduleTrigger(Schedule& schedule, IScheduleHost& host,
                                 ComputerShutdown& shutdown, QObject* parent)
    : QObject(parent), schedule_(schedule), host_(host), shutdown_(shutdown),
      clock_([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    // CLOCK_MONOTONIC: it does not count the time the computer sleeps.
    sinceMade_.start();
    monotonic_ = [this] { return sinceMade_.elapsed(); };
    heartbeat_.setSingleShot(true);
    heartbeat_.setTimerType(Qt::PreciseTimer);
    connect(&heartbeat_, &QTimer::timeout, this, [this] {
        armHeartbeat();
        catchErrors([this] { check(); });
    });
}

ScheduleTrigger::~ScheduleTrigger() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void ScheduleTrigger::setClock(Clock wall, Clock monotonic) {
    clock_ = std::move(wall);
    monotonic_ = monotonic ? std::move(monotonic) : clock_;
    newClocks_ = started_;
}

ClockReading ScheduleTrigger::clocksNow() const {
    // The monotonic clock first: a wall clock read a moment later never
    // looks set back.
    const qint64 monotonic = monotonic_();
    return {QDateTime::fromMSecsSinceEpoch(clock_()), monotonic};
}

void ScheduleTrigger::start() {
    started_ = true;
    newClocks_ = false;
    // Every event of the application passes the trigger, besides the
    // heartbeat that keeps a quiet second from being skipped.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    startMemory(memory_, clocksNow());
    armHeartbeat();
    check();
}

bool ScheduleTrigger::eventFilter(QObject* watched, QEvent* event) {
    catchErrors([this] { check(); });
    return QObject::eventFilter(watched, event);
}

void ScheduleTrigger::armHeartbeat() {
    const qint64 ms = clock_();
    heartbeat_.start(static_cast<int>(1000 - ms % 1000) + kHeartbeatLagMs);
}

void ScheduleTrigger::check() {
    if (!started_)
        return;
    // The monotonic clock first: a wall clock read a moment later never
    // looks set back.
    const qint64 monotonicMs = monotonic_();
    const qint64 wallMs = clock_();
    if (!newClocks_ && tookSameSecond(memory_, wallMs, monotonicMs))
        return;
    const ClockReading now{QDateTime::fromMSecsSinceEpoch(wallMs), monotonicMs};
    if (newClocks_) {
        newClocks_ = false;
        startMemory(memory_, now);
    }
    // A take stopped by hand since is no window's any more.
    if (memory_.takeWindow >= 0 && host_.takePhase() == TakePhase::Idle)
        memory_.takeWindow = -1;
    readClocks(memory_, now);
    // The memory is read anew for each step: a nested loop inside an action
    // may have gone through steps meanwhile. The schedule is read for each
    // step: an action may have let the user edit it.
    while (hasScheduleStep(memory_)) {
        const std::optional<ScheduleStep> step = nextScheduleStep(schedule_.acting(), memory_);
        if (!step)
            break;
        if (step->jump)
            writeProgramLog(QStringLiteral("the clock went %1 from %2 to %3; the schedule goes on "
                                           "from there")
                                .arg(step->jump->second > step->jump->first
                                         ? QStringLiteral("forward")
                                         : QStringLiteral("back"),
                                     localText(step->jump->first), localText(step->jump->second)));
        for (const ScheduleAction& action : step->actions)
            act(action);
    }
}

// A take the schedule ends or replaces is not listed unless it was paused;
// it keeps the stored tags it got at its start. A running join goes on:
// nothing begins or ends, and a take is left as it is.
void ScheduleTrigger::act(const ScheduleAction& action) {
    const QTime at = localDateTimeOf(action.second).time();
    switch (action.kind) {
    case ScheduleAction::Kind::PowerOff:
        shutdown_.shutDownComputer(at);
        break;
    case ScheduleAction::Kind::PowerOffPassed:
        shutdown_.reportPassed(at);
        break;
    case ScheduleAction::Kind::BeginWindow:
        if (host_.joinRuns())
            break;
        if (host_.takePhase() != TakePhase::Idle)
            host_.stopRecording(TakeListing::ListedIfPaused);
        if (host_.playbackPhase() != PlaybackPhase::Idle)
            host_.stopPlayback();
        memory_.takeWindow = -1;
        host_.startRecording();
        if (host_.takePhase() != TakePhase::Idle)
            memory_.takeWindow = action.window;
        break;
    case ScheduleAction::Kind::EndWindow:
        if (!host_.joinRuns() && host_.takePhase() != TakePhase::Idle) {
            memory_.takeWindow = -1;
            host_.stopRecording(TakeListing::ListedIfPaused);
        }
        break;
    }
}

} // namespace varnelo
