/*
 * Turns clock readings into schedule actions on a zone-free local time line. readClocks() queues
 * Run and Jump moves in ScheduleMemory, and nextScheduleStep() consumes them. In a run it skips to
 * each second a ScheduledTime falls in and filters repeats through the done list. Over a forward
 * jump catchUp() picks at most one begin or end plus the passed power-offs. decideSchedule()
 * drives both after startMemory() has set the starting second, and keeps takeWindow up to date.
 */
#include "schedule/ScheduleDecision.h"

#include <algorithm>
#include <cstdlib>

namespace varnelo {

namespace {
using Kind = ScheduleAction::Kind;

constexpr qint64 kDay = 86400;
constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01

qint64 floorDiv(qint64 a, qint64 b) {
    // Rounds toward minus infinity, unlike /: floorDiv(-1, 86400) is -1 where -1 / 86400 is 0, so
    // a second before 1970 still falls into its own day.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Whole seconds: a time taken from the clock has milliseconds.
int secondOfDay(const QTime& time) {
    return time.msecsSinceStartOfDay() / 1000;
}

qint64 dayStart(const QDate& date) {
    return (date.toJulianDay() - kEpochJulianDay) * kDay;
}

// One kind of time the schedule acts at: a time of day, every day or on one
// date only. `order` ranks those falling in the same second.
struct ScheduledTime {
    Kind kind;
    int window;
    // 0 for the power-off, 1 + 2n for window n's begin, 2 + 2n for its end: later windows and ends
    // rank higher.
    int order;
    int time; // second of the day
    std::optional<QDate> onlyOn;

    // The first occurrence after `after`.
    std::optional<qint64> next(qint64 after) const {
        if (onlyOn) {
            const qint64 at = dayStart(*onlyOn) + time;
            return at > after ? std::optional<qint64>(at) : std::nullopt;
        }
        const qint64 at = floorDiv(after, kDay) * kDay + time;
        // Strictly later: with after at 01:00:00 of a day and time 01:00:00, that day's occurrence
        // equals after, so the result is one day on.
        return at > after ? at : at + kDay;
    }
    // The last occurrence up to `upTo`.
    std::optional<qint64> last(qint64 upTo) const {
        if (onlyOn) {
            const qint64 at = dayStart(*onlyOn) + time;
            return at <= upTo ? std::optional<qint64>(at) : std::nullopt;
        }
        const qint64 at = floorDiv(upTo, kDay) * kDay + time;
        // Inclusive, so actionsInSecond() can test with last(second) == second whether a time
        // falls exactly in one second.
        return at <= upTo ? at : at - kDay;
    }
};

// Every time the schedule acts at, in the order of the actions within one
// second.
std::vector<ScheduledTime> scheduledTimes(const ScheduleModel& schedule) {
    std::vector<ScheduledTime> times;
    // The power-off counts in every mode, even with no schedule chosen; windows count only in
    // EveryDay and SpecialDay.
    if (schedule.powerOffOn && schedule.powerOffTime.usable())
        times.push_back(
            {Kind::PowerOff, -1, 0, secondOfDay(schedule.powerOffTime.time), std::nullopt});
    const ScheduleMode mode = schedule.mode;
    if (mode != ScheduleMode::EveryDay && mode != ScheduleMode::SpecialDay)
        return times;
    const bool special = mode == ScheduleMode::SpecialDay;
    for (int n = 0; n < ScheduleModel::kWindowCount; ++n) {
        const RecordingWindow& window = schedule.windows[n];
        if (!window.on)
            continue;
        if (window.begin.usable())
            times.push_back({Kind::BeginWindow, n, 1 + 2 * n, secondOfDay(window.begin.time),
                             special ? std::optional<QDate>(schedule.specialDay) : std::nullopt});
        if (window.end.usable()) {
            // On the special day, a window that ends before it begins ends
            // on the next day.
            const bool nextDay = secondOfDay(window.end.time) < secondOfDay(window.begin.time);
            // Example: begin 23:00 and end 01:00 on special day D put the end on D + 1; equal
            // times keep both on D, with the end ranked after the begin.
            const QDate endDay = nextDay ? schedule.specialDay.addDays(1) : schedule.specialDay;
            times.push_back({Kind::EndWindow, n, 2 + 2 * n, secondOfDay(window.end.time),
                             special ? std::optional<QDate>(endDay) : std::nullopt});
        }
    }
    return times;
}

// The end of the window that began at `begin`: the same day, or the next
// when its end time is earlier than its begin time.
qint64 endAfterBegin(const RecordingWindow& window, qint64 begin) {
    const qint64 end = floorDiv(begin, kDay) * kDay + secondOfDay(window.end.time);
    // Example: begin 23:00, end 01:00 gives that day's 01:00, which is earlier, so the next day's
    // 01:00 is used.
    return end >= begin ? end : end + kDay;
}

bool isDone(const ScheduleMemory& memory, int window, qint64 second) {
    return std::any_of(memory.done.begin(), memory.done.end(), [&](const ScheduleMemory::Done& d) {
        return d.window == window && d.second == second;
    });
}

void forgetOld(ScheduleMemory& memory) {
    // Measured from the later of the last second evaluated and repeatedUntil, so the records for
    // seconds about to repeat after the clock went back are kept.
    const qint64 horizon =
        std::max(memory.lastEvaluated, memory.repeatedUntil) - kRememberedDays * kDay;
    auto& done = memory.done;
    done.erase(std::remove_if(done.begin(), done.end(),
                              [&](const ScheduleMemory::Done& d) { return d.second < horizon; }),
               done.end());
}

// The actions of a second of a run, as the memory lets them act.
std::vector<ScheduleAction> filtered(const std::vector<ScheduleAction>& actions,
                                     ScheduleMemory& memory) {
    std::vector<ScheduleAction> kept;
    for (const ScheduleAction& action : actions) {
        switch (action.kind) {
        case Kind::PowerOff:
        case Kind::BeginWindow:
            if (isDone(memory, action.window, action.second))
                continue;
            // Recorded on first acting, so the same local second run again after the clock went
            // back skips it.
            memory.done.push_back({action.window, action.second});
            break;
        case Kind::EndWindow:
            // Example: after going back an hour, window 1's end does not stop a take begun by
            // window 2, and a take started by hand (-1) is stopped by no end there.
            if (action.second <= memory.repeatedUntil && action.window != memory.takeWindow)
                continue;
            break;
        case Kind::PowerOffPassed:
            break;
        }
        kept.push_back(action);
    }
    return kept;
}

// The seconds after `from` up to `landed` - 1 were jumped over.
std::vector<ScheduleAction> catchUp(const ScheduleModel& schedule, ScheduleMemory& memory,
                                    qint64 from, qint64 landed) {
    // The landing second is evaluated by the Run queued after the jump, so only from + 1 to landed
    // - 1 are caught up.
    const qint64 upTo = landed - 1;
    std::vector<ScheduleAction> actions;
    const std::vector<ScheduledTime> times = scheduledTimes(schedule);
    // The last begin or end passed; the power-off passed.
    std::optional<std::pair<qint64, const ScheduledTime*>> lastTake;
    for (const ScheduledTime& time : times) {
        const std::optional<qint64> at = time.last(upTo);
        if (!at || *at <= from)
            continue;
        if (time.kind == Kind::PowerOff) {
            // Only the last passed occurrence of each power-off is looked at; one already carried
            // out at that second is not reported.
            if (!isDone(memory, -1, *at))
                actions.push_back({Kind::PowerOffPassed, -1, *at});
            continue;
        }
        // Ties go to the higher order, so an end in the same second beats its window's begin.
        if (!lastTake || *at > lastTake->first ||
            (*at == lastTake->first && time.order > lastTake->second->order))
            lastTake = {*at, &time};
    }
    if (!lastTake)
        return actions;
    const auto [at, time] = *lastTake;
    if (time->kind == Kind::BeginWindow) {
        const RecordingWindow& window = schedule.windows[time->window];
        // Example: window 02:00-04:00 and a jump from 01:00 to 03:00: the begin's end at 04:00
        // lies after the landing, so the window begins for its remaining hour. Landing at 05:00,
        // the 04:00 end is the last passed and decides instead.
        if (endAfterBegin(window, at) > landed && !isDone(memory, time->window, at)) {
            memory.done.push_back({time->window, at});
            actions.push_back({Kind::BeginWindow, time->window, at});
        }
        return actions;
    }
    // The passed stretch reaches past the repeated seconds, so the last end passed acts whatever
    // window began the take.
    if (upTo > memory.repeatedUntil) {
        actions.push_back({Kind::EndWindow, time->window, at});
        return actions;
    }
    // Going over seconds seen before: only the take's own window ends it.
    for (const ScheduledTime& own : times) {
        if (own.kind != Kind::EndWindow || own.window != memory.takeWindow)
            continue;
        const std::optional<qint64> ownAt = own.last(upTo);
        if (ownAt && *ownAt > from)
            actions.push_back({Kind::EndWindow, own.window, *ownAt});
    }
    return actions;
}
} // namespace

qint64 localSecondOf(const QDateTime& at) {
    // Example: 12:00:00 UTC at offset +3600 gives the second of 13:00:00 read as UTC.
    return floorDiv(at.toMSecsSinceEpoch(), 1000) + at.offsetFromUtc();
}

QDateTime localDateTimeOf(qint64 localSecond) {
    return QDateTime::fromSecsSinceEpoch(localSecond, Qt::UTC);
}

std::vector<ScheduleAction> actionsInSecond(const ScheduleModel& schedule, qint64 second) {
    std::vector<ScheduleAction> actions;
    for (const ScheduledTime& time : scheduledTimes(schedule))
        if (time.last(second) == second)
            actions.push_back({time.kind, time.window, second});
    return actions;
}

std::vector<ScheduleAction> actionsInSecond(const ScheduleModel& schedule, const QDateTime& at) {
    return actionsInSecond(schedule, localSecondOf(at));
}

std::optional<qint64> nextActionSecond(const ScheduleModel& schedule, qint64 after, qint64 until) {
    std::optional<qint64> first;
    for (const ScheduledTime& time : scheduledTimes(schedule)) {
        const std::optional<qint64> at = time.next(after);
        if (at && *at <= until && (!first || *at < *first))
            first = at;
    }
    return first;
}

void startMemory(ScheduleMemory& memory, const ClockReading& now) {
    memory.lastWallMs = now.wall.toMSecsSinceEpoch();
    memory.lastMonotonicMs = now.monotonicMs;
    memory.lastOffset = now.wall.offsetFromUtc();
    memory.lastLocal = floorDiv(memory.lastWallMs, 1000) + memory.lastOffset;
    // One before, so the first Run that readClocks() queues evaluates the starting second itself.
    memory.lastEvaluated = memory.lastLocal - 1;
    memory.moves.clear();
    memory.repeatedUntil = std::numeric_limits<qint64>::min();
    memory.done.clear();
}

void readClocks(ScheduleMemory& memory, const ClockReading& now) {
    using Move = ScheduleMemory::Move;
    const qint64 wallMs = now.wall.toMSecsSinceEpoch();
    // How much further the wall clock moved than the monotonic one: an hour asleep gives about
    // +3,600,000, a clock set back an hour about -3,600,000.
    const qint64 skew = (wallMs - memory.lastWallMs) - (now.monotonicMs - memory.lastMonotonicMs);
    // Each look at the local time costs a look at the time zone.
    const int offset = now.wall.offsetFromUtc();
    const qint64 local = floorDiv(wallMs, 1000) + offset;
    if (std::llabs(skew) > kClockJumpMs) {
        memory.moves.push_back({Move::Kind::Jump, local});
    } else if (offset != memory.lastOffset) {
        // The epoch ran on, the zone's offset changed on the way: the local
        // time line jumps at the first second of the new offset.
        qint64 before = floorDiv(memory.lastWallMs, 1000);
        qint64 after = floorDiv(wallMs, 1000);
        QDateTime probe = now.wall;
        // Bisects the epoch seconds, keeping before on the old offset and after on the new.
        // Example: offset 0 becomes 3600 at 01:00:00 UTC, so the run ends at local 00:59:59 and
        // the jump lands on 02:00:00.
        while (after - before > 1) {
            const qint64 middle = before + (after - before) / 2;
            probe.setSecsSinceEpoch(middle);
            (probe.offsetFromUtc() == memory.lastOffset ? before : after) = middle;
        }
        probe.setSecsSinceEpoch(after);
        memory.moves.push_back({Move::Kind::Run, before + memory.lastOffset});
        memory.moves.push_back({Move::Kind::Jump, after + probe.offsetFromUtc()});
    }
    memory.moves.push_back({Move::Kind::Run, local});
    memory.lastWallMs = wallMs;
    memory.lastMonotonicMs = now.monotonicMs;
    memory.lastOffset = offset;
    memory.lastLocal = local;
}

bool tookSameSecond(ScheduleMemory& memory, qint64 wallMs, qint64 monotonicMs) {
    const qint64 skew = (wallMs - memory.lastWallMs) - (monotonicMs - memory.lastMonotonicMs);
    // A pending move, a jump, a new wall second or a second not yet evaluated needs the full path
    // through readClocks().
    if (!memory.moves.empty() || std::llabs(skew) > kClockJumpMs ||
        floorDiv(wallMs, 1000) != floorDiv(memory.lastWallMs, 1000) ||
        memory.lastEvaluated < memory.lastLocal)
        return false;
    memory.lastWallMs = wallMs;
    memory.lastMonotonicMs = monotonicMs;
    return true;
}

bool hasScheduleStep(ScheduleMemory& memory) {
    auto& moves = memory.moves;
    while (!moves.empty() && moves.front().kind == ScheduleMemory::Move::Kind::Run &&
           moves.front().to <= memory.lastEvaluated)
        moves.pop_front();
    return !moves.empty();
}

std::optional<ScheduleStep> nextScheduleStep(const ScheduleModel& schedule,
                                             ScheduleMemory& memory) {
    using Move = ScheduleMemory::Move;
    while (!memory.moves.empty()) {
        const Move move = memory.moves.front();
        if (move.kind == Move::Kind::Run) {
            if (move.to > memory.lastEvaluated) {
                // Goes straight to the next second with an action; the move stays at the front, so
                // the next call resumes there.
                if (const auto next = nextActionSecond(schedule, memory.lastEvaluated, move.to)) {
                    memory.lastEvaluated = *next;
                    forgetOld(memory);
                    return ScheduleStep{filtered(actionsInSecond(schedule, *next), memory), {}};
                }
                memory.lastEvaluated = move.to;
            }
            memory.moves.pop_front();
            continue;
        }
        memory.moves.pop_front();
        const qint64 from = memory.lastEvaluated;
        if (move.to == from + 1)
            continue; // nothing passed over
        ScheduleStep step;
        step.jump = {from, move.to};
        if (move.to > from)
            step.actions = catchUp(schedule, memory, from, move.to);
        else
            memory.repeatedUntil = std::max(memory.repeatedUntil, from);
        // One before the landing, so the following Run evaluates the landing second itself.
        memory.lastEvaluated = move.to - 1;
        forgetOld(memory);
        return step;
    }
    return std::nullopt;
}

std::vector<ScheduleAction> decideSchedule(const ScheduleModel& schedule, ScheduleMemory& memory,
                                           const ClockReading& now) {
    std::vector<ScheduleAction> actions;
    readClocks(memory, now);
    while (const auto step = nextScheduleStep(schedule, memory)) {
        for (const ScheduleAction& action : step->actions) {
            // Set at once, because later steps of this same call read takeWindow when they filter
            // ends or catch up over a jump.
            if (action.kind == Kind::BeginWindow)
                memory.takeWindow = action.window;
            else if (action.kind == Kind::EndWindow)
                memory.takeWindow = -1;
            actions.push_back(action);
        }
    }
    return actions;
}

} // namespace varnelo
