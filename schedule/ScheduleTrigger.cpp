#include "schedule/ScheduleTrigger.h"

#include "platform/core/ErrorReport.h"
#include "schedule/ComputerShutdown.h"
#include "schedule/Schedule.h"
#include "schedule/ScheduleDecision.h"
#include "schedule/ScheduleHost.h"

#include <QCoreApplication>
#include <QDateTime>

namespace varnelo {

namespace {
// The heartbeat fires this long after a second starts, so the clock it reads
// is surely in the new second.
constexpr int kHeartbeatLagMs = 2;
} // namespace

ScheduleTrigger::ScheduleTrigger(Schedule& schedule, IScheduleHost& host,
                                 ComputerShutdown& shutdown, QObject* parent)
    : QObject(parent), schedule_(schedule), host_(host), shutdown_(shutdown),
      clock_([] { return QDateTime::currentMSecsSinceEpoch(); }) {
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

void ScheduleTrigger::start() {
    started_ = true;
    // Every event of the application passes the trigger, besides the
    // heartbeat that keeps a quiet second from being skipped.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    lastEvaluated_ = clock_() / 1000 - 1;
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
    const qint64 now = clock_() / 1000;
    lastEvaluated_ = secondsToEvaluate(lastEvaluated_, now).first - 1;
    // lastEvaluated_ is read anew each time: a nested loop inside an action
    // may have evaluated seconds meanwhile.
    while (lastEvaluated_ < now) {
        const qint64 second = ++lastEvaluated_;
        // The schedule is read for each second: an action may have let the
        // user edit it.
        for (const ScheduleAction& action :
             actionsInSecond(schedule_.acting(), QDateTime::fromSecsSinceEpoch(second)))
            act(action);
    }
}

// A take the schedule ends or replaces is not listed unless it was paused;
// it keeps the stored tags it got at its start. A running join goes on:
// nothing begins or ends, and a take is left as it is.
void ScheduleTrigger::act(const ScheduleAction& action) {
    switch (action.kind) {
    case ScheduleAction::Kind::PowerOff:
        shutdown_.shutDownComputer();
        break;
    case ScheduleAction::Kind::BeginWindow:
        if (host_.joinRuns())
            break;
        if (host_.takePhase() != TakePhase::Idle)
            host_.stopRecording(TakeListing::ListedIfPaused);
        if (host_.playbackPhase() != PlaybackPhase::Idle)
            host_.stopPlayback();
        host_.startRecording();
        break;
    case ScheduleAction::Kind::EndWindow:
        if (!host_.joinRuns() && host_.takePhase() != TakePhase::Idle)
            host_.stopRecording(TakeListing::ListedIfPaused);
        break;
    }
}

} // namespace varnelo
