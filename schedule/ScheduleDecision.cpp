#include "schedule/ScheduleDecision.h"

#include <algorithm>

namespace varnelo {

namespace {
// Whole seconds: a time taken from the clock has milliseconds.
int secondOfDay(const QTime& time) {
    return time.msecsSinceStartOfDay() / 1000;
}

bool matches(const ScheduleTime& time, int second) {
    return time.isSet && time.time.isValid() && secondOfDay(time.time) == second;
}
} // namespace

SecondSpan secondsToEvaluate(qint64 lastEvaluated, qint64 now) {
    // The clock was set back: the new time line is followed from here on;
    // its current second is not taken as one already evaluated.
    qint64 first = now < lastEvaluated ? now : lastEvaluated + 1;
    first = std::max(first, now - kMaxReplaySeconds + 1);
    return {first, now};
}

std::vector<ScheduleAction> actionsInSecond(const ScheduleModel& schedule, const QDateTime& at) {
    using Kind = ScheduleAction::Kind;
    std::vector<ScheduleAction> actions;
    const int now = secondOfDay(at.time());
    const QDate today = at.date();
    // Only when something matches: a local time's way back to the epoch
    // costs more than the rest of the second.
    const auto add = [&](Kind kind, int window) {
        actions.push_back({kind, window, at.toSecsSinceEpoch()});
    };

    if (schedule.powerOffOn && matches(schedule.powerOffTime, now))
        add(Kind::PowerOff, -1);

    const ScheduleMode mode = schedule.mode;
    if (mode != ScheduleMode::EveryDay && mode != ScheduleMode::SpecialDay)
        return actions;
    const QDate special = schedule.specialDay;
    auto onDay = [&](const QDate& day) { return mode == ScheduleMode::EveryDay || day == today; };
    for (int n = 0; n < ScheduleModel::kWindowCount; ++n) {
        const RecordingWindow& window = schedule.windows[n];
        if (!window.on)
            continue;
        if (onDay(special) && matches(window.begin, now))
            add(Kind::BeginWindow, n);
        // On the special day, a window that ends before it begins ends on
        // the next day.
        const QDate endDay = secondOfDay(window.end.time) < secondOfDay(window.begin.time)
                                 ? special.addDays(1)
                                 : special;
        if (onDay(endDay) && matches(window.end, now))
            add(Kind::EndWindow, n);
    }
    return actions;
}

std::vector<ScheduleAction> decideSchedule(const ScheduleModel& schedule, qint64 lastEvaluated,
                                           const QDateTime& now) {
    std::vector<ScheduleAction> actions;
    const SecondSpan span = secondsToEvaluate(lastEvaluated, now.toSecsSinceEpoch());
    QDateTime at = now; // keeps its time zone
    for (qint64 second = span.first; second <= span.last; ++second) {
        at.setSecsSinceEpoch(second);
        const std::vector<ScheduleAction> inSecond = actionsInSecond(schedule, at);
        actions.insert(actions.end(), inSecond.begin(), inSecond.end());
    }
    return actions;
}

} // namespace varnelo
