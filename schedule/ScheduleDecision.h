#pragma once

#include "schedule/ScheduleModel.h"

#include <QDateTime>
#include <vector>

namespace varnelo {

// What the schedule asks for in one second. Whether a begin or an end acts
// depends on what runs when it comes to it (ScheduleTrigger): a join stops
// both, an end finds no take, a begin replaces a take and stops a playback.
struct ScheduleAction {
    enum class Kind { PowerOff, BeginWindow, EndWindow };
    Kind kind = Kind::PowerOff;
    int window = -1;   // 0, 1, 2 for a begin or an end
    qint64 second = 0; // seconds since the epoch

    friend bool operator==(const ScheduleAction&, const ScheduleAction&) = default;
};

// The longest stall whose seconds are all evaluated afterwards; of a longer
// one (a suspended machine) only the last ones are.
inline constexpr int kMaxReplaySeconds = 60;

// The seconds to evaluate, from `first` to `last` (none when first > last),
// when `lastEvaluated` was the last second evaluated and the clock reads
// `now` (both seconds since the epoch). Each second once; after a stall the
// missed ones in order, at most the last kMaxReplaySeconds; after the clock
// was set back, the new time line from its current second on.
struct SecondSpan {
    qint64 first = 0;
    qint64 last = -1;
};
SecondSpan secondsToEvaluate(qint64 lastEvaluated, qint64 now);

// What the schedule asks for in the second `at` (its local date and time are
// those of `at`'s time zone), in order: the power-off, then for window 1, 2, 3
// its begin, then its end. Times compare at whole seconds, dates as dates;
// a time not set (ScheduleTime::isSet) matches nothing. So a time inside the
// hour skipped when the clocks go forward never matches and one inside the
// repeated hour matches twice.
std::vector<ScheduleAction> actionsInSecond(const ScheduleModel& schedule, const QDateTime& at);

// Every second of secondsToEvaluate(lastEvaluated, now) in turn, in the time
// zone of `now`.
std::vector<ScheduleAction> decideSchedule(const ScheduleModel& schedule, qint64 lastEvaluated,
                                           const QDateTime& now);

} // namespace varnelo
